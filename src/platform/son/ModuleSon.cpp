// The sound module: WAV files play as sound effects, AIFF, MP3, AAC and any other file through the media
// player. Where there is no audio device a sound plays nothing and never reports an error.

#include "platform/son/ModuleSon.h"

#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <memory>

namespace qm::platform::son {
namespace {

bool haveAudioOutputs() {
    static const bool have = !QMediaDevices::audioOutputs().isEmpty();
    return have;
}

class Effet final : public Lecteur {
public:
    Effet(const QString& path, int volume) {
        m_effect.setSource(QUrl::fromLocalFile(path));
        setVolume(volume);
    }

    void play() override {
        m_lectureDemandee = true;
        m_effect.play();
    }

    void stop() override {
        m_lectureDemandee = false;
        m_effect.stop();
    }

    void setVolume(int volume) override { m_effect.setVolume(volume / 100.0f); }

    bool isPlaying() const override {
        // A play asked while the file is still loading starts once it has loaded: a wait for its end
        // counts it as playing already.
        const QSoundEffect::Status status = m_effect.status();
        return m_effect.isPlaying() ||
               (m_lectureDemandee && (status == QSoundEffect::Null || status == QSoundEffect::Loading));
    }

    bool isLoading() const override { return false; }
    bool isAccepted() const override { return true; }
    int durationMs() const override { return 0; }

private:
    QSoundEffect m_effect;
    bool m_lectureDemandee = false; // play was asked and not stopped since
};

// A file that the media player decodes. Nothing is read before the first play: the player says on its
// own whether the file is a sound, and a file it cannot read stays silent. Without an audio device
// nothing can be heard: the file is only decoded up to its first samples, which says whether it is a
// sound (a player with no output breaks off on its own, at a moment that varies).
class Media final : public Lecteur {
public:
    Media(const QString& path, int volume) : m_path(path), m_volume(volume) {}
    ~Media() override { stop(); }

    bool isPlaying() const override {
        if (!m_lectureDemandee) return false;
        if (m_decodeur) return isLoading();
        if (!m_lecteur || m_lecteur->error() != QMediaPlayer::NoError) return false;
        const QMediaPlayer::MediaStatus status = m_lecteur->mediaStatus();
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) return false;
        // Asked and still loading counts as playing, as for a sound effect.
        return isLoading() || m_lecteur->playbackState() == QMediaPlayer::PlayingState;
    }

    bool isLoading() const override {
        if (!m_lectureDemandee) return false;
        // A decoder that never answers (it happens on a loaded machine) is given up after a while.
        if (m_decodeur) return !m_accepte && !m_refuse && m_sondeDepuis.elapsed() < kChargementMaxMs;
        if (!m_lecteur || m_lecteur->error() != QMediaPlayer::NoError) return false;
        const QMediaPlayer::MediaStatus status = m_lecteur->mediaStatus();
        return status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia;
    }

    bool isAccepted() const override { return m_accepte; }

    int durationMs() const override { return m_lecteur ? int(m_lecteur->duration()) : 0; }

    void play() override {
        m_lectureDemandee = true;
        if (!haveAudioOutputs()) {
            sonder();
            return;
        }
        if (!m_lecteur) {
            m_sortie = std::make_unique<QAudioOutput>();
            m_lecteur = std::make_unique<QMediaPlayer>();
            m_lecteur->setAudioOutput(m_sortie.get());
            // The status may pass Loaded on its way to the end between two looks: kept as it goes.
            QObject::connect(
                m_lecteur.get(), &QMediaPlayer::mediaStatusChanged, m_lecteur.get(),
                [this](QMediaPlayer::MediaStatus status) {
                    if (m_lecteur->error() != QMediaPlayer::NoError) return;
                    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
                        status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::EndOfMedia)
                        m_accepte = true;
                });
            m_lecteur->setSource(QUrl::fromLocalFile(m_path));
        }
        m_sortie->setVolume(m_volume / 100.0f);
        m_lecteur->play();
    }

    void stop() override {
        m_lectureDemandee = false;
        if (m_lecteur) m_lecteur->stop();
        if (m_decodeur) m_decodeur->stop();
    }

    void setVolume(int volume) override {
        m_volume = volume;
        if (m_sortie) m_sortie->setVolume(m_volume / 100.0f);
    }

private:
    void sonder() {
        if (m_decodeur) return; // known already, or being found out
        m_decodeur = std::make_unique<QAudioDecoder>();
        m_sondeDepuis.start();
        // Asked for plain 16-bit samples: left to choose, the decoder can pick a layout it then refuses.
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        m_decodeur->setAudioFormat(format);
        QObject::connect(m_decodeur.get(), &QAudioDecoder::bufferReady, m_decodeur.get(), [this] {
            // Buffers decoded before the stop still come: the first good one is what counts.
            if (m_decodeur->read().isValid() && !m_refuse) m_accepte = true;
            m_decodeur->stop(); // one buffer says enough
        });
        QObject::connect(m_decodeur.get(), qOverload<QAudioDecoder::Error>(&QAudioDecoder::error),
                         m_decodeur.get(), [this] {
                             if (!m_accepte) m_refuse = true;
                         });
        // Decoded to its end without a buffer: nothing to hear in it.
        QObject::connect(m_decodeur.get(), &QAudioDecoder::finished, m_decodeur.get(), [this] {
            if (!m_accepte) m_refuse = true;
        });
        m_decodeur->setSource(QUrl::fromLocalFile(m_path));
        m_decodeur->start();
    }

    QString m_path;
    int m_volume;
    std::unique_ptr<QAudioOutput> m_sortie; // declared first: the player goes before its output
    std::unique_ptr<QMediaPlayer> m_lecteur;
    std::unique_ptr<QAudioDecoder> m_decodeur;
    QElapsedTimer m_sondeDepuis;
    bool m_lectureDemandee = false;
    bool m_accepte = false;
    bool m_refuse = false;
};

class ModuleQt final : public Module {
public:
    bool haveAudioOutput() override { return haveAudioOutputs(); }
    Lecteur* effet(const QString& path, int volume) override { return new Effet(path, volume); }
    Lecteur* media(const QString& path, int volume) override { return new Media(path, volume); }
};

} // namespace
} // namespace qm::platform::son

extern "C" Q_DECL_EXPORT qm::platform::son::Module* qm_module_son(int version) {
    static qm::platform::son::ModuleQt module;
    return version == qm::platform::son::kVersionModuleSon ? &module : nullptr;
}
