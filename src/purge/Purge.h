#pragma once
// The purge run's body, on ThreadSuppMess: for each account whose rows hold spam, a POP3 session, driven
// through the narrow SessionPurge the fetch's session gives, the re-check of every message marked as spam,
// then the deletion of the confirmed ones. A message is deleted only when the server still holds, under the
// number listed, the very message the user saw (Reverifier). A history entry is kept for a deletion the
// server acknowledged in a session its QUIT committed; when the end of a session is unknown, a new session
// finds out, and what still cannot be told is written and the user told.

#include "fetch/SessionPurge.h"
#include "purge/Historique.h"
#include "purge/Reverification.h"
#include "run/Requests.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace qm {
class MainState;
namespace platform {
class CoopThread;
}
namespace run {
class ControleRuns;
class Requetes;
} // namespace run
} // namespace qm

namespace qm::purge {

class Purge : public QObject {
    Q_OBJECT
public:
    struct Moyens {
        MainState& State;
        run::ControleRuns& Runs;
        run::Requetes& Req;
        fetch::SessionPurge& Session;
        platform::CoopThread& Thread; // ThreadSuppMess
    };
    explicit Purge(Moyens moyens, QObject* parent = nullptr);
    ~Purge() override;

    // The history block of the message on a list row: called where the list lives, it takes what the
    // block is made from (copies, as PreparerHist does) and returns the making of it, which runs on the
    // pool and reads nothing else. Without it, or with an empty one, no block is written.
    std::function<std::function<QString()>(int row)> FaireHist;
    // The history of removed messages, on disk before any deletion can happen. Both begin a write of the
    // history file on the pool and return at once (EcritureHist); the worker awaits its end, the window
    // turning meanwhile, then hands it to its fin. InscrireHistorique appends the entries of the
    // deletions about to be asked: not one is asked unless it is written. ConfirmerHistorique then
    // replaces them with what the end of the session showed (the entries of the deletions done, each
    // marked when that is only presumed). The flag is up meanwhile, so the history window does not load
    // a history being written.
    std::function<EcritureHist(const QString&)> InscrireHistorique;
    std::function<EcritureHist(const QString&)> ConfirmerHistorique;
    std::function<void(bool)> EcritureHistorique;
    std::function<int()> ValSlidPause;

    // The run body, for ControleRuns::SuppMessTsCptes.
    QCoro::Task<> SuppMessTsCptes();
    // Re-checks and deletes the spam of account cpte, whose rows start at start.
    QCoro::Task<> SupprimerMessages(int cpte, int start);

    // The deletions of the account in progress whose blocks wait for the session's QUIT, by server number.
    struct Bloc {
        int numero;
        int ligne; // the row of its record
        QString texte;
    };

private:
    // What a session's end removed: the deletions done, and whether that is only presumed.
    struct Constat {
        QList<Bloc> partis;
        bool incertain = false;
    };

    Moyens m_m;
    QList<Bloc> m_blocs;
    bool m_majCompte = false; // the remembered count follows the deletions (else it is reset)
    bool m_inscrit = false;   // the account's entries are in the history, awaiting the session's end
    // The entries InscrireHistorique wrote, that ConfirmerHistorique must settle.
    std::optional<QString> m_enAttente;
    QString m_nom; // the account in progress
    quint64 m_compteId = 0;
    int m_cpte = -1;          // its index
    int m_start = 0;          // its first row
    int m_nb = 0;             // and its count of rows, as the fetch listed them
    fetch::Relecture m_relue; // the last re-read
    qint64 m_taille = -1;     // the size the last LIST n gave (-1: none, or not asked)

    int Pause() const;
    QCoro::Task<> Sleep(int ms);
    // Gives way between two heavy steps, to the interface's timers too: the sleep's shortest wait, once
    // kTravailSansCeder ms of work have passed since the worker last came back from a wait.
    QCoro::Task<> Ceder();
    static constexpr qint64 kTravailSansCeder = 5;
    // Built here, outside the caller's coroutine: a braced temporary living across the wait is mishandled
    // by the compiler.
    template <class R, class... A> QCoro::Task<> Demander(A&&... args) {
        return Demander(run::MainThreadRequest(R{std::forward<A>(args)...}));
    }
    QCoro::Task<> Demander(run::MainThreadRequest request);
    void Alerte(const QString& compte);
    // The entries could not be written: nothing is deleted, and the run stops with the reason.
    void AlerteHistorique(const QString& compte);
    // Lets go of the last message read again.
    void LacherRelue();
    // Reads a message's header and first lines again; false when no answer was taken.
    QCoro::Task<bool> Relire(int numero, int lignes);
    // When the fetch kept the server's size of the record's message, now at numero: its size in this
    // session (m_taille).
    QCoro::Task<> Mesurer(const MessageRecord& fiche, int numero);
    // Without ids: the account's message count must be the one the fetch listed, or numbers and
    // contents prove nothing.
    QCoro::Task<bool> CompteInchange(int nb);
    // Without ids, after a session whose end is unknown: whether the server shows that the deletions
    // acknowledged were all done (the count down by exactly those, every other message found at its new
    // number as the fetch read it, of the size the server gave then).
    QCoro::Task<bool> ConstaterSansIds(const QList<Bloc>& acquittes);
    // With ids: the same, read from a whole id list.
    bool ConstaterAvecIds(const QList<Bloc>& acquittes, const QMap<int, QString>& ids, int compte) const;
    // The check of the message on a row (its place rang in the account) against what was just read again
    // under the number demande, for a deletion or after an unknown end. Each heavy step holds the window
    // once, then gives way: a hostile message holds it no longer than a fetch does.
    QCoro::Task<purge::Reverif> Juger(int row, int rang, int demande, But but);
    // After the session: the blocks of the deletions it committed go to the history.
    QCoro::Task<> ValiderHistorique();
    // A write of the history, awaited while the window turns, then handed to its fin. False when nothing
    // was written, or when the worker was abandoned meanwhile: its end is then its owner's to take.
    QCoro::Task<bool> Ecrire(EcritureHist ecriture);
    // The blocks of the account's confirmed messages, and all of them joined, each marked as unconfirmed.
    struct Entrees {
        QList<QString> blocs;
        QString texte;
    };
    // A session whose end is unknown: a new one tells whether its deletions were all done.
    QCoro::Task<Constat> Constater(QList<Bloc> acquittes);
};

} // namespace qm::purge
