#include "support/TestSupport.h"

#include "store/AccountRecord.h"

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
};

QM_TEST_MAIN(TestAccountRecord)
#include "tst_accountrecord.moc"
