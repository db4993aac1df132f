// The reply to a listed message: the "mailto:" link (every field encoded, so no header text adds a
// field), the reply-to-all Cc, and the composer entry with its account and signature.
#include "run/Reponse.h"
#include "store/MainState.h"
#include "support/TestSupport.h"

#include <QUrlQuery>

using namespace qm;
using run::EntreeComposeur;

namespace {

// Services records what RepEnvEmail asks for instead of doing it. bips counts beeps, liens keeps
// each link opened, and entrees with composeurs keep each composer opening with its account index
// and font size.
struct Services : run::ServicesReponse {
    int bips = 0;
    QList<QUrl> liens;
    QList<EntreeComposeur> entrees;
    QList<std::pair<int, int>> composeurs; // account, font size
    void Bip() override { ++bips; }
    void OuvrirLien(const QUrl& link) override { liens.append(link); }
    void OuvrirComposeur(const EntreeComposeur& entree, int compte, int taillePolice) override {
        entrees.append(entree);
        composeurs.append({compte, taillePolice});
    }
};

// Two accounts, "Home" (no signature) and "Work" (signed); one message from each.
struct Boite {
    // The constructor fills two accounts at indexes 0 and 1 and two messages at rows 0 and 1. A
    // test's first ajouter therefore lands on row 2, which is the row the tests pass.
    MainState state;
    Boite() {
        AccountRecord home;
        home.UserCpte = QStringLiteral("Home");
        state.Comptes.append(home);
        AccountRecord work;
        work.UserCpte = QStringLiteral("Work");
        work.SignaturEm = QStringLiteral("--\nAnn, Work");
        state.Comptes.append(work);
        ajouter(0, QStringLiteral("Bob <bob@example.net>"), QStringLiteral("Hello"));
        ajouter(1, QStringLiteral("carol@example.org"), QStringLiteral("Re: Budget"));
    }
    MessageRecord& ajouter(int compte, const QString& de, const QString& objet) {
        MessageRecord r;
        // A negative account index gives CompteId 999. The account-gone row of composerEntry uses
        // this, and there the composer opens on the first account.
        r.CompteId = compte >= 0 ? state.Comptes[compte].Id : 999;
        r.De = de;
        r.Objet = objet;
        // ID and No follow the row count, so row n gets n + 1. This is what
        // replyToAllFollowsTheRecordAfterASort sorts on.
        r.ID = int(state.Liste.rowCount()) + 1;
        r.No = r.ID;
        state.Liste.append(r);
        // record() gives a const pointer; the cast hands back a writable reference to the stored
        // record, so callers can set EmailDestA and EmailDestCC after adding it.
        return const_cast<MessageRecord&>(*state.Liste.record(int(state.Liste.rowCount()) - 1));
    }
};

// The fields of a link as a mail program reads them: recipient, then each query item decoded.
struct Champs {
    QString to;
    QList<std::pair<QString, QString>> items;
};
// lire reads the link as a mail program would. The path, fully decoded, is the recipient, and each
// query item is decoded in order. Tests then compare the message's own texts, not their encoded
// forms.
Champs lire(const QUrl& link) {
    Champs c;
    c.to = link.path(QUrl::FullyDecoded);
    for (const auto& [k, v] : QUrlQuery(link).queryItems(QUrl::FullyDecoded))
        c.items.append({k, v});
    return c;
}

} // namespace

class TestReponse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linkFieldsComeBackWhole_data() {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("objet");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::newRow("plain") << "bob@example.net"
                               << "Hello"
                               << ""
                               << "";
        QTest::newRow("display name kept whole") << "Bob Smith <bob@example.net>"
                                                 << "Hi"
                                                 << ""
                                                 << "";
        // A CR LF followed by a header name in the subject; decoded back, it must stay inside the
        // Subject value.
        QTest::newRow("line ends in the subject") << "bob@example.net"
                                                  << "x\r\nBcc: eve@evil.example"
                                                  << ""
                                                  << "";
        // The sender holds "?", "&" and "#" and the subject holds "&cc="; left raw, these would
        // start a query, add fields or cut a fragment.
        QTest::newRow("field separators in the sender") << "bob@example.net?bcc=eve@evil.example&body=x#frag"
                                                        << "a&cc=eve@evil.example"
                                                        << ""
                                                        << "";
        QTest::newRow("reply to all, separators in To") << "bob@example.net"
                                                        << "Hi"
                                                        << "ann@example.net&bcc=eve@evil.example"
                                                        << "dan@example.net?x=1";
        QTest::newRow("percent and plus") << "b%40b+1@example.net"
                                          << "100% + more"
                                          << ""
                                          << "";
        QTest::newRow("non-Latin") << "Zoë <zoe@example.net>"
                                   << "Ça va ? ✓"
                                   << ""
                                   << "";
    }
    void linkFieldsComeBackWhole() {
        QFETCH(QString, de);
        QFETCH(QString, objet);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        Boite b;
        MessageRecord& m = b.ajouter(0, de, objet);
        m.EmailDestA = to;
        m.EmailDestCC = cc;
        Services s;
        // Arguments, as the tests use them: state, row 2 (the added message), a single row
        // selected, inside false (so a mailto link), Alt only when a To is given, font size 11,
        // then the recorder.
        run::RepEnvEmail(b.state, 2, true, false, !to.isEmpty(), 11, s);
        QCOMPARE(s.liens.size(), 1);
        const QUrl link = s.liens.first();
        QVERIFY(link.isValid());
        QCOMPARE(link.scheme(), QStringLiteral("mailto"));
        // Nothing but the encoded fields: no line end, no raw separator from the message's texts.
        const QByteArray wire = link.toEncoded();
        // toEncoded gives the link's wire bytes. No raw line end or "#", and exactly one "?",
        // shows that every separator from the texts came out percent-encoded.
        QVERIFY(!wire.contains('\r') && !wire.contains('\n') && !wire.contains('#'));
        QCOMPARE(wire.count('?'), 1);
        const Champs c = lire(link);
        // The recipient comes back equal to the whole sender text, display name included.
        QCOMPARE(c.to, de);
        QList<std::pair<QString, QString>> attendus{
            {QStringLiteral("Subject"), QStringLiteral("Re: ") + objet}};
        // With Alt, the cc item is To and Cc joined by " , ". In the expected list it comes after
        // Subject, the only other item.
        if (!to.isEmpty()) attendus.append({QStringLiteral("cc"), to + QStringLiteral(" , ") + cc});
        QCOMPARE(c.items, attendus);
        QCOMPARE(s.bips, 0);
    }

    void replyToAllCc_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QString>("attendu");
        // The Cc is To then Cc joined by " , " when both are set, either one alone when only one
        // is set, and empty when neither is set or without Alt.
        QTest::newRow("both") << "A <a@x.net>, me@x.net"
                              << "b@x.net" << true << "A <a@x.net>, me@x.net , b@x.net";
        QTest::newRow("To alone") << "a@x.net"
                                  << "" << true << "a@x.net";
        QTest::newRow("Cc alone") << ""
                                  << "b@x.net" << true << "b@x.net";
        QTest::newRow("neither") << ""
                                 << "" << true << "";
        QTest::newRow("without Alt") << "a@x.net"
                                     << "b@x.net" << false << "";
    }
    void replyToAllCc() {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(bool, alt);
        QFETCH(QString, attendu);
        Boite b;
        MessageRecord& m = b.ajouter(0, QStringLiteral("bob@example.net"), QStringLiteral("S"));
        m.EmailDestA = to;
        m.EmailDestCC = cc;
        const run::Reponse r = run::CollecterReponse(b.state, 2, true, alt);
        QCOMPARE(r.cc, attendu);
        // With no Cc the link has no cc field at all.
        QCOMPARE(run::LienMailto(r).toString().contains(QStringLiteral("cc=")), !attendu.isEmpty());
        // The composer gets bare addresses, the user's own included.
        Services s;
        run::RepEnvEmail(b.state, 2, true, true, alt, 11, s);
        QCOMPARE(s.entrees.first().DestEmCc,
                 attendu.isEmpty() ? QString() : attendu.replace(QStringLiteral("A <a@x.net>"), "a@x.net"));
    }

    void replyToAllFollowsTheRecordAfterASort() {
        Boite b;
        const_cast<MessageRecord*>(b.state.Liste.record(0))->EmailDestA = QStringLiteral("home@x.net");
        const_cast<MessageRecord*>(b.state.Liste.record(1))->EmailDestA = QStringLiteral("work@x.net");
        b.state.Liste.sortBy(ColNo, false); // Carol's row comes first
        const run::Reponse r = run::CollecterReponse(b.state, 0, true, true);
        QCOMPARE(r.to, QStringLiteral("carol@example.org"));
        QCOMPARE(r.cc, QStringLiteral("work@x.net"));
    }

    void composerEntry_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("compte");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("objet");
        QTest::addColumn<QString>("corps");
        QTest::newRow("first account, no signature") << 0 << true << 0 << "bob@example.net"
                                                     << "Re: Hello"
                                                     << "";
        // A subject already starting "Re: " gets a second prefix. The body is a newline followed
        // by the Work account's signature.
        QTest::newRow("second account, its signature; prefix doubled")
            << 1 << true << 1 << "carol@example.org"
            << "Re: Re: Budget"
            << "\n--\nAnn, Work";
        // The compte column is the account index given to the composer: 0 for the first account, 1
        // for the second.
        QTest::newRow("no single row: blank, first account") << -1 << false << 0 << ""
                                                             << ""
                                                             << "";
        // Row 2 is Dan's message, added with account index -1. Its CompteId matches no account, so
        // the composer opens on account 0 with no signature, and the display name is still
        // stripped from the address.
        QTest::newRow("account gone: first account") << 2 << true << 0 << "dan@example.net"
                                                     << "Re: Old"
                                                     << "";
    }
    void composerEntry() {
        QFETCH(int, row);
        QFETCH(bool, single);
        QFETCH(int, compte);
        QFETCH(QString, dest);
        QFETCH(QString, objet);
        QFETCH(QString, corps);
        Boite b;
        b.ajouter(-1, QStringLiteral("Dan <dan@example.net>"), QStringLiteral("Old"));
        Services s;
        run::RepEnvEmail(b.state, row, single, true, false, 14, s);
        QCOMPARE(s.bips, 0);
        QVERIFY(s.liens.isEmpty());
        // The composer is asked for once per call, with the font size passed through unchanged.
        QCOMPARE(s.composeurs, (QList<std::pair<int, int>>{{compte, 14}}));
        EntreeComposeur attendu;
        attendu.DestEmail = dest;
        attendu.Objet = objet;
        attendu.CorpsM = corps;
        QCOMPARE(s.entrees.first(), attendu);
    }

    void outsideWithoutOneRowOnlyBeeps_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("comptes");
        QTest::newRow("none selected") << -1 << false << true;
        // Row 0 with single false stands for several rows selected. Outside the application this
        // beeps just as no selection does, and having no account changes nothing.
        QTest::newRow("several selected") << 0 << false << true;
        QTest::newRow("none selected, no account") << -1 << false << false;
    }
    void outsideWithoutOneRowOnlyBeeps() {
        QFETCH(int, row);
        QFETCH(bool, single);
        QFETCH(bool, comptes);
        Boite b;
        if (!comptes) b.state.Comptes.clear();
        Services s;
        run::RepEnvEmail(b.state, row, single, false, true, 11, s);
        QCOMPARE(s.bips, 1);
        QVERIFY(s.liens.isEmpty());
        QVERIFY(s.entrees.isEmpty());
    }

    void noAccountAtAll() {
        Boite b;
        b.state.Comptes.clear();
        Services s;
        // Inside: a blank composer on no account, and no signature looked up.
        run::RepEnvEmail(b.state, -1, false, true, false, 11, s);
        // With no account, the composer gets index -1 and a default EntreeComposeur.
        QCOMPARE(s.composeurs, (QList<std::pair<int, int>>{{-1, 11}}));
        QCOMPARE(s.entrees.first(), EntreeComposeur{});
        // Outside with one row: the link, which needs no account.
        run::RepEnvEmail(b.state, 0, true, false, false, 11, s);
        QCOMPARE(s.liens.size(), 1);
        QCOMPARE(s.bips, 0);
    }
};

QM_TEST_MAIN(TestReponse)
#include "tst_reponse.moc"
