#include "about/WinInfos.h"
#include "app/App.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"
#include "util/fncts_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

// The about box: its texts, name and version, the maker's links, its pictures by appearance, one box at a
// time, closed only by its own button with the menus given back, its help tags, and its place first in
// the first run.

using namespace qm;
using about::WinInfos;

namespace {

QIcon uni(const QColor& colour, const QSize& size) {
    QPixmap p(size);
    p.fill(colour);
    return QIcon(p);
}

// Pictures told apart by colour.
class ServicesFaux : public about::ServicesInfos {
public:
    QWidget* Parent() const override { return nullptr; }
    QIcon IconApp() const override { return uni(Qt::red, QSize(128, 128)); }
    QIcon LogoClair() const override { return uni(Qt::blue, QSize(128, 64)); }
    QIcon LogoSombre() const override { return uni(Qt::green, QSize(128, 64)); }
    QString LongVersion() const override { return QStringLiteral("© 2026 Banc"); }
    QString ShortVersion() const override { return QStringLiteral("9.8.7"); }
};

QColor centre(const QLabel* label) {
    const QImage img = label->pixmap().toImage();
    return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
}

QPalette apparence(bool sombre) {
    QPalette p;
    p.setColor(QPalette::Window, sombre ? QColor(40, 40, 40) : QColor(236, 236, 236));
    return p;
}

WinInfos& box() {
    return WinInfos::instance();
}

} // namespace

class TestWinInfos : public QObject {
    Q_OBJECT

    ServicesFaux m_services;

private Q_SLOTS:
    void initTestCase() { test::setUp(); }

    void init() {
        WinInfos::SetServices(&m_services);
        Fncts::DrapMenu = true;
        Fncts::AffHelpTag = false;
        platform::takeBeepCount();
    }

    void cleanup() {
        WinInfos::Detruire();
        WinInfos::SetServices(nullptr);
    }

    // Opening completes the texts: the about text then the box's notice, the rights line's head then its
    // tail.
    void textsShown() {
        WinInfos::Afficher();
        QVERIFY(box().isVisible());
        QCOMPARE(box().windowTitle(), Localisation::Menu_AppleApropos());
        QCOMPARE(box().TexteInfo->toPlainText(), Localisation::Infos_Texte() + WinInfos::NoticeFixe());
        QVERIFY(box().TexteInfo->isReadOnly());
        QCOMPARE(box().StTextCopRight->text(),
                 QStringLiteral("© 2026 Banc") + Localisation::Infos_StTextCopRight());
        QCOMPARE(box().BoutonOk->text(), Localisation::Btn_Ok());
        QVERIFY(box().isModal());
    }

    // The name and version, and the maker's links: each shows its plain text whole, and a click hands the
    // user's own programs the maker's page or a message to the maker whose subject names the program,
    // its version and its build. The box stays up.
    void nameVersionAndLinks_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("adresse"); // the link opened, less its query
        // clang-format off
        QTest::newRow("web page")    << "LienSiteWeb" << "Site Web"              << "https://www.quillmoat.net/";
        QTest::newRow("contact")     << "LienContact" << "contact@quillmoat.net" << "mailto:contact@quillmoat.net";
        QTest::newRow("faults")      << "LienSupport" << "support@quillmoat.net" << "mailto:support@quillmoat.net";
        // clang-format on
    }
    void nameVersionAndLinks() {
        QFETCH(QString, nom);
        QFETCH(QString, texte);
        QFETCH(QString, adresse);
        platform::Desktop::takeOpened();
        WinInfos::Afficher();
        auto* version = box().findChild<QLabel*>(QStringLiteral("StTextNomVersion"));
        QVERIFY(version != nullptr);
        QCOMPARE(version->text(), QStringLiteral("Quillmoat 9.8.7"));
        QCOMPARE(version->textFormat(), Qt::PlainText);
        auto* lien = box().findChild<QAbstractButton*>(nom);
        QVERIFY(lien != nullptr);
        QCOMPARE(lien->text(), texte);
        for (QWidget* w : {static_cast<QWidget*>(version), static_cast<QWidget*>(lien)}) {
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
            const QString t = w == version ? version->text() : lien->text();
            QVERIFY2(w->fontMetrics().horizontalAdvance(t) <= w->width(), qPrintable(w->objectName()));
            QVERIFY(box().rect().contains(w->geometry()));
        }
        QVERIFY(platform::Desktop::takeOpened().isEmpty());
        QTest::mouseClick(lien, Qt::LeftButton);
        const QList<QUrl> ouverts = platform::Desktop::takeOpened();
        QCOMPARE(ouverts.size(), 1);
        const QUrl u = ouverts.first();
        QCOMPARE(u.adjusted(QUrl::RemoveQuery).toString(), adresse);
        if (u.scheme() == QLatin1String("mailto")) {
            const QUrlQuery q(u);
            QCOMPARE(q.queryItems(QUrl::FullyDecoded).size(), 1);
            QCOMPARE(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                     QStringLiteral("Quillmoat 9.8.7 - ") + Fncts::TypeCompil());
        } else {
            QVERIFY(!u.hasQuery());
        }
        QVERIFY(box().isVisible());
        QVERIFY(!Fncts::DrapMenu);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // Only the maker's links are opened: a page of the maker's host, or a message to one address of the
    // maker's domain that adds no recipient. Anything else beeps and opens nothing.
    void onlyTheMakersLinks_data() {
        QTest::addColumn<QString>("lien");
        QTest::addColumn<bool>("permis");
        // clang-format off
        QTest::newRow("the page")              << "https://www.quillmoat.net/" << true;
        QTest::newRow("another page, http")    << "http://WWW.Quillmoat.net/prg/a.html" << true;
        QTest::newRow("https on port 443")     << "https://www.quillmoat.net:443/" << true;
        QTest::newRow("the contact")           << "mailto:contact@quillmoat.net?subject=Quillmoat%203" << true;
        QTest::newRow("subject and body")      << "mailto:support@Quillmoat.NET?subject=a&body=b" << true;
        QTest::newRow("another host")          << "https://www.example.com/" << false;
        QTest::newRow("host as a prefix")      << "https://www.quillmoat.net.example.com/" << false;
        QTest::newRow("user before the host")  << "https://www.quillmoat.net@example.com/" << false;
        QTest::newRow("user info")             << "https://x:y@www.quillmoat.net/" << false;
        QTest::newRow("another port")          << "https://www.quillmoat.net:8443/" << false;
        QTest::newRow("not strict")            << "https://www.quillmoat.net/a b" << false;
        QTest::newRow("ftp")                   << "ftp://www.quillmoat.net/" << false;
        QTest::newRow("file")                  << "file:///etc/passwd" << false;
        QTest::newRow("script")                << "javascript:alert(1)" << false;
        QTest::newRow("mail elsewhere")        << "mailto:contact@example.com" << false;
        QTest::newRow("mail to the www host")  << "mailto:contact@www.quillmoat.net" << false;
        QTest::newRow("two addresses")         << "mailto:contact@quillmoat.net,x@example.com" << false;
        QTest::newRow("an added copy")         << "mailto:contact@quillmoat.net?subject=a&cc=x@example.com" << false;
        QTest::newRow("an added recipient")    << "mailto:contact@quillmoat.net?to=x@example.com" << false;
        QTest::newRow("no address")            << "mailto:" << false;
        // clang-format on
    }
    void onlyTheMakersLinks() {
        QFETCH(QString, lien);
        QFETCH(bool, permis);
        const QUrl url(lien, QUrl::StrictMode);
        QCOMPARE(WinInfos::LienPermis(url), permis);
        platform::Desktop::takeOpened();
        WinInfos::Afficher();
        box().OuvrirLien(url);
        QCOMPARE(platform::Desktop::takeOpened().size(), permis ? 1 : 0);
        QCOMPARE(platform::takeBeepCount(), permis ? 0 : 1);
    }

    // The icon always; the logo for the appearance, following a change while the box is up.
    void picturesByAppearance_data() {
        QTest::addColumn<bool>("sombre");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void picturesByAppearance() {
        QFETCH(bool, sombre);
        QCOMPARE(WinInfos::Sombre(apparence(sombre)), sombre);
        box().setPalette(apparence(sombre));
        WinInfos::Afficher();
        QCOMPARE(centre(box().CanvIcon), QColor(Qt::red));
        QCOMPARE(box().LogoSombreAffiche(), sombre);
        QCOMPARE(centre(box().CanvDevLogo), QColor(sombre ? Qt::green : Qt::blue));
        box().setPalette(apparence(!sombre));
        QCOMPARE(centre(box().CanvDevLogo), QColor(sombre ? Qt::blue : Qt::green));
    }

    // A second request raises the box that is up: the menus it holds are still given back as they were.
    void singleInstance() {
        WinInfos::Afficher();
        WinInfos* first = &box();
        QVERIFY(!Fncts::DrapMenu);
        WinInfos::Afficher();
        QCOMPARE(&box(), first);
        QVERIFY(box().DrapMenuTemp);
        box().BoutonOk->click();
        QVERIFY(Fncts::DrapMenu);
        // Closed, it is discarded: the next showing makes a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WinInfos::exists());
        WinInfos::Afficher();
        QVERIFY(box().isVisible());
        QVERIFY(!Fncts::DrapMenu);
    }

    // While up, the box holds the menus and refuses a close with one beep; OK or Escape close it and give
    // the menus back as they were at opening.
    void closedOnlyByItsButton_data() {
        QTest::addColumn<bool>("menuAvant");
        QTest::addColumn<bool>("escape");
        QTest::newRow("menus free, OK") << true << false;
        QTest::newRow("menus held, OK") << false << false;
        QTest::newRow("menus free, Escape") << true << true;
    }
    void closedOnlyByItsButton() {
        QFETCH(bool, menuAvant);
        QFETCH(bool, escape);
        Fncts::DrapMenu = menuAvant;
        WinInfos::Afficher();
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(!box().close());
        QVERIFY(box().isVisible());
        QCOMPARE(platform::takeBeepCount(), 1);
        QVERIFY(!Fncts::DrapMenu);
        if (escape)
            QTest::keyClick(&box(), Qt::Key_Escape);
        else
            QTest::mouseClick(box().BoutonOk, Qt::LeftButton);
        QVERIFY(!box().isVisible());
        QCOMPARE(Fncts::DrapMenu, menuAvant);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // A help tag given to a control shows only while help tags are on, and follows the option both ways.
    void helpTagsFollowTheOption() {
        WinInfos::Afficher();
        QVERIFY(box().BoutonOk->toolTip().isEmpty());
        Fncts::AffHelpTag = true;
        box().AffMasqHelpTag(QStringLiteral("BoutonOk"), QStringLiteral("Fermer"));
        QCOMPARE(box().BoutonOk->toolTip(), QStringLiteral("Fermer"));
        Fncts::AffHelpTag = false;
        box().AffMasqHelpTag(QString(), QString());
        QVERIFY(box().BoutonOk->toolTip().isEmpty());
        Fncts::AffHelpTag = true;
        box().AffMasqHelpTag(QString(), QString());
        QCOMPARE(box().BoutonOk->toolTip(), QStringLiteral("Fermer"));
    }

    // The first run: the about box, then the preferences once it has closed, then the purge notice; the
    // about command shows the box again afterwards.
    void firstRunOrder() {
        WinInfos::SetServices(nullptr);
        QTemporaryDir home;
        test::useScratchFolders(home.path());
        platform::Dialogs::takeRecords();
        std::unique_ptr<App> app = Demarrer();
        QVERIFY(QTest::qWaitFor([] { return WinInfos::exists() && box().isVisible(); }, 60000));
        test::laisserPasser(100);
        QVERIFY(!prefs::WinPrefs::exists() || !prefs::WinPrefs::instance().isVisible());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QVERIFY(!Fncts::AinitProg);
        QVERIFY(!box().CanvIcon->pixmap().isNull()); // the installed pictures reach the box
        auto* version = box().findChild<QLabel*>(QStringLiteral("StTextNomVersion"));
        QVERIFY(version != nullptr);
        QCOMPARE(version->text(), QStringLiteral("Quillmoat 3.2.3"));
        QTest::mouseClick(box().BoutonOk, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [] { return prefs::WinPrefs::exists() && prefs::WinPrefs::instance().isVisible(); }));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QTest::mouseClick(prefs::WinPrefs::instance().PushButtonOk, Qt::LeftButton);
        QVERIFY(test::waitForStartupEnd());
        const QList<platform::Dialogs::Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].message.message.contains(Localisation::Btn_Purger_HT()));
        app->AfficherWinInfos();
        QVERIFY(box().isVisible());
        box().BoutonOk->click();
        if (WinMain::exists()) WinMain::instance().TimerQuit.stop();
        Terminer(app);
        QVERIFY(!WinInfos::exists());
    }
};

QM_TEST_MAIN(TestWinInfos)
#include "tst_wininfos.moc"
