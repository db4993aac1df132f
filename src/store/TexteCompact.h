#pragma once
// A long text a record keeps for the whole run (a message's decoded body), held in the fewest bytes: as
// UTF-8 when that is smaller than the text itself, so a body in ASCII or a European language costs about
// a byte a character, not two; as it is otherwise (Asian scripts, or a text UTF-8 cannot give back
// exactly). Read back whole, the same text as was given.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qm {

class TexteCompact {
public:
    TexteCompact() = default;
    // Implicit, so a record's field takes a text as a QString field did.
    TexteCompact(const QString& texte);

    // The text as it was given (a new string when it is kept as UTF-8).
    QString texte() const;
    operator QString() const { return texte(); }
    bool isEmpty() const { return m_utf8.isEmpty() && m_texte.isEmpty(); }
    // Read where it lies, without a copy: its UTF-8 when it is kept so, else its text (the other empty).
    QByteArrayView utf8() const { return m_utf8; }
    QStringView vue() const { return m_texte; }

    friend bool operator==(const TexteCompact& a, const TexteCompact& b) { return a.texte() == b.texte(); }
    friend bool operator==(const TexteCompact& a, const QString& b) { return a.texte() == b; }

private:
    QByteArray m_utf8; // the text as UTF-8; or
    QString m_texte;   // the text as it is
};

} // namespace qm
