#include "fetch/Sujet.h"

#include "decode/Charset.h"
#include "decode/Translator.h"
#include "texts/Localisation.h"

#include <QByteArray>
#include <algorithm>
#include <optional>

namespace qm::fetch {

namespace {

// Longer than any real charset name; a longer one is not an encoded word.
constexpr qsizetype kMaxNomCharset = 100;

struct Morceau {
    bool code = false;    // an encoded word
    QByteArray octets;    // encoded word: its decoded bytes
    decode::Encodage enc; // encoded word: its charset
    QString texte;        // plain text as written
};

bool hex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QByteArray decoderQ(QStringView texte) {
    QByteArray out;
    out.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c == QLatin1Char('_')) {
            out.append(' ');
        } else if (c == QLatin1Char('=') && i + 2 < texte.size() && hex(texte[i + 1]) && hex(texte[i + 2])) {
            out.append(char(texte.mid(i + 1, 2).toUInt(nullptr, 16)));
            i += 2;
        } else {
            out.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
        }
    }
    return out;
}

// The encoded word that starts at p ("=?"), and where it ends; nothing when it is not well formed.
std::optional<Morceau> motCode(const QString& raw, qsizetype p, const QList<decode::Encodage>& encodFich,
                               qsizetype& fin) {
    const qsizetype q1 = raw.indexOf(QLatin1Char('?'), p + 2);
    if (q1 == -1 || q1 == p + 2 || q1 - p - 2 > kMaxNomCharset || q1 + 2 >= raw.size()) return std::nullopt;
    QStringView charset = QStringView(raw).mid(p + 2, q1 - p - 2);
    for (const QChar c : charset)
        if (c.isSpace()) return std::nullopt;
    const QChar lettre = raw[q1 + 1].toUpper();
    if ((lettre != QLatin1Char('B') && lettre != QLatin1Char('Q')) || raw[q1 + 2] != QLatin1Char('?'))
        return std::nullopt;
    const qsizetype q2 = raw.indexOf(QLatin1Char('?'), q1 + 3);
    if (q2 == -1 || q2 + 1 >= raw.size() || raw[q2 + 1] != QLatin1Char('=')) return std::nullopt;
    const QStringView texte = QStringView(raw).mid(q1 + 3, q2 - q1 - 3);

    Morceau m;
    m.code = true;
    if (lettre == QLatin1Char('B')) {
        for (const QChar c : texte)
            if (c.unicode() > 0x7F) return std::nullopt;
        auto res = QByteArray::fromBase64Encoding(texte.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!res) return std::nullopt;
        m.octets = *res;
    } else {
        m.octets = decoderQ(texte);
    }
    // RFC 2231 lets a language follow the charset after a star.
    const qsizetype etoile = charset.indexOf(QLatin1Char('*'));
    if (etoile != -1) charset = charset.left(etoile);
    const qsizetype pos = decode::PositionCharset(encodFich, charset);
    m.enc = pos != -1 ? encodFich[pos] : decode::EncodageLatin1();
    fin = q2 + 2;
    return m;
}

QList<Morceau> couper(const QString& raw, const QList<decode::Encodage>& encodFich) {
    QList<Morceau> morceaux;
    qsizetype debutTexte = 0;
    for (qsizetype p = raw.indexOf(QLatin1String("=?")); p != -1;) {
        qsizetype fin = 0;
        std::optional<Morceau> m = motCode(raw, p, encodFich, fin);
        if (!m) {
            p = raw.indexOf(QLatin1String("=?"), p + 2);
            continue;
        }
        if (p > debutTexte) {
            Morceau t;
            t.texte = raw.mid(debutTexte, p - debutTexte);
            morceaux.append(t);
        }
        morceaux.append(*m);
        debutTexte = fin;
        p = raw.indexOf(QLatin1String("=?"), fin);
    }
    if (debutTexte < raw.size()) {
        Morceau t;
        t.texte = raw.mid(debutTexte);
        morceaux.append(t);
    }
    return morceaux;
}

bool blanc(const QString& texte) {
    for (const QChar c : texte)
        if (!c.isSpace()) return false;
    return true;
}

// Plain text: its bytes read in enc (raw UTF-8 as such when no encoded word named a charset before it),
// then the character table.
QString textePlain(const QString& texte, const decode::Encodage& enc, bool encNomme,
                   const decode::CodeTable& codes) {
    QString lu = texte;
    const bool octets = std::all_of(texte.begin(), texte.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (octets) {
        const QString relu = encNomme ? decode::LireOctets(texte.toLatin1(), enc)
                                      : decode::LireOctetsNonDeclares(texte.toLatin1(), enc);
        if (!relu.isEmpty()) lu = relu;
    }
    return decode::DecodeTexte(codes, decode::ReferencesAlphanum(lu), decode::kQpHtmlVersCar);
}

} // namespace

QString DecoderMotsCodes(const QString& raw, const QList<decode::Encodage>& encodFich,
                         const decode::CodeTable& codes) {
    const QList<Morceau> morceaux = couper(raw, encodFich);
    QString result;
    QByteArray attente; // bytes of following encoded words of one charset, decoded together
    decode::Encodage encAttente;
    bool enAttente = false;
    const auto vider = [&] {
        if (enAttente) result += decode::LireOctets(attente, encAttente);
        attente.clear();
        enAttente = false;
    };

    std::optional<decode::Encodage> encPrecedent; // charset of the last encoded word
    for (qsizetype i = 0; i < morceaux.size(); ++i) {
        const Morceau& m = morceaux[i];
        if (m.code) {
            if (enAttente && encAttente.Code != m.enc.Code) vider();
            if (!enAttente) {
                encAttente = m.enc;
                enAttente = true;
            }
            attente += m.octets;
            encPrecedent = m.enc;
            continue;
        }
        // Blanks between two encoded words are not part of the text.
        const bool entreDeuxMots =
            i > 0 && morceaux[i - 1].code && i + 1 < morceaux.size() && morceaux[i + 1].code;
        if (entreDeuxMots && blanc(m.texte)) continue;
        vider();
        const decode::Encodage enc = encPrecedent ? *encPrecedent : decode::CherchEncod2(encodFich, m.texte);
        result += textePlain(m.texte, enc, encPrecedent.has_value(), codes);
    }
    vider();
    return result;
}

QString CreerSujet(const QString& rawSubject, const QList<decode::Encodage>& encodFich,
                   const decode::CodeTable& codes) {
    const QString sujet = DecoderMotsCodes(rawSubject, encodFich, codes);
    return sujet.isEmpty() ? Localisation::Txt_AucunObj() : sujet;
}

QString TexteExpediteur(const QString& rawFrom, const QList<decode::Encodage>& encodFich,
                        const decode::CodeTable& codes) {
    QString texte = DecoderMotsCodes(rawFrom, encodFich, codes);
    texte.remove(QLatin1Char('\r'));
    texte.remove(QLatin1Char('\n'));
    return texte;
}

} // namespace qm::fetch
