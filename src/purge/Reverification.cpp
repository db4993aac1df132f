#include "purge/Reverification.h"

#include "platform/EmailMessage.h"
#include "store/MessageRecord.h"

#include <algorithm>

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
    case Reverif::UidlManquant:
        return QStringLiteral("no unique id in this session");
    case Reverif::UidlDifferent:
        return QStringLiteral("another unique id");
    case Reverif::SansUidlIncertain:
        return QStringLiteral("no unique id for this message");
    case Reverif::MessageIdDifferent:
        return QStringLiteral("another Message-ID");
    case Reverif::CorpsDifferent:
        return QStringLiteral("other first lines");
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

// Without ids, the same message shows the same Message-ID and the same first lines: a twin of the same
// sender and subject, or the next message moved up to the freed number, does not.
Reverif memeContenu(const platform::EmailMessage& listee, const platform::EmailMessage& relue, int lignes) {
    const QString idListe = listee.header(QStringLiteral("Message-ID")).trimmed();
    const QString idRelu = relue.header(QStringLiteral("Message-ID")).trimmed();
    if (idListe != idRelu) return Reverif::MessageIdDifferent;
    const QList<QByteArray> corpsListe = lignesCorps(listee.rawBytes());
    const QList<QByteArray> corpsRelu = lignesCorps(relue.rawBytes());
    // The fetch read at least as many lines as the re-read asks: the re-read is their beginning, whole.
    const qsizetype attendues = std::min<qsizetype>(lignes, corpsListe.size());
    if (corpsRelu.size() != attendues || corpsRelu != corpsListe.mid(0, attendues))
        return Reverif::CorpsDifferent;
    return Reverif::Confirme;
}

} // namespace

Reverif Reverifier(const Reverification& r) {
    const MessageRecord* f = r.fiche;
    if (!f || f->CompteId != r.compteId) return Reverif::AutreCompte;
    if (f->Decision != Verdict::Spam) return Reverif::NonMarque;
    if (f->No != r.ligne + 1) return Reverif::FicheDeplacee;
    if (f->ID != r.rang) return Reverif::HorsRang;
    if (!r.relue || !f->EmailNo) return Reverif::SansReponse;
    if (r.repondu != f->ID && r.pasSuppSiIdDiff) return Reverif::NumeroRepondu;

    // As the server wrote them, letter case aside.
    // The listed message keeps only its bytes: read once here for all the checks.
    const platform::EmailMessage listee = f->EmailNo->full();
    if (adresse(*r.relue).compare(adresse(listee), Qt::CaseInsensitive) != 0) return Reverif::Expediteur;
    if (r.relue->Subject().compare(listee.Subject(), Qt::CaseInsensitive) != 0) return Reverif::Objet;

    // The id seen at fetch must be the one this session gives at that number; a list refused, empty or
    // without that number proves nothing.
    if (!f->Uidl.isEmpty()) {
        if (!r.uidlsSession || !r.uidlsSession->contains(f->ID)) return Reverif::UidlManquant;
        if (r.uidlsSession->value(f->ID) != f->Uidl) return Reverif::UidlDifferent;
        return Reverif::Confirme;
    }
    // A server that gives ids gave none for this message at fetch: left out of a partial list.
    if (r.uidlsAuReleve || (r.uidlsSession && !r.uidlsSession->isEmpty())) return Reverif::SansUidlIncertain;
    return memeContenu(listee, *r.relue, r.lignesRelues);
}

} // namespace qm::purge
