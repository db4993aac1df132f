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

// The transfer encoding a body part declares for itself.
enum class Transfert { Aucun, QuotedPrintable, Base64 };

QString finsLF(QString text) {
    text.replace(QLatin1String("\r\n"), kEol);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The headers of one part, unfolded, by lower-case name (the first of each name counts).
struct EnTetesPartie {
    QString type; // "type/subtype", lower case; empty when the part declares none
    QString disposition;
    QString transfert;
    bool nomme = false; // its type or disposition gives a file name
};

EnTetesPartie lireBloc(const QStringList& lignes) {
    QStringList champs;
    for (const QString& l : lignes) {
        if (!champs.isEmpty() && !l.isEmpty() && (l[0] == QLatin1Char(' ') || l[0] == QLatin1Char('\t')))
            champs.last() += QLatin1Char(' ') + l.trimmed();
        else
            champs.append(l);
    }
    EnTetesPartie p;
    bool vuType = false, vuDisp = false, vuTransfert = false;
    for (const QString& champ : champs) {
        const qsizetype deuxPoints = champ.indexOf(QLatin1Char(':'));
        if (deuxPoints <= 0) continue;
        const QString nom = champ.left(deuxPoints).trimmed().toLower();
        const QString valeur = champ.mid(deuxPoints + 1).trimmed();
        const bool parametreNom = valeur.contains(QLatin1String("name="), Qt::CaseInsensitive) ||
                                  valeur.contains(QLatin1String("name*="), Qt::CaseInsensitive);
        if (nom == QLatin1String("content-type") && !vuType) {
            vuType = true;
            p.type = valeur.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
            p.nomme = p.nomme || parametreNom;
        } else if (nom == QLatin1String("content-disposition") && !vuDisp) {
            vuDisp = true;
            p.disposition = valeur.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
            p.nomme = p.nomme || parametreNom;
        } else if (nom == QLatin1String("content-transfer-encoding") && !vuTransfert) {
            vuTransfert = true;
            p.transfert = valeur.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        }
    }
    return p;
}

bool estLimite(const QString& ligne) {
    if (ligne.size() < 3 || !ligne.startsWith(QLatin1String("--"))) return false;
    for (const QChar c : ligne)
        if (c.isSpace()) return false;
    return true;
}

// The transfer encoding of the body part the message object took (the first plain or HTML part that is
// not an attachment), read from that part's own headers: what another part declares never counts.
// The top headers are one part; every other part's headers follow a boundary line.
Transfert transfertDuCorps(const QString& source, bool html) {
    const QStringList lignes = finsLF(source).split(QLatin1Char('\n'));
    const QString voulu = html ? QStringLiteral("text/html") : QStringLiteral("text/plain");
    bool premier = true;
    for (qsizetype i = 0; i < lignes.size();) {
        if (!premier && !estLimite(lignes[i])) {
            ++i;
            continue;
        }
        if (!premier) ++i;
        QStringList bloc;
        for (; i < lignes.size() && !lignes[i].isEmpty(); ++i)
            bloc.append(lignes[i]);
        const EnTetesPartie p = lireBloc(bloc);
        // A message without a type is plain text; a part after a boundary names its own.
        const bool texte = p.type == voulu || (premier && !html && p.type.isEmpty());
        premier = false;
        const bool jointe = p.disposition == QLatin1String("attachment") ||
                            (p.nomme && p.disposition != QLatin1String("inline"));
        if (!texte || jointe) continue;
        if (p.transfert == QLatin1String("base64")) return Transfert::Base64;
        if (p.transfert == QLatin1String("quoted-printable")) return Transfert::QuotedPrintable;
        return Transfert::Aucun;
    }
    return Transfert::Aucun;
}

// The charset a body part declares, when the list knows it; else the one its content-type field in the
// message text names.
decode::Encodage encodageDuCorps(const ContexteMessage& ctx, const QByteArray& declare, bool html,
                                 const platform::EmailMessage& m) {
    if (!declare.isEmpty()) {
        const qsizetype pos = decode::PositionCharset(ctx.EncodFich, QString::fromLatin1(declare.trimmed()));
        if (pos != -1) return ctx.EncodFich[pos];
    }
    return html ? decode::ChercheEncod(ctx.EncodFich, true, m.Source, QString())
                : decode::ChercheEncod(ctx.EncodFich, false, m.Source, m.RawSource);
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
    const Transfert tr = transfertDuCorps(m.Source, true);
    QString t =
        finsLF(lireCorps(m.htmlBytes(), m.htmlCharset(), encodageDuCorps(ctx, m.htmlCharset(), true, m)));
    if (tr == Transfert::Aucun) t = sansCoupuresDouces(t);
    // Markup decides the layout: the text's own line ends are not part of it.
    t.remove(QLatin1Char('\n'));
    t = decode::NettoieIso(t);
    t = decode::NettoieHtml(t, false, false);
    t = decode::ReferencesAlphanum(t);
    // Quoted-printable codes are decoded once: by the part's own decoding when it had one.
    return decode::DecodeTexte(ctx.Codes, t,
                               tr == Transfert::Aucun ? decode::kQpHtmlVersCar : decode::kHtmlVersCar);
}

QString corpsTexte(const platform::EmailMessage& m, const ContexteMessage& ctx) {
    if (m.plainTextBytes().isEmpty()) return {};
    const Transfert tr = transfertDuCorps(m.Source, false);
    QString t = finsLF(lireCorps(m.plainTextBytes(), m.plainTextCharset(),
                                 encodageDuCorps(ctx, m.plainTextCharset(), false, m)));
    // Base64 text is the sender's text exactly: codes and tags in it are meant as written.
    if (tr == Transfert::Base64) return t;
    if (tr == Transfert::Aucun) t = sansCoupuresDouces(t);
    t = decode::NettoieHtml(t, false, true);
    t = decode::NettoieIso(t);
    t = decode::ReferencesAlphanum(t);
    return decode::DecodeTexte(ctx.Codes, t,
                               tr == Transfert::Aucun ? decode::kQpHtmlVersCar : decode::kHtmlVersCar);
}

} // namespace

QString TexteTaille(qint64 octets, bool coupe) {
    const QString chiffres = QString::number(octets < 0 ? 0 : octets);
    QString groupes;
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) groupes += QLatin1Char(' ');
        groupes += chiffres[i];
    }
    return coupe ? QLatin1Char('>') + groupes : groupes;
}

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

QString NomsPiecesJointes(const QList<platform::EmailAttachment>& pieces) {
    QStringList noms;
    for (const platform::EmailAttachment& a : pieces) {
        QString nom = a.Name;
        nom.remove(QLatin1Char('\r'));
        nom.remove(QLatin1Char('\n'));
        nom.replace(QLatin1String(", "), QLatin1String(","));
        if (nom.trimmed().isEmpty()) nom = a.mimeType.isEmpty() ? QStringLiteral("?") : a.mimeType;
        noms.append(nom);
    }
    return noms.join(QLatin1String(", "));
}

MessageRecord CreerTabEmail(const QByteArray& reponseTop, int idServeur, quint64 compteId, int nbLignChargees,
                            const ContexteMessage& ctx) {
    MessageRecord r;
    r.ID = idServeur;
    r.CompteId = compteId;
    try {
        auto email =
            std::make_shared<const platform::EmailMessage>(platform::EmailMessage::parse(reponseTop));
        const platform::EmailMessage& m = *email;
        // Every value is worked out before the record is filled, so a failure leaves none half set.
        MessageRecord e = r;
        e.De = TexteExpediteur(m.From(), ctx.EncodFich, ctx.Codes);
        e.Objet = CreerSujet(m.Subject(), ctx.EncodFich, ctx.Codes);
        e.EmailTHtml = corpsHtml(m, ctx);
        e.EmailPText = corpsTexte(m, ctx);
        e.EmailDestA = TexteExpediteur(m.To(), ctx.EncodFich, ctx.Codes);
        e.EmailDestCC = TexteExpediteur(m.Cc(), ctx.EncodFich, ctx.Codes);
        e.EmailDate = Date_fd(ctx.Etat, m.Date());
        const qint64 octets = !m.sourceBytes.isEmpty() ? m.sourceBytes.size() : m.rawBytes.size();
        e.EmailTaille = TexteTaille(octets, NbLignesCorps(m.rawBytes) >= nbLignChargees);
        e.EmailPJ = NomsPiecesJointes(m.Attachments);
        e.EmailNo = std::move(email);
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
    state.Ui().SetSpamLabel(QString::number(state.NbSpam()) + Localisation::Txt_spam());
    state.Ui().SetSpamLabelHelpTag(QStringLiteral("? : ") + QString::number(state.NbInconnu()) + kEol +
                                   QStringLiteral("• : ") + QString::number(state.NbConnu()));
    return row;
}

} // namespace qm::fetch
