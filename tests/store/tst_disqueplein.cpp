// A full disk met by the real saves: with a size limit on the process's files, every writer of the
// preferences folder keeps the old file byte for byte, leaves no file behind, and says so; at the quit
// all of them at once.
#include "support/LimiteTaille.h"
#include "support/Programme.h"
#include "support/SortieErreur.h"
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Startup.h"
#include "filter/WordLists.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "store/HistoryFile.h"
#include "store/MainState.h"
#include "store/PasswordStore.h"
#include "store/PrefsFile.h"
#include "util/fncts_secret.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>

using namespace qm;

namespace {

const QString kErreur = QStringLiteral("Error ! Please contact the authors.\n");

QStringList boites() {
    QStringList out;
    for (const platform::Dialogs::Record& r : platform::Dialogs::takeRecords())
        out << (r.kind == platform::Dialogs::Record::Kind::Plain ? r.text : r.message.message);
    return out;
}

// One writer of the preferences folder: its file, how it is asked to write it (giving back the report of
// a failure, empty when written), and that report.
struct Ecrivain {
    QString fichier;
    std::function<QString(const QString& folder)> sauver;
    QString boite;
};

QString entree(const QString& objet) {
    return QStringLiteral("Objet : ") + objet + QStringLiteral("\n") + QString(89, QLatin1Char('*')) +
           QStringLiteral("\n");
}

} // namespace

class TestDisquePlein : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Each writes more than a hundred bytes, so that a limit can cut its file part way.
    Ecrivain ecrivain(const QString& nom) {
        if (nom == QLatin1String("preferences"))
            return {store::kNomFichierPrefs,
                    [](const QString& folder) {
                        AppSettings app;
                        WindowSettings win;
                        MainState main;
                        store::PasswordStore secrets;
                        store::PrefsFile file(app, win, main, secrets);
                        file.folder = folder;
                        main.Comptes.append(DefaultAccount());
                        main.Comptes[0].UserCpte = QStringLiteral("Perso");
                        return file.Sauver().erreur;
                    },
                    kErreur + QStringLiteral("PrefsSauver, problem while writing file!")};
        if (nom == QLatin1String("word lists"))
            return {filter::kFichierBloquer,
                    [](const QString& folder) {
                        MainState state;
                        filter::SetMotsBloquer(state, filter::MotsBloquerInclus() + QStringList{"nouveau"});
                        filter::SetMotsPasser(state, filter::MotsPasserInclus());
                        return filter::DicosSauver(state, folder).erreur;
                    },
                    kErreur + QStringLiteral("EnregistrerDicos, problem while writing file!")};
        return {store::kNomFichierHist,
                [](const QString& folder) {
                    QString hist = entree(QStringLiteral("ancien")) + entree(QStringLiteral("nouveau"));
                    return store::HistSauver(QDir(folder).filePath(store::kNomFichierHist), "UTF-8", hist,
                                             100)
                        .erreur;
                },
                kErreur + QStringLiteral("HistSauver, problem while writing file!")};
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
    }

    // part: how much of the new file the disk takes before it is full (0 none, 1 half, 2 all but a byte).
    void eachWriterKeepsTheOldFile_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<int>("part");
        for (const char* nom : {"preferences", "word lists", "history"})
            for (int part : {0, 1, 2})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(nom)).arg(part)))
                    << QString::fromLatin1(nom) << part;
    }
    void eachWriterKeepsTheOldFile() {
        QFETCH(QString, nom);
        QFETCH(int, part);
        const Ecrivain e = ecrivain(nom);
        const QString dossier = m_dir->path();
        const QString chemin = QDir(dossier).filePath(e.fichier);

        // The size the new file takes, written once without a limit; then the old file put back.
        QCOMPARE(e.sauver(dossier), QString());
        const qint64 taille = test::lire(chemin).size();
        QVERIFY(taille > 100);
        const QByteArray ancien("the old file, which must stay as it is\n");
        QDir(dossier).removeRecursively();
        QVERIFY(QDir().mkpath(dossier));
        const QMap<QString, QByteArray> fichiersAvant = {{e.fichier, ancien}};
        test::ecrire(chemin, ancien);
        boites();

        const qint64 limite = part == 0 ? 0 : part == 1 ? taille / 2 : taille - 1;
        {
            test::LimiteTaille disque(limite);
            QVERIFY(disque.active());
            QCOMPARE(e.sauver(dossier), e.boite);
        }
        QCOMPARE(test::fichiers(dossier), fichiersAvant);
        // The writer tells its caller; the box is the caller's (see theQuitKeepsEveryFile).
        QVERIFY(boites().isEmpty());
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // The key is written once, when there is none: a disk full then leaves no key file (an empty or cut
    // one would be read as damaged at every later start), and the reason comes back.
    void theKeyFileIsWholeOrAbsent() {
        const QString dossier = m_dir->path();
        for (qint64 limite : {0, 1, int(Fncts::CleSecrete::kTaille) - 1}) {
            QString raison;
            {
                test::LimiteTaille disque(limite);
                QVERIFY(disque.active());
                QVERIFY(!Fncts::CleDeFichier(dossier, &raison).has_value());
            }
            QVERIFY2(raison.contains(QLatin1String("cannot be written")), qPrintable(raison));
            QCOMPARE(test::fichiers(dossier), (QMap<QString, QByteArray>{}));
        }
        QVERIFY(Fncts::CleDeFichier(dossier).has_value());
        QCOMPARE(test::lire(QDir(dossier).filePath(Fncts::kNomFichierCle)).size(),
                 qsizetype(Fncts::CleSecrete::kTaille));
    }

    // The whole program's quit with the disk full: the word lists, the history and the preferences are
    // each refused and said to be, and the folder is as the run before left it.
    void theQuitKeepsEveryFile() {
        test::useScratchFolders(m_dir->filePath(QStringLiteral("maison")));
        test::runProgramOnce([](App& app, WinMain& w) {
            filter::SetMotsBloquer(w.State, w.State.MotsBloquer + QStringList{"premier"});
            app.Settings.HistMessSupp = entree(QStringLiteral("premier"));
        });
        boites();
        platform::takeBeepCount();
        const QMap<QString, QByteArray> avant = test::fichiers(Fncts::DossierPref);
        QVERIFY(avant.contains(store::kNomFichierPrefs));
        QVERIFY(avant.contains(filter::kFichierBloquer));
        QVERIFY(avant.contains(store::kNomFichierHist));

        std::unique_ptr<test::LimiteTaille> disque;
        test::runProgramOnce([&disque](App& app, WinMain& w) {
            filter::SetMotsBloquer(w.State, w.State.MotsBloquer + QStringList{"second"});
            app.Settings.HistMessSupp += entree(QStringLiteral("second"));
            app.Settings.VolSon = app.Settings.VolSon == 10 ? 20 : 10;
            boites();
            disque = std::make_unique<test::LimiteTaille>(0);
            QVERIFY(disque->active());
        });
        disque.reset();
        QCOMPARE(test::fichiers(Fncts::DossierPref), avant);
        QCOMPARE(boites(),
                 (QStringList{kErreur + QStringLiteral("EnregistrerDicos, problem while writing file!"),
                              kErreur + QStringLiteral("HistSauver, problem while writing file!"),
                              kErreur + QStringLiteral("PrefsSauver, problem while writing file!")}));
    }

    // The end of the session comes while one of those boxes waits for the user: the quit goes on without
    // waiting for anyone, no later box is shown, each failure from that box on is written on standard
    // error, and the folder is still as the run before left it.
    void aStopUnderAQuitsBoxEndsTheQuit_data() {
        QTest::addColumn<int>("boite");
        QTest::newRow("under the word lists' box") << 1;
        QTest::newRow("under the history's box") << 2;
        QTest::newRow("under the preferences' box") << 3;
    }
    void aStopUnderAQuitsBoxEndsTheQuit() {
        QFETCH(int, boite);
        const QStringList echecs{kErreur + QStringLiteral("EnregistrerDicos, problem while writing file!"),
                                 kErreur + QStringLiteral("HistSauver, problem while writing file!"),
                                 kErreur + QStringLiteral("PrefsSauver, problem while writing file!")};
        test::useScratchFolders(m_dir->filePath(QStringLiteral("maison")));
        test::runProgramOnce([](App& app, WinMain& w) {
            filter::SetMotsBloquer(w.State, w.State.MotsBloquer + QStringList{"premier"});
            app.Settings.HistMessSupp = entree(QStringLiteral("premier"));
        });
        boites();
        const QMap<QString, QByteArray> avant = test::fichiers(Fncts::DossierPref);

        test::SortieErreur erreurs;
        QVERIFY(erreurs.active());
        std::unique_ptr<test::LimiteTaille> disque;
        int vues = 0;
        test::runProgramOnce([&](App& app, WinMain& w) {
            filter::SetMotsBloquer(w.State, w.State.MotsBloquer + QStringList{"second"});
            app.Settings.HistMessSupp += entree(QStringLiteral("second"));
            boites();
            // As the signal's handler does once the event loop reads it.
            platform::Dialogs::setObserver([&vues, boite](const platform::Dialogs::Record&) {
                if (++vues == boite) ArretSysteme();
            });
            disque = std::make_unique<test::LimiteTaille>(0);
            QVERIFY(disque->active());
        });
        disque.reset();
        platform::Dialogs::setObserver(nullptr);
        const QByteArray ecrit = erreurs.lire();
        QCOMPARE(test::fichiers(Fncts::DossierPref), avant);
        QCOMPARE(boites(), echecs.mid(0, boite));
        for (const QString& echec : echecs.mid(boite - 1))
            QVERIFY2(ecrit.contains(echec.toUtf8()), ecrit.constData());
    }
};

QM_TEST_MAIN(TestDisquePlein)
#include "tst_disqueplein.moc"
