/*
 * Makes the start and quit decisions that need no window. The close request's case comes from a
 * few flags, tested in a fixed order. The file also builds a rectangle's preference text and runs
 * the small-screen and once-a-day update tests.
 */
#include "run/Fermeture.h"

#include <cmath>

namespace qm::run {

Fermeture DeciderFermeture(const EtatFermeture& e) {
    if (e.DrapOkQuit) return e.appQuitting ? Fermeture::Fermer : Fermeture::ErreurEtFermer;
    if (e.appQuitting) return Fermeture::ArmerQuit;
    // Before start-up completed a close always ends the program: a prompt left open never leaves it
    // running hidden.
    if (e.PasQuitQdClose && !e.DrapTimerFVM && e.AinitProg) return Fermeture::Cacher;
    // Reached only when no save ran, no quit is under way and the window is not hidden: a busy
    // interface (DrapMenu false) beeps, an idle one saves and quits.
    if (!e.DrapMenu) return Fermeture::Bip;
    return Fermeture::SauverEtQuitter;
}

QString TexteBornes(const QRect& bounds) {
    if (bounds.isNull()) return QString();
    return QStringLiteral("%1,%2,%3,%4")
        .arg(bounds.x())
        .arg(bounds.y())
        .arg(bounds.width())
        .arg(bounds.height());
}

bool EcranTropPetit(const QSize& screen, const QSize& minimum) {
    return screen.width() - 60 < minimum.width() || screen.height() - 60 < minimum.height();
}

bool VerifMaJDuJour(bool autoCheck, const QDateTime& dateDuJour, const QDateTime& dateDerLaunch) {
    if (!autoCheck || !dateDuJour.isValid() || !dateDerLaunch.isValid()) return false;
    // Whole days since the epoch in UTC: a last launch at 23:59 and a start at 00:01 the next day
    // give days that differ by 1, so the check runs.
    const auto jour = [](const QDateTime& d) { return std::floor(double(d.toSecsSinceEpoch()) / 86400.0); };
    return jour(dateDuJour) - jour(dateDerLaunch) > 0;
}

} // namespace qm::run
