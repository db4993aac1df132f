/*
 * Unit tests for the account record helpers (socket type and port checks, settings comparison and
 * copy, incoming-side validation, address cleanup) and for the Accounts list with its effect on a
 * message list model. Two fixtures feed most rows: rempli() builds one fully set account, and
 * changements() maps each field name to a change of that field. The data-driven slots use each key
 * of that map as a row and apply its change to a copy of rempli(). The rows then check which
 * helper sees the difference and which fields survive a copy or a write-back.
 */
#include "support/FenetrePrefsTest.h"
#include "support/TestSupport.h"

#include "store/AccountRecord.h"
#include "store/MessageListModel.h"
#include "store/MessageRecord.h"

#include <QMap>
#include <functional>
#include <map>

using namespace qm;

namespace {

// An account with every field set, none at its default, and valid to save.
AccountRecord rempli() {
    AccountRecord a;
    a.UserCpte = QStringLiteral("Perso");
    a.UserEmail = QStringLiteral("jean@example.com alias@example.com");
    a.UserNameIn = QStringLiteral("jean");
    a.UserPassIn = QStringLiteral("Secret pass");
    a.PassCrypt = true;
    a.ServerPOP = QStringLiteral("pop.example.com");
    a.PortIn = 995;
    a.SecureSLin = true;
    // SSLTypeIn 5 and SSLTypeOut 4 are among the values vrifSockType keeps for ssl (1, 3, 4, 5),
    // ModeSMTP 0 is a kept mode, and ports 995 and 465 lie in 1..65535, so the helpers leave the
    // fixture unchanged.
    a.SSLTypeIn = 5;
    a.Include = false;
    a.UserNameOut = QStringLiteral("out.user");
    a.UserPassOut = QStringLiteral("OutPass");
    a.ServerSMTP = QStringLiteral("smtp.example.com");
    a.PortOut = 465;
    a.SecureSLout = true;
    a.SSLTypeOut = 4;
    a.ModeSMTP = 0;
    a.AuthentifOut = true;
    a.SignaturEm = QStringLiteral("--\nJean");
    a.NbMessage = 7;
    a.Id = 11;
    return a;
}

// Every field of the record, each with a change of its value. The structured binding below stops
// compiling when a field is added, so that it is added here, and so checked against the shared lists.
const std::map<QString, std::function<void(AccountRecord&)>>& changements() {
    // Several changes alter only letter case (UserNameIn, UserPassIn, ServerPOP, ServerSMTP) or
    // append one blank or newline. The reglages rows therefore require MemesReglages to treat case
    // and trailing whitespace as real differences.
    static const std::map<QString, std::function<void(AccountRecord&)>> m{
        {"UserCpte", [](AccountRecord& a) { a.UserCpte += 'x'; }},
        {"UserEmail", [](AccountRecord& a) { a.UserEmail = QStringLiteral("autre@example.com"); }},
        {"UserNameIn", [](AccountRecord& a) { a.UserNameIn = QStringLiteral("Jean"); }},
        {"UserPassIn", [](AccountRecord& a) { a.UserPassIn = QStringLiteral("secret pass"); }},
        {"PassCrypt", [](AccountRecord& a) { a.PassCrypt = !a.PassCrypt; }},
        {"ServerPOP", [](AccountRecord& a) { a.ServerPOP = QStringLiteral("POP.example.com"); }},
        {"PortIn", [](AccountRecord& a) { a.PortIn = 110; }},
        {"SecureSLin", [](AccountRecord& a) { a.SecureSLin = !a.SecureSLin; }},
        {"SSLTypeIn", [](AccountRecord& a) { a.SSLTypeIn = 1; }},
        {"Include", [](AccountRecord& a) { a.Include = !a.Include; }},
        {"UserNameOut", [](AccountRecord& a) { a.UserNameOut += 'x'; }},
        {"UserPassOut", [](AccountRecord& a) { a.UserPassOut += ' '; }},
        {"ServerSMTP", [](AccountRecord& a) { a.ServerSMTP = QStringLiteral("SMTP.example.com"); }},
        {"PortOut", [](AccountRecord& a) { a.PortOut = 587; }},
        {"SecureSLout", [](AccountRecord& a) { a.SecureSLout = !a.SecureSLout; }},
        {"SSLTypeOut", [](AccountRecord& a) { a.SSLTypeOut = 1; }},
        {"ModeSMTP", [](AccountRecord& a) { a.ModeSMTP = 1; }},
        {"AuthentifOut", [](AccountRecord& a) { a.AuthentifOut = !a.AuthentifOut; }},
        {"SignaturEm", [](AccountRecord& a) { a.SignaturEm += QStringLiteral("\n"); }},
        {"NbMessage", [](AccountRecord& a) { a.NbMessage = -1; }},
        {"Id", [](AccountRecord& a) { a.Id = 12; }},
    };
    // Binding exactly 21 names to a temporary AccountRecord compiles only while the record has 21
    // non-static data members, the same count reglages_data checks on the map.
    [[maybe_unused]] const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                                  f18, f19, f20, f21] = AccountRecord();
    // ReglagesEdites must yield 18 elements: the 21 fields minus the three kept out of editing
    // (UserCpte, NbMessage, Id), the list gardes holds in reglages_data.
    static_assert(std::tuple_size_v<decltype(ReglagesEdites(std::declval<AccountRecord&>()))> == 18);
    return m;
}

} // namespace

// Qt Test class: each slot ending in _data fills a row table, and the slot of the same name
// without it runs once per row, reading the columns with QFETCH.
class TestAccountRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With ssl set, only 1, 3, 4 and 5 survive and anything else becomes 1; without ssl, only 0
    // and 1 survive. For example, 4 with ssl stays 4, while 2 without ssl gives 1.
    void vrifSockType_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<int>("expected");
        for (qint64 v : {-1, 0, 2, 6, 32767, 65537})
            QTest::addRow("ssl %lld", v) << v << true << 1;
        for (qint64 v : {1, 3, 4, 5})
            QTest::addRow("ssl kept %lld", v) << v << true << int(v);
        for (qint64 v : {-1, 2, 5})
            QTest::addRow("mode %lld", v) << v << false << 1;
        for (qint64 v : {0, 1})
            QTest::addRow("mode kept %lld", v) << v << false << int(v);
    }
    void vrifSockType() {
        QFETCH(qint64, value);
        QFETCH(bool, ssl);
        QFETCH(int, expected);
        QCOMPARE(VrifSockType(value, ssl), expected);
    }

    // Ports from 1 to 65535 come back unchanged, and any other value gives the fallback. The 40000
    // row shows that no signed 16-bit limit applies.
    void vrifPort_data() {
        QTest::addColumn<qint64>("port");
        QTest::addColumn<int>("expected");
        QTest::newRow("negative") << qint64(-5) << 110;
        QTest::newRow("zero") << qint64(0) << 110;
        QTest::newRow("one") << qint64(1) << 1;
        QTest::newRow("pop3s") << qint64(995) << 995;
        QTest::newRow("above 32767") << qint64(40000) << 40000;
        QTest::newRow("highest") << qint64(65535) << 65535;
        QTest::newRow("beyond") << qint64(65536) << 110;
    }
    void vrifPort() {
        QFETCH(qint64, port);
        QFETCH(int, expected);
        // The second argument, 110, is the fallback the negative, zero and 65536 rows expect.
        QCOMPARE(VrifPort(port, 110), expected);
    }

    void reglages_data() {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<bool>("edite");       // compared, and copied back
        QTest::addColumn<bool>("identifiant"); // its change asks for the passwords to be written again
        // Checked here as well, so a field missing from the map fails before any row is built.
        QCOMPARE(changements().size(), size_t(21));
        const QStringList identifiants{"UserNameIn",  "ServerPOP",  "UserPassIn",
                                       "UserNameOut", "ServerSMTP", "UserPassOut"};
        const QStringList gardes{"UserCpte", "NbMessage", "Id"};
        // One row per map key, in the map's alphabetical order; edited is true for the 18 fields
        // outside gardes.
        for (const auto& [champ, changer] : changements())
            QTest::newRow(qPrintable(champ))
                << champ << !gardes.contains(champ) << identifiants.contains(champ);
    }
    // One field changed alone: the edited ones make the account differ and reach it on a write-back;
    // the name, the count and the identity neither count as a change nor move.
    void reglages() {
        QFETCH(QString, champ);
        QFETCH(bool, edite);
        QFETCH(bool, identifiant);
        const AccountRecord avant = rempli();
        AccountRecord vu = avant;
        changements().at(champ)(vu);
        // Guards against a change that leaves the record equal, which would let the following
        // comparisons pass without testing anything.
        QVERIFY(test::champs(vu) != test::champs(avant));

        // Both argument orders are checked so that the comparison must be symmetric.
        QCOMPARE(MemesReglages(vu, avant), !edite);
        QCOMPARE(MemesReglages(avant, vu), !edite);
        // Only the six server, user and password fields count as identifiers; for example,
        // changing PortIn leaves MemesIdentifiants true.
        QCOMPARE(MemesIdentifiants(vu, avant), !identifiant);

        AccountRecord copie = avant;
        CopierReglages(copie, vu);
        // CopierReglages must carry over exactly the edited fields; for the three guarded ones the
        // copy stays equal to the original.
        QCOMPARE(test::champs(copie), test::champs(edite ? vu : avant));

        Accounts comptes;
        comptes.append(avant);
        // The record is read back after append because append assigns the Id that writeBack is
        // later matched against.
        const AccountRecord stocke = comptes[0];
        // In the Id row the submitted Id is one above the stored one, so the check that Id does
        // not move is real; in every other row only the changed field differs.
        vu.Id = stocke.Id + (champ == QLatin1String("Id") ? 1 : 0);
        comptes.writeBack(0, vu);
        QVERIFY(MemesReglages(comptes[0], vu));
        QCOMPARE(comptes[0].UserCpte, stocke.UserCpte);
        QCOMPARE(comptes[0].NbMessage, stocke.NbMessage);
        QCOMPARE(comptes[0].Id, stocke.Id);
    }

    // With a 21-character suite repeated 13 times (273) after a 12-character domain, fin is 285
    // long. adresses(300) therefore gives the first name 15 letters, and 301 gives 16, around the
    // 300-character limit.
    void entrantValide_data() {
        // Fourteen well-formed addresses, the first one's name long enough for the length asked.
        const auto adresses = [](int longueur) {
            const QString suite = QStringLiteral(" abcdefgh@example.com").repeated(13);
            const QString fin = QStringLiteral("@example.com") + suite;
            return QString(longueur - fin.size(), QLatin1Char('a')) + fin;
        };
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<bool>("valide");
        // clang-format off
        QTest::newRow("as stored") << "" << "" << true;
        QTest::newRow("one address") << "UserEmail" << "jean@example.com" << true;
        QTest::newRow("capital letters") << "UserEmail" << "Jean.Dupont@Exemple.FR" << true;
        QTest::newRow("no addresses") << "UserEmail" << "" << false;
        QTest::newRow("no domain dot") << "UserEmail" << "jean@example" << false;
        QTest::newRow("joined by a comma") << "UserEmail" << "jean@example.com,alias@example.com" << false;
        QTest::newRow("300 characters") << "UserEmail" << adresses(300) << true;
        QTest::newRow("301 characters") << "UserEmail" << adresses(301) << false;
        QTest::newRow("no user") << "UserNameIn" << "" << false;
        QTest::newRow("no password") << "UserPassIn" << "" << false;
        QTest::newRow("blank password") << "UserPassIn" << " " << true;
        QTest::newRow("no server") << "ServerPOP" << "" << false;
        // "Emptied" means the form field was cleared, which reaches the record as 0; the same
        // holds for SSLTypeIn below.
        QTest::newRow("port emptied") << "PortIn" << "0" << false;
        QTest::newRow("port 1") << "PortIn" << "1" << true;
        QTest::newRow("port 65535") << "PortIn" << "65535" << true;
        QTest::newRow("port 65536") << "PortIn" << "65536" << false;
        QTest::newRow("type emptied") << "SSLTypeIn" << "0" << false;
        QTest::newRow("type 1") << "SSLTypeIn" << "1" << true;
        // None of the outgoing fields affects EntrantValide, even empty or with port 0.
        QTest::newRow("no outgoing server") << "ServerSMTP" << "" << true;
        QTest::newRow("no outgoing user") << "UserNameOut" << "" << true;
        QTest::newRow("no outgoing password") << "UserPassOut" << "" << true;
        QTest::newRow("outgoing port 0") << "PortOut" << "0" << true;
        // clang-format on
    }
    // The incoming half is what a save needs whole; the outgoing half is checked where it is edited.
    void entrantValide() {
        QFETCH(QString, champ);
        QFETCH(QString, valeur);
        QFETCH(bool, valide);
        AccountRecord a = rempli();
        // The setters capture a and valeur by reference. The numeric fields go through toInt,
        // which yields 0 for text that is not a number.
        const std::map<QString, std::function<void()>> mettre{
            {"", [] {}},
            {"UserEmail", [&] { a.UserEmail = valeur; }},
            {"UserNameIn", [&] { a.UserNameIn = valeur; }},
            {"UserPassIn", [&] { a.UserPassIn = valeur; }},
            {"ServerPOP", [&] { a.ServerPOP = valeur; }},
            {"PortIn", [&] { a.PortIn = valeur.toInt(); }},
            {"SSLTypeIn", [&] { a.SSLTypeIn = valeur.toInt(); }},
            {"ServerSMTP", [&] { a.ServerSMTP = valeur; }},
            {"UserNameOut", [&] { a.UserNameOut = valeur; }},
            {"UserPassOut", [&] { a.UserPassOut = valeur; }},
            {"PortOut", [&] { a.PortOut = valeur.toInt(); }},
        };
        // at() throws for a field name missing from the map, so a mistyped row fails instead of
        // silently testing the untouched fixture.
        mettre.at(champ)();
        QCOMPARE(EntrantValide(a), valide);
    }

    void nettoyerAdresses_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("kept") << "a@example.com b@example.org"
                              << "a@example.com b@example.org";
        QTest::newRow("blanks at the ends and doubled") << "  a@example.com   b@example.org "
                                                        << "a@example.com b@example.org";
        // CR, LF and the control character leave nothing behind. The \x01 inside "exam ple" is
        // dropped rather than turned into a blank, since the result reads "example".
        QTest::newRow("line end and control removed") << "a@example.com\r\n b@exam\x01ple.org"
                                                      << "a@example.com b@example.org";
        // No length limit applies here, unlike the 300 characters EntrantValide allows.
        QTest::newRow("never cut") << QString(400, 'a') << QString(400, 'a');
    }
    void nettoyerAdresses() {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        QCOMPARE(NettoyerAdresses(texte), attendu);
    }

    // The account operations keep each account's identity, count and name where they must.
    void operations() {
        Accounts accounts;
        AccountRecord a = DefaultAccount();
        a.UserCpte = "A";
        AccountRecord b = DefaultAccount();
        b.UserCpte = "B";
        // append returns the index of the new account.
        QCOMPARE(accounts.append(a), 0);
        QCOMPARE(accounts.append(b), 1);
        const quint64 idA = accounts[0].Id;
        const quint64 idB = accounts[1].Id;
        // Each appended account gets a nonzero Id distinct from the others.
        QVERIFY(idA != 0 && idB != 0 && idA != idB);

        accounts.swap(0, 1);
        // After the swap, A (idA) sits at index 1 and B at index 0, so records move together with
        // their Ids.
        QCOMPARE(accounts.indexOfId(idA), 1);
        QCOMPARE(accounts.indexOfName("B"), 0);

        accounts.setMessageCount(0, 7);
        accounts[0].UserPassIn = "secret";
        AccountRecord edited = accounts[0];
        edited.UserCpte = "ignored";
        edited.NbMessage = -1;
        edited.Id = 999;
        edited.PortIn = 995;
        // writeBack takes the settings (PortIn 995) but keeps the stored name, the count of 7 set
        // above and the Id.
        accounts.writeBack(0, edited);
        QCOMPARE(accounts[0].UserCpte, QStringLiteral("B"));
        QCOMPARE(accounts[0].NbMessage, 7);
        QCOMPARE(accounts[0].Id, idB);
        QCOMPARE(accounts[0].PortIn, 995);

        accounts.rename(0, "B2");
        QCOMPARE(accounts[0].UserCpte, QStringLiteral("B2"));
        // Index 1 holds A after the swap, so its Id is no longer found.
        accounts.remove(1);
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.indexOfId(idA), -1);

        // Resetting restores the default settings, name included, while keeping the message count
        // and the Id.
        accounts.resetToDefaults(0);
        QCOMPARE(accounts[0].UserCpte, QStringLiteral("Compte par défaut"));
        QCOMPARE(accounts[0].PortIn, 110);
        QVERIFY(accounts[0].UserPassIn.isEmpty());
        QCOMPARE(accounts[0].NbMessage, 7);
        QCOMPARE(accounts[0].Id, idB);

        // Ids are never reused, even after a removal.
        QVERIFY(accounts[accounts.append(a)].Id > idB);
        accounts[0].UserPassOut = "x";
        // Clears the stored passwords; the check below covers the outgoing one set just before.
        accounts.erasePasswords();
        QVERIFY(accounts[0].UserPassOut.isEmpty());
    }

    // The record at from is taken out and reinserted at to. For example, 1 to 3 removes B from
    // ABCDE (ACDE) and inserts it at 3, giving ACDBE. Moving onto itself still reports true, while
    // any index outside 0..4 returns false and changes nothing.
    void move_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order"); // names after the move; the accounts start as "ABCDE"
        QTest::addColumn<bool>("moved");
        QTest::newRow("last to the top") << 4 << 0 << "EABCD" << true;
        QTest::newRow("first to the bottom") << 0 << 4 << "BCDEA" << true;
        QTest::newRow("one place up") << 2 << 1 << "ACBDE" << true;
        QTest::newRow("one place down") << 1 << 2 << "ACBDE" << true;
        QTest::newRow("inside, downwards") << 1 << 3 << "ACDBE" << true;
        QTest::newRow("onto itself") << 3 << 3 << "ABCDE" << true;
        QTest::newRow("from past the end") << 5 << 0 << "ABCDE" << false;
        QTest::newRow("to past the end") << 0 << 5 << "ABCDE" << false;
        QTest::newRow("from below 0") << -1 << 2 << "ABCDE" << false;
        QTest::newRow("to below 0") << 2 << -1 << "ABCDE" << false;
    }
    // Each account goes with all its values and its identity; an index outside the list moves nothing.
    void move() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        QFETCH(bool, moved);
        Accounts accounts;
        // Each account gets a password and a count derived from its letter ('A' gives 65). After
        // the move, a field left behind at the old place shows as a mismatch.
        for (const QChar c : QStringLiteral("ABCDE")) {
            AccountRecord a;
            a.UserCpte = c;
            a.UserPassIn = QStringLiteral("pass ") + c;
            a.NbMessage = c.unicode();
            accounts.append(a);
        }
        // Ids are recorded by name before the move so each account can be checked to keep its own.
        QMap<QString, quint64> ids;
        for (const AccountRecord& a : accounts.list())
            ids[a.UserCpte] = a.Id;

        QCOMPARE(accounts.move(from, to), moved);
        QString names;
        for (const AccountRecord& a : accounts.list()) {
            names += a.UserCpte;
            QCOMPARE(a.UserPassIn, QStringLiteral("pass ") + a.UserCpte);
            QCOMPARE(a.NbMessage, int(a.UserCpte.at(0).unicode()));
            QCOMPARE(a.Id, ids[a.UserCpte]);
        }
        QCOMPARE(names, order);
    }

    // Listed messages name their account by identity: after a move their account columns show the same
    // account, at its new place.
    void moveKeepsMessagesOnTheirAccount() {
        Accounts accounts;
        for (const char* n : {"A", "B", "C"}) {
            AccountRecord a;
            a.UserCpte = QString::fromLatin1(n);
            accounts.append(a);
        }
        MessageListModel model;
        // The model keeps a pointer to accounts; accounts is declared first, so it is destroyed
        // after the model.
        model.setAccounts(&accounts);
        for (int i = 0; i < accounts.size(); ++i) {
            MessageRecord r;
            // Message rows are made in account order A, B, C, each naming its account by Id rather
            // than by position.
            r.CompteId = accounts[i].Id;
            model.append(r);
        }
        // Moving C to the top gives C, A, B, so A is now at 1, B at 2 and C at 0, as places lists.
        QVERIFY(accounts.move(2, 0));
        const QStringList names{"A", "B", "C"};
        const QStringList places{"1", "2", "0"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(model.cell(row, ColCpte), names[row]);
            QCOMPARE(model.cell(row, ColCpteIdx), places[row]);
            // The index shown in the row leads back to the account the row names.
            QCOMPARE(accounts[model.cell(row, ColCpteIdx).toInt()].UserCpte, names[row]);
        }
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in this source
// file.
QM_TEST_MAIN(TestAccountRecord)
#include "tst_accountrecord.moc"
