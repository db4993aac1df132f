#pragma once
// What the memory benchmarks draw their mailboxes with: a repeatable sequence (each run sets its seed),
// lines of prose, quoted-printable.

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>

namespace qm::test::tirages {

inline quint32 g_seed = 7;

inline quint32 rnd(quint32 n) {
    g_seed = g_seed * 1103515245u + 12345u;
    return (g_seed >> 8) % n;
}

inline QByteArray nb(qint64 n) {
    return QByteArray::number(n);
}

// A line of prose, 6 to 12 of the words given, ended by a full stop.
template <std::size_t N> QByteArray phrase(const char* const (&mots)[N]) {
    QByteArray l;
    const int nbMots = 6 + int(rnd(7));
    for (int i = 0; i < nbMots; ++i) {
        if (i) l += ' ';
        l += mots[rnd(N)];
    }
    return l + '.';
}

// UTF-8 text as quoted-printable: 8-bit bytes and '=' coded, lines left as they are.
inline QByteArray qp(const QByteArray& utf8) {
    QByteArray out;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || c == '=')
            out += '=' + QByteArray::number(u, 16).toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace qm::test::tirages
