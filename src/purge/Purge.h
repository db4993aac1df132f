#pragma once
// The purge run's body, on ThreadSuppMess: for each account whose rows hold spam, a POP3 session of the
// fetch's session object in its purge mode, the re-check of every message marked as spam, then the
// deletion of the confirmed ones. A message is deleted only when the server still holds, under the
// number listed, the very message the user saw (sender, subject, place in the account's rows, and its
// unique id when the server gives one). A history entry is kept only for a deletion the server
// acknowledged in a session its QUIT committed.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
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
namespace fetch {
class Releve;
}
} // namespace qm

namespace qm::purge {

class Purge : public QObject {
    Q_OBJECT
public:
    struct Moyens {
        MainState& State;
        run::ControleRuns& Runs;
        run::Requetes& Req;
        fetch::Releve& Session;
        platform::CoopThread& Thread; // ThreadSuppMess
    };
    explicit Purge(Moyens moyens, QObject* parent = nullptr);
    ~Purge() override;

    // The history block of the message on a list row; without it, no block is written.
    std::function<QString(int row)> FaireHist;
    // Appends committed blocks to the history of removed messages; the flag is up meanwhile, so the
    // history window does not load a history being written.
    std::function<void(const QString&)> AjouterHistorique;
    std::function<void(bool)> EcritureHistorique;
    std::function<int()> ValSlidPause;

    // The run body, for ControleRuns::SuppMessTsCptes.
    QCoro::Task<> SuppMessTsCptes();
    // Re-checks and deletes the spam of the current account, whose rows start at start.
    QCoro::Task<> SupprimerMessages(int start);

    // The deletions of the account in progress whose blocks wait for the session's QUIT, by server number.
    struct Bloc {
        int numero;
        QString texte;
    };

private:
    Moyens m_m;
    QList<Bloc> m_blocs;
    bool m_majCompte = false; // the remembered count follows the deletions (else it is reset)
    bool m_passe2 = false;    // the account's deletion pass ran

    int Pause() const;
    QCoro::Task<> Sleep(int ms);
    QCoro::Task<> Demander(int code, QString text, QString textB = QString());
    QCoro::Task<QStringList> Ligne(int row);
    void Alerte(const QString& compte);
    // After the session: the blocks of the deletions it committed go to the history.
    QCoro::Task<> ValiderHistorique();
};

} // namespace qm::purge
