#pragma once
// The status dot: which picture it shows for its colour code, and on which tab.

#include <QString>
#include <optional>

namespace qm {
enum class Verdict : int;
}

namespace qm::run {

// What a paint of the dot does: draw the picture of verdict, draw nothing, or draw nothing and report
// the internal-error text.
struct PeintureRond {
    std::optional<Verdict> image;
    QString erreur;
};

// The dot is drawn only while the messages tab (0) is shown; a code outside 0 to 2 is reported at every
// paint, the dot staying empty.
PeintureRond PeindrePtitRond(int tab, int code);

} // namespace qm::run
