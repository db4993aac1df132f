#include "support/FailDevice.h"
#include "support/TestSupport.h"

#include "store/PasswordStore.h"
#include "texts/Localisation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;
using store::PasswordStore;

namespace {

AccountRecord account(const QString& userIn, const QString& serverIn, const QString& userOut = QString(),
                      const QString& serverOut = QString()) {
    AccountRecord a;
    a.UserNameIn = userIn;
    a.ServerPOP = serverIn;
    a.UserNameOut = userOut;
    a.ServerSMTP = serverOut;
    return a;
}

// An account set made of the given accounts, in order.
Accounts setOf(const QList<AccountRecord>& list) {
    Accounts accounts;
    for (const AccountRecord& a : list)
        accounts.append(a);
    return accounts;
}

// The passwords of every half, POP3 then SMTP, account by account.
QStringList passwordsOf(const Accounts& accounts) {
    QStringList out;
    for (const AccountRecord& a : accounts.list())
        out << a.UserPassIn << a.UserPassOut;
    return out;
}

// A named account with both halves and their passwords.
AccountRecord named(const QString& name, const QString& userIn, const QString& serverIn,
                    const QString& userOut, const QString& serverOut, const QString& passIn = QString(),
                    const QString& passOut = QString()) {
    AccountRecord a = account(userIn, serverIn, userOut, serverOut);
    a.UserCpte = name;
    a.UserPassIn = passIn;
    a.UserPassOut = passOut;
    return a;
}

// The same accounts as read from the file's blocks: every password empty.
Accounts withoutPasswords(const QList<AccountRecord>& list) {
    Accounts accounts = setOf(list);
    accounts.erasePasswords();
    return accounts;
}

// Each account as "name: POP3 password / SMTP password", in account order.
QStringList byName(const Accounts& accounts) {
    QStringList out;
    for (const AccountRecord& a : accounts.list())
        out << a.UserCpte + ": " + a.UserPassIn + " / " + a.UserPassOut;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(QList<qm::AccountRecord>)

class TestPasswordStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Saves accounts with the given passwords under the key file and gives the lines back.
    PasswordStore::Lines saved(const QList<AccountRecord>& list) {
        PasswordStore store;
        return store.Save(setOf(list), m_dir.path());
    }

private Q_SLOTS:
    // Passwords find their account by user and server, not by position.
    void matchingByUserAndServer() {
        AccountRecord a = account("a", "pop.a", "a-out", "smtp.a");
        a.UserPassIn = "A-in";
        a.UserPassOut = "A-out";
        AccountRecord b = account("b", "pop.b");
        b.UserPassIn = "B-in";
        AccountRecord gone = account("g", "pop.g");
        gone.UserPassIn = "G-in";
        const PasswordStore::Lines lines = saved({a, b, gone});
        QCOMPARE(lines.keys, QStringLiteral("a§pop.a\ta-out§smtp.a\tb§pop.b\t§\tg§pop.g\t§"));
        QVERIFY(lines.record.isEmpty());

        // Reordered, one removed, one added by hand: each keeps its own, the new one has none.
        Accounts reloaded = setOf(
            {account("new", "pop.new"), account("b", "pop.b"), account("a", "pop.a", "a-out", "smtp.a")});
        PasswordStore store;
        QVERIFY(store.Load(lines, reloaded, m_dir.path()).isEmpty());
        QCOMPARE(passwordsOf(reloaded), (QStringList{"", "", "B-in", "", "A-in", "A-out"}));
    }

    // Each half keeps its own password through a save and a restart, and through a save made while the
    // launch password is not given, however many halves share a user and a server.
    void eachHalfKeepsItsOwn_data() {
        QTest::addColumn<QList<AccountRecord>>("accounts");
        QTest::addColumn<bool>("launch");
        const QList<AccountRecord> oneLogin{named("A", "u", "srv", "u", "srv", "pop-pw", "smtp-pw")};
        const QList<AccountRecord> twoAccounts{named("A", "u", "pop", "u", "smtp", "a-in", "a-out"),
                                               named("B", "u", "pop", "u", "smtp", "b-in", "b-out")};
        const QList<AccountRecord> blankSmtp{named("A", "a", "pop", "", "", "a-in", "a-out"),
                                             named("B", "b", "pop", "", "", "b-in", "b-out")};
        for (const bool launch : {false, true}) {
            const char* how = launch ? ", launch password" : ", key file";
            QTest::addRow("both halves on one login%s", how) << oneLogin << launch;
            QTest::addRow("two accounts on one login%s", how) << twoAccounts << launch;
            QTest::addRow("SMTP halves left blank%s", how) << blankSmtp << launch;
        }
    }
    void eachHalfKeepsItsOwn() {
        QFETCH(QList<AccountRecord>, accounts);
        QFETCH(bool, launch);
        QTemporaryDir dir;
        PasswordStore writer;
        if (launch) QVERIFY(writer.SetLaunchPassword("one"));
        const Accounts typed = setOf(accounts);
        const PasswordStore::Lines lines = writer.Save(typed, dir.path());

        Accounts back = withoutPasswords(accounts);
        PasswordStore reader;
        QVERIFY(reader.Load(lines, back, dir.path()).isEmpty());
        if (launch) {
            // Saved while locked: every half's stored form is written back as it was.
            QCOMPARE(reader.Save(back, dir.path()).passwords, lines.passwords);
            QVERIFY(reader.Unlock("one", back));
        }
        QCOMPARE(passwordsOf(back), passwordsOf(typed));
    }

    // Lines as the program wrote them before each half was keyed by its account: passwords are found by
    // user and server alone, halves sharing a key (the same user on the same server, or "§" alone) all
    // get the first one's, and once saved again they read back the same.
    void todaysLinesLoadAsBefore_data() {
        QTest::addColumn<QList<AccountRecord>>("accounts");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("both halves on one login")
            << QList<AccountRecord>{named("A", "u", "srv", "u", "srv")} << "u§srv\tu§srv"
            << QStringList{"first", "second"} << QStringList{"first", "first"};
        QTest::newRow("two accounts on one login")
            << QList<AccountRecord>{named("A", "u", "pop", "u", "smtp"), named("B", "u", "pop", "u", "smtp")}
            << "u§pop\tu§smtp\tu§pop\tu§smtp" << QStringList{"a-in", "a-out", "b-in", "b-out"}
            << QStringList{"a-in", "a-out", "a-in", "a-out"};
        QTest::newRow("blank SMTP halves")
            << QList<AccountRecord>{named("A", "u", "srv", "u", "srv"), named("B", "x", "y", "", "")}
            << "u§srv\tu§srv\tx§y\t§" << QStringList{"first", "second", "", "third"}
            << QStringList{"first", "first", "", "third"};
        QTest::newRow("reordered, one gone, one new")
            << QList<AccountRecord>{named("N", "new", "pop.new", "", ""), named("B", "b", "pop.b", "", ""),
                                    named("A", "a", "pop.a", "a-out", "smtp.a")}
            << "a§pop.a\ta-out§smtp.a\tb§pop.b\t§\tg§pop.g\t§"
            << QStringList{"A-in", "A-out", "B-in", "", "G-in", ""}
            << QStringList{"", "", "B-in", "", "A-in", "A-out"};
    }
    void todaysLinesLoadAsBefore() {
        QFETCH(QList<AccountRecord>, accounts);
        QFETCH(QString, keys);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, loaded);
        QTemporaryDir dir;
        const std::optional<Fncts::CleSecrete> key = Fncts::CleDeFichier(dir.path());
        QVERIFY(key.has_value());
        QStringList sealed;
        for (const QString& plain : stored)
            sealed << (plain.isEmpty() ? QString() : Fncts::Chiffrer(plain, *key));
        PasswordStore::Lines today;
        today.keys = keys;
        today.passwords = sealed.join('\t');

        Accounts back = withoutPasswords(accounts);
        PasswordStore store;
        QVERIFY(store.Load(today, back, dir.path()).isEmpty());
        QCOMPARE(passwordsOf(back), loaded);

        // Written again as the program writes now, then read after a restart: nothing moves.
        const PasswordStore::Lines again = store.Save(back, dir.path());
        Accounts restarted = withoutPasswords(accounts);
        PasswordStore reader;
        QVERIFY(reader.Load(again, restarted, dir.path()).isEmpty());
        QCOMPARE(passwordsOf(restarted), loaded);
    }

    // A rename, a reorder, a deletion or a copy made in the preferences keeps each half's password with
    // its account, whether the run holds the passwords or goes on without the launch password (the
    // stored forms are then written back from the store alone).
    void accountChangesKeepPasswords_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("abandoned");
        QTest::addColumn<QStringList>("expected");
        const QString a = "A: A-in / A-out";
        const QString b = "B: B-in / B-out";
        for (const bool abandoned : {false, true}) {
            const char* how = abandoned ? ", prompt given up" : "";
            QTest::addRow("rename%s", how) << "rename" << abandoned << QStringList{"A2: A-in / A-out", b};
            QTest::addRow("reorder%s", how) << "reorder" << abandoned << QStringList{b, a};
            QTest::addRow("delete%s", how) << "delete" << abandoned << QStringList{b};
        }
        // A copy takes what the window shows; its POP3 user gets a number, so only the SMTP half can still
        // take a stored form it was never shown.
        QTest::addRow("copy") << "copy" << false << QStringList{a, b, "C: A-in / A-out"};
        QTest::addRow("copy, prompt given up") << "copy" << true << QStringList{a, b, "C:  / A-out"};
    }
    void accountChangesKeepPasswords() {
        QFETCH(QString, change);
        QFETCH(bool, abandoned);
        QFETCH(QStringList, expected);
        const QList<AccountRecord> list{named("A", "u", "srv", "u", "srv", "A-in", "A-out"),
                                        named("B", "u", "srv", "u", "srv", "B-in", "B-out")};
        QTemporaryDir dir;
        PasswordStore writer;
        QVERIFY(writer.SetLaunchPassword("one"));
        const PasswordStore::Lines stored = writer.Save(setOf(list), dir.path());

        Accounts run = withoutPasswords(list);
        PasswordStore store;
        store.Load(stored, run, dir.path());
        if (abandoned) {
            QVERIFY(!store.Unlock("wrong", run));
            store.Abandon(run);
        } else {
            QVERIFY(store.Unlock("one", run));
        }
        if (change == "rename") run.rename(0, "A2");
        if (change == "reorder") QVERIFY(run.move(1, 0));
        if (change == "delete") run.remove(0);
        if (change == "copy") {
            AccountRecord copy = run[0];
            copy.UserCpte = "C";
            copy.UserNameIn += "1";
            run.append(copy);
        }
        const PasswordStore::Lines saved = store.Save(run, dir.path());

        Accounts next;
        for (const AccountRecord& r : run.list())
            next.append(r);
        next.erasePasswords();
        PasswordStore reader;
        reader.Load(saved, next, dir.path());
        QVERIFY(reader.Unlock("one", next));
        QCOMPARE(byName(next), expected);
    }

    // Lists of different lengths are cut to the shorter; one list alone gives nothing back.
    void unequalLists() {
        AccountRecord a = account("a", "p");
        a.UserPassIn = "A";
        AccountRecord b = account("b", "p");
        b.UserPassIn = "B";
        PasswordStore::Lines lines = saved({a, b});
        lines.passwords = lines.passwords.section(QLatin1Char('\t'), 0, 1); // a's two halves only
        Accounts reloaded = setOf({account("a", "p"), account("b", "p")});
        PasswordStore store;
        store.Load(lines, reloaded, m_dir.path());
        QCOMPARE(passwordsOf(reloaded), (QStringList{"A", "", "", ""}));

        lines = saved({a});
        lines.passwords.clear();
        Accounts alone = setOf({account("a", "p")});
        store.Load(lines, alone, m_dir.path());
        QCOMPARE(passwordsOf(alone), (QStringList{"", ""}));
    }

    // A launch password: set, changed, removed; each save is read back with the password of the time.
    void launchPasswordLifecycle() {
        AccountRecord a = account("a", "p");
        a.UserPassIn = "secret-a";
        Accounts accounts = setOf({a});
        PasswordStore store;
        QVERIFY(store.SetLaunchPassword("one"));
        const PasswordStore::Lines first = store.Save(accounts, m_dir.path());
        QVERIFY(!first.record.isEmpty());
        QVERIFY(!first.record.contains("one"));

        Accounts back = setOf({account("a", "p")});
        PasswordStore reader;
        reader.Load(first, back, m_dir.path());
        QVERIFY(reader.Locked());
        QVERIFY(!reader.Unlock("two", back));
        QVERIFY(reader.Unlock("one", back));
        QVERIFY(!reader.Locked());
        QCOMPARE(back[0].UserPassIn, QStringLiteral("secret-a"));

        // While locked, a save writes back what it holds, untouched.
        PasswordStore locked;
        Accounts empty = setOf({account("a", "p")});
        locked.Load(first, empty, m_dir.path());
        const PasswordStore::Lines again = locked.Save(empty, m_dir.path());
        QCOMPARE(again.passwords, first.passwords);
        QCOMPARE(again.record, first.record);

        QVERIFY(reader.SetLaunchPassword("two"));
        const PasswordStore::Lines second = reader.Save(back, m_dir.path());
        Accounts viaTwo = setOf({account("a", "p")});
        PasswordStore r2;
        r2.Load(second, viaTwo, m_dir.path());
        QVERIFY(!r2.Unlock("one", viaTwo));
        QVERIFY(r2.Unlock("two", viaTwo));
        QCOMPARE(viaTwo[0].UserPassIn, QStringLiteral("secret-a"));

        QVERIFY(r2.SetLaunchPassword(QString()));
        const PasswordStore::Lines third = r2.Save(viaTwo, m_dir.path());
        QVERIFY(third.record.isEmpty());
        Accounts viaKeyFile = setOf({account("a", "p")});
        PasswordStore r3;
        QVERIFY(r3.Load(third, viaKeyFile, m_dir.path()).isEmpty());
        QVERIFY(!r3.Locked());
        QCOMPARE(viaKeyFile[0].UserPassIn, QStringLiteral("secret-a"));
    }

    // A right password over a damaged salt: the run is unlocked (not left locked behind an accepted
    // prompt), the sealed passwords are reported unreadable, and what the user types again is saved under
    // the same password.
    void damagedSaltStillUnlocks() {
        AccountRecord a = account("a", "p");
        a.UserPassIn = "secret-a";
        PasswordStore writer;
        QVERIFY(writer.SetLaunchPassword("one"));
        PasswordStore::Lines lines = writer.Save(setOf({a}), m_dir.path());
        const QStringList record = lines.record.split('\t');
        QCOMPARE(record.size(), 2);
        lines.record = record[0] + "\t" + "not base64 at all";

        Accounts back = setOf({account("a", "p")});
        PasswordStore reader;
        reader.Load(lines, back, m_dir.path());
        QVERIFY(reader.Locked());
        QVERIFY(!reader.Unlock("two", back));
        QStringList problems;
        QVERIFY(reader.Unlock("one", back, &problems));
        QVERIFY(!reader.Locked());
        QCOMPARE(problems, QStringList{Localisation::Txt_MdPsIllisibles()});
        QCOMPARE(reader.LaunchPassword(), QStringLiteral("one"));
        QVERIFY(back[0].UserPassIn.isEmpty());

        back[0].UserPassIn = "typed-again";
        QString problem;
        const PasswordStore::Lines saved = reader.Save(back, m_dir.path(), &problem);
        QVERIFY(problem.isEmpty());
        Accounts again = setOf({account("a", "p")});
        PasswordStore r2;
        r2.Load(saved, again, m_dir.path());
        QVERIFY(r2.Unlock("one", again));
        QCOMPARE(again[0].UserPassIn, QStringLiteral("typed-again"));
    }

    // The launch password is known only once given or set, and forgotten with it.
    void launchPasswordTextFollowsTheStore() {
        PasswordStore store;
        QVERIFY(store.LaunchPassword().isEmpty());
        QVERIFY(store.SetLaunchPassword("Un Mot"));
        QCOMPARE(store.LaunchPassword(), QStringLiteral("Un Mot"));
        const PasswordStore::Lines lines = store.Save(setOf({account("a", "p")}), m_dir.path());
        Accounts back = setOf({account("a", "p")});
        PasswordStore reader;
        reader.Load(lines, back, m_dir.path());
        QVERIFY(reader.LaunchPassword().isEmpty());
        QVERIFY(!reader.Unlock("un mot", back));
        QVERIFY(reader.LaunchPassword().isEmpty());
        QVERIFY(reader.Unlock("Un Mot", back));
        QCOMPARE(reader.LaunchPassword(), QStringLiteral("Un Mot"));
        QVERIFY(reader.SetLaunchPassword(QString()));
        QVERIFY(reader.LaunchPassword().isEmpty());
    }

    // The prompt was given up: the run goes on without the account passwords, and what the user does
    // next never writes an empty or foreign form over a stored one. Each row: what is done before the
    // save ("type" a password for account a, "launch" a new launch password, "same" the old one set
    // again), then which launch password opens the saved lines at the next start and what it opens.
    void abandonKeepsWhatIsStored_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("nextLaunch");
        QTest::addColumn<QStringList>("opened"); // a in, a out, b in, b out
        QTest::addColumn<bool>("unreadable");    // the next start tells of passwords it cannot read
        QTest::addColumn<QString>("problem");    // told at the save

        const QStringList all{"A-in", "A-out", "B-in", ""};
        QTest::newRow("nothing") << QStringList{} << "one" << all << false << "";
        QTest::newRow("an account edited") << QStringList{"edit"} << "one" << all << false << "";
        // No key to seal with: the typed one lives for this run only, and the user is told.
        QTest::newRow("a password typed")
            << QStringList{"type"} << "one" << all << false << Localisation::Txt_MdPsNonEnreg();
        // The old forms stay as they are (not sealed empty): the new launch password cannot read them, and
        // the start says so.
        QTest::newRow("a new launch password")
            << QStringList{"launch"} << "two" << QStringList{"", "", "", ""} << true << "";
        QTest::newRow("a new launch password and a password typed")
            << QStringList{"launch", "type"} << "two" << QStringList{"typed-a", "", "", ""} << true << "";
        // Given again in the preferences, the forgotten password keeps its key.
        QTest::newRow("the same launch password set again")
            << QStringList{"same", "type"} << "one" << QStringList{"typed-a", "A-out", "B-in", ""} << false
            << "";
    }
    void abandonKeepsWhatIsStored() {
        QFETCH(QStringList, steps);
        QFETCH(QString, nextLaunch);
        QFETCH(QStringList, opened);
        QFETCH(bool, unreadable);
        QFETCH(QString, problem);

        AccountRecord a = account("a", "pop.a", "a", "smtp.a");
        a.UserPassIn = "A-in";
        a.UserPassOut = "A-out";
        AccountRecord b = account("b", "pop.b", "b", "smtp.b");
        b.UserPassIn = "B-in";
        PasswordStore writer;
        QVERIFY(writer.SetLaunchPassword("one"));
        const PasswordStore::Lines stored = writer.Save(setOf({a, b}), m_dir.path());

        Accounts run = setOf({account("a", "pop.a", "a", "smtp.a"), account("b", "pop.b", "b", "smtp.b")});
        PasswordStore store;
        store.Load(stored, run, m_dir.path());
        QVERIFY(!store.Unlock("wrong", run));
        store.Abandon(run);
        QCOMPARE(passwordsOf(run), (QStringList{"", "", "", ""}));
        QVERIFY(store.LaunchPasswordSet());
        QVERIFY(store.LaunchPassword().isEmpty());

        for (const QString& step : steps) {
            if (step == "edit") run[1].UserEmail = "b@example.org";
            if (step == "type") run[0].UserPassIn = "typed-a";
            if (step == "launch") QVERIFY(store.SetLaunchPassword("two"));
            if (step == "same") QVERIFY(store.SetLaunchPassword("one"));
        }
        QString told;
        const PasswordStore::Lines saved = store.Save(run, m_dir.path(), &told);
        QCOMPARE(told, problem);
        if (!steps.contains("launch")) QCOMPARE(saved.record, stored.record);
        // Every half nobody typed again keeps its stored form, byte for byte.
        const QStringList before = stored.passwords.split('\t');
        const QStringList after = saved.passwords.split('\t');
        QCOMPARE(after.size(), before.size());
        for (int k = 1; k < after.size(); ++k)
            QCOMPARE(after[k], before[k]);
        if (!steps.contains("type") || problem == Localisation::Txt_MdPsNonEnreg())
            QCOMPARE(after[0], before[0]);

        // The next start, with the launch password then in force.
        Accounts next = setOf({account("a", "pop.a", "a", "smtp.a"), account("b", "pop.b", "b", "smtp.b")});
        PasswordStore reader;
        reader.Load(saved, next, m_dir.path());
        QVERIFY(!reader.Unlock(nextLaunch == "one" ? "two" : "one", next));
        QStringList problems;
        QVERIFY(reader.Unlock(nextLaunch, next, &problems));
        QCOMPARE(passwordsOf(next), opened);
        QCOMPARE(problems, unreadable ? QStringList{Localisation::Txt_MdPsIllisibles()} : QStringList{});
        // What could not be read is still written back as it was.
        if (unreadable)
            QCOMPARE(reader.Save(next, m_dir.path()).passwords.section('\t', 1),
                     saved.passwords.section('\t', 1));
    }

    // A password typed while no key can be had is not lost silently.
    void noKeyToSealWith() {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(Fncts::kNomFichierCle);
        QFile f(keyFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("damaged");
        f.close();
        AccountRecord a = account("a", "p");
        a.UserPassIn = "typed";
        Accounts accounts = setOf({a});
        PasswordStore store;
        QString problem;
        const PasswordStore::Lines lines = store.Save(accounts, dir.path(), &problem);
        QCOMPARE(problem, Localisation::Txt_MdPsNonEnreg());
        QVERIFY(!lines.passwords.contains("typed"));
        QVERIFY(lines.passwords.section(QLatin1Char('\t'), 0, 0).isEmpty());
        QFile check(keyFile);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("damaged")); // never replaced

        // Loading sealed passwords with that key file says so, and keeps them stored.
        const PasswordStore::Lines good = saved({a});
        Accounts back = setOf({account("a", "p")});
        PasswordStore reader;
        QCOMPARE(reader.Load(good, back, dir.path()), QStringList{Localisation::Txt_CleIllisible()});
        QVERIFY(back[0].UserPassIn.isEmpty());
        QCOMPARE(reader.Save(back, dir.path()).passwords, good.passwords);
    }

    // The key file's read failing after any number of bytes: the load says so, opens nothing, and the
    // stored forms are written back as they were; the key file is never replaced.
    void keyFileReadFailureAtEveryOffset() {
        QTemporaryDir dir;
        AccountRecord a = account("a", "p");
        a.UserPassIn = "secret";
        PasswordStore first;
        const PasswordStore::Lines lines = first.Save(setOf({a}), dir.path());
        const QString keyFile = dir.filePath(Fncts::kNomFichierCle);
        QFile f(keyFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray key = f.readAll();
        f.close();
        QCOMPARE(key.size(), Fncts::CleSecrete::kTaille);

        for (qint64 n = 0; n <= key.size(); ++n) {
            test::FailingFiles failing(test::FailDevice::Fault::Read, n);
            Accounts back = setOf({account("a", "p")});
            PasswordStore store;
            QCOMPARE(store.Load(lines, back, dir.path()), QStringList{Localisation::Txt_CleIllisible()});
            QCOMPARE(failing.failed(), 1);
            QVERIFY(back[0].UserPassIn.isEmpty());
            QCOMPARE(store.Save(back, dir.path()).passwords, lines.passwords);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), key);
            f.close();
        }
        Accounts back = setOf({account("a", "p")});
        PasswordStore store;
        QVERIFY(store.Load(lines, back, dir.path()).isEmpty());
        QCOMPARE(back[0].UserPassIn, QStringLiteral("secret"));
    }

    // A new key file whose write fails after any number of bytes: the typed password is not saved, the
    // user is told, and no key file is left to seal later passwords with a key nobody kept.
    void keyFileWriteFailureAtEveryOffset() {
        QTemporaryDir dir;
        AccountRecord a = account("a", "p");
        a.UserPassIn = "typed";
        for (qint64 n = 0; n < Fncts::CleSecrete::kTaille; ++n) {
            test::FailingFiles failing(test::FailDevice::Fault::Write, n);
            PasswordStore store;
            QString problem;
            const PasswordStore::Lines lines = store.Save(setOf({a}), dir.path(), &problem);
            QCOMPARE(failing.failed(), 1);
            QCOMPARE(problem, Localisation::Txt_MdPsNonEnreg());
            QCOMPARE(lines.passwords, QStringLiteral("\t"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }
};

QM_TEST_MAIN(TestPasswordStore)
#include "tst_passwordstore.moc"
