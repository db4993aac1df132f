// Deleting the shown account from the preferences window: only a confirmed "Supprimer" deletes, Escape
// or closing the question never does; the later accounts move down whole; the only account is reset to
// the defaults; and the message rows of a deleted account never come to name another account.
#include "fetch/WinSocket.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/ComptesEtat.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "store/MessageListModel.h"
#include "support/BancReleve.h"
#include "support/FenetrePrefsTest.h"
#include "support/ServeurPop3Script.h"
#include "support/ServicesPrefsFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

using namespace qm;
using platform::DialogButton;
using prefs::WinPrefs;

namespace {

using test::champs;
using test::ouvrirPrefs;

// An account whose every value says which one it is.
AccountRecord compte(const QString& nom, int k) {
    AccountRecord a;
    a.UserCpte = nom;
    a.UserEmail = nom.toLower() + QStringLiteral("@example.com");
    a.UserNameIn = QStringLiteral("user") + nom;
    a.UserPassIn = QStringLiteral("pass") + nom;
    a.PassCrypt = k % 2 == 1;
    a.ServerPOP = QStringLiteral("pop.") + nom.toLower() + QStringLiteral(".example");
    a.PortIn = 990 + k;
    a.SecureSLin = true;
    a.SSLTypeIn = 3 + k % 3;
    a.Include = k != 1;
    a.UserNameOut = QStringLiteral("out") + nom;
    a.UserPassOut = QStringLiteral("outpass") + nom;
    a.ServerSMTP = QStringLiteral("smtp.") + nom.toLower() + QStringLiteral(".example");
    a.PortOut = 460 + k;
    a.SecureSLout = true;
    a.SSLTypeOut = 5;
    a.ModeSMTP = k % 2;
    a.AuthentifOut = true;
    a.SignaturEm = QStringLiteral("--\n") + nom;
    a.NbMessage = 2 + k;
    a.Id = quint64(11 + k);
    return a;
}

std::vector<AccountRecord> comptes(int nb) {
    const QStringList noms{QStringLiteral("Perso"), QStringLiteral("Travail"), QStringLiteral("Club")};
    std::vector<AccountRecord> v;
    for (int k = 0; k < nb; ++k)
        v.push_back(compte(noms[k], k));
    return v;
}

QStringList lignesPopup(const WinPrefs& w) {
    QStringList l;
    for (int i = 0; i < w.PopupMenuCompte->count(); ++i)
        l << w.PopupMenuCompte->itemText(i);
    return l;
}

// What the window shows of an account: its fields and its outgoing buffer.
QStringList affiche(const WinPrefs& w) {
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    return {w.EditFieldUserEmail->text(),
            w.EditFieldUserNameIn->text(),
            w.EditFieldUserPassIn->text(),
            b(w.CheckBoxPassCrypt->isChecked()),
            w.EditFieldServerPOP->text(),
            w.EditFieldPortIn->text(),
            b(w.CheckBoxSSLin->isChecked()),
            w.EditFieldSSLTypeIn->text(),
            b(w.CheckBoxInclude->isChecked()),
            w.WsmtpUserName,
            w.WsmtpUserPass,
            w.WsmtpServer,
            QString::number(w.WsmtpPort),
            b(w.WsmtpSecureSL),
            QString::number(w.WsmtpSSLType),
            QString::number(w.WsmtpMode),
            b(w.WsmtpAuthentif),
            w.WsmtpSignatur};
}

// The same values of a stored account.
QStringList valeurs(const AccountRecord& a) {
    QStringList c = champs(a);
    c.removeAt(0);  // name
    c.removeLast(); // identity
    c.removeLast(); // count
    return c;
}

// The program's own account list and message list, as the window edits them.
struct ServicesStore : test::ServicesPrefsFaux {
    ServicesStore(Accounts& c, MessageListModel& l)
        : comptesEtat([&c, &l] {
              return prefs::ComptesEtat::Lieux{&c, &l};
          }),
          comptes(c), liste(l) {}
    prefs::ComptesEtat comptesEtat;
    Accounts& comptes;
    MessageListModel& liste;
    prefs::ComptesPrefs& Comptes() override { return comptesEtat; }
};

using Serveur = test::ServeurPop3Script;

QElapsedTimer g_horloge;

} // namespace

class TestSuppCompte : public QObject {
    Q_OBJECT

    test::ServicesPrefsFaux m_services;

    // Unsaved edits of the shown account, in its fields and its outgoing buffer.
    static void modifier(WinPrefs& w) {
        w.EditFieldUserNameIn->setText(QStringLiteral("edited"));
        w.EditFieldPortIn->setText(QStringLiteral("1234"));
        w.WsmtpServer = QStringLiteral("edited.example");
        platform::takeBeepCount();
    }

private Q_SLOTS:
    void init() {
        m_services = test::ServicesPrefsFaux();
        Fncts::DrapMenu = true;
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        WinPrefs::SetServices(&m_services);
    }
    void cleanup() {
        WinPrefs::Detruire();
        WinPrefs::SetServices(nullptr);
        platform::Dialogs::clearQueue();
    }

    // Confirmed: the shown account goes, whatever was edited; the one before it is shown.
    void supprime_data() {
        QTest::addColumn<int>("nb");
        QTest::addColumn<int>("montre");
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<int>("ensuite");
        QTest::newRow("middle of three") << 3 << 1 << QStringList{"Perso", "Club"} << 0;
        QTest::newRow("first of three") << 3 << 0 << QStringList{"Travail", "Club"} << 0;
        QTest::newRow("last of three") << 3 << 2 << QStringList{"Perso", "Travail"} << 1;
        QTest::newRow("second of two") << 2 << 1 << QStringList{"Perso"} << 0;
    }
    void supprime() {
        QFETCH(int, nb);
        QFETCH(int, montre);
        QFETCH(QStringList, restent);
        QFETCH(int, ensuite);
        m_services.comptes.liste = comptes(nb);
        const std::vector<AccountRecord> avant = m_services.comptes.liste;
        WinPrefs& w = ouvrirPrefs(montre);
        modifier(w);
        platform::Dialogs::queueButton(DialogButton::Alternate);
        w.PushButtSupp->click();

        QCOMPARE(platform::Dialogs::takeRecords().size(), 1); // the question only: edits are dropped
        QCOMPARE(platform::takeBeepCount(), 1);
        // Each account left is its own whole record, count and identity included.
        QStringList noms;
        for (const AccountRecord& a : m_services.comptes.liste) {
            noms << a.UserCpte;
            const auto origine = std::find_if(
                avant.begin(), avant.end(), [&](const AccountRecord& b) { return b.UserCpte == a.UserCpte; });
            QCOMPARE(champs(a), champs(*origine));
        }
        QCOMPARE(noms, restent);
        QCOMPARE(lignesPopup(w), restent);
        QCOMPARE(w.PopupMenuCompte->currentIndex(), ensuite);
        QCOMPARE(w.TampIndex, ensuite);
        QCOMPARE(affiche(w), valeurs(m_services.comptes.liste[size_t(ensuite)]));
        QVERIFY(w.DrapCptesChgt);
        QVERIFY(w.DrapPassChgt);
        // The shown account is consistent again: OK checks it without a question.
        QVERIFY(w.DiagSiModif(ensuite));
        QCOMPARE(platform::Dialogs::takeRecords().size(), 0);
    }

    // Anything but "Supprimer" keeps everything: Escape or the close box (no answer), "Annuler", and a
    // cancel answer, which the question has no button for.
    void garde_data() {
        QTest::addColumn<int>("reponse");
        QTest::newRow("Escape or closed") << int(DialogButton::None);
        QTest::newRow("Annuler") << int(DialogButton::Action);
        QTest::newRow("cancel") << int(DialogButton::Cancel);
    }
    void garde() {
        QFETCH(int, reponse);
        m_services.comptes.liste = comptes(3);
        const std::vector<AccountRecord> avant = m_services.comptes.liste;
        WinPrefs& w = ouvrirPrefs(1);
        modifier(w);
        const QStringList modifie = affiche(w);
        platform::Dialogs::queueButton(DialogButton(reponse));
        w.PushButtSupp->click();

        const QList<platform::Dialogs::Record> question = platform::Dialogs::takeRecords();
        QCOMPARE(question.size(), 1);
        QCOMPARE(question[0].message.message,
                 QStringLiteral("Êtes vous sûr de vouloir supprimer le compte\r“Travail” ?"));
        QCOMPARE(question[0].message.action, QStringLiteral("Annuler"));
        QVERIFY(question[0].message.cancel.isEmpty());
        QCOMPARE(question[0].message.alternate, QStringLiteral("Supprimer"));
        QCOMPARE(platform::takeBeepCount(), 1);
        QCOMPARE(m_services.comptes.liste.size(), avant.size());
        for (size_t i = 0; i < avant.size(); ++i)
            QCOMPARE(champs(m_services.comptes.liste[i]), champs(avant[i]));
        QCOMPARE(lignesPopup(w), (QStringList{"Perso", "Travail", "Club"}));
        QCOMPARE(w.PopupMenuCompte->currentIndex(), 1);
        QCOMPARE(w.TampIndex, 1);
        QCOMPARE(affiche(w), modifie);
        QVERIFY(!w.DrapCptesChgt);
        QVERIFY(!w.DrapPassChgt);
    }

    // The fields showing another account than the popup's row is reported, and the deletion goes on
    // with the row the question named; the account shown next stays within the list.
    void incoherenceSignalee() {
        m_services.comptes.liste = comptes(3);
        WinPrefs& w = ouvrirPrefs(1);
        w.TampIndex = 2;
        platform::Dialogs::queueButton(DialogButton::Alternate);
        w.PushButtSupp->click();
        const QList<platform::Dialogs::Record> vus = platform::Dialogs::takeRecords();
        QCOMPARE(vus.size(), 2);
        QCOMPARE(vus[0].kind, platform::Dialogs::Record::Kind::Plain);
        QVERIFY(vus[0].text.contains(QStringLiteral("TampIndex = 2")));
        QVERIFY(vus[0].text.contains(QStringLiteral("PopupMenuCompte.SelectedRowIndex = 1")));
        QVERIFY(vus[1].message.message.contains(QStringLiteral("“Travail”")));
        QCOMPARE(lignesPopup(w), (QStringList{"Perso", "Club"}));
        QCOMPARE(w.TampIndex, 1);
        QCOMPARE(w.PopupMenuCompte->currentIndex(), 1);
        QCOMPARE(affiche(w), valeurs(m_services.comptes.liste[1]));
    }

    // The question as the user gets it: Escape and the close box leave it without deleting, and Return
    // presses "Annuler".
    void questionAuClavier() {
        m_services.comptes.liste = comptes(2);
        WinPrefs& w = ouvrirPrefs(1);
        w.PushButtSupp->click();
        const QList<platform::Dialogs::Record> question = platform::Dialogs::takeRecords();
        QCOMPARE(question.size(), 1);

        for (const int touche : {int(Qt::Key_Escape), -1, int(Qt::Key_Return)}) {
            const std::unique_ptr<QMessageBox> box = platform::Dialogs::buildMessageBox(question[0].message);
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            if (touche < 0)
                box->close();
            else
                QTest::keyClick(box.get(), Qt::Key(touche));
            // Every way out closes the question, on "Annuler".
            QTRY_VERIFY(!box->isVisible());
            QAbstractButton* clique = box->clickedButton();
            QVERIFY(clique != nullptr);
            QCOMPARE(clique->text(), QStringLiteral("Annuler"));
        }
    }

    // The only account is reset to a fresh one named "Compte par défaut": the defaults (no number added
    // to the user or the addresses), no message count, and a new identity.
    void seulCompte() {
        m_services.comptes.liste = comptes(1);
        WinPrefs& w = ouvrirPrefs(0);
        modifier(w);
        platform::Dialogs::queueButton(DialogButton::Alternate);
        w.PushButtSupp->click();

        QCOMPARE(m_services.comptes.liste.size(), size_t(1));
        const AccountRecord& a = m_services.comptes.liste[0];
        AccountRecord attendu = DefaultAccount();
        attendu.Id = a.Id;
        QCOMPARE(champs(a), champs(attendu));
        QCOMPARE(a.UserCpte, QStringLiteral("Compte par défaut"));
        QCOMPARE(a.UserNameIn, QStringLiteral("myemail"));
        QCOMPARE(a.NbMessage, -1);
        QVERIFY(a.Id != 11);
        QCOMPARE(lignesPopup(w), QStringList{"Compte par défaut"});
        QCOMPARE(w.TampIndex, 0);
        QCOMPARE(affiche(w), valeurs(attendu));
        QVERIFY(!w.EditFieldSSLTypeIn->isEnabled());
        QVERIFY(w.DrapCptesChgt);
        QVERIFY(w.DrapPassChgt);
    }

    // Rows fetched before a delete keep their account's identity: the deleted account's rows name no
    // account (neither by name nor by place), and every other row still names its own account at its new
    // place. The same after the only account is reset.
    void lignesDuReleve_data() {
        QTest::addColumn<int>("nb");
        QTest::addColumn<int>("montre");
        QTest::newRow("middle of three") << 3 << 1;
        QTest::newRow("first of three") << 3 << 0;
        QTest::newRow("last of three") << 3 << 2;
        QTest::newRow("only account") << 1 << 0;
    }
    void lignesDuReleve() {
        QFETCH(int, nb);
        QFETCH(int, montre);
        Accounts listeComptes;
        MessageListModel listeMessages;
        ServicesStore services(listeComptes, listeMessages);
        ServicesStore& s = services;
        s.liste.setAccounts(&s.comptes);
        for (const AccountRecord& a : comptes(nb))
            s.comptes.append(a);
        // Two rows per account, fetched in account order; the subject tells each row's account.
        for (int k = 0; k < nb; ++k)
            for (int m = 0; m < 2; ++m) {
                MessageRecord r;
                r.ID = m + 1;
                r.CompteId = s.comptes[k].Id;
                r.Objet = s.comptes[k].UserCpte + QLatin1Char('|') + QString::number(m);
                s.liste.append(r);
            }
        const QString supprime = s.comptes[montre].UserCpte;
        WinPrefs::SetServices(&services);
        WinPrefs& w = ouvrirPrefs(montre);
        platform::Dialogs::queueButton(DialogButton::Alternate);
        w.PushButtSupp->click();
        QVERIFY(s.comptes.indexOfName(supprime) < 0 || nb == 1);

        // The deleted account's rows are gone; every other row names its own account at its new place,
        // the rows in the accounts' order and numbered again from 1.
        QCOMPARE(s.liste.rowCount(), 2 * (nb - 1));
        for (int row = 0; row < s.liste.rowCount(); ++row) {
            const QString origine = s.liste.cell(row, ColObjet).section(QLatin1Char('|'), 0, 0);
            QVERIFY(origine != supprime);
            QCOMPARE(s.liste.cell(row, ColCpte), origine);
            QCOMPARE(s.liste.cell(row, ColCpteIdx), QString::number(s.comptes.indexOfName(origine)));
            QCOMPARE(s.comptes.indexOfName(origine), row / 2);
            QCOMPARE(s.liste.record(row)->No, row + 1);
        }
        WinPrefs::Detruire();
    }

    // The purge after a delete: the deleted account's rows go with it, so its spam is never taken for the
    // account that now stands at its place, and the account left is purged as its own rows say, with no
    // false alarm.
    void purgeApresSuppression_data() {
        QTest::addColumn<bool>("supprimer");
        QTest::addColumn<QString>("spam"); // the account whose rows are marked
        QTest::addColumn<QList<QByteArray>>("dele");
        QTest::newRow("account kept") << false << "Perso" << QList<QByteArray>{"DELE 2", "DELE 1"};
        QTest::newRow("deleted account's spam") << true << "Perso" << QList<QByteArray>{};
        QTest::newRow("spam of the account left")
            << true << "Travail" << QList<QByteArray>{"DELE 2", "DELE 1"};
    }
    void purgeApresSuppression() {
        QFETCH(bool, supprimer);
        QFETCH(QString, spam);
        QFETCH(QList<QByteArray>, dele);
        g_horloge.start();
        platform::setTickSource([] { return g_horloge.elapsed() * 60 / 1000; });
        Serveur serveur(2);
        test::Banc b;
        b.compte(QStringLiteral("Perso"), QStringLiteral("h"), 110, QStringLiteral("p"), QStringLiteral("p"));
        b.compte(QStringLiteral("Travail"), QStringLiteral("h"), 110, QStringLiteral("t"),
                 QStringLiteral("t"));
        b.relever(1);
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(b.State.Liste.rowCount(), 4);
        const quint64 marque = b.State.Comptes[b.State.Comptes.indexOfName(spam)].Id;
        for (int row = 0; row < 4; ++row)
            if (b.State.Liste.record(row)->CompteId == marque) b.State.Liste.setDecision(row, Verdict::Spam);
        QCOMPARE(b.State.Liste.count(Verdict::Spam), 2);

        if (supprimer) {
            ServicesStore services(b.State.Comptes, b.State.Liste);
            WinPrefs::SetServices(&services);
            WinPrefs& w = ouvrirPrefs(0);
            platform::Dialogs::queueButton(DialogButton::Alternate);
            w.PushButtSupp->click();
            WinPrefs::Detruire();
            WinPrefs::SetServices(&m_services);
            QCOMPARE(b.State.Comptes.size(), 1);
        }
        Fncts::DrapMenu = true;
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(serveur.dele, dele);
        QCOMPARE(b.runs.TampAlerte.value(0), QString());
        platform::setTickSource(nullptr);
    }
};

QM_TEST_MAIN(TestSuppCompte)
#include "tst_suppcompte.moc"
