#include "purge/Purge.h"

#include "purge/Reverification.h"

#include "fetch/Releve.h"
#include "platform/Clock.h"
#include "platform/CoopThread.h"
#include "platform/Pop3Socket.h"
#include "run/ControleRuns.h"
#include "run/Requests.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"

#include <algorithm>

namespace qm::purge {

namespace {
constexpr qint64 kChienDeGarde = 300; // ticks without a sign of the server
constexpr int kLignesReverif = 20;
} // namespace

Purge::Purge(Moyens moyens, QObject* parent) : QObject(parent), m_m(moyens) {}

Purge::~Purge() {
    if (m_m.Thread.isRunning()) m_m.Thread.Abandonner();
}

int Purge::Pause() const {
    return std::clamp(ValSlidPause ? ValSlidPause() : 0, 0, 138);
}

QCoro::Task<> Purge::Sleep(int ms) {
    co_await m_m.Thread.Sleep(ms);
}

QCoro::Task<> Purge::Demander(run::MainThreadRequest request) {
    // Not a coroutine itself: the request is handed whole to run control's.
    return m_m.Runs.Demander(std::move(request));
}

void Purge::Alerte(const QString& compte) {
    // A stop already asked (by the user, or after a server error) leaves no alert of its own.
    if (Fncts::ArretUrg) return;
    Fncts::ArretUrg = true;
    m_m.Runs.TampAlerte =
        QStringList{Localisation::Txt_Pas_bon_email_a_eff(), Localisation::Txt_CpteActuel() + compte};
}

// ---------------------------------------------------------------- the run

QCoro::Task<> Purge::SuppMessTsCptes() {
    fetch::Releve& s = m_m.Session;
    const qint64 reste = s.DerServeurTicks + 60 - platform::ticks();
    co_await Sleep(int(std::max<qint64>(60, reste * 15)));

    const int dernier = m_m.State.Comptes.size() - 1;
    m_m.Runs.ErreursAuto.clear();
    for (s.CpteActuel = 0; s.CpteActuel <= dernier; ++s.CpteActuel) {
        const int cpte = s.CpteActuel;
        if (s.DeconnectEnCours) {
            QStringList lignes; // not a braced list: it would live across the wait
            lignes << QStringLiteral("SuppMessTsCptes")
                   << QStringLiteral("DeconnectEnCours should be False.");
            co_await Demander<run::req::MessageBox>(Fncts::TexteErreurInterne(lignes));
            co_await Sleep(1000);
        }
        int start = 0;
        for (int j = 0; j < cpte; ++j)
            start += std::max(0, m_m.State.Comptes[j].NbMessage);
        const AccountRecord& compte = m_m.State.Comptes[cpte];
        const quint64 id = compte.Id;
        const int nb = std::max(0, compte.NbMessage);

        // The account is connected only when its rows hold spam, or a row that is not its own.
        bool marque = false;
        for (int i = start; i < start + nb && !marque; ++i) {
            const MessageRecord* r = m_m.State.Liste.record(i);
            marque = !r || r->CompteId != id || r->Decision == Verdict::Spam;
        }
        if (!marque || Fncts::ArretUrg) continue;

        m_blocs.clear();
        co_await s.ConnectServeur(true);
        co_await Sleep(Pause() * 15 + 60);
        if (s.Connecte && !Fncts::ArretUrg)
            co_await SupprimerMessages(start);
        else if (s.ConnectEnCours)
            s.ConnectEnCours = false;
        co_await s.ConnectServeur(false);
        co_await ValiderHistorique();
    }
    s.CpteActuel = -1;
    s.DerServeurTicks = platform::ticks();
}

QCoro::Task<> Purge::AttendreReponse(int ms) {
    fetch::Releve& s = m_m.Session;
    co_await Sleep(ms);
    while (s.ReceptEnCours && s.Connecte && !Fncts::ArretUrg && !m_m.Thread.abandonne()) {
        if (platform::ticks() > s.DerServeurTicks + kChienDeGarde) {
            // A server silent past the watchdog is let go, and the user told, as the fetch tells it:
            // nothing asked on that link is done, as no QUIT went out.
            s.Socket()->Close();
            s.SetConnecte(false);
            co_await Demander<run::req::Infos>(
                Localisation::StatusPhase(Localisation::Txt_Deconnecte_de, m_nom));
            break;
        }
        co_await Sleep(10);
    }
    // A server error in answer is asked about now, before anything else goes to the server.
    co_await s.RapporterErreur();
}

QCoro::Task<bool> Purge::Relire(int numero) {
    fetch::Releve& s = m_m.Session;
    s.CtrlMail = false;
    s.Relue.reset();
    s.NumeroRelu = 0;
    if (s.Connecte && !s.DeconnectEnCours && numero > 0) {
        s.ReceptEnCours = true;
        s.DerServeurTicks = platform::ticks();
        s.Socket()->RetrieveLines(numero, kLignesReverif);
        co_await m_m.Thread.PauseSelf();
    }
    co_await AttendreReponse(Pause() * 15 + 60);
    const bool lue = !s.ReceptEnCours && s.Relue != nullptr;
    s.ReceptEnCours = false;
    co_return lue;
}

Reverif Purge::Jugement(int row, int rang) const {
    const fetch::Releve& s = m_m.Session;
    const MessageRecord* r = m_m.State.Liste.record(row);
    Reverification v;
    v.fiche = r;
    v.compteId = m_compteId;
    v.ligne = row;
    v.rang = rang;
    v.repondu = s.NumeroRelu;
    v.relue = s.Relue.get();
    v.lignesRelues = kLignesReverif;
    v.uidlsSession = s.UidlsRecus ? &s.UidlsSession : nullptr;
    v.uidlsAuReleve = !s.Uidls.value(m_compteId).isEmpty();
    v.pasSuppSiIdDiff = !s.PasSuppSiIdDiff || s.PasSuppSiIdDiff();
    return Reverifier(v);
}

QCoro::Task<> Purge::SupprimerMessages(int start) {
    fetch::Releve& s = m_m.Session;
    const int cpte = s.CpteActuel;
    m_nom = m_m.State.Comptes[cpte].UserCpte;
    m_compteId = m_m.State.Comptes[cpte].Id;
    const QString nom = m_nom;
    const int nb = std::max(0, m_m.State.Comptes[cpte].NbMessage);

    QList<int> confirmes;
    s.ReceptEnCours = false;
    co_await Demander<run::req::Infos>(Localisation::Txt_Supp_mess_du_cpte() + nom);
    co_await Sleep(Pause() * 15 + 60);
    bool echec = false;

    // Pass 1: each message marked as spam is read again, and kept only when it is still the one listed.
    for (int i = start; i < start + nb; ++i) {
        if (Fncts::ArretUrg || !s.Connecte) {
            s.ReceptEnCours = false;
            break;
        }
        const MessageRecord* r = m_m.State.Liste.record(i);
        if (!r || r->CompteId != m_compteId) {
            echec = true;
            Alerte(nom);
        } else if (r->Decision == Verdict::Spam) {
            s.NoMessage = i;
            s.IdMessage = r->ID;
            co_await Demander<run::req::InfosNbLignes>(
                Localisation::Txt_Supp_Message() + QString::number(i + 1) + Localisation::Txt_Slash(),
                Localisation::Txt_TiretEsp() + QString::number(s.IdMessage) + Localisation::Txt_Slash() +
                    QString::number(nb) + Localisation::Txt_de_exped() + nom);
            co_await Demander<run::req::DetailsIDs>(s.IdMessage, std::nullopt);
            co_await Relire(s.IdMessage);
            // The record is read again: the list may have been emptied meanwhile.
            s.CtrlMail = Jugement(i, i + 1 - start) == Reverif::Confirme;
            if (s.CtrlMail) {
                confirmes.append(s.IdMessage);
            } else {
                echec = true;
                Alerte(nom);
            }
        }
        co_await Sleep(60);
    }
    s.ReceptEnCours = false;
    // One check failed: nothing of this account is deleted.
    if (echec) co_return;

    // Pass 2: highest number first, each with its history block, kept until the server commits.
    for (int k = int(confirmes.size()) - 1; k >= 0; --k) {
        const int numero = confirmes[k];
        const int row = numero + start - 1;
        m_blocs.prepend({numero, row, FaireHist ? FaireHist(row) : QString()});
        // A closed link takes no command, and would delete nothing.
        if (!s.Connecte) continue;
        s.ReceptEnCours = true;
        s.DerServeurTicks = platform::ticks();
        s.Socket()->DeleteMessage(numero);
        co_await m_m.Thread.PauseSelf();
        co_await AttendreReponse(60);
    }
    s.ReceptEnCours = false;
    m_majCompte = s.Connecte && !Fncts::ArretUrg && m_m.State.NbTsMessMem > 0;
    m_passe2 = true;
}

QCoro::Task<Purge::Constat> Purge::Constater(QList<Bloc> acquittes) {
    fetch::Releve& s = m_m.Session;
    if (acquittes.isEmpty()) co_return Constat{};
    // Until proven, every acknowledged deletion may have been done.
    Constat c{acquittes, true};
    // The user asked to stop: no new session.
    if (Fncts::ArretUrg) co_return c;

    co_await s.ConnectServeur(true);
    co_await Sleep(Pause() * 15 + 60);
    if (s.Connecte && !Fncts::ArretUrg) {
        const bool avecIds = std::all_of(acquittes.cbegin(), acquittes.cend(), [this](const Bloc& b) {
            const MessageRecord* r = m_m.State.Liste.record(b.ligne);
            return r && !r->Uidl.isEmpty();
        });
        if (avecIds) {
            // An id the server no longer lists is a message it removed.
            if (s.UidlsRecus) {
                const QList<QString> presents = s.UidlsSession.values();
                c.partis.clear();
                for (const Bloc& b : std::as_const(acquittes))
                    if (!presents.contains(m_m.State.Liste.record(b.ligne)->Uidl)) c.partis.append(b);
                c.incertain = false;
            }
        } else {
            // Without ids: a session's deletions are done all together or not at all, so each message
            // found again where it was says "none", each gone says "all"; anything else stays unknown.
            s.ReceptEnCours = true;
            s.DerServeurTicks = platform::ticks();
            s.Socket()->CountMessages();
            co_await m_m.Thread.PauseSelf();
            co_await AttendreReponse(60);
            s.ReceptEnCours = false;
            const int compte = s.NbMessagesSession;
            int restes = 0;
            int partis = 0;
            for (const Bloc& b : std::as_const(acquittes)) {
                if (compte < 0 || !s.Connecte || Fncts::ArretUrg) break;
                if (b.numero > compte) {
                    ++partis;
                    continue;
                }
                if (!co_await Relire(b.numero)) break;
                if (Jugement(b.ligne, b.numero) == Reverif::Confirme)
                    ++restes;
                else
                    ++partis;
            }
            if (restes == acquittes.size()) {
                c.partis.clear();
                c.incertain = false;
            } else if (partis == acquittes.size()) {
                c.incertain = false;
            }
        }
    } else if (s.ConnectEnCours) {
        s.ConnectEnCours = false;
    }
    co_await s.ConnectServeur(false);
    co_return c;
}

QCoro::Task<> Purge::ValiderHistorique() {
    if (!m_passe2) co_return;
    m_passe2 = false;
    fetch::Releve& s = m_m.Session;
    QList<Bloc> acquittes;
    for (const Bloc& b : std::as_const(m_blocs))
        if (s.Supprimes.contains(b.numero)) acquittes.append(b);
    m_blocs.clear();

    // Only what the server acknowledged, in a session its QUIT committed, was deleted; a QUIT refused or
    // left unanswered may have committed it all the same, so the server is asked again.
    Constat c{{}, false};
    switch (s.IssueQuit) {
    case platform::Pop3Socket::IssueQuit::NonEnvoye:
        break;
    case platform::Pop3Socket::IssueQuit::Acceptee:
        c.partis = acquittes;
        break;
    case platform::Pop3Socket::IssueQuit::Refusee:
    case platform::Pop3Socket::IssueQuit::SansReponse:
        c = co_await Constater(acquittes);
        break;
    }
    QString texte;
    for (const Bloc& b : std::as_const(c.partis))
        texte += b.texte;
    if (c.incertain) {
        // Still unknown: the entries are kept (a message gone without its entry is the worse loss), and
        // the user told they may name messages still on the server.
        m_m.Runs.SuppNonConfirmees.append(m_nom);
        co_await Demander<run::req::Infos>(
            Localisation::StatusPhase(Localisation::Txt_SuppNonConfirmees, m_nom));
    }
    if (EcritureHistorique) EcritureHistorique(true);
    if (AjouterHistorique) AjouterHistorique(texte);
    co_await Demander<run::req::AjoutHist>(texte);
    if (EcritureHistorique) EcritureHistorique(false);
    m_m.State.NbTsMessMem =
        m_majCompte ? run::NbTsMessMemApresSuppr(m_m.State.NbTsMessMem, int(c.partis.size())) : 0;
}

} // namespace qm::purge
