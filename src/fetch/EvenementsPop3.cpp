// The POP3 session's events, on the interface thread: each records what the server said in the session
// flags, writes the status line, sends the next command where the session goes on without the worker,
// and resumes the worker last. None of them waits or shows a dialog.
#include "fetch/EnregistrementMessage.h"
#include "fetch/Releve.h"
#include "fetch/SessionPop3.h"
#include "filter/SpamTest.h"
#include "platform/Calcul.h"
#include "platform/Clock.h"
#include "platform/CoopThread.h"
#include "platform/Dialogs.h"
#include "platform/EmailMessage.h"
#include "platform/Pop3Socket.h"
#include "platform/Sound.h"
#include "platform/Trace.h"
#include "run/ControleRuns.h"
#include "store/MainState.h"
#include "store/PrefsValues.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QTimer>

namespace qm::fetch {

using platform::Pop3Socket;

namespace {
// An answer past this is made into its record on the pool: 2,000 lines read (some 120 KB) held the window
// for 15 ms. A shorter one costs less than the wait for the pool would.
constexpr qsizetype kFicheSurPlace = 32 * 1024;
} // namespace

SessionPop3& Releve::S() {
    if (!m_s) m_s = std::make_unique<SessionPop3>();
    return *m_s;
}

void Releve::NouvelleSession() {
    // The last session's socket was let go at its close; this one talks through a socket of its own.
    if (m_s) {
        m_s->Lacher();
        // Not deleted here: the worker may be running on behalf of one of its events.
        m_s.release()->deleteLater();
    }
    m_s = std::make_unique<SessionPop3>();
}

const QList<decode::Encodage>& Releve::Encodages() const {
    static const QList<decode::Encodage> aucune;
    return EncodFich ? EncodFich() : aucune;
}

const decode::CodeTable& Releve::TableCodes() const {
    static const decode::CodeTable aucun;
    return Codes ? Codes() : aucun;
}

platform::Pop3Socket* Releve::Socket() {
    Pop3Socket* s = S().TCPSocketPop3();
    if (m_branche != s) {
        m_branche = s;
        connect(s, &Pop3Socket::ConnectionEstablished, this, &Releve::TCPSocketPop3_ConnectionEstablished);
        connect(s, &Pop3Socket::LoginSuccessful, this, &Releve::TCPSocketPop3_LoginSuccessful);
        connect(s, &Pop3Socket::MessageCount, this, &Releve::TCPSocketPop3_MessageCount);
        connect(s, &Pop3Socket::UidlListReceived, this, &Releve::TCPSocketPop3_UidlList);
        connect(s, &Pop3Socket::SizeListReceived, this, &Releve::TCPSocketPop3_Tailles);
        connect(s, &Pop3Socket::SizeReceived, this, &Releve::TCPSocketPop3_Taille);
        connect(s, &Pop3Socket::TopLinesRetrieved, this, &Releve::TCPSocketPop3_TopLinesRetrieved);
        connect(s, &Pop3Socket::MessageDeleted, this, &Releve::TCPSocketPop3_MessageDeleted);
        connect(s, &Pop3Socket::ServerError, this, &Releve::TCPSocketPop3_ServerError);
        connect(s, &Pop3Socket::Disconnected, this, &Releve::TCPSocketPop3_Disconnected);
        // The watchdogs count from the server's last bytes, not from the command.
        connect(s, &Pop3Socket::DonneesRecues, this, [this] { DerServeurTicks = platform::ticks(); });
    }
    return s;
}

const QMap<int, QString>* Releve::IdsSession() const {
    // A purge's list comes before its count: judged again once the count is known.
    const bool valable = m_s && m_s->UidlsRecus && IdsDansLeCompte(m_s->UidlsSession, m_s->NbMessagesSession);
    return valable ? &m_s->UidlsSession : nullptr;
}

platform::Pop3Socket::IssueQuit Releve::IssueFermeture() const {
    return m_s ? m_s->IssueQuit : Pop3Socket::IssueQuit::NonEnvoye;
}

void Releve::SetConnecte(bool connecte) {
    S().Connecte = connecte;
    if (SurConnecte) SurConnecte(connecte);
}

void Releve::ReprendreWorker() {
    platform::CoopThread& t = Actif();
    if (t.state() != platform::CoopThread::State::Paused) return;
    m_m.Runs.DrapAttThread = false;
    t.Resume();
}

void Releve::Infos(const QString& text) {
    // What the worker announced for the message under way came first.
    MontrerAnnonces();
    if (AffInfos) AffInfos(text);
}

void Releve::Apres(int ticks, std::function<void()> suite) {
    if (ticks <= 0) {
        suite();
        return;
    }
    m_pausesEvenementsMs += platform::ticksToMs(ticks);
    // Paced by a timer rather than a nested event loop: no other socket event runs inside this one.
    QTimer::singleShot(platform::CoopThread::DelaiEchelonne(platform::ticksToMs(ticks)), Qt::PreciseTimer,
                       this, std::move(suite));
}

void Releve::TCPSocketPop3_ConnectionEstablished() {
    SetConnecte(true);
    if (const AccountRecord* c = Compte()) {
        Infos(Localisation::StatusPhase(Localisation::Txt_ConnexAuthentif, NomCompte()));
        // The socket refuses to log in on a session that should be encrypted and is not; a mismatch
        // here is a fault of ours, told to the user after this event, and the session goes on.
        const bool chiffre = m_branche && m_branche->IsEncrypted();
        if (chiffre != c->SecureSLin) {
            const QString texte = Fncts::TexteErreurInterne(
                {QStringLiteral("ConnectionEstablished, should be the same value :"),
                 QStringLiteral("Me.SSLConnected : ") + store::TexteBool(chiffre),
                 QStringLiteral("SecureSL(CpteActuel)) : ") + store::TexteBool(c->SecureSLin)});
            QTimer::singleShot(0, this, [texte] { platform::Dialogs::messageBox(texte); });
        }
    }
    DerServeurTicks = platform::ticks();
}

void Releve::TCPSocketPop3_LoginSuccessful() {
    DerServeurTicks = platform::ticks();
    if (!S().ConnectEnCours || CpteActuel < 0) return;
    // The status line and the count are paced by the pause slider, once before and once after the text.
    const int session = m_session;
    const auto valide = [this, session] {
        return session == m_session && S().ConnectEnCours && CpteActuel >= 0;
    };
    Apres(Pause(), [this, valide] {
        if (!valide()) return;
        Infos(Localisation::StatusPhase(Localisation::Txt_Connexion_etablie_avec, NomCompte()));
        DerServeurTicks = platform::ticks();
        Apres(Pause(), [this, valide] {
            if (!valide()) return;
            // A fetch asks the count; a purge only the ids it checks before each deletion.
            if (m_m.Runs.SupprOn) {
                S().AttenteUidl = true;
                Socket()->UidlAll();
            } else {
                Socket()->CountMessages();
            }
            DerServeurTicks = platform::ticks();
        });
    });
}

void Releve::TCPSocketPop3_MessageCount(int count) {
    S().NbMessagesSession = count;
    if (!S().ConnectEnCours && S().ReceptEnCours && m_m.Runs.SupprOn) {
        // Asked by the purge when it checks what a session's end removed.
        S().ReceptEnCours = false;
        ReprendreWorker();
    } else if (S().ConnectEnCours && CpteActuel >= 0) {
        m_m.State.Comptes.setMessageCount(CpteActuel, count);
        Infos(Localisation::StatusMessageCount(count, NomCompte()));
        // The ids the purge checks before deleting; the session is ready once they are in.
        S().AttenteUidl = true;
        Socket()->UidlAll();
    }
    DerServeurTicks = platform::ticks();
}

void Releve::TCPSocketPop3_UidlList(const QMap<int, QString>& uids) {
    if (S().AttenteUidl && S().ConnectEnCours && CpteActuel >= 0) {
        if (IdsProbants(uids, S().NbMessagesSession)) {
            S().UidlsSession = uids;
            S().UidlsRecus = true;
            if (!m_m.Runs.SupprOn) Uidls[Compte()->Id] = uids;
        }
        DemanderTailles();
        return;
    }
    DerServeurTicks = platform::ticks();
}

void Releve::DemanderTailles() {
    // With ids or without, every message's size: by it the purge tells apart messages alike in all the
    // fetch read of them and without a Message-ID; one list a session.
    S().AttenteUidl = false;
    DerServeurTicks = platform::ticks();
    if (S().ConnectEnCours && Compte()) {
        S().AttenteListe = true;
        Socket()->ListAll();
        return;
    }
    S().ConnectEnCours = false;
    ReprendreWorker();
}

void Releve::TCPSocketPop3_Tailles(const QMap<int, qint64>& tailles) {
    if (S().AttenteListe && S().ConnectEnCours && CpteActuel >= 0) {
        S().AttenteListe = false;
        // A list that leaves a message out, or numbers one the mailbox does not hold, is in doubt as a
        // whole: no sizes; the purge asks each message's own.
        S().TaillesSession = ListeEntiere(tailles, S().NbMessagesSession) ? tailles : QMap<int, qint64>();
        S().ConnectEnCours = false;
        ReprendreWorker();
    }
    DerServeurTicks = platform::ticks();
}

void Releve::TCPSocketPop3_Taille(int n, qint64 taille) {
    if (S().AttenteTaille && S().ReceptEnCours && m_m.Runs.SupprOn) {
        S().AttenteTaille = false;
        S().TailleMesuree = taille;
        S().ReceptEnCours = false;
        ReprendreWorker();
    }
    Q_UNUSED(n); // the socket takes only the answer for the number asked
    DerServeurTicks = platform::ticks();
}

void Releve::TCPSocketPop3_TopLinesRetrieved(int n, const QByteArray& text) {
    const platform::EtapeTracee trace("fetch: the TOP answer");
    DerServeurTicks = platform::ticks();
    if (!S().ReceptEnCours || Fncts::ArretUrg || S().DeconnectEnCours || !Compte()) return;
    if (m_m.Runs.SupprOn) {
        if (AffIDs) AffIDs(IdMessage, n);
        // The purge decides, with everything the fetch and this session know of the message.
        if (n != IdMessage) m_m.Runs.ErreurID = true;
        // Cut as the fetch cuts what it lists (a server that sends more than asked is read as one that
        // obeys TOP) where it is parsed: a cut of megabytes is a copy.
        S().Relue = text;
        S().NumeroRelu = n;
        ReprendreWorker();
        S().ReceptEnCours = false;
        return;
    }
    S().TLRetrievEnCours = true;
    if (n != IdMessage) m_m.Runs.ErreurID = true;
    // The message is listed once the worker is back in its pacing sleep, which reads nothing of the list:
    // the parsing, the spam test and the drawing are then not between the server's answer and the next
    // command. Each answer is listed, in the order received, before the sleep ends, after the message's
    // status line and asked number (unless an event has written the status line before then).
    m_delaiAnnonces.stop();
    AListe a;
    a.n = n;
    a.demande = IdMessage;
    a.compte = Compte()->Id;
    a.taille = S().TaillesSession.value(n, -1);
    a.lignes = S().LignesTop;
    if (text.size() <= kFicheSurPlace) {
        a.texte = text;
    } else {
        // Parsed, decoded and made into its record on the pool, with copies of the tables: here it held
        // the window for tens of milliseconds. What a server sends past the lines asked is not listed,
        // shown, judged nor kept: the purge reads as much again.
        std::function<FicheSansEtat()> fiche = [text, n, compte = a.compte, lignes = a.lignes,
                                                nb = m_m.Runs.NbLignChargees, encod = Encodages(),
                                                codes = TableCodes()] {
            return PreparerFiche(couperCorps(text, lignes), n, compte, nb, TablesMessage{encod, codes});
        };
        a.enCalcul.emplace(std::move(fiche));
    }
    m_aLister.push_back(std::move(a));
    m_listage.ajouter([this] {
        MontrerAnnonces();
        Lister();
    });
    ReprendreWorker();
    S().ReceptEnCours = false;
}

void Releve::Lister() {
    if (m_panneau) {
        std::exchange(m_panneau, {})();
        // What follows is listed at a later turn of the loop, with the window's own events between.
        if (m_aLister.empty() && !m_panneau)
            m_attenteFiches.stop();
        else
            m_attenteFiches.start();
        return;
    }
    while (!m_aLister.empty()) {
        bool pret = false;
        try {
            pret = Pret(m_aLister.front());
        } catch (...) {
            // A record that fails to build lists nothing, and the fetch goes on.
            m_aLister.pop_front();
            continue;
        }
        if (!pret) {
            if (!m_attenteFiches.isActive()) m_attenteFiches.start();
            return;
        }
        AListe a = std::move(m_aLister.front());
        m_aLister.pop_front();
        try {
            MessageRecord record;
            std::optional<Verdict> verdict;
            if (a.fiche) {
                record = std::move(*a.fiche);
                try {
                    verdict = a.verdict->prendre();
                } catch (...) {
                    // Judged here instead.
                }
                // The lists, the check or the account's addresses changed while it was judged: judged again
                // here, by the state of now, as a short one is.
                if (!a.jugement->aJour(m_m.State, VerifDest ? VerifDest() : false)) verdict.reset();
            } else {
                const platform::EtapeTracee trace("fetch: the record");
                record = CreerTabEmail(couperCorps(a.texte, a.lignes), a.n, a.compte, m_m.Runs.NbLignChargees,
                                       ContexteMessage{Encodages(), TableCodes(), m_m.State});
            }
            ListerFiche(a.n, a.demande, std::move(record), a.compte, a.taille, bool(a.enCalcul), verdict);
        } catch (...) {
            // A record that fails to build lists nothing, and the fetch goes on.
        }
        if (m_panneau) {
            m_attenteFiches.start();
            return;
        }
    }
    m_attenteFiches.stop();
}

bool Releve::Pret(AListe& a) {
    if (!a.enCalcul) return true;
    if (!a.fiche) {
        if (!a.enCalcul->attendre(0)) return false;
        {
            const platform::EtapeTracee trace("fetch: the record made on the pool");
            a.fiche = AchieverFiche(a.enCalcul->prendre(), m_m.State);
        }
        // Judged on the pool too: on a header of megabytes the test holds the window as long as the parse
        // did. What it reads of the state is taken now.
        const platform::EtapeTracee trace("fetch: the verdict sent to the pool");
        a.jugement.emplace(m_m.State, *a.fiche, VerifDest ? VerifDest() : false);
        a.verdict.emplace([jugement = *a.jugement] { return jugement(); });
    }
    return a.verdict->attendre(0);
}

void Releve::ListerFiche(int n, int demande, MessageRecord record, quint64 compte, qint64 taille,
                         bool panneauApres, std::optional<Verdict> verdict) {
    if (AffIDs) AffIDs(demande, n);
    try {
        record.TailleServeur = taille;
        // The pane shows each message as it is listed, in the view the keys held ask for (the verdict
        // does not depend on them), and the list follows. A long message's pane is made at a turn of its
        // own, before anything after it is listed: its text holds the window a while.
        const filter::Vue vue = filter::VueDeTouches(Fncts::AltAsync(), Fncts::KbAsyncShCutKey());
        const bool verifDest = VerifDest ? VerifDest() : false;
        const int row = ListerMessage(m_m.State, std::move(record), panneauApres ? filter::Vue::Aucune : vue,
                                      verifDest, verdict);
        if (row >= 0 && panneauApres && vue != filter::Vue::Aucune) {
            // Its text and marks are made on the pool (a summary of megabytes held the window as long as
            // its parse did) from what the pane reads of the state now.
            const platform::EtapeTracee trace("fetch: the pane sent to the pool");
            const MessageRecord* r = m_m.State.Liste.record(row);
            m_panneau =
                [this, row, vue, verifDest, fiche = r->EmailNo,
                 calcul = std::make_shared<platform::Calcul<std::optional<filter::PanneauAFaire::Panneau>>>(
                     [p = filter::PanneauAFaire(m_m.State, *r, vue, verifDest)] { return p(); })] {
                    AttendrePanneau(row, vue, verifDest, fiche, calcul);
                };
        }
        if (row >= 0) {
            m_m.State.Liste.setUidl(row, Uidls.value(compte).value(n));
            if (SuivreLigne) SuivreLigne(row);
        }
    } catch (...) {
        // A record that fails to build lists nothing, and the fetch goes on.
    }
}

void Releve::AttendrePanneau(
    int row, filter::Vue vue, bool verifDest, const std::shared_ptr<const platform::EmailMessage>& fiche,
    const std::shared_ptr<platform::Calcul<std::optional<filter::PanneauAFaire::Panneau>>>& calcul) {
    if (!calcul->attendre(0)) {
        // Looked in on again at the next turn; nothing after it is listed meanwhile.
        m_panneau = [this, row, vue, verifDest, fiche, calcul] {
            AttendrePanneau(row, vue, verifDest, fiche, calcul);
        };
        return;
    }
    std::optional<filter::PanneauAFaire::Panneau> panneau;
    try {
        panneau = calcul->prendre();
    } catch (...) {
        // Made here instead.
    }
    {
        const platform::EtapeTracee trace("spam test: the pane's text taken from the pool");
        const MessageRecord* r = m_m.State.Liste.record(row);
        // The row may have gone meanwhile (the list emptied): its text is not shown for another.
        if (!r || r->EmailNo != fiche) {
            if (panneau && panneau->texte.size() > platform::kCalculSurPlace)
                platform::lacherAuCalcul(std::move(*panneau));
            return;
        }
        if (panneau)
            filter::PanneauAFaire::Montrer(m_m.State, std::move(*panneau));
        else
            filter::MontrerDansPanneau(m_m.State, row, vue, verifDest, /*dessiner=*/false);
    }
    // Drawn at a turn of its own: laying out thousands of lines holds the window as long as making them.
    // It draws the pane as it stands then, whatever came between.
    m_panneau = [this] {
        const platform::EtapeTracee trace("spam test: the pane shown");
        m_m.State.Ui().SourceChanged();
    };
}

void Releve::TCPSocketPop3_MessageDeleted(int n) {
    S().Supprimes.append(n);
    S().ReceptEnCours = false;
    ReprendreWorker();
    DerServeurTicks = platform::ticks();
}

void Releve::TCPSocketPop3_ServerError(int code, const QString& text) {
    // A list refused or unreadable is answered here and leaves the session without an error.
    if (S().AttenteUidl && (code == Pop3Socket::ErrAutre || code == Pop3Socket::ErrIdsIllisibles)) {
        DemanderTailles();
        return;
    }
    if (S().AttenteListe && (code == Pop3Socket::ErrAutre || code == Pop3Socket::ErrTaillesIllisibles)) {
        // No sizes: the session goes on without them, and the purge asks each message's own.
        S().AttenteListe = false;
        S().ConnectEnCours = false;
        ReprendreWorker();
        DerServeurTicks = platform::ticks();
        return;
    }
    if (S().AttenteTaille && (code == Pop3Socket::ErrAutre || code == Pop3Socket::ErrTaillesIllisibles)) {
        // Refused or unreadable: the purge is told no size, and judges by that; the session goes on.
        S().AttenteTaille = false;
        S().ReceptEnCours = false;
        ReprendreWorker();
        DerServeurTicks = platform::ticks();
        return;
    }
    if (code == Pop3Socket::ErrTaillesIllisibles) {
        // Its wait was already ended (a stop, another error): nothing to report.
        DerServeurTicks = platform::ticks();
        return;
    }
    S().CodeErrNo = code;
    S().TexteErrMess = text;
    S().DrapRelanceThread = true;
    ServeurErr();
}

void Releve::TCPSocketPop3_Disconnected() {
    S().DeconnectEnCours = true;
    // No QUIT accepted: the server or the network dropped the link, and a purge's deletions with it.
    const bool perdu = !(m_branche && m_branche->QuitAccepte());
    const int session = m_session;
    const auto fin = [this, session, perdu] {
        // The worker closed this session itself meanwhile and went on to the next: nothing is left to do.
        if (session != m_session) return;
        // While the user is asked about an error, the status line keeps naming it.
        const bool dire = CpteActuel >= 0 && !Fncts::ArretUrg && !m_erreurAposer;
        if (dire && S().ConnectEnCours)
            Infos(Localisation::StatusPhase(Localisation::Txt_PasDeReponse, NomCompte()));
        else if (dire && perdu)
            // Told as the watchdog tells a silent server; untold, the run would look whole.
            Infos(Localisation::StatusPhase(Localisation::Txt_Deconnecte_de, NomCompte()));
        SetConnecte(false);
        m_m.Runs.DrapAttThread = false;
        ReprendreWorker();
        S().DeconnectEnCours = false;
        DerServeurTicks = platform::ticks();
    };
    // A session's end is paced too, so the server sees no new connection right after its close.
    Apres(CpteActuel >= 0 ? 10 + Pause() : 0, fin);
}

void Releve::ServeurErr() {
    if (m_erreurAposer) {
        // The user has yet to answer about an earlier error: that answer decides, this one only ends
        // the waits.
        S().ConnectEnCours = false;
        S().ReceptEnCours = false;
        S().AttenteUidl = false;
        S().AttenteListe = false;
        S().AttenteTaille = false;
        if (S().DrapRelanceThread) {
            m_m.Runs.DrapAttThread = false;
            ReprendreWorker();
        }
        DerServeurTicks = platform::ticks();
        return;
    }
    const bool montrer = !Fncts::ArretUrg && CpteActuel >= 0;
    const QString nom = NomCompte();
    m_codeErr = S().CodeErrNo;
    m_texteErr = S().TexteErrMess;
    if (montrer) {
        Infos(Localisation::StatusError(m_codeErr, nom));
        platform::beep();
    }
    S().ConnectEnCours = false;
    S().ReceptEnCours = false;
    S().AttenteUidl = false;
    S().AttenteListe = false;
    S().AttenteTaille = false;
    if (montrer && !m_m.Runs.DrapRelAuto) {
        // The user is asked before the connection is touched: the worker, let out of its wait, asks and
        // ends the connection once answered. The status line names the error meanwhile.
        m_erreurAposer = true;
        m_m.Runs.DrapAttThread = false;
        ReprendreWorker();
        DerServeurTicks = platform::ticks();
        return;
    }
    FinirConnexion(montrer);
    if (S().DrapRelanceThread) {
        m_m.Runs.DrapAttThread = false;
        ReprendreWorker();
    }
    DerServeurTicks = platform::ticks();
    if (montrer) {
        // Nobody is asked in an automatic run: the status line, the run's last one and the fetch-details
        // window say why the account failed.
        const QString court = Localisation::StatusError(m_codeErr, nom);
        QString pourquoi = court;
        if (!m_texteErr.isEmpty()) pourquoi += QStringLiteral(" : ") + m_texteErr;
        Infos(pourquoi);
        m_erreurAuto = pourquoi;
        m_m.Runs.ErreursAuto.append({.court = court, .complet = pourquoi});
    }
    if (!montrer) Fncts::ArretUrg = true;
}

bool Releve::FinirConnexion(bool montrer) {
    const QString nom = NomCompte();
    Pop3Socket* sock = Socket();
    if (sock->IsConnected() && S().Connecte && !S().DeconnectEnCours) {
        // The disconnection event resumes the worker.
        S().DrapRelanceThread = false;
        S().DeconnectEnCours = true;
        if (montrer) Infos(Localisation::StatusPhase(Localisation::Txt_Deconnexion_de, nom));
        DerServeurTicks = platform::ticks();
        sock->Disconnect();
        return true;
    }
    if (!sock->IsConnected()) {
        if (montrer) Infos(Localisation::StatusPhase(Localisation::Txt_Deconnecte_de, nom));
        SetConnecte(false);
    }
    return false;
}

} // namespace qm::fetch
