#pragma once
// What the program asks of its sound module: a library of its own, loaded at the first sound, so that
// the media libraries are read only by a process that plays one. The program and the module are both
// built from this header; a module built from another one answers no factory (kVersionModuleSon).

#include <QString>

namespace qm::platform::son {

inline constexpr int kVersionModuleSon = 1;
// The worker's watchdog (300 ticks): the longest a file may take to load.
inline constexpr int kChargementMaxMs = 5000;
// The factory the module offers: a Module for kVersionModuleSon, else nullptr.
inline constexpr char kNomFabrique[] = "qm_module_son";

// One sound file in one of the module's players.
class Lecteur {
public:
    virtual ~Lecteur() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void setVolume(int volume) = 0; // 0 to 100
    // Asked and still loading counts as playing.
    virtual bool isPlaying() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool isAccepted() const = 0;
    virtual int durationMs() const = 0;
};

class Module {
public:
    virtual bool haveAudioOutput() = 0;
    // The caller owns what these return. A WAV file as a sound effect (only where there is an audio
    // device); any other file through the media player, which finds out on play whether it is a sound.
    virtual Lecteur* effet(const QString& path, int volume) = 0;
    virtual Lecteur* media(const QString& path, int volume) = 0;

protected:
    ~Module() = default; // lives as long as the process
};

using Fabrique = Module* (*)(int version);

} // namespace qm::platform::son
