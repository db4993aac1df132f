#include "fetch/EnregistrementMessage.h"

#include "decode/Charset.h"
#include "decode/HtmlToText.h"
#include "decode/Translator.h"
#include "fetch/DatesMessages.h"
#include "fetch/Sujet.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_sound.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace qm::fetch {
namespace {

const QString kEol = QStringLiteral("\n");

QString finsLF(QString text) {
    text.replace(QLatin1String("\r\n"), kEol);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The charset a body part declares, when the list knows it; else the one its content-type field in the
// message text names.
decode::Encodage encodageDuCorps(const ContexteMessage& ctx, const QByteArray& declare, bool html,
                                 const platform::EmailMessage& m) {
    if (!declare.isEmpty()) {
        const qsizetype pos = decode::PositionCharset(ctx.EncodFich, QString::fromLatin1(declare.trimmed()));
        if (pos != -1) return ctx.EncodFich[pos];
    }
    return html ? decode::ChercheEncod(ctx.EncodFich, true, m.Source(), QString())
                : decode::ChercheEncod(ctx.EncodFich, false, m.Source(), m.RawSource());
}

// A part's bytes in its declared charset; undeclared, valid UTF-8 is taken for what it is.
QString lireCorps(const QByteArray& octets, const QByteArray& declare, const decode::Encodage& enc) {
    return declare.trimmed().isEmpty() ? decode::LireOctetsNonDeclares(octets, enc)
                                       : decode::LireOctets(octets, enc);
}

// Soft line breaks that the part's own decoding did not take away (text sent without a declared
// quoted-printable encoding).
QString sansCoupuresDouces(QString t) {
    t.replace(QLatin1String("=\n"), QString());
    return t;
}

QString corpsHtml(const platform::EmailMessage& m, const ContexteMessage& ctx) {
    if (m.htmlBytes().isEmpty()) return {};
    const platform::TransferEncoding tr = m.htmlTransfer();
    QString t =
        finsLF(lireCorps(m.htmlBytes(), m.htmlCharset(), encodageDuCorps(ctx, m.htmlCharset(), true, m)));
    if (tr == platform::TransferEncoding::Identity) t = sansCoupuresDouces(t);
    // Markup decides the layout: the text's own line ends are not part of it.
    t.remove(QLatin1Char('\n'));
    t = decode::NettoieIso(t);
    t = decode::NettoieHtml(t, false, false);
    t = decode::ReferencesAlphanum(std::move(t));
    // Quoted-printable codes are decoded once: by the part's own decoding when it had one.
    return decode::DecodeTexte(ctx.Codes, std::move(t),
                               tr == platform::TransferEncoding::Identity ? decode::kQpHtmlVersCar
                                                                          : decode::kHtmlVersCar);
}

QString corpsTexte(const platform::EmailMessage& m, const ContexteMessage& ctx) {
    if (m.plainTextBytes().isEmpty()) return {};
    const platform::TransferEncoding tr = m.plainTextTransfer();
    QString t = finsLF(lireCorps(m.plainTextBytes(), m.plainTextCharset(),
                                 encodageDuCorps(ctx, m.plainTextCharset(), false, m)));
    // Base64 text is the sender's text exactly: codes and tags in it are meant as written.
    if (tr == platform::TransferEncoding::Base64) return t;
    if (tr == platform::TransferEncoding::Identity) t = sansCoupuresDouces(t);
    t = decode::NettoieHtml(t, false, true);
    t = decode::NettoieIso(t);
    t = decode::ReferencesAlphanum(std::move(t));
    return decode::DecodeTexte(ctx.Codes, std::move(t),
                               tr == platform::TransferEncoding::Identity ? decode::kQpHtmlVersCar
                                                                          : decode::kHtmlVersCar);
}

} // namespace

int NbLignesCorps(const QByteArray& texte) {
    QByteArray t = texte;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    qsizetype debut = -1;
    if (t.startsWith('\n'))
        debut = 1;
    else if (const qsizetype vide = t.indexOf("\n\n"); vide != -1)
        debut = vide + 2;
    if (debut == -1 || debut >= t.size()) return 0;
    const QByteArrayView corps = QByteArrayView(t).sliced(debut);
    qsizetype n = corps.count('\n');
    if (!corps.endsWith('\n')) ++n;
    return int(std::min<qsizetype>(n, std::numeric_limits<int>::max()));
}

QStringList NomsPiecesJointes(const QList<platform::EmailAttachment>& pieces) {
    QStringList noms;
    for (const platform::EmailAttachment& a : pieces) {
        QString nom = a.Name;
        nom.remove(QLatin1Char('\r'));
        nom.remove(QLatin1Char('\n'));
        nom.replace(QLatin1String(", "), QLatin1String(","));
        if (nom.trimmed().isEmpty()) nom = a.mimeType.isEmpty() ? QStringLiteral("?") : a.mimeType;
        noms.append(nom);
    }
    return noms;
}

EntetesJugees DecoderEntetes(const platform::EmailMessage& m, const QList<decode::Encodage>& encodFich,
                             const decode::CodeTable& codes) {
    return {TexteExpediteur(m.From(), encodFich, codes), CreerSujet(m.Subject(), encodFich, codes),
            TexteExpediteur(m.To(), encodFich, codes), TexteExpediteur(m.Cc(), encodFich, codes)};
}

MessageRecord CreerTabEmail(const QByteArray& reponseTop, int idServeur, quint64 compteId, int nbLignChargees,
                            const ContexteMessage& ctx) {
    MessageRecord r;
    r.ID = idServeur;
    r.CompteId = compteId;
    r.NbLignChargees = nbLignChargees;
    try {
        // The client's buffer grew line by line: the record keeps the bytes in one of their own size.
        QByteArray reponse = reponseTop;
        reponse.squeeze();
        const platform::EmailMessage m = platform::EmailMessage::parse(reponse);
        // Every value is worked out before the record is filled, so a failure leaves none half set.
        MessageRecord e = r;
        EntetesJugees entetes = DecoderEntetes(m, ctx.EncodFich, ctx.Codes);
        e.De = std::move(entetes.De);
        e.Objet = std::move(entetes.Objet);
        e.EmailTHtml = corpsHtml(m, ctx);
        e.EmailPText = corpsTexte(m, ctx);
        e.EmailDestA = std::move(entetes.DestA);
        e.EmailDestCC = std::move(entetes.DestCC);
        e.EmailDate = Date_fd(ctx.Etat, m.Date());
        const qsizetype source = m.sourceBytes().size();
        const qint64 octets = source != 0 ? source : m.rawBytes().size();
        e.EmailTaille = {octets, NbLignesCorps(m.rawBytes()) >= nbLignChargees};
        e.EmailPJ = NomsPiecesJointes(m.Attachments());
        // Thousands of records are kept for the whole run: no text holds room it does not use.
        for (QString* t : {&e.De, &e.Objet, &e.EmailDestA, &e.EmailDestCC})
            t->squeeze();
        // Kept as its bytes: the source panes and the purge's re-check work the rest out again.
        e.EmailNo = std::make_shared<const platform::EmailMessage>(m.compact());
        r = std::move(e);
    } catch (...) {
        // The message is listed all the same: the fetch goes on, and the user sees it came.
        r.EmailDate = DateRepli();
    }
    return r;
}

int ListerMessage(MainState& state, MessageRecord record, filter::Vue vue, bool verifDest) {
    const int row = state.Liste.append(std::move(record));
    std::optional<Verdict> verdict;
    try {
        verdict = filter::isSpam(state, row, vue, verifDest);
    } catch (...) {
        verdict.reset();
    }
    if (!verdict) {
        state.Liste.remove(row);
        Fncts::BeepNbT(1);
        state.Ui().MessageInterne(
            Fncts::TexteErreurInterne({QStringLiteral("TopLinesRetrieved"),
                                       QStringLiteral("Which case ? spam or connu or inconnu ? = none")}));
        return -1;
    }
    state.Liste.setTest(row, *verdict);
    state.Liste.setDecision(row, *verdict);
    state.PtitRond = *verdict;
    state.Ui().RefreshPtitRond();
    state.Ui().AfficherNbSpam(state.NbSpam(), state.NbInconnu(), state.NbConnu());
    return row;
}

} // namespace qm::fetch
