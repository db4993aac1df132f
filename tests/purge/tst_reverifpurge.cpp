// The purge against a scripted server whose ids are weak or missing: another client deletes a message
// between the fetch and the purge, so that another message, alike in sender and subject, stands at the
// number listed. It is never deleted, and the history is never told of a deletion that did not happen.
#include "support/FautesPop3.h"

#include "fetch/EnregistrementMessage.h"
#include "platform/Pop3Socket.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QTest>

using namespace qm;
using Etape = test::ServeurPop3Fautif::Etape;
using Faute = test::ServeurPop3Fautif::Faute;
using Serveur = test::ServeurPop3Fautif;

namespace {

constexpr int kBorneMs = 30000;

using Banc = test::BancScript;

int deles(const Serveur& s) {
    return int(std::count_if(s.lignes.cbegin(), s.lignes.cend(),
                             [](const QByteArray& l) { return l.startsWith("DELE"); }));
}

// What the server's store goes through between the fetch and the purge.
enum class Changement { Rien, PremierRetire, IdRepris, Reecrit };

// How the spam and the look-alike after it differ, all else the same: the sender's name (the block word is
// only there); To (the spam is not to the account); nothing, each with a Message-ID that names nothing
// ("<>") and the block word further down; the look-alike alone has a Message-ID; the look-alike is longer,
// past the lines read, and the server's id list is empty.
enum class Sosie { NomExpediteur, Destinataire, MessageIdVide, MessageIdDUnCote, ListeIdsVide };
// What the spam goes through between the fetch and the purge: nothing, removed by another client (the
// look-alike takes its number; without ids a newcomer makes the count good again), a header line added
// in the store, or its sender and subject written again as encoded words.
enum class Apres { Rien, SpamRetire, EnTeteAjoutee, Reencode };

const QByteArray kMoi = "me@example.org";

QByteArray message(const QByteArray& de, const QByteArray& a, const QByteArray& objet,
                   const QByteArray& messageId, const QByteArray& corps) {
    QByteArray t = "From: " + de + "\r\nTo: " + a + "\r\nSubject: " + objet + "\r\n";
    if (!messageId.isNull()) t += "Message-ID: " + messageId + "\r\n";
    return t + "\r\n" + corps;
}

// The spam and the look-alike of each kind, whole; a fetch of 30 lines reads their header and a
// 25-line banner, then what differs.
std::pair<QByteArray, QByteArray> sosies(Sosie sosie) {
    QByteArray banniere;
    for (int i = 1; i <= 25; ++i)
        banniere += "Newsletter banner line " + QByteArray::number(i) + "\r\n";
    const QByteArray fin = "See you\r\nline 27\r\nline 28\r\nline 29\r\nline 30\r\n";
    const QByteArray expediteur = "Newsletter <news@example.org>";
    switch (sosie) {
    case Sosie::NomExpediteur:
        return {message("Viagra Deals <news@example.org>", kMoi, "Weekly news", {}, banniere + fin),
                message("Weekly Deals <news@example.org>", kMoi, "Weekly news", {}, banniere + fin)};
    case Sosie::Destinataire:
        return {message(expediteur, "list@example.net", "Weekly news", {}, banniere + fin),
                message(expediteur, kMoi, "Weekly news", {}, banniere + fin)};
    case Sosie::MessageIdVide:
        return {message(expediteur, kMoi, "Weekly news", "<>", banniere + "Viagra at half price\r\n" + fin),
                message(expediteur, kMoi, "Weekly news", "<>", banniere + "Our news\r\n" + fin)};
    case Sosie::MessageIdDUnCote:
        return {message(expediteur, kMoi, "Weekly news", {}, banniere + fin),
                message(expediteur, kMoi, "Weekly news", "<m3@example.org>", banniere + fin)};
    case Sosie::ListeIdsVide:
        return {message(expediteur, kMoi, "Weekly news", {}, banniere + fin + "Bye\r\n"),
                message(expediteur, kMoi, "Weekly news", {},
                        banniere + fin + "See you at the meeting next week\r\n")};
    }
    return {};
}

// A letter: its header lines (each with its line end), its Message-ID (none when empty), its body.
QByteArray lettre(const QByteArray& tete, const QByteArray& messageId, const QByteArray& corps) {
    return tete + (messageId.isEmpty() ? QByteArray() : "Message-ID: " + messageId + "\r\n") + "\r\n" + corps;
}

QByteArray lignesNumerotees(int n) {
    QByteArray t;
    for (int i = 1; i <= n; ++i)
        t += "Newsletter line " + QByteArray::number(i) + "\r\n";
    return t;
}

// A mailbox at fetch and what becomes of it before the purge. m1 is known (a let-pass word), the others
// follow; the rows marked spam are marked by hand.
struct Juge {
    test::ServeurPop3Fautif::Ids ids = test::ServeurPop3Fautif::Ids::Zeros;
    bool sansIds = false;    // UIDL refused in every session
    QList<QByteArray> suite; // m2, m3, ... as the fetch finds them
    QList<int> marques{1};   // the rows marked spam
    bool spamAuTest = false; // the fetch's own test found m2 spam
    QByteArray nouveau;      // another client deletes m2, then this one comes (empty: nothing happens)
    bool retire = false;     // another client deletes m2, and nothing comes
    QByteArray reecrit;      // the server writes m2 so in its store (empty: not)
    bool verifDest = false;
    QByteArray adresse = "me@example.org";
    // The word lists the user changes between the fetch and the purge.
    QStringList passerRetires;
    QStringList bloquerAjoutes;
    QStringList restent;
};

} // namespace

Q_DECLARE_METATYPE(Juge)

namespace {} // namespace

class TestReverifPurge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::debutProgrammeFautes(); }
    void cleanupTestCase() { test::finProgrammeFautes(); }
    void init() { test::avantTestFaute(); }

    // Three messages from Ann, all "Weekly news"; the second is marked. Another client deletes the first
    // between the fetch and the purge, so the third, alike, stands at number 2.
    void autreMessageAuNumero_data() {
        QTest::addColumn<bool>("idsAuReleve"); // the fetch's session gives ids
        QTest::addColumn<int>("omis");         // the fetch's id list leaves this message out
        QTest::addColumn<int>("fauteUidl");    // the purge's id list: refused, empty, or whole
        QTest::addColumn<bool>("idsAuPurge");  // the purge's session gives ids
        QTest::addColumn<bool>("messageIds");  // the messages carry a Message-ID
        QTest::addColumn<bool>("retire");      // the first is deleted by another client
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<int>("genre"); // the ids the server gives, in both sessions

        const QStringList tous{"m1", "m2", "m3"};
        const QStringList sansM1{"m2", "m3"};
        const int uniques = int(Serveur::Ids::Uniques);
        QTest::newRow("ids refused at purge")
            << true << 0 << int(Faute::Refus) << true << true << true << sansM1 << uniques;
        QTest::newRow("an empty id list at purge")
            << true << 0 << int(Faute::ListeVide) << true << true << true << sansM1 << uniques;
        QTest::newRow("the marked message left out of the fetch's ids")
            << true << 2 << int(Faute::Aucune) << true << true << true << sansM1 << uniques;
        QTest::newRow("no ids at all, other Message-IDs")
            << false << 0 << int(Faute::Aucune) << false << true << true << sansM1 << uniques;
        QTest::newRow("no ids at all, no Message-ID, other first lines")
            << false << 0 << int(Faute::Aucune) << false << false << true << sansM1 << uniques;
        QTest::newRow("ids, nothing changed")
            << true << 0 << int(Faute::Aucune) << true << true << false << QStringList{"m1", "m3"} << uniques;
        QTest::newRow("no ids at all, nothing changed") << false << 0 << int(Faute::Aucune) << false << true
                                                        << false << QStringList{"m1", "m3"} << uniques;
        QTest::newRow("no ids at all, no Message-ID, nothing changed")
            << false << 0 << int(Faute::Aucune) << false << false << false << QStringList{"m1", "m3"}
            << uniques;
        // Ids that are the numbers themselves, or one id for two messages, follow the numbers when another
        // client deletes: such a server is judged as one without ids, as is one whose ids cannot be read.
        for (const auto& [genre, nom] : {std::pair{Serveur::Ids::Numeros, "ids that are the numbers"},
                                         std::pair{Serveur::Ids::Paires, "one id for two messages"},
                                         std::pair{Serveur::Ids::TropLongues, "ids past the bound"}}) {
            QTest::addRow("%s, the first deleted", nom)
                << true << 0 << int(Faute::Aucune) << true << true << true << sansM1 << int(genre);
            QTest::addRow("%s, no Message-ID, the first deleted", nom)
                << true << 0 << int(Faute::Aucune) << true << false << true << sansM1 << int(genre);
            QTest::addRow("%s, nothing changed", nom) << true << 0 << int(Faute::Aucune) << true << true
                                                      << false << QStringList{"m1", "m3"} << int(genre);
        }
    }

    void autreMessageAuNumero() {
        QFETCH(bool, idsAuReleve);
        QFETCH(int, omis);
        QFETCH(int, fauteUidl);
        QFETCH(bool, idsAuPurge);
        QFETCH(bool, messageIds);
        QFETCH(bool, retire);
        QFETCH(QStringList, restent);
        QFETCH(int, genre);

        Serveur s(0);
        s.ids = Serveur::Ids(genre);
        for (int i = 1; i <= 3; ++i)
            s.ajouter("Ann <ann@example.org>", "Weekly news",
                      messageIds ? "<m" + QByteArray::number(i) + "@example.org>" : QByteArray(),
                      i == 2 ? "a block-word offer\r\nsecond line\r\n" : "hello\r\nsecond line\r\n");
        s.sansUidl = !idsAuReleve;
        s.uidlOmis = omis;
        Banc b(Banc::Histoire::Numero);
        b.releverPuisMarquer(3, {1}, true);
        if (QTest::currentTestFailed()) return;

        if (retire) s.retirer(1);
        s.sansUidl = !idsAuPurge;
        s.uidlOmis = 0;
        s.pieger(Etape::Uidl, Faute(fauteUidl));
        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));

        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        const bool supprime = !retire;
        QCOMPARE(b.historique, supprime ? QStringLiteral("H:2\n") : QString());
        QCOMPARE(deles(s), supprime ? 1 : 0);
        QCOMPARE(b.runs.TampAlerte.value(0), supprime ? QString() : Localisation::Txt_Pas_bon_email_a_eff());
        // Sizes are asked in one list a session, with ids or without.
        QVERIFY2(s.lignes.count("LIST") == 1, qPrintable(b.etat(s.lignes)));
        QVERIFY2(std::none_of(s.lignes.cbegin(), s.lignes.cend(),
                              [](const QByteArray& l) { return l.startsWith("LIST "); }),
                 qPrintable(b.etat(s.lignes)));
    }

    // With ids that agree, a message is deleted only when it also shows the Message-ID the fetch read, or,
    // without one, the body lines the fetch read. Three messages from Ann, all "Weekly news"; one is
    // marked. Servers whose ids follow the place move the spam's id onto the look-alike that takes its
    // number; a server that gives a gone message's id to a newcomer does the same. A server that rewrites
    // the marked message's header or MIME layout in its store keeps it deletable by its Message-ID.
    void idsQuiNeProuventPasSeuls_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<bool>("messageIds");
        QTest::addColumn<bool>("banniere"); // a 25-line banner shared by all, read with 40 lines
        QTest::addColumn<int>("changement");
        QTest::addColumn<QStringList>("restent");
        using Ids = Serveur::Ids;
        for (const auto& [genre, nom] :
             {std::pair{Ids::Places, "ids \"msg-N\""}, std::pair{Ids::Plus100, "ids N + 100"},
              std::pair{Ids::NumerosEnPartie, "ids the numbers on some lines"}}) {
            QTest::addRow("%s, the first deleted", nom)
                << int(genre) << true << false << int(Changement::PremierRetire) << QStringList{"m2", "m3"};
            QTest::addRow("%s, no Message-ID, the first deleted", nom)
                << int(genre) << false << false << int(Changement::PremierRetire) << QStringList{"m2", "m3"};
            QTest::addRow("%s, no Message-ID, a banner, the first deleted", nom)
                << int(genre) << false << true << int(Changement::PremierRetire) << QStringList{"m2", "m3"};
            QTest::addRow("%s, nothing changed", nom)
                << int(genre) << true << false << int(Changement::Rien) << QStringList{"m1", "m3"};
            QTest::addRow("%s, no Message-ID, a banner, nothing changed", nom)
                << int(genre) << false << true << int(Changement::Rien) << QStringList{"m1", "m3"};
        }
        // The marked one is the third here: the newcomer takes its number and its id.
        QTest::newRow("an id given again to a newcomer")
            << int(Ids::Uniques) << true << false << int(Changement::IdRepris)
            << QStringList{"m1", "m2", "m4"};
        QTest::newRow("an id given again, no Message-ID")
            << int(Ids::Uniques) << false << false << int(Changement::IdRepris)
            << QStringList{"m1", "m2", "m4"};
        QTest::newRow("an id given again, no Message-ID, a banner")
            << int(Ids::Uniques) << false << true << int(Changement::IdRepris)
            << QStringList{"m1", "m2", "m4"};
        QTest::newRow("a status line added and the MIME layout rebuilt: deleted by its Message-ID")
            << int(Ids::Uniques) << true << false << int(Changement::Reecrit) << QStringList{"m1", "m3"};
        // A status line added, as an mbox server's store does, changes the whole size, not the body's.
        QTest::newRow("a status line added, no Message-ID, the same body: deleted by its lines")
            << int(Ids::Uniques) << false << false << int(Changement::Reecrit) << QStringList{"m1", "m3"};
        QTest::newRow("unique ids, no Message-ID, a banner, nothing changed")
            << int(Ids::Uniques) << false << true << int(Changement::Rien) << QStringList{"m1", "m3"};
    }
    void idsQuiNeProuventPasSeuls() {
        QFETCH(int, genre);
        QFETCH(bool, messageIds);
        QFETCH(bool, banniere);
        QFETCH(int, changement);
        QFETCH(QStringList, restent);
        const Changement quoi = Changement(changement);
        const int marque = quoi == Changement::IdRepris ? 3 : 2;
        QByteArray tete;
        for (int i = 1; banniere && i <= 25; ++i)
            tete += "Newsletter banner line " + QByteArray::number(i) + "\r\n";
        const auto corps = [&](bool spam) {
            QByteArray c = tete + (spam ? "a block-word offer\r\n" : "hello\r\n");
            for (int i = 2; i <= (banniere ? 15 : 2); ++i)
                c += "line " + QByteArray::number(i) + "\r\n";
            return c;
        };
        const auto messageId = [messageIds](int no) {
            return messageIds ? "<m" + QByteArray::number(no) + "@example.org>" : QByteArray();
        };
        Serveur s(0);
        s.ids = Serveur::Ids(genre);
        for (int i = 1; i <= 3; ++i)
            s.ajouter("Ann <ann@example.org>", "Weekly news", messageId(i), corps(i == marque));
        Banc b(Banc::Histoire::Numero);
        if (banniere) b.cible.nbLignes = QStringLiteral("40");
        b.releverPuisMarquer(3, {marque - 1}, true);
        if (QTest::currentTestFailed()) return;
        QVERIFY(!b.State.Liste.record(marque - 1)->Uidl.isEmpty());

        switch (quoi) {
        case Changement::Rien:
            break;
        case Changement::PremierRetire:
            s.retirer(1);
            break;
        case Changement::IdRepris:
            s.ajouter("Ann <ann@example.org>", "Weekly news", messageId(4), corps(false));
            s.donnerId(4, "u3");
            s.retirer(3);
            break;
        case Changement::Reecrit: {
            // The store's copy gains a status line, and its body is wrapped in a MIME part of its own.
            QByteArray t = "From: Ann <ann@example.org>\r\nSubject: Weekly news\r\nStatus: RO\r\n";
            if (messageIds) t += "Message-ID: " + messageId(2) + "\r\n";
            if (messageIds)
                t += "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\n"
                     "Content-Type: text/plain\r\n\r\n" +
                     corps(true) + "--b1--\r\n";
            else
                t += "\r\n" + corps(true);
            s.reecrire(2, t);
            break;
        }
        }
        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));

        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        const bool supprime =
            quoi != Changement::IdRepris && !restent.contains(QStringLiteral("m%1").arg(marque));
        QCOMPARE(b.historique, supprime ? QStringLiteral("H:%1\n").arg(marque) : QString());
        QCOMPARE(deles(s), supprime ? 1 : 0);
        QCOMPARE(b.runs.TampAlerte.value(0), supprime ? QString() : Localisation::Txt_Pas_bon_email_a_eff());
        // The message is read again as far as the fetch read it; the sizes come in one list a session.
        const QByteArray top = "TOP " + QByteArray::number(marque) + (banniere ? " 40" : " 20");
        QVERIFY2(s.lignes.contains(top), qPrintable(b.etat(s.lignes)));
        QVERIFY2(s.lignes.count("LIST") == 1, qPrintable(b.etat(s.lignes)));
    }

    // With ids that follow the place, a deletion needs all the verdict read to read back the same: the
    // whole sender, To, Cc and subject as decoded text, and the same Message-ID, one that names something,
    // or none on both sides and the same body lines. An empty id list for a mailbox that holds messages
    // is no list: the sizes the fetch then asks tell apart twins alike in every line read. A known message
    // m1, the spam m2, its look-alike m3; the fetch reads 30 lines. A server that adds a header line or
    // encodes the same texts otherwise still has the spam deleted.
    void toutCeQuiAEteJuge_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<int>("sosie");
        QTest::addColumn<bool>("verifDest"); // the recipient check is on
        QTest::addColumn<int>("apres");
        QTest::addColumn<bool>("supprime");
        using Ids = Serveur::Ids;
        const std::pair<Ids, const char*> genres[] = {{Ids::Zeros, "ids \"001\""},
                                                      {Ids::Hex, "ids in bare hex"},
                                                      {Ids::Hachees, "ids hashed from the place"}};
        const auto ligne = [](Ids genre, const char* nom, Sosie sosie, bool verif, Apres apres, bool supprime,
                              const char* quoi) {
            QTest::addRow("%s, %s%s", nom, quoi, verif ? ", recipient check" : "")
                << int(genre) << int(sosie) << verif << int(apres) << supprime;
        };
        for (const auto& [genre, nom] : genres) {
            for (const bool verif : {false, true}) {
                ligne(genre, nom, Sosie::NomExpediteur, verif, Apres::SpamRetire, false,
                      "the spam removed, a look-alike by another sender's name");
                ligne(genre, nom, Sosie::MessageIdVide, verif, Apres::SpamRetire, false,
                      "the spam removed, a look-alike with the Message-ID <>");
            }
            ligne(genre, nom, Sosie::Destinataire, true, Apres::SpamRetire, false,
                  "the spam removed, a look-alike to the account");
            ligne(genre, nom, Sosie::MessageIdDUnCote, false, Apres::SpamRetire, false,
                  "the spam removed, a look-alike with a Message-ID of its own");
        }
        for (const bool verif : {false, true})
            ligne(Ids::Uniques, "an empty id list", Sosie::ListeIdsVide, verif, Apres::SpamRetire, false,
                  "the spam removed and one more came, a longer twin");

        // What must still be deleted.
        ligne(Ids::Zeros, "ids \"001\"", Sosie::NomExpediteur, false, Apres::Rien, true, "nothing changed");
        ligne(Ids::Hex, "ids in bare hex", Sosie::Destinataire, true, Apres::Rien, true, "nothing changed");
        ligne(Ids::Hachees, "ids hashed from the place", Sosie::MessageIdVide, false, Apres::Rien, true,
              "Message-IDs <>, nothing changed");
        ligne(Ids::Zeros, "ids \"001\"", Sosie::MessageIdDUnCote, false, Apres::Rien, true,
              "nothing changed");
        for (const bool verif : {false, true})
            ligne(Ids::Uniques, "an empty id list", Sosie::ListeIdsVide, verif, Apres::Rien, true,
                  "nothing changed");
        // None of these has a Message-ID: a header line added or written again changes the whole size,
        // not the body's, so the message still goes, as with a Message-ID (jugeDeNouveau).
        ligne(Ids::Hex, "ids in bare hex", Sosie::NomExpediteur, false, Apres::EnTeteAjoutee, true,
              "a header line added, another size");
        ligne(Ids::Hachees, "ids hashed from the place", Sosie::MessageIdVide, true, Apres::EnTeteAjoutee,
              true, "Message-IDs <>, a header line added, another size");
        ligne(Ids::Uniques, "unique ids", Sosie::Destinataire, true, Apres::EnTeteAjoutee, true,
              "a header line added, another size");
        ligne(Ids::Zeros, "ids \"001\"", Sosie::NomExpediteur, true, Apres::Reencode, true,
              "the sender and subject encoded again, another size");
    }
    void toutCeQuiAEteJuge() {
        QFETCH(int, genre);
        QFETCH(int, sosie);
        QFETCH(bool, verifDest);
        QFETCH(int, apres);
        QFETCH(bool, supprime);
        const Sosie quel = Sosie(sosie);
        const auto [spam, sosieDe] = sosies(quel);
        const bool sansIds = quel == Sosie::ListeIdsVide;
        Serveur s(0);
        s.ids = Serveur::Ids(genre);
        if (sansIds) s.pieger(Etape::Uidl, Faute::ListeVide);
        s.ajouterTexte(message("Bob <bob@example.org>", kMoi, "Lunch", "<m1@example.org>", "Noon?\r\n"));
        s.ajouterTexte(spam);
        s.ajouterTexte(sosieDe);
        Banc b(Banc::Histoire::Numero);
        b.cible.nbLignes = QStringLiteral("30");
        b.State.Comptes[0].UserEmail = QString::fromLatin1(kMoi);
        b.State.MotsBloquer << QStringLiteral("viagra");
        b.releve.VerifDest = [verifDest] { return verifDest; };
        b.releverPuisMarquer(3, {1}, true);
        if (QTest::currentTestFailed()) return;
        // The fetch's own verdicts: the look-alike was not taken for spam where the spam's difference
        // was read.
        if (quel != Sosie::MessageIdDUnCote && quel != Sosie::ListeIdsVide) {
            QCOMPARE(b.State.Liste.record(1)->Test, Verdict::Spam);
            QVERIFY(b.State.Liste.record(2)->Test != Verdict::Spam);
        }
        QCOMPARE(b.State.Liste.record(1)->Uidl.isEmpty(), sansIds);
        QCOMPARE(b.State.Liste.record(1)->TailleServeur, qint64(s.taille(2)));

        switch (Apres(apres)) {
        case Apres::Rien:
            break;
        case Apres::SpamRetire:
            s.retirer(2);
            if (sansIds) s.ajouterTexte(message("Carl <carl@example.org>", kMoi, "Hi", {}, "hello\r\n"));
            break;
        case Apres::EnTeteAjoutee:
            s.reecrire(2, QByteArray(spam).replace("\r\nSubject: ", "\r\nStatus: RO\r\nSubject: "));
            break;
        case Apres::Reencode:
            s.reecrire(2, QByteArray(spam)
                              .replace("From: Viagra Deals", "From: =?UTF-8?Q?Viagra_Deals?=")
                              .replace("Subject: Weekly news", "Subject: =?UTF-8?B?V2Vla2x5IG5ld3M=?="));
            break;
        }
        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));

        QCOMPARE(b.historique, supprime ? QStringLiteral("H:2\n") : QString());
        QCOMPARE(deles(s), supprime ? 1 : 0);
        QVERIFY2(s.boite().contains(QStringLiteral("m3")),
                 qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(s.boite().contains(QStringLiteral("m2")), !supprime && Apres(apres) != Apres::SpamRetire);
        QCOMPARE(b.runs.TampAlerte.value(0), supprime ? QString() : Localisation::Txt_Pas_bon_email_a_eff());
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        // The sizes come in one list a session.
        QVERIFY2(s.lignes.count("LIST") == 1, qPrintable(b.etat(s.lignes)));
    }

    // The re-check judges again: the message read back, made into a record as the fetch makes one from as
    // many lines, must get from the spam test the verdict the listed one gets, both judged with the lists
    // and the recipient check of now; a verdict set by hand stands. Without a Message-ID, the body's size
    // is part of the proof, with ids too. Ids here follow the place, and another client deletes between
    // the fetch and the purge; the fetch reads 30 lines.
    void jugeDeNouveau_data() {
        QTest::addColumn<Juge>("juge");
        const QByteArray tete =
            "From: Ann <ann@example.org>\r\nTo: me@example.org\r\nSubject: Weekly news\r\n";
        const QByteArray id = "<w1@example.org>";
        const QByteArray direct = lettre(tete, id, "Viagra at half price\r\n" + lignesNumerotees(5));
        const QByteArray copieDeListe = direct + "-- \r\nSent by our list\r\n";
        const QByteArray sansId = lettre(tete, {}, lignesNumerotees(30) + "Bye\r\n");
        // Another client deletes m2; the newcomer takes its place, its id and, in the server's naming, its
        // name: m2.
        const auto garde = [](Juge j) {
            j.spamAuTest = j.spamAuTest || j.suite.constFirst().contains("Viagra");
            j.restent = QStringList{"m1", "m2"};
            return j;
        };
        const auto supprime = [](Juge j) {
            j.spamAuTest = j.suite.constFirst().contains("Viagra");
            j.restent = j.marques.size() > 1 ? QStringList() : QStringList{"m1"};
            return j;
        };

        // Kept: the message now at m2's place is not the one the user saw marked.
        QTest::newRow("its copy from a list, the same Message-ID, a let-pass word") << [&] {
            Juge j;
            j.suite = {direct, copieDeListe};
            j.spamAuTest = true;
            j.retire = true;
            j.restent = QStringList{"m1", "m3"};
            return j;
        }();
        QTest::newRow("a newcomer with the spam's Message-ID and a let-pass word") << garde([&] {
            Juge j;
            j.suite = {direct};
            j.spamAuTest = true;
            j.nouveau = lettre(tete, id, "Hello from our list\r\n" + lignesNumerotees(5));
            return j;
        }());
        QTest::newRow("a block word in the date, a newcomer dated otherwise") << garde([&] {
            Juge j;
            const QByteArray date = tete + "Date: Fri, 01 Jan 1999 10:00:00 +0000\r\n";
            j.suite = {lettre(date, id, "Our news\r\n")};
            j.spamAuTest = true;
            j.nouveau = lettre(QByteArray(date).replace("1999", "2024"), id, "Our news\r\n");
            return j;
        }());
        QTest::newRow("the same body lines, base64 declared by the spam only") << garde([&] {
            Juge j;
            const QByteArray corps = QByteArray("Viagra at half price").toBase64() + "\r\n";
            j.suite = {lettre(tete + "Content-Transfer-Encoding: base64\r\n", id, corps)};
            j.spamAuTest = true;
            j.nouveau = lettre(tete, id, corps);
            return j;
        }());
        QTest::newRow("the recipient check, a long s in the spam's To, a newcomer to the account")
            << garde([&] {
                   Juge j;
                   const QByteArray a = "From: Ann <ann@example.org>\r\nTo: %1\r\nSubject: Weekly news\r\n";
                   j.suite = {lettre(QByteArray(a).replace("%1", "=?UTF-8?Q?guard@quillmoat.te=C5=BFt?="), id,
                                     "Our news\r\n")};
                   j.spamAuTest = true;
                   j.nouveau =
                       lettre(QByteArray(a).replace("%1", "guard@quillmoat.test"), id, "Our news\r\n");
                   j.verifDest = true;
                   j.adresse = "guard@quillmoat.test";
                   return j;
               }());
        // The lists of now judge both: a let-pass word the user took out since the fetch no longer saves
        // the spam, and another one still saves the newcomer.
        QTest::newRow("a let-pass word taken out, a newcomer with another let-pass word") << [&] {
            Juge j;
            // Known to the fetch's test, marked by hand.
            j.suite = {lettre(tete, id, "Viagra at half price, sent by our list\r\n")};
            j.passerRetires = {"our list"};
            j.nouveau = lettre(tete, id, "Viagra at half price, from our club\r\n");
            j.restent = QStringList{"m1", "m2"};
            return j;
        }();

        // Deleted: the same message, whatever the test makes of it.
        for (const bool ids : {true, false})
            for (const bool messageId : {true, false}) {
                Juge j;
                j.sansIds = !ids;
                j.suite = {messageId ? direct : sansId};
                QTest::addRow("nothing changed, %s, %s", ids ? "ids" : "no ids",
                              messageId ? "a Message-ID" : "no Message-ID")
                    << supprime(j);
            }
        for (const bool ids : {true, false}) {
            Juge j;
            j.sansIds = !ids;
            j.suite = {direct, lettre(tete, "<w2@example.org>", "Our news\r\n")};
            j.marques = {0, 1, 2};
            QTest::addRow("every row marked by hand, known and unknown ones too, %s", ids ? "ids" : "no ids")
                << supprime(j);
        }
        // Ids that follow the place, no Message-ID, and a newcomer alike in all the fetch would read of
        // it, which the test gives the spam's verdict: the body's size (the server's size less the header
        // block read) tells it from the spam.
        const std::pair<QByteArray, const char*> suites[] = {
            {"See you at the meeting next week\r\n", "longer"},
            {QByteArray(), "shorter"},
            {"Sent by our list\r\n", "with a let-pass word past the lines read"}};
        for (const auto& [fin, nom] : suites)
            QTest::addRow("ids, no Message-ID, a newcomer alike in all lines read, %s", nom) << garde([&] {
                Juge j;
                j.suite = {sansId};
                j.nouveau = lettre(tete, {}, lignesNumerotees(30) + fin);
                return j;
            }());
        // The server's own header lines change the whole size, not the body's.
        for (const bool ids : {true, false})
            QTest::addRow("%s, no Message-ID, status and id lines added by the server",
                          ids ? "ids" : "no ids")
                << [&] {
                       Juge j;
                       j.sansIds = !ids;
                       j.suite = {sansId};
                       j.reecrit = QByteArray(sansId).replace(
                           "\r\nSubject: ", "\r\nStatus: RO\r\nX-UIDL: 00000002\r\nSubject: ");
                       return supprime(j);
                   }();
        // A block word added since the fetch: the message, unchanged, is judged alike on both sides.
        QTest::newRow("a block word added, nothing changed") << [&] {
            Juge j;
            j.suite = {lettre(tete, id, "Our news\r\n")};
            j.bloquerAjoutes = {"news"};
            return supprime(j);
        }();
        QTest::newRow("a header line added by the server") << [&] {
            Juge j;
            j.suite = {direct};
            j.reecrit = QByteArray(direct).replace("\r\nSubject: ", "\r\nStatus: RO\r\nSubject: ");
            return supprime(j);
        }();
        QTest::newRow("the sender and subject encoded again") << [&] {
            Juge j;
            j.suite = {direct};
            j.reecrit = QByteArray(direct)
                            .replace("From: Ann", "From: =?UTF-8?Q?Ann?=")
                            .replace("Subject: Weekly news", "Subject: =?UTF-8?B?V2Vla2x5IG5ld3M=?=");
            return supprime(j);
        }();
        QTest::newRow("a sender's name and a subject in other letters, read back unchanged") << [&] {
            Juge j;
            j.suite = {lettre("From: =?ISO-8859-1?Q?Ren=E9e_M=FCller?= <renee@example.org>\r\n"
                              "To: me@example.org\r\nSubject: =?UTF-8?B?" +
                                  QByteArray("Soldes d’été à Noël").toBase64() + "?=\r\n",
                              id, "Viagra at half price\r\n")};
            return supprime(j);
        }();
    }
    void jugeDeNouveau() {
        QFETCH(Juge, juge);
        Serveur s(0);
        s.ids = juge.ids;
        s.sansUidl = juge.sansIds;
        s.ajouterTexte(lettre("From: Bob <bob@example.org>\r\nTo: " + juge.adresse + "\r\nSubject: Lunch\r\n",
                              "<m1@example.org>", "Noon? Sent by our list\r\n"));
        for (const QByteArray& m : std::as_const(juge.suite))
            s.ajouterTexte(m);
        Banc b(Banc::Histoire::Numero);
        b.cible.nbLignes = QStringLiteral("30");
        b.State.Comptes[0].UserEmail = QString::fromLatin1(juge.adresse);
        b.State.MotsBloquer << QStringLiteral("viagra") << QStringLiteral("1999");
        b.State.MotsPasser << QStringLiteral("our list") << QStringLiteral("our club");
        const bool verifDest = juge.verifDest;
        b.releve.VerifDest = [verifDest] { return verifDest; };
        const int nb = int(juge.suite.size()) + 1;
        b.releverPuisMarquer(nb, juge.marques, true);
        if (QTest::currentTestFailed()) return;
        // What the fetch made of the spam: its own test's verdict, its sizes, its non-ASCII texts decoded.
        QCOMPARE(b.State.Liste.record(1)->Test == Verdict::Spam, juge.spamAuTest);
        QCOMPARE(b.State.Liste.record(0)->Test, Verdict::Connu);
        if (nb > 2) QCOMPARE(b.State.Liste.record(2)->Test, juge.retire ? Verdict::Connu : Verdict::Inco);
        for (int row = 0; row < nb; ++row)
            QCOMPARE(b.State.Liste.record(row)->TailleServeur, qint64(s.taille(row + 1)));
        if (b.State.Liste.record(1)->De.startsWith(QStringLiteral("Ren")))
            QCOMPARE(b.State.Liste.record(1)->De, QStringLiteral("Renée Müller <renee@example.org>"));

        for (const QString& mot : std::as_const(juge.passerRetires))
            b.State.MotsPasser.removeAll(mot);
        b.State.MotsBloquer << juge.bloquerAjoutes;
        if (juge.retire || !juge.nouveau.isEmpty()) s.retirer(2);
        if (!juge.nouveau.isEmpty()) s.ajouterTexte(juge.nouveau);
        if (!juge.reecrit.isEmpty()) s.reecrire(2, juge.reecrit);
        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));

        QVERIFY2(s.boite() == juge.restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        const int supprimes = nb + (juge.nouveau.isEmpty() ? 0 : 1) - int(juge.restent.size()) -
                              (juge.retire || !juge.nouveau.isEmpty() ? 1 : 0);
        QString historique;
        for (const int row : std::as_const(juge.marques))
            if (supprimes > 0) historique += QStringLiteral("H:%1\n").arg(row + 1);
        QCOMPARE(b.historique, historique);
        QCOMPARE(deles(s), supprimes);
        QCOMPARE(b.runs.TampAlerte.value(0), supprimes ? QString() : Localisation::Txt_Pas_bon_email_a_eff());
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        // One size list a session, and the message read again as far as the fetch read it.
        QVERIFY2(s.lignes.count("LIST") == 1, qPrintable(b.etat(s.lignes)));
        QVERIFY2(std::none_of(s.lignes.cbegin(), s.lignes.cend(),
                              [](const QByteArray& l) { return l.startsWith("LIST "); }),
                 qPrintable(b.etat(s.lignes)));
    }

    // Ids that follow the place ("001"): a newcomer at a removed spam's place takes its id. A message
    // without a Message-ID, or with one that names nothing once its comments are set aside, is then known
    // again by its body's size too, at fetch and now: from the session's size list, or from its own LIST n
    // where the list gave none (refused, unreadable, a number twice, leaving it out). No size either time
    // keeps it, and the run stops with the alert; an unreadable LIST n answer ends no session. A real
    // Message-ID needs no size: no LIST n is asked for it, and no fault of a size list keeps it. The server
    // writes a status line into each message once the fetch has seen it, as mbox servers do. m1 is known;
    // m2 is marked. A newcomer carries m2's Message-ID.
    void taillesAvecIds_data() {
        QTest::addColumn<bool>("ids");
        QTest::addColumn<int>("fauteReleve"); // at the fetch's LIST
        QTest::addColumn<int>("fautePurge");  // at the purge's LIST
        QTest::addColumn<int>("fauteNumero"); // at the purge's LIST n
        QTest::addColumn<QByteArray>("idM2"); // m2's Message-ID; none when empty
        QTest::addColumn<bool>("nouveau");    // another client removes m2, a newcomer of another size comes
        QTest::addColumn<bool>("supprime");   // the purge deletes what stands at m2's place
        QTest::addColumn<int>("listesN");     // the LIST n the purge asks
        struct Faute_ {
            const char* nom;
            Faute releve;
            Faute purge;
            Faute numero;
        };
        const Faute_ fautes[] = {
            {"sizes known", Faute::Aucune, Faute::Aucune, Faute::Aucune},
            {"the purge's LIST refused, LIST n answers", Faute::Aucune, Faute::Refus, Faute::Aucune},
            {"LIST and LIST n refused", Faute::Aucune, Faute::Refus, Faute::Refus},
            {"the purge's LIST refused, LIST n unreadable", Faute::Aucune, Faute::Refus, Faute::TailleFausse},
            {"the purge's LIST unreadable", Faute::Aucune, Faute::TailleX, Faute::Aucune},
            {"the purge's LIST with negative sizes", Faute::Aucune, Faute::TailleFausse, Faute::Aucune},
            {"the purge's LIST naming a number twice", Faute::Aucune, Faute::LigneAjoutee, Faute::Aucune},
            {"the purge's LIST leaving it out", Faute::Aucune, Faute::ListeImpaire, Faute::Aucune},
            {"the purge's LIST with a tab and a note after each size", Faute::Aucune, Faute::TailleTab,
             Faute::Aucune},
            {"the fetch's LIST refused", Faute::Refus, Faute::Aucune, Faute::Aucune},
            {"the fetch's LIST unreadable", Faute::TailleX, Faute::Aucune, Faute::Aucune},
            {"the fetch's LIST with a tab and a note after each size", Faute::TailleTab, Faute::Aucune,
             Faute::Aucune}};
        const QByteArray reel = "<m2@example.org>";
        for (const Faute_& f : fautes) {
            const bool tailleReleve = f.releve == Faute::Aucune || f.releve == Faute::TailleTab;
            const bool listePurge = f.purge == Faute::Aucune || f.purge == Faute::TailleTab;
            const int listesN = tailleReleve && !listePurge ? 1 : 0;
            const bool tailles = tailleReleve && f.numero == Faute::Aucune;
            QTest::addRow("ids, %s, a newcomer", f.nom)
                << true << int(f.releve) << int(f.purge) << int(f.numero) << QByteArray() << true << false
                << listesN;
            QTest::addRow("ids, %s, no Message-ID", f.nom)
                << true << int(f.releve) << int(f.purge) << int(f.numero) << QByteArray() << false << tailles
                << listesN;
            QTest::addRow("ids, %s, a Message-ID", f.nom)
                << true << int(f.releve) << int(f.purge) << int(f.numero) << reel << false << true << 0;
        }
        // A Message-ID that names nothing but a comment, or does not read as a message id, is none: the
        // body's size decides. One with a comment beside it is still that Message-ID.
        for (const char* id : {"<> (none)", "(none) <>", "<>(x)", "(abc", "<(abc", "<m2@example.org",
                               "m2@example.org", "<m2@example.org> <m3@example.org>"}) {
            for (const bool nouveau : {true, false})
                QTest::addRow("ids, the purge's LIST refused, LIST n answers, Message-ID %s, %s", id,
                              nouveau ? "a newcomer" : "no newcomer")
                    << true << int(Faute::Aucune) << int(Faute::Refus) << int(Faute::Aucune) << QByteArray(id)
                    << nouveau << !nouveau << 1;
        }
        QTest::newRow("ids, the purge's LIST refused, a Message-ID with a comment")
            << true << int(Faute::Aucune) << int(Faute::Refus) << int(Faute::Aucune)
            << QByteArray("<m2@example.org> (news)") << false << true << 0;
        // Without ids, every message needs its size, and a list of sizes followed by notes gives them.
        for (const bool auReleve : {true, false})
            QTest::addRow("no ids, the %s's LIST with a tab and a note after each size",
                          auReleve ? "fetch" : "purge")
                << false << int(auReleve ? Faute::TailleTab : Faute::Aucune)
                << int(auReleve ? Faute::Aucune : Faute::TailleTab) << int(Faute::Aucune) << reel << false
                << true << 0;
        // Without ids, a message with a Message-ID needs its size too: its LIST n is asked.
        QTest::newRow("no ids, the purge's LIST refused, a Message-ID")
            << false << int(Faute::Aucune) << int(Faute::Refus) << int(Faute::Aucune) << reel << false << true
            << 1;
    }
    void taillesAvecIds() {
        QFETCH(bool, ids);
        QFETCH(int, fauteReleve);
        QFETCH(int, fautePurge);
        QFETCH(int, fauteNumero);
        QFETCH(QByteArray, idM2);
        QFETCH(bool, nouveau);
        QFETCH(bool, supprime);
        QFETCH(int, listesN);
        Serveur s(0);
        s.ids = Serveur::Ids::Zeros;
        s.sansUidl = !ids;
        s.ligneAjoutee = "1 99";
        const QByteArray tete =
            "From: Ann <ann@example.org>\r\nTo: me@example.org\r\nSubject: Weekly news\r\n";
        // The fetch reads 30 lines: the newcomer is alike in all of them, and longer past them.
        const QByteArray corps = lignesNumerotees(30) + "Viagra at half price\r\n";
        const QList<QByteArray> lettres{lettre(tete, "<m1@example.org>", "Hello from our list\r\n"),
                                        lettre(tete, idM2, corps)};
        for (const QByteArray& l : lettres)
            s.ajouterTexte(l);
        s.pieger(Etape::List, Faute(fauteReleve));
        Banc b(Banc::Histoire::Numero);
        b.cible.nbLignes = QStringLiteral("30");
        b.State.MotsBloquer << QStringLiteral("viagra");
        b.State.MotsPasser << QStringLiteral("our list");
        b.releverPuisMarquer(2, {1}, true);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(b.State.Liste.record(1)->Uidl.isEmpty(), !ids);
        const bool tailleReleve =
            Faute(fauteReleve) == Faute::Aucune || Faute(fauteReleve) == Faute::TailleTab;
        QCOMPARE(b.State.Liste.record(1)->TailleServeur, tailleReleve ? qint64(s.taille(2)) : qint64(-1));

        // The store's copies gain a status line once the fetch's session has seen them.
        for (int no = 1; no <= 2; ++no)
            s.reecrire(no,
                       QByteArray(lettres[no - 1]).replace("\r\nSubject: ", "\r\nStatus: RO\r\nSubject: "));
        if (nouveau) {
            s.retirer(2);
            s.ajouterTexte(lettre(tete, idM2, corps + "Sent by our list\r\n"));
        }
        s.pieger(Etape::List, Faute(fautePurge));
        if (Faute(fauteNumero) != Faute::Aucune) {
            s.uneFois = true;
            s.puis(Etape::List, Faute(fauteNumero), 2);
        }
        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));

        const QStringList restent = supprime ? QStringList{"m1"} : QStringList{"m1", "m2"};
        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, supprime ? QStringLiteral("H:2\n") : QString());
        QCOMPARE(deles(s), supprime ? 1 : 0);
        QCOMPARE(b.runs.TampAlerte.value(0), supprime ? QString() : Localisation::Txt_Pas_bon_email_a_eff());
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        QVERIFY2(s.lignes.count("LIST") == 1, qPrintable(b.etat(s.lignes)));
        QVERIFY2(s.lignes.count("LIST 2") == listesN, qPrintable(b.etat(s.lignes)));
        // No fault of a size ends the session: it closes with its QUIT.
        QVERIFY2(s.lignes.count("QUIT") == 1, qPrintable(b.etat(s.lignes)));
    }

    // A server that sends more body lines than TOP asks is read as one that obeys: the fetch lists, shows
    // and judges only the lines asked (a let-pass word past them counts for nothing), and the purge, which
    // reads as much again, deletes the spam, with ids and without.
    // A count under 20 set by the user still asks 20 lines, and keeps as many.
    void serveurQuiEnDitPlus_data() {
        QTest::addColumn<bool>("ids");
        QTest::addColumn<int>("compteLignes"); // the user's line count
        QTest::newRow("ids") << true << 20;
        QTest::newRow("no ids") << false << 20;
        QTest::newRow("ids, 5 lines set") << true << 5;
        QTest::newRow("no ids, 5 lines set") << false << 5;
    }
    void serveurQuiEnDitPlus() {
        QFETCH(bool, ids);
        QFETCH(int, compteLignes);
        Serveur s(0);
        s.sansUidl = !ids;
        s.lignesEnPlus = 10;
        const QByteArray tete =
            "From: Ann <ann@example.org>\r\nTo: me@example.org\r\nSubject: Weekly news\r\n";
        s.ajouterTexte(lettre(tete, "<m1@example.org>", "Hello from our list\r\n"));
        s.ajouterTexte(
            lettre(tete, {}, "Viagra at half price\r\n" + lignesNumerotees(22) + "Sent by our list\r\n"));
        Banc b(Banc::Histoire::Numero);
        b.State.MotsBloquer << QStringLiteral("viagra");
        b.State.MotsPasser << QStringLiteral("our list");
        b.runs.NbLignChargees = compteLignes;
        b.releverPuisMarquer(2, {}, false);
        if (QTest::currentTestFailed()) return;
        const MessageRecord* spam = b.State.Liste.record(1);
        QVERIFY2(s.lignes.contains("TOP 2 20"), qPrintable(b.etat(s.lignes)));
        QCOMPARE(fetch::NbLignesCorps(spam->EmailNo->rawBytes()), 20);
        QVERIFY(!spam->EmailPText.texte().contains(QStringLiteral("our list")));
        QCOMPARE(spam->Test, Verdict::Spam);
        QCOMPARE(spam->Decision, Verdict::Spam);
        QVERIFY(spam->EmailTaille.Coupe);

        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));
        QVERIFY2(s.boite() == QStringList{"m1"}, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, QStringLiteral("H:2\n"));
        QVERIFY2(b.runs.TampAlerte.isEmpty(), qPrintable(b.runs.TampAlerte.join(" ")));
        QVERIFY2(s.lignes.contains("TOP 2 20"), qPrintable(b.etat(s.lignes)));
    }

    // An id list the client cannot read, in every session, is no id list: the fetch lists every message
    // without ids (with the sizes it asks of every server) and ends with QUIT, and the purge deletes the spam
    // by what the fetch read. Ids longer than 70 characters are read as ids.
    void listeIdsIllisible_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<QByteArray>("ligne"); // added to every id list; none: the list as the kind makes it
        QTest::addColumn<bool>("ids");         // the list is read as ids
        using Ids = Serveur::Ids;
        QTest::newRow("a number without an id") << int(Ids::Uniques) << QByteArray("4 ") << false;
        QTest::newRow("a number alone") << int(Ids::Uniques) << QByteArray("4") << false;
        QTest::newRow("no number") << int(Ids::Uniques) << QByteArray("x a3") << false;
        QTest::newRow("control bytes") << int(Ids::Uniques) << QByteArray("not-a-number \x01") << false;
        QTest::newRow("a number past the count") << int(Ids::Uniques) << QByteArray("9 u9") << false;
        QTest::newRow("a number listed twice") << int(Ids::Uniques) << QByteArray("1 u9") << false;
        QTest::newRow("ids of 10,000 characters") << int(Ids::TropLongues) << QByteArray() << false;
        QTest::newRow("ids of 200 characters") << int(Ids::Longues) << QByteArray() << true;
    }
    void listeIdsIllisible() {
        QFETCH(int, genre);
        QFETCH(QByteArray, ligne);
        QFETCH(bool, ids);
        Serveur s(3);
        s.ids = Serveur::Ids(genre);
        if (!ligne.isEmpty()) {
            s.ligneAjoutee = ligne;
            s.pieger(Etape::Uidl, Faute::LigneAjoutee);
        }
        Banc b(Banc::Histoire::Numero);
        b.relever(1);
        QVERIFY2(b.attendreRepos(kBorneMs), qPrintable(b.etat(s.lignes)));
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        QCOMPARE(b.State.Liste.rowCount(), 3);
        QVERIFY2(s.lignes.constLast() == "QUIT", qPrintable(b.etat(s.lignes)));
        QCOMPARE(int(s.lignes.count("LIST")), 1);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(b.State.Liste.record(row)->Uidl.isEmpty(), !ids);
        b.State.Liste.setDecision(1, Verdict::Spam);
        b.State.Liste.setDecision(0, Verdict::Connu);
        b.State.Liste.setDecision(2, Verdict::Connu);
        b.State.NbTsMessMem = 3;

        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));
        QVERIFY2(s.boite() == (QStringList{"m1", "m3"}),
                 qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, QStringLiteral("H:2\n"));
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        QVERIFY(b.runs.TampAlerte.isEmpty());
        QCOMPARE(int(s.lignes.count("LIST")), 1);
        QCOMPARE(s.lignes.constLast(), QByteArray("QUIT"));
    }

    // Without ids, two messages from Ann, "Weekly news", no Message-ID, sharing a 25-line banner; only the
    // first says the block word, on line 26, and the fetch read 30 lines. The first is marked; another
    // client changes the mailbox before the purge.
    void sosiesALongueBanniere_data() {
        QTest::addColumn<bool>("retire");  // the first is deleted by another client
        QTest::addColumn<bool>("arrivee"); // then a new message comes: the count is the fetch's again
        QTest::addColumn<QStringList>("restent");
        QTest::newRow("nothing changed: deleted") << false << false << QStringList{"m2"};
        QTest::newRow("the first deleted: the count changed") << true << false << QStringList{"m2"};
        QTest::newRow("the first deleted, one more came: line 26 differs")
            << true << true << QStringList{"m2", "m3"};
    }
    void sosiesALongueBanniere() {
        QFETCH(bool, retire);
        QFETCH(bool, arrivee);
        QFETCH(QStringList, restent);
        QByteArray banniere;
        for (int i = 1; i <= 25; ++i)
            banniere += "Newsletter banner line " + QByteArray::number(i) + "\r\n";
        const auto corps = [&banniere](const QByteArray& ligne26) {
            QByteArray c = banniere + ligne26 + "\r\n";
            for (int i = 27; i <= 40; ++i)
                c += "more " + QByteArray::number(i) + "\r\n";
            return c;
        };
        Serveur s(0);
        s.sansUidl = true;
        s.ajouter("Ann <ann@example.org>", "Weekly news", {}, corps("a block-word offer"));
        s.ajouter("Ann <ann@example.org>", "Weekly news", {}, corps("hello"));
        Banc b(Banc::Histoire::Numero);
        b.cible.nbLignes = QStringLiteral("30");
        b.releverPuisMarquer(2, {0}, true);
        if (QTest::currentTestFailed()) return;

        if (retire) s.retirer(1);
        if (arrivee) s.ajouter("Bob <bob@example.org>", "Hi", {}, "hello\r\n");
        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));

        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, retire ? QString() : QStringLiteral("H:1\n"));
        QCOMPARE(deles(s), retire ? 0 : 1);
        QCOMPARE(b.runs.TampAlerte.value(0), retire ? Localisation::Txt_Pas_bon_email_a_eff() : QString());
        // What is read again is all the fetch read; a changed count reads nothing.
        if (!retire || arrivee) QVERIFY2(s.lignes.contains("TOP 1 30"), qPrintable(b.etat(s.lignes)));
        if (retire && !arrivee)
            QVERIFY(!std::any_of(s.lignes.cbegin(), s.lignes.cend(),
                                 [](const QByteArray& l) { return l.startsWith("TOP"); }));
    }

    // Without ids, two messages from Ann, "Weekly news", no Message-ID, alike in all the fetch read (the
    // header and 30 lines), differing only further down, so in size. The first is marked.
    void sosiesAuDelaDesLignesLues_data() {
        QTest::addColumn<int>("fauteReleve"); // at the fetch's LIST
        QTest::addColumn<int>("fautePurge");  // at the purge's LIST, asked once as its session opens
        QTest::addColumn<int>("fauteNumero"); // at the purge's LIST n
        QTest::addColumn<bool>("remplacee");  // another client deletes the first, then a message comes
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<int>("listes");    // the LIST n the purge asks
        QTest::addColumn<bool>("supprime"); // the purge deleted the first
        const int aucune = int(Faute::Aucune);
        const int refus = int(Faute::Refus);
        QTest::newRow("nothing changed: deleted")
            << aucune << aucune << aucune << false << QStringList{"m2"} << 0 << true;
        QTest::newRow("the look-alike moved up, the count made good again: its size differs")
            << aucune << aucune << aucune << true << QStringList{"m2", "m3"} << 0 << false;
        // The lines read are alike in both: without a size from the fetch, nothing proves which is which.
        QTest::newRow("LIST refused at fetch: no size to compare, kept")
            << refus << aucune << aucune << false << QStringList{"m1", "m2"} << 0 << false;
        // Where the purge's size list gives none, the message's own LIST n does; without it, kept.
        const int negative = int(Faute::TailleFausse);
        QTest::newRow("the size list refused at purge: LIST n gives the size")
            << aucune << refus << aucune << false << QStringList{"m2"} << 1 << true;
        QTest::newRow("no size at all at purge, a size kept at fetch")
            << aucune << refus << refus << false << QStringList{"m1", "m2"} << 1 << false;
        QTest::newRow("a negative size at purge: LIST n gives the size")
            << aucune << negative << aucune << false << QStringList{"m2"} << 1 << true;
        QTest::newRow("a size followed by a letter at purge: LIST n gives the size")
            << aucune << int(Faute::TailleX) << aucune << false << QStringList{"m2"} << 1 << true;
        QTest::newRow("a negative size at purge, and from LIST n")
            << aucune << negative << negative << false << QStringList{"m1", "m2"} << 1 << false;
        QTest::newRow("the look-alike moved up, the size list unreadable: LIST n gives its size")
            << aucune << int(Faute::TailleX) << aucune << true << QStringList{"m2", "m3"} << 1 << false;
    }
    void sosiesAuDelaDesLignesLues() {
        QFETCH(int, fauteReleve);
        QFETCH(int, fautePurge);
        QFETCH(int, fauteNumero);
        QFETCH(bool, remplacee);
        QFETCH(QStringList, restent);
        QFETCH(int, listes);
        QFETCH(bool, supprime);
        Serveur s(0);
        s.sansUidl = true;
        s.ajouterSosies();
        s.pieger(Etape::List, Faute(fauteReleve));
        Banc b(Banc::Histoire::Numero);
        b.cible.nbLignes = QStringLiteral("30");
        b.releverPuisMarquer(2, {0}, true);
        if (QTest::currentTestFailed()) return;

        if (remplacee) {
            s.retirer(1);
            s.ajouter("Bob <bob@example.org>", "Hi", {}, "hello\r\n");
        }
        s.pieger(Etape::List, Faute(fautePurge));
        if (Faute(fauteNumero) != Faute::Aucune) {
            s.uneFois = true;
            s.puis(Etape::List, Faute(fauteNumero), 2);
        }
        s.lignes.clear();
        b.runs.BevBtnPurgAct(false);
        QVERIFY(b.attendreRepos(kBorneMs));

        QVERIFY2(s.boite() == restent, qPrintable(s.boite().join(",") + "\n" + b.etat(s.lignes)));
        QCOMPARE(b.historique, supprime ? QStringLiteral("H:1\n") : QString());
        QCOMPARE(deles(s), supprime ? 1 : 0);
        QCOMPARE(b.runs.TampAlerte.value(0), supprime ? QString() : Localisation::Txt_Pas_bon_email_a_eff());
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.etat(s.lignes)));
        QVERIFY2(s.lignes.contains("TOP 1 30"), qPrintable(b.etat(s.lignes)));
        QCOMPARE(int(s.lignes.count("LIST")), 1);
        QCOMPARE(int(std::count(s.lignes.cbegin(), s.lignes.cend(), QByteArray("LIST 1"))), listes);
    }
};

QTEST_MAIN(TestReverifPurge)
#include "tst_reverifpurge.moc"
