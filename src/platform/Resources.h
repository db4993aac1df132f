#pragma once
// Files installed with the program (tables, sounds, pictures), found by name.

#include <QString>

namespace qm::platform::Resources {

// The path of an installed file: beside the program in "resources", in the installed share folder,
// else in the source tree the program was built from. "" when there is none.
QString filePath(const QString& name);

} // namespace qm::platform::Resources
