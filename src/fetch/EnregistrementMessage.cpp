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

// The charset a body part declares, when the list knows it.
std::optional<decode::Encodage> charsetDeclare(const ContexteMessage& ctx, const QByteArray& declare) {
    if (declare.isEmpty()) return std::nullopt;
    const qsizetype pos = decode::PositionCharset(ctx.EncodFich, QString::fromLatin1(declare.trimmed()));
    if (pos == -1) return std::nullopt;
    return ctx.EncodFich[pos];
}

// The message's bytes a body part's charset is looked for in when it declares none the list knows: the
// message as written back (Source), and for the plain part, failing that, as received (RawSource). Looked
// for in the bytes, never in a text made of them: a message of megabytes would hold the window that long.
struct TextesMessage {
    QByteArrayView source;
    QByteArrayView brut;
};

// That charset; else the one a content-type field in the message names.
decode::Encodage encodageDuCorps(const ContexteMessage& ctx, const QByteArray& declare, bool html,
                                 const TextesMessage& textes) {
    if (const std::optional<decode::Encodage> e = charsetDeclare(ctx, declare)) return *e;
    return decode::ChercheEncodOctets(ctx.EncodFich, html, textes.source,
                                      html ? QByteArrayView() : textes.brut);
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

QString corpsHtml(const platform::EmailMessage& m, const TextesMessage& textes, const ContexteMessage& ctx) {
    if (m.htmlBytes().isEmpty()) return {};
    const platform::TransferEncoding tr = m.htmlTransfer();
    QString t = finsLF(
        lireCorps(m.htmlBytes(), m.htmlCharset(), encodageDuCorps(ctx, m.htmlCharset(), true, textes)));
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

QString corpsTexte(const platform::EmailMessage& m, const TextesMessage& textes, const ContexteMessage& ctx) {
    if (m.plainTextBytes().isEmpty()) return {};
    const platform::TransferEncoding tr = m.plainTextTransfer();
    QString t = finsLF(lireCorps(m.plainTextBytes(), m.plainTextCharset(),
                                 encodageDuCorps(ctx, m.plainTextCharset(), false, textes)));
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

int LignesTop(int nbLignChargees) {
    return std::max(20, nbLignChargees);
}

QByteArray couperCorps(const QByteArray& texte, int k) {
    if (k < 0) return texte;
    qsizetype fin = -1;
    if (texte.startsWith("\r\n"))
        fin = 2;
    else if (const qsizetype vide = texte.indexOf("\r\n\r\n"); vide >= 0)
        fin = vide + 4;
    if (fin < 0) return texte;
    for (int i = 0; i < k && fin < texte.size(); ++i) {
        const qsizetype lf = texte.indexOf('\n', fin);
        fin = lf < 0 ? texte.size() : lf + 1;
    }
    return fin == texte.size() ? texte : texte.left(fin);
}

MessageRecord CreerTabEmail(const QByteArray& reponseTop, int idServeur, quint64 compteId, int nbLignChargees,
                            const ContexteMessage& ctx) {
    std::optional<platform::EmailMessage> m;
    try {
        // The client's buffer grew line by line: the record keeps the bytes in one of their own size.
        QByteArray reponse = reponseTop;
        reponse.squeeze();
        m = platform::EmailMessage::parse(reponse);
    } catch (...) {
        m.reset();
    }
    if (m) return CreerTabEmail(*m, idServeur, compteId, nbLignChargees, ctx);
    MessageRecord r;
    r.ID = idServeur;
    r.CompteId = compteId;
    r.NbLignChargees = nbLignChargees;
    r.EmailDate = DateRepli();
    return r;
}

MessageRecord CreerTabEmail(const platform::EmailMessage& m, int idServeur, quint64 compteId,
                            int nbLignChargees, const ContexteMessage& ctx) {
    FicheParEtapes f(m, idServeur, compteId, nbLignChargees, ctx);
    while (f.Etape()) {
    }
    return f.Fiche();
}

FicheParEtapes::FicheParEtapes(const platform::EmailMessage& m, int idServeur, quint64 compteId,
                               int nbLignChargees, const ContexteMessage& ctx)
    : m_m(m), m_ctx(ctx) {
    m_fiche.ID = idServeur;
    m_fiche.CompteId = compteId;
    m_fiche.NbLignChargees = nbLignChargees;
    m_e = m_fiche;
}

void FicheParEtapes::EntetesDe(const platform::EmailMessage& autre, const EntetesJugees& entetes) {
    // The decoded texts are those of the raw values alone, with the same tables. The same header, byte for
    // byte, holds the same values; else each is compared.
    const auto entete = [](const QByteArray& texte) {
        const qsizetype fin = texte.indexOf("\r\n\r\n");
        return QByteArrayView(texte).first(fin < 0 ? texte.size() : fin);
    };
    const auto meme = [&](const char* nom) { return m_m.headerBytes(nom) == autre.headerBytes(nom); };
    if (entete(m_m.rawBytes()) == entete(autre.rawBytes()) ||
        (meme("From") && meme("Subject") && meme("To") && meme("Cc")))
        m_entetes = entetes;
}

bool FicheParEtapes::Etape() {
    if (m_etape < 0) return false;
    try {
        // The values are worked out in a record of their own, which becomes the record only once all are
        // in: a failure leaves none half set.
        switch (m_etape++) {
        case 0: {
            EntetesJugees entetes = m_entetes ? *std::exchange(m_entetes, std::nullopt)
                                              : DecoderEntetes(m_m, m_ctx.EncodFich, m_ctx.Codes);
            m_e.De = std::move(entetes.De);
            m_e.Objet = std::move(entetes.Objet);
            m_e.EmailDestA = std::move(entetes.DestA);
            m_e.EmailDestCC = std::move(entetes.DestCC);
            // Thousands of records are kept for the whole run: no text holds room it does not use.
            for (QString* t : {&m_e.De, &m_e.Objet, &m_e.EmailDestA, &m_e.EmailDestCC})
                t->squeeze();
            return true;
        }
        case 1:
            // Written back once, for the bodies' charsets and the size.
            m_source = m_m.sourceBytes();
            return true;
        case 2:
            m_e.EmailTHtml = corpsHtml(m_m, {m_source, m_m.rawBytes()}, m_ctx);
            return true;
        case 3:
            m_e.EmailPText = corpsTexte(m_m, {m_source, m_m.rawBytes()}, m_ctx);
            return true;
        default: {
            m_e.EmailDate = Date_fd(m_ctx.Etat, m_m.Date());
            const qint64 octets = !m_source.isEmpty() ? m_source.size() : m_m.rawBytes().size();
            m_e.EmailTaille = {octets, NbLignesCorps(m_m.rawBytes()) >= m_fiche.NbLignChargees};
            m_e.EmailPJ = NomsPiecesJointes(m_m.Attachments());
            // Kept as its bytes: the source panes and the purge's re-check work the rest out again.
            m_e.EmailNo = std::make_shared<const platform::EmailMessage>(m_m.compact());
            m_fiche = std::move(m_e);
            break;
        }
        }
    } catch (...) {
        // The message is listed all the same: the fetch goes on, and the user sees it came.
        m_fiche.EmailDate = DateRepli();
    }
    m_etape = -1;
    m_source.clear();
    return false;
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
