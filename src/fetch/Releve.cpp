// The fetch run's worker: the walk over the accounts, the session's opening and closing with its
// watchdog and retries, and one TOP per message.
#include "fetch/Releve.h"

#include "fetch/WinSocket.h"
#include "platform/Clock.h"
#include "platform/Pop3Socket.h"
#include "run/ControleRuns.h"
#include "run/Requests.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"

#include <algorithm>

namespace qm::fetch {

namespace {
constexpr qint64 kChienDeGarde = 300; // ticks without a sign of the server
constexpr int kTentatives = 3;
} // namespace

Releve::Releve(Moyens moyens, QObject* parent) : QObject(parent), m_m(moyens) {}

Releve::~Releve() {
    // The body must not outlive the session it works on.
    if (m_m.Thread.isRunning()) m_m.Thread.Abandonner();
    if (m_m.ThreadSupp && m_m.ThreadSupp->isRunning()) m_m.ThreadSupp->Abandonner();
}

platform::CoopThread& Releve::Actif() {
    return m_m.Runs.SupprOn && m_m.ThreadSupp ? *m_m.ThreadSupp : m_m.Thread;
}

int Releve::Pause() const {
    return std::clamp(ValSlidPause ? ValSlidPause() : 0, 0, 138);
}

const AccountRecord* Releve::Compte() const {
    if (CpteActuel < 0 || CpteActuel >= m_m.State.Comptes.size()) return nullptr;
    return &m_m.State.Comptes[CpteActuel];
}

QString Releve::NomCompte() const {
    const AccountRecord* c = Compte();
    return c ? c->UserCpte : QString();
}

QCoro::Task<> Releve::Demander(run::MainThreadRequest request) {
    // Not a coroutine itself: the request is handed whole to run control's.
    return m_m.Runs.Demander(std::move(request));
}

QCoro::Task<> Releve::Sleep(int ms) {
    co_await Actif().Sleep(ms);
}

QCoro::Task<> Releve::ErreurInterne(QString routine, QString detail) {
    QStringList lignes;
    lignes << routine << detail;
    co_await Demander<run::req::MessageBox>(Fncts::TexteErreurInterne(lignes));
    co_await Sleep(1000);
}

// ---------------------------------------------------------------- the run

QCoro::Task<> Releve::RelMessTsCptes() {
    NoMessage = 0;
    Uidls.clear();
    m_m.Runs.ErreursAuto.clear();
    // What is left of the second that follows the last exchange with a server.
    const qint64 reste = DerServeurTicks + 60 - platform::ticks();
    co_await Sleep(int(std::clamp<qint64>(reste * 15, 60, 900)));

    const int dernier = m_m.State.Comptes.size() - 1;
    const int choix = m_m.Runs.CpteArelever;
    for (CpteActuel = 0; CpteActuel <= dernier; ++CpteActuel) {
        if (DeconnectEnCours)
            co_await ErreurInterne(QStringLiteral("RelMessTsCptes"),
                                   QStringLiteral("DeconnectEnCours should be False."));
        const bool choisi =
            !Fncts::ArretUrg &&
            (choix == -2 || (choix == -3 && m_m.State.Comptes[CpteActuel].Include) || CpteActuel == choix);
        if (!choisi) continue;
        IdMessage = 0;
        co_await ConnectServeur(true);
        co_await Demander<run::req::LigneCpteMess>(CpteActuel);
        co_await Sleep((Pause() + 30) * 15);
        if (Connecte && !Fncts::ArretUrg) {
            co_await ReleverMessages();
        } else {
            ConnectEnCours = false;
            m_m.State.Comptes.setMessageCount(CpteActuel, -1);
        }
        // The count window shows the count as the stop cut it.
        if (Fncts::ArretUrg) co_await Demander<run::req::LigneCpteMess>(CpteActuel);
        co_await ConnectServeur(false);
    }
    CpteActuel = -1;
    DerServeurTicks = platform::ticks();
}

QCoro::Task<> Releve::ReleverMessages() {
    ReceptEnCours = false;
    co_await Sleep(60);
    TLRetrievEnCours = false;
    const QString nom = NomCompte();
    for (int i = 1; CpteActuel >= 0 && i <= m_m.State.Comptes[CpteActuel].NbMessage; ++i) {
        ++NoMessage;
        ++IdMessage;
        co_await Demander<run::req::Infos>(Localisation::StatusFetchProgress(
            NoMessage, IdMessage, m_m.State.Comptes[CpteActuel].NbMessage, nom));
        co_await Demander<run::req::DetailsIDs>(IdMessage, std::nullopt);
        // A stop that came while the requests were pending leaves no TOP unanswered; an error reported
        // meanwhile ends the account.
        if (!Fncts::ArretUrg && Connecte && !DeconnectEnCours && !m_erreurAposer) {
            ReceptEnCours = true;
            DerServeurTicks = platform::ticks();
            Socket()->RetrieveLines(i, std::max(20, m_m.Runs.NbLignChargees));
            co_await Actif().PauseSelf();
            co_await Sleep((Pause() + 4) * 15);
            while (ReceptEnCours && Connecte && !Fncts::ArretUrg && !Actif().abandonne()) {
                if (platform::ticks() > DerServeurTicks + kChienDeGarde) {
                    // The server stopped answering: the link is given up like a lost one.
                    Socket()->Close();
                    SetConnecte(false);
                    Infos(Localisation::StatusPhase(Localisation::Txt_Deconnecte_de, nom));
                    break;
                }
                co_await Sleep(10);
            }
        }
        co_await RapporterErreur();
        const bool fin = Fncts::ArretUrg || !Connecte || DeconnectEnCours;
        if (fin) {
            if (!TLRetrievEnCours) {
                // No answer to this TOP was taken: the message does not count.
                ReceptEnCours = false;
                m_m.State.Comptes.setMessageCount(CpteActuel, i - 1);
                --NoMessage;
                --IdMessage;
            } else {
                m_m.State.Comptes.setMessageCount(CpteActuel, i);
            }
        }
        TLRetrievEnCours = false;
        if (ReceptEnCours) {
            ReceptEnCours = false;
            co_await ErreurInterne(QStringLiteral("ReleverMessages"),
                                   QStringLiteral("ReceptEnCours should be False."));
        }
        if (fin) break;
    }
}

// ---------------------------------------------------------------- the session

QCoro::Task<> Releve::ConnectServeur(bool ouvrir) {
    const QString nom = NomCompte();
    platform::Pop3Socket* sock = nullptr;
    if (ouvrir) {
        ++m_session;
        m_erreurAposer = false;
        m_erreurAuto.clear();
        ConnectEnCours = true;
        QuitAcceptee = false;
        IssueQuit = platform::Pop3Socket::IssueQuit::NonEnvoye;
        UidlsSession.clear();
        UidlsRecus = false;
        NbMessagesSession = -1;
        Relue.reset();
        NumeroRelu = 0;
        Supprimes.clear();
        co_await Demander<run::req::Infos>(Localisation::StatusPhase(Localisation::Txt_Connexion_a, nom));
        co_await Demander<run::req::DetailsCompte>(nom);
        co_await Demander<run::req::OuvrirFenetrSocket>();
        co_await Sleep((Pause() + 10) * 15);

        sock = Socket();
        if (const AccountRecord* c = Compte()) {
            sock->setAddress(c->ServerPOP);
            sock->setPort(c->PortIn);
            sock->setUsername(c->UserNameIn);
            sock->setPassword(c->UserPassIn);
            sock->setApop(c->PassCrypt);
            sock->setTls(c->SecureSLin);
            sock->setConnectionType(c->SSLTypeIn);
        }
        int tentative = 1;
        DerServeurTicks = platform::ticks();
        sock->Connect();
        co_await Actif().PauseSelf();
        while (ConnectEnCours && !Fncts::ArretUrg && !Actif().abandonne()) {
            if (platform::ticks() > DerServeurTicks + kChienDeGarde) {
                const bool etaitConnecte = sock->IsConnected();
                sock->Close();
                SetConnecte(false);
                co_await Demander<run::req::Infos>(Localisation::StatusPhase(
                    etaitConnecte ? Localisation::Txt_Deconnecte_de : Localisation::Txt_PasDeReponse, nom));
                co_await Sleep(600);
                if (Fncts::ArretUrg) break;
                if (tentative < kTentatives) {
                    co_await Demander<run::req::Infos>(
                        Localisation::StatusPhase(Localisation::Txt_Connexion_a, nom));
                    ++tentative;
                    DerServeurTicks = platform::ticks();
                    sock->Connect();
                } else {
                    WinSocket& w = WinSocket::instance();
                    w.CodeErrNo = kErrDelaiDepasse;
                    w.TexteErrMess = QStringLiteral("Timeout Error");
                    w.DrapRelanceThread = true;
                    ConnectEnCours = false;
                    ServeurErr();
                    break;
                }
            }
            co_await Sleep(200);
        }
        co_await RapporterErreur();
        co_return;
    }

    // An error reported since the worker's last wait is asked about before the session ends.
    co_await RapporterErreur();
    // Closing: the answer under way is finished first (bounded).
    for (int k = 0; TLRetrievEnCours && k < 250; ++k)
        co_await Sleep(20);
    sock = Socket();
    if (!DeconnectEnCours) {
        DerServeurTicks = platform::ticks();
        if (Connecte) {
            DeconnectEnCours = true;
            co_await Demander<run::req::Infos>(
                Localisation::StatusPhase(Localisation::Txt_Deconnexion_de, nom));
            sock->Disconnect();
            co_await Actif().PauseSelf();
        }
    }
    co_await Sleep(60);
    while (Connecte) {
        if (m_m.Runs.ArretUrg2 || Actif().abandonne() ||
            platform::ticks() > DerServeurTicks + kChienDeGarde) {
            if (sock->IsConnected()) {
                sock->Close();
                co_await Demander<run::req::Infos>(
                    Localisation::StatusPhase(Localisation::Txt_Deconnecte_de, nom));
            }
            SetConnecte(false);
        }
        co_await Sleep(200);
    }
    co_await Sleep((Pause() + 10) * 15);
    DeconnectEnCours = false;
    if (Connecte) {
        SetConnecte(false);
        co_await ErreurInterne(QStringLiteral("ConnectServeur(False) should be False"),
                               QStringLiteral("Connecte : True"));
    }
    // Read before the window and its socket are made anew: what the server was told, and answered.
    IssueQuit = sock->issueQuit();
    sock->Close();
    co_await Sleep(60);
    co_await Demander<run::req::RecreerFenetrSocket>();
    co_await Sleep(60);
    co_await Demander<run::req::DetailsCompte>(m_erreurAuto);
    co_await Demander<run::req::DetailsIDs>();
    co_await RapporterErreur();
}

QCoro::Task<> Releve::RapporterErreur() {
    if (!m_erreurAposer) co_return;
    bool arreter = false;
    // A stop asked meanwhile has answered for the user.
    if (!Fncts::ArretUrg) {
        const QString nom = NomCompte();
        const QString message =
            Localisation::Compose(Localisation::Txt_Message_erreur_serveur_sur_cpte, {nom});
        const QString explication =
            Localisation::Txt_Code_erreur() + QString::number(m_codeErr) + QStringLiteral(" : ") + m_texteErr;
        m_m.Req.DerniereReponse = 0;
        co_await Demander<run::req::DialogErreur>(message, explication);
        arreter = m_m.Req.DerniereReponse == Fncts::ReponseAnnuler;
    }
    m_erreurAposer = false;
    const bool quit = FinirConnexion(!Fncts::ArretUrg && CpteActuel >= 0);
    if (arreter) Fncts::ArretUrg = true;
    DerServeurTicks = platform::ticks();
    if (!quit) co_return;
    // The run goes on once the server has closed the link after the QUIT, as when the error ended the
    // connection at once; a silent server is let go after the watchdog, at once after a second stop.
    while (Connecte && !Actif().abandonne()) {
        if (m_m.Runs.ArretUrg2 || platform::ticks() > DerServeurTicks + kChienDeGarde) {
            if (Socket()->IsConnected()) {
                Socket()->Close();
                co_await Demander<run::req::Infos>(
                    Localisation::StatusPhase(Localisation::Txt_Deconnecte_de, NomCompte()));
            }
            SetConnecte(false);
            break;
        }
        co_await Sleep(20);
    }
}

} // namespace qm::fetch
