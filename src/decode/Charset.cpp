#include "decode/Charset.h"

#include "platform/Unicode.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringView>
#include <algorithm>
#include <array>
#include <vector>

namespace qm::decode {
namespace {

const QString kCharset = QStringLiteral("charset=");

// What may stand between "charset=" and the name: quoted-printable text writes the equals sign "=3D".
const QString kPrefixes[] = {QStringLiteral("=3D\""), QStringLiteral("3D\""), QStringLiteral("=3D"),
                             QStringLiteral("3D"), QStringLiteral("\"")};

struct Marque {
    qsizetype debut = -1;
    qsizetype fin = -1;
};

// A content-type field of the given type; the field may be written in any case, with or without blanks
// after the colon, and folded onto a continuation line.
Marque chercherMarque(const QString& text, const QRegularExpression& re) {
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return {};
    return {m.capturedStart(), m.capturedEnd()};
}

const QRegularExpression& marqueHtml() {
    static const QRegularExpression re(QStringLiteral("content-type:(?:[ \\t]|(?:\\r\\n|\\r|\\n)(?=[ \\t]))*"
                                                      "text/html"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& marquePlain() {
    static const QRegularExpression re(QStringLiteral("content-type:(?:[ \\t]|(?:\\r\\n|\\r|\\n)(?=[ \\t]))*"
                                                      "text/plain"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool caractereDeNom(QChar c) {
    // Looked up for every character of a long header.
    static constexpr auto table = [] {
        std::array<bool, 128> t{};
        for (char16_t u = 0; u < 128; ++u)
            t[u] = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                   u == u'-' || u == u'_' || u == u'+' || u == u'.' || u == u':';
        return t;
    }();
    const char16_t u = c.unicode();
    return u < 128 && table[u];
}

// Two names of the same length equal but for the case of their ASCII letters: names are ASCII.
bool egalSansCasse(QStringView a, QStringView b) {
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < u'a' || (x | 0x20) > u'z')) return false;
    }
    return true;
}

// The word from pos to fin without the full stop or colon of the sentence or field around it.
QStringView sansPonctuation(QStringView text, qsizetype pos, qsizetype fin) {
    while (fin > pos && (text[fin - 1] == u'.' || text[fin - 1] == u':'))
        --fin;
    return text.mid(pos, fin - pos);
}

// The charset name that starts at pos: up to the first character no name holds, less that punctuation.
QStringView nomA(QStringView text, qsizetype pos) {
    qsizetype fin = pos;
    while (fin < text.size() && caractereDeNom(text[fin]))
        ++fin;
    return sansPonctuation(text, pos, fin);
}

Encodage encodageOuLatin1(const QList<Encodage>& encodFich, qsizetype position) {
    if (position < 0 || position >= encodFich.size()) return EncodageLatin1();
    return encodFich[position];
}

// The position of the charset parameter of the wanted part, or -1.
qsizetype parametreDeLaPartie(bool wantHtml, const QString& text) {
    const Marque h = chercherMarque(text, marqueHtml());
    const Marque p = chercherMarque(text, marquePlain());
    if (!wantHtml) {
        if (p.debut == -1) {
            const qsizetype c = text.indexOf(kCharset, 0, Qt::CaseInsensitive);
            // A parameter behind the HTML part's field is the HTML part's.
            return h.debut != -1 && h.debut < c ? -1 : c;
        }
        const qsizetype c = text.indexOf(kCharset, p.fin, Qt::CaseInsensitive);
        return p.fin < h.debut && h.debut < c ? -1 : c;
    }
    if (h.debut == -1) {
        // Without an HTML field the HTML part usually follows the plain one: its parameter comes second.
        const qsizetype c = text.indexOf(kCharset, 0, Qt::CaseInsensitive);
        if (c == -1) return -1;
        const qsizetype second = text.indexOf(kCharset, c + kCharset.size(), Qt::CaseInsensitive);
        return second != -1 ? second : c;
    }
    const qsizetype c = text.indexOf(kCharset, h.fin, Qt::CaseInsensitive);
    return h.fin < p.debut && p.debut < c ? -1 : c;
}

// The converter for bytes in enc. UTF-16 and UTF-32 without a byte-order mark are big-endian (RFC 2781),
// where the converter would take the machine's order; with a mark, the converter follows it.
const QByteArray& convertisseurPour(const QByteArray& octets, const Encodage& enc) {
    static const QByteArray utf16 = QByteArrayLiteral("UTF-16"), utf32 = QByteArrayLiteral("UTF-32");
    static const QByteArray utf16be = QByteArrayLiteral("UTF-16BE"), utf32be = QByteArrayLiteral("UTF-32BE");
    if (enc.Code == utf16) {
        const bool marque = octets.startsWith("\xFE\xFF") || octets.startsWith("\xFF\xFE");
        return marque ? enc.Convertisseur : utf16be;
    }
    if (enc.Code == utf32) {
        const bool marque = octets.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)) ||
                            octets.startsWith(QByteArrayView("\xFF\xFE\0\0", 4));
        return marque ? enc.Convertisseur : utf32be;
    }
    return enc.Convertisseur;
}

// The same search in a message's bytes, each byte the Latin-1 character it stands for. No Latin-1 letter
// outside ASCII folds to an ASCII one, so ASCII letters compared without case find what the text search
// finds in the same characters.

char minuscule(char c) {
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// motif (lower case) stands at pos, its letters in any case.
bool estALaPlace(QByteArrayView t, qsizetype pos, QByteArrayView motif) {
    if (pos < 0 || t.size() - pos < motif.size()) return false;
    for (qsizetype i = 0; i < motif.size(); ++i)
        if (minuscule(t[pos + i]) != motif[i]) return false;
    return true;
}

// The first place from depuis on where motif stands, -1 when none. Looked for by the byte at ancre, one
// that text seldom holds, which memchr finds fast in a message of megabytes: a sign like "=" is in every
// quoted-printable code of a header.
qsizetype chercherSansCasse(QByteArrayView t, QByteArrayView motif, qsizetype ancre, qsizetype depuis) {
    const qsizetype n = t.size();
    const char bas = motif[ancre];
    const char haut = bas >= 'a' && bas <= 'z' ? char(bas - 'a' + 'A') : bas;
    // The next place of each case of that byte, each looked for once across the text.
    qsizetype pBas = -1, pHaut = -1;
    const auto prochain = [&](qsizetype& p, char c, qsizetype e) {
        if (p < e) {
            p = t.indexOf(c, e);
            if (p < 0) p = n;
        }
        return p;
    };
    for (qsizetype e = depuis + ancre; e < n; ++e) {
        e = std::min(prochain(pBas, bas, e), prochain(pHaut, haut, e));
        if (e >= n) return -1;
        if (estALaPlace(t, e - ancre, motif)) return e - ancre;
    }
    return -1;
}

constexpr QByteArrayView kCharsetOctets = "charset=";
constexpr qsizetype kAncreCharset = 1; // its "h"

qsizetype chercherCharset(QByteArrayView t, qsizetype depuis) {
    return chercherSansCasse(t, kCharsetOctets, kAncreCharset, depuis);
}

// As chercherMarque: "content-type:", blanks and folds, then the type.
Marque chercherMarqueOctets(QByteArrayView t, QByteArrayView type) {
    const auto blanc = [&](qsizetype i) { return i < t.size() && (t[i] == ' ' || t[i] == '\t'); };
    constexpr QByteArrayView champ = "content-type:";
    // Found by its colon.
    for (qsizetype d = chercherSansCasse(t, champ, champ.size() - 1, 0); d != -1;
         d = chercherSansCasse(t, champ, champ.size() - 1, d + 1)) {
        qsizetype p = d + champ.size();
        for (;;) {
            if (blanc(p))
                ++p;
            else if (p + 1 < t.size() && t[p] == '\r' && t[p + 1] == '\n' && blanc(p + 2))
                p += 2;
            else if (p < t.size() && (t[p] == '\r' || t[p] == '\n') && blanc(p + 1))
                ++p;
            else
                break;
        }
        if (estALaPlace(t, p, type)) return {d, p + type.size()};
    }
    return {};
}

// As parametreDeLaPartie.
qsizetype parametreDeLaPartieOctets(bool wantHtml, QByteArrayView t) {
    const Marque h = chercherMarqueOctets(t, "text/html");
    const Marque p = chercherMarqueOctets(t, "text/plain");
    if (!wantHtml) {
        if (p.debut == -1) {
            const qsizetype c = chercherCharset(t, 0);
            return h.debut != -1 && h.debut < c ? -1 : c;
        }
        const qsizetype c = chercherCharset(t, p.fin);
        return p.fin < h.debut && h.debut < c ? -1 : c;
    }
    if (h.debut == -1) {
        const qsizetype c = chercherCharset(t, 0);
        if (c == -1) return -1;
        const qsizetype second = chercherCharset(t, c + kCharsetOctets.size());
        return second != -1 ? second : c;
    }
    const qsizetype c = chercherCharset(t, h.fin);
    return h.fin < p.debut && p.debut < c ? -1 : c;
}

} // namespace

Encodage ChercheEncod(const QList<Encodage>& encodFich, bool wantHtml, const QString& text,
                      const QString& fallbackText) {
    QStringView travail = text;
    qsizetype c = parametreDeLaPartie(wantHtml, text);
    if (c == -1) {
        travail = fallbackText;
        c = fallbackText.indexOf(kCharset, 0, Qt::CaseInsensitive);
    }
    if (c == -1) return EncodageLatin1();

    qsizetype v = c + kCharset.size();
    for (const QString& prefix : kPrefixes) {
        if (travail.mid(v).startsWith(prefix, Qt::CaseInsensitive)) {
            v += prefix.size();
            break;
        }
    }
    // charset='utf-8' and a blank before the name are common enough in HTML to be read too.
    while (v < travail.size() && (travail[v] == u'\'' || travail[v] == u'"' || travail[v] == u' ' ||
                                  travail[v] == u'\t' || travail[v] == u'\r' || travail[v] == u'\n'))
        ++v;
    return encodageOuLatin1(encodFich, PositionCharset(encodFich, nomA(travail, v)));
}

Encodage ChercheEncodOctets(const QList<Encodage>& encodFich, bool wantHtml, QByteArrayView text,
                            QByteArrayView fallbackText) {
    QByteArrayView travail = text;
    qsizetype c = parametreDeLaPartieOctets(wantHtml, text);
    if (c == -1) {
        travail = fallbackText;
        c = chercherCharset(fallbackText, 0);
    }
    if (c == -1) return EncodageLatin1();

    qsizetype v = c + kCharsetOctets.size();
    for (const QByteArrayView prefix : {"=3d\"", "3d\"", "=3d", "3d", "\""}) {
        if (estALaPlace(travail, v, prefix)) {
            v += prefix.size();
            break;
        }
    }
    while (v < travail.size() && (travail[v] == '\'' || travail[v] == '"' || travail[v] == ' ' ||
                                  travail[v] == '\t' || travail[v] == '\r' || travail[v] == '\n'))
        ++v;
    qsizetype fin = v;
    while (fin < travail.size() && caractereDeNom(QChar(uchar(travail[fin]))))
        ++fin;
    // Name characters are ASCII: the name is the same as text.
    const QString nom = QString::fromLatin1(travail.sliced(v, fin - v));
    return encodageOuLatin1(encodFich, PositionCharset(encodFich, nomA(nom, 0)));
}

Encodage CherchEncod2(const QList<Encodage>& encodFich, QStringView text) {
    // Encoded words name their charset in a fixed place; an optional language follows a star.
    static const QRegularExpression motCode(
        QStringLiteral("=\\?([A-Za-z0-9_+.:-]+)(?:\\*[^?]*)?\\?[BbQq]\\?"));
    QStringView inconnu; // a long text repeats the same unknown name; the converter library is asked once
    // Without "=?" there is no encoded word, and the expression need not go over a long text.
    const bool ouverture = platform::ChercherPaire(text, u'=', u'?', 0) != -1;
    for (auto it = ouverture ? motCode.globalMatch(text) : QRegularExpressionMatchIterator(); it.hasNext();) {
        const QStringView nom = it.next().capturedView(1);
        if (!inconnu.isNull() && nom == inconnu) continue;
        const qsizetype pos = PositionCharset(encodFich, nom);
        if (pos != -1) return encodFich[pos];
        inconnu = nom;
    }

    // The names the text could stand for, by length: each word of the text is compared with those of
    // its length only. List order decides when the text names several charsets.
    std::vector<std::vector<qsizetype>> parLongueur;
    for (qsizetype i = 0; i < encodFich.size(); ++i) {
        const Encodage& e = encodFich[i];
        if (!e.utilisable() || e.InternetName.isEmpty()) continue;
        const size_t n = size_t(e.InternetName.size());
        if (parLongueur.size() <= n) parLongueur.resize(n + 1);
        parLongueur[n].push_back(i);
    }
    qsizetype plusCourt = 0;
    while (size_t(plusCourt) < parLongueur.size() && parLongueur[size_t(plusCourt)].empty())
        ++plusCourt;
    qsizetype meilleur = -1;
    for (qsizetype i = 0; i < text.size();) {
        if (!caractereDeNom(text[i])) {
            ++i;
            continue;
        }
        qsizetype fin = i;
        while (fin < text.size() && caractereDeNom(text[fin]))
            ++fin;
        const qsizetype debut = i;
        i = fin;
        // Shorter than every name, the word names none.
        if (fin - debut < plusCourt) continue;
        const QStringView mot = sansPonctuation(text, debut, fin);
        if (mot.isEmpty() || size_t(mot.size()) >= parLongueur.size()) continue;
        for (const qsizetype pos : parLongueur[size_t(mot.size())]) {
            if (meilleur != -1 && pos >= meilleur) break;
            if (egalSansCasse(mot, encodFich[pos].InternetName)) meilleur = pos;
        }
    }
    return meilleur != -1 ? encodFich[meilleur] : EncodageLatin1();
}

QString LireOctets(const QByteArray& octets, const Encodage& enc) {
    return LecteurOctets().lire(octets, enc);
}

QString LecteurOctets::lire(const QByteArray& octets, const Encodage& enc) {
    const bool huitBits = std::any_of(octets.begin(), octets.end(), [](char c) { return uchar(c) > 0x7F; });
    if (huitBits && enc.Code == QByteArrayLiteral("US-ASCII")) return QString::fromLatin1(octets);
    const QByteArray& convertisseur = convertisseurPour(octets, enc);
    QStringDecoder* decodeur = nullptr;
    for (Ouvert& o : m_ouverts) {
        if (o.convertisseur == convertisseur) {
            decodeur = &o.decodeur;
            decodeur->resetState();
            break;
        }
    }
    if (!decodeur) {
        constexpr size_t kGardes = 4;
        Ouvert ouvert{convertisseur, QStringDecoder(convertisseur.constData())};
        if (m_ouverts.size() < kGardes) {
            m_ouverts.push_back(std::move(ouvert));
            decodeur = &m_ouverts.back().decodeur;
        } else {
            m_ouverts[m_prochain] = std::move(ouvert);
            decodeur = &m_ouverts[m_prochain].decodeur;
            m_prochain = (m_prochain + 1) % kGardes;
        }
    }
    if (!decodeur->isValid()) return QString::fromLatin1(octets);
    return platform::SansSurrogateIsole(decodeur->decode(octets));
}

QString LecteurOctets::lireNonDeclares(const QByteArray& octets, const Encodage& enc) {
    const bool huitBits = std::any_of(octets.begin(), octets.end(), [](char c) { return uchar(c) > 0x7F; });
    if (huitBits) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texte = utf8.decode(octets);
        if (!utf8.hasError()) return texte;
    }
    return lire(octets, enc);
}

QString LireOctetsNonDeclares(const QByteArray& octets, const Encodage& enc) {
    return LecteurOctets().lireNonDeclares(octets, enc);
}

} // namespace qm::decode
