#include "platform/Sound.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QThreadPool>
#include <QtEndian>
#include <optional>

namespace qm::platform {
namespace {
int& beeps() {
    static int n = 0;
    return n;
}

struct EtatModule {
    bool cherche = false;
    bool precharge = false;
    son::Module* module = nullptr;
    std::optional<QString> cheminTests;
};

EtatModule& etatModule() {
    static EtatModule e;
    return e;
}

// Looked for once: a module that is missing or does not load leaves every sound silent.
son::Module* moduleSon() {
    EtatModule& e = etatModule();
    if (e.cherche) return e.module;
    e.cherche = true;
    const QString chemin = cheminModuleSon();
    if (chemin.isEmpty()) return nullptr;
    // Never unloaded: its players may live until the process ends.
    QLibrary bibliotheque(chemin);
    if (auto fabrique = reinterpret_cast<son::Fabrique>(bibliotheque.resolve(son::kNomFabrique)))
        e.module = fabrique(son::kVersionModuleSon);
    return e.module;
}

bool haveAudioOutput() {
    son::Module* m = moduleSon();
    return m && m->haveAudioOutput();
}

// A file that the media player decodes (AIFF, MP3, AAC, ...). Nothing is read before the first play:
// the player says on its own whether the file is a sound, and a file it cannot read stays silent.
class SonMedia final : public Sound {
public:
    explicit SonMedia(const QString& path) { m_path = path; }
    ~SonMedia() override { stop(); }

    bool isPlaying() const override { return m_lecteur && m_lecteur->isPlaying(); }
    bool isLoading() const override { return m_lecteur && m_lecteur->isLoading(); }
    bool isAccepted() const override { return m_lecteur && m_lecteur->isAccepted(); }
    int durationMs() const override { return m_lecteur ? m_lecteur->durationMs() : 0; }

    std::shared_ptr<Sound> clone() const override {
        auto s = std::make_shared<SonMedia>(m_path);
        s->m_volume = m_volume;
        return s;
    }

    void play() override {
        if (!m_lecteur) {
            son::Module* m = moduleSon();
            if (!m) return;
            m_lecteur.reset(m->media(m_path, m_volume));
        }
        m_lecteur->play();
    }

    void stop() override {
        if (m_lecteur) m_lecteur->stop();
    }

    void setVolume(int volume) override {
        Sound::setVolume(volume);
        if (m_lecteur) m_lecteur->setVolume(m_volume);
    }

private:
    std::unique_ptr<son::Lecteur> m_lecteur;
};
} // namespace

Sound::Sound() = default;
Sound::~Sound() = default;

QString cheminModuleSon() {
    const EtatModule& e = etatModule();
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList chemins =
        e.cheminTests
            ? QStringList{*e.cheminTests}
            : QStringList{QDir(appDir).filePath(QStringLiteral(QM_MODULE_SON_NOM)),
                          QDir(appDir).filePath(QStringLiteral(QM_MODULE_SON_INSTALLE "/" QM_MODULE_SON_NOM)),
                          QStringLiteral(QM_MODULE_SON_CONSTRUIT)};
    for (const QString& chemin : chemins)
        if (QFileInfo(chemin).isFile()) return QFileInfo(chemin).absoluteFilePath();
    return {};
}

void prechargerModuleSon() {
    EtatModule& e = etatModule();
    if (e.cherche || e.precharge) return;
    e.precharge = true;
    const QString chemin = cheminModuleSon();
    if (chemin.isEmpty()) return;
    // Only the loading, which touches nothing of the interface: the players are made where they play. At
    // the usual priority: the loading holds the loader's lock, which the interface thread may wait for.
    QThreadPool::globalInstance()->start([chemin] { QLibrary(chemin).load(); });
}

bool moduleSonCharge() {
    return etatModule().module != nullptr;
}

void setCheminModuleSonPourTests(const QString& path) {
    EtatModule& e = etatModule();
    e.cheminTests = path;
    e.cherche = false;
    e.precharge = false;
    e.module = nullptr;
}

int wavDurationMs(QIODevice& wav) {
    // Only the chunk headers are read: a file's length is known without reading its sound.
    const qint64 total = wav.size();
    if (total < 12 || !wav.seek(0)) return -1;
    const QByteArray entete = wav.read(12);
    if (entete.size() < 12 || !entete.startsWith("RIFF") || entete.mid(8, 4) != "WAVE") return -1;
    qint64 byteRate = 0;
    qint64 dataSize = -1;
    qint64 pos = 12;
    while (pos + 8 <= total && wav.seek(pos)) {
        const QByteArray chunk = wav.read(8);
        if (chunk.size() < 8) break;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const qint64 body = pos + 8;
        if (chunk.startsWith("fmt ") && body + 12 <= total) {
            const QByteArray fmt = wav.read(12);
            if (fmt.size() == 12) byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
        }
        if (chunk.startsWith("data")) {
            dataSize = qMin<qint64>(size, total - body);
            break;
        }
        pos = body + qint64(size) + (size & 1);
    }
    if (byteRate <= 0 || dataSize < 0) return -1;
    return int(dataSize * 1000 / byteRate);
}

int wavDurationMs(const QByteArray& wav) {
    QBuffer b;
    b.setData(wav);
    b.open(QIODevice::ReadOnly);
    return wavDurationMs(b);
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
    const int duration = wavDurationMs(f);
    if (duration < 0) return nullptr;
    std::shared_ptr<Sound> s(new Sound);
    s->m_path = path;
    s->m_durationMs = duration;
    return s;
}

void Sound::ensureEffect() {
    if (m_effect || m_path.isEmpty() || !haveAudioOutput()) return;
    m_effect.reset(moduleSon()->effet(m_path, m_volume));
}

bool Sound::isPlaying() const {
    return m_effect && m_effect->isPlaying();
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
    if (m_effect) m_effect->play();
}

void Sound::stop() {
    if (m_effect) m_effect->stop();
}

void Sound::setVolume(int volume) {
    m_volume = qBound(0, volume, 100);
    if (m_effect) m_effect->setVolume(m_volume);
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
