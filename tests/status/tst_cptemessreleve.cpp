// The count window through the whole program, against a real POP3 server: a fetch started from the
// window's own button leaves each account's count in its row, row by row as the run goes; new mail found
// while the program is not in front makes the marker blink until the program comes back.
#include "support/Dovecot.h"
#include "support/Programme.h"
#include "support/TestSupport.h"

#include "app/App.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Pop3Socket.h"
#include "platform/Rectangle.h"
#include "status/WinCpteMess.h"
#include "util/fncts_state.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace qm;

namespace {

// Each row as "count|name" from columns 0 and 1; a blank count reads as a space.
QStringList comptes(const WinCpteMess& win) {
    QStringList out;
    for (int i = 0; i < win.ListBoxCpteMess->topLevelItemCount(); ++i)
        out << win.ListBoxCpteMess->topLevelItem(i)->text(0) + QLatin1Char('|') +
                   win.ListBoxCpteMess->topLevelItem(i)->text(1);
    return out;
}

// A minimal message whose subject carries n, so each added message differs.
QByteArray courrier(int n) {
    return "From: Claire <claire@example.org>\r\nTo: alice@example.org\r\nSubject: message " +
           QByteArray::number(n) + "\r\nDate: 9 Dec 2026 10:00:00 +0100\r\n\r\nBonjour.\r\n";
}

} // namespace

class TestCpteMessReleve : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    test::Dovecot m_server;

    // An account for one server user: tls picks the POP3S port and SecureSLin, and the password is
    // the server's own for that login.
    AccountRecord compte(const QString& nom, const char* user, bool tls) const {
        AccountRecord a = DefaultAccount();
        a.UserCpte = nom;
        a.UserEmail = QString::fromLatin1(user) + QStringLiteral("@example.org");
        a.ServerPOP = m_server.host();
        a.PortIn = tls ? m_server.pop3sPort() : m_server.pop3Port();
        a.SecureSLin = tls;
        a.UserNameIn = QString::fromLatin1(user);
        a.UserPassIn = m_server.password(a.UserNameIn);
        a.Include = true;
        return a;
    }

private Q_SLOTS:
    // Mailboxes are emptied, then filled so the expected counts are 3 for Alice, 0 for Bob and 2
    // for Carol; the server's CA is trusted for the accounts on POP3S.
    void initTestCase() {
        test::useScratchFolders(m_home.path());
        QM_START_DOVECOT(m_server);
        platform::Pop3FluxSsl::setCaCertificatesForTests({m_server.caCertificate()});
        for (const char* u : {test::Dovecot::kAlice, test::Dovecot::kBob, test::Dovecot::kCarol})
            m_server.clear(QString::fromLatin1(u));
        for (int i = 1; i <= 3; ++i)
            m_server.addMessage(QString::fromLatin1(test::Dovecot::kAlice), courrier(i));
        for (int i = 1; i <= 2; ++i)
            m_server.addMessage(QString::fromLatin1(test::Dovecot::kCarol), courrier(10 + i));
    }
    // Leaves no test CA set for POP3S after this test case.
    void cleanupTestCase() { platform::Pop3FluxSsl::setCaCertificatesForTests({}); }

    void countsAfterAFetch() {
        test::runProgramOnce([this](App& app, WinMain& w) {
            platform::Dialogs::takeRecords(); // the first run's notice
            w.State.Comptes[0] = compte(QStringLiteral("Alice"), test::Dovecot::kAlice, true);
            w.State.Comptes.append(compte(QStringLiteral("Bob"), test::Dovecot::kBob, false));
            w.State.Comptes.append(compte(QStringLiteral("Carol"), test::Dovecot::kCarol, true));
            // Bob's login with a wrong password: the server refuses it, its row stays blank, and
            // it raises the one dialog checked below.
            AccountRecord faux = compte(QStringLiteral("Faux"), test::Dovecot::kBob, false);
            faux.UserPassIn = QStringLiteral("not her password");
            w.State.Comptes.append(faux);
            // A count of -1 shows as a blank, so every row starts as " |name" and any digit
            // afterwards comes from this fetch.
            for (int i = 0; i < w.State.Comptes.size(); ++i)
                w.State.Comptes.setMessageCount(i, -1);
            app.Settings.BounceDock = true;
            app.Settings.QueSiNouvMess = false;

            w.SegButtCpteMess->click();
            WinCpteMess& win = app.WinCpteMessEnUsage();
            QVERIFY(win.isVisible());
            QTRY_COMPARE(comptes(win), (QStringList{" |Alice", " |Bob", " |Carol", " |Faux"}));
            // Rebuilds so far, compared again after the fetch.
            const int reconstructions = win.NbReconstructions();

            // The fetch then runs while the program is not in front, which is what makes found
            // mail set the marker blinking.
            app.Event_Deactivated(); // another application is in front during the fetch
            QVERIFY(win.PushButtRel->isEnabled());
            win.PushButtRel->click();
            // The start is awaited first so the end condition below cannot already hold before the
            // run begins; the end is the button flag off, the fetch thread stopped, its end timer
            // idle and DrapMenu back on.
            QTRY_VERIFY_WITH_TIMEOUT(w.State.BtnReleverMessOn, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!w.State.BtnReleverMessOn && !w.ThreadRelMess.isRunning() &&
                                         !w.TimerFinRelMess.isActive() && Fncts::DrapMenu,
                                     90000);
            QCOMPARE(comptes(win), (QStringList{"3|Alice", "0|Bob", "2|Carol", " |Faux"}));
            // Each count came by its own row update, not by rebuilding the list.
            QCOMPARE(win.NbReconstructions(), reconstructions);
            // The refused login asked the user once.
            const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
            QCOMPARE(boites.size(), 1);
            QVERIFY(boites[0].message.message.contains(QLatin1String("Faux")));

            // Mail found while deactivated leaves the marker blinking over the list; activating
            // the program stops it and hides it again.
            QCOMPARE(win.ModeBounce(), WinCpteMess::Mode::Multiple);
            QTRY_VERIFY(win.RectangleBounce->isVisible());
            app.Event_Activated();
            QTRY_COMPARE(win.ModeBounce(), WinCpteMess::Mode::Off);
            QVERIFY(win.RectangleBounce->isHidden());
        });
    }
};

QM_TEST_MAIN(TestCpteMessReleve)
#include "tst_cptemessreleve.moc"
