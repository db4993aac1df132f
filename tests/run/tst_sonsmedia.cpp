// Sound files played through the media player, for real: each kind is taken by the player and a wait
// for its end comes back, whether or not the machine has an audio device.
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "run/Sons.h"
#include "support/TestSupport.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;

namespace {
const QStringList kExt = {".aif", ".aiff", ".sfil", ".wav", ".mp3", ".aac"};

QString fixture(const QString& name) {
    return qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/run/data/sounds/" + name;
}

// Whether the player takes the file. GStreamer's decoder now and then never answers on a loaded
// machine (the sound then gives up, silent): a fresh one is tried before saying no.
bool accepte(const std::shared_ptr<platform::Sound>& premier) {
    std::shared_ptr<platform::Sound> son = premier;
    for (int essai = 0; essai < 3; ++essai) {
        if (essai > 0) {
            son = son->clone();
            son->play();
        }
        QElapsedTimer e;
        e.start();
        while (son->isLoading() && e.elapsed() < 20000)
            QTest::qWait(20);
        if (son->isAccepted()) return true;
    }
    return false;
}

} // namespace

class TestSonsMedia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Fncts::EtatSons() = {}; }

    // Each kind of file the media player reads is accepted by it, with or without a device, and a wait
    // for its end comes back; a file that only has the name of one is not accepted, and stays silent.
    void mediaFilesAreAcceptedByThePlayer_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("aiff") << "court.aiff"
                              << "s.aiff" << true;
        QTest::newRow("aif") << "court.aiff"
                             << "s.aif" << true;
        QTest::newRow("mp3") << "court.mp3"
                             << "s.mp3" << true;
        QTest::newRow("aac") << "court.aac"
                             << "s.aac" << true;
        QTest::newRow("bare name, an mp3") << "court.mp3"
                                           << "s" << true;
        QTest::newRow("text named .mp3") << ""
                                         << "s.mp3" << false;
    }
    void mediaFilesAreAcceptedByThePlayer() {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (source.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a sound, only its name");
        } else {
            QVERIFY(QFile::copy(fixture(source), path));
        }
        auto sound = platform::Sound::fromFile(path);
        QVERIFY(sound);
        QCOMPARE(sound->path(), path);
        sound->setVolume(40);
        QCOMPARE(sound->volume(), 40);
        QElapsedTimer e;
        e.start();
        Fncts::PlayT(sound, true);
        QVERIFY2(e.elapsed() < 60000, "the wait was not bounded");
        if (accepted) {
            QVERIFY(accepte(sound));
            // Its copy, for a play over a play, reads the same file.
            QCOMPARE(sound->clone()->path(), path);
        } else {
            QVERIFY(!accepte(sound));
        }
    }

    // A user's MP3 played with a wait: the player takes it, and the call comes back with no device.
    void aUserMediaFilePlaysAndTheWaitEnds() {
        QTemporaryDir tmp;
        const QString pref = QDir(tmp.path()).filePath("Prefs");
        const QString sons = QDir(pref).filePath(run::kDossierSons);
        QDir().mkpath(sons);
        Fncts::DossierPref = pref;
        QVERIFY(QFile::copy(fixture("court.mp3"), QDir(sons).filePath("Glass_t.mp3")));
        QElapsedTimer e;
        e.start();
        const std::shared_ptr<platform::Sound> played = run::JouerSon("Glass_t", true, kExt, 50);
        QVERIFY2(e.elapsed() < 60000, "the wait was not bounded");
        QVERIFY(played);
        QCOMPARE(played->path(), QDir(sons).filePath("Glass_t.mp3"));
        QVERIFY(accepte(played));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }
};

QM_TEST_MAIN(TestSonsMedia)
#include "tst_sonsmedia.moc"
