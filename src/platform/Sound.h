#pragma once
// Sounds from WAV files, and the system beep. Where there is no audio device a sound plays nothing
// and never reports an error: the program goes on silently.

#include <QString>
#include <memory>

class QSoundEffect;

namespace qm::platform {

class Sound {
public:
    virtual ~Sound();
    // nullptr when the file is missing or is not a WAV file.
    static std::shared_ptr<Sound> fromFile(const QString& path);

    virtual bool isPlaying() const;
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

private:
    void ensureEffect();

    QString m_path;
    int m_durationMs = 0;
    int m_volume = 100;
    std::unique_ptr<QSoundEffect> m_effect;
    bool m_lectureDemandee = false; // play was asked and not stopped since
};

// The length of a PCM WAV file in milliseconds, or -1 when the data is not one.
int wavDurationMs(const QByteArray& wav);

void beep();
int takeBeepCount(); // test seam: beeps since the last call

} // namespace qm::platform
