/*
 * Holds a file's first write until the test lets it go. The constructor installs a
 * platform::FileIO wrapper that puts a DeviceRetenu around each file opened for writing under the
 * given name. Each device's first write records its arrival in the shared Etat, then waits until
 * relacher has been called more times than its arrival rank, relacherTout has been called, or
 * kGardeS seconds have passed. Later writes go straight through. The destructor releases
 * everything before removing the wrapper.
 */
#include "support/EcrituresRetenues.h"

#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QThread>
#include <chrono>

namespace qm::test {
namespace {

// Seconds a held write waits before it goes on by itself.
constexpr int kGardeS = 20;

// Passes every write through once its first has been let go.
class DeviceRetenu : public QIODevice {
public:
    DeviceRetenu(QIODevice& inner, std::shared_ptr<EcrituresRetenues::Etat> etat)
        : m_inner(inner), m_etat(std::move(etat)) {
        open(inner.openMode() | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override { return m_inner.read(data, maxSize); }
    qint64 writeData(const char* data, qint64 size) override {
        // Only the first write of each device waits; m_passe lets every later one through at once.
        if (!m_passe) {
            const bool surInterface = QThread::currentThread() == QCoreApplication::instance()->thread();
            std::unique_lock garde(m_etat->verrou);
            m_etat->surInterface += surInterface;
            // The arrival rank orders the releases. The write ranked 1 (the second to arrive) goes
            // once permises reaches 2, that is, after two calls to relacher.
            const int rang = m_etat->arrivees++;
            m_etat->signal.notify_all();
            // Never for ever: a write made where the test itself waits would hold it; let go after a
            // while, it shows as a write no longer held, not as a test that never ends.
            m_etat->signal.wait_for(garde, std::chrono::seconds(kGardeS),
                                    [&] { return m_etat->libres || m_etat->permises > rang; });
            m_passe = true;
        }
        return m_inner.write(data, size);
    }

private:
    QIODevice& m_inner;
    std::shared_ptr<EcrituresRetenues::Etat> m_etat;
    bool m_passe = false;
};

} // namespace

EcrituresRetenues::EcrituresRetenues(const QString& fileName) : m_etat(std::make_shared<Etat>()) {
    platform::FileIO::setTestWrapper(
        [fileName, etat = m_etat](QIODevice& file, const QString& path) -> std::unique_ptr<QIODevice> {
            // Files opened only for reading, or under any other name, get no device and are
            // written as usual.
            if (!(file.openMode() & QIODevice::WriteOnly) || QFileInfo(path).fileName() != fileName)
                return nullptr;
            return std::make_unique<DeviceRetenu>(file, etat);
        });
}

EcrituresRetenues::~EcrituresRetenues() {
    // Releasing first means a write still held does not sit out the rest of the kGardeS wait after
    // the wrapper goes.
    relacherTout();
    platform::FileIO::setTestWrapper(nullptr);
}

int EcrituresRetenues::arrivees() const {
    const std::lock_guard garde(m_etat->verrou);
    return m_etat->arrivees;
}

int EcrituresRetenues::surInterface() const {
    const std::lock_guard garde(m_etat->verrou);
    return m_etat->surInterface;
}

void EcrituresRetenues::relacher() {
    {
        const std::lock_guard garde(m_etat->verrou);
        // A permission granted before any write has arrived is kept, so the next write to arrive
        // goes through without stopping.
        ++m_etat->permises;
    }
    m_etat->signal.notify_all();
}

void EcrituresRetenues::relacherTout() {
    {
        const std::lock_guard garde(m_etat->verrou);
        m_etat->libres = true;
    }
    m_etat->signal.notify_all();
}

} // namespace qm::test
