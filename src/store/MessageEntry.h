#pragma once
// What the current fetch keeps of one listed message. Entry i belongs to the row whose record number
// (column 1 of the message list) is i + 1.

#include <QDateTime>
#include <QString>
#include <memory>

namespace qm::platform {
class EmailMessage;
} // namespace qm::platform

namespace qm {

struct MessageEntry {
    std::shared_ptr<const platform::EmailMessage> EmailNo; // headers and first lines, as TOP gave them
    QString EmailTHtml;                                    // decoded HTML body
    QString EmailPText;                                    // decoded plain-text body
    QString EmailDestA;                                    // To header
    QString EmailDestCC;                                   // Cc header
    QString EmailTaille; // size as shown in the list (marked when TOP cut the message)
    QString EmailPJ;     // attachment names joined by ", "
    QDateTime EmailDate; // from the Date header; sorts the date column
};

} // namespace qm
