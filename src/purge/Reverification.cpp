#include "purge/Reverification.h"

#include "filter/SpamTest.h"
#include "platform/EmailMessage.h"
#include "platform/Trace.h"
#include "store/MessageRecord.h"

#include <utility>

namespace qm::purge {

QString nomReverif(Reverif raison) {
    switch (raison) {
    case Reverif::Confirme:
        return QStringLiteral("confirmed");
    case Reverif::AutreCompte:
        return QStringLiteral("another account's row");
    case Reverif::NonMarque:
        return QStringLiteral("not marked as spam");
    case Reverif::FicheDeplacee:
        return QStringLiteral("the row shows another record");
    case Reverif::HorsRang:
        return QStringLiteral("the number is not the message's place");
    case Reverif::SansReponse:
        return QStringLiteral("no answer to the re-read");
    case Reverif::NumeroRepondu:
        return QStringLiteral("answered for another number");
    case Reverif::Expediteur:
        return QStringLiteral("another sender");
    case Reverif::Objet:
        return QStringLiteral("another subject");
    case Reverif::Destinataires:
        return QStringLiteral("other recipients");
    case Reverif::UidlManquant:
        return QStringLiteral("no unique id in this session");
    case Reverif::UidlDifferent:
        return QStringLiteral("another unique id");
    case Reverif::SansUidlIncertain:
        return QStringLiteral("no unique id for this message");
    case Reverif::MessageIdDifferent:
        return QStringLiteral("another Message-ID");
    case Reverif::CorpsDifferent:
        return QStringLiteral("other body lines");
    case Reverif::TailleInconnue:
        return QStringLiteral("no size from the server at fetch");
    case Reverif::TailleManquante:
        return QStringLiteral("no size from the server in this session");
    case Reverif::TailleDifferente:
        return QStringLiteral("another body size");
    case Reverif::VerdictDifferent:
        return QStringLiteral("another verdict from the spam test");
    }
    return {};
}

QList<QByteArray> lignesCorps(const QByteArray& texte) {
    qsizetype debut = -1;
    if (texte.startsWith("\r\n"))
        debut = 2;
    else if (const qsizetype fin = fetch::FinEnTete(texte); fin >= 0)
        debut = fin + 4;
    if (debut < 0 || debut >= texte.size()) return {};
    QList<QByteArray> lignes = texte.mid(debut).split('\n');
    // The text ends with its last line's end: no line follows it.
    if (!lignes.isEmpty() && lignes.constLast().isEmpty()) lignes.removeLast();
    for (QByteArray& l : lignes)
        if (l.endsWith('\r')) l.chop(1);
    return lignes;
}

namespace {

QString adresse(const platform::EmailMessage& m) {
    const QList<platform::EmailAddress> de = m.fromAddresses();
    return de.isEmpty() ? QString() : de.constFirst().address;
}

bool memeAdresse(const platform::EmailMessage& listee, const platform::EmailMessage& relue) {
    return filter::MemeTexte(adresse(relue), adresse(listee));
}

// The bytes of a message text's header block, its empty line with it; the whole text when it has none.
qsizetype octetsEntete(const QByteArray& texte) {
    if (texte.startsWith("\r\n")) return 2;
    const qsizetype fin = fetch::FinEnTete(texte);
    return fin < 0 ? texte.size() : fin + 4;
}

// The body's size: the server's size of the whole message less the header block read, which a server
// that writes its own header lines leaves alone; none when the server told no size (-1).
std::optional<qint64> tailleCorps(qint64 tailleServeur, const QByteArray& texte) {
    if (tailleServeur < 0) return std::nullopt;
    return tailleServeur - octetsEntete(texte);
}

// What the verdict read and the list showed: the sender (name and address), the subject, To and Cc, as
// decoded text, letter case aside as the spam test sets it aside; Confirme or the first difference.
Reverif memesTextes(const EntetesJugees& listee, const EntetesJugees& relue) {
    using filter::MemeTexte;
    if (!MemeTexte(relue.De, listee.De)) return Reverif::Expediteur;
    if (!MemeTexte(relue.Objet, listee.Objet)) return Reverif::Objet;
    if (!MemeTexte(relue.DestA, listee.DestA) || !MemeTexte(relue.DestCC, listee.DestCC))
        return Reverif::Destinataires;
    return Reverif::Confirme;
}

} // namespace

QString messageId(const platform::EmailMessage& m) {
    // Compared as written; one that names nothing once its comments and blanks are set aside is none.
    const QByteArray id = m.headerBytes("Message-ID").trimmed();
    return platform::idNomme(id).isEmpty() ? QString() : QString::fromLatin1(id);
}

int lignesARelire(const MessageRecord& fiche) {
    return fetch::LignesTop(fiche.NbLignChargees);
}

ReverifParEtapes::ReverifParEtapes(Reverification r) : m_r(std::move(r)) {}

ReverifParEtapes::~ReverifParEtapes() = default;

// The row, the record and the answer: what needs no reading of the messages.
Reverif ReverifParEtapes::premiere() {
    const MessageRecord* f = m_r.ficheDeLaLigne ? m_r.ficheDeLaLigne() : nullptr;
    if (!f || f->CompteId != m_r.compteId) return Reverif::AutreCompte;
    if (m_r.but == But::Suppression && f->Decision != Verdict::Spam) return Reverif::NonMarque;
    if (f->No != m_r.ligne + 1) return Reverif::FicheDeplacee;
    if (f->ID != m_r.rang) return Reverif::HorsRang;
    if (!m_r.relue.message || !f->EmailNo || !m_r.contexte) return Reverif::SansReponse;
    // Where deletions before it moved a message, only the number asked says which it is.
    if (m_r.relue.numero != m_r.demande && (m_r.pasSuppSiIdDiff || m_r.but == But::Presence))
        return Reverif::NumeroRepondu;
    // A copy (its texts and message are shared): the steps give way, and the row may change meanwhile.
    m_fiche = *f;
    return Reverif::Confirme;
}

// What the texts and the marks read, copied where the check stands: the pool may read them while the check
// is let go.
struct ReverifParEtapes::Comparaison {
    MessageRecord fiche;
    EntetesJugees entetesRelue;
    platform::EmailMessage listee;
    std::shared_ptr<const platform::EmailMessage> relue;
    QString idListee;
    QString idRelue;
    std::optional<QMap<int, QString>> uidlsSession;
    int demande = 0;
    But but = But::Suppression;
    bool uidlsAuReleve = false;
    qint64 tailleSession = -1;
};

namespace {

// What only this message carries, and what a server's own header lines leave intact. An id agreeing
// proves little on its own: a server may build ids from the message's place, or give a gone message's
// id to a newcomer; without ids, the count the session checked and the message's place are all there is.
Reverif marques(const ReverifParEtapes::Comparaison& c) {
    const MessageRecord& f = c.fiche;
    const platform::EmailMessage& listee = c.listee;
    const platform::EmailMessage& relue = *c.relue;
    const QString& id = c.idListee;
    if (!f.Uidl.isEmpty()) {
        // The id seen at fetch must be the one this session gives at that number; a list refused, empty
        // or without that number proves nothing.
        if (!c.uidlsSession || !c.uidlsSession->contains(c.demande)) return Reverif::UidlManquant;
        if (c.uidlsSession->value(c.demande) != f.Uidl) return Reverif::UidlDifferent;
        if (c.idRelue != id) return Reverif::MessageIdDifferent;
        // A real Message-ID names the message: no size is needed, and no fault of a size list keeps it.
        if (!id.isEmpty()) return Reverif::Confirme;
    } else if (c.but == But::Suppression &&
               (c.uidlsAuReleve || (c.uidlsSession && !c.uidlsSession->isEmpty()))) {
        // A server that gives ids gave none for this message at fetch: left out of a partial list, it is
        // not deleted. Where only its presence is asked, ids the fetch did not see have nothing to agree
        // with.
        return Reverif::SansUidlIncertain;
    } else if (c.idRelue != id) {
        return Reverif::MessageIdDifferent;
    }
    if (lignesCorps(relue.rawBytes()) != lignesCorps(listee.rawBytes())) return Reverif::CorpsDifferent;
    // Twins alike in all the fetch read of them differ past it, in their size; without a size either
    // time, nothing tells them apart.
    const std::optional<qint64> avant = tailleCorps(f.TailleServeur, listee.rawBytes());
    const std::optional<qint64> maintenant = tailleCorps(c.tailleSession, relue.rawBytes());
    if (!avant) return Reverif::TailleInconnue;
    if (!maintenant) return Reverif::TailleManquante;
    if (*avant != *maintenant) return Reverif::TailleDifferente;
    return Reverif::Confirme;
}

// The texts, then the marks.
Reverif comparer(const ReverifParEtapes::Comparaison& c) {
    // A server may re-encode a header, but a message that reads otherwise is another one.
    const Reverif r = memeAdresse(c.listee, *c.relue) ? memesTextes(c.fiche.Entetes(), c.entetesRelue)
                                                      : Reverif::Expediteur;
    return r == Reverif::Confirme ? marques(c) : r;
}

} // namespace

// The row as it stands once all is read: it must still show the record checked, marked as it was.
Reverif ReverifParEtapes::finale() const {
    const MessageRecord* apres = m_r.ficheDeLaLigne ? m_r.ficheDeLaLigne() : nullptr;
    if (!apres || apres->EmailNo != m_fiche->EmailNo || apres->CompteId != m_r.compteId)
        return Reverif::AutreCompte;
    if (m_r.but == But::Presence) return Reverif::Confirme;
    if (apres->Decision != Verdict::Spam) return Reverif::NonMarque;
    // Whatever the test reads (the date, the attachments, the body as decoded) is read again this way,
    // rather than field by field: a message the test would not have marked is not the one marked.
    if (!m_avant || !m_maintenant || *m_avant != *m_maintenant) return Reverif::VerdictDifferent;
    return Reverif::Confirme;
}

bool ReverifParEtapes::Etape() {
    if (m_etape < 0) return false;
    // Named for a benchmark that tells which step holds the window.
    static const char* const kNoms[] = {"re-check: the row",
                                        "re-check: the listed message",
                                        "re-check: the re-read's record",
                                        "re-check: the record's steps",
                                        "re-check: the texts",
                                        "re-check: the marks",
                                        "re-check: test of the listed",
                                        "re-check: test of the re-read",
                                        "re-check: the row again"};
    const platform::EtapeTracee trace(kNoms[std::min<size_t>(size_t(m_etape), std::size(kNoms) - 1)]);
    Reverif r = Reverif::Confirme;
    bool fin = false;
    try {
        switch (m_etape++) {
        case 0:
            r = premiere();
            break;
        case 1: {
            // The listed message with every value held, read again from the record's bytes, and both
            // Message-IDs: past a size, on the pool, where reading megabytes holds no window.
            const QByteArray brut = m_fiche->EmailNo->rawBytes();
            const std::shared_ptr<const platform::EmailMessage> relue = m_r.relue.message;
            if (std::max(brut.size(), relue->rawBytes().size()) <= platform::kCalculSurPlace) {
                m_listee = m_fiche->EmailNo->full();
                m_idListee = messageId(*m_listee);
                m_idRelue = messageId(*relue);
            } else {
                const bool relire = brut.size() > platform::kCalculSurPlace;
                // The listed message is parsed once, wherever it is read: its id comes from that parse.
                if (!relire) {
                    m_listee = m_fiche->EmailNo->full();
                    m_idListee = messageId(*m_listee);
                }
                m_lecture = std::make_unique<platform::Calcul<Lecture>>([brut, relire, relue] {
                    Lecture l;
                    if (relire) {
                        l.listee = platform::EmailMessage::parse(brut);
                        l.idListee = messageId(*l.listee);
                    }
                    l.idRelue = messageId(*relue);
                    return l;
                });
            }
            break;
        }
        case 2:
            if (m_lecture) {
                // Looked in on for a moment at each step until it comes: the caller gives way meanwhile.
                if (!m_lecture->attendre(platform::kTrancheCalculMs)) {
                    m_etape = 2;
                    return true;
                }
                Lecture l = std::exchange(m_lecture, nullptr)->prendre();
                if (l.listee) {
                    m_listee = std::move(l.listee);
                    m_idListee = std::move(l.idListee);
                }
                m_idRelue = std::move(l.idRelue);
            }
            // Made into a record as the fetch made the listed one, from the same lines; a header read back
            // as listed needs its texts decoded no second time. One of megabytes on the pool, with its own
            // copies of the tables, as the fetch makes a long answer's.
            if (m_r.relue.message->rawBytes().size() > platform::kCalculSurPlace) {
                m_ficheAuCalcul = std::make_unique<platform::Calcul<fetch::FicheSansEtat>>(
                    [relue = m_r.relue.message, numero = m_r.relue.numero, compte = m_fiche->CompteId,
                     lignes = m_fiche->NbLignChargees, encod = m_r.contexte->EncodFich,
                     codes = m_r.contexte->Codes, listee = *m_listee, entetes = m_fiche->Entetes()] {
                        return fetch::PreparerFiche(*relue, numero, compte, lignes,
                                                    fetch::TablesMessage{encod, codes}, &listee, &entetes);
                    });
                break;
            }
            m_etapes.emplace(*m_r.relue.message, m_r.relue.numero, m_fiche->CompteId, m_fiche->NbLignChargees,
                             *m_r.contexte);
            m_etapes->EntetesDe(*m_listee, m_fiche->Entetes());
            break;
        case 3:
            if (m_ficheAuCalcul) {
                if (!m_ficheAuCalcul->attendre(platform::kTrancheCalculMs)) {
                    m_etape = 3;
                    return true;
                }
                m_ficheRelue = fetch::AchieverFiche(std::exchange(m_ficheAuCalcul, nullptr)->prendre(),
                                                    m_r.contexte->Etat);
            } else {
                if (m_etapes->Etape()) {
                    m_etape = 3;
                    return true;
                }
                m_ficheRelue = m_etapes->Fiche();
                m_etapes.reset();
            }
            // The summary's size line is the listed message's: the lines a server writes into its copy
            // make it longer, and must change no verdict.
            m_ficheRelue.EmailTaille = m_fiche->EmailTaille;
            break;
        case 4: {
            // The texts, then the marks: of megabytes, on the pool, where comparing them holds no window.
            auto c = std::make_shared<const Comparaison>(Comparaison{
                *m_fiche, m_ficheRelue.Entetes(), *m_listee, m_r.relue.message, m_idListee, m_idRelue,
                m_r.uidlsSession, m_r.demande, m_r.but, m_r.uidlsAuReleve, m_r.tailleSession});
            if (std::max(m_listee->rawBytes().size(), m_r.relue.message->rawBytes().size()) >
                platform::kCalculSurPlace)
                m_comparaison = std::make_unique<platform::Calcul<Reverif>>([c] { return comparer(*c); });
            else
                r = comparer(*c);
            break;
        }
        case 5:
            if (m_comparaison) {
                if (!m_comparaison->attendre(platform::kTrancheCalculMs)) {
                    m_etape = 5;
                    return true;
                }
                r = std::exchange(m_comparaison, nullptr)->prendre();
            }
            // Only a deletion asks the test again.
            if (m_r.but == But::Presence) m_etape = 8;
            break;
        case 6:
            // Both judged now, by the lists, the accounts and the recipient check the user has now, each in
            // a step of its own; a message of megabytes both at once on the pool, where the test of a
            // header that long holds no window. Without the test, nothing is deleted.
            if (!m_r.juger) {
                r = Reverif::VerdictDifferent;
            } else if (m_r.jugerAuCalcul &&
                       std::max(m_listee->rawBytes().size(), m_r.relue.message->rawBytes().size()) >
                           platform::kCalculSurPlace) {
                m_jugeAvant = std::make_unique<platform::Calcul<Verdict>>(m_r.jugerAuCalcul(*m_fiche));
                m_jugeMaintenant =
                    std::make_unique<platform::Calcul<Verdict>>(m_r.jugerAuCalcul(m_ficheRelue));
            } else {
                m_avant = m_r.juger(*m_fiche);
            }
            break;
        case 7:
            if (m_jugeAvant) {
                if (!m_jugeAvant->attendre(platform::kTrancheCalculMs) ||
                    !m_jugeMaintenant->attendre(platform::kTrancheCalculMs)) {
                    m_etape = 7;
                    return true;
                }
                m_avant = std::exchange(m_jugeAvant, nullptr)->prendre();
                m_maintenant = std::exchange(m_jugeMaintenant, nullptr)->prendre();
            } else {
                m_maintenant = m_r.juger(m_ficheRelue);
            }
            break;
        default:
            r = finale();
            fin = true;
            break;
        }
    } catch (...) {
        // Nothing read that cannot be worked out is deleted.
        r = Reverif::SansReponse;
    }
    if (r == Reverif::Confirme && !fin) return true;
    m_resultat = r;
    m_etape = -1;
    m_etapes.reset();
    // The listed message read again, and the re-read's record, are let go on the pool when they are of
    // megabytes: unmapped here, they would hold the window.
    if (m_listee && m_listee->rawBytes().size() > platform::kCalculSurPlace) {
        platform::lacherAuCalcul(std::move(*m_listee));
        platform::lacherAuCalcul(std::exchange(m_ficheRelue, {}));
    }
    m_listee.reset();
    m_lecture.reset();
    m_ficheAuCalcul.reset();
    m_comparaison.reset();
    m_jugeAvant.reset();
    m_jugeMaintenant.reset();
    return false;
}

Reverif Reverifier(const Reverification& r) {
    ReverifParEtapes etapes(r);
    while (etapes.Etape()) {
    }
    return etapes.Resultat();
}

} // namespace qm::purge
