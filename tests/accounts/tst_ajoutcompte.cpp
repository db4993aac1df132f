// Adding an account in the preferences window: the proposed name, the name sheet and the uniqueness
// checks, fresh values or a copy of what the window shows, the numbered POP user, the 1000-account limit,
// and where the window stands afterwards.
#include "accounts/WinNomCpte.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "support/FenetrePrefsTest.h"
#include "support/FeuillesTest.h"
#include "support/ServicesPrefsFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <set>

using namespace qm;
using accounts::WinNomCpte;
using platform::Dialogs::Record;
using prefs::WinPrefs;
using Feuilles = test::Feuilles<WinNomCpte>;

namespace {

using test::noms;
using test::ouvrirPrefs;

// Every value of a record but its identity.
QStringList champs(const AccountRecord& a) {
    // Booleans become "1" or "0" so that a whole record compares as one QStringList, and a failed
    // QCOMPARE prints the field that differs.
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    // Ports, TLS types, mode and message count are printed in decimal, so Perso's 7 messages show
    // as "7" and the fresh or copied count as "-1".
    auto n = [](qint64 v) { return QString::number(v); };
    // The order here must match frais and copiePerso position by position (20 values). Id is left
    // out because the new account gets its own identity, which ajout checks separately through a
    // set.
    return {a.UserCpte,      a.UserEmail,   a.UserNameIn,      a.UserPassIn,   b(a.PassCrypt),
            a.ServerPOP,     n(a.PortIn),   b(a.SecureSLin),   n(a.SSLTypeIn), b(a.Include),
            a.UserNameOut,   a.UserPassOut, a.ServerSMTP,      n(a.PortOut),   b(a.SecureSLout),
            n(a.SSLTypeOut), n(a.ModeSMTP), b(a.AuthentifOut), a.SignaturEm,   n(a.NbMessage)};
}

// Every field that a fresh account would hold as a default is set to something else here (port 995
// rather than 110, TLS on, SMTP filled in, 7 messages). A copy of Perso can therefore be told
// apart from a fresh account in every compared position.
AccountRecord compte(const QString& nom, const QString& user, const QString& server, quint64 id) {
    AccountRecord a;
    a.UserCpte = nom;
    a.UserEmail = QStringLiteral("jean@example.com alias@example.com");
    a.UserNameIn = user;
    a.UserPassIn = QStringLiteral("Secret pass");
    a.ServerPOP = server;
    a.PortIn = 995;
    a.SecureSLin = true;
    a.SSLTypeIn = 5;
    a.UserNameOut = QStringLiteral("out.user");
    a.UserPassOut = QStringLiteral("OutPass");
    a.ServerSMTP = QStringLiteral("smtp.example.com");
    a.PortOut = 465;
    a.SecureSLout = true;
    a.SSLTypeOut = 5;
    a.AuthentifOut = true;
    a.SignaturEm = QStringLiteral("--\nJean");
    a.NbMessage = 7;
    // The ids differ within each set (11 to 16, and 100 + i in limite). This keeps the uniqueness
    // check in ajout meaningful before the new account is added.
    a.Id = id;
    return a;
}

// "base": Perso (shown; jean on pop.example.com), Travail (marie, same server), Club (jean elsewhere).
// "nouveaux": four accounts, two of them named as the proposals 5 and 6 would be.
// "myemail": base and the default user numbered 1 and 2 on the default server, 3 on another.
// "jean1": base and jean1 on Perso's server.
std::vector<AccountRecord> comptes(const QString& jeu) {
    const QString pop = QStringLiteral("pop.example.com");
    // Perso must stay first: the window opens on row 0, and both arrets and the copy rows rely on
    // Perso being the shown account.
    std::vector<AccountRecord> l{
        compte(QStringLiteral("Perso"), QStringLiteral("jean"), pop, 11),
        compte(QStringLiteral("Travail"), QStringLiteral("marie"), pop, 12),
        compte(QStringLiteral("Club"), QStringLiteral("jean"), QStringLiteral("pop.club.example"), 13)};
    // With four accounts the proposal starts at "Nouveau Compte 5". Renaming Club to 5 and adding
    // 6 makes both taken, so the row "proposal skips taken names" expects 7.
    if (jeu == QLatin1String("nouveaux")) {
        l[2].UserCpte = QStringLiteral("Nouveau Compte 5");
        l.push_back(compte(QStringLiteral("Nouveau Compte 6"), QStringLiteral("luc"), pop, 14));
    } else if (jeu == QLatin1String("myemail")) {
        // myemail1 and myemail2 sit on pop.example.com, while A3's myemail3 sits on another
        // server. The matching row therefore expects myemail3: only numbers taken on the same
        // server count.
        l.push_back(compte(QStringLiteral("A1"), QStringLiteral("myemail1"), pop, 14));
        l.push_back(compte(QStringLiteral("A2"), QStringLiteral("myemail2"), pop, 15));
        l.push_back(compte(QStringLiteral("A3"), QStringLiteral("myemail3"),
                           QStringLiteral("pop.other.example"), 16));
    } else if (jeu == QLatin1String("jean1")) {
        // jean1 on Perso's server makes a copy of Perso (user jean) skip to jean2. Club's jean on
        // pop.club.example plays no part.
        l.push_back(compte(QStringLiteral("Autre"), QStringLiteral("jean1"), pop, 14));
    }
    return l;
}

// These are the values, in champs order, that a fresh account must hold: the default address and
// server, port 110 without TLS, an empty outgoing user, password and server on port 25, the
// default signature, and a message count of -1.
QStringList frais(const QString& nom, const QString& user) {
    return {nom,  kEmailDefaut, user, "",  "0", kServeurPopDefaut, "110", "0", "1", "1", "", "", "",
            "25", "0",          "1",  "1", "0", kSignatureDefaut,  "-1"};
}

// These are Perso's values from compte with a new name and user, except that the message count
// goes back to -1 rather than Perso's 7.
QStringList copiePerso(const QString& nom, const QString& user) {
    return {nom,
            "jean@example.com alias@example.com",
            user,
            "Secret pass",
            "0",
            "pop.example.com",
            "995",
            "1",
            "5",
            "1",
            "out.user",
            "OutPass",
            "smtp.example.com",
            "465",
            "1",
            "5",
            "1",
            "1",
            "--\nJean",
            "-1"};
}

// The sheet answers: typed over the proposal (or the proposal kept when empty), then OK; proposal gets
// what the sheet proposed.
void nommer(const QString& saisie, QString* proposition = nullptr) {
    // The answer is registered before PushButtAdd is clicked. cleanup fails if a registered answer
    // is never used or if a sheet opens without one, so register only when the sheet is expected
    // to open.
    Feuilles::quandOuvert([saisie, proposition](WinNomCpte& w) {
        // The proposal is read before anything is typed, so it holds what the sheet offered and
        // not the typed name.
        if (proposition != nullptr) *proposition = w.EditFieldUserCpte->text();
        QCOMPARE(w.PushButtonOk->text(), Localisation::Btn_Creer_Cpte());
        // An empty input leaves the proposal in place. This is why rows with "" expect the
        // proposal itself as the account name.
        if (!saisie.isEmpty()) w.EditFieldUserCpte->setText(saisie);
        w.PushButtonOk->click();
    });
}

} // namespace

class TestAjoutCompte : public QObject {
    Q_OBJECT

    test::ServicesPrefsFaux m_services;

private Q_SLOTS:
    void init() {
        // The services are rebuilt so that accounts added by an earlier test do not carry over.
        m_services = test::ServicesPrefsFaux();
        m_services.comptes.liste = comptes(QStringLiteral("base"));
        Fncts::AffHelpTag = false;
        Fncts::DrapMenu = true;
        // Modifiers are fixed to none so the real keyboard cannot turn an addition into a copy.
        // Tests set their own keys before clicking.
        Fncts::ModificateursPourTests(Qt::NoModifier);
        // The queued answers, the recorded dialogs and the beep count are emptied so each test
        // counts only its own.
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        // The services must be set before ouvrirPrefs so the window loads this account list.
        WinPrefs::SetServices(&m_services);
        Feuilles::demarrer();
    }
    void cleanup() {
        WinPrefs::Detruire();
        WinPrefs::SetServices(nullptr);
        platform::Dialogs::clearQueue();
        platform::Dialogs::setObserver({});
        // std::nullopt puts back the real keyboard for later test files.
        Fncts::ModificateursPourTests(std::nullopt);
        // This fails any test that registered a sheet answer which the addition never reached.
        QCOMPARE(Feuilles::nonUtilisees(), 0);
        QCOMPARE(Feuilles::ouvertesSansAction(), 0);
    }

    void ajout_data();
    void ajout();
    void fenetreApres();
    void copieDeCeQuiEstAffiche();
    void enregistreAvantDeCopier();
    void touchesLuesAvantLesQuestions_data();
    void touchesLuesAvantLesQuestions();
    void arrets_data();
    void arrets();
    void limite_data();
    void limite();
};

void TestAjoutCompte::ajout_data() {
    QTest::addColumn<QString>("jeu");
    QTest::addColumn<int>("touches");
    QTest::addColumn<QString>("saisie"); // "" keeps the proposal
    QTest::addColumn<QString>("proposition");
    QTest::addColumn<QStringList>("nouveau");

    // The modifiers are stored as int in the data column and turned back into
    // Qt::KeyboardModifiers in ajout.
    const int aucune = Qt::NoModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    const int maj = Qt::ShiftModifier;
    auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom); };
    // clang-format off
    r("fresh, proposal kept") << "base" << aucune << "" << "Nouveau Compte 4" << frais("Nouveau Compte 4", "myemail1");
    r("fresh, proposal skips taken names") << "nouveaux" << aucune << "" << "Nouveau Compte 7" << frais("Nouveau Compte 7", "myemail1");
    r("fresh, name typed") << "base" << aucune << "Maison" << "Nouveau Compte 4" << frais("Maison", "myemail1");
    // "perso" is accepted although Perso exists, whereas arrets refuses "Perso": the name check
    // tells case apart.
    r("fresh, name differing in case only") << "base" << aucune << "perso" << "Nouveau Compte 4" << frais("perso", "myemail1");
    // The blanks around a typed name are stored as typed, not trimmed.
    r("fresh, blanks kept") << "base" << aucune << " Maison " << "Nouveau Compte 4" << frais(" Maison ", "myemail1");
    r("fresh, user numbers taken on its server") << "myemail" << aucune << "" << "Nouveau Compte 7" << frais("Nouveau Compte 7", "myemail3");
    // Shift alone does not copy; only Control or Alt do.
    r("Shift gives a fresh account") << "base" << maj << "" << "Nouveau Compte 4" << frais("Nouveau Compte 4", "myemail1");
    r("Control copies") << "base" << ctrl << "Copie" << "Nouveau Compte 4" << copiePerso("Copie", "jean1");
    r("Alt copies") << "base" << alt << "Copie" << "Nouveau Compte 4" << copiePerso("Copie", "jean1");
    r("Control and Alt copy") << "base" << (ctrl | alt) << "Copie" << "Nouveau Compte 4" << copiePerso("Copie", "jean1");
    // jean1 is already taken on Perso's server, so the copy gets jean2. Four accounts move the
    // proposal to 5.
    r("copy, user number taken") << "jean1" << ctrl << "" << "Nouveau Compte 5" << copiePerso("Nouveau Compte 5", "jean2");
    // clang-format on
}

// The new account is appended whole, with its own identity; the others stay as they were. A fresh account
// has the defaults (no TLS until the user chooses it); a copy keeps its addresses without a number.
void TestAjoutCompte::ajout() {
    QFETCH(QString, jeu);
    QFETCH(int, touches);
    QFETCH(QString, saisie);
    QFETCH(QString, proposition);
    QFETCH(QStringList, nouveau);

    m_services.comptes.liste = comptes(jeu);
    // This snapshot is taken before the window opens so the comparison below sees the list as it
    // was loaded.
    const std::vector<AccountRecord> avant = m_services.comptes.liste;
    WinPrefs& w = ouvrirPrefs();
    // The keys are set after opening, because they are read when the button is pressed.
    Fncts::ModificateursPourTests(Qt::KeyboardModifiers(touches));
    QString propose;
    nommer(saisie, &propose);
    w.PushButtAdd->click();

    QCOMPARE(propose, proposition);
    const auto& liste = m_services.comptes.liste;
    QCOMPARE(liste.size(), avant.size() + 1);
    for (size_t i = 0; i < avant.size(); ++i) {
        QCOMPARE(champs(liste[i]), champs(avant[i]));
        QCOMPARE(liste[i].Id, avant[i].Id);
    }
    QCOMPARE(champs(liste.back()), nouveau);
    // The set has as many entries as the list only if no two accounts share an id.
    std::set<quint64> ids;
    for (const AccountRecord& a : liste)
        ids.insert(a.Id);
    QCOMPARE(ids.size(), liste.size());
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    QCOMPARE(platform::takeBeepCount(), 0);
}

// The new account is the popup's last row, selected, shown in the fields and the outgoing buffer, with both
// change marks set; selecting it asked nothing.
void TestAjoutCompte::fenetreApres() {
    WinPrefs& w = ouvrirPrefs();
    nommer(QStringLiteral("Maison"));
    w.PushButtAdd->click();
    // Maison is appended as the last row and becomes the current row and TampIndex. Both change
    // marks are set because a new account holds a password.
    QCOMPARE(noms(w.PopupMenuCompte), QStringList({"Perso", "Travail", "Club", "Maison"}));
    QCOMPARE(w.PopupMenuCompte->currentIndex(), 3);
    QCOMPARE(w.TampIndex, 3);
    QVERIFY(w.DrapCptesChgt);
    QVERIFY(w.DrapPassChgt);
    QCOMPARE(w.EditFieldUserNameIn->text(), QStringLiteral("myemail1"));
    QCOMPARE(w.EditFieldUserEmail->text(), kEmailDefaut);
    QCOMPARE(w.EditFieldUserPassIn->text(), QString());
    QCOMPARE(w.EditFieldServerPOP->text(), kServeurPopDefaut);
    QCOMPARE(w.EditFieldPortIn->text(), QStringLiteral("110"));
    QVERIFY(!w.CheckBoxSSLin->isChecked());
    QCOMPARE(w.WsmtpServer, QString());
    QCOMPARE(w.WsmtpPort, 25);
    QCOMPARE(w.WsmtpSignatur, kSignatureDefaut);
    // Nothing differs from the stored account: leaving it asks nothing.
    QVERIFY(w.DiagSiModif(3));
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());

    // A second one follows it.
    nommer(QString());
    // The proposal is kept, so four accounts give "Nouveau Compte 5". myemail1 is now taken on its
    // server, so the user becomes myemail2.
    w.PushButtAdd->click();
    QCOMPARE(w.PopupMenuCompte->itemText(4), QStringLiteral("Nouveau Compte 5"));
    QCOMPARE(m_services.comptes.liste.back().UserNameIn, QStringLiteral("myemail2"));
    QCOMPARE(w.TampIndex, 4);
}

// A copy takes what the window shows, edits the user chose not to save included: passwords whole, the
// outgoing buffer as edited; an emptied port field gives the default port, with a beep.
void TestAjoutCompte::copieDeCeQuiEstAffiche() {
    WinPrefs& w = ouvrirPrefs();
    // A leading blank, a tab, 120 characters and a trailing blank show that the password is copied
    // whole, neither trimmed nor cut.
    const QString longPass = QStringLiteral(" a\tb ") + QString(120, QLatin1Char('x')) + QStringLiteral("Z ");
    w.EditFieldUserPassIn->setText(longPass);
    // The doubled blank draws a beep from the field, and the copy stores a single blank between
    // the two addresses.
    w.EditFieldUserEmail->setText(QStringLiteral("Jean.Dupont@Exemple.FR  autre@example.com"));
    w.EditFieldPortIn->setText(QString());
    w.WsmtpUserPass = QStringLiteral("Edited Out");
    w.WsmtpSignatur = QStringLiteral("--\nÉdité");
    Fncts::ModificateursPourTests(Qt::ControlModifier);
    // The emptied port makes the edits invalid: "Ne pas enregistrer".
    platform::Dialogs::queueButton(platform::DialogButton::Action);
    nommer(QStringLiteral("Copie"));
    w.PushButtAdd->click();

    // Only the edit check is recorded; the name sheet answered by nommer does not count here.
    QCOMPARE(platform::Dialogs::takeRecords().size(), 1);
    // The address field's (its doubled blank), the emptied port's (it shows 0), the edit check's, and
    // the port's.
    QCOMPARE(platform::takeBeepCount(), 4);
    const AccountRecord& stocke = m_services.comptes.liste[0];
    QCOMPARE(stocke.UserPassIn, QStringLiteral("Secret pass"));
    const AccountRecord& c = m_services.comptes.liste.back();
    QCOMPARE(c.UserPassIn, longPass);
    QCOMPARE(c.UserEmail, QStringLiteral("Jean.Dupont@Exemple.FR autre@example.com"));
    QCOMPARE(c.PortIn, 110);
    QCOMPARE(c.UserPassOut, QStringLiteral("Edited Out"));
    QCOMPARE(c.SignaturEm, QStringLiteral("--\nÉdité"));
    // The user field was not edited, so Perso's jean is numbered jean1 as in the plain copy rows.
    QCOMPARE(c.UserNameIn, QStringLiteral("jean1"));
    QCOMPARE(w.EditFieldUserPassIn->text(), longPass);
    // After the addition the emptied port field shows the default 110.
    QCOMPARE(w.EditFieldPortIn->text(), QStringLiteral("110"));
}

// The edit check runs first: saved edits are in the shown account, and the copy has them too.
void TestAjoutCompte::enregistreAvantDeCopier() {
    WinPrefs& w = ouvrirPrefs();
    w.CheckBoxInclude->setChecked(false);
    Fncts::ModificateursPourTests(Qt::AltModifier);
    QList<int> sheetsUp;
    // For each dialog this records whether the name sheet exists at that moment. The result {0}
    // proves the edit check came, and saved, before the sheet opened.
    platform::Dialogs::setObserver([&](const Record&) { sheetsUp << (WinNomCpte::instance() != nullptr); });
    // Here Action saves the edit, so Include is false both in the stored Perso and in the copy
    // made from it.
    platform::Dialogs::queueButton(platform::DialogButton::Action); // Enregistrer
    nommer(QStringLiteral("Copie"));
    w.PushButtAdd->click();
    QCOMPARE(sheetsUp, QList<int>({0}));
    QVERIFY(!m_services.comptes.liste[0].Include);
    QVERIFY(!m_services.comptes.liste.back().Include);
    QCOMPARE(m_services.comptes.liste.size(), size_t(4));
}

void TestAjoutCompte::touchesLuesAvantLesQuestions_data() {
    QTest::addColumn<int>("aLAppui");
    QTest::addColumn<int>("ensuite");
    QTest::addColumn<bool>("copie");
    // Control is held at the press and released while the sheet is up; the addition is still a
    // copy.
    QTest::newRow("Control let go during the questions")
        << int(Qt::ControlModifier) << int(Qt::NoModifier) << true;
    // No keys are held at the press and Alt is held only while the sheet is up; the addition stays
    // fresh.
    QTest::newRow("Alt held only during the questions")
        << int(Qt::NoModifier) << int(Qt::AltModifier) << false;
}

// Copy or fresh is what the keys said when the button was pressed.
void TestAjoutCompte::touchesLuesAvantLesQuestions() {
    QFETCH(int, aLAppui);
    QFETCH(int, ensuite);
    QFETCH(bool, copie);
    WinPrefs& w = ouvrirPrefs();
    Fncts::ModificateursPourTests(Qt::KeyboardModifiers(aLAppui));
    Feuilles::quandOuvert([ensuite](WinNomCpte& s) {
        // Changing the keys only once the sheet is open shows which reading the addition uses.
        Fncts::ModificateursPourTests(Qt::KeyboardModifiers(ensuite));
        s.PushButtonOk->click();
    });
    w.PushButtAdd->click();
    // jean1 marks a copy of Perso; myemail1 marks a fresh account.
    QCOMPARE(m_services.comptes.liste.back().UserNameIn,
             copie ? QStringLiteral("jean1") : QStringLiteral("myemail1"));
}

void TestAjoutCompte::arrets_data() {
    QTest::addColumn<QString>("cas");
    QTest::addColumn<QString>("nom"); // typed in the sheet; "-" cancels it
    QTest::addColumn<int>("bips");
    QTest::addColumn<QString>("message");
    // Cancel at the edit check gives one beep and the "enregistrer" question, and the sheet never
    // opens.
    QTest::newRow("edit check answered Annuler") << "modifie"
                                                 << "" << 1 << "voulez-vous enregistrer";
    QTest::newRow("sheet cancelled") << ""
                                     << "-" << 0 << "";
    QTest::newRow("name of another account") << ""
                                             << "Travail" << 1 << "n'a pas été créé";
    // The shown account's own name is refused just like any other existing name.
    QTest::newRow("name of the shown account") << ""
                                               << "Perso" << 1 << "n'a pas été créé";
}

// Each ends the addition with nothing changed by it: no account, no row, no mark, the fields as they were.
void TestAjoutCompte::arrets() {
    QFETCH(QString, cas);
    QFETCH(QString, nom);
    QFETCH(int, bips);
    QFETCH(QString, message);
    const std::vector<AccountRecord> avant = m_services.comptes.liste;
    WinPrefs& w = ouvrirPrefs();
    if (cas == QLatin1String("modifie")) {
        // The edit makes the check ask; the queued Cancel answers it.
        w.EditFieldServerPOP->setText(QStringLiteral("pop.edited.example"));
        platform::Dialogs::queueButton(platform::DialogButton::Cancel);
    } else if (nom == QLatin1String("-")) {
        Feuilles::quandOuvert([](WinNomCpte& s) { s.PushButtonAnnul->click(); });
    } else {
        nommer(nom);
    }
    // This is read after the edit so the check below proves the edited text is still shown, not
    // reloaded.
    const QString serveurAffiche = w.EditFieldServerPOP->text();
    w.PushButtAdd->click();

    QCOMPARE(m_services.comptes.liste.size(), avant.size());
    for (size_t i = 0; i < avant.size(); ++i)
        QCOMPARE(champs(m_services.comptes.liste[i]), champs(avant[i]));
    QCOMPARE(noms(w.PopupMenuCompte), QStringList({"Perso", "Travail", "Club"}));
    QCOMPARE(w.PopupMenuCompte->currentIndex(), 0);
    QCOMPARE(w.TampIndex, 0);
    QVERIFY(!w.DrapCptesChgt);
    QVERIFY(!w.DrapPassChgt);
    QCOMPARE(w.EditFieldServerPOP->text(), serveurAffiche);
    QCOMPARE(platform::takeBeepCount(), bips);
    const QList<Record> vus = platform::Dialogs::takeRecords();
    QCOMPARE(vus.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(vus[0].message.message.contains(message), qPrintable(vus[0].message.message));
    // The refusal message offers only an Annuler action, with no cancel or alternate button.
    if (message.contains(QStringLiteral("créé"))) {
        QCOMPARE(vus[0].message.message, Localisation::Txt_Cpte_existe_Pas_cree());
        QCOMPARE(vus[0].message.action, Localisation::Btn_Annuler());
        QVERIFY(vus[0].message.cancel.isEmpty());
        QVERIFY(vus[0].message.alternate.isEmpty());
    }
}

void TestAjoutCompte::limite_data() {
    QTest::addColumn<int>("nombre");
    QTest::addColumn<bool>("ajoute");
    QTest::newRow("999 accounts take one more") << 999 << true;
    QTest::newRow("1000 accounts is the limit") << 1000 << false;
}

void TestAjoutCompte::limite() {
    QFETCH(int, nombre);
    QFETCH(bool, ajoute);
    auto& liste = m_services.comptes.liste;
    // The list is padded from 3 up to nombre. Ids 100 + i start at 103, clear of 11 to 13.
    for (int i = int(liste.size()); i < nombre; ++i)
        liste.push_back(compte(QStringLiteral("C%1").arg(i), QStringLiteral("u%1").arg(i),
                               QStringLiteral("pop.example.com"), quint64(100 + i)));
    WinPrefs& w = ouvrirPrefs();
    // The sheet is expected only below the limit, and an unused answer would fail cleanup.
    if (ajoute) nommer(QString());
    w.PushButtAdd->click();
    QCOMPARE(int(liste.size()), ajoute ? nombre + 1 : nombre);
    if (ajoute) {
        // 999 accounts give the proposal 999 + 1 = "Nouveau Compte 1000".
        QCOMPARE(liste.back().UserCpte, QStringLiteral("Nouveau Compte 1000"));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        return;
    }
    // The refused addition at 1000 accounts expects three beeps.
    test::expectBeeps(3);
    const QList<Record> vus = platform::Dialogs::takeRecords();
    QCOMPARE(vus.size(), 1);
    // The error text is compared whole, including the line break.
    QCOMPARE(vus[0].text, QStringLiteral("Error ! Please contact the authors.\nWinPref, 1000 Accounts max!"));
    // The refused addition leaves no change mark.
    QVERIFY(!w.DrapCptesChgt);
}

QM_TEST_MAIN(TestAjoutCompte)
#include "tst_ajoutcompte.moc"
