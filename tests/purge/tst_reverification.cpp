// The rule that alone lets the purge delete a message: one table of what the server may hold under the
// number listed when the purge reads it again, against what the fetch saw. Every way another message
// can stand at that number (an earlier one deleted, twins of the same sender and subject, a message
// added, ids refused, missing or left out) must keep the listed one from being deleted.
#include "purge/Reverification.h"

#include "support/TablesApplication.h"

#include "fetch/EnregistrementMessage.h"
#include "filter/SpamTest.h"
#include "platform/EmailMessage.h"
#include "store/MainState.h"
#include "store/MessageRecord.h"

#include <QTest>
#include <memory>

using namespace qm;
using purge::Reverif;

namespace {

using Ids = QMap<int, QString>;

QByteArray texte(const QByteArray& de, const QByteArray& objet, const QByteArray& id, int lignes,
                 const QByteArray& premiere = "block-word offer") {
    QByteArray t = "From: " + de + "\r\nTo: me@example.org\r\nSubject: " + objet + "\r\n";
    if (!id.isEmpty()) t += "Message-ID: " + id + "\r\n";
    t += "\r\n" + premiere + "\r\n";
    for (int i = 2; i <= lignes; ++i)
        t += "line " + QByteArray::number(i) + "\r\n";
    return t;
}

// The listed message: "Ann" <ann@example.org>, "Weekly news", 30 body lines of which the fetch read 25 (the
// server sent them all: the fetch and the purge cut what they read to the lines asked).
const QByteArray kListe = texte("Ann <ann@example.org>", "Weekly news", "<m2@example.org>", 30);

struct Cas {
    QByteArray liste = kListe; // the message the fetch listed (whole)
    QByteArray relu;           // what the server now holds under the number (whole); empty: no answer
    QString uidl = "u2";       // the id the fetch saw
    bool idsSession = true;
    Ids ids{{1, "u1"}, {2, "u2"}, {3, "u3"}};
    bool idsAuReleve = true;
    int repondu = 2;
    bool garde = true;
    quint64 compte = 7;
    Verdict decision = Verdict::Spam;
    int no = 2; // the record's number in the fetch
    int rang = 2;
    // The server told each whole message's size at fetch, and tells it now.
    bool tailleAuReleve = false;
    bool tailleSession = true;
    // The spam test of now: the word lists, and the recipient check with account 7's address.
    QStringList bloquer;
    QStringList passer;
    bool verifDest = false;
    QString adresse = QStringLiteral("me@example.org");
    // The listed message's size, as the summary shows it, is a block word too.
    bool motTaille = false;
};

} // namespace

Q_DECLARE_METATYPE(Cas)
Q_DECLARE_METATYPE(purge::Reverif)

class TestReverification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void regle_data() {
        QTest::addColumn<Cas>("cas");
        QTest::addColumn<Reverif>("attendu");
        const QByteArray jumeau =
            texte("Ann <ann@example.org>", "Weekly news", "<m3@example.org>", 30, "hello");
        const QByteArray jumeauSansId = texte("Ann <ann@example.org>", "Weekly news", "", 30, "hello");
        const QByteArray listeSansId = texte("Ann <ann@example.org>", "Weekly news", "", 30);
        const Ids aucun;
        const auto cas = [&](const QByteArray& relu) {
            Cas c;
            c.relu = relu;
            return c;
        };
        const auto sansIds = [&](const QByteArray& relu) {
            Cas c = cas(relu);
            c.uidl.clear();
            c.idsSession = false;
            c.ids.clear();
            c.idsAuReleve = false;
            return c;
        };

        QTest::newRow("the same message, the same id") << cas(kListe) << Reverif::Confirme;
        QTest::newRow("a message added after it: numbers kept") << [&] {
            Cas c = cas(kListe);
            c.ids.insert(4, "u4");
            return c;
        }() << Reverif::Confirme;

        // Ids seen at fetch.
        QTest::newRow("the twin moved up, ids refused in this session") << [&] {
            Cas c = cas(jumeau);
            c.idsSession = false;
            c.ids.clear();
            return c;
        }() << Reverif::UidlManquant;
        QTest::newRow("the twin moved up, an empty id list") << [&] {
            Cas c = cas(jumeau);
            c.ids = aucun;
            return c;
        }() << Reverif::UidlManquant;
        QTest::newRow("an id list without that number") << [&] {
            Cas c = cas(kListe);
            c.ids = Ids{{1, "u1"}, {3, "u3"}};
            return c;
        }() << Reverif::UidlManquant;
        QTest::newRow("the twin moved up: numbers shifted") << [&] {
            Cas c = cas(jumeau);
            c.ids = Ids{{1, "u2"}, {2, "u3"}};
            return c;
        }() << Reverif::UidlDifferent;
        // The same id proves little alone: ids made from the place, or given again to a newcomer, move
        // onto another message. Its Message-ID must agree, or without one, the body lines the fetch read;
        // not the header's other lines nor the MIME layout, which a server may rebuild in its store.
        QTest::newRow("the same id, another Message-ID") << cas(jumeau) << Reverif::MessageIdDifferent;
        QTest::newRow("the same id, the Message-ID gone") << cas(listeSansId) << Reverif::MessageIdDifferent;
        // A Message-ID that names nothing is none: the body lines decide, and one on one side only is
        // another message.
        QTest::newRow("the same id, a Message-ID on the re-read message only") << [&] {
            Cas c = cas(kListe);
            c.liste = listeSansId;
            return c;
        }() << Reverif::MessageIdDifferent;
        QTest::newRow("the same id, Message-IDs <> on both, other first lines") << [&] {
            Cas c = cas(texte("Ann <ann@example.org>", "Weekly news", "<>", 30, "hello"));
            c.liste = texte("Ann <ann@example.org>", "Weekly news", "<>", 30);
            return c;
        }() << Reverif::CorpsDifferent;
        // Counted as none, both are known by the lines read and the body's size.
        for (const bool taille : {true, false}) {
            QTest::addRow("the same id, Message-IDs <> and < >, the same lines, %s",
                          taille ? "sizes" : "no size at fetch")
                <<
                [&] {
                    Cas c = cas(texte("Ann <ann@example.org>", "Weekly news", "< >", 30));
                    c.liste = texte("Ann <ann@example.org>", "Weekly news", "<>", 30);
                    c.tailleAuReleve = taille;
                    return c;
                }()
                << (taille ? Reverif::Confirme : Reverif::TailleInconnue);
            QTest::addRow("the same id, a Message-ID <> now, none at fetch, the same lines, %s",
                          taille ? "sizes" : "no size at fetch")
                <<
                [&] {
                    Cas c = cas(texte("Ann <ann@example.org>", "Weekly news", "<>", 30));
                    c.liste = listeSansId;
                    c.tailleAuReleve = taille;
                    return c;
                }()
                << (taille ? Reverif::Confirme : Reverif::TailleInconnue);
        }
        // Comments and blanks set aside, these name nothing either: without a size nothing tells the
        // message from a newcomer at its place, alike in all the fetch read of it. A real one with a
        // comment beside it is still that Message-ID.
        for (const char* vide : {"<> (none)", "(none) <>", "<>(x)", "(none)"}) {
            const QByteArray liste = texte("Ann <ann@example.org>", "Weekly news", vide, 30);
            QTest::addRow("the same id, Message-IDs %s, the same message, sizes", vide) << [&] {
                Cas c = cas(liste);
                c.liste = liste;
                c.tailleAuReleve = true;
                return c;
            }() << Reverif::Confirme;
            QTest::addRow("the same id, Message-IDs %s, a newcomer a line longer", vide) << [&] {
                Cas c = cas(texte("Ann <ann@example.org>", "Weekly news", vide, 31));
                c.liste = liste;
                c.tailleAuReleve = true;
                return c;
            }() << Reverif::TailleDifferente;
            QTest::addRow("the same id, Message-IDs %s, no size at fetch", vide) << [&] {
                Cas c = cas(liste);
                c.liste = liste;
                return c;
            }() << Reverif::TailleInconnue;
        }
        for (const char* reel : {"<m2@example.org> (news)", "(news) <m2@example.org>"})
            QTest::addRow("the same id, Message-IDs %s, a line longer, no size at fetch", reel) << [&] {
                Cas c = cas(texte("Ann <ann@example.org>", "Weekly news", reel, 31));
                c.liste = texte("Ann <ann@example.org>", "Weekly news", reel, 30);
                return c;
            }() << Reverif::Confirme;
        QTest::newRow("the same id, no Message-ID, other first lines") << [&] {
            Cas c = cas(jumeauSansId);
            c.liste = listeSansId;
            return c;
        }() << Reverif::CorpsDifferent;
        QTest::newRow("the same id, no Message-ID, a difference on the last line the fetch read") << [&] {
            Cas c = cas(QByteArray(listeSansId).replace("line 25\r\n", "line 25 changed\r\n"));
            c.liste = listeSansId;
            return c;
        }() << Reverif::CorpsDifferent;
        // Without a Message-ID, ids prove little (built from the place, or given again to a newcomer): the
        // body's size is needed too, known at fetch and now. An mbox server's status and id lines change
        // the whole size, not the body's.
        const auto idsTailles = [&](const QByteArray& relu) {
            Cas c = cas(relu);
            c.liste = listeSansId;
            c.tailleAuReleve = true;
            return c;
        };
        QTest::newRow("the same id, no Message-ID, status and id lines added: another size") << [&] {
            Cas c = idsTailles(
                QByteArray(listeSansId).replace("To: me", "X-UIDL: u2\r\nX-UID: 2\r\nStatus: O\r\nTo: me"));
            return c;
        }() << Reverif::Confirme;
        QTest::newRow("the same id, no Message-ID, the same size")
            << idsTailles(listeSansId) << Reverif::Confirme;
        // Without a Message-ID, the body's size (the server's size less the header block read) tells
        // a newcomer at a removed spam's place from it; the server's own header lines leave it alone.
        QTest::newRow("the same id, no Message-ID, a twin a line longer")
            << idsTailles(texte("Ann <ann@example.org>", "Weekly news", "", 31)) << Reverif::TailleDifferente;
        QTest::newRow("the same id, no Message-ID, a twin a line shorter, past the lines read")
            << idsTailles(texte("Ann <ann@example.org>", "Weekly news", "", 29)) << Reverif::TailleDifferente;
        QTest::newRow("the same id, no Message-ID, status lines added and a line longer")
            << idsTailles(texte("Ann <ann@example.org>", "Weekly news", "", 31)
                              .replace("To: me", "Status: RO\r\nX-UIDL: u2\r\nTo: me"))
            << Reverif::TailleDifferente;
        // No size either time keeps it, the listed message as well as a newcomer of another body size:
        // the fetch's LIST refused, or this session's LIST refused or unreadable and LIST n refused too.
        const QByteArray nouveauSansId = texte("Ann <ann@example.org>", "Weekly news", "", 31);
        for (const bool nouveau : {false, true}) {
            const QByteArray relu = nouveau ? nouveauSansId : listeSansId;
            const char* qui = nouveau ? "a newcomer a line longer" : "the same message";
            QTest::addRow("the same id, no Message-ID, %s, no size at fetch", qui) << [&] {
                Cas c = idsTailles(relu);
                c.tailleAuReleve = false;
                return c;
            }() << Reverif::TailleInconnue;
            QTest::addRow("the same id, no Message-ID, %s, no size in this session", qui) << [&] {
                Cas c = idsTailles(relu);
                c.tailleSession = false;
                return c;
            }() << Reverif::TailleManquante;
            QTest::addRow("the same id, no Message-ID, %s, no size either time", qui) << [&] {
                Cas c = idsTailles(relu);
                c.tailleAuReleve = false;
                c.tailleSession = false;
                return c;
            }() << Reverif::TailleInconnue;
        }

        // A real Message-ID needs no size: no fault of a size list keeps it.
        QTest::newRow("the same id and Message-ID, a line longer: no size needed") << [&] {
            Cas c = cas(texte("Ann <ann@example.org>", "Weekly news", "<m2@example.org>", 31));
            c.tailleAuReleve = true;
            return c;
        }() << Reverif::Confirme;
        for (const bool releve : {false, true})
            QTest::addRow("the same id and Message-ID, no size %s",
                          releve ? "in this session" : "either time")
                <<
                [&] {
                    Cas c = cas(kListe);
                    c.tailleAuReleve = releve;
                    c.tailleSession = false;
                    return c;
                }()
                << Reverif::Confirme;
        QTest::newRow("the same id and Message-ID, a header line added and the body rebuilt")
            << cas(QByteArray(kListe)
                       .replace("To: me", "Status: RO\r\nTo: me")
                       .replace("block-word offer",
                                "--b1\r\nContent-Type: text/plain\r\n\r\nblock-word offer"))
            << Reverif::Confirme;
        QTest::newRow("the marked message left out of the fetch's id list") << [&] {
            Cas c = cas(kListe);
            c.uidl.clear();
            return c;
        }() << Reverif::SansUidlIncertain;
        QTest::newRow("left out at fetch, ids refused now") << [&] {
            Cas c = cas(kListe);
            c.uidl.clear();
            c.idsSession = false;
            c.ids.clear();
            return c;
        }() << Reverif::SansUidlIncertain;
        QTest::newRow("no ids at fetch, ids given now") << [&] {
            Cas c = cas(kListe);
            c.uidl.clear();
            c.idsAuReleve = false;
            return c;
        }() << Reverif::SansUidlIncertain;

        // No ids at all: what the re-read's lines hold decides.
        // The lines read prove nothing of what follows them: without the size the fetch kept, the message
        // may be a twin with another ending.
        QTest::newRow("no ids, the same message, no size at fetch")
            << sansIds(kListe) << Reverif::TailleInconnue;
        QTest::newRow("no ids, the twin moved up: another Message-ID")
            << sansIds(jumeau) << Reverif::MessageIdDifferent;
        QTest::newRow("no ids, the Message-ID gone") << sansIds(listeSansId) << Reverif::MessageIdDifferent;
        QTest::newRow("no ids, twins without Message-ID: other first lines") << [&] {
            Cas c = sansIds(jumeauSansId);
            c.liste = listeSansId;
            return c;
        }() << Reverif::CorpsDifferent;
        QTest::newRow("no ids, the same first lines but a shorter message")
            << sansIds(texte("Ann <ann@example.org>", "Weekly news", "<m2@example.org>", 12))
            << Reverif::CorpsDifferent;
        QTest::newRow("no ids, a line further down differs")
            << sansIds(QByteArray(kListe).replace("line 17\r\n", "line 17 changed\r\n"))
            << Reverif::CorpsDifferent;
        // Twins sharing a banner longer than 20 lines: every line the fetch read is read again.
        QTest::newRow("no ids, a difference on the last of the lines the fetch read")
            << sansIds(QByteArray(kListe).replace("line 25\r\n", "line 25 changed\r\n"))
            << Reverif::CorpsDifferent;
        QTest::newRow("no ids, a difference past the lines the fetch read, no size at fetch")
            << sansIds(QByteArray(kListe).replace("line 28\r\n", "line 28 changed\r\n"))
            << Reverif::TailleInconnue;
        QTest::newRow("no ids, another header line of the same length, no size at fetch") << [&] {
            Cas c = sansIds(QByteArray(kListe).replace("To: me", "X-Seen: 2\r\nTo: me"));
            c.liste = QByteArray(kListe).replace("To: me", "X-Seen: 1\r\nTo: me");
            return c;
        }() << Reverif::TailleInconnue;
        // The server's sizes, kept at fetch, see past the lines it read.
        const auto tailles = [&](const QByteArray& relu) {
            Cas c = sansIds(relu);
            c.tailleAuReleve = true;
            return c;
        };
        QTest::newRow("no ids, sizes: the same message") << tailles(kListe) << Reverif::Confirme;
        QTest::newRow("no ids, sizes: a difference past the lines the fetch read")
            << tailles(QByteArray(kListe).replace("line 28\r\n", "line 28 changed\r\n"))
            << Reverif::TailleDifferente;
        QTest::newRow("no ids, sizes: a line more past the lines the fetch read")
            << tailles(texte("Ann <ann@example.org>", "Weekly news", "<m2@example.org>", 31))
            << Reverif::TailleDifferente;
        // Only the Message-ID tells them apart: same length, so the same sizes and the same lines.
        QTest::newRow("no ids, sizes: only the Message-ID differs")
            << tailles(QByteArray(kListe).replace("<m2@", "<m3@")) << Reverif::MessageIdDifferent;
        QTest::newRow("no ids, a size at fetch, none in this session") << [&] {
            Cas c = tailles(kListe);
            c.tailleSession = false;
            return c;
        }() << Reverif::TailleManquante;
        QTest::newRow("no ids, sizes: the lines read decide first")
            << tailles(QByteArray(kListe).replace("line 17\r\n", "line 17 changed\r\n"))
            << Reverif::CorpsDifferent;
        // A server's own header lines (status, ids) change the whole size, never the body's.
        const QByteArray statut = "Status: RO\r\nX-UIDL: 3f2a\r\nX-UID: 2\r\nTo: me";
        QTest::newRow("no ids, sizes: status and id lines added")
            << tailles(QByteArray(kListe).replace("To: me", statut)) << Reverif::Confirme;
        QTest::newRow("no ids, sizes, no Message-ID: status and id lines added") << [&] {
            Cas c = tailles(QByteArray(listeSansId).replace("To: me", statut));
            c.liste = listeSansId;
            return c;
        }() << Reverif::Confirme;
        QTest::newRow("no ids, sizes: status lines added and a line more past the lines read")
            << tailles(texte("Ann <ann@example.org>", "Weekly news", "<m2@example.org>", 31)
                           .replace("To: me", statut))
            << Reverif::TailleDifferente;
        QTest::newRow("no ids, sizes: a header line of the same length changed") << [&] {
            Cas c = tailles(QByteArray(kListe).replace("To: me", "X-Seen: 2\r\nTo: me"));
            c.liste = QByteArray(kListe).replace("To: me", "X-Seen: 1\r\nTo: me");
            return c;
        }() << Reverif::Confirme;
        QTest::newRow("no ids, a header line more, no size at fetch") << [&] {
            Cas c = sansIds(QByteArray(kListe).replace("To: me", "X-Seen: 1\r\nTo: me"));
            return c;
        }() << Reverif::TailleInconnue;

        // All the verdict read and the list showed: the sender, its name with it, the subject, To and Cc,
        // as decoded text. A server may encode them otherwise.
        QTest::newRow("another sender")
            << cas(texte("Bob <bob@example.org>", "Weekly news", "<m2@example.org>", 30))
            << Reverif::Expediteur;
        QTest::newRow("the sender's name differs, not its address")
            << cas(texte("Annie <ann@example.org>", "Weekly news", "<m2@example.org>", 30))
            << Reverif::Expediteur;
        QTest::newRow("the sender's name differs, no Message-ID") << [&] {
            Cas c = cas(texte("Annie <ann@example.org>", "Weekly news", "", 30));
            c.liste = listeSansId;
            return c;
        }() << Reverif::Expediteur;
        QTest::newRow("another To") << cas(QByteArray(kListe).replace("To: me@", "To: list@"))
                                    << Reverif::Destinataires;
        QTest::newRow("a Cc added") << cas(QByteArray(kListe).replace("To: me",
                                                                      "Cc: me@example.net\r\nTo: me"))
                                    << Reverif::Destinataires;
        QTest::newRow("another Cc") << [&] {
            Cas c = cas(QByteArray(kListe).replace("To: me", "Cc: list@example.net\r\nTo: me"));
            c.liste = QByteArray(kListe).replace("To: me", "Cc: me@example.net\r\nTo: me");
            return c;
        }() << Reverif::Destinataires;
        QTest::newRow("another subject, no ids")
            << sansIds(texte("Ann <ann@example.org>", "Weekly digest", "<m2@example.org>", 30))
            << Reverif::Objet;
        QTest::newRow("the sender and subject encoded again")
            << cas(QByteArray(kListe)
                       .replace("From: Ann", "From: =?UTF-8?Q?Ann?=")
                       .replace("Subject: Weekly news", "Subject: =?UTF-8?B?V2Vla2x5IG5ld3M=?="))
            << Reverif::Confirme;
        QTest::newRow("To folded otherwise")
            << cas(QByteArray(kListe).replace("To: me@example.org", "To:\r\n me@example.org"))
            << Reverif::Confirme;
        QTest::newRow("another subject")
            << cas(texte("Ann <ann@example.org>", "Weekly digest", "<m2@example.org>", 30)) << Reverif::Objet;
        QTest::newRow("letter case aside")
            << cas(texte("Ann <ANN@example.org>", "WEEKLY NEWS", "<m2@example.org>", 30))
            << Reverif::Confirme;

        // Last, the spam test judges both again, with the lists and the recipient check of now: all it
        // reads (the date, the size, the attachments, the body as decoded) must read back alike. A verdict
        // set by hand stands, since the test gives both sides the same.
        const auto jugee = [&](const QByteArray& relu, QStringList bloquer, QStringList passer) {
            Cas c = cas(relu);
            c.bloquer = std::move(bloquer);
            c.passer = std::move(passer);
            return c;
        };
        QTest::newRow("the same message, spam to the test on both")
            << jugee(kListe, {"block-word"}, {}) << Reverif::Confirme;
        QTest::newRow("marked by hand, known to the test on both")
            << jugee(kListe, {"block-word"}, {"weekly"}) << Reverif::Confirme;
        QTest::newRow("marked by hand, unknown to the test on both")
            << jugee(kListe, {}, {}) << Reverif::Confirme;
        QTest::newRow("the same Message-ID, a let-pass word on a line the fetch read")
            << jugee(QByteArray(kListe).replace("line 20\r\n", "line 20, sent by our list\r\n"),
                     {"block-word"}, {"our list"})
            << Reverif::VerdictDifferent;
        QTest::newRow("the same Message-ID, a let-pass word past the lines the fetch read")
            << jugee(QByteArray(kListe).replace("line 28\r\n", "line 28, sent by our list\r\n"),
                     {"block-word"}, {"our list"})
            << Reverif::Confirme;
        const QByteArray date1999 =
            QByteArray(kListe).replace("To: me", "Date: Fri, 01 Jan 1999 10:00:00 +0000\r\nTo: me");
        QTest::newRow("a block word in the date, another date now") << [&] {
            Cas c = jugee(QByteArray(date1999).replace("1999", "2024"), {"1999"}, {});
            c.liste = date1999;
            return c;
        }() << Reverif::VerdictDifferent;
        // The summary's size line is the listed message's on both sides: a server's own header lines
        // make the message read back longer, and must change no verdict.
        for (const bool ids : {true, false})
            QTest::addRow("%s, a block word in the listed size's digits, status lines added",
                          ids ? "ids" : "no ids")
                <<
                [&] {
                    Cas c = ids ? jugee(QByteArray(kListe).replace("To: me", statut), {}, {})
                                : tailles(QByteArray(kListe).replace("To: me", statut));
                    c.motTaille = true;
                    return c;
                }()
                << Reverif::Confirme;
        const QByteArray base64 = texte("Ann <ann@example.org>", "Weekly news", "<m2@example.org>", 1,
                                        QByteArray("viagra deal").toBase64());
        QTest::newRow("body lines alike, base64 declared at fetch only") << [&] {
            Cas c = jugee(base64, {"viagra"}, {});
            c.liste = QByteArray(base64).replace("To: me", "Content-Transfer-Encoding: base64\r\nTo: me");
            return c;
        }() << Reverif::VerdictDifferent;
        QTest::newRow("the recipient check on, the same message") << [&] {
            Cas c = jugee(kListe, {}, {});
            c.verifDest = true;
            return c;
        }() << Reverif::Confirme;
        // "ſ" folds to "s" but does not lower to it: the recipient check finds no address of the account
        // in the listed To, and the texts differ to the re-check as they do to the test.
        QTest::newRow("the recipient check on, a long s in the listed To") << [&] {
            Cas c =
                jugee(QByteArray(kListe).replace("To: me@example.org", "To: guard@quillmoat.test"), {}, {});
            c.liste =
                QByteArray(kListe).replace("To: me@example.org", "To: =?UTF-8?Q?guard@quillmoat.te=C5=BFt?=");
            c.adresse = QStringLiteral("guard@quillmoat.test");
            c.verifDest = true;
            return c;
        }() << Reverif::Destinataires;
        // Off, the recipient check makes no two verdicts alike: a To without the account's address is
        // judged by the words alone.
        // The listed message sent to a list, the re-read one with a let-pass word on a line read, the check
        // on and off.
        const auto ailleursPasse = [&](const char* avant, const QByteArray& liste) {
            const QByteArray ailleurs =
                QByteArray(liste).replace("To: me@example.org", "To: list@example.net");
            for (const bool verif : {false, true})
                QTest::addRow(
                    "%sthe recipient check %s, a To without the account, a let-pass word on a line read",
                    avant, verif ? "on" : "off")
                    <<
                    [&] {
                        Cas c = jugee(QByteArray(ailleurs).replace("line 20\r\n", "line 20, our list\r\n"),
                                      {"block-word"}, {"our list"});
                        c.liste = ailleurs;
                        c.verifDest = verif;
                        return c;
                    }()
                    << (verif ? Reverif::Confirme : Reverif::VerdictDifferent);
        };
        ailleursPasse("", kListe);
        QTest::newRow("the recipient check on, a To in capitals") << [&] {
            Cas c = jugee(QByteArray(kListe).replace("To: me@example.org", "To: ME@EXAMPLE.ORG"), {}, {});
            c.verifDest = true;
            return c;
        }() << Reverif::Confirme;

        // A header of megabytes: the listed message is read again, and the re-read made a record, off the
        // interface thread; the outcome is the same.
        const QByteArray sujetLong = "Weekly news " + QByteArray("=?UTF-8?B?Y2Fmw6k=?= ").repeated(20000);
        const QByteArray grand = texte("Ann <ann@example.org>", sujetLong, "<m2@example.org>", 30);
        QTest::newRow("a subject of 400 KB, the same message") << [&] {
            Cas c = cas(grand);
            c.liste = grand;
            return c;
        }() << Reverif::Confirme;
        QTest::newRow("a subject of 400 KB, another Message-ID") << [&] {
            Cas c = cas(QByteArray(grand).replace("<m2@", "<m3@"));
            c.liste = grand;
            return c;
        }() << Reverif::MessageIdDifferent;
        // Only the copy read back is long: a line of the server's own makes it so. Its Message-ID is read
        // off the interface thread with the listed one's.
        const QByteArray ligneServeur = "X-Store: " + QByteArray("z").repeated(400 * 1024) + "\r\n";
        for (const bool autreId : {false, true})
            QTest::addRow("a server's line of 400 KB in the copy read back, %s",
                          autreId ? "another Message-ID" : "the same message")
                <<
                [&] {
                    QByteArray relu =
                        QByteArray(kListe).replace("\r\nSubject: ", "\r\n" + ligneServeur + "Subject: ");
                    if (autreId) relu.replace("<m2@", "<m3@");
                    Cas c = cas(relu);
                    c.liste = kListe;
                    return c;
                }()
                << (autreId ? Reverif::MessageIdDifferent : Reverif::Confirme);
        QTest::newRow("a subject of 400 KB, a word more at its end") << [&] {
            Cas c = cas(QByteArray(grand).replace("\r\nMessage-ID", " more\r\nMessage-ID"));
            c.liste = grand;
            return c;
        }() << Reverif::Objet;
        // Both judged on the pool: the verdicts are those of the lists and the check of now.
        QTest::newRow("a subject of 400 KB, spam to the test on both") << [&] {
            Cas c = jugee(grand, {"block-word"}, {});
            c.liste = grand;
            return c;
        }() << Reverif::Confirme;
        QTest::newRow("a subject of 400 KB, a let-pass word on a line read") << [&] {
            Cas c = jugee(QByteArray(grand).replace("line 20\r\n", "line 20, sent by our list\r\n"),
                          {"block-word"}, {"our list"});
            c.liste = grand;
            return c;
        }() << Reverif::VerdictDifferent;
        ailleursPasse("a subject of 400 KB, ", grand);

        // Numbers.
        QTest::newRow("answered for another number, guard on") << [&] {
            Cas c = cas(kListe);
            c.repondu = 3;
            return c;
        }() << Reverif::NumeroRepondu;
        QTest::newRow("answered for another number, guard off") << [&] {
            Cas c = cas(kListe);
            c.repondu = 3;
            c.garde = false;
            return c;
        }() << Reverif::Confirme;
        QTest::newRow("the number is not its place in the account's rows") << [&] {
            Cas c = cas(kListe);
            c.rang = 3;
            return c;
        }() << Reverif::HorsRang;
        QTest::newRow("the row shows another record") << [&] {
            Cas c = cas(kListe);
            c.no = 5;
            return c;
        }() << Reverif::FicheDeplacee;

        // The record itself.
        QTest::newRow("no answer taken") << cas(QByteArray()) << Reverif::SansReponse;
        QTest::newRow("another account's record") << [&] {
            Cas c = cas(kListe);
            c.compte = 8;
            return c;
        }() << Reverif::AutreCompte;
        QTest::newRow("not marked as spam") << [&] {
            Cas c = cas(kListe);
            c.decision = Verdict::Connu;
            return c;
        }() << Reverif::NonMarque;
    }

    void regle() {
        QFETCH(Cas, cas);
        QFETCH(Reverif, attendu);
        MainState etat;
        // The rows' account is the seventh.
        for (int i = 1; i <= 7; ++i)
            etat.Comptes.append(AccountRecord{});
        etat.Comptes[6].UserEmail = cas.adresse;
        QCOMPARE(etat.Comptes[6].Id, quint64(7));
        etat.MotsBloquer = cas.bloquer;
        etat.MotsPasser = cas.passer;
        // Both records made as the fetch makes one, with the application's tables, from the whole messages
        // cut as the fetch and the purge cut what a server sends.
        const fetch::ContexteMessage ctx{test::encodagesApplication(), test::codesApplication(), etat};
        MessageRecord fiche = fetch::CreerTabEmail(fetch::couperCorps(cas.liste, 25), 2, cas.compte, 25, ctx);
        if (cas.motTaille) etat.MotsBloquer << TexteTaille(fiche.EmailTaille);
        fiche.No = cas.no;
        fiche.Decision = cas.decision;
        fiche.Uidl = cas.uidl;
        fiche.TailleServeur = cas.tailleAuReleve ? cas.liste.size() : -1;
        // The purge reads again as many lines as the fetch asked.
        const int lignes = purge::lignesARelire(fiche);
        QCOMPARE(lignes, 25);
        purge::Reverification v;
        if (!cas.relu.isEmpty())
            v.relue = {std::make_shared<const platform::EmailMessage>(
                           platform::EmailMessage::parse(fetch::couperCorps(cas.relu, lignes))),
                       cas.repondu};
        v.ficheDeLaLigne = [&fiche] { return &fiche; };
        v.compteId = 7;
        v.ligne = 1;
        v.rang = cas.rang;
        v.demande = 2;
        v.contexte = &ctx;
        v.juger = [&etat, &cas](const MessageRecord& e) { return filter::VerdictDe(etat, e, cas.verifDest); };
        if (cas.idsSession) v.uidlsSession = cas.ids;
        v.uidlsAuReleve = cas.idsAuReleve;
        v.pasSuppSiIdDiff = cas.garde;
        v.tailleSession = cas.tailleSession && !cas.relu.isEmpty() ? cas.relu.size() : -1;
        const Reverif obtenu = purge::Reverifier(v);
        QVERIFY2(obtenu == attendu,
                 qPrintable(purge::nomReverif(obtenu) + " instead of " + purge::nomReverif(attendu)));
        // As the purge asks it: a message of megabytes judged on the pool, the same outcome. Only such a
        // message is (both sides once), and only when the check comes to the test.
        int auCalcul = 0;
        v.jugerAuCalcul = [&etat, &cas, &auCalcul](const MessageRecord& e) {
            ++auCalcul;
            return filter::VerdictAFaire(etat, e, cas.verifDest, filter::VerdictAFaire::Resume::Maintenant);
        };
        const Reverif surLeCalcul = purge::Reverifier(v);
        QVERIFY2(surLeCalcul == attendu,
                 qPrintable(purge::nomReverif(surLeCalcul) + " instead of " + purge::nomReverif(attendu)));
        const bool grandeTeste = std::max(cas.liste.size(), cas.relu.size()) > platform::kCalculSurPlace &&
                                 (attendu == Reverif::Confirme || attendu == Reverif::VerdictDifferent);
        QCOMPARE(auCalcul, grandeTeste ? 2 : 0);
        if (attendu != Reverif::Confirme) return;
        // Without the test, nothing is confirmed.
        purge::Reverification sansTest = v;
        sansTest.juger = nullptr;
        QVERIFY(purge::Reverifier(sansTest) == Reverif::VerdictDifferent);
        // The row marked otherwise by hand, or the list emptied, at any step of the check: kept. Each
        // step gives way, and the row is read again as the check ends.
        int etapes = 0; // the steps before the last
        for (purge::ReverifParEtapes e(v); e.Etape();)
            ++etapes;
        QVERIFY(etapes > 3);
        for (int k = 0; k <= etapes; ++k) {
            for (const bool vide : {false, true}) {
                MessageRecord ligne = fiche;
                purge::Reverification w = v;
                bool change = false;
                w.ficheDeLaLigne = [&] { return change && vide ? nullptr : &ligne; };
                purge::ReverifParEtapes e(w);
                // Work done on the pool is looked in on as many times as it takes.
                bool fini = false;
                for (int i = 0; i < k && !fini; ++i)
                    fini = !e.Etape();
                if (fini) continue;
                change = true;
                ligne.Decision = Verdict::Connu;
                while (e.Etape()) {
                }
                QVERIFY2(
                    e.Resultat() == (vide ? Reverif::AutreCompte : Reverif::NonMarque),
                    qPrintable(QStringLiteral("after %1 steps: ").arg(k) + purge::nomReverif(e.Resultat())));
            }
        }
        // After an unknown end, only the message's presence is asked: not its mark, nor the test.
        purge::Reverification presence = sansTest;
        presence.but = purge::But::Presence;
        fiche.Decision = Verdict::Connu;
        QVERIFY(purge::Reverifier(presence) ==
                (cas.repondu == 2 ? Reverif::Confirme : Reverif::NumeroRepondu));
    }

    // A message is read again with as many lines as the fetch asked, at least the usual 20, whatever
    // marks it carries and however many lines it had: the test judges it again from as many.
    void lignesARelire_data() {
        QTest::addColumn<int>("nbLignChargees");
        QTest::addColumn<QString>("uidl");
        QTest::addColumn<QByteArray>("messageId");
        QTest::addColumn<int>("lignesDuMessage");
        QTest::addColumn<int>("attendu");
        QTest::newRow("the count not set") << 0 << "u2" << QByteArray("<m2@example.org>") << 5 << 20;
        QTest::newRow("fewer than 20 asked") << 5 << "u2" << QByteArray() << 30 << 20;
        QTest::newRow("a short message, 30 asked") << 30 << "u2" << QByteArray("<>") << 5 << 30;
        QTest::newRow("300 asked, no id") << 300 << "" << QByteArray("<m2@example.org>") << 300 << 300;
        QTest::newRow("25 asked, neither id nor Message-ID") << 25 << "" << QByteArray() << 30 << 25;
    }
    void lignesARelire() {
        QFETCH(int, nbLignChargees);
        QFETCH(QString, uidl);
        QFETCH(QByteArray, messageId);
        QFETCH(int, lignesDuMessage);
        QFETCH(int, attendu);
        MessageRecord fiche;
        fiche.Uidl = uidl;
        fiche.NbLignChargees = nbLignChargees;
        fiche.EmailNo = std::make_shared<const platform::EmailMessage>(
            platform::EmailMessage::parse(texte("a@b", "x", messageId, lignesDuMessage)).compact());
        QCOMPARE(purge::lignesARelire(fiche), attendu);
        QCOMPARE(fetch::LignesTop(nbLignChargees), attendu);
    }

    // What TOP with k lines gives of a text read with more.
    void couperCorps_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<int>("k");
        QTest::addColumn<QByteArray>("attendu");
        const QByteArray t = "From: a@b\r\n\r\nx\r\ny\r\nz\r\n";
        QTest::newRow("two of three lines") << t << 2 << QByteArray("From: a@b\r\n\r\nx\r\ny\r\n");
        QTest::newRow("as many as there are") << t << 3 << t;
        QTest::newRow("more than there are") << t << 9 << t;
        QTest::newRow("none") << t << 0 << QByteArray("From: a@b\r\n\r\n");
        QTest::newRow("header only") << QByteArray("From: a@b\r\n") << 0 << QByteArray("From: a@b\r\n");
        QTest::newRow("no header") << QByteArray("\r\nx\r\ny\r\n") << 1 << QByteArray("\r\nx\r\n");
        QTest::newRow("a last line without its end")
            << QByteArray("A: b\r\n\r\nx\r\ny") << 2 << QByteArray("A: b\r\n\r\nx\r\ny");
        QTest::newRow("no count asked: whole") << t << -1 << t;
    }
    void couperCorps() {
        QFETCH(QByteArray, texte);
        QFETCH(int, k);
        QFETCH(QByteArray, attendu);
        QCOMPARE(fetch::couperCorps(texte, k), attendu);
        if (k >= 0)
            QCOMPARE(purge::lignesCorps(attendu).size(),
                     std::min(purge::lignesCorps(texte).size(), qsizetype(k)));
    }

    // A Message-ID counts only when it names something.
    void messageIds_data() {
        QTest::addColumn<QByteArray>("entete"); // the header line; none when empty
        QTest::addColumn<QString>("id");
        QTest::newRow("none") << QByteArray() << QString();
        QTest::newRow("empty") << QByteArray("Message-ID:") << QString();
        QTest::newRow("<>") << QByteArray("Message-ID: <>") << QString();
        QTest::newRow("blanks between the brackets") << QByteArray("Message-ID: < \t >") << QString();
        QTest::newRow("a real one") << QByteArray("Message-ID:  <a@b> ") << QStringLiteral("<a@b>");
        // Only what reads as one message id counts; a doubtful value only asks for more evidence.
        QTest::newRow("without brackets") << QByteArray("Message-ID: a@b") << QString();
        QTest::newRow("an unclosed comment") << QByteArray("Message-ID: (abc") << QString();
        QTest::newRow("< and an unclosed comment") << QByteArray("Message-ID: <(abc") << QString();
        QTest::newRow("no closing bracket") << QByteArray("Message-ID: <a@b") << QString();
        QTest::newRow("two ids") << QByteArray("Message-ID: <a@b> <c@d>") << QString();
        QTest::newRow("an old form, comments between the words")
            << QByteArray("Message-ID: <a (x) . b@c>") << QStringLiteral("<a (x) . b@c>");
        // Read as mail syntax reads it: comments and blanks aside, what is left must name something.
        QTest::newRow("one bracket") << QByteArray("Message-ID: <") << QString();
        QTest::newRow("<> and a comment") << QByteArray("Message-ID: <> (none)") << QString();
        QTest::newRow("a comment and <>") << QByteArray("Message-ID: (none) <>") << QString();
        QTest::newRow("<> and a comment, no blank") << QByteArray("Message-ID: <>(x)") << QString();
        QTest::newRow("a comment alone") << QByteArray("Message-ID: (none)") << QString();
        QTest::newRow("a comment inside the brackets") << QByteArray("Message-ID: < (x) >") << QString();
        QTest::newRow("folded, <> and a comment") << QByteArray("Message-ID: <>\r\n (none)") << QString();
        QTest::newRow("a real one and a comment")
            << QByteArray("Message-ID: <a@b> (list)") << QStringLiteral("<a@b> (list)");
        QTest::newRow("a comment and a real one")
            << QByteArray("Message-ID: (list) <a@b>") << QStringLiteral("(list) <a@b>");
        QTest::newRow("without brackets, no domain") << QByteArray("Message-ID: abc") << QString();
    }
    void messageIds() {
        QFETCH(QByteArray, entete);
        QFETCH(QString, id);
        QByteArray t = "From: a@b\r\n";
        if (!entete.isEmpty()) t += entete + "\r\n";
        QCOMPARE(purge::messageId(platform::EmailMessage::parse(t + "\r\nx\r\n")), id);
        // The fetch's record says the same: the purge asks no size of a message its Message-ID names.
        const QList<decode::Encodage> encod;
        const decode::CodeTable codes;
        const MainState etat;
        QCOMPARE(fetch::CreerTabEmail(t + "\r\nx\r\n", 1, 7, 20, fetch::ContexteMessage{encod, codes, etat})
                     .IdMessageReel,
                 !id.isEmpty());
    }

    void sansRecord() {
        purge::Reverification v;
        QVERIFY(purge::Reverifier(v) == Reverif::AutreCompte);
        v.ficheDeLaLigne = [] { return nullptr; };
        QVERIFY(purge::Reverifier(v) == Reverif::AutreCompte);
    }

    // A message of fewer lines than the re-read asks, and one with no body: both read whole.
    void lignesDuCorps_data() {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<int>("lignes");
        QTest::newRow("header only, no blank line") << QByteArray("From: a@b\r\nSubject: x\r\n") << 0;
        QTest::newRow("header and blank line") << QByteArray("From: a@b\r\n\r\n") << 0;
        QTest::newRow("one empty body line") << QByteArray("From: a@b\r\n\r\n\r\n") << 1;
        QTest::newRow("two lines") << QByteArray("From: a@b\r\n\r\nx\r\ny\r\n") << 2;
        QTest::newRow("no header") << QByteArray("\r\nx\r\n") << 1;
    }
    void lignesDuCorps() {
        QFETCH(QByteArray, texte);
        QFETCH(int, lignes);
        QCOMPARE(purge::lignesCorps(texte).size(), lignes);
    }
};

QTEST_MAIN(TestReverification)
#include "tst_reverification.moc"
