// Where the sound module cannot be loaded, every sound is silent and nothing else changes: the files are
// opened and checked as before, and a play, or a wait for its end, comes back at once.
#include "platform/Clock.h"
#include "platform/Sound.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"
#include "util/fncts_sound.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstring>
#include <link.h>

using namespace qm;

namespace {

// Whether a shared object whose path holds part is loaded in this process.
bool chargee(const char* part) {
    struct Etat {
        const char* part;
        bool trouvee;
    } etat{part, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* e = static_cast<Etat*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, e->part)) e->trouvee = true;
            return 0;
        },
        &etat);
    return etat.trouvee;
}

QString source(const QString& relative) {
    return qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QLatin1Char('/') + relative;
}

} // namespace

class TestModuleSonAbsent : public QObject {
    Q_OBJECT

    QString m_module; // where the built module is found
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        m_module = platform::cheminModuleSon();
        QVERIFY2(!m_module.isEmpty(), "the built sound module is not found");
        QVERIFY(!chargee("/libQt6Multimedia.so"));
        for (const char* nom : {"libquillmoat_son.so", "faux.wav"}) {
            QFile texte(m_dir.filePath(nom));
            QVERIFY(texte.open(QIODevice::WriteOnly));
            texte.write("not a library, not a sound\n");
        }
    }

    void init() {
        // Time stands still: the flood counter then shows every play.
        platform::setTickSource([] { return qint64(1000); });
        Fncts::EtatSons() = {};
    }
    void cleanup() { platform::setTickSource(nullptr); }

    void soundsAreSilentWithoutTheModule_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("fichier"); // the path names a file
        QTest::newRow("nowhere") << QString() << false;
        QTest::newRow("missing file") << m_dir.filePath("absent/libquillmoat_son.so") << false;
        QTest::newRow("not a library") << m_dir.filePath("libquillmoat_son.so") << true;
        QTest::newRow("a library without the factory")
            << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Core.so.6" << true;
    }
    void soundsAreSilentWithoutTheModule() {
        QFETCH(QString, module);
        QFETCH(bool, fichier);
        platform::setCheminModuleSonPourTests(module);
        QCOMPARE(platform::cheminModuleSon().isEmpty(), !fichier);

        // A WAV file is read as before: its length, its volume, its copy.
        const std::shared_ptr<platform::Sound> wav =
            platform::Sound::fromFile(source("../resources/Bop.wav"));
        QVERIFY(wav);
        QVERIFY(wav->durationMs() > 0);
        QVERIFY(wav->isAccepted());
        wav->setVolume(140);
        QCOMPARE(wav->volume(), 100);
        QVERIFY(wav->clone());
        // A ".wav" file that is no WAV is still refused.
        QCOMPARE(platform::Sound::fromFile(m_dir.filePath("faux.wav")), nullptr);

        const std::shared_ptr<platform::Sound> mp3 =
            platform::Sound::fromFile(source("run/data/sounds/court.mp3"));
        QVERIFY(mp3);
        for (const std::shared_ptr<platform::Sound>& son : {wav, mp3}) {
            son->play();
            QVERIFY(!son->isPlaying());
            QVERIFY(!son->isLoading());
            // Back at once: not a turn of the event loop taken to wait for an end.
            const test::TemoinBoucle temoin;
            Fncts::PlayT(son, true);
            QVERIFY(!temoin.aTourne());
            son->stop();
        }
        QVERIFY(!mp3->isAccepted());
        QCOMPARE(mp3->durationMs(), 0);
        QCOMPARE(Fncts::EtatSons().compteur, qint16(2)); // each play still counts against the flood
        QVERIFY(!platform::moduleSonCharge());
        QVERIFY(!chargee("/libQt6Multimedia.so"));
    }

    // Read in ahead from a worker thread: the media libraries come in, no player is made, and a module
    // that is nowhere is not looked for again at each run.
    void aModuleReadInAheadMakesNoPlayer() {
        platform::setCheminModuleSonPourTests(QString());
        platform::prechargerModuleSon();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!chargee("/libQt6Multimedia.so"));

        platform::setCheminModuleSonPourTests(m_module);
        platform::prechargerModuleSon();
        platform::prechargerModuleSon(); // once is enough
        QTRY_VERIFY(chargee("/libQt6Multimedia.so"));
        QVERIFY(chargee("/libquillmoat_son.so"));
        QVERIFY(!platform::moduleSonCharge());
    }

    // The same sounds with the built module: it loads at the first play, with the media libraries.
    void theBuiltModuleLoadsAtTheFirstPlay() {
        platform::setCheminModuleSonPourTests(m_module);
        const std::shared_ptr<platform::Sound> wav =
            platform::Sound::fromFile(source("../resources/Bop.wav"));
        QVERIFY(wav);
        wav->setVolume(10);
        QVERIFY(!platform::moduleSonCharge());
        wav->play();
        QVERIFY(platform::moduleSonCharge());
        QVERIFY(chargee("/libQt6Multimedia.so"));
        wav->stop();
        QVERIFY(!wav->isPlaying());
    }
};

QM_TEST_MAIN(TestModuleSonAbsent)
#include "tst_modulesonabsent.moc"
