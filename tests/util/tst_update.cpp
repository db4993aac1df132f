/*
 * Drives Fncts::VrfVerMaJ with canned server answers stored in Fncts::TexteVerMaJ. Dialog buttons
 * are queued ahead of the call, and the platform layer records opened links, beeps and shown
 * dialogs for the assertions. The running version passed is 3.2.3, and notice builds answers in
 * the shape the check reads. init clears the button queue, opened links and beep count, and sets
 * DrapMenu and AlertVerAjour to true. Several tests change those flags and expect the check to
 * leave them true.
 */
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "support/TestSupport.h"
#include "util/fncts_state.h"
#include "util/fncts_update.h"

using namespace qm;
using platform::DialogButton;
using Record = platform::Dialogs::Record;

namespace {
const QString kAddr = QStringLiteral("https://www.quillmoat.net/prg/Zelvo/Quillmoat_V.txt");
const QString kHistory = QStringLiteral("https://www.quillmoat.net/prg/Zelvo/Quillmoat_AffV.html");

// Builds an answer line by line: the requested address, a title, the product page link, "v." with
// the version, then notes separated by "--" and older entries. The nl parameter lets tests try LF,
// CR LF and CR line ends.
QString notice(const QString& version, const QString& nl = QStringLiteral("\n")) {
    return kAddr + nl + "Release Notes for Quillmoat" + nl + "https://www.quillmoat.net/quillmoat.html" + nl +
           "v." + version + nl + "-- Faster fetch -- Fewer beeps -- New icons" + nl + nl + "Older versions" +
           nl + "v.3.0.0" + nl + "-- old notes" + nl;
}

bool check() {
    // After the running version come the three dialog messages (up to date, newer, failure), then
    // the button labels that the tests find as action, alternate/cancel, web-site action and
    // close.
    return Fncts::VrfVerMaJ("3.2.3", "A jour", "Nouvelle", "Impossible", "Ok", "Historique", "Site Web",
                            "Fermer");
}
} // namespace

class TestUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        platform::Dialogs::clearQueue();
        platform::Desktop::takeOpened();
        platform::takeBeepCount();
        Fncts::DrapMenu = true;
        Fncts::AlertVerAjour = true;
    }

    // While DrapMenu is false the call returns true, leaves the answer untouched and shows
    // nothing. Once the flag is true the same answer is consumed and cleared, one dialog is shown,
    // and false is returned.
    void aBusyInterfaceDefersTheCheck() {
        Fncts::DrapMenu = false;
        Fncts::TexteVerMaJ = notice("3.3.0");
        QVERIFY(check());
        QCOMPARE(Fncts::TexteVerMaJ, notice("3.3.0"));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        Fncts::DrapMenu = true;
        QVERIFY(!check());
        QCOMPARE(platform::Dialogs::takeRecords().size(), 1);
        QVERIFY(Fncts::TexteVerMaJ.isEmpty());
        QVERIFY(Fncts::DrapMenu);
    }

    void aNewerVersionShowsItsNotesAsBullets_data() {
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("CR") << "\r";
    }
    void aNewerVersionShowsItsNotesAsBullets() {
        QFETCH(QString, lineEnd);
        // "3.10.0" must compare above 3.2.3 numerically, though it sorts below it as text.
        Fncts::TexteVerMaJ = notice("3.10.0", lineEnd);
        platform::Dialogs::queueButton(DialogButton::Action);
        QVERIFY(!check());
        const Record r = platform::Dialogs::takeRecords().at(0);
        QCOMPARE(r.message.message, QStringLiteral("Nouvelle"));
        // Each "--" note becomes a bullet line under the version line, whatever the line end used.
        QCOMPARE(r.message.explanation,
                 QStringLiteral("v.3.10.0\n• Faster fetch\n• Fewer beeps\n• New icons"));
        QCOMPARE(r.message.action, QStringLiteral("Site Web"));
        QCOMPARE(r.message.cancel, QStringLiteral("Fermer"));
        QCOMPARE(r.message.alternate, QStringLiteral("Historique"));
        // The Action button opens the product page named in the answer.
        QCOMPARE(platform::Desktop::takeOpened(),
                 QList<QUrl>{QUrl("https://www.quillmoat.net/quillmoat.html")});
        QCOMPARE(platform::takeBeepCount(), 0); // asked from the menu: no beep before the news
    }

    void theHistoryButtonOpensTheHistoryPage() {
        Fncts::TexteVerMaJ = notice("3.3.0");
        platform::Dialogs::queueButton(DialogButton::Alternate);
        // The Alternate button of the newer-version dialog and the Cancel button of the up-to-date
        // dialog both open the history page.
        check();
        QCOMPARE(platform::Desktop::takeOpened(), QList<QUrl>{QUrl(kHistory)});
        Fncts::TexteVerMaJ = notice("3.2.3");
        platform::Dialogs::queueButton(DialogButton::Cancel);
        check();
        QCOMPARE(platform::Desktop::takeOpened(), QList<QUrl>{QUrl(kHistory)});
    }

    void sameOrOlderVersionIsUpToDate_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("same") << "3.2.3";
        QTest::newRow("older") << "3.1.9";
        QTest::newRow("older, not by text") << "3.2.2";
        QTest::newRow("same, with a trailing zero") << "3.2.3.0";
    }
    void sameOrOlderVersionIsUpToDate() {
        QFETCH(QString, version);
        Fncts::TexteVerMaJ = notice(version);
        check();
        const Record r = platform::Dialogs::takeRecords().at(0);
        QCOMPARE(r.message.message, QStringLiteral("A jour"));
        QCOMPARE(r.message.explanation, "v." + version);
        QCOMPARE(r.message.action, QStringLiteral("Ok"));
        QCOMPARE(r.message.cancel, QStringLiteral("Historique"));
        QCOMPARE(int(r.message.icon), int(platform::DialogIcon::Note));
    }

    void silentModeShowsOnlyNewsAndCoversOneCheck_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("up to date") << notice("3.2.3") << false;
        QTest::newRow("failed request") << "99 Host not found" << false;
        QTest::newRow("error page") << kAddr + "\n<html>Not found</html>" << false;
        QTest::newRow("newer") << notice("4.0") << true;
    }
    // AlertVerAjour false means silent mode: only a newer version shows a dialog and beeps once.
    // Being up to date or failing shows nothing. The flag is true again afterwards, so silence
    // covers one check only.
    void silentModeShowsOnlyNewsAndCoversOneCheck() {
        QFETCH(QString, answer);
        QFETCH(bool, shown);
        Fncts::AlertVerAjour = false;
        Fncts::TexteVerMaJ = answer;
        QVERIFY(!check());
        QCOMPARE(platform::Dialogs::takeRecords().size(), shown ? 1 : 0);
        QCOMPARE(platform::takeBeepCount(), shown ? 1 : 0);
        QVERIFY(Fncts::AlertVerAjour);
        QVERIFY(Fncts::DrapMenu);
    }

    void failuresAreReportedFromTheMenu_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("explanation");
        // An answer that starts with an error number is shown behind "Server Error". An error page
        // or an answer with too few lines gives an empty explanation.
        QTest::newRow("unreachable") << "99 Host www.quillmoat.net not found"
                                     << "Server Error 99 Host www.quillmoat.net not found";
        QTest::newRow("error page") << kAddr + "\r\n<html>\r\n<body>Not found</body>"
                                    << "";
        QTest::newRow("too short") << kAddr + "\nRelease Notes\nhttps://x"
                                   << "";
    }
    void failuresAreReportedFromTheMenu() {
        QFETCH(QString, answer);
        QFETCH(QString, explanation);
        Fncts::TexteVerMaJ = answer;
        check();
        const Record r = platform::Dialogs::takeRecords().at(0);
        QCOMPARE(r.message.message, QStringLiteral("Impossible"));
        QCOMPARE(r.message.explanation, explanation);
        QCOMPARE(r.message.action, QStringLiteral("Ok"));
        QVERIFY(r.message.cancel.isEmpty());
        QCOMPARE(int(r.message.icon), int(platform::DialogIcon::Caution));
        // Asked from the menu, a failure beeps once, shows the Caution icon and has no cancel
        // button.
        QCOMPARE(platform::takeBeepCount(), 1);
    }

    void linksOffTheMakersSiteAreNotOpened() {
        // The product link in this answer points off the maker's host, so the Action button opens
        // nothing.
        Fncts::TexteVerMaJ = kAddr + "\nRelease Notes\nhttps://evil.example/quillmoat.exe\nv.9.0\n-- x";
        platform::Dialogs::queueButton(DialogButton::Action);
        check();
        QVERIFY(platform::Desktop::takeOpened().isEmpty());
        // Only https on the maker's exact host is accepted, with no user info and no port but the
        // default. The host is compared without case, and an explicit 443 is allowed.
        QVERIFY(!Fncts::LienDeLEditeur(QUrl("http://www.quillmoat.net/")));
        QVERIFY(!Fncts::LienDeLEditeur(QUrl("https://www.quillmoat.net.evil.example/")));
        QVERIFY(!Fncts::LienDeLEditeur(QUrl("https://user@www.quillmoat.net/")));
        QVERIFY(!Fncts::LienDeLEditeur(QUrl("https://www.quillmoat.net:8080/a.html")));
        QVERIFY(!Fncts::LienDeLEditeur(QUrl("https://www.quillmoat.net@evil.example/")));
        QVERIFY(Fncts::LienDeLEditeur(QUrl("https://www.quillmoat.net/a.html")));
        QVERIFY(Fncts::LienDeLEditeur(QUrl("https://WWW.Quillmoat.net:443/a.html")));
    }
};

QM_TEST_MAIN(TestUpdate)
#include "tst_update.moc"
