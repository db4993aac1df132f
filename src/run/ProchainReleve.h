#pragma once
// The time of the next automatic fetch, as the idle status line shows it.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qm::run {

// now plus the period (in whole seconds), its time alone: a period of at most 999 minutes ends within a
// day, so a time earlier than now is tomorrow's.
QString DateProchainReleve(const QDateTime& now, int periodMs, const QLocale& locale = QLocale());

} // namespace qm::run
