#include "util/fncts_sound.h"

#include "platform/Clock.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qm::Fncts {
namespace {

constexpr qint64 kTicksParUnite = 12; // one unit of the play counter decays per 12 ticks
constexpr int kMaxSons = 50;
constexpr qint64 kPenalite = 120; // a failed play delays the decay
constexpr int kChargementMaxMs = platform::Sound::kChargementMaxMs;

// Runs timers, sockets and worker coroutines, but no user input, until done() or the time is up. No
// nested event loop: once the program has asked to quit one returns at once, and the wait would spin,
// heaping up timers, without running anything.
template <typename Done> void attendre(int ms, Done done) {
    QElapsedTimer elapsed;
    elapsed.start();
    if (done() || ms <= 0) return;
    QTimer reveil; // the wait below ends at least this often, to look at done() and the time
    reveil.start(qMin(20, ms));
    while (!done() && elapsed.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

// Copies, and sounds no one else holds, play on their own: they must live until they finish.
std::vector<std::shared_ptr<platform::Sound>>& copiesEnCours() {
    static std::vector<std::shared_ptr<platform::Sound>> v;
    static const bool vidageAuDepart = [] {
        // The audio objects must go before the application object does.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { v.clear(); });
        return true;
    }();
    Q_UNUSED(vidageAuDepart);
    return v;
}

void jouer(const std::shared_ptr<platform::Sound>& son, bool wait) {
    son->play();
    if (!wait) return;
    // A media file's length is known only once it has loaded: the wait for its end counts from then.
    QElapsedTimer depuis;
    depuis.start();
    qint64 debut = -1;
    auto fini = [&] {
        if (!son->isPlaying()) return true;
        if (son->isLoading()) return depuis.elapsed() >= kChargementMaxMs;
        if (debut < 0) debut = depuis.elapsed();
        const int longueur = son->durationMs() > 0 ? son->durationMs() : kChargementMaxMs;
        return depuis.elapsed() - debut >= longueur + 500;
    };
    attendre(std::numeric_limits<int>::max(), fini); // fini bounds it
}

} // namespace

EtatPlayT& EtatSons() {
    static EtatPlayT etat;
    return etat;
}

void Pause(quint16 ticks, bool) {
    if (ticks == 0) return;
    // Rounded up: a wait never ends early.
    const int ms = int((qint64(ticks) * 1000 + 59) / 60);
    attendre(ms, [] { return false; });
}

void BeepNbT(qint16 count) {
    if (count <= 0) return;
    platform::beep();
    // The later beeps come from timers, so the caller is not held while they sound.
    for (int i = 1; i < count; ++i)
        QTimer::singleShot(platform::ticksToMs(10) * i, QCoreApplication::instance(),
                           [] { platform::beep(); });
}

void PlayT(const std::shared_ptr<platform::Sound>& sound, bool wait) {
    EtatPlayT& etat = EtatSons();
    const qint64 now = platform::ticks();
    const qint64 decay =
        std::max<qint64>(0, qint64(std::floor(double(now - etat.dernierTick) / kTicksParUnite)));
    etat.compteur = qint16(std::max<qint64>(0, qint64(etat.compteur) - decay));
    if (etat.compteur >= kMaxSons) return;
    etat.dernierTick = platform::ticks();
    ++etat.compteur;
    if (!sound) return;

    auto& copies = copiesEnCours();
    copies.erase(std::remove_if(copies.begin(), copies.end(), [](const auto& s) { return !s->isPlaying(); }),
                 copies.end());
    try {
        if (sound->isPlaying()) {
            std::shared_ptr<platform::Sound> copie = sound->clone();
            if (!copie) {
                etat.dernierTick += kPenalite;
                return;
            }
            copies.push_back(copie);
            jouer(copie, wait);
        } else {
            jouer(sound, wait);
            // A user's file is opened for this play only: kept until it has finished.
            if (!wait && sound->isPlaying() && std::find(copies.begin(), copies.end(), sound) == copies.end())
                copies.push_back(sound);
        }
    } catch (...) {
        etat.dernierTick += kPenalite;
    }
}

} // namespace qm::Fncts
