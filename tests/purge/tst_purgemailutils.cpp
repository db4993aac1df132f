// The purge against GNU Mailutils' pop3d. That server writes its own lines (X-UIDL, X-UID, Status) into
// each message's header when the session that first saw it ends, so the sizes the purge's session lists
// are not those the fetch saw: every spam must still go at the first purge, with or without a Message-ID,
// and nothing else.
#include "support/BancReleve.h"
#include "support/Mailutils.h"

#include "platform/Clock.h"
#include "platform/CoopThread.h"
#include "platform/Dialogs.h"
#include "store/MainState.h"

#include <QElapsedTimer>
#include <QMap>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>

using namespace qm;
using platform::CoopThread;

namespace {

QElapsedTimer g_horloge;

// The sessions' pacing sleeps last a tenth of what they ask; the watchdog keeps its real length.
constexpr int kEchelleSommeils = 10;

struct Banc : test::Banc {
    Banc() {
        purge.FaireHist = [this](int row) {
            const MessageRecord* r = State.Liste.record(row);
            return test::bloc(QStringLiteral("H:") + (r ? r->Objet : QStringLiteral("?")) +
                              QLatin1Char('\n'));
        };
        State.MotsBloquer << QStringLiteral("viagra");
    }
    int compte(const test::Mailutils& m, const QString& user) {
        return test::Banc::compte(QStringLiteral("Bob"), m.host(), m.pop3Port(), user, m.password(user));
    }
    bool relever() {
        runs.BevBtnRelAct(1, false);
        return attendreRepos(30000);
    }
    bool purger() {
        runs.BevBtnPurgAct(false);
        return attendreRepos(30000);
    }
    const MessageRecord* fiche(const QString& objet) const {
        for (int row = 0; row < State.Liste.rowCount(); ++row)
            if (State.Liste.record(row)->Objet == objet) return State.Liste.record(row);
        return nullptr;
    }
};

// How a message of the mailbox is meant to be taken.
enum class Sort {
    Garde,    // not spam: never deleted
    ParMain,  // unknown to the test, marked spam by the user
    MotBloque // judged spam by the block word of its subject
};

struct Lettre {
    QByteArray objet;
    bool avecId = false;
    Sort sort = Sort::Garde;
    // An X-UIDL line the sender wrote (none when empty): this server takes it as the message's id.
    QByteArray xuidl = {};
};
using Boite = QList<Lettre>;

QByteArray mail(const Lettre& l) {
    QByteArray m = "From: Sender <s@example.com>\r\nTo: me@example.com\r\nSubject: " + l.objet + "\r\n";
    if (l.avecId) m += "Message-ID: <" + l.objet.toLower().replace(' ', '.') + "@example.com>\r\n";
    if (!l.xuidl.isEmpty()) m += "X-UIDL: " + l.xuidl + "\r\n";
    // A body line that an mbox must quote: it comes back to the client as it was sent.
    return m + "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nBody line\r\nFrom the start of a line\r\n";
}

QByteArray objetDe(const QByteArray& message) {
    for (const QByteArray& l : message.split('\n'))
        if (l.startsWith("Subject: ")) return l.mid(9).trimmed();
    return {};
}

// Subjects of the messages the server holds, in order; compared joined, so that a failure shows them.
constexpr QLatin1StringView kEntre(" | ");
QStringList restants(const test::Mailutils& m, const QString& user) {
    QStringList objets;
    for (const QByteArray& message : m.messages(user))
        objets << QString::fromUtf8(objetDe(message));
    return objets;
}

// A message's size as a session of this server counts it: every line end a CR LF, and every header field
// as "Name: value", however many blanks the mbox holds after the colon (it pads its X-IMAPbase line).
qint64 tailleServie(const QByteArray& message) {
    qint64 taille = message.size() + message.count('\n');
    const qsizetype finEntete = message.indexOf("\n\n");
    for (const QByteArray& l : message.left(finEntete < 0 ? message.size() : finEntete).split('\n')) {
        const qsizetype deuxPoints = l.indexOf(':');
        if (deuxPoints <= 0 || l.startsWith(' ') || l.startsWith('\t')) continue;
        qsizetype valeur = deuxPoints + 1;
        while (valeur < l.size() && (l[valeur] == ' ' || l[valeur] == '\t'))
            ++valeur;
        taille -= valeur - (deuxPoints + 1) - (valeur < l.size() ? 1 : 0);
    }
    return taille;
}

// One plain session of LIST and UIDL, ended by QUIT: the sizes and ids it gave, by number.
struct Listes {
    QMap<int, qint64> tailles;
    QMap<int, QByteArray> ids;
};

Listes sessionListes(const test::Mailutils& m, const QString& user) {
    Listes out;
    QTcpSocket s;
    s.connectToHost(m.host(), m.pop3Port());
    if (!s.waitForConnected(5000)) return out;
    auto ligne = [&s] {
        while (!s.canReadLine())
            if (!s.waitForReadyRead(5000)) return QByteArray();
        return s.readLine().trimmed();
    };
    auto demander = [&](const QByteArray& commande) {
        s.write(commande + "\r\n");
        return ligne().startsWith("+OK");
    };
    auto liste = [&](const QByteArray& commande, auto&& prendre) {
        if (!demander(commande)) return;
        for (QByteArray l = ligne(); !l.isEmpty() && l != "."; l = ligne()) {
            const QList<QByteArray> champs = l.split(' ');
            prendre(champs.value(0).toInt(), champs.value(1));
        }
    };
    if (!ligne().startsWith("+OK") || !demander("USER " + user.toUtf8()) ||
        !demander("PASS " + m.password(user).toUtf8()))
        return out;
    liste("LIST", [&](int n, const QByteArray& v) { out.tailles[n] = v.toLongLong(); });
    liste("UIDL", [&](int n, const QByteArray& v) { out.ids[n] = v; });
    demander("QUIT");
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Boite)

class TestPurgeMailutils : public QObject {
    Q_OBJECT
    test::Mailutils m_server;
    const QString m_user = QString::fromLatin1(test::Mailutils::kBob);

private Q_SLOTS:
    void initTestCase() {
        g_horloge.start();
        platform::setTickSource([] { return g_horloge.elapsed() * 60 / 1000; });
        CoopThread::setEchelleSommeilsPourTests(kEchelleSommeils);
        platform::Dialogs::enableTestMode();
        QM_START_MAILUTILS(m_server);
    }
    void cleanupTestCase() {
        CoopThread::setEchelleSommeilsPourTests(100);
        platform::setTickSource(nullptr);
    }
    void init() { m_server.clear(m_user); }

    // What the purge test stands on: the first session's end writes the server's lines into every message,
    // so the next session lists each one bigger, under the same id.
    void firstSessionRewritesEveryMessage() {
        const Boite boite{{"with id", true}, {"without id", false}};
        for (const Lettre& l : boite)
            QVERIFY(m_server.addMessage(m_user, mail(l)));
        QVERIFY(!m_server.mboxText(m_user).contains("X-UIDL:"));
        // The mbox quotes the body's "From " line.
        QVERIFY(m_server.mboxText(m_user).contains("\n>From the start of a line\n"));

        const Listes avant = sessionListes(m_server, m_user);
        QCOMPARE(avant.tailles.size(), boite.size());
        QCOMPARE(avant.ids.size(), boite.size());
        const QList<QByteArray> messages = m_server.messages(m_user);
        QCOMPARE(messages.size(), boite.size());
        for (int i = 0; i < messages.size(); ++i) {
            QVERIFY2(messages[i].contains("\nX-UIDL: " + avant.ids[i + 1] + '\n'), messages[i].constData());
            QVERIFY2(messages[i].contains("\nStatus: "), messages[i].constData());
            QVERIFY(messages[i].contains("\nFrom the start of a line\n"));
        }

        const Listes apres = sessionListes(m_server, m_user);
        QCOMPARE(apres.ids, avant.ids);
        for (int n = 1; n <= boite.size(); ++n) {
            QVERIFY2(apres.tailles[n] > avant.tailles[n], qPrintable(QStringLiteral("message %1: %2 then %3")
                                                                         .arg(n)
                                                                         .arg(avant.tailles[n])
                                                                         .arg(apres.tailles[n])));
            // The server counts what the mbox now holds.
            QCOMPARE(apres.tailles[n], tailleServie(messages[n - 1]));
        }
    }

    // A fetch, then a purge: every spam goes at the first purge, each with its history entry, whatever
    // the server wrote into it after the fetch; the rest is never touched. The next fetch and purge then
    // find nothing more to delete. Senders' own X-UIDL lines that repeat, or are not ASCII, leave the
    // server's id list unreadable: the account is then purged as one without ids, by the same rule.
    void firstPurgeDeletesEverySpam_data() {
        QTest::addColumn<Boite>("boite");
        QTest::addColumn<bool>(
            "motTaille"); // the first spam's listed size, as the summary shows it, is a block word
        const Lettre gardeId{"Lunch on Friday", true};
        const Lettre gardeSansId{"Minutes of the meeting", false};
        QTest::newRow("marked by hand, without Message-ID")
            << Boite{gardeId, {"Quarterly offer", false, Sort::ParMain}, gardeSansId} << false;
        QTest::newRow("marked by hand, with Message-ID")
            << Boite{gardeId, {"Quarterly offer", true, Sort::ParMain}, gardeSansId} << false;
        QTest::newRow("block word, without Message-ID")
            << Boite{gardeId, {"Viagra for less", false, Sort::MotBloque}, gardeSansId} << false;
        QTest::newRow("block word, with Message-ID")
            << Boite{gardeId, {"Viagra for less", true, Sort::MotBloque}, gardeSansId} << false;
        // The first message carries the mailbox's own header line, handed on to the next one when it goes.
        const Boite tous{
            {"Quarterly offer", false, Sort::ParMain},  gardeId,
            {"Viagra for less", true, Sort::MotBloque}, gardeSansId,
            {"Annual offer", true, Sort::ParMain},      {"Cheap viagra", false, Sort::MotBloque}};
        QTest::newRow("every kind, the first message a spam") << tous << false;
        QTest::newRow("every kind, a block word in the digits of a listed size") << tous << true;
        for (const bool motTaille : {false, true}) {
            QTest::addRow("two spam with the same X-UIDL%s", motTaille ? ", a block word in a size" : "")
                << Boite{gardeId,
                         {"Quarterly offer", false, Sort::ParMain, "promo-2026"},
                         gardeSansId,
                         {"Viagra for less", true, Sort::MotBloque, "promo-2026"},
                         {"Annual offer", true, Sort::ParMain},
                         {"Cheap viagra", false, Sort::MotBloque}}
                << motTaille;
            QTest::addRow("a spam and a kept message with the same X-UIDL%s",
                          motTaille ? ", a block word in a size" : "")
                << Boite{{"Lunch on Friday", true, Sort::Garde, "u-1"},
                         {"Quarterly offer", false, Sort::ParMain, "u-1"},
                         {"Minutes of the meeting", false, Sort::Garde, "u-2"},
                         {"Viagra for less", false, Sort::MotBloque, "u-2"}}
                << motTaille;
            QTest::addRow("a spam with an 8-bit X-UIDL%s", motTaille ? ", a block word in a size" : "")
                << Boite{{"Quarterly offer", false, Sort::ParMain},
                         gardeId,
                         {"Viagra for less", true, Sort::MotBloque, "caf\xc3\xa9"},
                         gardeSansId,
                         {"Annual offer", true, Sort::ParMain}}
                << motTaille;
        }
    }
    void firstPurgeDeletesEverySpam() {
        QFETCH(Boite, boite);
        QFETCH(bool, motTaille);
        const bool idsLisibles =
            std::all_of(boite.cbegin(), boite.cend(), [](const Lettre& l) { return l.xuidl.isEmpty(); });
        QStringList gardes;
        QString histo;
        for (const Lettre& l : std::as_const(boite)) {
            QVERIFY(m_server.addMessage(m_user, mail(l)));
            if (l.sort == Sort::Garde)
                gardes << QString::fromUtf8(l.objet);
            else
                histo += QStringLiteral("H:%1\n").arg(QString::fromUtf8(l.objet));
        }
        Banc b;
        b.compte(m_server, m_user);
        QVERIFY(b.relever());
        QCOMPARE(b.State.Liste.rowCount(), boite.size());
        const QList<QByteArray> apresReleve = m_server.messages(m_user);
        for (const Lettre& l : std::as_const(boite)) {
            const MessageRecord* r = b.fiche(QString::fromUtf8(l.objet));
            QVERIFY2(r, l.objet.constData());
            QCOMPARE(r->Test == Verdict::Spam, l.sort == Sort::MotBloque);
            if (l.sort == Sort::ParMain) b.State.Liste.setDecision(r->No - 1, Verdict::Spam);
            // The fetch's session wrote the server's lines: this message is no longer the size it listed.
            QCOMPARE(r->Uidl.isEmpty(), !idsLisibles);
            const QByteArray stocke = apresReleve.value(r->ID - 1);
            if (idsLisibles)
                QVERIFY2(stocke.contains("\nX-UIDL: " + r->Uidl.toUtf8() + '\n'), stocke.constData());
            QVERIFY2(stocke.contains("\nStatus: "), stocke.constData());
            QVERIFY(tailleServie(stocke) > r->TailleServeur);
        }
        // A summary line the spam test reads shows the listed size: the message read back is longer.
        if (motTaille) {
            const auto spam = std::find_if(boite.cbegin(), boite.cend(),
                                           [](const Lettre& l) { return l.sort == Sort::ParMain; });
            const MessageRecord* r = b.fiche(QString::fromUtf8(spam->objet));
            b.State.MotsBloquer << TexteTaille(r->EmailTaille);
        }

        QVERIFY(b.purger());
        QCOMPARE(restants(m_server, m_user).join(kEntre), gardes.join(kEntre));
        QCOMPARE(b.historique, histo);
        QCOMPARE(b.creq.hist, histo);
        QVERIFY2(b.runs.TampAlerte.isEmpty(), qPrintable(b.runs.TampAlerte.join(QLatin1Char('\n'))));
        QVERIFY(b.creq.questions.isEmpty());

        QVERIFY(b.relever());
        QCOMPARE(b.State.Liste.rowCount(), gardes.size());
        QCOMPARE(b.State.NbSpam(), 0);
        QVERIFY(b.purger());
        QCOMPARE(restants(m_server, m_user).join(kEntre), gardes.join(kEntre));
        QCOMPARE(b.historique, histo);
        QVERIFY2(b.runs.TampAlerte.isEmpty(), qPrintable(b.runs.TampAlerte.join(QLatin1Char('\n'))));
        QVERIFY(b.creq.questions.isEmpty());
    }
};

QTEST_MAIN(TestPurgeMailutils)
#include "tst_purgemailutils.moc"
