// The incoming fields of the preferences window correct themselves: what is typed, pasted or loaded
// into them is put in its rule's form with one beep, and what already follows the rule stays silent.
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "support/FenetrePrefsTest.h"
#include "support/ServicesPrefsFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace qm;
using prefs::WinPrefs;

namespace {

using test::ouvrirPrefs;

AccountRecord compte() {
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("Perso");
    a.UserEmail = QStringLiteral("jean@example.com");
    a.UserNameIn = QStringLiteral("jean");
    a.UserPassIn = QStringLiteral("secret");
    a.ServerPOP = QStringLiteral("pop.example.com");
    a.PortIn = 995;
    a.SecureSLin = true;
    a.SSLTypeIn = 5;
    a.Id = 1;
    return a;
}

QLineEdit* champ(WinPrefs& w, const QString& nom) {
    QLineEdit* e = w.findChild<QLineEdit*>(nom);
    if (e == nullptr) qFatal("no field %s", qPrintable(nom));
    return e;
}

const QString k70 = QString(70, QLatin1Char('x'));
const QString k60 = QString(60, QLatin1Char('x'));

} // namespace

class TestFiltresChamps : public QObject {
    Q_OBJECT

    test::ServicesPrefsFaux m_services;

private Q_SLOTS:
    void init() {
        m_services = test::ServicesPrefsFaux();
        m_services.comptes.liste = {compte()};
        Fncts::DrapMenu = true;
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
        WinPrefs::SetServices(&m_services);
    }
    void cleanup() {
        WinPrefs::Detruire();
        WinPrefs::SetServices(nullptr);
    }

    // A text put into a field as the program or a paste puts it, or typed key by key over the whole text.
    void champs_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("tape");
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<int>("bips");

        const QString user = QStringLiteral("EditFieldUserNameIn");
        const QString pass = QStringLiteral("EditFieldUserPassIn");
        const QString server = QStringLiteral("EditFieldServerPOP");
        const QString lancement = QStringLiteral("EditFieldAppPassW");
        const QString email = QStringLiteral("EditFieldUserEmail");
        const QString port = QStringLiteral("EditFieldPortIn");
        const QString type = QStringLiteral("EditFieldSSLTypeIn");
        auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom); };
        // clang-format off
        r("name kept, capitals and blanks")   << user << false << "Jean Dupont" << "Jean Dupont" << 0;
        r("name: TAB removed")                << user << false << "jean\tdupont" << "jeandupont" << 1;
        r("name: two lines joined")           << user << false << "jean\r\ndupont" << "jeandupont" << 1;
        r("name: control character removed")  << user << false << QString("je\x01" "an") << "jean" << 1;
        r("name: 70 characters cut to 60")    << user << false << k70 << k60 << 1;
        r("name typed")                       << user << true << "Jean Dupont" << "Jean Dupont" << 0;
        r("server kept, capitals")            << server << false << "POP.Example.COM" << "POP.Example.COM" << 0;
        r("server: 70 characters cut to 60")  << server << false << k70 << k60 << 1;
        r("server: TAB removed")              << server << false << "pop.\texample.com" << "pop.example.com" << 1;
        r("server typed, 61st cut")       << server << true << QString(61, 'y') << QString(60, 'y') << 1;

        // Passwords stay whole, TABs and all; only a line end goes.
        r("password: TAB kept")               << pass << false << "pa\tss" << "pa\tss" << 0;
        r("password: 70 characters kept")     << pass << false << k70 << k70 << 0;
        r("password: blanks kept")            << pass << false << " a b " << " a b " << 0;
        r("password: line end removed")       << pass << false << "sec\nret" << "secret" << 1;
        r("password typed, 70 characters")    << pass << true << k70 << k70 << 0;
        r("launch password: TAB kept")        << lancement << false << "la\tnce" << "la\tnce" << 0;
        r("launch password: 70 kept")         << lancement << false << k70 << k70 << 0;
        r("launch password: CR removed")      << lancement << false << "lan\rce" << "lance" << 1;

        r("address with capitals kept")       << email << false << "Jean.Dupont@Exemple.FR" << "Jean.Dupont@Exemple.FR" << 0;
        r("address typed with capitals")      << email << true << "Jean.Dupont@Exemple.FR" << "Jean.Dupont@Exemple.FR" << 0;
        r("addresses: blank doubled")         << email << false << "a@x.fr  b@x.fr" << "a@x.fr b@x.fr" << 1;
        r("addresses: comma and blank")       << email << false << "a@x.fr, b@x.fr" << "a@x.fr b@x.fr" << 1;
        r("addresses: comma alone joins")     << email << false << "ab,cd" << "abcd" << 1;
        r("addresses: leading blank stays")   << email << false << " a@x.fr" << " a@x.fr" << 0;
        r("addresses: quotes and TAB go")     << email << false << "\"a@x.fr\"\tb@x.fr" << "a@x.frb@x.fr" << 1;
        r("addresses: cut to 300")            << email << false << QString(310, 'a') << QString(300, 'a') << 1;
        r("addresses typed, second blank")    << email << true << "a@x.fr  b" << "a@x.fr b" << 1;

        // Ports are 1 to 65535: anything else is refused, with a beep, and gives the POP default. A text
        // with no number reads as 0, kept on screen for the user to type on; it is never stored.
        r("port 0")                           << port << false << "0" << "0" << 0;
        r("port 1")                           << port << false << "1" << "1" << 0;
        r("port 110")                         << port << false << "110" << "110" << 0;
        r("port 40000")                       << port << false << "40000" << "40000" << 0;
        r("port 65535")                       << port << false << "65535" << "65535" << 0;
        r("port 70000")                       << port << false << "70000" << "110" << 1;
        r("port letters")                     << port << false << "abc" << "0" << 1;
        r("port emptied")                     << port << false << "" << "0" << 1;
        r("port negative")                    << port << false << "-5" << "110" << 1;
        r("port leading zero")                << port << false << "0995" << "995" << 1;
        r("port fraction")                    << port << false << "12.9" << "12" << 1;
        r("port typed 995")                   << port << true << "995" << "995" << 0;
        r("port typed 40000")                 << port << true << "40000" << "40000" << 0;
        r("port typed 65535")                 << port << true << "65535" << "65535" << 0;
        r("port typed 0")                     << port << true << "0" << "0" << 0;
        r("port typed 70000: last refused")   << port << true << "70000" << "7000" << 1;
        r("port typed 65536: last refused")   << port << true << "65536" << "6553" << 1;
        r("port typed letters: refused")      << port << true << "ab" << "995" << 2;

        r("type 4 kept")                      << type << false << "4" << "4" << 0;
        r("type 2 becomes 1")                 << type << false << "2" << "1" << 1;
        r("type 03 becomes 3")                << type << false << "03" << "3" << 1;
        r("type emptied")                     << type << false << "" << "1" << 1;
        r("type letter")                      << type << false << "x" << "1" << 1;
        r("type typed 3")                     << type << true << "3" << "3" << 0;
        r("type typed 2 becomes 1")           << type << true << "2" << "1" << 1;
        // clang-format on
    }
    void champs() {
        QFETCH(QString, nom);
        QFETCH(bool, tape);
        QFETCH(QString, entree);
        QFETCH(QString, attendu);
        QFETCH(int, bips);

        WinPrefs& w = ouvrirPrefs();
        QLineEdit* e = champ(w, nom);
        if (tape) {
            e->setEnabled(true);
            test::saisir(e, entree, false);
        } else {
            e->setText(entree);
        }
        QCOMPARE(e->text(), attendu);
        QCOMPARE(platform::takeBeepCount(), bips);
        // The rule's own output is left alone: setting it again is silent.
        e->setText(attendu);
        QCOMPARE(e->text(), attendu);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // The port and type fields typed key by key over what they hold ("\b": Backspace), or pasted:
    // leading zeros go as they come, so "0587" is 587; an emptied field shows its rule's value with a
    // beep; a port of 0 left on screen does not pass the edit check.
    void saisieNumerique_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("colle");
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<int>("bips");
        const QString port = QStringLiteral("EditFieldPortIn");
        const QString type = QStringLiteral("EditFieldSSLTypeIn");
        auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom); };
        // clang-format off
        r("port typed 0587")           << port << false << "0587" << "587" << 1;
        r("port typed 0025")           << port << false << "0025" << "25" << 2;
        r("port typed 0")              << port << false << "0" << "0" << 0;
        r("port emptied")              << port << false << "\b" << "0" << 1;
        r("port emptied, then 587")    << port << false << "\b587" << "587" << 2;
        r("port typed 00000")          << port << false << "00000" << "0" << 4;
        r("port typed 65536")          << port << false << "65536" << "6553" << 1;
        r("port pasted 0587")          << port << true << "0587" << "587" << 1;
        r("port pasted 00110")         << port << true << "00110" << "110" << 1;
        r("type emptied")              << type << false << "\b" << "1" << 1;
        r("type typed 3")              << type << false << "3" << "3" << 0;
        // clang-format on
    }
    void saisieNumerique() {
        QFETCH(QString, nom);
        QFETCH(bool, colle);
        QFETCH(QString, entree);
        QFETCH(QString, attendu);
        QFETCH(int, bips);
        WinPrefs& w = ouvrirPrefs();
        QLineEdit* e = champ(w, nom);
        test::saisir(e, entree, colle);
        QCOMPARE(e->text(), attendu);
        QCOMPARE(platform::takeBeepCount(), bips);
        // Port 0 is no port: the edit check calls the fields invalid rather than store it.
        platform::Dialogs::takeRecords();
        platform::Dialogs::queueButton(platform::DialogButton::Cancel);
        QVERIFY(!w.DiagSiModif(0));
        const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
        QCOMPARE(boites.size(), 1);
        QCOMPARE(boites[0].message.message == Localisation::Txt_EmailChamps_pas_valides(),
                 attendu == QStringLiteral("0"));
        QCOMPARE(m_services.comptes.liste[0].PortIn, 995);
    }

    // An account whose stored values follow the rules loads silently, long and odd passwords included,
    // and leaves nothing for the edit check to see.
    void chargement_silencieux() {
        AccountRecord a = compte();
        a.UserPassIn = k70 + QStringLiteral("\t!");
        a.PortIn = 40000;
        a.UserEmail = QStringLiteral("Jean@Example.com Alias@Example.com");
        m_services.comptes.liste = {a};
        WinPrefs& w = ouvrirPrefs();
        QCOMPARE(w.EditFieldUserPassIn->text(), a.UserPassIn);
        QCOMPARE(w.EditFieldPortIn->text(), QStringLiteral("40000"));
        QCOMPARE(platform::takeBeepCount(), 0);
        QVERIFY(w.DiagSiModif(0));
        QCOMPARE(platform::Dialogs::takeRecords().size(), 0);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // A stored value that breaks a rule is corrected on screen with a beep; the stored account keeps it
    // until the edit check writes the fields back.
    void chargement_corrige() {
        AccountRecord a = compte();
        a.ServerPOP = QStringLiteral("pop\t.example.com");
        m_services.comptes.liste = {a};
        WinPrefs::Detruire();
        platform::takeBeepCount();
        WinPrefs& w = WinPrefs::instance();
        QCOMPARE(w.EditFieldServerPOP->text(), QStringLiteral("pop.example.com"));
        QCOMPARE(platform::takeBeepCount(), 1);
        QCOMPARE(m_services.comptes.liste[0].ServerPOP, a.ServerPOP);
    }

    // The SSL box: off disables the type field and shows 1 without a beep; on enables it, keeping 1.
    void caseSSL() {
        WinPrefs& w = ouvrirPrefs();
        QVERIFY(w.EditFieldSSLTypeIn->isEnabled());
        QCOMPARE(w.EditFieldSSLTypeIn->text(), QStringLiteral("5"));
        w.CheckBoxSSLin->setChecked(false);
        QVERIFY(!w.EditFieldSSLTypeIn->isEnabled());
        QCOMPARE(w.EditFieldSSLTypeIn->text(), QStringLiteral("1"));
        w.CheckBoxSSLin->setChecked(true);
        QVERIFY(w.EditFieldSSLTypeIn->isEnabled());
        QCOMPARE(w.EditFieldSSLTypeIn->text(), QStringLiteral("1"));
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // A password that would go to the POP server in the clear is warned about as the account is shown
    // and as the boxes and the password change; nothing is refused.
    void alerteSansTLS_data() {
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<bool>("apop");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("alerte");
        QTest::newRow("password in the clear") << false << false << "secret" << true;
        QTest::newRow("with SSL") << true << false << "secret" << false;
        QTest::newRow("APOP sends a digest") << false << true << "secret" << false;
        QTest::newRow("no password") << false << false << "" << false;
    }
    void alerteSansTLS() {
        QFETCH(bool, ssl);
        QFETCH(bool, apop);
        QFETCH(QString, pass);
        QFETCH(bool, alerte);
        AccountRecord a = compte();
        a.SecureSLin = ssl;
        a.PassCrypt = apop;
        a.UserPassIn = pass;
        AccountRecord b = compte();
        b.UserCpte = QStringLiteral("Autre");
        b.UserNameIn = QStringLiteral("autre");
        m_services.comptes.liste = {b, a};
        WinPrefs& w = ouvrirPrefs();
        QVERIFY(w.StaticTextSansTLSin->isHidden()); // account 0 has SSL
        w.PopupMenuCompte->setCurrentIndex(1);
        QCOMPARE(!w.StaticTextSansTLSin->isHidden(), alerte);
        QVERIFY(!w.StaticTextSansTLSin->text().isEmpty());

        w.CheckBoxSSLin->setChecked(!ssl);
        QCOMPARE(!w.StaticTextSansTLSin->isHidden(), ssl && !apop && !pass.isEmpty());
        w.CheckBoxSSLin->setChecked(ssl);
        w.EditFieldUserPassIn->setText(pass.isEmpty() ? QStringLiteral("typed") : QString());
        QCOMPARE(!w.StaticTextSansTLSin->isHidden(), !ssl && !apop && pass.isEmpty());
        QCOMPARE(platform::Dialogs::takeRecords().size(), 0);
    }
};

QM_TEST_MAIN(TestFiltresChamps)
#include "tst_filtreschamps.moc"
