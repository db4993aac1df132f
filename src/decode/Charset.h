#pragma once
// Which encoding a fetched message's texts are to be read in. Both functions always answer: when the
// text names no usable encoding of the list, the answer is ISO 8859-1.

#include "decode/Encodings.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <vector>

namespace qm::decode {

// The encoding that text declares for its HTML part (wantHtml) or its plain-text part, from the
// "charset=" parameter that belongs to that part's content type; fallbackText is searched only when
// text has no such parameter for the part.
Encodage ChercheEncod(const QList<Encodage>& encodFich, bool wantHtml, const QString& text,
                      const QString& fallbackText);
// The same in a message's bytes, each byte the Latin-1 character it stands for: the answer ChercheEncod
// gives for QString::fromLatin1 of both, without making a text of a message of megabytes.
Encodage ChercheEncodOctets(const QList<Encodage>& encodFich, bool wantHtml, QByteArrayView text,
                            QByteArrayView fallbackText);

// The encoding that a header value, a sender text or an encoded word names: the charset of its first
// encoded word when there is one, else the first entry of the list whose internet name stands in the
// text as a whole word.
Encodage CherchEncod2(const QList<Encodage>& encodFich, QStringView text);

// Bytes of a fetched message's text read in enc. A name without a converter here reads as ISO 8859-1,
// and so do bytes over 127 labelled US-ASCII: such a label says nothing of them (it is what many
// mailers write for any 8-bit text), and read as ASCII every one of them would be lost. A surrogate
// that is not half of a pair (UTF-16, UTF-32) comes out as U+FFFD. UTF-16 and UTF-32 without a
// byte-order mark are big-endian.
QString LireOctets(const QByteArray& octets, const Encodage& enc);
// Reads bytes as LireOctets does, keeping the converters it opened for the next reads (each starts
// afresh): a header of many encoded words that alternate between charsets opens each converter once.
class LecteurOctets {
public:
    QString lire(const QByteArray& octets, const Encodage& enc);
    // As LireOctetsNonDeclares.
    QString lireNonDeclares(const QByteArray& octets, const Encodage& enc);

private:
    struct Ouvert {
        QByteArray convertisseur;
        QStringDecoder decodeur;
    };
    std::vector<Ouvert> m_ouverts;
    size_t m_prochain = 0;
};

// Bytes whose charset nobody declared: 8-bit bytes that form valid UTF-8 are UTF-8 (what mailers send
// today, raw in headers too); anything else reads in the fallback enc.
QString LireOctetsNonDeclares(const QByteArray& octets, const Encodage& enc);

} // namespace qm::decode
