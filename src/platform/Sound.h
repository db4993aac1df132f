#pragma once
// Sounds from files, and the system beep. WAV files play as sound effects; AIFF, MP3, AAC and any
// other file go through the media player. Where there is no audio device a sound plays nothing and
// never reports an error: the program goes on silently.

#include <QString>
#include <memory>

class QSoundEffect;

namespace qm::platform {

class Sound {
public:
    // The worker's watchdog (300 ticks): the longest a file may take to load, and the length assumed for
    // a sound that loaded without saying its length.
    static constexpr int kChargementMaxMs = 5000;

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

    std::unique_ptr<QSoundEffect> m_effect;
    bool m_lectureDemandee = false; // play was asked and not stopped since
};

// The length of a PCM WAV file in milliseconds, or -1 when the data is not one.
int wavDurationMs(const QByteArray& wav);

void beep();
int takeBeepCount(); // test seam: beeps since the last call

} // namespace qm::platform
