#pragma once
// The fetch run's body and the POP3 session it drives, on the interface thread: the worker
// (RelMessTsCptes, ConnectServeur, ReleverMessages) is a coroutine of ThreadRelMess that gives way at
// each of its waits, and the socket's events (SessionPop3.cpp) set the flags it polls and resume it.
// Every wait is bounded by the 300-tick watchdog and a stop wakes it at once: no run can hang.
// The worker reaches the windows only through requests; the events write the status line directly.

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "platform/CoopThread.h"
#include "platform/Pop3Socket.h"
#include "run/Requests.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace qm {
class MainState;
struct AccountRecord;
namespace platform {
class EmailMessage;
}
namespace run {
class ControleRuns;
class Requetes;
} // namespace run
} // namespace qm

namespace qm::fetch {

// The error of a session whose server gave no sign through the watchdog's wait, even after the new
// connection attempts.
inline constexpr int kErrDelaiDepasse = -23016;

class Releve : public QObject {
    Q_OBJECT
public:
    struct Moyens {
        MainState& State;
        run::ControleRuns& Runs;
        run::Requetes& Req;
        platform::CoopThread& Thread;               // ThreadRelMess
        platform::CoopThread* ThreadSupp = nullptr; // ThreadSuppMess, when the session also serves purges
    };
    explicit Releve(Moyens moyens, QObject* parent = nullptr);
    ~Releve() override;

    // What the events show and read on the interface; without them nothing is shown and the pause is 0.
    std::function<void(const QString&)> AffInfos;
    std::function<int()> ValSlidPause;
    // Each TOP answer: the number asked for and the one that came back, shown side by side.
    std::function<void(int asked, int received)> AffIDs;
    // The row a fetch just listed: the list scrolls to it.
    std::function<void(int row)> SuivreLigne;
    // The link state changed (the main window keeps it for its connection toggle).
    std::function<void(bool)> SurConnecte;
    // The tables a record is decoded with (the application's encodings list and code table); without them
    // the charsets are still found by name and no code is translated.
    std::function<const QList<decode::Encodage>&()> EncodFich;
    std::function<const decode::CodeTable&()> Codes;
    // The recipient check is on ("Vérifier Destinataires"); without it, off.
    std::function<bool()> VerifDest;
    // A re-read message answered under another number than the one asked is not confirmed ("Ne pas
    // supprimer message si ID ≠"); without it, on.
    std::function<bool()> PasSuppSiIdDiff;

    // The run body, for ControleRuns::RelMessTsCptes.
    QCoro::Task<> RelMessTsCptes();
    QCoro::Task<> ReleverMessages();
    // True opens the session of CpteActuel, false closes it.
    QCoro::Task<> ConnectServeur(bool ouvrir);

    // Session state (see the socket events in SessionPop3.cpp).
    int CpteActuel = -1;
    int IdMessage = 0;
    int NoMessage = 0;
    bool Connecte = false;
    bool ConnectEnCours = false;
    bool DeconnectEnCours = false;
    bool ReceptEnCours = false;
    bool TLRetrievEnCours = false;
    qint64 DerServeurTicks = -1000; // ticks of the last server activity

    // The UIDL of each message of this fetch, by account identity and server number; empty for a
    // server that offers no UIDL. The purge checks it before DELE.
    QMap<quint64, QMap<int, QString>> Uidls;
    // The ids the server gave in the session under way, and whether it gave its list at all (a server
    // that refuses UIDL gives none).
    QMap<int, QString> UidlsSession;
    bool UidlsRecus = false;
    // The count the server gave in the session under way (-1: not asked).
    int NbMessagesSession = -1;

    // The purge's re-check: the row (NoMessage) and the number asked (IdMessage) are set by the purge
    // before its TOP; the answer leaves the message read again, and the number it came for, for the
    // purge's check, which sets CtrlMail.
    bool CtrlMail = false;
    std::shared_ptr<const platform::EmailMessage> Relue;
    int NumeroRelu = 0;
    // The numbers whose DELE the server acknowledged in the session under way (the purge empties it).
    QList<int> Supprimes;
    // The server answered +OK to the last session's QUIT, so its acknowledged deletions are done.
    bool QuitAcceptee = false;
    // What the last closed session's QUIT became, read as the session closed.
    platform::Pop3Socket::IssueQuit IssueQuit = platform::Pop3Socket::IssueQuit::NonEnvoye;

    // The error report: shown on the status line at once. In a run the user started, the worker asks
    // the user (RapporterErreur) before the connection is ended; otherwise it is ended here.
    void ServeurErr();
    // For the worker, once out of its wait: the question about an error reported meanwhile, then the
    // end of the connection, waited for; nothing when no error is waiting.
    QCoro::Task<> RapporterErreur();

    // Socket events.
    void TCPSocketPop3_ConnectionEstablished();
    void TCPSocketPop3_LoginSuccessful();
    void TCPSocketPop3_MessageCount(int count);
    void TCPSocketPop3_UidlList(const QMap<int, QString>& uids);
    void TCPSocketPop3_TopLinesRetrieved(int n, const QByteArray& text);
    void TCPSocketPop3_MessageDeleted(int n);
    void TCPSocketPop3_ServerError(int code, const QString& text);
    void TCPSocketPop3_Disconnected();

private:
    Moyens m_m;
    QPointer<platform::Pop3Socket> m_branche; // the socket whose events reach this session
    bool m_attenteUidl = false;               // UIDL asked after the count
    int m_session = 0;                        // numbers the sessions, so a paced step never reaches the next
    bool m_erreurAposer = false;              // an error was reported; the worker asks the user
    int m_codeErr = 0;
    QString m_texteErr;
    QString m_erreurAuto; // why the session of an automatic run failed, for the fetch-details window

    // The worker of the run under way: the purge's while a purge runs, else the fetch's.
    platform::CoopThread& Actif();

public:
    platform::Pop3Socket* Socket();
    void SetConnecte(bool connecte);

private:
    const AccountRecord* Compte() const;
    QString NomCompte() const;
    void ReprendreWorker();
    // Runs suite after a pause of ticks (at once for 0), without holding the interface.
    void Apres(int ticks, std::function<void()> suite);
    void Infos(const QString& text);
    int Pause() const;
    // Built here, outside the caller's coroutine: a braced temporary living across the wait is mishandled
    // by the compiler.
    template <class R, class... A> QCoro::Task<> Demander(A&&... args) {
        return Demander(run::MainThreadRequest(R{std::forward<A>(args)...}));
    }
    QCoro::Task<> Demander(run::MainThreadRequest request);
    QCoro::Task<> Sleep(int ms);
    // Ends the connection after an error: QUIT when it is established (true), else marks it down when
    // the link is gone; montrer: the status line says so.
    bool FinirConnexion(bool montrer);
    QCoro::Task<> ErreurInterne(QString routine, QString detail);
};

} // namespace qm::fetch
