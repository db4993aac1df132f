// The account editor in the preferences window: the check that compares the shown account with its stored
// record, asks and writes it back; the two uniqueness tests; and choosing the shown account with the popup
// or the arrow keys.
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "store/Settings.h"
#include "support/FenetrePrefsTest.h"
#include "support/ServicesPrefsFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <map>
#include <vector>

using namespace qm;
using platform::Dialogs::Record;
using prefs::WinPrefs;

namespace {

using test::champs;
using test::ouvrirPrefs;

using FauxServices = test::ServicesPrefsFaux;

// Builds a record with every compared field set to a fixed value. Any edit below that differs from
// one of these counts as a change. The addresses are two, separated by one blank, so the
// blank-only edits in check_data differ from the stored text only by spacing.
AccountRecord compte(const QString& nom, const QString& user, const QString& server, quint64 id) {
    AccountRecord a;
    a.UserCpte = nom;
    a.UserEmail = QStringLiteral("jean@example.com alias@example.com");
    a.UserNameIn = user;
    a.UserPassIn = QStringLiteral("Secret pass");
    a.PassCrypt = false;
    a.ServerPOP = server;
    a.PortIn = 995;
    a.SecureSLin = true;
    a.SSLTypeIn = 5;
    a.Include = true;
    a.UserNameOut = QStringLiteral("out.user");
    a.UserPassOut = QStringLiteral("OutPass");
    a.ServerSMTP = QStringLiteral("smtp.example.com");
    a.PortOut = 465;
    a.SecureSLout = true;
    a.SSLTypeOut = 5;
    a.ModeSMTP = 1;
    a.AuthentifOut = true;
    a.SignaturEm = QStringLiteral("--\nJean");
    a.NbMessage = 7;
    a.Id = id;
    return a;
}

// Three accounts: the shown one, another user on its server, and its user on another server.
std::vector<AccountRecord> troisComptes() {
    // Ids 11, 12 and 13. Accounts 0 and 1 share a server, and accounts 0 and 2 share a user. So a
    // user and a server can each be found in the list without belonging to one account, which
    // verifUserExiste_data relies on.
    return {compte(QStringLiteral("Perso"), QStringLiteral("jean"), QStringLiteral("pop.example.com"), 11),
            compte(QStringLiteral("Travail"), QStringLiteral("marie"), QStringLiteral("pop.example.com"), 12),
            compte(QStringLiteral("Club"), QStringLiteral("jean"), QStringLiteral("pop.club.example"), 13)};
}

// One edit as the user makes it: "Field=value" on a field of the window or a member of the outgoing
// buffer (which the outgoing sheet edits).
void modifier(WinPrefs& w, const QString& modif) {
    // Only the first '=' splits the edit, so the value may contain further '=' or be empty, as in
    // "Email=".
    const qsizetype egal = modif.indexOf(QLatin1Char('='));
    const QString champ = modif.left(egal);
    const QString v = modif.mid(egal + 1);
    // Only the exact text "true" checks a box or sets the flag. Any other value, including an
    // empty one, unchecks it.
    const bool oui = v == QLatin1String("true");
    // Window fields are set through their widgets, so their own handlers run as on a user edit.
    // The Wsmtp members are plain values assigned directly, with no widget involved. The lambdas
    // capture by reference, which holds because the map lives only for this call.
    const std::map<QString, std::function<void()>> actions{
        {QStringLiteral("Email"), [&] { w.EditFieldUserEmail->setText(v); }},
        {QStringLiteral("UserNameIn"), [&] { w.EditFieldUserNameIn->setText(v); }},
        {QStringLiteral("UserPassIn"), [&] { w.EditFieldUserPassIn->setText(v); }},
        {QStringLiteral("ServerPOP"), [&] { w.EditFieldServerPOP->setText(v); }},
        {QStringLiteral("PortIn"), [&] { w.EditFieldPortIn->setText(v); }},
        {QStringLiteral("SSLin"), [&] { w.CheckBoxSSLin->setChecked(oui); }},
        {QStringLiteral("SSLTypeIn"), [&] { w.EditFieldSSLTypeIn->setText(v); }},
        {QStringLiteral("PassCrypt"), [&] { w.CheckBoxPassCrypt->setChecked(oui); }},
        {QStringLiteral("Include"), [&] { w.CheckBoxInclude->setChecked(oui); }},
        {QStringLiteral("WsmtpUserName"), [&] { w.WsmtpUserName = v; }},
        {QStringLiteral("WsmtpUserPass"), [&] { w.WsmtpUserPass = v; }},
        {QStringLiteral("WsmtpServer"), [&] { w.WsmtpServer = v; }},
        {QStringLiteral("WsmtpPort"), [&] { w.WsmtpPort = v.toInt(); }},
        {QStringLiteral("WsmtpMode"), [&] { w.WsmtpMode = v.toInt(); }},
        {QStringLiteral("WsmtpAuthentif"), [&] { w.WsmtpAuthentif = oui; }},
        {QStringLiteral("WsmtpSignatur"), [&] { w.WsmtpSignatur = v; }},
    };
    const auto it = actions.find(champ);
    // An unknown field name fails the test. The macro returns only from this helper, so the caller
    // goes on after the failure is recorded.
    QVERIFY2(it != actions.end(), qPrintable(champ));
    it->second();
}

// The dialogs shown, by letter: A invalid, B user taken, C save?
QString lettres(const QList<Record>& shown) {
    // One letter per dialog, in the order the dialogs were shown. Two save questions in a row give
    // "CC". A is matched on the whole text; B and C are matched on a fragment, since their text
    // carries the account name. Any other dialog gives '?', so an unexpected dialog shows up in
    // the comparison.
    QString out;
    for (const Record& r : shown) {
        if (r.message.message == Localisation::Txt_EmailChamps_pas_valides())
            out += QLatin1Char('A');
        else if (r.message.message.contains(QStringLiteral("existe déjà")))
            out += QLatin1Char('B');
        else if (r.message.message.contains(QStringLiteral("voulez-vous enregistrer")))
            out += QLatin1Char('C');
        else
            out += QLatin1Char('?');
    }
    return out;
}

// Each value is cast to a DialogButton and queued in order, and the dialogs that follow consume
// them in that order. An empty list queues nothing.
void repondre(const QList<int>& reponses) {
    for (const int r : reponses)
        platform::Dialogs::queueButton(platform::DialogButton(r));
}

} // namespace

class TestDiagSiModif : public QObject {
    Q_OBJECT

    FauxServices m_services;

private Q_SLOTS:
    // Runs before every test function and every data row. Each one gets a fresh three-account
    // list, an empty answer queue, and no leftover dialog records or beeps. The services are
    // installed before any test opens the window.
    void init() {
        m_services = FauxServices();
        m_services.comptes.liste = troisComptes();
        Fncts::AffHelpTag = false;
        Fncts::DrapMenu = true;
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        WinPrefs::SetServices(&m_services);
    }
    // The window is destroyed and the services detached, since m_services is replaced by the next
    // init. Unused queued answers are dropped so they cannot answer a later test's dialog.
    void cleanup() {
        WinPrefs::Detruire();
        WinPrefs::SetServices(nullptr);
        platform::Dialogs::clearQueue();
    }

    void check_data();
    void check();
    void check_dialogTextsAndButtons_data();
    void check_dialogTextsAndButtons();
    void check_writesOnlyTheGivenAccount();
    void check_savesPasswordsWhole();
    void verifCpteExiste_data();
    void verifCpteExiste();
    void verifUserExiste_data();
    void verifUserExiste();
    void uniqueness_singleAccount();
    void selection_noEditLoadsChosenAccount();
    void selection_afterEdit_data();
    void selection_afterEdit();
    void selection_ignoredWhilePopupRebuilt();
    void selection_sslOffShowsStoredType();
    void arrows();
};

// Rows fall into four groups: no real change (no dialog), a change asked about (C), invalid fields
// (A), and a user already used on the same server (B). resultat is what DiagSiModif returns. ecrit
// and passChgt are the expected DrapCptesChgt and DrapPassChgt.
void TestDiagSiModif::check_data() {
    QTest::addColumn<QString>(
        "stockage"); // "", "passVide" (no stored POP password), "doublon" (jean on account 1)
    QTest::addColumn<QStringList>("modifs");
    QTest::addColumn<QList<int>>("reponses"); // queued answers: 1 action, 2 cancel, 3 alternate, 0 none
    QTest::addColumn<bool>("resultat");
    QTest::addColumn<QString>("dialogues");
    QTest::addColumn<bool>("ecrit");
    QTest::addColumn<bool>("passChgt");

    // aucune queues nothing, for rows where no dialog may appear. rien queues the answer 0,
    // standing for a dialog closed without a button.
    const QList<int> aucune;
    const QList<int> action{1}, annuler{2}, autre{3}, rien{0};
    // Returning the QTestData reference lets each row chain its values with <<.
    auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom); };
    // clang-format off
    r("left untouched") << "" << QStringList{} << aucune << true << "" << false << false;
    // Blank-only differences in the addresses are not a change. This is consistent with the
    // cleaned addresses stored in check_writesOnlyTheGivenAccount.
    r("blank added after the addresses") << "" << QStringList{"Email=jean@example.com alias@example.com "} << aucune << true << "" << false << false;
    r("blank doubled between addresses") << "" << QStringList{"Email=jean@example.com  alias@example.com"} << aucune << true << "" << false << false;
    // The comparison is with the stored record, not with the edit history. Unchecking and checking
    // back leaves nothing to ask.
    r("field set back to its stored value") << "" << QStringList{"Include=false", "Include=true"} << aucune << true << "" << false << false;

    r("Include only, Enregistrer") << "" << QStringList{"Include=false"} << action << true << "C" << true << false;
    r("ports and SSL, Enregistrer") << "" << QStringList{"SSLin=false", "PortIn=110", "SSLTypeIn=1"} << action << true << "C" << true << false;
    // The outgoing password, and case-only changes to the incoming password, user name, incoming
    // server or outgoing server, all count as changes. Each of them also sets DrapPassChgt.
    // Include, ports, SSL and addresses do not set it.
    r("outgoing password only, Enregistrer") << "" << QStringList{"WsmtpUserPass=NewOut"} << action << true << "C" << true << true;
    r("password case changed, Enregistrer") << "" << QStringList{"UserPassIn=secret pass"} << action << true << "C" << true << true;
    r("user name case changed, Enregistrer") << "" << QStringList{"UserNameIn=Jean"} << action << true << "C" << true << true;
    r("server case changed, Enregistrer") << "" << QStringList{"ServerPOP=POP.example.com"} << action << true << "C" << true << true;
    r("outgoing server case changed, Enregistrer") << "" << QStringList{"WsmtpServer=SMTP.example.com"} << action << true << "C" << true << true;
    r("password with blanks and tabs kept whole") << "" << QStringList{"UserPassIn= a\tb  c "} << action << true << "C" << true << true;
    // Capitals in an address are valid and stored as a change. They do not set DrapPassChgt.
    r("capital letters in the address") << "" << QStringList{"Email=Jean.Dupont@Exemple.FR"} << action << true << "C" << true << false;
    // Emptied outgoing server, user and password raise no A. The change is still saved and sets
    // DrapPassChgt.
    r("empty outgoing values are not checked") << "" << QStringList{"WsmtpServer=", "WsmtpUserName=", "WsmtpUserPass="} << action << true << "C" << true << true;
    r("same user on another server") << "" << QStringList{"ServerPOP=pop.other.example"} << action << true << "C" << true << true;
    r("another user on the same server") << "" << QStringList{"UserNameIn=paul"} << action << true << "C" << true << true;
    r("C Annuler") << "" << QStringList{"WsmtpSignatur=--"} << annuler << false << "C" << false << false;
    r("C Ne pas enregistrer") << "" << QStringList{"WsmtpSignatur=--"} << autre << true << "C" << false << false;
    r("C closed without an answer") << "" << QStringList{"WsmtpMode=0"} << rien << true << "C" << false << false;

    // With the stored POP password emptied, A appears even though only Include changed. A's action
    // button is Ne pas enregistrer, so answer 1 returns true and writes nothing.
    r("stored password empty, Ne pas enregistrer") << "passVide" << QStringList{"Include=false"} << action << true << "A" << false << false;
    r("stored password empty, Annuler") << "passVide" << QStringList{"Include=false"} << annuler << false << "A" << false << false;
    // Typing a password makes the fields valid again, so the change is asked about and saved.
    r("stored password empty, one typed") << "passVide" << QStringList{"UserPassIn=typed"} << action << true << "C" << true << true;
    r("empty addresses") << "" << QStringList{"Email="} << annuler << false << "A" << false << false;
    r("address without a domain dot") << "" << QStringList{"Email=jean@example"} << action << true << "A" << false << false;
    r("addresses joined by a comma") << "" << QStringList{"Email=jean@example.com,alias@example.com"} << annuler << false << "A" << false << false;
    // The address is 300 letters plus "@example.com", 312 characters in all, and the row expects
    // A.
    r("addresses longer than the field holds") << "" << QStringList{"Email=" + QString(300, QLatin1Char('a')) + "@example.com"} << annuler << false << "A" << false << false;
    r("empty user name") << "" << QStringList{"UserNameIn="} << annuler << false << "A" << false << false;
    r("empty password") << "" << QStringList{"UserPassIn="} << annuler << false << "A" << false << false;
    r("empty server") << "" << QStringList{"ServerPOP="} << annuler << false << "A" << false << false;
    r("emptied port") << "" << QStringList{"PortIn="} << annuler << false << "A" << false << false;
    // An emptied type shows 1, a valid type: the change is asked about as any other.
    r("emptied SSL type") << "" << QStringList{"SSLTypeIn="} << annuler << false << "C" << false << false;
    // Unlike B and C, an A dialog closed without an answer returns false.
    r("A closed without an answer") << "" << QStringList{"UserNameIn="} << rien << false << "A" << false << false;

    // With account 1's user set to jean on the same server as account 0, B appears even for a
    // signature-only edit. B's action is Ne pas enregistrer, so answer 1 returns true and writes
    // nothing.
    r("user taken, signature only, Ne pas enregistrer") << "doublon" << QStringList{"WsmtpSignatur=--"} << action << true << "B" << false << false;
    r("user taken, Annuler") << "doublon" << QStringList{"Include=false"} << annuler << false << "B" << false << false;
    r("user taken, closed without an answer") << "doublon" << QStringList{"Include=false"} << rien << true << "B" << false << false;
    // marie already belongs to account 1 on the same server, so typing it raises B.
    r("user of another account typed") << "" << QStringList{"UserNameIn=marie"} << action << true << "B" << false << false;
    // A user name no other account uses on that server clears B. The change is then saved, and it
    // sets DrapPassChgt.
    r("user taken, then made unique") << "doublon" << QStringList{"UserNameIn=jean2"} << action << true << "C" << true << true;
    // clang-format on
}

// One beep for every changed account, none otherwise; what is written is the shown values, at the index
// only; the name, count and identity never change; the flags are set only by a save.
void TestDiagSiModif::check() {
    QFETCH(QString, stockage);
    QFETCH(QStringList, modifs);
    QFETCH(QList<int>, reponses);
    QFETCH(bool, resultat);
    QFETCH(QString, dialogues);
    QFETCH(bool, ecrit);
    QFETCH(bool, passChgt);

    // The stored list is altered before the window opens, so the window loads the altered record.
    if (stockage == QLatin1String("passVide")) m_services.comptes.liste[0].UserPassIn.clear();
    if (stockage == QLatin1String("doublon")) m_services.comptes.liste[1].UserNameIn = QStringLiteral("jean");
    const std::vector<AccountRecord> avant = m_services.comptes.liste;
    WinPrefs& w = ouvrirPrefs();
    for (const QString& m : modifs)
        modifier(w, m);
    const QString emailAffiche = w.EditFieldUserEmail->text();
    // A field's own correction beeps as the text is put in; only the check's beep counts here.
    platform::takeBeepCount();
    repondre(reponses);

    // Index 0 is the account the window opened on and the fields show.
    QCOMPARE(w.DiagSiModif(0), resultat);
    QCOMPARE(lettres(platform::Dialogs::takeRecords()), dialogues);
    // One beep comes with the dialog, whichever letter it is.
    QCOMPARE(platform::takeBeepCount(), dialogues.isEmpty() ? 0 : 1);
    QCOMPARE(w.DrapCptesChgt, ecrit);
    QCOMPARE(w.DrapPassChgt, passChgt);
    // The fields keep what the user typed, saved or not.
    QCOMPARE(w.EditFieldUserEmail->text(), emailAffiche);

    const std::vector<AccountRecord>& apres = m_services.comptes.liste;
    // The loop starts at 1 because only account 0 may be written.
    for (size_t i = 1; i < apres.size(); ++i)
        QCOMPARE(champs(apres[i]), champs(avant[i]));
    if (!ecrit) {
        QCOMPARE(champs(apres[0]), champs(avant[0]));
        return;
    }
    // A written record differs from the old one, yet keeps its name, message count and id. Only
    // shown fields reach it.
    QVERIFY(champs(apres[0]) != champs(avant[0]));
    QCOMPARE(apres[0].UserCpte, avant[0].UserCpte);
    QCOMPARE(apres[0].NbMessage, avant[0].NbMessage);
    QCOMPARE(apres[0].Id, avant[0].Id);
    // Every shown value reached the record: checked again, the account is unchanged.
    QVERIFY(w.DiagSiModif(0));
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    QCOMPARE(platform::takeBeepCount(), 0);
}

// Expected texts are built from the localised strings, with the placeholder ¿% replaced by the
// account name. For A and B the action is Ne pas enregistrer and there is no alternate. C has
// three buttons, with Enregistrer as the action.
void TestDiagSiModif::check_dialogTextsAndButtons_data() {
    QTest::addColumn<QString>("stockage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("alternate");
    namespace L = Localisation;
    const QString perso = QStringLiteral("Perso");
    QTest::newRow("A") << "passVide" << L::Txt_EmailChamps_pas_valides() << L::Btn_NePasEnreg()
                       << L::Btn_Annuler() << QString();
    QTest::newRow("B") << "doublon"
                       << L::Txt_Params_changes_Annul_modif().replace(QStringLiteral("¿%"), perso)
                       << L::Btn_NePasEnreg() << L::Btn_Annuler() << QString();
    QTest::newRow("C") << "" << L::Txt_Params_changes_Enreg_modif().replace(QStringLiteral("¿%"), perso)
                       << L::Btn_Enreg() << L::Btn_Annuler() << L::Btn_NePasEnreg();
}

// The account's name stands where the placeholder stood; the buttons are in their places, with no
// explanation and the note icon.
void TestDiagSiModif::check_dialogTextsAndButtons() {
    QFETCH(QString, stockage);
    QFETCH(QString, message);
    QFETCH(QString, action);
    QFETCH(QString, cancel);
    QFETCH(QString, alternate);
    if (stockage == QLatin1String("passVide")) m_services.comptes.liste[0].UserPassIn.clear();
    if (stockage == QLatin1String("doublon")) m_services.comptes.liste[1].UserNameIn = QStringLiteral("jean");
    WinPrefs& w = ouvrirPrefs();
    // Unchecking Include makes a change, so each row's dialog appears. The queued Cancel makes
    // every row return false.
    w.CheckBoxInclude->setChecked(false);
    platform::Dialogs::queueButton(platform::DialogButton::Cancel);
    QVERIFY(!w.DiagSiModif(0));
    const QList<Record> shown = platform::Dialogs::takeRecords();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].message.message, message);
    QVERIFY(!shown[0].message.message.contains(QStringLiteral("¿%")));
    QVERIFY(shown[0].message.explanation.isEmpty());
    QCOMPARE(shown[0].message.icon, platform::DialogIcon::Note);
    QCOMPARE(shown[0].message.action, action);
    QCOMPARE(shown[0].message.cancel, cancel);
    QCOMPARE(shown[0].message.alternate, alternate);
}

// The check of the account the fields show writes that account only, with its addresses cleaned and
// still separated by single blanks; the first account, which the window opened on, is left alone.
void TestDiagSiModif::check_writesOnlyTheGivenAccount() {
    const std::vector<AccountRecord> avant = m_services.comptes.liste;
    WinPrefs& w = ouvrirPrefs();
    // With no edit, choosing row 1 loads account 1 without a question, and TampIndex follows the
    // popup.
    w.PopupMenuCompte->setCurrentIndex(1);
    QCOMPARE(w.TampIndex, 1);
    QCOMPARE(w.EditFieldUserNameIn->text(), QStringLiteral("marie"));
    // Leading, trailing and repeated blanks. They are stored trimmed and single-spaced, with the
    // letters' case kept.
    w.EditFieldUserEmail->setText(QStringLiteral("  Marie@Example.com   m@example.org "));
    w.WsmtpSignatur = QStringLiteral("--\nMarie");
    platform::Dialogs::queueButton(platform::DialogButton::Action);
    QVERIFY(w.DiagSiModif(1));
    QCOMPARE(lettres(platform::Dialogs::takeRecords()), QStringLiteral("C"));

    const std::vector<AccountRecord>& apres = m_services.comptes.liste;
    QCOMPARE(apres[1].UserEmail, QStringLiteral("Marie@Example.com m@example.org"));
    QCOMPARE(apres[1].SignaturEm, QStringLiteral("--\nMarie"));
    QCOMPARE(apres[1].UserCpte, QStringLiteral("Travail"));
    QCOMPARE(champs(apres[0]), champs(avant[0]));
    QCOMPARE(champs(apres[2]), champs(avant[2]));
    QVERIFY(w.DrapCptesChgt);
    // No password, user or server changed here, so DrapPassChgt stays false.
    QVERIFY(!w.DrapPassChgt);
}

// A password is stored as typed: long, with blanks at its ends, tabs and letters beyond ASCII.
void TestDiagSiModif::check_savesPasswordsWhole() {
    // Each password is 240 characters: 12 repeated 20 times, and 16 repeated 15 times.
    const QString entrant = QStringLiteral(" pä ss\twörd ").repeated(20);
    const QString sortant = QStringLiteral("\t  Üb3r-Gehéim  ").repeated(15);
    WinPrefs& w = ouvrirPrefs();
    w.EditFieldUserPassIn->setText(entrant);
    w.WsmtpUserPass = sortant;
    platform::Dialogs::queueButton(platform::DialogButton::Action);
    QVERIFY(w.DiagSiModif(0));
    QCOMPARE(lettres(platform::Dialogs::takeRecords()), QStringLiteral("C"));
    QCOMPARE(m_services.comptes.liste[0].UserPassIn, entrant);
    QCOMPARE(m_services.comptes.liste[0].UserPassOut, sortant);
    QVERIFY(w.DrapPassChgt);
}

// sauf is the index skipped; -1 skips none. The name match is exact: case and trailing blanks are
// not ignored.
void TestDiagSiModif::verifCpteExiste_data() {
    QTest::addColumn<int>("sauf");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<bool>("attendu");
    QTest::newRow("taken, none skipped") << -1 << "Travail" << true;
    QTest::newRow("own name skipped: rename to itself") << 1 << "Travail" << false;
    QTest::newRow("another account skipped") << 0 << "Travail" << true;
    QTest::newRow("last account's name") << -1 << "Club" << true;
    QTest::newRow("free name") << -1 << "Vacances" << false;
    QTest::newRow("case differs") << -1 << "travail" << false;
    QTest::newRow("trailing blank") << -1 << "Travail " << false;
}

// The result depends only on the stored list and the arguments, not on what the fields show.
void TestDiagSiModif::verifCpteExiste() {
    QFETCH(int, sauf);
    QFETCH(QString, nom);
    QFETCH(bool, attendu);
    WinPrefs& w = ouvrirPrefs();
    QCOMPARE(w.VerifCpteExiste(sauf, nom), attendu);
}

// A match needs the user and the incoming server on the same account. marie is on account 1 and
// pop.club.example on account 2, so that row gives false. The outgoing user and server are not
// compared.
void TestDiagSiModif::verifUserExiste_data() {
    QTest::addColumn<int>("sauf");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("attendu");
    QTest::newRow("user and server of account 0") << -1 << "jean"
                                                  << "pop.example.com" << true;
    QTest::newRow("account 0 skipped") << 0 << "jean"
                                       << "pop.example.com" << false;
    QTest::newRow("same user, found on the other server") << 0 << "jean"
                                                          << "pop.club.example" << true;
    QTest::newRow("that account skipped") << 2 << "jean"
                                          << "pop.club.example" << false;
    QTest::newRow("user and server of two different accounts") << -1 << "marie"
                                                               << "pop.club.example" << false;
    QTest::newRow("case differs") << -1 << "Jean"
                                  << "pop.example.com" << false;
    QTest::newRow("outgoing settings play no part") << -1 << "out.user"
                                                    << "smtp.example.com" << false;
}

void TestDiagSiModif::verifUserExiste() {
    QFETCH(int, sauf);
    QFETCH(QString, user);
    QFETCH(QString, server);
    QFETCH(bool, attendu);
    WinPrefs& w = ouvrirPrefs();
    QCOMPARE(w.VerifUserExiste(sauf, user, server), attendu);
}

// resize(1) keeps only Perso. Skipping that single account leaves nothing to match, while -1 finds
// it.
void TestDiagSiModif::uniqueness_singleAccount() {
    m_services.comptes.liste.resize(1);
    WinPrefs& w = ouvrirPrefs();
    QVERIFY(!w.VerifCpteExiste(0, QStringLiteral("Perso")));
    QVERIFY(!w.VerifUserExiste(0, QStringLiteral("jean"), QStringLiteral("pop.example.com")));
    QVERIFY(w.VerifCpteExiste(-1, QStringLiteral("Perso")));
    QVERIFY(w.VerifUserExiste(-1, QStringLiteral("jean"), QStringLiteral("pop.example.com")));
}

// No edit: no question, the chosen account shown, the canvas given the keyboard.
void TestDiagSiModif::selection_noEditLoadsChosenAccount() {
    // Distinct passwords for account 1 show that a load also replaces both passwords, the outgoing
    // one held in WsmtpUserPass.
    m_services.comptes.liste[1].UserPassIn = QStringLiteral("marie's");
    m_services.comptes.liste[1].UserPassOut = QStringLiteral("marie out");
    const std::vector<AccountRecord> avant = m_services.comptes.liste;
    WinPrefs& w = ouvrirPrefs();
    // The window is shown so focus can be set and read. Focus starts on a field so that the move
    // to CanvFocus can be seen.
    w.show();
    w.EditFieldUserNameIn->setFocus();
    w.PopupMenuCompte->setCurrentIndex(1);
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    QCOMPARE(platform::takeBeepCount(), 0);
    QCOMPARE(w.TampIndex, 1);
    QCOMPARE(w.EditFieldUserNameIn->text(), QStringLiteral("marie"));
    QCOMPARE(w.EditFieldUserPassIn->text(), QStringLiteral("marie's"));
    QCOMPARE(w.WsmtpUserPass, QStringLiteral("marie out"));
    QCOMPARE(w.focusWidget(), w.CanvFocus);
    QVERIFY(!w.DrapCptesChgt);
    for (size_t i = 0; i < avant.size(); ++i)
        QCOMPARE(champs(m_services.comptes.liste[i]), champs(avant[i]));
}

// reponse is the queued DialogButton value: 1 action (Enregistrer), 2 cancel, 3 alternate (Ne pas
// enregistrer). ligne is the row the popup ends on.
void TestDiagSiModif::selection_afterEdit_data() {
    QTest::addColumn<int>("reponse");
    QTest::addColumn<int>("ligne");
    QTest::addColumn<bool>("ecrit");
    QTest::newRow("Annuler: back on the shown account") << 2 << 0 << false;
    QTest::newRow("Ne pas enregistrer: edits dropped") << 3 << 1 << false;
    QTest::newRow("Enregistrer: edits in the account left") << 1 << 1 << true;
}

// The account checked is always the one the fields show, never the row just chosen; staying asks once
// and keeps the edits on screen.
void TestDiagSiModif::selection_afterEdit() {
    QFETCH(int, reponse);
    QFETCH(int, ligne);
    QFETCH(bool, ecrit);
    const std::vector<AccountRecord> avant = m_services.comptes.liste;
    const QString edite = QStringLiteral("nouveau@example.com");
    WinPrefs& w = ouvrirPrefs();
    w.show();
    w.EditFieldUserEmail->setText(edite);
    w.EditFieldUserEmail->setFocus();
    // The answer is queued before the selection, because the question is asked and answered inside
    // setCurrentIndex. The records are already there when it returns.
    platform::Dialogs::queueButton(platform::DialogButton(reponse));
    w.PopupMenuCompte->setCurrentIndex(1);

    const QList<Record> shown = platform::Dialogs::takeRecords();
    QCOMPARE(lettres(shown), QStringLiteral("C"));
    // The question names Perso, account 0, the account the fields still show, not the chosen
    // Travail.
    QVERIFY(shown[0].message.message.contains(QStringLiteral("“Perso”")));
    QCOMPARE(w.PopupMenuCompte->currentIndex(), ligne);
    QCOMPARE(w.TampIndex, ligne);
    QCOMPARE(w.focusWidget(), w.CanvFocus);
    // Annuler puts the popup back on row 0 with the edit still on screen. The other answers load
    // account 1, discarding the edit.
    if (ligne == 0) {
        QCOMPARE(w.EditFieldUserEmail->text(), edite);
    } else {
        QCOMPARE(w.EditFieldUserNameIn->text(), QStringLiteral("marie"));
        QCOMPARE(w.EditFieldUserEmail->text(), avant[1].UserEmail);
    }
    const std::vector<AccountRecord>& apres = m_services.comptes.liste;
    // Only Enregistrer writes the edit, and only into account 0.
    QCOMPARE(apres[0].UserEmail, ecrit ? edite : avant[0].UserEmail);
    QCOMPARE(champs(apres[1]), champs(avant[1]));
    QCOMPARE(champs(apres[2]), champs(avant[2]));
    QCOMPARE(w.DrapCptesChgt, ecrit);
}

// While the popup is rebuilt by the program, a selection loads and checks nothing.
void TestDiagSiModif::selection_ignoredWhilePopupRebuilt() {
    WinPrefs& w = ouvrirPrefs();
    w.show();
    w.EditFieldUserEmail->setText(QStringLiteral("nouveau@example.com"));
    w.EditFieldUserNameIn->setFocus();
    // TampIndex set to -1 marks the popup as being rebuilt. The selection handler then loads
    // nothing, asks nothing and leaves TampIndex at -1, though the keyboard still goes to the
    // canvas.
    w.TampIndex = -1;
    w.PopupMenuCompte->setCurrentIndex(2);
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    QCOMPARE(w.TampIndex, -1);
    QCOMPARE(w.EditFieldUserNameIn->text(), QStringLiteral("jean"));
    QCOMPARE(w.EditFieldServerPOP->text(), QStringLiteral("pop.example.com"));
    QCOMPARE(w.EditFieldUserEmail->text(), QStringLiteral("nouveau@example.com"));
    QCOMPARE(w.focusWidget(), w.CanvFocus);
}

// The SSL box's handler writes "1" when SSL goes off; the stored type is set after it, so it shows.
void TestDiagSiModif::selection_sslOffShowsStoredType() {
    // Account 1 has SSL off with a stored type of 4, while account 0, shown first, has SSL on.
    m_services.comptes.liste[1].SecureSLin = false;
    m_services.comptes.liste[1].SSLTypeIn = 4;
    WinPrefs& w = ouvrirPrefs();
    QVERIFY(w.CheckBoxSSLin->isChecked());
    w.PopupMenuCompte->setCurrentIndex(1);
    QVERIFY(!w.CheckBoxSSLin->isChecked());
    QVERIFY(!w.EditFieldSSLTypeIn->isEnabled());
    QCOMPARE(w.EditFieldSSLTypeIn->text(), QStringLiteral("4"));
    // What the load shows is what the check finds stored.
    QVERIFY(w.DiagSiModif(1));
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
}

// Up and down step through the accounts with the whole effect of a choice; no wrap, no beep at the ends;
// other keys do nothing; the key always goes on.
void TestDiagSiModif::arrows() {
    // The key clicks go through the canvas, so each step has the full effect of a popup choice.
    const std::vector<AccountRecord> avant = m_services.comptes.liste;
    WinPrefs& w = ouvrirPrefs();
    w.show();
    auto ligne = [&w] { return w.PopupMenuCompte->currentIndex(); };

    // Up on the first row stays there: there is no wrap and, as checked later, no beep.
    QTest::keyClick(w.CanvFocus, Qt::Key_Up);
    QCOMPARE(ligne(), 0);
    QTest::keyClick(w.CanvFocus, Qt::Key_Down);
    QCOMPARE(ligne(), 1);
    QCOMPARE(w.TampIndex, 1);
    QCOMPARE(w.EditFieldUserNameIn->text(), QStringLiteral("marie"));
    // The second Down reaches account 2, and a third leaves the row at 2.
    QTest::keyClick(w.CanvFocus, Qt::Key_Down);
    QCOMPARE(w.EditFieldServerPOP->text(), QStringLiteral("pop.club.example"));
    QTest::keyClick(w.CanvFocus, Qt::Key_Down);
    QCOMPARE(ligne(), 2);
    QTest::keyClick(w.CanvFocus, Qt::Key_A);
    QTest::keyClick(w.CanvFocus, Qt::Key_Left);
    QCOMPARE(ligne(), 2);
    QCOMPARE(w.TampIndex, 2);
    QCOMPARE(platform::takeBeepCount(), 0);
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    // Called directly, the handler returns false for each code, so the key goes on. Between them,
    // the calls with 30 and 97 move the row from 2 to 1, and 31 moves it back to 2.
    QVERIFY(!w.CanvFocus_KeyDown(30));
    QVERIFY(!w.CanvFocus_KeyDown(97));
    QCOMPARE(ligne(), 1);
    QVERIFY(!w.CanvFocus_KeyDown(31));
    QCOMPARE(ligne(), 2);

    // An edit, then up: "Annuler" keeps it on this account, "Enregistrer" saves it here and moves on.
    w.CheckBoxInclude->setChecked(false);
    platform::Dialogs::queueButton(platform::DialogButton::Cancel);
    QTest::keyClick(w.CanvFocus, Qt::Key_Up);
    QCOMPARE(ligne(), 2);
    QVERIFY(!w.CheckBoxInclude->isChecked());
    platform::Dialogs::queueButton(platform::DialogButton::Action);
    QTest::keyClick(w.CanvFocus, Qt::Key_Up);
    QCOMPARE(ligne(), 1);
    QCOMPARE(w.TampIndex, 1);
    QCOMPARE(lettres(platform::Dialogs::takeRecords()), QStringLiteral("CC"));
    QVERIFY(!m_services.comptes.liste[2].Include);
    QCOMPARE(champs(m_services.comptes.liste[1]), champs(avant[1]));
    QVERIFY(w.CheckBoxInclude->isChecked()); // account 1's own value
}

QM_TEST_MAIN(TestDiagSiModif)
#include "tst_diagsimodif.moc"
