/*
 * Maps the dot's colour code straight to a Verdict picture. Any tab but 0 gives an empty paint,
 * and an unknown code gives the internal-error text and no picture.
 */
#include "run/PtitRond.h"

#include "store/MessageRecord.h"
#include "util/fncts_dialogs.h"

namespace qm::run {

PeintureRond PeindrePtitRond(int tab, int code) {
    PeintureRond p;
    if (tab != 0) return p;
    switch (code) {
    case int(Verdict::Spam):
    case int(Verdict::Inco):
    case int(Verdict::Connu):
        p.image = Verdict(code);
        break;
    default:
        p.erreur = Fncts::TexteErreurInterne(
            {QStringLiteral("CoulPtitRond Which Color? PtitRond = ") + QString::number(code)});
        break;
    }
    return p;
}

} // namespace qm::run
