#include "platform/Sound.h"

#include <QApplication>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <QtEndian>

namespace qm::platform {
namespace {
int& beeps() {
    static int n = 0;
    return n;
}

bool haveAudioOutput() {
    static const bool have = !QMediaDevices::audioOutputs().isEmpty();
    return have;
}

// A file that the media player decodes (AIFF, MP3, AAC, ...). Nothing is read before the first play:
// the player says on its own whether the file is a sound, and a file it cannot read stays silent.
// Without an audio device nothing can be heard: the file is only decoded up to its first samples, which
// says whether it is a sound (a player with no output breaks off on its own, at a moment that varies).
class SonMedia final : public Sound {
public:
    explicit SonMedia(const QString& path) { m_path = path; }
    ~SonMedia() override { stop(); }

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

    std::shared_ptr<Sound> clone() const override {
        auto s = std::make_shared<SonMedia>(m_path);
        s->m_volume = m_volume;
        return s;
    }

    void play() override {
        m_lectureDemandee = true;
        if (!haveAudioOutput()) {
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
        Sound::setVolume(volume);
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

    std::unique_ptr<QAudioOutput> m_sortie; // declared first: the player goes before its output
    std::unique_ptr<QMediaPlayer> m_lecteur;
    std::unique_ptr<QAudioDecoder> m_decodeur;
    QElapsedTimer m_sondeDepuis;
    bool m_lectureDemandee = false;
    bool m_accepte = false;
    bool m_refuse = false;
};
} // namespace

Sound::Sound() = default;
Sound::~Sound() = default;

int wavDurationMs(const QByteArray& wav) {
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return -1;
    qint64 byteRate = 0;
    qint64 dataSize = -1;
    qsizetype pos = 12;
    while (pos + 8 <= wav.size()) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (id == "fmt " && body + 12 <= wav.size())
            byteRate = qFromLittleEndian<quint32>(wav.constData() + body + 8);
        if (id == "data") {
            dataSize = qMin<qint64>(size, wav.size() - body);
            break;
        }
        pos = body + qsizetype(size) + (size & 1);
    }
    if (byteRate <= 0 || dataSize < 0) return -1;
    return int(dataSize * 1000 / byteRate);
}

std::shared_ptr<Sound> Sound::fromFile(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.isFile()) return nullptr;
    const QString ext = fi.suffix().toLower();
    // A sound resource of another desktop: nothing here can read it.
    if (ext == QLatin1String("sfil")) return nullptr;
    if (ext != QLatin1String("wav")) return std::make_shared<SonMedia>(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const int duration = wavDurationMs(f.readAll());
    if (duration < 0) return nullptr;
    std::shared_ptr<Sound> s(new Sound);
    s->m_path = path;
    s->m_durationMs = duration;
    return s;
}

void Sound::ensureEffect() {
    if (m_effect || m_path.isEmpty() || !haveAudioOutput()) return;
    m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(m_path));
    m_effect->setVolume(m_volume / 100.0f);
}

bool Sound::isPlaying() const {
    if (!m_effect) return false;
    // A play asked while the file is still loading starts once it has loaded: a wait for its end
    // counts it as playing already.
    const QSoundEffect::Status status = m_effect->status();
    return m_effect->isPlaying() ||
           (m_lectureDemandee && (status == QSoundEffect::Null || status == QSoundEffect::Loading));
}

bool Sound::isAccepted() const {
    return !m_path.isEmpty(); // its header was read when it was opened
}

std::shared_ptr<Sound> Sound::clone() const {
    std::shared_ptr<Sound> s(new Sound);
    s->m_path = m_path;
    s->m_durationMs = m_durationMs;
    s->m_volume = m_volume;
    return s;
}

void Sound::play() {
    ensureEffect();
    if (!m_effect) return;
    m_lectureDemandee = true;
    m_effect->play();
}

void Sound::stop() {
    m_lectureDemandee = false;
    if (m_effect) m_effect->stop();
}

void Sound::setVolume(int volume) {
    m_volume = qBound(0, volume, 100);
    if (m_effect) m_effect->setVolume(m_volume / 100.0f);
}

void beep() {
    ++beeps();
    QApplication::beep();
}

int takeBeepCount() {
    const int n = beeps();
    beeps() = 0;
    return n;
}

} // namespace qm::platform
