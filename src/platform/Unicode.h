#pragma once
// Text decoded from outside bytes (mail, headers, files in a chosen encoding). Some decoders (UTF-16,
// UTF-32, UTF-7) hand on a surrogate that is not half of a pair: it stands for no character, and no
// encoding can write it back, so a text holding one could never be saved.

#include <QString>

namespace qm::platform {

// The text with every surrogate that is not half of a pair replaced by U+FFFD; pairs stay.
QString SansSurrogateIsole(QString texte);

} // namespace qm::platform
