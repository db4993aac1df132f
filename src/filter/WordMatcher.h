#pragma once
// Finds which words of the two lists occur in a text, letter case ignored, in one pass over the text
// whatever the number of words.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <span>
#include <vector>

namespace qm::filter {

class WordMatcher {
public:
    // Blank words are left out: they never match.
    WordMatcher(const QStringList& block, const QStringList& pass);

    struct Found {
        int block = -1; // lowest index of a block word that occurs; -1 none
        int pass = -1;  // lowest index of a let-pass word that occurs; -1 none
    };
    Found find(QStringView text) const;
    // The pieces read one after another as one text, without joining them. With anyPass, the search
    // ends at the first let-pass word found, whatever its index: enough to tell a known message.
    Found find(std::initializer_list<QStringView> pieces, bool anyPass = false) const;
    Found find(std::span<const QStringView> pieces, bool anyPass = false) const;
    // The pieces, then a text given as its UTF-8 (valid, as a record keeps a body), read as one text
    // without making the text.
    Found findWithUtf8(std::span<const QStringView> pieces, QByteArrayView utf8, bool anyPass = false) const;

    // The lists it was built from (to tell whether it is still current).
    const QStringList& block() const { return m_block; }
    const QStringList& pass() const { return m_pass; }

private:
    struct Search;

    QStringList m_block;
    QStringList m_pass;
    std::vector<quint16> m_symbol; // UTF-16 unit -> symbol of its folded form (0: in no word)
    int m_symbols = 1;
    std::vector<qint32> m_next;       // row of a state (state * m_symbols) + symbol -> row of the next state,
                                      // negative when a word ends there
    std::vector<qint32> m_start;      // the start state's row on its own
    std::vector<qint32> m_startAscii; // where an ASCII unit goes from the start state
    std::vector<qint32> m_outBlock;   // per state: lowest block index ending here or at a suffix
    std::vector<qint32> m_outPass;
};

} // namespace qm::filter
