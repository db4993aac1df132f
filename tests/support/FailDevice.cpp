/*
 * Fails reads or writes part-way through a file. A FailDevice passes calls to the inner device
 * while counting m_left down, and once it reaches zero every call in the faulty direction returns
 * -1 and bumps m_failures. A FailingFiles guard installs a FileIO wrapper that puts a counting
 * FailDevice around each matching file. The guard and its devices share one Count, raised by the
 * wrapper when a device is made and by each device when it is destroyed.
 */
#include "support/FailDevice.h"

#include "platform/FileIO.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace qm::test {

FailDevice::FailDevice(QIODevice& inner, Fault fault, qint64 after)
    : m_inner(inner), m_fault(fault), m_left(after) {
    open(inner.openMode() | QIODevice::Unbuffered);
}

qint64 FailDevice::fail() {
    ++m_failures;
    setErrorString(QStringLiteral("Input/output error (simulated)"));
    return -1;
}

qint64 FailDevice::readData(char* data, qint64 maxSize) {
    if (m_fault != Fault::Read) return m_inner.read(data, maxSize);
    // With after = 0 the very first call fails, even a read that would only have found the end of
    // the file.
    if (m_left <= 0) return fail();
    const qint64 n = m_inner.read(data, std::min(maxSize, m_left));
    if (n > 0) m_left -= n;
    return n;
}

qint64 FailDevice::writeData(const char* data, qint64 size) {
    if (m_fault != Fault::Write) return m_inner.write(data, size);
    if (m_left <= 0) return fail();
    // The clamp splits the last call: with 10 bytes left, a 25-byte write writes 10, and the next
    // call fails.
    const qint64 n = m_inner.write(data, std::min(size, m_left));
    if (n > 0) m_left -= n;
    return n;
}

namespace {

// Keeps the guard's count up to date once the device goes.
class CountedFailDevice : public FailDevice {
public:
    CountedFailDevice(QIODevice& inner, Fault fault, qint64 after, std::function<void(bool)> done)
        : FailDevice(inner, fault, after), m_done(std::move(done)) {}
    // The device reports when it is destroyed, so failed() only counts a file after its device is
    // gone.
    ~CountedFailDevice() override { m_done(failures() > 0); }

private:
    std::function<void(bool)> m_done;
};

} // namespace

FailingFiles::FailingFiles(FailDevice::Fault fault, qint64 after, const QString& fileName)
    : m_count(std::make_shared<Count>()) {
    platform::FileIO::setTestWrapper([fault, after, fileName, count = m_count](
                                         QIODevice& file, const QString& path) -> std::unique_ptr<QIODevice> {
        const QIODevice::OpenMode side =
            fault == FailDevice::Fault::Read ? QIODevice::ReadOnly : QIODevice::WriteOnly;
        if (!(file.openMode() & side)) return nullptr;
        if (!fileName.isEmpty() && QFileInfo(path).fileName() != fileName) return nullptr;
        ++count->opened;
        return std::make_unique<CountedFailDevice>(file, fault, after,
                                                   [count](bool failed) { count->failed += failed; });
    });
}

FailingFiles::~FailingFiles() {
    // Devices already made keep their own share of the Count and still report to it after the
    // guard is gone.
    platform::FileIO::setTestWrapper(nullptr);
}

} // namespace qm::test
