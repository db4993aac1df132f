#include "fetch/EnregistrementMessage.h"

#include "decode/Charset.h"
#include "decode/HtmlToText.h"
#include "decode/Translator.h"
#include "fetch/DatesMessages.h"
#include "fetch/Sujet.h"
#include "platform/Trace.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_sound.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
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
std::optional<decode::Encodage> charsetDeclare(const TablesMessage& ctx, const QByteArray& declare) {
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
decode::Encodage encodageDuCorps(const TablesMessage& ctx, const QByteArray& declare, bool html,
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

QString corpsHtml(const platform::EmailMessage& m, const TextesMessage& textes, const TablesMessage& ctx) {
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

QString corpsTexte(const platform::EmailMessage& m, const TextesMessage& textes, const TablesMessage& ctx) {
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
    // Line ends are CR LF, LF, or CR alone, a CR LF being one: read where they stand, never in a copy of
    // a header of megabytes made uniform.
    const char* const d = texte.constData();
    const qsizetype n = texte.size();
    const auto finDeLigne = [d, n](qsizetype i) { return i < n && (d[i] == '\r' || d[i] == '\n'); };
    const auto apres = [d, n](qsizetype i) {
        return d[i] == '\r' && i + 1 < n && d[i + 1] == '\n' ? i + 2 : i + 1;
    };
    // The next CR and the next LF, each looked for once across the text.
    qsizetype cr = -1, lf = -1;
    const auto suivante = [&](qsizetype i) {
        const auto chercher = [&](qsizetype& pos, char c) {
            if (pos < i) {
                const void* p = i < n ? std::memchr(d + i, c, size_t(n - i)) : nullptr;
                pos = p ? static_cast<const char*>(p) - d : n;
            }
        };
        chercher(cr, '\r');
        chercher(lf, '\n');
        return std::min(cr, lf);
    };
    qsizetype debut = -1;
    if (finDeLigne(0)) {
        debut = apres(0);
    } else {
        for (qsizetype i = suivante(0); i < n; i = suivante(apres(i))) {
            if (const qsizetype j = apres(i); finDeLigne(j)) {
                debut = apres(j);
                break;
            }
        }
    }
    if (debut == -1 || debut >= n) return 0;
    qsizetype lignes = 0;
    for (qsizetype i = debut; i < n; ++i)
        lignes += d[i] == '\n' || (d[i] == '\r' && !(i + 1 < n && d[i + 1] == '\n'));
    if (!finDeLigne(n - 1)) ++lignes;
    return int(std::min<qsizetype>(lignes, std::numeric_limits<int>::max()));
}

qsizetype FinEnTete(QByteArrayView texte) {
    // Found by its line feeds, which memchr finds fast: a 4-byte pattern is looked for a few bytes at a
    // time, milliseconds across a header of megabytes.
    for (qsizetype lf = texte.indexOf('\n', 3); lf >= 0; lf = texte.indexOf('\n', lf + 1)) {
        if (texte[lf - 1] == '\r' && texte[lf - 2] == '\n' && texte[lf - 3] == '\r') return lf - 3;
    }
    return -1;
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

namespace {

// The raw values of From, Subject, To and Cc, one byte a character.
struct ValeursEntetes {
    QByteArray De, Objet, DestA, DestCC;

    explicit ValeursEntetes(const platform::EmailMessage& m)
        : De(m.headerBytes("From")), Objet(m.headerBytes("Subject")), DestA(m.headerBytes("To")),
          DestCC(m.headerBytes("Cc")) {}
    qsizetype taille() const { return De.size() + Objet.size() + DestA.size() + DestCC.size(); }
};

// Their texts, the subject left empty when it is: the work reads nothing but its arguments and the
// tables, which nothing changes meanwhile, so that it may be done off the interface thread.
EntetesJugees decoderValeurs(const ValeursEntetes& v, const QList<decode::Encodage>& encodFich,
                             const decode::CodeTable& codes) {
    return {TexteExpediteur(QString::fromLatin1(v.De), encodFich, codes),
            DecoderMotsCodes(QString::fromLatin1(v.Objet), encodFich, codes),
            TexteExpediteur(QString::fromLatin1(v.DestA), encodFich, codes),
            TexteExpediteur(QString::fromLatin1(v.DestCC), encodFich, codes)};
}

// Room a text holds past its characters, given back where it is its own: a text shared with another
// record (a header read back as listed) is squeezed by a copy, which would take megabytes of new memory.
template <class T> void serrer(T& t) {
    if (t.capacity() > t.size() && t.isDetached()) t.squeeze();
}

// Thousands of records are kept for the whole run: no text holds room it does not use.
EntetesJugees serrees(EntetesJugees e) {
    for (QString* t : {&e.De, &e.Objet, &e.DestA, &e.DestCC})
        serrer(*t);
    return e;
}

// The subject as the list shows it (see CreerSujet): the program's own text, read on the interface thread.
EntetesJugees avecSujet(EntetesJugees e) {
    if (e.Objet.isEmpty()) e.Objet = Localisation::Txt_AucunObj();
    return e;
}

} // namespace

namespace {

// What a message that cannot be read is listed as: its number, its account, the lines asked and the
// fallback date.
MessageRecord ficheIllisible(int idServeur, quint64 compteId, int nbLignChargees) {
    MessageRecord r;
    r.ID = idServeur;
    r.CompteId = compteId;
    r.NbLignChargees = nbLignChargees;
    r.EmailDate = DateRepli();
    return r;
}

// Whether the message carries a Message-ID that reads as one: with ids, the purge knows it by that. Worked
// out once, with the record the fetch lists.
bool idReel(const platform::EmailMessage& m) {
    return !platform::idNomme(m.headerBytes("Message-ID").trimmed()).isEmpty();
}

// A TOP answer parsed; none when it cannot be. The record keeps the bytes in one of their own size.
std::optional<platform::EmailMessage> lireReponse(const QByteArray& reponseTop) {
    try {
        QByteArray reponse = reponseTop;
        serrer(reponse);
        return platform::EmailMessage::parse(reponse);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

EntetesJugees DecoderEntetes(const platform::EmailMessage& m, const QList<decode::Encodage>& encodFich,
                             const decode::CodeTable& codes) {
    return avecSujet(decoderValeurs(ValeursEntetes(m), encodFich, codes));
}

int LignesTop(int nbLignChargees) {
    return std::max(20, nbLignChargees);
}

QByteArray couperCorps(const QByteArray& texte, int k) {
    if (k < 0) return texte;
    qsizetype fin = -1;
    if (texte.startsWith("\r\n"))
        fin = 2;
    else if (const qsizetype vide = FinEnTete(texte); vide >= 0)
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
    if (const std::optional<platform::EmailMessage> m = lireReponse(reponseTop))
        return CreerTabEmail(*m, idServeur, compteId, nbLignChargees, ctx);
    return ficheIllisible(idServeur, compteId, nbLignChargees);
}

MessageRecord CreerTabEmail(const platform::EmailMessage& m, int idServeur, quint64 compteId,
                            int nbLignChargees, const ContexteMessage& ctx) {
    FicheParEtapes f(m, idServeur, compteId, nbLignChargees, ctx);
    while (f.Etape()) {
    }
    MessageRecord fiche = f.Fiche();
    fiche.IdMessageReel = idReel(m);
    return fiche;
}

FicheSansEtat PreparerFiche(const QByteArray& reponseTop, int idServeur, quint64 compteId, int nbLignChargees,
                            const TablesMessage& tables) {
    const std::optional<platform::EmailMessage> m = lireReponse(reponseTop);
    if (!m) return {ficheIllisible(idServeur, compteId, nbLignChargees), std::nullopt};
    FicheSansEtat r = PreparerFiche(*m, idServeur, compteId, nbLignChargees, tables);
    if (r.date) r.fiche.IdMessageReel = idReel(*m);
    return r;
}

FicheSansEtat PreparerFiche(const platform::EmailMessage& m, int idServeur, quint64 compteId,
                            int nbLignChargees, const TablesMessage& tables,
                            const platform::EmailMessage* autre, const EntetesJugees* entetes) {
    FicheSansEtat r{ficheIllisible(idServeur, compteId, nbLignChargees), std::nullopt};
    FicheParEtapes f(m, idServeur, compteId, nbLignChargees, tables);
    if (autre && entetes) f.EntetesDe(*autre, *entetes);
    while (f.Etape()) {
    }
    r.date = f.Date();
    if (r.date) {
        // Only its start is read; the rest is let go here, not on the interface thread.
        r.date = r.date->left(kDateLue);
        r.fiche = f.Fiche();
    }
    return r;
}

MessageRecord AchieverFiche(FicheSansEtat f, const MainState& etat) {
    if (f.date) {
        try {
            f.fiche.EmailDate = Date_fd(etat, *f.date);
            if (f.fiche.Objet.isEmpty()) f.fiche.Objet = Localisation::Txt_AucunObj();
            return std::move(f.fiche);
        } catch (...) {
        }
    }
    return ficheIllisible(f.fiche.ID, f.fiche.CompteId, f.fiche.NbLignChargees);
}

FicheParEtapes::FicheParEtapes(const platform::EmailMessage& m, int idServeur, quint64 compteId,
                               int nbLignChargees, const ContexteMessage& ctx)
    : FicheParEtapes(m, idServeur, compteId, nbLignChargees, TablesMessage{ctx.EncodFich, ctx.Codes}) {
    m_etat = &ctx.Etat;
}

FicheParEtapes::FicheParEtapes(const platform::EmailMessage& m, int idServeur, quint64 compteId,
                               int nbLignChargees, const TablesMessage& tables)
    : m_m(m), m_ctx(tables) {
    m_fiche.ID = idServeur;
    m_fiche.CompteId = compteId;
    m_fiche.NbLignChargees = nbLignChargees;
    m_e = m_fiche;
}

void FicheParEtapes::EntetesDe(const platform::EmailMessage& autre, const EntetesJugees& entetes) {
    // The decoded texts are those of the raw values alone, with the same tables. The same header, byte for
    // byte, holds the same values; else each is compared.
    const auto entete = [](const QByteArray& texte) {
        const qsizetype fin = FinEnTete(texte);
        return QByteArrayView(texte).first(fin < 0 ? texte.size() : fin);
    };
    const auto meme = [&](const char* nom) { return m_m.headerBytes(nom) == autre.headerBytes(nom); };
    if (entete(m_m.rawBytes()) == entete(autre.rawBytes()) ||
        (meme("From") && meme("Subject") && meme("To") && meme("Cc")))
        m_entetes = entetes;
}

bool FicheParEtapes::Etape() {
    if (m_etape < 0) return false;
    static const char* const kNoms[] = {"record: the header's texts", "record: the source",
                                        "record: the HTML body", "record: the plain body",
                                        "record: the rest"};
    // Named on the interface thread only: that is where a step holds the window.
    std::optional<platform::EtapeTracee> trace;
    if (m_etat) trace.emplace(kNoms[std::min<size_t>(size_t(m_etape), std::size(kNoms) - 1)]);
    try {
        // The values are worked out in a record of their own, which becomes the record only once all are
        // in: a failure leaves none half set.
        switch (m_etape++) {
        case 0: {
            if (m_entetes) {
                prendreEntetes(*std::exchange(m_entetes, std::nullopt));
                return true;
            }
            ValeursEntetes valeurs(m_m);
            if (!m_etat) {
                // Already off the interface thread: the text for no subject is the caller's to give.
                prendreEntetes(decoderValeurs(valeurs, m_ctx.EncodFich, m_ctx.Codes));
                return true;
            }
            if (valeurs.taille() <= platform::kCalculSurPlace) {
                prendreEntetes(avecSujet(decoderValeurs(valeurs, m_ctx.EncodFich, m_ctx.Codes)));
                return true;
            }
            // A header of megabytes is decoded on the pool while the next steps run (here it held the
            // window for tens of milliseconds, longer under load). The work has its own copies of the
            // values and tables.
            m_entetesDecodees = std::make_unique<platform::Calcul<EntetesJugees>>(
                [valeurs = std::move(valeurs), encod = m_ctx.EncodFich, codes = m_ctx.Codes] {
                    return serrees(decoderValeurs(valeurs, encod, codes));
                });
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
            if (m_entetesDecodees) {
                // Looked in on for a moment at each step until they come: the caller gives way meanwhile.
                if (!m_entetesDecodees->attendre(platform::kTrancheCalculMs)) {
                    --m_etape;
                    return true;
                }
                prendreEntetes(avecSujet(std::exchange(m_entetesDecodees, nullptr)->prendre()));
            }
            if (m_etat)
                m_e.EmailDate = Date_fd(*m_etat, m_m.Date());
            else
                m_date = m_m.Date();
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
        m_date.reset();
    }
    m_etape = -1;
    m_source.clear();
    m_entetesDecodees.reset();
    return false;
}

void FicheParEtapes::prendreEntetes(EntetesJugees entetes) {
    m_e.De = std::move(entetes.De);
    m_e.Objet = std::move(entetes.Objet);
    m_e.EmailDestA = std::move(entetes.DestA);
    m_e.EmailDestCC = std::move(entetes.DestCC);
    for (QString* t : {&m_e.De, &m_e.Objet, &m_e.EmailDestA, &m_e.EmailDestCC})
        serrer(*t);
}

int ListerMessage(MainState& state, MessageRecord record, filter::Vue vue, bool verifDest,
                  std::optional<Verdict> verdictFait) {
    std::optional<platform::EtapeTracee> trace(std::in_place, "fetch: the row added");
    const int row = state.Liste.append(std::move(record));
    trace.reset();
    std::optional<Verdict> verdict;
    try {
        if (verdictFait) {
            filter::MontrerDansPanneau(state, row, vue, verifDest);
            verdict = verdictFait;
        } else {
            verdict = filter::isSpam(state, row, vue, verifDest);
        }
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
