/*
 * Gives the next fetch's time: now plus the period cut to whole seconds, shown as a short time.
 */
#include "run/ProchainReleve.h"

namespace qm::run {

QString DateProchainReleve(const QDateTime& now, int periodMs, const QLocale& locale) {
    return locale.toString(now.addSecs(periodMs / 1000).time(), QLocale::ShortFormat);
}

} // namespace qm::run
