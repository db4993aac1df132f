#pragma once
// A scripted POP3 server that is slow but alive: the answers of one step of its sessions come in small
// pieces, a pause between each, so that the whole answer takes far longer than any single pause. One of
// those answers can also stop halfway and stay silent, the link left open. It keeps a real mailbox, and
// deletes what a session marked when that session's QUIT arrives. Every account reaches it through the
// socket window while it lives.
//
// While it lives it drives the program's clock: each of its turns is one tick, and its pauses are counted
// in ticks. The watchdog counts on that same clock, so a machine too busy to run a turn on time delays the
// pieces and the watchdog's count alike: a piece is never late against the watchdog. It leaves the clock
// where it stopped.
//
// The messages are "m1", "m2", ... as subjects, from a@example.com, with the unique ids "u1", "u2", ...;
// their numbers are their places in the mailbox as each session starts. LIST gives each one's size.

#include "support/Pop3FluxFaux.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace qm::test {

class ServeurPop3Lent : public QObject {
public:
    enum class Etape { Accueil, User, Pass, Stat, Uidl, Top, Dele, Quit, List };

    explicit ServeurPop3Lent(int messages);
    ~ServeurPop3Lent() override;

    // Every answer of that step comes in `morceaux` pieces (fewer for an answer of fewer bytes), the first
    // `pauseTicks` after the command and each of the others `pauseTicks` after the one before; the other
    // steps answer at once.
    void ralentir(Etape etape, int pauseTicks, int morceaux);
    // The rang-th slow answer of each session stops after `morceaux` of its pieces: nothing more is said.
    void taire(int rang, int morceaux);

    QStringList boite() const;
    QList<QByteArray> lignes; // every command line received, in order
    int sessions = 0;         // links that came up
    int lentes = 0;           // slow answers whose every piece went out
    int tues = 0;             // slow answers left unfinished
    // Ticks from the last bytes of a session left silent to the client's letting go of its link (-1: none).
    qint64 lacheApres = -1;

private:
    struct Morceau {
        qint64 quand; // tick
        QByteArray octets;
        bool couper = false;   // the link is closed once this piece is out
        bool finLente = false; // the last piece of a slow answer
    };
    void tour();
    void servir();
    void repondre(const QByteArray& l);
    void envoyer(Etape etape, const QByteArray& reponse, bool couper = false);
    QByteArray corps(int no) const;

    QPointer<Pop3FluxFaux> m_flux;
    int m_vus = 0;
    QList<int> m_boite;   // the "m" number of each message
    QList<int> m_vue;     // the mailbox as the session under way sees it
    QList<int> m_marques; // numbers marked for deletion in the session under way
    Etape m_etape = Etape::Accueil;
    bool m_ralenti = false;
    int m_pauseTicks = 0;
    int m_morceaux = 1;
    int m_rangMuet = 0;
    int m_morceauxMuet = 0;
    int m_lentesSession = 0;
    bool m_lienOuvert = false; // the session's link is up, as far as this server knows
    bool m_muet = false;       // the session's slow answer stopped halfway
    qint64 m_dernierEnvoi = 0; // tick of the last bytes sent
    QList<Morceau> m_file;     // pieces still to send, in order
    qint64 m_tick = 0;         // the program's clock
    QTimer m_t;
};

} // namespace qm::test
