#include "support/TestSupport.h"

#include "store/AccountRecord.h"
#include "store/MessageListModel.h"
#include "store/MessageRecord.h"

#include <QMap>

using namespace qm;

class TestAccountRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(VrifPort(port, 110), expected);
    }

    // The account operations keep each account's identity, count and name where they must.
    void operations() {
        Accounts accounts;
        AccountRecord a = DefaultAccount();
        a.UserCpte = "A";
        AccountRecord b = DefaultAccount();
        b.UserCpte = "B";
        QCOMPARE(accounts.append(a), 0);
        QCOMPARE(accounts.append(b), 1);
        const quint64 idA = accounts[0].Id;
        const quint64 idB = accounts[1].Id;
        QVERIFY(idA != 0 && idB != 0 && idA != idB);

        accounts.swap(0, 1);
        QCOMPARE(accounts.indexOfId(idA), 1);
        QCOMPARE(accounts.indexOfName("B"), 0);

        accounts.setMessageCount(0, 7);
        accounts[0].UserPassIn = "secret";
        AccountRecord edited = accounts[0];
        edited.UserCpte = "ignored";
        edited.NbMessage = -1;
        edited.Id = 999;
        edited.PortIn = 995;
        accounts.writeBack(0, edited);
        QCOMPARE(accounts[0].UserCpte, QStringLiteral("B"));
        QCOMPARE(accounts[0].NbMessage, 7);
        QCOMPARE(accounts[0].Id, idB);
        QCOMPARE(accounts[0].PortIn, 995);

        accounts.rename(0, "B2");
        QCOMPARE(accounts[0].UserCpte, QStringLiteral("B2"));
        accounts.remove(1);
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.indexOfId(idA), -1);

        accounts.resetToDefaults(0);
        QCOMPARE(accounts[0].UserCpte, QStringLiteral("Compte par défaut"));
        QCOMPARE(accounts[0].PortIn, 110);
        QVERIFY(accounts[0].UserPassIn.isEmpty());
        QCOMPARE(accounts[0].NbMessage, 7);
        QCOMPARE(accounts[0].Id, idB);

        // Ids are never reused, even after a removal.
        QVERIFY(accounts[accounts.append(a)].Id > idB);
        accounts[0].UserPassOut = "x";
        accounts.erasePasswords();
        QVERIFY(accounts[0].UserPassOut.isEmpty());
    }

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
        for (const QChar c : QStringLiteral("ABCDE")) {
            AccountRecord a;
            a.UserCpte = c;
            a.UserPassIn = QStringLiteral("pass ") + c;
            a.NbMessage = c.unicode();
            accounts.append(a);
        }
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
        model.setAccounts(&accounts);
        for (int i = 0; i < accounts.size(); ++i) {
            MessageRecord r;
            r.CompteId = accounts[i].Id;
            model.append(r);
        }
        QVERIFY(accounts.move(2, 0));
        const QStringList names{"A", "B", "C"};
        const QStringList places{"1", "2", "0"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(model.cell(row, ColCpte), names[row]);
            QCOMPARE(model.cell(row, ColCpteIdx), places[row]);
            QCOMPARE(accounts[model.cell(row, ColCpteIdx).toInt()].UserCpte, names[row]);
        }
    }
};

QM_TEST_MAIN(TestAccountRecord)
#include "tst_accountrecord.moc"
