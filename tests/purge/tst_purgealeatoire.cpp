// The purge against a real Dovecot while another client changes the mailbox between the fetch and the
// purge, over many random runs: a random mailbox (some messages alike in sender and subject), a random
// choice of spam, then another POP3 client deleting a random few and new mail arriving. Every run checks
// that the purge deleted only messages the user saw marked, each the very message seen (told apart by a
// unique token in its body), that it deleted the marked ones whenever it could still tell each of them
// at its number, and that the history holds exactly what went.
//
// Each run draws from its own seed, the row's name; QM_ALEA_SEED starts from another, QM_ALEA_RUNS sets
// how many runs. The sessions' own pacing is cut to almost nothing so that a hundred runs fit in one test.
#include "support/BancReleve.h"
#include "support/Dovecot.h"

#include "platform/Clock.h"
#include "platform/CoopThread.h"
#include "platform/Dialogs.h"
#include "purge/Purge.h"
#include "run/ControleRuns.h"
#include "store/MainState.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <random>

using namespace qm;

namespace {

// Ticks run three times faster than the clock: a run waits less between sessions, and the watchdog
// still gives a loaded machine more than a second and a half.
QElapsedTimer g_horloge;

constexpr quint32 kGraine = 20261213;
constexpr int kRuns = 100;

const QRegularExpression kJeton(QStringLiteral("token: (r\\d+-\\d+)"));

QString jeton(const QString& texte) {
    return kJeton.match(texte).captured(1);
}

// Another mail client: a plain POP3 session of its own, driven step by step.
class AutreClient {
public:
    bool ouvrir(const test::Dovecot& d, const QString& user) {
        m_s.connectToHost(d.host(), d.pop3Port());
        if (!m_s.waitForConnected(10000) || !ok(ligne())) return false;
        return ok(commande("USER " + user.toUtf8())) && ok(commande("PASS " + d.password(user).toUtf8()));
    }
    // The token of each message the server holds, by its number in this session.
    QMap<int, QString> jetons() {
        QMap<int, QString> parNumero;
        const QByteArray stat = commande("STAT");
        const int n = stat.split(' ').value(1).toInt();
        for (int i = 1; i <= n; ++i) {
            if (!ok(commande("TOP " + QByteArray::number(i) + " 3"))) continue;
            for (QByteArray l = ligne(); l != "."; l = ligne())
                if (const QString t = jeton(QString::fromLatin1(l)); !t.isEmpty()) parNumero[i] = t;
        }
        return parNumero;
    }
    bool supprimer(int n) { return ok(commande("DELE " + QByteArray::number(n))); }
    bool quitter() {
        const bool fait = ok(commande("QUIT"));
        m_s.disconnectFromHost();
        return fait;
    }

private:
    static bool ok(const QByteArray& l) { return l.startsWith("+OK"); }
    QByteArray ligne() {
        while (!m_s.canReadLine())
            if (!m_s.waitForReadyRead(10000)) return "-ERR timeout";
        return m_s.readLine().trimmed();
    }
    QByteArray commande(const QByteArray& c) {
        m_s.write(c + "\r\n");
        m_s.flush();
        return ligne();
    }
    QTcpSocket m_s;
};

// The bench with the history the purge writes: one block per deleted message, naming its token.
struct Banc : test::Banc {
    Banc() {
        purge.FaireHist = [this](int row) {
            const MessageRecord* r = State.Liste.record(row);
            return test::bloc(QStringLiteral("H:") + (r ? jeton(r->EmailPText) : QStringLiteral("?")) +
                              QLatin1Char('\n'));
        };
    }
};

QByteArray courrier(int expediteur, const QString& jeton) {
    const QByteArray k = QByteArray::number(expediteur);
    return "From: Sender " + k + " <s" + k + "@example.com>\r\nTo: me@example.com\r\nSubject: offer " + k +
           "\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\nMessage-ID: <" + jeton.toLatin1() +
           "@example.com>\r\n\r\ntoken: " + jeton.toLatin1() + "\r\n";
}

} // namespace

class TestPurgeAleatoire : public QObject {
    Q_OBJECT
    test::Dovecot m_server;
    const QString m_user = QString::fromLatin1(test::Dovecot::kBob);

private Q_SLOTS:
    void initTestCase() {
        g_horloge.start();
        platform::setTickSource([] { return g_horloge.elapsed() * 60 * 3 / 1000; });
        platform::CoopThread::setEchelleSommeilsPourTests(1);
        platform::Dialogs::enableTestMode();
        QM_START_DOVECOT(m_server);
    }
    void cleanupTestCase() {
        platform::CoopThread::setEchelleSommeilsPourTests(100);
        platform::setTickSource(nullptr);
    }

    // One row per run, named by its seed: a failing row is replayed alone with QM_ALEA_SEED set to it
    // and QM_ALEA_RUNS=1.
    void autreClientEntreReleveEtPurge_data() {
        QTest::addColumn<quint32>("graine");
        bool lu = false;
        const quint32 graine = quint32(qEnvironmentVariableIntValue("QM_ALEA_SEED", &lu));
        const quint32 depart = lu ? graine : kGraine;
        const int runs =
            qEnvironmentVariableIsSet("QM_ALEA_RUNS") ? qEnvironmentVariableIntValue("QM_ALEA_RUNS") : kRuns;
        for (int run = 0; run < runs; ++run)
            QTest::addRow("seed %u", depart + quint32(run)) << depart + quint32(run);
    }
    void autreClientEntreReleveEtPurge() {
        QFETCH(quint32, graine);
        un(graine);
    }

    // The draw made both outcomes happen, or the runs proved less than they claim.
    void lesDeuxIssuesTirees() {
        qInfo("%d purges deleted, %d refused", m_effaces, m_refuses);
        if (m_effaces + m_refuses >= 10) QVERIFY(m_effaces > 0 && m_refuses > 0);
    }

private:
    int m_effaces = 0;
    int m_refuses = 0;

    void un(quint32 graine) {
        std::mt19937 alea(graine);
        const auto tirage = [&alea](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
        const auto nom = [graine](int i) { return QStringLiteral("r%1-%2").arg(graine).arg(i); };

        // A mailbox of 5 to 15 messages from a few senders, each always with the same subject: many are
        // alike in sender and subject, and only their unique ids tell them apart.
        m_server.clear(m_user);
        const int n = tirage(5, 15);
        const int expediteursDistincts = tirage(2, 4);
        QList<int> expediteurs;
        for (int i = 0; i < n; ++i) {
            expediteurs << tirage(1, expediteursDistincts);
            m_server.addMessage(m_user, courrier(expediteurs.constLast(), nom(i)));
        }

        Banc b;
        b.compte(QStringLiteral("Bob"), m_server.host(), m_server.pop3Port(), m_user,
                 m_server.password(m_user));
        b.relever(1);
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(b.State.Liste.rowCount(), n);

        // The user marks a random few (one at least): each row's token and its number at fetch.
        QMap<QString, int> marques;
        for (int row = 0; row < n; ++row)
            if (tirage(0, 2) == 0 || (row == n - 1 && marques.isEmpty())) {
                b.State.Liste.setDecision(row, Verdict::Spam);
                const MessageRecord* r = b.State.Liste.record(row);
                marques.insert(jeton(r->EmailPText), r->ID);
            }
        QVERIFY(!marques.contains(QString()));

        // Another client deletes a random few, then new mail comes, some alike to what is there.
        AutreClient autre;
        QVERIFY(autre.ouvrir(m_server, m_user));
        const int restants = int(autre.jetons().size());
        QCOMPARE(restants, n);
        QList<int> aSupprimer;
        for (int k = std::max(0, tirage(-1, 2)); k > 0; --k)
            if (const int no = tirage(1, n); !aSupprimer.contains(no)) aSupprimer << no;
        for (int no : std::as_const(aSupprimer))
            QVERIFY(autre.supprimer(no));
        QVERIFY(autre.quitter());
        for (int k = tirage(0, 3), i = n; k > 0; --k, ++i)
            m_server.addMessage(m_user, courrier(expediteurs[tirage(0, n - 1)], nom(i)));

        // The mailbox as the purge finds it.
        AutreClient regard;
        QVERIFY(regard.ouvrir(m_server, m_user));
        const QMap<int, QString> avant = regard.jetons();
        QVERIFY(regard.quitter());

        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(30000));

        AutreClient fin;
        QVERIFY(fin.ouvrir(m_server, m_user));
        const QMap<int, QString> apres = fin.jetons();
        QVERIFY(fin.quitter());

        QSet<QString> partis;
        for (const QString& t : avant)
            partis.insert(t);
        for (const QString& t : apres)
            partis.remove(t);

        // Only marked messages went, each the very one seen: none unmarked, none new.
        for (const QString& t : std::as_const(partis))
            QVERIFY2(marques.contains(t), qPrintable(t + QStringLiteral(" went unmarked")));
        // The purge deletes an account's spam only when it can tell every marked message at the number
        // it had at fetch; one it cannot (gone, or another in its place) leaves them all, with the alert.
        bool reconnaissables = true;
        for (auto it = marques.cbegin(); it != marques.cend(); ++it)
            reconnaissables &= avant.value(it.value()) == it.key();
        QSet<QString> attendus;
        if (reconnaissables)
            for (auto it = marques.cbegin(); it != marques.cend(); ++it)
                attendus.insert(it.key());
        QCOMPARE(partis, attendus);
        QCOMPARE(b.runs.TampAlerte.isEmpty(), reconnaissables);
        // The history holds exactly what went.
        QStringList blocs = b.historique.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QSet<QString> histo;
        for (const QString& bloc : std::as_const(blocs))
            histo.insert(bloc.mid(2));
        QCOMPARE(blocs.size(), partis.size());
        QCOMPARE(histo, partis);
        QCOMPARE(b.creq.hist, b.historique);
        QVERIFY(b.auRepos());
        ++(reconnaissables ? m_effaces : m_refuses);
    }
};

QTEST_MAIN(TestPurgeAleatoire)
#include "tst_purgealeatoire.moc"
