#pragma once
// The scripted stream under its POP3 name, for the POP3 tests.

#include "platform/Pop3Socket.h"
#include "support/FluxFaux.h"

namespace qm::test {

using Pop3FluxFaux = FluxFaux;

} // namespace qm::test
