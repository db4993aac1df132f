#pragma once
// Finds which words of the two lists occur in a text, letter case ignored, in one pass over the text
// whatever the number of words.

#include <QString>
#include <QStringList>
#include <QStringView>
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

    // The lists it was built from (to tell whether it is still current).
    const QStringList& block() const { return m_block; }
    const QStringList& pass() const { return m_pass; }

private:
    QStringList m_block;
    QStringList m_pass;
    std::vector<quint16> m_symbol; // UTF-16 unit -> symbol of its folded form (0: in no word)
    int m_symbols = 1;
    std::vector<qint32> m_next;     // state * m_symbols + symbol -> state
    std::vector<qint32> m_outBlock; // per state: lowest block index ending here or at a suffix
    std::vector<qint32> m_outPass;
};

} // namespace qm::filter
