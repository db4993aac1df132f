#pragma once
// STAND-IN, to be deleted when fetch/EnregistrementMessage.h lands: the call below is the one the fetch
// run makes to turn a TOP answer into a listed message. This minimal version keeps the server number,
// the account, the parsed message and its sender and subject, and gives the row its verdict.

#include <QByteArray>

namespace qm {
class MainState;
struct AccountRecord;
} // namespace qm

namespace qm::fetch {

// Lists the message of a TOP answer; returns its row. Never leaves a half-added row.
int AjouterMessage(MainState& state, const AccountRecord& compte, int id, const QByteArray& top, int lignes);

} // namespace qm::fetch
