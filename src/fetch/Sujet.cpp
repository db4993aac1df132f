#include "fetch/Sujet.h"

#include "decode/Charset.h"
#include "decode/Translator.h"
#include "platform/Unicode.h"
#include "texts/Localisation.h"

#include <QByteArray>
#include <algorithm>
#include <optional>

namespace qm::fetch {

namespace {

// Longer than any real charset name; a longer one is not an encoded word.
constexpr qsizetype kMaxNomCharset = 100;

bool hex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

int valeurHex(QChar c) {
    const char16_t u = c.unicode();
    return u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
}

void decoderQ(QStringView texte, QByteArray& out) {
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c == QLatin1Char('_')) {
            out.append(' ');
        } else if (c == QLatin1Char('=') && i + 2 < texte.size() && hex(texte[i + 1]) && hex(texte[i + 2])) {
            out.append(char(valeurHex(texte[i + 1]) * 16 + valeurHex(texte[i + 2])));
            i += 2;
        } else {
            out.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
        }
    }
}

// The charsets of the last encoded words: a long header names the same few again and again, and an
// unknown name costs a look in the converter library each time.
class Charsets {
public:
    explicit Charsets(const QList<decode::Encodage>& encodFich) : m_encodFich(encodFich) {}

    const decode::Encodage& pour(QStringView nom) {
        for (const Vu& v : m_vus)
            if (v.enc && v.nom == nom) return *v.enc;
        const qsizetype pos = decode::PositionCharset(m_encodFich, nom);
        const decode::Encodage& enc = pos != -1 ? m_encodFich[pos] : decode::EncodageLatin1();
        m_vus[m_prochain] = {nom, &enc};
        m_prochain = (m_prochain + 1) % std::size(m_vus);
        return enc;
    }

private:
    struct Vu {
        QStringView nom;
        const decode::Encodage* enc = nullptr;
    };
    const QList<decode::Encodage>& m_encodFich;
    Vu m_vus[4];
    size_t m_prochain = 0;
};

struct MotCode {
    qsizetype fin = 0; // just after its "?="
    bool base64 = false;
    QStringView texte; // between the letter's "?" and "?="
    const decode::Encodage* enc = nullptr;
};

// The encoded word that starts at p ("=?"); nothing when it is not well formed.
std::optional<MotCode> motCode(QStringView raw, qsizetype p, Charsets& charsets) {
    const qsizetype q1 = platform::ChercherCar(raw, u'?', p + 2);
    if (q1 == -1 || q1 == p + 2 || q1 - p - 2 > kMaxNomCharset || q1 + 2 >= raw.size()) return std::nullopt;
    QStringView charset = raw.mid(p + 2, q1 - p - 2);
    for (const QChar c : charset)
        if (c.isSpace()) return std::nullopt;
    const char16_t lettre = raw[q1 + 1].unicode() & ~char16_t(0x20); // B or Q in either case
    if ((lettre != u'B' && lettre != u'Q') || raw[q1 + 2] != QLatin1Char('?')) return std::nullopt;
    const qsizetype q2 = platform::ChercherCar(raw, u'?', q1 + 3);
    if (q2 == -1 || q2 + 1 >= raw.size() || raw[q2 + 1] != QLatin1Char('=')) return std::nullopt;

    MotCode m;
    m.base64 = lettre == u'B';
    m.texte = raw.mid(q1 + 3, q2 - q1 - 3);
    if (m.base64) {
        for (const QChar c : m.texte)
            if (c.unicode() > 0x7F) return std::nullopt;
    }
    // RFC 2231 lets a language follow the charset after a star.
    const qsizetype etoile = charset.indexOf(QLatin1Char('*'));
    if (etoile != -1) charset = charset.left(etoile);
    m.enc = &charsets.pour(charset);
    m.fin = q2 + 2;
    return m;
}

bool blanc(QStringView texte) {
    for (const QChar c : texte)
        if (!c.isSpace()) return false;
    return true;
}

// Whether enc reads the printable ASCII bytes as themselves. Header text is ASCII-based: an encoding
// that is not (UTF-16, UTF-32, EBCDIC) turns it into other characters, a blocked word included.
bool litAscii(const decode::Encodage& enc, decode::LecteurOctets& lecteur) {
    static const QByteArray kAscii = [] {
        QByteArray a;
        for (char c = 0x20; c < 0x7F; ++c)
            a.append(c);
        return a;
    }();
    return lecteur.lire(kAscii, enc) == QLatin1String(kAscii);
}

// Plain text outside any encoded word is the header's own bytes, never read in the charset of a word
// beside it. It is taken as it is when it is ASCII, or already beyond Latin-1.
bool telQuel(QStringView texte) {
    const bool octets = std::all_of(texte.begin(), texte.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    const bool ascii = std::all_of(texte.begin(), texte.end(), [](QChar c) { return c.unicode() <= 0x7F; });
    return ascii || !octets;
}

// Else its 8-bit bytes are UTF-8 when they form it, and when they do not, they read in this charset: the
// one the text names (ISO 8859-1 when it names none, or one that would not keep its ASCII).
decode::Encodage charsetPlain(QStringView texte, const QList<decode::Encodage>& encodFich,
                              decode::LecteurOctets& lecteur) {
    decode::Encodage enc = decode::CherchEncod2(encodFich, texte);
    if (enc.Code != decode::EncodageLatin1().Code && !litAscii(enc, lecteur)) enc = decode::EncodageLatin1();
    return enc;
}

QString lireOctets(const QByteArray& bytes, const decode::Encodage& enc, decode::LecteurOctets& lecteur) {
    QString lu = lecteur.lireNonDeclares(bytes, enc);
    // Every unit is a byte here: the text as it was.
    if (lu.isEmpty()) lu = QString::fromLatin1(bytes);
    return lu;
}

// Then the character table. Each step takes the text over and rewrites it where it stands when nobody
// else holds it.
QString parTable(QString lu, const decode::CodeTable& codes) {
    lu = decode::ReferencesAlphanum(std::move(lu));
    return decode::DecodeTexte(codes, std::move(lu), decode::kQpHtmlVersCar);
}

// A piece of plain text between encoded words: read from the value, which stays as it is.
QString textePlain(QStringView texte, const QList<decode::Encodage>& encodFich,
                   const decode::CodeTable& codes, decode::LecteurOctets& lecteur) {
    QString lu;
    if (telQuel(texte)) {
        lu = texte.toString();
    } else {
        const decode::Encodage enc = charsetPlain(texte, encodFich, lecteur);
        lu = lireOctets(texte.toLatin1(), enc, lecteur);
    }
    return parTable(std::move(lu), codes);
}

// The whole value as plain text: taken over, and let go as soon as its bytes are read, so that a long
// header is never held twice. Taken as it is, it is not copied at all.
QString valeurPlain(QString valeur, const QList<decode::Encodage>& encodFich, const decode::CodeTable& codes,
                    decode::LecteurOctets& lecteur) {
    if (!telQuel(valeur)) {
        const decode::Encodage enc = charsetPlain(valeur, encodFich, lecteur);
        // Copied out rather than converted where it stands, which would keep the text's whole buffer
        // for the bytes; the text is let go before they are read.
        const QByteArray bytes = valeur.toLatin1();
        valeur = QString();
        valeur = lireOctets(bytes, enc, lecteur);
    }
    return parTable(std::move(valeur), codes);
}

} // namespace

// One pass over the value: each piece is decoded as it is met and appended to the result, so a long
// value of many pieces costs little more than its own size.
QString DecoderMotsCodes(QString raw, const QList<decode::Encodage>& encodFich,
                         const decode::CodeTable& codes) {
    QString result;
    decode::LecteurOctets lecteur;
    bool apresMot = false; // an encoded word came before
    {
        // Every view into raw lives in this block: raw is taken over only after it.
        const QStringView vue(raw);
        Charsets charsets(encodFich);
        QByteArray attente; // bytes of following encoded words of one charset, decoded together
        const decode::Encodage* encAttente = nullptr;
        const auto vider = [&] {
            if (encAttente) result += lecteur.lire(attente, *encAttente);
            attente.resize(0);
            encAttente = nullptr;
        };
        const auto texte = [&](QStringView t) {
            vider();
            result += textePlain(t, encodFich, codes, lecteur);
        };

        qsizetype debutTexte = 0;
        for (qsizetype p = platform::ChercherPaire(vue, u'=', u'?', 0); p != -1;) {
            const std::optional<MotCode> m = motCode(vue, p, charsets);
            QByteArray::FromBase64Result base64;
            bool bienForme = m.has_value();
            if (m && m->base64) {
                base64 = QByteArray::fromBase64Encoding(m->texte.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
                bienForme = bool(base64);
            }
            if (!bienForme) {
                p = platform::ChercherPaire(vue, u'=', u'?', p + 2);
                continue;
            }
            // Blanks between two encoded words are not part of the text.
            if (p > debutTexte) {
                const QStringView t = vue.mid(debutTexte, p - debutTexte);
                if (!apresMot || !blanc(t)) texte(t);
            }
            if (encAttente && encAttente->Code != m->enc->Code) vider();
            if (!encAttente) encAttente = m->enc;
            if (m->base64)
                attente += *base64;
            else
                decoderQ(m->texte, attente);
            apresMot = true;
            debutTexte = m->fin;
            p = platform::ChercherPaire(vue, u'=', u'?', debutTexte);
        }
        if (apresMot && debutTexte < vue.size()) texte(vue.mid(debutTexte));
        vider();
    }
    // Not one encoded word: the whole value is plain text.
    if (!apresMot && !raw.isEmpty()) result = valeurPlain(std::move(raw), encodFich, codes, lecteur);
    return result;
}

QString CreerSujet(QString rawSubject, const QList<decode::Encodage>& encodFich,
                   const decode::CodeTable& codes) {
    const QString sujet = DecoderMotsCodes(std::move(rawSubject), encodFich, codes);
    return sujet.isEmpty() ? Localisation::Txt_AucunObj() : sujet;
}

QString TexteExpediteur(QString rawFrom, const QList<decode::Encodage>& encodFich,
                        const decode::CodeTable& codes) {
    QString texte = DecoderMotsCodes(std::move(rawFrom), encodFich, codes);
    texte.remove(QLatin1Char('\r'));
    texte.remove(QLatin1Char('\n'));
    return texte;
}

} // namespace qm::fetch
