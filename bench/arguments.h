#pragma once
// A benchmark's command line: every argument must be one it takes. One it does not take ends it with
// status 2, "could not run", never 1, which says a bound was missed.

#include <QString>
#include <QStringList>
#include <cstdio>

namespace qm::bench {

inline constexpr int kNePeutTourner = 2;

// Whether every argument after the program's name is one of `options` followed by its value, or one of
// `mots` alone. The first that is neither is told on stderr.
inline bool argumentsConnus(const QStringList& args, const QStringList& options,
                            const QStringList& mots = {}) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (options.contains(args[i]) && i + 1 < args.size()) {
            ++i;
            continue;
        }
        if (mots.contains(args[i])) continue;
        std::fprintf(stderr, "%s: unknown argument \"%s\"\n", qPrintable(args.value(0)), qPrintable(args[i]));
        return false;
    }
    return true;
}

} // namespace qm::bench
