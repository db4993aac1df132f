// Named sounds: the user's file in the sound folder (bare name, then each extension in turn, links
// followed once) wins over the installed sound; an unknown name is reported.
#include "app/InstalledResources.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "run/Sons.h"
#include "support/TestSupport.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using namespace qm;

namespace {

// After the bare name, the lookup tries these extensions in this order, as the lookupOrder rows
// show.
const QStringList kExt = {".aif", ".aiff", ".sfil", ".wav", ".mp3", ".aac"};

// A short silent PCM WAV.
QByteArray wav() {
    // The RIFF size field is left at 0. The fmt chunk is PCM (format 1), one channel, 8000 Hz,
    // 8000 bytes per second, block align 1, 8 bits. The data chunk is 80 bytes of 0x80, the
    // unsigned 8-bit midpoint, which is 10 ms of silence.
    QByteArray b("RIFF\0\0\0\0WAVEfmt ", 16);
    char le[4];
    qToLittleEndian<quint32>(16, le);
    b.append(le, 4);
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(1, fmt.data());
    qToLittleEndian<quint16>(1, fmt.data() + 2);
    qToLittleEndian<quint32>(8000, fmt.data() + 4);
    qToLittleEndian<quint32>(8000, fmt.data() + 8);
    qToLittleEndian<quint16>(1, fmt.data() + 12);
    qToLittleEndian<quint16>(8, fmt.data() + 14);
    b.append(fmt);
    b.append("data");
    qToLittleEndian<quint32>(80, le);
    b.append(le, 4);
    b.append(QByteArray(80, '\x80'));
    return b;
}

// Parent folders are made first, so writing into m_sons creates the sound folder. A failed QVERIFY
// returns from this helper only, not from the calling test.
void ecrire(const QString& path, const QByteArray& data = wav()) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestSons : public QObject {
    Q_OBJECT

    QTemporaryDir m_installes;
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_pref;
    QString m_sons;

private Q_SLOTS:
    void initTestCase() {
        // The application gives the installed sounds; here the same lookup.
        run::SetSonsInstalles(&Ressources::SonInstalle);
        for (const char* nom :
             {"Bop", "Msg", "Glass_t", "TuutTuut", "Whit", "Zoum", "Mail_Sent_t", "ErreurDG"})
            ecrire(QDir(m_installes.path()).filePath(QString::fromLatin1(nom) + ".wav"));
        Ressources::ResetForTests(m_installes.path());
    }

    void init() {
        // Each test gets a fresh folder, so files from one row do not reach the next. The sound
        // folder itself is not created here, which noFolderNoFile relies on.
        m_tmp = std::make_unique<QTemporaryDir>();
        m_pref = QDir(m_tmp->path()).filePath("Prefs");
        m_sons = QDir(m_pref).filePath(run::kDossierSons);
        QDir().mkpath(m_pref);
        Fncts::DossierPref = m_pref;
        platform::Dialogs::takeRecords();
    }

    void lookupOrder_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("no file") << QStringList{} << "Bop"
                                 << "";
        QTest::newRow(".wav before .mp3") << QStringList{"Bop.mp3", "Bop.wav"} << "Bop"
                                          << "Bop.wav";
        // The bare name is found before any extension. Otherwise the order follows kExt: .aif
        // before .aiff, .sfil before .wav, .wav before .mp3, .aac last.
        QTest::newRow("bare name first") << QStringList{"Bop.wav", "Bop.mp3", "Bop"} << "Bop"
                                         << "Bop";
        QTest::newRow(".aif before .aiff") << QStringList{"Msg.aiff", "Msg.aif"} << "Msg"
                                           << "Msg.aif";
        QTest::newRow(".sfil before .wav") << QStringList{"Whit.wav", "Whit.sfil"} << "Whit"
                                           << "Whit.sfil";
        QTest::newRow(".aac last") << QStringList{"Zoum.aac"} << "Zoum"
                                   << "Zoum.aac";
        // Only the exact name plus an extension matches; a longer or shorter name with the same
        // start is ignored.
        QTest::newRow("other names' files ignored") << QStringList{"Bopp.wav", "Bo.wav"} << "Bop"
                                                    << "";
        QTest::newRow("a new name") << QStringList{"Foo.wav"} << "Foo"
                                    << "Foo.wav";
        // A name climbing out with "../" finds nothing, even though x.wav exists in the sound
        // folder.
        QTest::newRow("no way out of the folder") << QStringList{"x.wav"} << "../Sounds/x"
                                                  << "";
    }
    void lookupOrder() {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        QFETCH(QString, found);
        for (const QString& f : files)
            ecrire(QDir(m_sons).filePath(f));
        // The result is the full path inside the sound folder, or a null QString when nothing
        // matches.
        const QString got = run::FichierSonUtilisateur(m_pref, name, kExt);
        QCOMPARE(got, found.isEmpty() ? QString() : QDir(m_sons).filePath(found));
    }

    void noFolderNoFile() {
        // Both an empty prefs path and one that does not exist give nothing.
        QVERIFY(run::FichierSonUtilisateur(QString(), "Bop", kExt).isEmpty());
        QVERIFY(run::FichierSonUtilisateur(QDir(m_pref).filePath("missing"), "Bop", kExt).isEmpty());
        // The lookup never makes the folder.
        QVERIFY(!QFileInfo::exists(m_sons));
    }

    void linksFollowedOnce() {
        // The sound folder is a link to a folder elsewhere.
        const QString ailleurs = QDir(m_tmp->path()).filePath("Elsewhere");
        ecrire(QDir(ailleurs).filePath("Bop.wav"));
        // With the sound folder itself a link, the returned path is the one under the link's
        // target.
        QVERIFY(QFile::link(ailleurs, m_sons));
        QCOMPARE(run::FichierSonUtilisateur(m_pref, "Bop", kExt), QDir(ailleurs).filePath("Bop.wav"));
        // A file that is a link is followed; a link to a link gives the installed sound back.
        const QString cible = QDir(m_tmp->path()).filePath("real.wav");
        ecrire(cible);
        QVERIFY(QFile::link(cible, QDir(ailleurs).filePath("Msg.wav")));
        // A file link gives its target's path. A link to a link gives nothing, and ChoisirSon then
        // falls back to the installed Whit.
        QCOMPARE(run::FichierSonUtilisateur(m_pref, "Msg", kExt), cible);
        QVERIFY(QFile::link(QDir(ailleurs).filePath("Msg.wav"), QDir(ailleurs).filePath("Whit.wav")));
        QVERIFY(run::FichierSonUtilisateur(m_pref, "Whit", kExt).isEmpty());
        QCOMPARE(run::ChoisirSon(m_pref, "Whit", kExt, 30).son, Ressources::Whit());
        // A link to nothing: the installed sound.
        QVERIFY(QFile::link(QDir(m_tmp->path()).filePath("gone.wav"), QDir(ailleurs).filePath("Zoum.wav")));
        QVERIFY(run::FichierSonUtilisateur(m_pref, "Zoum", kExt).isEmpty());
    }

    void userFilePlaysAtTheUsersVolume() {
        // The installed sound is at volume 64 and the user's file is opened at the 25 passed in.
        // After the file is removed, the installed sound comes back still at 64, so choosing it
        // does not change its volume.
        Ressources::Mail_Sent_t()->setVolume(64);
        const QString file = QDir(m_sons).filePath("Mail_Sent_t.aac");
        ecrire(file);
        const run::SonChoisi user = run::ChoisirSon(m_pref, "Mail_Sent_t", kExt, 25);
        QVERIFY(user.son);
        QCOMPARE(user.son->path(), file);
        QCOMPARE(user.son->volume(), 25);
        // Removed between two plays: the installed one, its volume untouched.
        QFile::remove(file);
        const run::SonChoisi installed = run::ChoisirSon(m_pref, "Mail_Sent_t", kExt, 25);
        QCOMPARE(installed.son, Ressources::Mail_Sent_t());
        QCOMPARE(installed.son->volume(), 64);
    }

    void aFileThatIsNoSoundLeavesTheInstalledOne() {
        // A .wav whose bytes are no sound leaves the installed sound.
        ecrire(QDir(m_sons).filePath("Glass_t.wav"), "not a sound");
        QCOMPARE(run::ChoisirSon(m_pref, "Glass_t", kExt, 25).son, Ressources::Glass_t());
    }

    // Every kind of user file opens as the user's sound at the user's volume, but for a sound resource
    // of another desktop, which nothing here reads: found first, it leaves the installed sound.
    void eachKindOfUserFile_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("played"); // "" for the installed sound
        // Files holding only "sound data" still open as the user's sound, at its path and at
        // volume 35. A .sfil found first gives the installed sound, even with a .wav present after
        // it.
        QTest::newRow(".aif") << QStringList{"Whit.aif"} << "Whit.aif";
        QTest::newRow(".aiff") << QStringList{"Whit.aiff"} << "Whit.aiff";
        QTest::newRow(".mp3") << QStringList{"Whit.mp3"} << "Whit.mp3";
        QTest::newRow(".aac") << QStringList{"Whit.aac"} << "Whit.aac";
        QTest::newRow("bare name, whatever it holds") << QStringList{"Whit"} << "Whit";
        QTest::newRow(".sfil") << QStringList{"Whit.sfil"} << "";
        QTest::newRow(".sfil before .wav") << QStringList{"Whit.sfil", "Whit.wav"} << "";
    }
    void eachKindOfUserFile() {
        QFETCH(QStringList, files);
        QFETCH(QString, played);
        for (const QString& f : files)
            ecrire(QDir(m_sons).filePath(f), f.endsWith(".wav") ? wav() : QByteArray("sound data"));
        const run::SonChoisi choix = run::ChoisirSon(m_pref, "Whit", kExt, 35);
        QVERIFY(choix.son);
        if (played.isEmpty()) {
            QCOMPARE(choix.son, Ressources::Whit());
        } else {
            QCOMPARE(choix.son->path(), QDir(m_sons).filePath(played));
            QCOMPARE(choix.son->volume(), 35);
        }
    }

    void unknownNameIsReported() {
        // An unknown name returns a null pointer and shows one box. Once Foo.wav exists, it plays
        // from that path with no box.
        QVERIFY(!run::JouerSon("Foo", false, kExt, 50));
        const auto records = platform::Dialogs::takeRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().text,
                 QStringLiteral(
                     "Error ! Please contact the authors, JouerSon\nThe sound 'Foo' can't be founded !"));
        // With a file of that name it plays, and nothing is reported.
        ecrire(QDir(m_sons).filePath("Foo.wav"));
        const std::shared_ptr<platform::Sound> played = run::JouerSon("Foo", false, kExt, 50);
        QVERIFY(played);
        QCOMPARE(played->path(), QDir(m_sons).filePath("Foo.wav"));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    void installedSoundWithoutFolder() {
        // With no prefs folder, the installed sound is returned and nothing is reported.
        Fncts::DossierPref.clear();
        QCOMPARE(run::JouerSon("Glass_t", false, kExt, 50), Ressources::Glass_t());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }
};

QM_TEST_MAIN(TestSons)
#include "tst_sons.moc"
