#pragma once
// The application's encodings list and code table, built once per test program as the application builds
// them at start: what the fetch decodes messages with.

#include "decode/CodeTable.h"
#include "decode/Encodings.h"

#include <QList>

namespace qm::test {

const QList<decode::Encodage>& encodagesApplication();
const decode::CodeTable& codesApplication();

} // namespace qm::test
