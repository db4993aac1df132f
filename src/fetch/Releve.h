#pragma once
// The fetch run's body and the POP3 session it drives, on the interface thread: the worker
// (RelMessTsCptes, ConnectServeur, ReleverMessages) is a coroutine of ThreadRelMess that gives way at
// each of its waits, and the socket's events (EvenementsPop3.cpp) set the session's flags it polls and
// resume it. Each session is a new SessionPop3 with its own socket. Every wait is bounded by the
// 300-tick watchdog and a stop wakes it at once: no run can hang. The purge drives the same session
// through SessionPurge. The worker reaches the windows only through requests; the events write the
// status line directly.

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/EnregistrementMessage.h"
#include "fetch/SessionPop3.h"
#include "fetch/SessionPurge.h"
#include "filter/SpamTest.h"
#include "platform/Calcul.h"
#include "platform/CoopThread.h"
#include "platform/Differe.h"
#include "platform/EmailMessage.h"
#include "platform/Pop3Socket.h"
#include "run/Requests.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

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

class Releve : public QObject, public SessionPurge {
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

    // Run state, across the sessions of a run.
    int CpteActuel = -1;
    int IdMessage = 0;
    int NoMessage = 0;
    qint64 DerServeurTicks = -1000; // ticks of the last server activity
    // The UIDL of each message of this fetch, by account identity and server number; empty for a
    // server that offers no UIDL. The purge checks it before DELE.
    QMap<quint64, QMap<int, QString>> Uidls;

    // The milliseconds of the paced steps the socket's events asked since the last reset (what a run must
    // spend waiting besides its worker's sleeps, whatever the timers make of it).
    qint64 pausesEvenementsMs() const { return m_pausesEvenementsMs; }
    void remettrePausesEvenements() { m_pausesEvenementsMs = 0; }

    // The session under way, or the last one closed; null before the first.
    const SessionPop3* Session() const { return m_s.get(); }
    // The session's socket, made when none is there yet.
    platform::Pop3Socket* Socket();
    // The link of the session is up; a closing or an opening is under way.
    bool EnLigne() const override { return m_s && m_s->Connecte; }
    bool ConnexionEnCours() const { return m_s && m_s->ConnectEnCours; }
    bool FermetureEnCours() const override { return m_s && m_s->DeconnectEnCours; }

    // The purge's side of the session.
    QCoro::Task<> OuvrirSession(int cpte) override;
    QCoro::Task<> FermerSession() override;
    void FinComptes() override;
    QCoro::Task<Relecture> Relire(int numero, int lignes, int attente) override;
    QCoro::Task<> Supprimer(int numero) override;
    QCoro::Task<int> Compter() override;
    QCoro::Task<qint64> Mesurer(int numero) override;
    qint64 DerniereActivite() const override { return DerServeurTicks; }
    const QMap<int, QString>* IdsSession() const override;
    bool IdsAuReleve(quint64 compteId) const override { return !Uidls.value(compteId).isEmpty(); }
    QList<int> Acquittees() const override { return m_s ? m_s->Supprimes : QList<int>(); }
    platform::Pop3Socket::IssueQuit IssueFermeture() const override;
    bool GardeNumero() const override { return !PasSuppSiIdDiff || PasSuppSiIdDiff(); }
    ContexteMessage Contexte() const override;
    bool VerifDestinataires() const override { return VerifDest && VerifDest(); }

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
    void TCPSocketPop3_Tailles(const QMap<int, qint64>& tailles);
    // Once the ids are in, or refused, or proving nothing: the sizes, asked in every session.
    void DemanderTailles();
    void TCPSocketPop3_Taille(int n, qint64 taille);
    void TCPSocketPop3_TopLinesRetrieved(int n, const QByteArray& text);
    void TCPSocketPop3_MessageDeleted(int n);
    void TCPSocketPop3_ServerError(int code, const QString& text);
    void TCPSocketPop3_Disconnected();

private:
    // The answers of the session, listed while the worker sleeps, in the order received. A long one is made
    // into its record and judged on the pool meanwhile, and the ones after it wait for it.
    struct AListe {
        int n = 0;
        int demande = 0;
        quint64 compte = 0;
        qint64 taille = -1;
        int lignes = 0;                                          // the body lines asked
        QByteArray texte;                                        // a short answer, as received
        std::optional<platform::Calcul<FicheSansEtat>> enCalcul; // a long one's record, under way
        std::optional<MessageRecord> fiche;                      // then made whole
        std::optional<filter::VerdictAFaire> jugement;           // and judged, by the state it took
        std::optional<platform::Calcul<Verdict>> verdict;
    };
    std::deque<AListe> m_aLister;
    platform::Differe m_listage;
    QTimer m_attenteFiches; // looks in on the record under way on the pool, or lists at a later turn
    // Lists the answers at the head of the queue whose records are ready.
    void Lister();
    // Whether the long answer at the head of the queue is ready to list: its record made whole and judged.
    bool Pret(AListe& a);
    // panneauApres: the pane is left for m_panneau. verdict: worked out on the pool, by the state of now.
    void ListerFiche(int n, int demande, MessageRecord record, quint64 compte, qint64 taille,
                     bool panneauApres, std::optional<Verdict> verdict = std::nullopt);
    std::function<void()> m_panneau; // the pane of the message just listed, shown at the next turn
    // The pane of a long message: shown once the pool has made its text and marks, then drawn at a turn of
    // its own; nothing when the row no longer shows that message.
    void AttendrePanneau(
        int row, filter::Vue vue, bool verifDest, const std::shared_ptr<const platform::EmailMessage>& fiche,
        const std::shared_ptr<platform::Calcul<std::optional<filter::PanneauAFaire::Panneau>>>& calcul);
    // Until every answer received is listed: the next command waits for it, as for a short one.
    QCoro::Task<> AttendreListage();
    // The status line and the asked number of the message under way. They are shown once its answer is
    // in, with its row, so that no drawing comes between the command and its answer; a server slow to
    // answer has them shown after kDelaiAnnoncesMs, and any other way out of the wait shows them before
    // anything else is asked.
    std::vector<run::MainThreadRequest> m_annonces;
    QTimer m_delaiAnnonces;
    void MontrerAnnonces();

    Moyens m_m;
    std::unique_ptr<SessionPop3> m_s;         // the session under way, or the last one closed
    QPointer<platform::Pop3Socket> m_branche; // the socket whose events reach this session
    int m_session = 0;                        // numbers the sessions, so a paced step never reaches the next
    bool m_erreurAposer = false;              // an error was reported; the worker asks the user
    int m_codeErr = 0;
    QString m_texteErr;
    QString m_erreurAuto; // why the session of an automatic run failed, for the fetch-details window
    qint64 m_pausesEvenementsMs = 0;

    // The tables messages are decoded with: EncodFich's and Codes', else empty ones.
    const QList<decode::Encodage>& Encodages() const;
    const decode::CodeTable& TableCodes() const;
    // The worker of the run under way: the purge's while a purge runs, else the fetch's.
    platform::CoopThread& Actif();
    // The session's flags; a session is made when none is there yet.
    SessionPop3& S();
    // The link state, told to the main window's mirror.
    void SetConnecte(bool connecte);
    // A new session, for the connection being opened: the last one's socket is let go.
    void NouvelleSession();
    // Waits for the answer to the command just sent (after ms), the watchdog counting from the server's
    // last sign; then an error reported meanwhile is asked about.
    QCoro::Task<> AttendreReponse(int ms);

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
    // Cuts a message read again to the lines asked (couperCorps) and parses it; nothing when the worker is
    // abandoned meanwhile. Past platform::kCalculSurPlace bytes, off the interface thread.
    QCoro::Task<std::optional<platform::EmailMessage>> Analyser(QByteArray lu, int lignes);
    // Ends the connection after an error: QUIT when it is established (true), else marks it down when
    // the link is gone; montrer: the status line says so.
    bool FinirConnexion(bool montrer);
    QCoro::Task<> ErreurInterne(QString routine, QString detail);
};

} // namespace qm::fetch
