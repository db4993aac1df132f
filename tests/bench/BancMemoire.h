#pragma once
// What the memory benchmarks share: what they draw their mailboxes with (a repeatable sequence, each run
// setting its seed; lines of prose; quoted-printable), and the process's memory as they read it.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>
#include <cstddef>
#include <malloc.h>
#include <unistd.h>

namespace qm::test::bancmemoire {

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

struct Memoire {
    qint64 tas = 0; // heap in use, every arena
    qint64 rss = 0; // resident size
};

// Read after giving back to the system what the heap holds free.
inline Memoire mesure() {
    malloc_trim(0);
    Memoire m;
    const struct mallinfo2 mi = mallinfo2();
    m.tas = qint64(mi.uordblks + mi.hblkhd);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> champs = statm.readAll().split(' ');
        m.rss = champs.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return m;
}

} // namespace qm::test::bancmemoire
