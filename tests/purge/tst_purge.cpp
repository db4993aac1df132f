// The purge against a real Dovecot: exactly the marked messages go, the history holds exactly them, and
// another client changing the mailbox between the fetch and the purge never makes it delete another
// message; against a scripted server: a link lost before QUIT deletes nothing and writes no history.
#include "support/BancReleve.h"
#include "support/Dovecot.h"
#include "support/ServeurPop3Script.h"

#include "fetch/Releve.h"
#include "platform/Clock.h"
#include "platform/CoopThread.h"
#include "platform/Dialogs.h"
#include "platform/Pop3Socket.h"
#include "purge/Historique.h"
#include "purge/Purge.h"
#include "run/ControleRuns.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>

using namespace qm;
using namespace qm::run;
using platform::CoopThread;

namespace {

QElapsedTimer g_horloge;

// The sessions' pacing sleeps last a tenth of what they ask; the watchdog keeps its real length.
constexpr int kEchelleSommeils = 10;

// The shared bench, with the history the purge writes and a hook as each history block is made.
struct Banc : test::Banc {
    std::function<void()> avantDele;

    Banc() {
        purge.FaireHist = [this](int row) {
            if (avantDele) avantDele();
            const MessageRecord* r = State.Liste.record(row);
            return test::bloc(QStringLiteral("H:") + (r ? r->Objet : QStringLiteral("?")) +
                              QLatin1Char('\n'));
        };
    }
    int compte(const QString& nom, const test::Dovecot& d, const QString& user) {
        return test::Banc::compte(nom, d.host(), d.pop3Port(), user, d.password(user));
    }
    bool relever() {
        runs.BevBtnRelAct(1, false);
        return attendreRepos(30000);
    }
    // Marks the rows whose subject is listed.
    void marquer(const QStringList& objets) {
        for (int row = 0; row < State.Liste.rowCount(); ++row)
            if (objets.contains(State.Liste.record(row)->Objet)) State.Liste.setDecision(row, Verdict::Spam);
    }
    bool purger() {
        runs.BevBtnPurgAct(false);
        return attendreRepos(30000);
    }
};

QByteArray mail(const QByteArray& subject, const QByteArray& body = "Body line") {
    return "From: Sender <s@example.com>\r\nTo: me@example.com\r\nSubject: " + subject +
           "\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n" + body + "\r\n";
}

// Subjects of the messages the server still holds, in delivery order.
QStringList restants(const test::Dovecot& d, const QString& user) {
    QMap<QString, QString> parNom;
    for (const QString& sous : {QStringLiteral("new"), QStringLiteral("cur")}) {
        QDirIterator it(QDir(d.maildir(user)).filePath(sous), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& l : f.readAll().split('\n'))
                if (l.startsWith("Subject: ")) parNom[it.fileName()] = QString::fromUtf8(l.mid(9).trimmed());
        }
    }
    return parNom.values();
}

void retirer(const test::Dovecot& d, const QString& user, const QString& objet) {
    for (const QString& sous : {QStringLiteral("new"), QStringLiteral("cur")}) {
        QDirIterator it(QDir(d.maildir(user)).filePath(sous), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("Subject: " + objet.toUtf8() + "\r\n"))
                QFile::remove(it.filePath());
        }
    }
}

using Serveur = test::ServeurPop3Script;

} // namespace

class TestPurge : public QObject {
    Q_OBJECT
    test::Dovecot m_server;
    const QString m_user = QString::fromLatin1(test::Dovecot::kBob);

private Q_SLOTS:
    void initTestCase() {
        g_horloge.start();
        platform::setTickSource([] { return g_horloge.elapsed() * 60 / 1000; });
        CoopThread::setEchelleSommeilsPourTests(kEchelleSommeils);
        platform::Dialogs::enableTestMode();
        QM_START_DOVECOT(m_server);
    }
    void cleanupTestCase() {
        CoopThread::setEchelleSommeilsPourTests(100);
        platform::setTickSource(nullptr);
    }
    void init() { m_server.clear(m_user); }

    void deletesExactlyTheMarked() {
        for (const char* s : {"m1", "m2", "m3", "m4", "m5"})
            m_server.addMessage(m_user, mail(s));
        Banc b;
        b.compte(QStringLiteral("Bob"), m_server, m_user);
        QVERIFY(b.relever());
        QCOMPARE(b.State.Liste.rowCount(), 5);
        b.State.NbTsMessMem = 5; // as a fetch of the included accounts leaves it
        b.marquer({"m2", "m4"});
        QVERIFY(b.purger());
        QCOMPARE(restants(m_server, m_user), (QStringList{"m1", "m3", "m5"}));
        QCOMPARE(b.historique, QStringLiteral("H:m2\nH:m4\n"));
        QCOMPARE(b.creq.hist, b.historique);
        QVERIFY(b.runs.TampAlerte.isEmpty());
        QCOMPARE(b.State.NbTsMessMem, 3);
        QVERIFY(b.creq.questions.isEmpty());
    }

    // Another client changes the mailbox between the fetch and the purge: never is a message deleted
    // that the user did not see marked.
    void anotherClientBetweenFetchAndPurge_data() {
        QTest::addColumn<QStringList>("boite");
        QTest::addColumn<QStringList>("marques");
        QTest::addColumn<QString>("retire"); // deleted by the other client
        QTest::addColumn<QString>("ajoute"); // added by the other client
        QTest::addColumn<QStringList>("reste");
        QTest::addColumn<QString>("histo");
        QTest::newRow("an earlier message deleted: numbers shift")
            << QStringList{"a", "b", "c"} << QStringList{"c"} << "a"
            << "" << QStringList{"b", "c"} << "";
        QTest::newRow("the marked message itself deleted")
            << QStringList{"a", "b", "c"} << QStringList{"b"} << "b"
            << "" << QStringList{"a", "c"} << "";
        QTest::newRow("a message added: numbers kept") << QStringList{"a", "b", "c"} << QStringList{"b"} << ""
                                                       << "d" << QStringList{"a", "c", "d"} << "H:b\n";
        QTest::newRow("a later message deleted") << QStringList{"a", "b", "c"} << QStringList{"a"} << "c"
                                                 << "" << QStringList{"b"} << "H:a\n";
    }
    void anotherClientBetweenFetchAndPurge() {
        QFETCH(QStringList, boite);
        QFETCH(QStringList, marques);
        QFETCH(QString, retire);
        QFETCH(QString, ajoute);
        QFETCH(QStringList, reste);
        QFETCH(QString, histo);
        for (const QString& s : boite)
            m_server.addMessage(m_user, mail(s.toUtf8()));
        Banc b;
        b.compte(QStringLiteral("Bob"), m_server, m_user);
        QVERIFY(b.relever());
        b.marquer(marques);
        if (!retire.isEmpty()) retirer(m_server, m_user, retire);
        if (!ajoute.isEmpty()) m_server.addMessage(m_user, mail(ajoute.toUtf8()));
        QVERIFY(b.purger());
        QCOMPARE(restants(m_server, m_user), reste);
        QCOMPARE(b.historique, histo);
        QCOMPARE(b.runs.TampAlerte.isEmpty(), !histo.isEmpty());
    }

    // Two messages alike in sender and subject: when the first goes and the second takes its number,
    // only the unique id tells them apart.
    void twinMessagesAreNeverTakenForEachOther() {
        m_server.addMessage(m_user, mail("first"));
        m_server.addMessage(m_user, mail("twin", "the one marked"));
        m_server.addMessage(m_user, mail("twin", "the other one"));
        Banc b;
        b.compte(QStringLiteral("Bob"), m_server, m_user);
        QVERIFY(b.relever());
        b.State.Liste.setDecision(1, Verdict::Spam); // the first twin, number 2
        retirer(m_server, m_user, QStringLiteral("first"));
        QVERIFY(b.purger());
        QCOMPARE(m_server.messageCount(m_user), 2);
        QVERIFY(b.historique.isEmpty());
        QCOMPARE(b.runs.TampAlerte.value(0), Localisation::Txt_Pas_bon_email_a_eff());
    }

    // The link dropped after the deletions but before QUIT: Dovecot deletes nothing, and no history.
    void linkDroppedBeforeQuitDeletesNothing() {
        for (const char* s : {"m1", "m2", "m3"})
            m_server.addMessage(m_user, mail(s));
        Banc b;
        b.compte(QStringLiteral("Bob"), m_server, m_user);
        QVERIFY(b.relever());
        b.marquer({"m1", "m2"});
        const QString deconnexion =
            Localisation::StatusPhase(Localisation::Txt_Deconnexion_de, QStringLiteral("Bob"));
        int deleAcquittes = -1;
        b.creq.espion = [&](CodeRequete, const QString& texte) {
            if (texte != deconnexion || deleAcquittes >= 0) return;
            deleAcquittes = int(b.releve.Acquittees().size());
            b.releve.Socket()->Close(); // as a lost link would, before the QUIT goes out
        };
        QVERIFY(b.purger());
        QCOMPARE(deleAcquittes, 2);
        QCOMPARE(restants(m_server, m_user), (QStringList{"m1", "m2", "m3"}));
        QVERIFY(b.historique.isEmpty());
    }

    // Deletions count only once the server acknowledged them and accepted the session's QUIT: a link
    // lost before, or a refused QUIT, deletes nothing on a POP3 server, so nothing goes to the history.
    void historyOnlyForCommittedDeletions_data() {
        QTest::addColumn<int>("fin");
        QTest::addColumn<QString>("histo");
        QTest::addColumn<int>("envoyes"); // DELE commands the server saw
        QTest::addColumn<int>("memoire"); // the remembered count after the purge (3 before)
        QTest::newRow("QUIT accepted") << int(Serveur::Fin::Normale) << "H:m1\nH:m3\n" << 2 << 1;
        // The QUIT's answer lost or refused, the messages still show: the server may yet commit, so the
        // entries stay, marked, and what the mailbox holds is not known.
        const QString marquees = purge::MarquerNonConfirmee(QStringLiteral("H:m1\n")) +
                                 purge::MarquerNonConfirmee(QStringLiteral("H:m3\n"));
        QTest::newRow("link lost before QUIT") << int(Serveur::Fin::CoupeAvantQuit) << marquees << 2 << 0;
        QTest::newRow("QUIT refused") << int(Serveur::Fin::QuitRefuse) << marquees << 2 << 0;
        // A refused DELE is a server error: the session ends there, with nothing deleted, and the
        // remembered count is let go as after any session lost during the deletions.
        QTest::newRow("a DELE refused") << int(Serveur::Fin::DeleRefuse) << "" << 1 << 0;
    }
    void historyOnlyForCommittedDeletions() {
        QFETCH(int, fin);
        QFETCH(QString, histo);
        QFETCH(int, envoyes);
        QFETCH(int, memoire);
        Serveur s(3);
        s.fin = Serveur::Fin(fin);
        Banc b;
        AccountRecord a;
        a.UserCpte = QStringLiteral("Faux");
        a.ServerPOP = QStringLiteral("h");
        a.UserNameIn = a.UserPassIn = QStringLiteral("u");
        b.State.Comptes.append(a);
        QVERIFY(b.relever());
        QCOMPARE(b.State.Liste.rowCount(), 3);
        b.marquer({"m1", "m3"});
        b.State.NbTsMessMem = 3;
        QVERIFY(b.purger());
        QCOMPARE(s.dele, (QList<QByteArray>{"DELE 3", "DELE 1"}.mid(0, envoyes)));
        QCOMPARE(b.historique, histo);
        QCOMPARE(b.creq.hist, histo);
        QCOMPARE(b.State.NbTsMessMem, memoire);
    }

    // The user's stop at each step: what the server deleted and what the history holds always agree.
    void stopAtEachStep_data() {
        QTest::addColumn<int>("quand");
        QTest::addColumn<int>("supprimes");
        QTest::newRow("before the account's pass") << 0 << 0;
        QTest::newRow("during the re-check") << 1 << 0;
        // The history entries of both are on disk before the first DELE: the deletions asked go on.
        QTest::newRow("during the deletions") << 2 << 2;
        // Once an answer is taken its check runs to its end, but a stop before the deletions begin
        // deletes nothing, whatever was confirmed so far.
        QTest::newRow("the first spam read again, its check to come") << 3 << 0;
        QTest::newRow("the last spam read again, its check to come") << 4 << 0;
        // Nothing is written, and nothing deleted, when the entries are not yet on disk.
        QTest::newRow("while the history entries are made") << 5 << 0;
    }
    void stopAtEachStep() {
        QFETCH(int, quand);
        QFETCH(int, supprimes);
        for (const char* s : {"m1", "m2", "m3", "m4"})
            m_server.addMessage(m_user, mail(s));
        Banc b;
        b.compte(QStringLiteral("Bob"), m_server, m_user);
        QVERIFY(b.relever());
        b.marquer({"m1", "m3"});
        bool fait = false;
        const auto arreter = [&] {
            if (fait) return;
            fait = true;
            b.runs.TraitArretUrg();
        };
        if (quand == 0)
            b.creq.espion = [&](CodeRequete, const QString& texte) {
                if (texte.startsWith(Localisation::Txt_Supp_mess_du_cpte())) arreter();
            };
        if (quand == 1)
            b.creq.espion = [&](CodeRequete code, const QString&) {
                if (code == CodeRequete::DetailsIDs) QTimer::singleShot(0, arreter);
            };
        // At the first deletion the server acknowledges; the session's socket is linked up once it opens.
        if (quand == 2)
            b.creq.espion = [&](CodeRequete, const QString& texte) {
                if (texte.startsWith(Localisation::Txt_Supp_mess_du_cpte()))
                    QObject::connect(b.releve.Socket(), &platform::Pop3Socket::MessageDeleted, &b.supp,
                                     [&] { QTimer::singleShot(0, arreter); });
            };
        if (quand == 5) b.avantDele = arreter;
        if (quand >= 3)
            b.releve.AffIDs = [&, numero = quand == 3 ? 1 : 3](int, int recu) {
                if (recu == numero) QTimer::singleShot(0, arreter);
            };
        QVERIFY(b.purger());
        QVERIFY(fait);
        QCOMPARE(m_server.messageCount(m_user), 4 - supprimes);
        QCOMPARE(b.historique.count(QStringLiteral("H:")), supprimes);
        QCOMPARE(b.cible.infos.count(Localisation::Txt_SuppMess_a_ete_annulee()), 1);
    }
};

QTEST_MAIN(TestPurge)
#include "tst_purge.moc"
