// The preferences window inside the whole program: its OK and its closing as the user meets them across
// restarts. A launch password set, changed or cleared in the window seals the account passwords at the
// close, leaves no password readable in any file, and is what opens them at the next start; options alone
// write nothing at the close and reach the file with the quit.
#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/PrefsFile.h"
#include "support/Programme.h"
#include "support/TestSupport.h"
#include "util/fncts_secret.h"
#include "util/fncts_state.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using prefs::WinPrefs;
using test::fichiers;
using test::lire;
using test::prefsPath;

namespace {

WinMain& w() {
    return WinMain::instance();
}

// Only for what never comes (a start's end, a window, a quit): a busy machine stretches them, never ends
// them.
constexpr int kPlafond = 120000;

// Passwords with letters beyond ASCII that Latin-1 can hold, so that each encoding gives other bytes.
const QString kLanceA = QStringLiteral("Clé-lancement-Ä1");
const QString kLanceB = QStringLiteral("Zweite-Ölung-ç9");

struct Moitie {
    QString user;
    QString server;
    QString password;
};

// Two accounts, each with its POP and its SMTP password; not included in fetches, so no start reaches a
// server.
const QList<std::pair<Moitie, Moitie>> kComptes{
    {{"alice", "pop.a.invalid", "pop-àlpha-11"}, {"alice.out", "smtp.a.invalid", "smtp-bêta-22"}},
    {{"bob", "pop.b.invalid", "pop-gämma-33"}, {"bob.out", "smtp.b.invalid", "smtp-dèlta-44"}},
};

QStringList motsDePasseComptes() {
    QStringList out;
    for (const auto& [in, out2] : kComptes)
        out << in.password << out2.password;
    return out;
}

QStringList motsDePasseOuverts() {
    QStringList out;
    for (const AccountRecord& a : w().State.Comptes.list())
        out << a.UserPassIn << a.UserPassOut;
    return out;
}

// The value of a global line of the preferences file; null when the line is missing.
QString valeur(const QByteArray& file, const QString& key) {
    const QString start = key + store::kSepPrefs;
    for (QString line : QString::fromUtf8(file).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.startsWith(start)) return line.mid(start.size());
    }
    return {};
}

// The secrets found in clear in any file under root, in UTF-8, UTF-16 (either order) or Latin-1.
QStringList enClair(const QString& root, const QStringList& secrets) {
    QStringList found;
    const QMap<QString, QByteArray> files = fichiers(root);
    for (const QString& secret : secrets) {
        QByteArray le;
        QByteArray be;
        for (const QChar c : secret) {
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        const QList<std::pair<const char*, QByteArray>> forms{
            {"UTF-8", secret.toUtf8()}, {"UTF-16LE", le}, {"UTF-16BE", be}, {"Latin-1", secret.toLatin1()}};
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            for (const auto& [name, bytes] : forms)
                if (it.value().contains(bytes))
                    found << QStringLiteral("%1 in %2 (%3)").arg(secret, it.key(), name);
    }
    return found;
}

} // namespace

class TestPrefsProgramme : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<App> m_app;
    // What the launch-password prompt is answered, in order, until one opens the passwords.
    QStringList m_reponses;
    QList<bool> m_acceptees;
    int m_invites = 0;

    // Starts the program and waits until its interface is idle. The prompt is answered as the user does,
    // through the password store, by a receiver that stands in for the prompt window.
    bool demarrer() {
        m_invites = 0;
        m_acceptees.clear();
        m_app = Demarrer();
        m_app->Ouvreurs.motDePasse = [this] {
            ++m_invites;
            for (const QString& r : std::as_const(m_reponses)) {
                m_acceptees << m_app->MotsDePasse.Unlock(r, w().State.Comptes);
                if (m_acceptees.last()) break;
            }
        };
        if (!test::waitForStartupEnd(kPlafond)) return false;
        return QTest::qWaitFor(
            [] { return Fncts::DrapMenu && !w().State.BtnReleverMessOn && !w().ThreadRelMess.isRunning(); },
            kPlafond);
    }

    // The quit through the main window's close, which saves, then the end of the program.
    void quitter() {
        QCOMPARE(test::boucleJusquAuQuit([] { w().close(); }, kPlafond), 0);
        Terminer(m_app);
    }

    // A first run that enters the two accounts and quits: their passwords end under the key file.
    void premierLancement() {
        QVERIFY(demarrer());
        QCOMPARE(m_invites, 0);
        w().CheckBoxAutoRel->setChecked(false);
        Accounts& comptes = w().State.Comptes;
        comptes.clear();
        for (const auto& [in, out] : kComptes) {
            AccountRecord a = DefaultAccount();
            a.UserCpte = in.user;
            a.UserNameIn = in.user;
            a.ServerPOP = in.server;
            a.UserPassIn = in.password;
            a.UserNameOut = out.user;
            a.ServerSMTP = out.server;
            a.UserPassOut = out.password;
            a.Include = false;
            comptes.append(a);
        }
        quitter();
        QVERIFY(QFileInfo::exists(QDir(Fncts::DossierPref).filePath(Fncts::kNomFichierCle)));
    }

    // Opens the preferences window as the menu does.
    static WinPrefs* ouvrirPrefs() {
        MenuBar1::ApplePrefs()->trigger();
        if (!QTest::qWaitFor([] { return WinPrefs::exists() && WinPrefs::instance().isVisible(); }, kPlafond))
            return nullptr;
        return &WinPrefs::instance();
    }

    // OK pressed; true once the window has closed and been discarded.
    static bool valider(WinPrefs& p) {
        p.PushButtonOk->click();
        return QTest::qWaitFor([] { return !WinPrefs::exists(); }, kPlafond);
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        test::useScratchFolders(m_home->path());
        platform::Dialogs::clearQueue();
        m_reponses.clear();
    }

    void cleanup() {
        if (WinMain::exists()) w().TimerQuit.stop();
        if (m_app) Terminer(m_app);
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
    }

    // Each row types the launch passwords in turn, one run each: the program is restarted with the one in
    // force, the window opened from the menu, the field retyped and OK pressed. The close writes the file;
    // the restart that follows opens every password with the last one (none: no prompt, the key file).
    void launchPasswordThroughTheWindow_data() {
        QTest::addColumn<QStringList>("successive");
        QTest::newRow("set") << QStringList{kLanceA};
        QTest::newRow("changed") << QStringList{kLanceA, kLanceB};
        QTest::newRow("changed in letter case only") << QStringList{kLanceA, kLanceA.toLower()};
        QTest::newRow("cleared") << QStringList{kLanceA, QString()};
    }
    void launchPasswordThroughTheWindow() {
        QFETCH(QStringList, successive);
        premierLancement();
        const QStringList secrets =
            QStringList(successive).filter(QRegularExpression(".")) + motsDePasseComptes();

        QString enVigueur;
        QMap<QString, QByteArray> aLaFermeture;
        for (const QString& nouveau : successive) {
            m_reponses = {enVigueur};
            QVERIFY(demarrer());
            QCOMPARE(m_invites, enVigueur.isEmpty() ? 0 : 1);
            QCOMPARE(motsDePasseOuverts(), motsDePasseComptes());
            const QByteArray avant = lire(prefsPath());
            QCOMPARE(valeur(avant, QStringLiteral("Lancement Passe v4")).isEmpty(), enVigueur.isEmpty());

            WinPrefs* p = ouvrirPrefs();
            QVERIFY(p);
            // The field shows the password given at this start.
            QCOMPARE(p->EditFieldAppPassW->text(), enVigueur);
            QCOMPARE(p->EditFieldAppPassW->echoMode(), QLineEdit::Password);
            p->EditFieldAppPassW->clear();
            test::taper(p->EditFieldAppPassW, nouveau);
            QCOMPARE(p->EditFieldAppPassW->text(), nouveau);
            QVERIFY(valider(*p));

            // Written at the close, before any quit.
            const QByteArray apres = lire(prefsPath());
            QVERIFY(apres != avant);
            QCOMPARE(valeur(apres, QStringLiteral("Lancement Passe v4")).isEmpty(), nouveau.isEmpty());
            QVERIFY(Fncts::DrapMenu);
            QCOMPARE(m_app->MotsDePasse.LaunchPassword(), nouveau);
            QCOMPARE(enClair(m_home->path(), secrets), QStringList());
            aLaFermeture = fichiers(Fncts::DossierPref);

            quitter();
            QCOMPARE(enClair(m_home->path(), secrets), QStringList());
            enVigueur = nouveau;
        }

        // The files as the close left them, as after a crash that came before the quit's save: they alone
        // must open every password.
        const QString dossier = Fncts::DossierPref;
        for (const QString& f : fichiers(dossier).keys())
            if (!aLaFermeture.contains(f)) QVERIFY(QFile::remove(QDir(dossier).filePath(f)));
        for (auto it = aLaFermeture.cbegin(); it != aLaFermeture.cend(); ++it)
            test::ecrire(QDir(dossier).filePath(it.key()), it.value());

        // Every password typed before the last one is refused; the last opens them all.
        m_reponses = QStringList(successive).filter(QRegularExpression("."));
        m_reponses.removeDuplicates();
        QVERIFY(demarrer());
        QCOMPARE(motsDePasseOuverts(), motsDePasseComptes());
        QVERIFY(!m_app->MotsDePasse.Locked());
        if (enVigueur.isEmpty()) {
            QCOMPARE(m_invites, 0);
            QVERIFY(!m_app->MotsDePasse.LaunchPasswordSet());
        } else {
            QCOMPARE(m_invites, 1);
            QList<bool> attendu(m_reponses.size(), false);
            attendu.last() = true;
            QCOMPARE(m_acceptees, attendu);
        }
    }

    // Options alone: the close writes nothing, the program uses them at once, and the quit writes them.
    void optionsOnlyWaitForTheQuit_data() {
        QTest::addColumn<QString>("lancement");
        QTest::newRow("no launch password") << QString();
        QTest::newRow("launch password") << kLanceA;
    }
    void optionsOnlyWaitForTheQuit() {
        QFETCH(QString, lancement);
        premierLancement();
        if (!lancement.isEmpty()) {
            QVERIFY(demarrer());
            WinPrefs* p = ouvrirPrefs();
            QVERIFY(p);
            test::taper(p->EditFieldAppPassW, lancement);
            QVERIFY(valider(*p));
            quitter();
        }
        m_reponses = {lancement};
        QVERIFY(demarrer());
        const QMap<QString, QByteArray> avant = fichiers(m_home->path());
        const bool gras = m_app->Settings.MotsGras;
        const int volume = m_app->Settings.VolSon == 35 ? 60 : 35;
        const int colonne = w().State.LBmessSortCol == 4 ? 7 : 4;

        WinPrefs* p = ouvrirPrefs();
        QVERIFY(p);
        QCOMPARE(p->CheckBoxMotsGras->isChecked(), gras);
        p->CheckBoxMotsGras->click();
        p->SliderVol->setValue(volume);
        p->PopupMenuTriCol->setCurrentIndex(colonne);
        QVERIFY(valider(*p));

        QCOMPARE(fichiers(m_home->path()), avant);
        QCOMPARE(m_app->Settings.MotsGras, !gras);
        QCOMPARE(int(m_app->Settings.VolSon), volume);
        QCOMPARE(int(w().State.LBmessSortCol), colonne);
        QCOMPARE(m_app->Settings.MemParamSauv.value(0), QStringLiteral("False"));
        QCOMPARE(m_app->MotsDePasse.LaunchPassword(), lancement);

        quitter();
        const QByteArray file = lire(prefsPath());
        QCOMPARE(valeur(file, QStringLiteral("Mots Filtres en Gras")),
                 !gras ? QStringLiteral("True") : QStringLiteral("False"));
        QCOMPARE(valeur(file, QStringLiteral("Volume Sonore")), QString::number(volume));
        QCOMPARE(valeur(file, QStringLiteral("Tri ListeMess Col et Dir apres Rel"))
                     .section(QLatin1Char('\t'), 0, 0),
                 QString::number(colonne));
        // The passwords survive the quit's save under the same key.
        QVERIFY(demarrer());
        QCOMPARE(m_invites, lancement.isEmpty() ? 0 : 1);
        QCOMPARE(motsDePasseOuverts(), motsDePasseComptes());
        QCOMPARE(m_app->Settings.MotsGras, !gras);
        QCOMPARE(int(m_app->Settings.VolSon), volume);
        QCOMPARE(int(w().State.LBmessSortCol), colonne);
    }
};

QM_TEST_MAIN(TestPrefsProgramme)
#include "tst_prefsprogramme.moc"
