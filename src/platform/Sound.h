#pragma once
// Sounds from files, and the system beep. WAV files play as sound effects; AIFF, MP3, AAC and any
// other file go through the media player. Both players are in the sound module, loaded at the first
// play: where it cannot be loaded, or where there is no audio device, a sound plays nothing and never
// reports an error: the program goes on silently.

#include "platform/son/ModuleSon.h"

#include <QString>
#include <memory>

class QIODevice;

namespace qm::platform {

class Sound {
public:
    // The worker's watchdog (300 ticks): the longest a file may take to load, and the length assumed for
    // a sound that loaded without saying its length.
    static constexpr int kChargementMaxMs = son::kChargementMaxMs;

    virtual ~Sound();
    // nullptr when the file is missing, a ".wav" file is not a WAV, or the file is of a kind nothing
    // here reads (".sfil"). Any other file is handed to the media player, which finds out on play.
    static std::shared_ptr<Sound> fromFile(const QString& path);

    virtual bool isPlaying() const;
    // Still reading its file after play: its length is not known yet.
    virtual bool isLoading() const { return false; }
    // The player has read the file as a sound (a media file: once it has loaded).
    virtual bool isAccepted() const;
    // An independent copy that can play while this one plays.
    virtual std::shared_ptr<Sound> clone() const;
    virtual void play();
    virtual void stop();
    virtual void setVolume(int volume); // 0 to 100
    virtual int volume() const { return m_volume; }
    virtual int durationMs() const { return m_durationMs; }
    QString path() const { return m_path; }

protected:
    Sound();

    QString m_path;
    int m_durationMs = 0;
    int m_volume = 100;

private:
    void ensureEffect();

    std::unique_ptr<son::Lecteur> m_effect;
};

// The length of a PCM WAV file in milliseconds, or -1 when the data is not one.
int wavDurationMs(const QByteArray& wav);
int wavDurationMs(QIODevice& wav);

// The sound module's file: beside the program, in the installed library folder, else in the build tree
// the program was built from. "" when there is none.
QString cheminModuleSon();
// Whether the sound module has been loaded (it is at the first play).
bool moduleSonCharge();
// Reads the sound module's libraries in from a worker thread, once, so the first play that follows does
// not hold the interface while they load. Nothing plays and no player is made.
void prechargerModuleSon();
// Tests only: from now on the module is looked for at path alone ("" for nowhere), and looked for again.
void setCheminModuleSonPourTests(const QString& path);

void beep();
int takeBeepCount(); // test seam: beeps since the last call

} // namespace qm::platform
