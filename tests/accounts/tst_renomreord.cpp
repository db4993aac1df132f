// Renaming the shown account and reordering the accounts from the preferences window: what each changes,
// what each leaves alone, the popup rebuilt on the same account, and the listed messages of the program
// still naming their own accounts afterwards.
#include "accounts/WinNomCpte.h"
#include "accounts/WinReordCpte.h"
#include "app/App.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "store/MessageListModel.h"
#include "store/MessageRecord.h"
#include "support/FenetrePrefsTest.h"
#include "support/FeuillesTest.h"
#include "support/Programme.h"
#include "support/ServicesPrefsFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qm;
using accounts::WinNomCpte;
using accounts::WinReordCpte;
using platform::Dialogs::Record;
using prefs::WinPrefs;
using Noms = test::Feuilles<WinNomCpte>;
using Ordres = test::Feuilles<WinReordCpte>;

using Moves = QList<QPair<int, int>>;

namespace {

using test::noms;
using test::ouvrirPrefs;

// Builds one account whose login, address and passwords all derive from user, so no two accounts
// share them, and NbMessage copies the id. A test can then check that settings stayed with their
// account. For example, compte("Club", "luc", 13) gives UserPassIn "Pass luc", UserPassOut "Out
// luc" and NbMessage 13.
AccountRecord compte(const QString& nom, const QString& user, quint64 id) {
    AccountRecord a;
    a.UserCpte = nom;
    a.UserEmail = user + QStringLiteral("@example.com");
    a.UserNameIn = user;
    a.UserPassIn = QStringLiteral("Pass ") + user;
    a.ServerPOP = QStringLiteral("pop.example.com");
    a.PortIn = 995;
    a.SecureSLin = true;
    a.SSLTypeIn = 5;
    a.UserPassOut = QStringLiteral("Out ") + user;
    a.NbMessage = int(id);
    a.Id = id;
    return a;
}

// Three accounts with ids 11, 12 and 13, in the order Perso, Travail, Club. init stores them in
// the fake services, so row 0 is Perso and row 2 is Club unless a test replaces the list.
std::vector<AccountRecord> trois() {
    return {compte(QStringLiteral("Perso"), QStringLiteral("jean"), 11),
            compte(QStringLiteral("Travail"), QStringLiteral("marie"), 12),
            compte(QStringLiteral("Club"), QStringLiteral("luc"), 13)};
}

// Gives the account names in list order. The overload brought in by test::noms takes the popup
// instead, so the stored order and the shown order can be compared with the same expected list.
QStringList noms(const std::vector<AccountRecord>& liste) {
    QStringList out;
    for (const AccountRecord& a : liste)
        out << a.UserCpte;
    return out;
}

// The order sheet: rows moved as "from to" pairs, then OK (or Annuler when annuler).
void ordonner(const QList<QPair<int, int>>& moves, bool annuler = false) {
    // The moves are captured by value because they run later, when the sheet opens on the button
    // click. They apply in sequence: each takeItem shortens the list before insertItem puts the
    // row at vers. For example, {2, 0} on Perso, Travail, Club gives Club, Perso, Travail.
    Ordres::quandOuvert([moves, annuler](WinReordCpte& s) {
        for (const auto& [de, vers] : moves)
            s.ListBoxUserCpte->insertItem(vers, s.ListBoxUserCpte->takeItem(de));
        (annuler ? s.PushButtonAnnul : s.PushButtonOk)->click();
    });
}

// The name "-" cancels the sheet instead of typing. proposition and legende capture what the sheet
// showed before anything was typed, so the pointers must stay valid until the click that opens the
// sheet.
void nommer(const QString& nom, QString* proposition = nullptr, QString* legende = nullptr) {
    Noms::quandOuvert([nom, proposition, legende](WinNomCpte& s) {
        if (proposition != nullptr) *proposition = s.EditFieldUserCpte->text();
        if (legende != nullptr) *legende = s.PushButtonOk->text();
        if (nom == QLatin1String("-")) {
            s.PushButtonAnnul->click();
            return;
        }
        s.EditFieldUserCpte->setText(nom);
        s.PushButtonOk->click();
    });
}

} // namespace

class TestRenomReord : public QObject {
    Q_OBJECT

    test::ServicesPrefsFaux m_services;
    // The scratch folder lives as long as the test object, so the folders set once in initTestCase
    // stay valid for every test function.
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() { test::useScratchFolders(m_home.path()); }
    // Each test starts from the three accounts in fresh services. The dialog answer queue, the
    // dialog records and the beep count are emptied, so later counts cover only this test, and
    // both sheet watchers are started before any button is clicked.
    void init() {
        m_services = test::ServicesPrefsFaux();
        m_services.comptes.liste = trois();
        Fncts::AffHelpTag = false;
        Fncts::DrapMenu = true;
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        WinPrefs::SetServices(&m_services);
        Noms::demarrer();
        Ordres::demarrer();
    }
    // The window is destroyed while its services are still set. Then all four sheet counts must be
    // zero, so a queued handler never used, or a sheet opened without a handler acting, fails the
    // test.
    void cleanup() {
        WinPrefs::Detruire();
        WinPrefs::SetServices(nullptr);
        platform::Dialogs::clearQueue();
        QCOMPARE(Noms::nonUtilisees(), 0);
        QCOMPARE(Noms::ouvertesSansAction(), 0);
        QCOMPARE(Ordres::nonUtilisees(), 0);
        QCOMPARE(Ordres::ouvertesSansAction(), 0);
    }

    void renommer_data();
    void renommer();
    void renommerGardeLesModifications();
    void compteAfficheDiscordant();
    void reordonner_data();
    void reordonner();
    void reordonnerVerifieLeCompteAffiche_data();
    void reordonnerVerifieLeCompteAffiche();
    void listeDuProgrammeApresRenommerEtReordonner();
};

// montre is the account shown when the rename starts, apres is the expected name list, and refus
// expects a refusal dialog. Only an exact match with another account refuses: "club" beside "Club"
// is accepted, while "Club" for Travail gives one beep, one dialog and unchanged names.
void TestRenomReord::renommer_data() {
    QTest::addColumn<int>("montre");
    QTest::addColumn<QString>("saisie"); // "-" cancels the sheet
    QTest::addColumn<QStringList>("apres");
    QTest::addColumn<int>("bips");
    QTest::addColumn<bool>("refus");
    // clang-format off
    QTest::newRow("new name") << 1 << "Bureau" << QStringList{"Perso", "Bureau", "Club"} << 0 << false;
    QTest::newRow("first account") << 0 << "Maison" << QStringList{"Maison", "Travail", "Club"} << 0 << false;
    QTest::newRow("its own name again") << 1 << "Travail" << QStringList{"Perso", "Travail", "Club"} << 0 << false;
    QTest::newRow("its own name in another case") << 1 << "TRAVAIL" << QStringList{"Perso", "TRAVAIL", "Club"} << 0 << false;
    QTest::newRow("another's name in another case") << 1 << "club" << QStringList{"Perso", "club", "Club"} << 0 << false;
    QTest::newRow("blanks kept") << 2 << " Club 2 " << QStringList{"Perso", "Travail", " Club 2 "} << 0 << false;
    QTest::newRow("another account's name") << 1 << "Club" << QStringList{"Perso", "Travail", "Club"} << 1 << true;
    QTest::newRow("sheet cancelled") << 1 << "-" << QStringList{"Perso", "Travail", "Club"} << 0 << false;
    // clang-format on
}

// Only the name changes: the account keeps its place, settings and identity; the popup shows the names
// again with the same account selected; neither change mark is set.
void TestRenomReord::renommer() {
    QFETCH(int, montre);
    QFETCH(QString, saisie);
    QFETCH(QStringList, apres);
    QFETCH(int, bips);
    QFETCH(bool, refus);
    // This copy keeps the accounts as they were, to compare ids, passwords and counts after the
    // rename.
    const std::vector<AccountRecord> avant = m_services.comptes.liste;
    WinPrefs& w = ouvrirPrefs(montre);
    QString proposition, legende;
    // The handler must be queued before the click, because the sheet opens during the click.
    nommer(saisie, &proposition, &legende);
    w.PushButtRenom->click();

    // The sheet proposes the shown account's current name, taken from the list before the change.
    QCOMPARE(proposition, avant[size_t(montre)].UserCpte);
    QCOMPARE(legende, Localisation::Btn_Renomm_Cpte());
    QCOMPARE(noms(m_services.comptes.liste), apres);
    QCOMPARE(noms(w.PopupMenuCompte), apres);
    QCOMPARE(w.PopupMenuCompte->currentIndex(), montre);
    // TampIndex, the window's record of the shown row, must still agree with the popup after the
    // popup is rebuilt.
    QCOMPARE(w.TampIndex, montre);
    for (size_t i = 0; i < avant.size(); ++i) {
        QCOMPARE(m_services.comptes.liste[i].Id, avant[i].Id);
        QCOMPARE(m_services.comptes.liste[i].UserPassIn, avant[i].UserPassIn);
        QCOMPARE(m_services.comptes.liste[i].NbMessage, avant[i].NbMessage);
    }
    QVERIFY(!w.DrapCptesChgt);
    QVERIFY(!w.DrapPassChgt);
    QCOMPARE(platform::takeBeepCount(), bips);
    const QList<Record> vus = platform::Dialogs::takeRecords();
    QCOMPARE(vus.size(), refus ? 1 : 0);
    // A refusal offers a single Annuler action, with no cancel or alternate button.
    if (refus) {
        QCOMPARE(vus[0].message.message, Localisation::Txt_Cpte_existe_Pas_renomme());
        QCOMPARE(vus[0].message.action, Localisation::Btn_Annuler());
        QVERIFY(vus[0].message.cancel.isEmpty());
        QVERIFY(vus[0].message.alternate.isEmpty());
    }
}

// Unchecked edits in the fields stay there, for the same account, and nothing asks about them.
void TestRenomReord::renommerGardeLesModifications() {
    // The server field is edited but not checked, so the stored account still holds
    // pop.example.com. The rename must neither ask about that edit nor drop it, and the fields
    // must stay on Club, whose login is luc.
    WinPrefs& w = ouvrirPrefs(2);
    w.EditFieldServerPOP->setText(QStringLiteral("pop.edited.example"));
    nommer(QStringLiteral("Club 2"));
    w.PushButtRenom->click();
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    QCOMPARE(w.EditFieldServerPOP->text(), QStringLiteral("pop.edited.example"));
    QCOMPARE(m_services.comptes.liste[2].ServerPOP, QStringLiteral("pop.example.com"));
    QCOMPARE(w.TampIndex, 2);
    QCOMPARE(w.EditFieldUserNameIn->text(), QStringLiteral("luc"));
}

// A popup found on another row than the account shown is reported, put back on the shown account, and
// the step acts on the shown account, whose fields are on screen.
void TestRenomReord::compteAfficheDiscordant() {
    WinPrefs& w = ouvrirPrefs(0);
    // Blocking the popup's signals moves it to row 2 without the window switching accounts.
    // TampIndex stays 0, and that mismatch is what the rename step reports.
    const QSignalBlocker bloque(w.PopupMenuCompte);
    w.PopupMenuCompte->setCurrentIndex(2);
    QString proposition;
    nommer(QStringLiteral("Maison"), &proposition);
    w.PushButtRenom->click();
    const QList<Record> vus = platform::Dialogs::takeRecords();
    QCOMPARE(vus.size(), 1);
    QCOMPARE(vus[0].text, QStringLiteral("Error ! Please contact the authors.\nShould be =\nTampIndex = 0\n"
                                         "PopupMenuCompte.SelectedRowIndex = 2"));
    // The proposed name Perso shows that the step used TampIndex 0, not the popup's row 2. The
    // renamed account is therefore Perso.
    QCOMPARE(proposition, QStringLiteral("Perso"));
    QCOMPARE(noms(m_services.comptes.liste), QStringList({"Maison", "Travail", "Club"}));
    QCOMPARE(w.PopupMenuCompte->currentIndex(), 0);
    QCOMPARE(w.TampIndex, 0);
}

// ligne is where the shown account ends up, and marques expects both change marks. For example,
// {0, 2} then {2, 0} goes through Travail, Club, Perso and back to Perso, Travail, Club, so no
// mark is set even though rows moved.
void TestRenomReord::reordonner_data() {
    QTest::addColumn<int>("montre");
    QTest::addColumn<Moves>("moves");
    QTest::addColumn<bool>("annuler");
    QTest::addColumn<QStringList>("apres");
    QTest::addColumn<int>("ligne"); // the shown account's row afterwards
    QTest::addColumn<bool>("marques");
    using M = Moves;
    // clang-format off
    QTest::newRow("shown account to the top") << 2 << M{{2, 0}} << false << QStringList{"Club", "Perso", "Travail"} << 0 << true;
    QTest::newRow("shown account to the bottom") << 0 << M{{0, 2}} << false << QStringList{"Travail", "Club", "Perso"} << 2 << true;
    QTest::newRow("others moved, shown stays first") << 0 << M{{2, 1}} << false << QStringList{"Perso", "Club", "Travail"} << 0 << true;
    QTest::newRow("others moved around the shown one") << 1 << M{{2, 0}} << false << QStringList{"Club", "Perso", "Travail"} << 2 << true;
    QTest::newRow("OK without a move") << 1 << M{} << false << QStringList{"Perso", "Travail", "Club"} << 1 << false;
    QTest::newRow("moved and moved back") << 1 << M{{0, 2}, {2, 0}} << false << QStringList{"Perso", "Travail", "Club"} << 1 << false;
    QTest::newRow("Annuler after a move") << 1 << M{{2, 0}} << true << QStringList{"Perso", "Travail", "Club"} << 1 << false;
    // clang-format on
}

// The popup shows the names in the new order with the same account selected at its row, the fields
// showing that account; both marks are set, and only when an account moved.
void TestRenomReord::reordonner() {
    QFETCH(int, montre);
    QFETCH(Moves, moves);
    QFETCH(bool, annuler);
    QFETCH(QStringList, apres);
    QFETCH(int, ligne);
    QFETCH(bool, marques);
    WinPrefs& w = ouvrirPrefs(montre);
    // Each account has a distinct login, so the login on screen identifies the shown account
    // before and after the move.
    const QString user = w.EditFieldUserNameIn->text();
    ordonner(moves, annuler);
    w.PushButtReord->click();

    QCOMPARE(noms(m_services.comptes.liste), apres);
    QCOMPARE(noms(w.PopupMenuCompte), apres);
    QCOMPARE(w.PopupMenuCompte->currentIndex(), ligne);
    QCOMPARE(w.TampIndex, ligne);
    QCOMPARE(w.EditFieldUserNameIn->text(), user);
    // The stored account at the new row is the one the fields show, not whichever account took the
    // old row.
    QCOMPARE(m_services.comptes.liste[size_t(ligne)].UserNameIn, user);
    QCOMPARE(w.DrapCptesChgt, marques);
    QCOMPARE(w.DrapPassChgt, marques);
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
}

// reponse becomes the DialogButton queued as the answer to the single question the reorder asks,
// with each row naming the button it stands for. ecrit expects the edited server to be written
// into the shown account.
void TestRenomReord::reordonnerVerifieLeCompteAffiche_data() {
    QTest::addColumn<int>("montre");
    QTest::addColumn<int>("de");
    QTest::addColumn<int>("vers");
    QTest::addColumn<int>("reponse");
    QTest::addColumn<int>("ligne");
    QTest::addColumn<QString>("serveur"); // shown afterwards
    QTest::addColumn<bool>("ecrit");
    // clang-format off
    QTest::newRow("shown moved, Enregistrer") << 2 << 2 << 0 << 1 << 0 << "pop.edited.example" << true;
    QTest::newRow("shown moved, Ne pas enregistrer") << 2 << 2 << 0 << 3 << 0 << "pop.example.com" << false;
    QTest::newRow("shown moved, Annuler keeps the edits") << 2 << 2 << 0 << 2 << 0 << "pop.edited.example" << false;
    QTest::newRow("shown stays first, Enregistrer") << 0 << 2 << 1 << 1 << 0 << "pop.edited.example" << true;
    // clang-format on
}

// Edits still unchecked in the fields are checked against the shown account at its new place, and only
// that account gets them.
void TestRenomReord::reordonnerVerifieLeCompteAffiche() {
    QFETCH(int, montre);
    QFETCH(int, de);
    QFETCH(int, vers);
    QFETCH(int, reponse);
    QFETCH(int, ligne);
    QFETCH(QString, serveur);
    QFETCH(bool, ecrit);
    WinPrefs& w = ouvrirPrefs(montre);
    // The id and name are read before the reorder, because the account's row changes.
    const quint64 id = m_services.comptes.liste[size_t(montre)].Id;
    const QString nom = m_services.comptes.liste[size_t(montre)].UserCpte;
    w.EditFieldServerPOP->setText(QStringLiteral("pop.edited.example"));
    ordonner({{de, vers}});
    // The answer is queued before the click, because the question is asked during the reorder.
    platform::Dialogs::queueButton(platform::DialogButton(reponse));
    w.PushButtReord->click();

    const QList<Record> vus = platform::Dialogs::takeRecords();
    QCOMPARE(vus.size(), 1);
    // The question names the shown account between curly quotes, so the user knows which account's
    // edits are meant.
    QVERIFY2(vus[0].message.message.contains(QStringLiteral("“") + nom + QStringLiteral("”")),
             qPrintable(vus[0].message.message));
    QCOMPARE(w.TampIndex, ligne);
    QCOMPARE(w.PopupMenuCompte->currentIndex(), ligne);
    QCOMPARE(w.EditFieldServerPOP->text(), serveur);
    // The account is matched by id, not by row, so only the shown account may hold the edited
    // server, and only when the answer saved it.
    for (const AccountRecord& a : m_services.comptes.liste)
        QCOMPARE(a.ServerPOP, a.Id == id && ecrit ? QStringLiteral("pop.edited.example")
                                                  : QStringLiteral("pop.example.com"));
    QCOMPARE(m_services.comptes.liste[size_t(ligne)].Id, id);
}

// The whole program: messages listed before a rename and a reorder still name their own accounts, by
// name and by place, and the account each row points at is the one it was fetched for.
void TestRenomReord::listeDuProgrammeApresRenommerEtReordonner() {
    // With no fake services set, the window works on the running program's own accounts and
    // message list.
    WinPrefs::SetServices(nullptr);
    test::runProgramOnce([](App&, WinMain& m) {
        Accounts& comptes = m.State.Comptes;
        // The program's accounts are replaced with the three test accounts, so names and ids are
        // known.
        comptes.clear();
        for (const AccountRecord& a : trois())
            comptes.append(a);
        MessageListModel& liste = m.State.Liste;
        liste.clear();
        // Two messages per account, listed in account order.
        for (int i = 0; i < comptes.size(); ++i)
            for (int n = 0; n < 2; ++n) {
                MessageRecord r;
                r.ID = n + 1;
                r.CompteId = comptes[i].Id;
                r.De = comptes[i].UserNameIn;
                liste.append(r);
            }
        // Messages are listed two per account in order, so rows 4 and 5 belong to Club before any
        // change.
        QCOMPARE(liste.cell(4, ColCpte), QStringLiteral("Club"));

        WinPrefs& w = WinPrefs::instance();
        w.PopupMenuCompte->setCurrentIndex(1);
        platform::Dialogs::takeRecords();
        // Travail becomes Bureau, then Club moves to the top, giving Club, Perso, Bureau. The
        // shown Bureau then sits at row 2.
        nommer(QStringLiteral("Bureau"));
        w.PushButtRenom->click();
        ordonner({{2, 0}});
        w.PushButtReord->click();
        QCOMPARE(noms(w.PopupMenuCompte), QStringList({"Club", "Perso", "Bureau"}));
        QCOMPARE(w.TampIndex, 2);
        // The window is closed before the list is read, so the rows are checked as the program
        // holds them afterwards.
        WinPrefs::Detruire();

        // The rows follow their accounts into the new order, numbered again, as the purge reads them.
        const QStringList nomsAttendus{"Club", "Club", "Perso", "Perso", "Bureau", "Bureau"};
        // ColCpteIdx holds the account's row as text. After the reorder, Club's messages point at
        // row 0 and Bureau's at row 2.
        const QStringList places{"0", "0", "1", "1", "2", "2"};
        QCOMPARE(liste.rowCount(), 6);
        for (int row = 0; row < liste.rowCount(); ++row) {
            QCOMPARE(liste.cell(row, ColCpte), nomsAttendus[row]);
            QCOMPARE(liste.cell(row, ColCpteIdx), places[row]);
            // Looking up the account at that row must give the account the message was listed for,
            // both by id and by login.
            const AccountRecord& a = comptes[liste.cell(row, ColCpteIdx).toInt()];
            QCOMPARE(a.Id, liste.record(row)->CompteId);
            QCOMPARE(a.UserNameIn, liste.record(row)->De);
            // The messages are numbered 1 to 6 again, in their new order.
            QCOMPARE(liste.record(row)->No, row + 1);
        }
        // The list is emptied before the program run ends.
        liste.clear();
    });
}

QM_TEST_MAIN(TestRenomReord)
#include "tst_renomreord.moc"
