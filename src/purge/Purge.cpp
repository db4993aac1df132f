#include "purge/Purge.h"

#include "purge/Reverification.h"

#include "fetch/SessionPurge.h"
#include "platform/Clock.h"
#include "platform/CoopThread.h"
#include "platform/EmailMessage.h"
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
    fetch::SessionPurge& s = m_m.Session;
    const qint64 reste = s.DerniereActivite() + 60 - platform::ticks();
    co_await Sleep(int(std::max<qint64>(60, reste * 15)));

    const int dernier = m_m.State.Comptes.size() - 1;
    m_m.Runs.ErreursAuto.clear();
    for (int cpte = 0; cpte <= dernier; ++cpte) {
        if (s.FermetureEnCours()) {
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
        m_cpte = cpte;
        co_await s.OuvrirSession(cpte);
        co_await Sleep(Pause() * 15 + 60);
        if (s.EnLigne() && !Fncts::ArretUrg) co_await SupprimerMessages(cpte, start);
        co_await s.FermerSession();
        co_await ValiderHistorique();
    }
    s.FinComptes();
}

QCoro::Task<bool> Purge::Relire(int numero) {
    m_relue = co_await m_m.Session.Relire(numero, kLignesReverif, Pause() * 15 + 60);
    co_return m_relue.message != nullptr;
}

Reverif Purge::Jugement(int row, int rang) const {
    const fetch::SessionPurge& s = m_m.Session;
    const MessageRecord* r = m_m.State.Liste.record(row);
    Reverification v;
    v.fiche = r;
    v.compteId = m_compteId;
    v.ligne = row;
    v.rang = rang;
    v.repondu = m_relue.numero;
    v.relue = m_relue.message.get();
    v.lignesRelues = kLignesReverif;
    v.uidlsSession = s.IdsSession();
    v.uidlsAuReleve = s.IdsAuReleve(m_compteId);
    v.pasSuppSiIdDiff = s.GardeNumero();
    return Reverifier(v);
}

QCoro::Task<> Purge::SupprimerMessages(int cpte, int start) {
    fetch::SessionPurge& s = m_m.Session;
    m_nom = m_m.State.Comptes[cpte].UserCpte;
    m_compteId = m_m.State.Comptes[cpte].Id;
    const QString nom = m_nom;
    const int nb = std::max(0, m_m.State.Comptes[cpte].NbMessage);

    QList<int> confirmes;
    co_await Demander<run::req::Infos>(Localisation::Txt_Supp_mess_du_cpte() + nom);
    co_await Sleep(Pause() * 15 + 60);
    bool echec = false;

    // Pass 1: each message marked as spam is read again, and kept only when it is still the one listed.
    for (int i = start; i < start + nb; ++i) {
        if (Fncts::ArretUrg || !s.EnLigne()) break;
        const MessageRecord* r = m_m.State.Liste.record(i);
        if (!r || r->CompteId != m_compteId) {
            echec = true;
            Alerte(nom);
        } else if (r->Decision == Verdict::Spam) {
            const int numero = r->ID;
            co_await Demander<run::req::InfosNbLignes>(
                Localisation::Txt_Supp_Message() + QString::number(i + 1) + Localisation::Txt_Slash(),
                Localisation::Txt_TiretEsp() + QString::number(numero) + Localisation::Txt_Slash() +
                    QString::number(nb) + Localisation::Txt_de_exped() + nom);
            co_await Demander<run::req::DetailsIDs>(numero, std::nullopt);
            co_await Relire(numero);
            // The record is read again: the list may have been emptied meanwhile.
            const bool ctrlMail = Jugement(i, i + 1 - start) == Reverif::Confirme;
            if (ctrlMail) {
                confirmes.append(numero);
            } else {
                echec = true;
                Alerte(nom);
            }
        }
        co_await Sleep(60);
    }
    // One check failed: nothing of this account is deleted.
    if (echec) co_return;

    // Pass 2: highest number first, each with its history block, kept until the server commits.
    for (int k = int(confirmes.size()) - 1; k >= 0; --k) {
        const int numero = confirmes[k];
        const int row = numero + start - 1;
        m_blocs.prepend({numero, row, FaireHist ? FaireHist(row) : QString()});
        co_await s.Supprimer(numero);
    }
    m_majCompte = s.EnLigne() && !Fncts::ArretUrg && m_m.State.NbTsMessMem > 0;
    m_passe2 = true;
}

QCoro::Task<Purge::Constat> Purge::Constater(QList<Bloc> acquittes) {
    fetch::SessionPurge& s = m_m.Session;
    if (acquittes.isEmpty()) co_return Constat{};
    // Until proven, every acknowledged deletion may have been done.
    Constat c{acquittes, true};
    // The user asked to stop: no new session.
    if (Fncts::ArretUrg) co_return c;

    // The same account's session again.
    co_await s.OuvrirSession(m_cpte);
    co_await Sleep(Pause() * 15 + 60);
    if (s.EnLigne() && !Fncts::ArretUrg) {
        const bool avecIds = std::all_of(acquittes.cbegin(), acquittes.cend(), [this](const Bloc& b) {
            const MessageRecord* r = m_m.State.Liste.record(b.ligne);
            return r && !r->Uidl.isEmpty();
        });
        if (avecIds) {
            // An id the server no longer lists is a message it removed.
            if (const QMap<int, QString>* ids = s.IdsSession()) {
                const QList<QString> presents = ids->values();
                c.partis.clear();
                for (const Bloc& b : std::as_const(acquittes))
                    if (!presents.contains(m_m.State.Liste.record(b.ligne)->Uidl)) c.partis.append(b);
                c.incertain = false;
            }
        } else {
            // Without ids: a session's deletions are done all together or not at all, so each message
            // found again where it was says "none", each gone says "all"; anything else stays unknown.
            const int compte = co_await s.Compter();
            int restes = 0;
            int partis = 0;
            for (const Bloc& b : std::as_const(acquittes)) {
                if (compte < 0 || !s.EnLigne() || Fncts::ArretUrg) break;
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
    }
    co_await s.FermerSession();
    co_return c;
}

QCoro::Task<> Purge::ValiderHistorique() {
    if (!m_passe2) co_return;
    m_passe2 = false;
    fetch::SessionPurge& s = m_m.Session;
    const QList<int> supprimes = s.Acquittees();
    QList<Bloc> acquittes;
    for (const Bloc& b : std::as_const(m_blocs))
        if (supprimes.contains(b.numero)) acquittes.append(b);
    m_blocs.clear();

    // Only what the server acknowledged, in a session its QUIT committed, was deleted; a QUIT refused or
    // left unanswered may have committed it all the same, so the server is asked again.
    Constat c{{}, false};
    switch (s.IssueFermeture()) {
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
