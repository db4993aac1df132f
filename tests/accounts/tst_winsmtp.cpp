// The outgoing-mail window of the preferences window: its design, its filling from the preferences
// window's outgoing buffer and the write-back on Close, its field rules, that nothing but Close leaves it
// or touches the buffer, its help-tag preview, and its warning when a password would go in the clear.
#include "accounts/WinSMTP.h"
#include "platform/AnchorLayout.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "support/FenetrePrefsTest.h"
#include "support/OrthographeTest.h"
#include "support/ServicesPrefsFaux.h"
#include "support/TestSupport.h"
#include "texts/HelpTags.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qm;
using accounts::WinSMTP;
using prefs::WinPrefs;

namespace {

AccountRecord compte() {
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("Perso");
    a.UserEmail = QStringLiteral("jean@example.com");
    a.UserNameIn = QStringLiteral("jean.in");
    a.UserPassIn = QStringLiteral("in\tpass ") + QString(70, QLatin1Char('p'));
    a.UserNameOut = QStringLiteral("jean.out");
    a.UserPassOut = QStringLiteral("Out Pass");
    a.ServerSMTP = QStringLiteral("smtp.example.com");
    a.PortOut = 40000;
    a.SecureSLout = true;
    a.SSLTypeOut = 4;
    a.ModeSMTP = 0;
    a.AuthentifOut = true;
    a.SignaturEm = QStringLiteral("--\nJean");
    a.Id = 1;
    return a;
}

QString ancres(const platform::Anchors& a) {
    QString s;
    if (a.left) s += QLatin1Char('l');
    if (a.top) s += QLatin1Char('t');
    if (a.right) s += QLatin1Char('r');
    if (a.bottom) s += QLatin1Char('b');
    return s;
}

// The buffer as text, to compare it whole.
QStringList tampon(const WinPrefs& w) {
    return {w.WsmtpUserName,
            w.WsmtpUserPass,
            w.WsmtpServer,
            QString::number(w.WsmtpPort),
            w.WsmtpSecureSL ? QStringLiteral("1") : QStringLiteral("0"),
            QString::number(w.WsmtpSSLType),
            QString::number(w.WsmtpMode),
            w.WsmtpAuthentif ? QStringLiteral("1") : QStringLiteral("0"),
            w.WsmtpSignatur};
}

} // namespace

class TestWinSMTP : public QObject {
    Q_OBJECT

    test::ServicesPrefsFaux m_services;

    WinPrefs& prefs() {
        WinPrefs::Detruire();
        WinPrefs& w = WinPrefs::instance();
        platform::takeBeepCount();
        return w;
    }
    // The outgoing window opened as the user opens it, over the preferences window.
    WinSMTP& ouvrir(WinPrefs& w) {
        w.PushButtWsmtp->click();
        if (!WinSMTP::exists()) qFatal("the outgoing window did not open");
        platform::takeBeepCount();
        return WinSMTP::instance();
    }
    static void jeter() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private Q_SLOTS:
    void init() {
        m_services = test::ServicesPrefsFaux();
        m_services.comptes.liste = {compte()};
        Fncts::DrapMenu = true;
        Fncts::AffHelpTag = false;
        Localisation::ResetHelpTagRecords();
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        WinPrefs::SetServices(&m_services);
    }
    void cleanup() {
        WinSMTP::Detruire();
        WinPrefs::Detruire();
        WinPrefs::SetServices(nullptr);
    }

    // Every control at its designed place, with its anchors, class, font size and caption.
    void dessin_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("ancrage");
        QTest::addColumn<int>("police"); // pixels; 0 the platform's size
        QTest::addColumn<QString>("texte");
        auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom) << QString::fromLatin1(nom); };
        // clang-format off
        r("PushButtonFermer")     << "QPushButton"    << QRect(387, 222, 100, 20) << "rb"  << 0  << "Fermer";
        r("StaticTextMonSMTP")    << "QLabel"         << QRect(20, 21, 110, 20)   << "lt"  << 12 << "Serveur sortant :";
        r("EditFieldSMTPserver")  << "QLineEdit"      << QRect(135, 20, 352, 21)  << "ltr" << 12 << "";
        r("StaticTextMonPort")    << "QLabel"         << QRect(20, 54, 110, 20)   << "lt"  << 12 << "Port :";
        r("EditFieldPortOut")     << "QLineEdit"      << QRect(135, 53, 60, 21)   << "ltr" << 12 << "";
        r("StaticTextMonIDem")    << "QLabel"         << QRect(20, 87, 110, 20)   << "lt"  << 12 << "Nom d'utilisateur :";
        r("EditFieldUserNameOut") << "QLineEdit"      << QRect(135, 86, 352, 21)  << "ltr" << 12 << "";
        r("StaticTextMonPasse")   << "QLabel"         << QRect(20, 120, 110, 20)  << "lt"  << 12 << "Mot de passe :";
        r("EditFieldUserPassOut") << "QLineEdit"      << QRect(135, 119, 322, 21) << "ltr" << 12 << "";
        r("CheckBoxSSLout")       << "QCheckBox"      << QRect(207, 54, 60, 21)   << "tr"  << 12 << "SSL";
        r("EditFieldSSLTypeOut")  << "QLineEdit"      << QRect(272, 53, 40, 22)   << "tr"  << 12 << "";
        r("EditFieldSMTPMode")    << "QLineEdit"      << QRect(317, 53, 40, 22)   << "tr"  << 12 << "";
        r("CheckBoxAuthentif")    << "QCheckBox"      << QRect(362, 54, 125, 21)  << "tr"  << 12 << "Authentification";
        r("TextAreaSignat")       << "QPlainTextEdit" << QRect(135, 152, 352, 52) << "ltr" << 0  << "";
        r("StaticTextSignat")     << "QLabel"         << QRect(20, 153, 110, 20)  << "lt"  << 12 << "Signature :";
        r("LabBlockUI")           << "QLabel"         << QRect(0, 0, 16, 16)      << "lt"  << 0  << " "; // its pair made
        r("PushButtIntKey")       << "QPushButton"    << QRect(461, 119, 26, 20)  << "tr"  << 12 << "§";
        // clang-format on
    }
    void dessin() {
        QFETCH(QString, nom);
        QFETCH(QString, classe);
        QFETCH(QRect, place);
        QFETCH(QString, ancrage);
        QFETCH(int, police);
        QFETCH(QString, texte);
        WinSMTP& s = ouvrir(prefs());
        QCOMPARE(s.size(), WinSMTP::kTaille);
        QWidget* c = s.findChild<QWidget*>(nom, Qt::FindDirectChildrenOnly);
        QVERIFY(c != nullptr);
        QCOMPARE(QString::fromLatin1(c->metaObject()->className()), classe);
        auto* l = qobject_cast<platform::AnchorLayout*>(s.layout());
        QVERIFY(l != nullptr);
        QCOMPARE(l->designRect(c), place);
        QCOMPARE(c->geometry(), place);
        QCOMPARE(ancres(l->anchors(c)), ancrage);
        QCOMPARE(police == 0 ? -1 : c->font().pixelSize(), police == 0 ? -1 : police);
        if (auto* b = qobject_cast<QAbstractButton*>(c)) QCOMPARE(b->text(), texte);
        if (auto* lb = qobject_cast<QLabel*>(c)) QCOMPARE(lb->text(), texte);
    }

    // The frame and the settings the table does not show: Return presses Close, Escape nothing; the
    // password is masked; the type and mode take one digit; the focus goes round in the designed order.
    void reglagesDuDessin() {
        WinSMTP& s = ouvrir(prefs());
        QVERIFY(s.windowTitle().isEmpty());
        QVERIFY(!(s.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(s.PushButtonFermer->isDefault());
        QVERIFY(!s.PushButtIntKey->isDefault() && !s.PushButtIntKey->autoDefault());
        QCOMPARE(s.EditFieldUserPassOut->echoMode(), QLineEdit::Password);
        QCOMPARE(s.EditFieldSSLTypeOut->maxLength(), 1);
        QCOMPARE(s.EditFieldSMTPMode->maxLength(), 1);
        QVERIFY(s.EditFieldSSLTypeOut->alignment() & Qt::AlignRight);
        QVERIFY(s.TextAreaSignat->tabChangesFocus());
        QVERIFY(s.LabBlockUI(0) != nullptr && s.LabBlockUI(0)->isHidden());
        QVERIFY(s.LabBlockUI(1) != nullptr);
        QVERIFY(s.LabBlockUI(2) == nullptr);
        const QList<QWidget*> ordre{s.EditFieldSMTPserver,  s.EditFieldPortOut,     s.CheckBoxSSLout,
                                    s.EditFieldSSLTypeOut,  s.EditFieldSMTPMode,    s.CheckBoxAuthentif,
                                    s.EditFieldUserNameOut, s.EditFieldUserPassOut, s.TextAreaSignat,
                                    s.PushButtIntKey,       s.PushButtonFermer};
        // The next control that Tab gives the focus to.
        auto suivant = [](QWidget* c) {
            do
                c = c->nextInFocusChain();
            while (!(c->focusPolicy() & Qt::TabFocus));
            return c;
        };
        for (qsizetype i = 1; i < ordre.size(); ++i)
            QCOMPARE(suivant(ordre[i - 1]), ordre[i]);
    }

    // Opening fills every control from the buffer, edited or not, with no correction to make; the
    // authentication box enables the user name and password.
    void remplissage_data() {
        QTest::addColumn<bool>("auth");
        QTest::newRow("authentication on") << true;
        QTest::newRow("authentication off") << false;
    }
    void remplissage() {
        QFETCH(bool, auth);
        WinPrefs& w = prefs();
        w.WsmtpAuthentif = auth;
        w.WsmtpServer = QStringLiteral("smtp.edited.example");
        WinSMTP& s = ouvrir(w);
        QCOMPARE(platform::takeBeepCount(), 0);
        QCOMPARE(s.EditFieldSMTPserver->text(), QStringLiteral("smtp.edited.example"));
        QCOMPARE(s.EditFieldPortOut->text(), QStringLiteral("40000"));
        QVERIFY(s.CheckBoxSSLout->isChecked());
        QCOMPARE(s.EditFieldSSLTypeOut->text(), QStringLiteral("4"));
        QCOMPARE(s.EditFieldSMTPMode->text(), QStringLiteral("0"));
        QCOMPARE(s.CheckBoxAuthentif->isChecked(), auth);
        QCOMPARE(s.EditFieldUserNameOut->text(), QStringLiteral("jean.out"));
        QCOMPARE(s.EditFieldUserPassOut->text(), QStringLiteral("Out Pass"));
        QCOMPARE(s.EditFieldUserNameOut->isEnabled(), auth);
        QCOMPARE(s.EditFieldUserPassOut->isEnabled(), auth);
        QCOMPARE(s.TextAreaSignat->toPlainText(), QStringLiteral("--\nJean"));
        QVERIFY(s.EditFieldSSLTypeOut->isEnabled() && s.EditFieldSMTPMode->isEnabled());
        QVERIFY(s.DrapMovableModal);
        QVERIFY(!Fncts::DrapMenu);
    }

    // Close writes every value back to the buffer, and the signature's line ends as LF with none at the
    // end; the account list is not touched; the window goes and the menus come back with the
    // preferences window's own closing.
    void ecriture() {
        WinPrefs& w = prefs();
        WinSMTP& s = ouvrir(w);
        s.EditFieldSMTPserver->setText(QStringLiteral("mail.example.org"));
        s.EditFieldPortOut->setText(QStringLiteral("587"));
        s.CheckBoxSSLout->setChecked(false);
        s.EditFieldSSLTypeOut->setText(QStringLiteral("5"));
        s.EditFieldSMTPMode->setText(QStringLiteral("1"));
        s.CheckBoxAuthentif->setChecked(false);
        s.EditFieldUserNameOut->setText(QStringLiteral("Marie"));
        s.EditFieldUserPassOut->setText(QStringLiteral("a\tlong pass ") + QString(80, QLatin1Char('z')));
        s.TextAreaSignat->setPlainText(QStringLiteral("--\r\nMarie\rParis\n\n\n"));
        const AccountRecord stocke = m_services.comptes.liste[0];
        s.PushButtonFermer->click();
        QCOMPARE(tampon(w),
                 (QStringList{"Marie", QStringLiteral("a\tlong pass ") + QString(80, QLatin1Char('z')),
                              "mail.example.org", "587", "0", "5", "1", "0", "--\nMarie\nParis"}));
        QCOMPARE(m_services.comptes.liste[0].ServerSMTP, stocke.ServerSMTP);
        QCOMPARE(m_services.comptes.liste[0].SignaturEm, stocke.SignaturEm);
        QCOMPARE(Fncts::DrapMenu, false); // the preferences window is still open
        jeter();
        QVERIFY(!WinSMTP::exists());
        // The changes are the shown account's edits: the edit check finds them.
        platform::Dialogs::queueButton(platform::DialogButton::Cancel);
        QVERIFY(!w.DiagSiModif(0));
        // A fresh window shows the buffer as written.
        WinSMTP& t = ouvrir(w);
        QCOMPARE(t.EditFieldSMTPserver->text(), QStringLiteral("mail.example.org"));
        QCOMPARE(t.TextAreaSignat->toPlainText(), QStringLiteral("--\nMarie\nParis"));
    }

    // Fields emptied: they show their rules' values, and Close writes the default port, never port 0.
    void ecritureChampsVides() {
        WinPrefs& w = prefs();
        WinSMTP& s = ouvrir(w);
        s.EditFieldPortOut->clear();
        s.EditFieldSSLTypeOut->clear();
        s.EditFieldSMTPMode->clear();
        s.PushButtonFermer->click();
        QCOMPARE(w.WsmtpPort, 25);
        QCOMPARE(w.WsmtpSSLType, 1);
        QCOMPARE(w.WsmtpMode, 0);
    }

    // Each field corrects what is typed or pasted into it, once, with one beep; ports keep 1 to 65535 and
    // passwords are never cut.
    void regles_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<int>("bips");
        const QString port = QStringLiteral("EditFieldPortOut");
        const QString type = QStringLiteral("EditFieldSSLTypeOut");
        const QString mode = QStringLiteral("EditFieldSMTPMode");
        const QString server = QStringLiteral("EditFieldSMTPserver");
        const QString user = QStringLiteral("EditFieldUserNameOut");
        const QString pass = QStringLiteral("EditFieldUserPassOut");
        const QString k70 = QString(70, QLatin1Char('x'));
        auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom); };
        // clang-format off
        r("port 587")                  << port << "587" << "587" << 0;
        r("port 1")                    << port << "1" << "1" << 0;
        r("port 40000")                << port << "40000" << "40000" << 0;
        r("port 65535")                << port << "65535" << "65535" << 0;
        r("port 0025")                 << port << "0025" << "25" << 1;
        r("port -1")                   << port << "-1" << "25" << 1;
        r("port 587.9")                << port << "587.9" << "587" << 1;
        r("port 0")                    << port << "0" << "0" << 0;
        r("port 65536")                << port << "65536" << "25" << 1;
        r("port 70000")                << port << "70000" << "25" << 1;
        r("port letters")              << port << "smtp" << "0" << 1;
        r("port emptied")              << port << "" << "0" << 1;
        r("type 3")                    << type << "3" << "3" << 0;
        r("type 5")                    << type << "5" << "5" << 0;
        r("type 0")                    << type << "0" << "1" << 1;
        r("type 2")                    << type << "2" << "1" << 1;
        r("type letter")               << type << "a" << "1" << 1;
        r("mode 0")                    << mode << "0" << "0" << 0;
        r("mode 2")                    << mode << "2" << "1" << 1;
        r("server capitals kept")      << server << "SMTP.Example.com" << "SMTP.Example.com" << 0;
        r("server TAB")                << server << "smtp.\texample.com" << "smtp.example.com" << 1;
        r("server line break")         << server << "smtp.\r\nexample.com" << "smtp.example.com" << 1;
        r("server 70 cut to 60")       << server << k70 << QString(60, 'x') << 1;
        r("user TAB")                  << user << "ma\trie" << "marie" << 1;
        r("user 61 cut to 60")         << user << QString(61, 'u') << QString(60, 'u') << 1;
        r("password TAB kept")         << pass << "pa\tss" << "pa\tss" << 0;
        r("password 70 kept")          << pass << k70 << k70 << 0;
        r("password line break")       << pass << "pa\nss" << "pass" << 1;
        // clang-format on
    }
    void regles() {
        QFETCH(QString, nom);
        QFETCH(QString, entree);
        QFETCH(QString, attendu);
        QFETCH(int, bips);
        WinSMTP& s = ouvrir(prefs());
        auto* e = s.findChild<QLineEdit*>(nom);
        QVERIFY(e != nullptr);
        e->setText(entree);
        QCOMPARE(e->text(), attendu);
        QCOMPARE(platform::takeBeepCount(), bips);
        e->setText(attendu);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // Typed key by key: a port is corrected at the digit that takes it past 65535.
    void portTape() {
        WinSMTP& s = ouvrir(prefs());
        s.EditFieldPortOut->selectAll();
        QTest::keyClicks(s.EditFieldPortOut, QStringLiteral("65535"));
        QCOMPARE(s.EditFieldPortOut->text(), QStringLiteral("65535"));
        QCOMPARE(platform::takeBeepCount(), 0);
        QTest::keyClick(s.EditFieldPortOut, Qt::Key_0);
        QCOMPARE(s.EditFieldPortOut->text(), QStringLiteral("25"));
        QCOMPARE(platform::takeBeepCount(), 1);
    }

    // The numeric fields typed key by key, as the user types over what they hold ("\b": Backspace), or
    // pasted: leading zeros go as they come, so "0587" is 587 and not the default followed by the digits;
    // an emptied field shows its rule's value with a beep; Close never writes port 0.
    void saisieNumerique_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("colle");
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<int>("bips");
        QTest::addColumn<int>("ecrit");
        const QString port = QStringLiteral("EditFieldPortOut");
        const QString type = QStringLiteral("EditFieldSSLTypeOut");
        const QString mode = QStringLiteral("EditFieldSMTPMode");
        auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom); };
        // clang-format off
        r("port typed 0587")           << port << false << "0587" << "587" << 1 << 587;
        r("port typed 0025")           << port << false << "0025" << "25" << 2 << 25;
        r("port typed 0")              << port << false << "0" << "0" << 0 << 25;
        r("port emptied")              << port << false << "\b" << "0" << 1 << 25;
        r("port emptied, then 587")    << port << false << "\b587" << "587" << 2 << 587;
        r("port typed 00000")          << port << false << "00000" << "0" << 4 << 25;
        r("port typed 65536")          << port << false << "65536" << "25" << 1 << 25;
        r("port pasted 0587")          << port << true << "0587" << "587" << 1 << 587;
        r("type emptied")              << type << false << "\b" << "1" << 1 << 1;
        r("type typed 3")              << type << false << "3" << "3" << 0 << 3;
        r("mode emptied")              << mode << false << "\b" << "0" << 1 << 0;
        r("mode typed 1")              << mode << false << "1" << "1" << 0 << 1;
        // clang-format on
    }
    void saisieNumerique() {
        QFETCH(QString, nom);
        QFETCH(bool, colle);
        QFETCH(QString, entree);
        QFETCH(QString, attendu);
        QFETCH(int, bips);
        QFETCH(int, ecrit);
        WinPrefs& w = prefs();
        WinSMTP& s = ouvrir(w);
        auto* e = s.findChild<QLineEdit*>(nom);
        QVERIFY(e != nullptr);
        test::saisir(e, entree, colle);
        QCOMPARE(e->text(), attendu);
        QCOMPARE(platform::takeBeepCount(), bips);
        s.PushButtonFermer->click();
        const int enregistre = nom == QLatin1String("EditFieldPortOut")      ? w.WsmtpPort
                               : nom == QLatin1String("EditFieldSSLTypeOut") ? w.WsmtpSSLType
                                                                             : w.WsmtpMode;
        QCOMPARE(enregistre, ecrit);
    }

    // The signature keeps its line ends; a TAB or a control character goes, and it holds 300 characters.
    void signature_data() {
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<int>("bips");
        QTest::newRow("lines kept") << "--\nJean\nParis"
                                    << "--\nJean\nParis" << 0;
        QTest::newRow("TAB removed") << "--\tJean"
                                     << "--Jean" << 1;
        QTest::newRow("control removed") << QString("--\x02Jean") << "--Jean" << 1;
        QTest::newRow("310 cut to 300") << QString(310, 's') << QString(300, 's') << 1;
    }
    void signature() {
        QFETCH(QString, entree);
        QFETCH(QString, attendu);
        QFETCH(int, bips);
        WinSMTP& s = ouvrir(prefs());
        s.TextAreaSignat->setPlainText(entree);
        QCOMPARE(s.TextAreaSignat->toPlainText(), attendu);
        QCOMPARE(platform::takeBeepCount(), bips);
    }

    // The signature is checked; a suggestion taken from the menu is an ordinary edit of it.
    void orthographeDeLaSignature() {
        test::orthographeFrancaise();
        if (!platform::Orthographe::instance().disponible())
            QSKIP("no French dictionary (tools/setup installs it)");
        WinSMTP& s = ouvrir(prefs());
        QVERIFY(platform::orthographeActive(s.TextAreaSignat));
        s.TextAreaSignat->setPlainText(QStringLiteral("--\nJean, ingénieur en informatiqe"));
        QTRY_COMPARE(test::motsSoulignes(s.TextAreaSignat), QStringList{"informatiqe"});
        test::menuContextuel(s.TextAreaSignat, QStringLiteral("informatiqe"), QStringLiteral("informatique"));
        QCOMPARE(s.TextAreaSignat->toPlainText(), QStringLiteral("--\nJean, ingénieur en informatique"));
        QCOMPARE(test::motsSoulignes(s.TextAreaSignat), QStringList{});
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // Nothing but Close leaves the window or writes the buffer: Escape, the close box and an application
    // quit are refused with a beep; a window discarded unclosed leaves the buffer as it was.
    void seulFermerEcrit() {
        WinPrefs& w = prefs();
        const QStringList avant = tampon(w);
        WinSMTP& s = ouvrir(w);
        s.EditFieldSMTPserver->setText(QStringLiteral("other.example"));
        s.CheckBoxAuthentif->setChecked(false);
        platform::takeBeepCount();

        QTest::keyClick(&s, Qt::Key_Escape);
        QVERIFY(!s.close());
        QVERIFY(s.Event_CancelClosing(true));
        QCOMPARE(platform::takeBeepCount(), 3);
        QVERIFY(WinSMTP::exists());
        QVERIFY(s.DrapMovableModal);
        QCOMPARE(s.result(), 0);
        QCOMPARE(tampon(w), avant);

        WinSMTP::Detruire();
        QCOMPARE(tampon(w), avant);
        QCOMPARE(Fncts::DrapMenu, false); // still the preferences window's
    }

    // The preferences window discarded with the outgoing window open gives the menus back.
    void fenetresJeteesEnsemble() {
        WinPrefs& w = prefs();
        ouvrir(w);
        WinPrefs::Detruire();
        QVERIFY(!WinSMTP::exists());
        QVERIFY(Fncts::DrapMenu);
    }

    // "§" copies the shown account's incoming user name and password, whole, even while the fields are
    // disabled.
    void copie() {
        WinPrefs& w = prefs();
        w.WsmtpAuthentif = false;
        WinSMTP& s = ouvrir(w);
        QVERIFY(!s.EditFieldUserPassOut->isEnabled());
        w.EditFieldUserNameIn->setText(QStringLiteral("typed.in"));
        platform::takeBeepCount();
        s.PushButtIntKey->click();
        QCOMPARE(s.EditFieldUserNameOut->text(), QStringLiteral("typed.in"));
        QCOMPARE(s.EditFieldUserPassOut->text(), compte().UserPassIn);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // The help tags follow the preferences window's box, not yet applied by OK; the program-wide option
    // is left as it was.
    void bullesAide_data() {
        QTest::addColumn<bool>("programme");
        QTest::addColumn<bool>("caseCochee");
        QTest::newRow("box ticked, option off") << false << true;
        QTest::newRow("box cleared, option on") << true << false;
        QTest::newRow("both on") << true << true;
    }
    void bullesAide() {
        QFETCH(bool, programme);
        QFETCH(bool, caseCochee);
        Fncts::AffHelpTag = programme;
        WinPrefs& w = prefs();
        w.CheckBoxAffHlpTg->setChecked(caseCochee);
        Fncts::AffHelpTag = programme;
        // Twice: the first opening records the tags, a later one restores them from the record.
        for (int fois = 0; fois < 2; ++fois) {
            WinSMTP& s = ouvrir(w);
            QCOMPARE(s.PushButtIntKey->toolTip(),
                     caseCochee ? Localisation::BevBtn_CopiFprec_HT() : QString());
            QCOMPARE(s.EditFieldSSLTypeOut->toolTip(), caseCochee ? WinSMTP::AideTypeSSL() : QString());
            QCOMPARE(s.EditFieldSMTPMode->toolTip(), caseCochee ? WinSMTP::AideMode() : QString());
            QCOMPARE(Fncts::AffHelpTag, programme);
            s.PushButtonFermer->click();
            jeter();
        }
        QVERIFY(WinSMTP::AideTypeSSL().startsWith(QStringLiteral("1 : ")));
        QCOMPARE(WinSMTP::AideMode(), QStringLiteral("0 : ModeSTARTTLS\n1 : ModeSSLTLS"));
    }

    // A password that would go to the server without SSL is warned about, never refused.
    void alerteSansTLS_data() {
        QTest::addColumn<bool>("auth");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("alerte");
        QTest::newRow("password in the clear") << true << false << "secret" << true;
        QTest::newRow("with SSL") << true << true << "secret" << false;
        QTest::newRow("no authentication") << false << false << "secret" << false;
        QTest::newRow("no password") << true << false << "" << false;
    }
    void alerteSansTLS() {
        QFETCH(bool, auth);
        QFETCH(bool, ssl);
        QFETCH(QString, pass);
        QFETCH(bool, alerte);
        WinPrefs& w = prefs();
        w.WsmtpAuthentif = auth;
        w.WsmtpSecureSL = ssl;
        w.WsmtpUserPass = pass;
        WinSMTP& s = ouvrir(w);
        QCOMPARE(!s.StaticTextSansTLS->isHidden(), alerte);
        QVERIFY(!s.StaticTextSansTLS->text().isEmpty());
        // It follows the boxes as they change.
        s.CheckBoxSSLout->setChecked(!ssl);
        QCOMPARE(!s.StaticTextSansTLS->isHidden(), auth && ssl && !pass.isEmpty());
        s.CheckBoxSSLout->setChecked(ssl);
        s.PushButtonFermer->click();
        QCOMPARE(w.WsmtpSecureSL, ssl);
        QCOMPARE(w.WsmtpAuthentif, auth);
        QCOMPARE(w.WsmtpUserPass, pass);
        QCOMPARE(platform::Dialogs::takeRecords().size(), 0);
    }
};

QM_TEST_MAIN(TestWinSMTP)
#include "tst_winsmtp.moc"
