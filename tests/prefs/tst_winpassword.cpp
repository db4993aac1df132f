// The launch-password prompt: its design, the outcomes of the entries (a right one opens the sealed
// passwords; three wrong ones or "Quitter" leave everything sealed), its placement, and the whole program
// started with a launch password: "Quitter" ends it without touching a file, three wrong entries let it
// start without the account passwords, which stay stored for a later start with the right one.
#include "app/App.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/AnchorLayout.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPassword.h"
#include "store/PasswordStore.h"
#include "store/PrefsFile.h"
#include "support/Programme.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

using namespace qm;
using prefs::WinPassword;
using test::fichiers;
using test::taper;

namespace {

const QString kLance = QStringLiteral("sésame ☂");

AccountRecord compte(const QString& user, const QString& passIn, const QString& passOut) {
    AccountRecord a = DefaultAccount();
    a.UserCpte = user;
    a.UserNameIn = user;
    a.ServerPOP = QStringLiteral("pop.example.com");
    a.UserPassIn = passIn;
    a.UserNameOut = user;
    a.ServerSMTP = QStringLiteral("smtp.example.com");
    a.UserPassOut = passOut;
    return a;
}

// Two accounts whose passwords are sealed under launch, read back as a start reads them: locked.
struct Scelle {
    QTemporaryDir dir;
    store::PasswordStore store;
    Accounts comptes;

    explicit Scelle(const QString& launch) {
        Accounts source;
        source.append(compte(QStringLiteral("a"), QStringLiteral("pop-a"), QStringLiteral("smtp-a")));
        source.append(compte(QStringLiteral("b"), QStringLiteral("pop-b"), QString()));
        store::PasswordStore writer;
        writer.SetLaunchPassword(launch);
        const store::PasswordStore::Lines lines = writer.Save(source, dir.path());
        comptes.append(compte(QStringLiteral("a"), QString(), QString()));
        comptes.append(compte(QStringLiteral("b"), QString(), QString()));
        store.Load(lines, comptes, dir.path());
    }
    QStringList passwords() const {
        return {comptes[0].UserPassIn, comptes[0].UserPassOut, comptes[1].UserPassIn, comptes[1].UserPassOut};
    }
};

// Runs what is asked of the prompt once it is up (the prompt runs its own modal loop meanwhile).
void quandInvite(const std::function<void(WinPassword&)>& act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        WinPassword* w = WinPassword::instance();
        if (w == nullptr || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*w);
        // A check that failed inside must not leave the prompt waiting for ever.
        if (QTest::currentTestFailed() && WinPassword::instance() != nullptr)
            WinPassword::instance()->PushButtQuit->click();
    });
    timer->start();
}

} // namespace

class TestWinPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
        Fncts::DrapMenu = true;
    }

    void design() {
        Scelle s(kLance);
        quandInvite([](WinPassword& w) {
            QCOMPARE(w.size(), QSize(320, 116));
            QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
            QVERIFY(w.windowTitle().isEmpty());
            const auto* layout = qobject_cast<platform::AnchorLayout*>(w.layout());
            QVERIFY(layout != nullptr);
            QCOMPARE(layout->designRect(w.LabelPass), QRect(20, 14, 280, 20));
            QCOMPARE(layout->designRect(w.EditFieldAppPassW), QRect(80, 37, 220, 22));
            QCOMPARE(layout->designRect(w.PushButtQuit), QRect(88, 76, 120, 20));
            QCOMPARE(layout->designRect(w.PushButtOk), QRect(220, 76, 80, 20));
            QCOMPARE(layout->anchors(w.PushButtOk), (platform::Anchors{.right = true, .bottom = true}));
            QCOMPARE(w.LabelPass->text(), QStringLiteral("Veuillez saisir le mot de passe :"));
            QCOMPARE(w.PushButtOk->text(), QStringLiteral("Ok"));
            QCOMPARE(w.PushButtQuit->text(), QStringLiteral("Quitter"));
            QCOMPARE(w.EditFieldAppPassW->echoMode(), QLineEdit::Password);
            QVERIFY(w.PushButtOk->isDefault());
            QVERIFY(!Fncts::DrapMenu);
            // OK follows the field; Return does nothing while it is off.
            QVERIFY(!w.PushButtOk->isEnabled());
            QTest::keyClick(w.EditFieldAppPassW, Qt::Key_Return);
            QVERIFY(w.isVisible());
            QCOMPARE(w.EssNo, 1);
            QTest::keyClicks(w.EditFieldAppPassW, QStringLiteral("x"));
            QVERIFY(w.PushButtOk->isEnabled());
            QTest::keyClick(w.EditFieldAppPassW, Qt::Key_Backspace);
            QVERIFY(!w.PushButtOk->isEnabled());
            // A line end is refused; anything else is taken as typed, however long.
            const QString longue = QString(300, QLatin1Char('z')) + QLatin1Char('\t') + QStringLiteral("é");
            w.EditFieldAppPassW->insert(longue);
            QCOMPARE(w.EditFieldAppPassW->text(), longue);
            w.EditFieldAppPassW->insert(QStringLiteral("a\nb"));
            QCOMPARE(w.EditFieldAppPassW->text(), longue);
            // The system's close command and an application quit are refused, with a beep.
            w.close();
            QVERIFY(w.isVisible());
            QCOMPARE(platform::takeBeepCount(), 1);
            w.PushButtQuit->click();
        });
        QCOMPARE(WinPassword::Demander(s.store, s.comptes, nullptr), WinPassword::Issue::Quitter);
        QVERIFY(Fncts::DrapMenu);
    }

    // The prompt opens with the keyboard in its field: what is typed goes there, and a blank does not
    // press a button.
    void focusInTheField() {
        Scelle s(kLance);
        quandInvite([](WinPassword& w) {
            QTRY_COMPARE(QApplication::focusWidget(), w.EditFieldAppPassW);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a b"));
            QCOMPARE(w.EditFieldAppPassW->text(), QStringLiteral("a b"));
            QVERIFY(w.isVisible());
            QVERIFY(w.PushButtOk->isEnabled());
            w.PushButtQuit->click();
        });
        QCOMPARE(WinPassword::Demander(s.store, s.comptes, nullptr), WinPassword::Issue::Quitter);
    }

    // Each entry is put in the field as a paste would ("ESC" presses Escape, "QUIT" the button).
    void entries_data() {
        QTest::addColumn<QString>("launch");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("issue");
        QTest::addColumn<QStringList>("messages"); // the last digit of each wrong-entry message

        const int ouvert = int(WinPassword::Issue::Ouvert), trois = int(WinPassword::Issue::TroisEchecs),
                  quitter = int(WinPassword::Issue::Quitter);
        QTest::newRow("right at once") << kLance << QStringList{kLance} << ouvert << QStringList{};
        QTest::newRow("wrong then right") << kLance << QStringList{"x", kLance} << ouvert << QStringList{"2"};
        QTest::newRow("right at the third")
            << kLance << QStringList{"x", "y", kLance} << ouvert << QStringList{"2", "3"};
        QTest::newRow("three wrong") << kLance << QStringList{"x", "y", "z"} << trois
                                     << QStringList{"2", "3"};
        QTest::newRow("a trailing blank is wrong")
            << kLance << QStringList{kLance + " ", " " + kLance, kLance.toUpper()} << trois
            << QStringList{"2", "3"};
        QTest::newRow("long password with a tab")
            << QString(90, 'p') + "\tq" << QStringList{QString(90, 'p') + "\tq"} << ouvert << QStringList{};
        QTest::newRow("its first 60 characters are wrong")
            << QString(90, 'p') + "\tq" << QStringList{QString(60, 'p'), "QUIT"} << quitter
            << QStringList{"2"};
        QTest::newRow("quit at once") << kLance << QStringList{"QUIT"} << quitter << QStringList{};
        QTest::newRow("quit after two wrong")
            << kLance << QStringList{"x", "y", "QUIT"} << quitter << QStringList{"2", "3"};
        QTest::newRow("escape") << kLance << QStringList{"x", "ESC"} << quitter << QStringList{"2"};
    }
    void entries() {
        QFETCH(QString, launch);
        QFETCH(QStringList, entries);
        QFETCH(int, issue);
        QFETCH(QStringList, messages);
        Scelle s(launch);
        QVERIFY(s.store.Locked());
        quandInvite([entries](WinPassword& w) {
            for (const QString& e : entries) {
                QVERIFY(w.isVisible());
                if (e == QLatin1String("QUIT")) {
                    w.PushButtQuit->click();
                } else if (e == QLatin1String("ESC")) {
                    QTest::keyClick(&w, Qt::Key_Escape);
                } else {
                    w.EditFieldAppPassW->insert(e);
                    QTest::keyClick(w.EditFieldAppPassW, Qt::Key_Return);
                    // Each answer empties the field.
                    QVERIFY(w.EditFieldAppPassW->text().isEmpty());
                }
            }
        });
        QCOMPARE(int(WinPassword::Demander(s.store, s.comptes, nullptr)), issue);

        const bool ouvert = issue == int(WinPassword::Issue::Ouvert);
        const bool trois = issue == int(WinPassword::Issue::TroisEchecs);
        QCOMPARE(s.store.Locked(), !ouvert);
        // After three wrong entries the run goes on without the passwords; "Quitter" ends it.
        QCOMPARE(s.store.Abandonne(), trois);
        // Nothing is erased: a prompt that was not answered leaves every password sealed and stored.
        QVERIFY(s.store.LaunchPasswordSet());
        const QStringList attendus =
            ouvert ? QStringList{"pop-a", "smtp-a", "pop-b", ""} : QStringList{"", "", "", ""};
        QCOMPARE(s.passwords(), attendus);
        QVERIFY(Fncts::DrapMenu);

        // One message per wrong entry but the third, which closes the prompt; then, once, the notice
        // that the run goes on without the account passwords.
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), messages.size() + (trois ? 1 : 0));
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].message.icon, platform::DialogIcon::Caution);
            QCOMPARE(shown[i].message.action, QStringLiteral("Ok"));
            QVERIFY(shown[i].message.cancel.isEmpty() && shown[i].message.alternate.isEmpty());
            if (i == messages.size()) {
                QCOMPARE(shown[i].message.message, Localisation::Txt_AppPassW3Echecs());
                continue;
            }
            QCOMPARE(shown[i].message.message, Localisation::Txt_AppPassWpasBon() + messages[i]);
            QVERIFY(shown[i].message.message.endsWith(QStringLiteral("Prochain essai n° ") + messages[i]));
        }
        test::expectBeeps(int(messages.size()));
    }

    void place_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("centred over the main window")
            << QRect(100, 200, 801, 500) << 1920 << QPoint(340, 230);
        QTest::newRow("main window narrower, at the left edge")
            << QRect(0, 0, 200, 300) << 1920 << QPoint(0, 30);
        QTest::newRow("kept inside the right edge") << QRect(1800, 50, 400, 300) << 1920 << QPoint(1600, 80);
        QTest::newRow("screen narrower than the window") << QRect(0, 0, 200, 100) << 300 << QPoint(-20, 30);
    }
    void place() {
        QFETCH(QRect, main);
        QFETCH(int, screenWidth);
        QFETCH(QPoint, place);
        QCOMPARE(WinPassword::Place(main, screenWidth), place);
    }
};

// The whole program with a launch password: "Quitter" ends it at the prompt, hide option or not, and no
// file of the preferences folder changes; three wrong entries let it start without the account
// passwords, and neither the quit's save nor anything else of that run touches what is stored, so that
// the right password at a later start opens them all.
class TestWinPasswordProgramme : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<App> m_app;

    // Starts the program, whose prompt is to be answered with entries ("QUIT" presses the button).
    void lancer(const QStringList& entries, int* prompts) {
        quandInvite([prompts, entries](WinPassword& w) {
            ++*prompts;
            for (const QString& e : entries) {
                if (e == QLatin1String("QUIT")) {
                    w.PushButtQuit->click();
                } else {
                    taper(w.EditFieldAppPassW, e);
                    QTest::keyClick(w.EditFieldAppPassW, Qt::Key_Return);
                }
            }
        });
        m_app = Demarrer();
    }
    // The application's quit, which saves.
    void quitter() {
        QTimer::singleShot(0, m_app.get(), [this] { m_app->QuitterAppli(); });
        QCOMPARE(test::boucleJusquAuQuit({}, 20000), 0);
        Terminer(m_app);
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        test::useScratchFolders(m_home->path());
        platform::Dialogs::clearQueue();
    }
    void cleanup() {
        if (WinMain::exists()) WinMain::instance().TimerQuit.stop();
        if (m_app) Terminer(m_app);
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
    }

    void start_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("opened");
        QTest::newRow("right password") << QStringList{"x", kLance} << true << true;
        QTest::newRow("three wrong") << QStringList{"x", "y", "z"} << true << false;
        QTest::newRow("Quitter") << QStringList{"QUIT"} << false << false;
        QTest::newRow("Quitter after a wrong one") << QStringList{"x", "QUIT"} << false << false;
    }
    void start() {
        QFETCH(QStringList, entries);
        QFETCH(bool, starts);
        QFETCH(bool, opened);

        // A first run that sets the launch password and an account password, then quits and saves.
        m_app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        QTRY_VERIFY_WITH_TIMEOUT(Fncts::DrapMenu, 20000);
        m_app->Settings.PasQuitQdClose = true;
        WinMain::instance().CheckBoxAutoRel->setChecked(false);
        WinMain::instance().State.Comptes[0].UserPassIn = QStringLiteral("pop-secret");
        WinMain::instance().State.Comptes[0].UserPassOut = QStringLiteral("smtp-secret");
        QVERIFY(m_app->MotsDePasse.SetLaunchPassword(kLance));
        quitter();
        const QMap<QString, QByteArray> avant = fichiers(m_home->path());
        QVERIFY(!avant.isEmpty());
        const QByteArray prefsAvant = test::lire(test::prefsPath());
        platform::Dialogs::takeRecords(); // the first run's notice

        int prompts = 0;
        if (!starts) {
            lancer(entries, &prompts);
            QCOMPARE(test::boucleJusquAuQuit({}, 20000), 0);
            QVERIFY(!Fncts::AinitProg);
            QCOMPARE(fichiers(m_home->path()), avant);
            QCOMPARE(prompts, 1);
            return;
        }
        lancer(entries, &prompts);
        QVERIFY(test::waitForStartupEnd(20000));
        QCOMPARE(prompts, 1);
        QVERIFY(WinMain::instance().isVisible());
        const AccountRecord& a = WinMain::instance().State.Comptes[0];
        QCOMPARE(a.UserPassIn, opened ? QStringLiteral("pop-secret") : QString());
        QCOMPARE(a.UserPassOut, opened ? QStringLiteral("smtp-secret") : QString());
        QCOMPARE(m_app->MotsDePasse.Locked(), !opened);
        if (opened) {
            Fncts::AinitProg = false;
            return;
        }
        // The user was told once, after the prompt had closed.
        QVERIFY(Fncts::AinitProg);
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.last().message.message, Localisation::Txt_AppPassW3Echecs());

        // The quit saves the preferences: the launch record and the sealed passwords stay as they were.
        quitter();
        const QByteArray prefsApres = test::lire(test::prefsPath());
        for (const char* cle : {"Lancement Passe v4", "TousLesCptes", "TousLesMdPs"}) {
            const QString c = QString::fromLatin1(cle) + store::kSepPrefs;
            const auto ligne = [&c](const QByteArray& f) {
                for (const QString& l : QString::fromUtf8(f).split(QLatin1Char('\n')))
                    if (l.startsWith(c)) return l.trimmed();
                return QString();
            };
            QVERIFY2(!ligne(prefsAvant).isEmpty(), cle);
            QCOMPARE(ligne(prefsApres), ligne(prefsAvant));
        }

        // A later start with the right password opens them all.
        prompts = 0;
        lancer({kLance}, &prompts);
        QVERIFY(test::waitForStartupEnd(20000));
        QCOMPARE(prompts, 1);
        QCOMPARE(WinMain::instance().State.Comptes[0].UserPassIn, QStringLiteral("pop-secret"));
        QCOMPARE(WinMain::instance().State.Comptes[0].UserPassOut, QStringLiteral("smtp-secret"));
        Fncts::AinitProg = false;
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    test::setUp();
    int status = 0;
    {
        TestWinPassword tc;
        status |= QTest::qExec(&tc, argc, argv);
    }
    {
        TestWinPasswordProgramme tc;
        status |= QTest::qExec(&tc, argc, argv);
    }
    return status;
}

#include "tst_winpassword.moc"
