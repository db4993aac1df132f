#pragma once
// Lists of e-mail addresses held as comma-separated text.

#include <QString>

namespace qm::Fncts {

// Separators brought to single commas (" , " when spaced), ends trimmed.
QString SepEmailsVirg(const QString& list, bool spaced);
// Every "label <address>" item replaced by its bare address; other items and separators unchanged.
QString SupLabelEmail(const QString& list);
// True when the list holds at least one item and every item is a well-formed address.
bool ValidEmails(const QString& list);

} // namespace qm::Fncts
