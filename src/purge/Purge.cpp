#include "purge/Purge.h"

#include "purge/Historique.h"
#include "purge/Reverification.h"

#include "fetch/SessionPurge.h"
#include "filter/SpamTest.h"
#include "platform/Calcul.h"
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

#include <QSet>
#include <algorithm>
#include <optional>
#include <tuple>

namespace qm::purge {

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

QCoro::Task<> Purge::Ceder() {
    // Light steps run on: only a few milliseconds of work since the worker last came back from a wait
    // (its own, a server's, a request's) give way.
    if (m_m.Thread.travailDepuisReprise() < kTravailSansCeder) co_return;
    // A sleep of 0 ms is ready again at once: the loop would never be idle, and timers wait for that.
    co_await m_m.Thread.Sleep(1);
}

QCoro::Task<> Purge::Demander(run::MainThreadRequest request) {
    // Not a coroutine itself: the request is handed whole to run control's.
    return m_m.Runs.Demander(std::move(request));
}

void Purge::AlerteHistorique(const QString& compte) {
    // Said even after a stop: the user must know why nothing was deleted.
    Fncts::ArretUrg = true;
    m_m.Runs.HistNonInscrit.append(compte);
    if (m_m.Runs.TampAlerte.isEmpty())
        m_m.Runs.TampAlerte =
            QStringList{Localisation::Txt_HistNonInscrit(), Localisation::Txt_CpteActuel() + compte};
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
    // Not kept until the next purge.
    LacherRelue();
    s.FinComptes();
}

void Purge::LacherRelue() {
    // The last message read again, of megabytes maybe, is let go on the pool: unmapped here, it would
    // hold the window.
    if (m_relue.message && m_relue.message->rawBytes().size() > platform::kCalculSurPlace)
        platform::lacherAuCalcul(std::exchange(m_relue, {}));
    m_relue = {};
}

QCoro::Task<bool> Purge::Relire(int numero, int lignes) {
    LacherRelue();
    m_relue = co_await m_m.Session.Relire(numero, lignes, Pause() * 15 + 60);
    co_return m_relue.message != nullptr;
}

QCoro::Task<> Purge::Mesurer(const MessageRecord& fiche, int numero) {
    m_taille = -1;
    // Without a size at fetch there is nothing to compare it with.
    if (fiche.TailleServeur < 0) co_return;
    // With ids, a message its Message-ID names is known by it: no size of it is asked.
    if (!fiche.Uidl.isEmpty() && fiche.IdMessageReel) co_return;
    // Otherwise, the session's list, or else the message's own LIST n.
    m_taille = co_await m_m.Session.Mesurer(numero);
}

QCoro::Task<Reverif> Purge::Juger(int row, int rang, int demande, But but) {
    const fetch::SessionPurge& s = m_m.Session;
    const fetch::ContexteMessage contexte = s.Contexte();
    Reverification v;
    v.but = but;
    v.ficheDeLaLigne = [this, row] { return m_m.State.Liste.record(row); };
    v.compteId = m_compteId;
    v.ligne = row;
    v.rang = rang;
    v.demande = demande;
    v.relue = m_relue;
    v.contexte = &contexte;
    v.juger = [this, verifDest = s.VerifDestinataires()](const MessageRecord& e) {
        return filter::VerdictDe(m_m.State, e, verifDest);
    };
    v.jugerAuCalcul = [this, verifDest = s.VerifDestinataires()](const MessageRecord& e) {
        return filter::VerdictAFaire(m_m.State, e, verifDest, filter::VerdictAFaire::Resume::Maintenant);
    };
    if (const QMap<int, QString>* ids = s.IdsSession()) v.uidlsSession = *ids;
    v.tailleSession = m_taille;
    v.uidlsAuReleve = s.IdsAuReleve(m_compteId);
    v.pasSuppSiIdDiff = s.GardeNumero();
    // The re-read was parsed in the step before.
    ReverifParEtapes etapes(std::move(v));
    do
        co_await Ceder();
    while (etapes.Etape());
    co_return etapes.Resultat();
}

QCoro::Task<bool> Purge::CompteInchange(int nb) {
    const int compte = co_await m_m.Session.Compter();
    const bool inchange = compte == nb && m_m.Session.EnLigne();
    co_return inchange;
}

QCoro::Task<> Purge::SupprimerMessages(int cpte, int start) {
    fetch::SessionPurge& s = m_m.Session;
    m_nom = m_m.State.Comptes[cpte].UserCpte;
    m_compteId = m_m.State.Comptes[cpte].Id;
    const QString nom = m_nom;
    const int nb = std::max(0, m_m.State.Comptes[cpte].NbMessage);
    m_start = start;
    m_nb = nb;

    QList<int> confirmes;
    co_await Demander<run::req::Infos>(Localisation::Txt_Supp_mess_du_cpte() + nom);
    co_await Sleep(Pause() * 15 + 60);
    bool echec = false;

    // Without ids, a number and a content say which message it is only while the mailbox holds what the
    // fetch listed: another client's deletion moves look-alikes onto the freed numbers.
    const bool sansIds = !s.IdsAuReleve(m_compteId);
    if (sansIds && !Fncts::ArretUrg && !co_await CompteInchange(nb)) {
        Alerte(nom);
        co_return;
    }

    // Pass 1: each message marked as spam is read again, and kept only when it is still the one listed.
    for (int i = start; i < start + nb; ++i) {
        if (Fncts::ArretUrg || !s.EnLigne()) break;
        const MessageRecord* r = m_m.State.Liste.record(i);
        if (!r || r->CompteId != m_compteId) {
            echec = true;
            Alerte(nom);
        } else if (r->Decision == Verdict::Spam) {
            const int numero = r->ID;
            const int lignes = lignesARelire(*r);
            const MessageRecord fiche = *r;
            co_await Demander<run::req::InfosNbLignes>(
                Localisation::Txt_Supp_Message() + QString::number(i + 1) + Localisation::Txt_Slash(),
                Localisation::Txt_TiretEsp() + QString::number(numero) + Localisation::Txt_Slash() +
                    QString::number(nb) + Localisation::Txt_de_exped() + nom);
            co_await Demander<run::req::DetailsIDs>(numero, std::nullopt);
            co_await Relire(numero, lignes);
            co_await Mesurer(fiche, numero);
            // The record is read again: the list may have been emptied meanwhile.
            const bool ctrlMail =
                co_await Juger(i, i + 1 - start, numero, But::Suppression) == Reverif::Confirme;
            if (ctrlMail) {
                confirmes.append(numero);
            } else {
                echec = true;
                Alerte(nom);
            }
        }
        co_await Sleep(60);
    }
    // One check failed, or the user stopped before the deletions began: nothing of this account is
    // deleted.
    if (echec || Fncts::ArretUrg) co_return;

    // Pass 2: every entry is on disk, marked as not yet confirmed, before the first DELE; the session's
    // end then settles them. The entries are made and the history written on the pool, from copies taken
    // here, while the window turns: a stranger's subject of megabytes and the file's sync hold no window.
    QList<std::function<QString()>> faire;
    for (const int numero : std::as_const(confirmes))
        faire.append(FaireHist ? FaireHist(numero + start - 1) : std::function<QString()>());
    std::function<Entrees()> travail = [faire = std::move(faire),
                                        marque = Localisation::Txt_HistMarqueNonConfirmee()] {
        Entrees e;
        for (const std::function<QString()>& f : faire)
            e.blocs.append(f ? f() : QString());
        e.texte = JoindreEntrees(e.blocs, marque);
        return e;
    };
    const std::optional<Entrees> entrees = co_await platform::Calculer(m_m.Thread, std::move(travail));
    // Stopped while they were made: nothing is written, nothing deleted.
    if (!entrees || Fncts::ArretUrg) co_return;
    QList<Bloc> blocs;
    for (qsizetype k = 0; k < confirmes.size(); ++k)
        blocs.append({confirmes[k], confirmes[k] + start - 1, entrees->blocs.value(k)});
    if (!entrees->texte.isEmpty()) {
        if (EcritureHistorique) EcritureHistorique(true);
        EcritureHist ecriture = InscrireHistorique ? InscrireHistorique(entrees->texte) : EcritureHist();
        const bool inscrit = co_await Ecrire(std::move(ecriture));
        if (EcritureHistorique) EcritureHistorique(false);
        if (m_m.Thread.abandonne()) co_return;
        if (!inscrit) {
            // Not one DELE was sent: the QUIT that follows deletes nothing.
            AlerteHistorique(nom);
            co_await Demander<run::req::Infos>(Localisation::Txt_HistNonInscrit());
            co_return;
        }
        m_enAttente = entrees->texte;
    }
    m_blocs = blocs;
    m_inscrit = true;
    // Stopped while they were written: nothing is deleted, and the session's end takes them out again.
    if (Fncts::ArretUrg) {
        m_majCompte = false;
        co_return;
    }
    // Highest number first.
    for (int k = int(confirmes.size()) - 1; k >= 0; --k)
        co_await s.Supprimer(confirmes[k]);
    m_majCompte = s.EnLigne() && !Fncts::ArretUrg && m_m.State.NbTsMessMem > 0;
}

bool Purge::ConstaterAvecIds(const QList<Bloc>& acquittes, const QMap<int, QString>& ids, int compte) const {
    // Only a whole list says what is gone: as many ids as the server counts messages, numbered from 1.
    if (compte < 0 || !fetch::ListeEntiere(ids, compte)) return false;
    const QList<QString> valeurs = ids.values();
    const QSet<QString> presents(valeurs.cbegin(), valeurs.cend());
    QSet<QString> notres;
    for (const Bloc& b : acquittes) {
        const MessageRecord* r = m_m.State.Liste.record(b.ligne);
        if (!r || r->Uidl.isEmpty()) return false;
        notres.insert(r->Uidl);
    }
    const auto present = [&presents](const QString& id) { return presents.contains(id); };
    if (std::any_of(notres.cbegin(), notres.cend(), present)) return false;
    // All gone: that proves them done only while the account's other messages are all still there; a list
    // whose ids all changed shows none of them.
    bool autres = false;
    for (int row = m_start; row < m_start + m_nb; ++row) {
        const MessageRecord* r = m_m.State.Liste.record(row);
        if (!r || r->CompteId != m_compteId || r->Uidl.isEmpty()) return false;
        if (notres.contains(r->Uidl)) continue;
        if (!present(r->Uidl)) return false;
        autres = true;
    }
    return autres;
}

QCoro::Task<bool> Purge::ConstaterSansIds(const QList<Bloc>& acquittes) {
    fetch::SessionPurge& s = m_m.Session;
    const int compte = co_await s.Compter();
    if (compte < 0 || !s.EnLigne() || Fncts::ArretUrg) co_return false;
    if (compte != m_nb - int(acquittes.size())) co_return false;
    QList<int> notres;
    for (const Bloc& b : acquittes)
        notres << b.numero;

    // Every other message moved down by the deletions before it, as the fetch read it; another client's
    // deletion shows as a message not found where it must be.
    bool autres = false;
    for (int row = m_start; row < m_start + m_nb; ++row) {
        const MessageRecord* r = m_m.State.Liste.record(row);
        if (!r || r->CompteId != m_compteId || !r->EmailNo) co_return false;
        if (notres.contains(r->ID)) continue;
        const int avant =
            int(std::count_if(notres.cbegin(), notres.cend(), [r](int n) { return n < r->ID; }));
        const int numero = r->ID - avant;
        if (!s.EnLigne() || Fncts::ArretUrg) co_return false;
        const MessageRecord fiche = *r;
        if (!co_await Relire(numero, lignesARelire(fiche))) co_return false;
        co_await Mesurer(fiche, numero);
        // The purge's own rule, at the number the deletions moved it to.
        if (co_await Juger(row, row + 1 - m_start, numero, But::Presence) != Reverif::Confirme)
            co_return false;
        autres = true;
    }
    co_return autres;
}

QCoro::Task<Purge::Constat> Purge::Constater(QList<Bloc> acquittes) {
    fetch::SessionPurge& s = m_m.Session;
    if (acquittes.isEmpty()) co_return Constat{};
    // Until proven, every acknowledged deletion may have been done.
    Constat c{acquittes, true};
    // The user asked to stop: no new session.
    if (Fncts::ArretUrg) co_return c;

    // The same account's session again; the same evidence as the purge's own, or nothing is known.
    co_await s.OuvrirSession(m_cpte);
    co_await Sleep(Pause() * 15 + 60);
    if (s.EnLigne() && !Fncts::ArretUrg) {
        const bool avecIds = std::all_of(acquittes.cbegin(), acquittes.cend(), [this](const Bloc& b) {
            const MessageRecord* r = m_m.State.Liste.record(b.ligne);
            return r && !r->Uidl.isEmpty();
        });
        bool faites = false;
        if (avecIds) {
            const int compte = co_await s.Compter();
            const QMap<int, QString>* ids = s.IdsSession();
            if (ids && s.EnLigne()) faites = ConstaterAvecIds(acquittes, *ids, compte);
        } else {
            faites = co_await ConstaterSansIds(acquittes);
        }
        // Messages that still show prove nothing either: the first session may not be over on the
        // server's side, and its QUIT commit later. Their entries keep their mark.
        if (faites) c.incertain = false;
    }
    co_await s.FermerSession();
    co_return c;
}

QCoro::Task<> Purge::ValiderHistorique() {
    if (!m_inscrit) co_return;
    m_inscrit = false;
    fetch::SessionPurge& s = m_m.Session;
    const QList<int> supprimes = s.Acquittees();
    QList<Bloc> blocs = std::exchange(m_blocs, {});
    QList<Bloc> acquittes;
    for (const Bloc& b : std::as_const(blocs))
        if (supprimes.contains(b.numero)) acquittes.append(b);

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
    // The entries written before the deletions become those of the deletions done; where that is still
    // unknown they stay, marked (a message gone without its entry is the worse loss), and the user is told
    // they may name messages still on the server. Entries of megabytes are joined on the pool.
    QList<QString> partis;
    qsizetype taille = 0;
    for (const Bloc& b : std::as_const(c.partis)) {
        partis.append(b.texte);
        taille += b.texte.size();
    }
    const QString marque = c.incertain ? Localisation::Txt_HistMarqueNonConfirmee() : QString();
    std::optional<QString> joint;
    if (taille <= platform::kCalculSurPlace) {
        joint = JoindreEntrees(partis, marque);
    } else {
        std::function<QString()> joindre = [partis, marque] { return JoindreEntrees(partis, marque); };
        joint = co_await platform::Calculer(m_m.Thread, std::move(joindre));
    }
    // Abandoned: the entries written stay as they are, marked.
    if (!joint) co_return;
    QString texte = std::move(*joint);
    if (c.incertain) {
        m_m.Runs.SuppNonConfirmees.append(m_nom);
        co_await Demander<run::req::Infos>(
            Localisation::StatusPhase(Localisation::Txt_SuppNonConfirmees, m_nom));
    }
    if (EcritureHistorique) EcritureHistorique(true);
    QString montrees = texte;
    std::optional<QString> inscrites = std::exchange(m_enAttente, std::nullopt);
    if (inscrites && ConfirmerHistorique) {
        EcritureHist ecriture = ConfirmerHistorique(texte);
        // Not written: the history keeps the entries as first written, marked, and the window is handed
        // those. Not told here, in the middle of the run: the save at its end tries again and tells.
        if (!co_await Ecrire(std::move(ecriture))) montrees = *inscrites;
    }
    if (!m_m.Thread.abandonne()) co_await Demander<run::req::AjoutHist>(montrees);
    if (EcritureHistorique) EcritureHistorique(false);
    // What the mailbox holds is not known after an unconfirmed end: the remembered count is let go.
    m_m.State.NbTsMessMem = m_majCompte && !c.incertain
                                ? run::NbTsMessMemApresSuppr(m_m.State.NbTsMessMem, int(c.partis.size()))
                                : 0;
    // The entries may be of megabytes: giving their memory back would hold the window as long as reading
    // them, so they are let go on the pool.
    platform::lacherAuCalcul(std::make_tuple(std::move(blocs), std::move(acquittes), std::move(c.partis),
                                             std::move(partis), std::move(texte), std::move(montrees),
                                             std::move(inscrites)));
}

QCoro::Task<bool> Purge::Ecrire(EcritureHist ecriture) {
    if (!ecriture.calcul) co_return false;
    // A stop does not end the wait: what is begun ends, and the worker sees what it did.
    const platform::Calcul<bool> calcul = *ecriture.calcul;
    const std::optional<bool> ecrit = co_await platform::Attendre(m_m.Thread, calcul);
    if (!ecrit) co_return false;
    if (ecriture.fin) ecriture.fin(*ecrit);
    co_return *ecrit;
}

} // namespace qm::purge
