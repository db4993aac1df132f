// The fetch run's worker: the walk over the accounts, the session's opening and closing with its
// watchdog and retries, and one TOP per message.
#include "fetch/Releve.h"

#include "fetch/EnregistrementMessage.h"
#include "platform/Calcul.h"
#include "platform/Clock.h"
#include "platform/EmailMessage.h"
#include "platform/Pop3Socket.h"
#include "platform/Trace.h"
#include "run/ControleRuns.h"
#include "run/Requests.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"

#include <algorithm>
#include <utility>

namespace qm::fetch {

namespace {
constexpr qint64 kChienDeGarde = 300; // ticks without a sign of the server
constexpr int kTentatives = 3;
constexpr int kDelaiAnnoncesMs = 20; // too short to see the status line lag behind the server
} // namespace

Releve::Releve(Moyens moyens, QObject* parent) : QObject(parent), m_m(moyens) {
    m_delaiAnnonces.setSingleShot(true);
    m_delaiAnnonces.setTimerType(Qt::PreciseTimer);
    m_delaiAnnonces.setInterval(kDelaiAnnoncesMs);
    connect(&m_delaiAnnonces, &QTimer::timeout, this, &Releve::MontrerAnnonces);
    m_attenteFiches.setInterval(1);
    connect(&m_attenteFiches, &QTimer::timeout, this, &Releve::Lister);
}

void Releve::MontrerAnnonces() {
    m_delaiAnnonces.stop();
    // Performed in order, as the queue would, while the worker waits: nothing else of it is pending.
    for (const run::MainThreadRequest& r : std::exchange(m_annonces, {}))
        m_m.Req.Executer(r);
}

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
        if (S().DeconnectEnCours)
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
        if (S().Connecte && !Fncts::ArretUrg) {
            co_await ReleverMessages();
        } else {
            S().ConnectEnCours = false;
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
    S().ReceptEnCours = false;
    co_await Sleep(60);
    S().TLRetrievEnCours = false;
    const QString nom = NomCompte();
    for (int i = 1; CpteActuel >= 0 && i <= m_m.State.Comptes[CpteActuel].NbMessage; ++i) {
        ++NoMessage;
        ++IdMessage;
        m_annonces.push_back(run::req::Infos{Localisation::StatusFetchProgress(
            NoMessage, IdMessage, m_m.State.Comptes[CpteActuel].NbMessage, nom)});
        m_annonces.push_back(run::req::DetailsIDs{IdMessage, std::nullopt});
        // A stop that came during the last pause leaves no TOP unanswered; an error reported meanwhile
        // ends the account.
        if (!Fncts::ArretUrg && S().Connecte && !S().DeconnectEnCours && !m_erreurAposer) {
            S().ReceptEnCours = true;
            DerServeurTicks = platform::ticks();
            m_delaiAnnonces.start();
            S().LignesTop = LignesTop(m_m.Runs.NbLignChargees);
            Socket()->RetrieveLines(i, S().LignesTop);
            co_await Actif().PauseSelf();
            // An answer has them shown with its row; any other way out of the wait shows them now.
            if (!S().TLRetrievEnCours) MontrerAnnonces();
            co_await AttendreReponse((Pause() + 4) * 15);
        } else {
            MontrerAnnonces();
            co_await RapporterErreur();
        }
        const bool fin = Fncts::ArretUrg || !S().Connecte || S().DeconnectEnCours;
        if (fin) {
            if (!S().TLRetrievEnCours) {
                // No answer to this TOP was taken: the message does not count.
                S().ReceptEnCours = false;
                m_m.State.Comptes.setMessageCount(CpteActuel, i - 1);
                --NoMessage;
                --IdMessage;
            } else {
                m_m.State.Comptes.setMessageCount(CpteActuel, i);
            }
        }
        S().TLRetrievEnCours = false;
        if (S().ReceptEnCours) {
            S().ReceptEnCours = false;
            co_await ErreurInterne(QStringLiteral("ReleverMessages"),
                                   QStringLiteral("ReceptEnCours should be False."));
        }
        co_await AttendreListage();
        if (fin) break;
    }
    co_await AttendreListage();
}

QCoro::Task<> Releve::AttendreListage() {
    // A record made on the pool comes in milliseconds, whatever the server does meanwhile. Not WaitUntil: a
    // stop or a limit would end the run with a message received and not yet listed.
    while ((!m_aLister.empty() || m_panneau) && !Actif().abandonne())
        co_await Sleep(1);
}

// ---------------------------------------------------------------- the session

QCoro::Task<> Releve::ConnectServeur(bool ouvrir) {
    const QString nom = NomCompte();
    platform::Pop3Socket* sock = nullptr;
    if (ouvrir) {
        ++m_session;
        m_erreurAposer = false;
        m_erreurAuto.clear();
        NouvelleSession();
        S().ConnectEnCours = true;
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
        while (S().ConnectEnCours && !Fncts::ArretUrg && !Actif().abandonne()) {
            if (platform::ticks() > DerServeurTicks + kChienDeGarde) {
                // Connected means greeted: a server that took the link and never greeted did not answer.
                const bool etaitConnecte = S().Connecte;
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
                    S().CodeErrNo = kErrDelaiDepasse;
                    S().TexteErrMess = QStringLiteral("Timeout Error");
                    S().DrapRelanceThread = true;
                    S().ConnectEnCours = false;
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
    for (int k = 0; S().TLRetrievEnCours && k < 250; ++k)
        co_await Sleep(20);
    sock = Socket();
    if (!S().DeconnectEnCours) {
        DerServeurTicks = platform::ticks();
        if (S().Connecte) {
            S().DeconnectEnCours = true;
            co_await Demander<run::req::Infos>(
                Localisation::StatusPhase(Localisation::Txt_Deconnexion_de, nom));
            sock->Disconnect();
            co_await Actif().PauseSelf();
        }
    }
    co_await Sleep(60);
    while (S().Connecte) {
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
    S().DeconnectEnCours = false;
    if (S().Connecte) {
        SetConnecte(false);
        co_await ErreurInterne(QStringLiteral("ConnectServeur(False) should be False"),
                               QStringLiteral("Connecte : True"));
    }
    // What the server was told, and answered; the socket then takes no more events.
    S().IssueQuit = sock->issueQuit();
    S().Lacher();
    co_await Sleep(60);
    co_await Demander<run::req::RecreerFenetrSocket>();
    co_await Sleep(60);
    co_await Demander<run::req::DetailsCompte>(m_erreurAuto);
    co_await Demander<run::req::DetailsIDs>();
    co_await RapporterErreur();
}

QCoro::Task<> Releve::AttendreReponse(int ms) {
    co_await Sleep(ms);
    while (S().ReceptEnCours && S().Connecte && !Fncts::ArretUrg && !Actif().abandonne()) {
        if (platform::ticks() > DerServeurTicks + kChienDeGarde) {
            // A server silent past the watchdog is let go like a lost link, and the user told: nothing
            // asked on that link is done, as no QUIT went out.
            Socket()->Close();
            SetConnecte(false);
            co_await Demander<run::req::Infos>(
                Localisation::StatusPhase(Localisation::Txt_Deconnecte_de, NomCompte()));
            break;
        }
        co_await Sleep(10);
    }
    // A server error in answer is asked about now, before anything else goes to the server.
    co_await RapporterErreur();
}

// ---------------------------------------------------------------- the purge's side

QCoro::Task<> Releve::OuvrirSession(int cpte) {
    CpteActuel = cpte;
    co_await ConnectServeur(true);
}

QCoro::Task<> Releve::FermerSession() {
    // An opening cut short by a stop is over.
    S().ConnectEnCours = false;
    co_await ConnectServeur(false);
}

void Releve::FinComptes() {
    CpteActuel = -1;
    DerServeurTicks = platform::ticks();
}

QCoro::Task<Relecture> Releve::Relire(int numero, int lignes, int attente) {
    S().Relue.reset();
    S().NumeroRelu = 0;
    if (S().Connecte && !S().DeconnectEnCours && numero > 0) {
        IdMessage = numero;
        S().ReceptEnCours = true;
        DerServeurTicks = platform::ticks();
        S().LignesTop = lignes;
        Socket()->RetrieveLines(numero, lignes);
        co_await Actif().PauseSelf();
    }
    co_await AttendreReponse(attente);
    Relecture r;
    if (!S().ReceptEnCours && S().Relue) {
        const QByteArray lu = *S().Relue;
        const int numero = S().NumeroRelu;
        S().Relue.reset();
        S().ReceptEnCours = false;
        std::optional<platform::EmailMessage> m = co_await Analyser(lu, S().LignesTop);
        if (m) r = {std::make_shared<const platform::EmailMessage>(std::move(*m)), numero};
        co_return r;
    }
    S().Relue.reset();
    S().ReceptEnCours = false;
    co_return r;
}

QCoro::Task<std::optional<platform::EmailMessage>> Releve::Analyser(QByteArray lu, int lignes) {
    // A short message is cut and parsed at once, in less time than a wait would take.
    if (lu.size() <= platform::kCalculSurPlace) {
        const platform::EtapeTracee trace("fetch: the re-read parsed");
        co_return platform::EmailMessage::parse(couperCorps(lu, lignes));
    }
    // A long one on the pool: parsed here it held the window for tens of milliseconds. It parses its own
    // copy of the bytes, GMime objects of its own, nothing the interface thread holds.
    std::function<platform::EmailMessage()> analyse = [lu, lignes] {
        return platform::EmailMessage::parse(couperCorps(lu, lignes));
    };
    std::optional<platform::EmailMessage> m = co_await platform::Calculer(Actif(), std::move(analyse));
    co_return m;
}

ContexteMessage Releve::Contexte() const {
    return {Encodages(), TableCodes(), m_m.State};
}

QCoro::Task<> Releve::Supprimer(int numero) {
    // A closed link takes no command, and would delete nothing.
    if (!S().Connecte) co_return;
    S().ReceptEnCours = true;
    DerServeurTicks = platform::ticks();
    Socket()->DeleteMessage(numero);
    co_await Actif().PauseSelf();
    co_await AttendreReponse(60);
    S().ReceptEnCours = false;
}

QCoro::Task<int> Releve::Compter() {
    S().ReceptEnCours = true;
    DerServeurTicks = platform::ticks();
    Socket()->CountMessages();
    co_await Actif().PauseSelf();
    co_await AttendreReponse(60);
    S().ReceptEnCours = false;
    co_return S().NbMessagesSession;
}

QCoro::Task<qint64> Releve::Mesurer(int numero) {
    // The session's size list, asked once at its start, holds for the whole session; where it gave no
    // size of that message (refused, unreadable, leaving it out), the message's own is asked.
    if (const auto t = S().TaillesSession.constFind(numero); t != S().TaillesSession.cend()) co_return *t;
    S().TailleMesuree = -1;
    if (S().Connecte && !S().DeconnectEnCours && numero > 0) {
        S().ReceptEnCours = true;
        S().AttenteTaille = true;
        DerServeurTicks = platform::ticks();
        Socket()->List(numero);
        co_await Actif().PauseSelf();
    }
    co_await AttendreReponse(60);
    const qint64 taille = S().ReceptEnCours ? -1 : S().TailleMesuree;
    S().ReceptEnCours = false;
    S().AttenteTaille = false;
    co_return taille;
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
    while (S().Connecte && !Actif().abandonne()) {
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
