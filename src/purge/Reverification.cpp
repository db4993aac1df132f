#include "purge/Reverification.h"

#include "fetch/EnregistrementMessage.h"
#include "filter/SpamTest.h"
#include "platform/EmailMessage.h"
#include "store/MessageRecord.h"

#include <optional>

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
    case Reverif::TexteDifferent:
        return QStringLiteral("another header or size");
    case Reverif::TailleInconnue:
        return QStringLiteral("no size from the server at fetch");
    case Reverif::TailleManquante:
        return QStringLiteral("no size from the server in this session");
    case Reverif::TailleDifferente:
        return QStringLiteral("another size on the server");
    case Reverif::VerdictDifferent:
        return QStringLiteral("another verdict from the spam test");
    }
    return {};
}

QList<QByteArray> lignesCorps(const QByteArray& texte) {
    qsizetype debut = -1;
    if (texte.startsWith("\r\n"))
        debut = 2;
    else if (const qsizetype fin = texte.indexOf("\r\n\r\n"); fin >= 0)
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

} // namespace

QString messageId(const platform::EmailMessage& m) {
    const QString id = m.header(QStringLiteral("Message-ID")).trimmed();
    QStringView dedans = id;
    if (dedans.startsWith(QLatin1Char('<')) && dedans.endsWith(QLatin1Char('>')))
        dedans = dedans.sliced(1, dedans.size() - 2);
    return dedans.trimmed().isEmpty() ? QString() : id;
}

bool parSaTaille(const MessageRecord& fiche) {
    return fiche.Uidl.isEmpty();
}

Reverif memesTextes(const EntetesJugees& listee, const EntetesJugees& relue) {
    using filter::MemeTexte;
    if (!MemeTexte(relue.De, listee.De)) return Reverif::Expediteur;
    if (!MemeTexte(relue.Objet, listee.Objet)) return Reverif::Objet;
    if (!MemeTexte(relue.DestA, listee.DestA) || !MemeTexte(relue.DestCC, listee.DestCC))
        return Reverif::Destinataires;
    return Reverif::Confirme;
}

int lignesARelire(const MessageRecord& fiche) {
    return fetch::LignesTop(fiche.NbLignChargees);
}

// An id agreeing proves little on its own: a server may build ids from the message's place, or give a
// gone message's id to a newcomer. The message's own marks must agree too, and only those a server
// leaves alone: not the header bytes, the size or the MIME layout, which some servers rebuild.
Reverif memesMarques(const platform::EmailMessage& listee, const platform::EmailMessage& relue) {
    const QString id = messageId(listee);
    if (messageId(relue) != id) return Reverif::MessageIdDifferent;
    if (!id.isEmpty()) return Reverif::Confirme;
    if (lignesCorps(relue.rawBytes()) != lignesCorps(listee.rawBytes())) return Reverif::CorpsDifferent;
    return Reverif::Confirme;
}

// Without ids, the same message read with as many lines gives back the very text the fetch read: a twin of
// the same sender and subject sharing a long banner, or the next message moved up to the freed number,
// does not. The named checks come first for the reason they give; the sender and subject were compared
// before, as decoded text.
Reverif memeContenu(const platform::EmailMessage& listee, const platform::EmailMessage& relue) {
    if (messageId(listee) != messageId(relue)) return Reverif::MessageIdDifferent;
    if (lignesCorps(relue.rawBytes()) != lignesCorps(listee.rawBytes())) return Reverif::CorpsDifferent;
    if (relue.rawBytes() != listee.rawBytes()) return Reverif::TexteDifferent;
    return Reverif::Confirme;
}

// The fetch reads a message's head only: two messages alike in all of it, a newsletter sent twice with
// another ending, differ only in the size the server counts of the whole. Without that size, the lines
// read prove nothing.
Reverif memeTaille(qint64 auReleve, qint64 session) {
    if (auReleve < 0) return Reverif::TailleInconnue;
    if (session < 0) return Reverif::TailleManquante;
    if (session != auReleve) return Reverif::TailleDifferente;
    return Reverif::Confirme;
}

// Whatever the test reads (the date, the size, the attachments, the body as decoded) is read again this
// way, rather than field by field: a message the test would not have marked is not the one marked.
Reverif memeVerdict(const MessageRecord& listee, const MessageRecord& relue,
                    const std::function<Verdict(const MessageRecord&)>& juger) {
    if (!juger || juger(listee) != juger(relue)) return Reverif::VerdictDifferent;
    return Reverif::Confirme;
}

Reverif Reverifier(const Reverification& r) {
    if (const Reverif i = Identite(r); i != Reverif::Confirme) return i;
    return memeVerdict(*r.fiche, *r.ficheRelue, r.juger);
}

Reverif Identite(const Reverification& r) {
    if (const Reverif t = IdentiteTextes(r); t != Reverif::Confirme) return t;
    return IdentiteMarques(r);
}

namespace {

// The listed message with every value held: the one given, or read again from the record's bytes.
const platform::EmailMessage& listeeDe(const Reverification& r, std::optional<platform::EmailMessage>& lue) {
    if (r.listee) return *r.listee;
    lue = r.fiche->EmailNo->full();
    return *lue;
}

} // namespace

Reverif IdentiteTextes(const Reverification& r) {
    const MessageRecord* f = r.fiche;
    if (!f || f->CompteId != r.compteId) return Reverif::AutreCompte;
    if (f->Decision != Verdict::Spam) return Reverif::NonMarque;
    if (f->No != r.ligne + 1) return Reverif::FicheDeplacee;
    if (f->ID != r.rang) return Reverif::HorsRang;
    if (!r.relue || !r.ficheRelue || !f->EmailNo) return Reverif::SansReponse;
    if (r.repondu != f->ID && r.pasSuppSiIdDiff) return Reverif::NumeroRepondu;

    std::optional<platform::EmailMessage> lue;
    if (!memeAdresse(listeeDe(r, lue), *r.relue)) return Reverif::Expediteur;
    // A server may re-encode a header, but a message that reads otherwise is another one.
    return memesTextes(f->Entetes(), r.ficheRelue->Entetes());
}

Reverif IdentiteMarques(const Reverification& r) {
    const MessageRecord* f = r.fiche;
    std::optional<platform::EmailMessage> lue;
    const platform::EmailMessage& listee = listeeDe(r, lue);
    Reverif identite = Reverif::Confirme;
    if (!f->Uidl.isEmpty()) {
        // The id seen at fetch must be the one this session gives at that number; a list refused, empty
        // or without that number proves nothing.
        if (!r.uidlsSession || !r.uidlsSession->contains(f->ID)) return Reverif::UidlManquant;
        if (r.uidlsSession->value(f->ID) != f->Uidl) return Reverif::UidlDifferent;
        // No size: a server writes lines into a message after the session that first saw it, and a twin
        // longer past the lines read that passes every check is one the test, last, judges as the listed
        // one from all the fetch would read of it.
        identite = memesMarques(listee, *r.relue);
    } else if (r.uidlsAuReleve || (r.uidlsSession && !r.uidlsSession->isEmpty())) {
        // A server that gives ids gave none for this message at fetch: left out of a partial list.
        return Reverif::SansUidlIncertain;
    } else {
        identite = memeContenu(listee, *r.relue);
        if (identite == Reverif::Confirme) identite = memeTaille(f->TailleServeur, r.tailleSession);
    }
    return identite;
}

} // namespace qm::purge
