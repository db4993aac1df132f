#include "platform/Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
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
