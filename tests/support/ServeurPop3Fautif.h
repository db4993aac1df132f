#pragma once
// A scripted POP3 server that keeps a real mailbox and fails on purpose at one step of every session:
// it drops the link, stays silent, or answers with bytes a POP3 server never sends. Deletions are kept
// aside until a QUIT it answers with +OK, as a real server's are, so a test can read what a session
// really removed. Every account reaches it through the socket window while it lives.
//
// The messages are "m1", "m2", ... as subjects, from a@example.com, with the unique ids "u1", "u2", ...;
// their numbers are their places in the mailbox as each session starts. LIST gives each message's size,
// its whole text's bytes.

#include "support/Pop3FluxFaux.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace qm::test {

class ServeurPop3Fautif : public QObject {
public:
    // The steps of a session where a fault can be put.
    enum class Etape { Accueil, User, Pass, Apop, Stat, Uidl, Top, Dele, Quit, List };
    enum class Faute {
        Aucune,
        Coupure,      // the link dropped as the command arrives (for the greeting: as the link comes up)
        Silence,      // no answer, the link left open
        Dechet,       // a line that is neither +OK nor -ERR
        Geante,       // a status line over the client's bound for one line
        Binaire,      // control and 8-bit bytes, NUL among them, in place of the status line
        SansFin,      // the right answer but its end: no final dot, or no line end for a one-line answer
        LigneFausse,  // a multi-line answer with one line that does not parse (an id list's)
        Refus,        // -ERR (an id list: the server offers none)
        ListeVide,    // an id list with no line
        ListeImpaire, // an id list without its even-numbered lines (the 2nd, 4th, ...)
        IdsChanges,   // an id list whose every id changed
        // At QUIT only: the session's deletions done, then no answer, the link dropped, or -ERR.
        ValideSilence,
        ValideCoupure,
        ValideRefus,
        TailleFausse, // a size list, or a LIST n answer, whose sizes are negative
        LigneAjoutee, // an id list with ligneAjoutee after its own lines
        TailleX,      // a size list whose first size has an "x" after it ("123x")
        TailleTab     // a size list, or a LIST n answer, with a tab and a note after each size (RFC 1939)
    };
    QByteArray ligneAjoutee;

    explicit ServeurPop3Fautif(int messages);
    ~ServeurPop3Fautif() override;

    // The fault, at the rang-th command of that step in each session (the greeting has only one).
    void pieger(Etape etape, Faute faute, int rang = 1);
    bool uneFois = false; // the fault is played in one session only
    // With uneFois: the fault put in place of the one just played, from the next command on.
    void puis(Etape etape, Faute faute, int rang = 1);
    // Called once a fault is played: another client may then change the mailbox.
    std::function<void()> apresFaute;
    bool apop = false; // the greeting carries a time stamp
    // TOP answers that many body lines more than asked, as a server that does not obey its count.
    int lignesEnPlus = 0;

    // The subjects the mailbox holds, in order: what committed sessions left.
    QStringList boite() const;

    // A message of its own text: the sender, subject, Message-ID (none when empty) and body lines given.
    void ajouter(const QByteArray& de, const QByteArray& objet, const QByteArray& messageId,
                 const QByteArray& corps);
    // A message of that whole text.
    void ajouterTexte(const QByteArray& texte);
    // Two look-alikes with no Message-ID: the same sender, subject and first 30 lines; only the first says
    // the block word, on line 31, past what a fetch of 30 lines reads.
    void ajouterSosies();
    // The size LIST gives of the message "m" + no.
    qsizetype taille(int no) const { return corps(no).size(); }
    // The server rewrites the message "m" + no in its store: from the next session on, it gives that text.
    void reecrire(int no, const QByteArray& texte);
    // Another mail client deletes the message whose subject is "m" + no, as a committed session would.
    void retirer(int no);
    // Ids: none at all (UIDL refused in every session), or left out for the message "m" + no.
    bool sansUidl = false;
    int uidlOmis = 0;
    // Ids that prove nothing: each the message's number in the session, or one id for each pair of
    // messages ("m2" and "m3" share one, "m4" and "m5" another).
    // Ids made from the message's place in the session, unique within it but taken over by whichever
    // message comes to that place: "msg-N", N + 100, or N on even places only ("u" and the "m" number
    // elsewhere).
    // More of them: N zero-padded to three digits ("001"), 0xA000 + N in bare hex ("a001"), or a hash of
    // N (the hex of its MD5).
    // Ids longer than RFC 1939's 70 characters: 200 (unique, "u" and the "m" number, then padding), or
    // 10,000, past what any client should read.
    enum class Ids {
        Uniques,
        Numeros,
        Paires,
        Places,
        Plus100,
        NumerosEnPartie,
        Zeros,
        Hex,
        Hachees,
        Longues,
        TropLongues
    };
    Ids ids = Ids::Uniques;
    // The message "m" + no is given that id whatever the kind: a server that gives a gone message's id
    // to a newcomer.
    void donnerId(int no, const QByteArray& id);
    // A session whose QUIT met a fault without its deletions done commits them now, late, as a server
    // that had not yet seen the end of that session would.
    void validerTard();
    // Every session after the first QUIT fails: the link drops as it comes up.
    bool panneApresQuit = false;
    QList<QByteArray> lignes; // every command line received, in order
    int sessions = 0;         // links that came up
    int fautes = 0;           // times the fault was played
    QPointer<Pop3FluxFaux> flux;

private:
    struct Message {
        int no;           // its "m" number, kept for life
        QByteArray texte; // its whole text; empty: the usual one of "m" + no
        QByteArray id;    // its id; empty: the one of the server's kind
    };
    void tour();
    void repondre(const QByteArray& l);
    // True when this command is the trapped one; the fault is then played instead of the answer.
    bool piege(Etape etape, const QByteArray& reponse, bool multiLigne);
    QByteArray corps(int no) const;
    QByteArray uid(int i) const; // the id of message number i of the session under way
    static QByteArray premieresLignes(const QByteArray& texte, int k);

    QList<Message> m_boite;
    QList<Message> m_vue;   // the mailbox as the session under way sees it
    QList<int> m_marques;   // numbers marked for deletion in the session under way
    QList<int> m_enSuspens; // the "m" numbers a faulty QUIT left marked, not yet removed
    bool m_panne = false;
    // The session's deletions done: the mailbox keeps what was not marked.
    void valider();
    struct Piege {
        Etape etape;
        Faute faute;
        int rang;
    };
    QList<Piege> m_suite;
    Etape m_etape = Etape::Accueil;
    Faute m_faute = Faute::Aucune;
    int m_rang = 1;
    int m_vus = 0;
    int m_compte[int(Etape::List) + 1] = {};
    QTimer m_t;
};

} // namespace qm::test
