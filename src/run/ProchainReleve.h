#pragma once
// The time of the next automatic fetch, as the idle status line shows it.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qm::run {

// now plus the period (in whole seconds), with its day: a period of up to 999 minutes may end tomorrow.
QString DateProchainReleve(const QDateTime& now, int periodMs, const QLocale& locale = QLocale());

} // namespace qm::run
