#pragma once
// A device that breaks down in the middle of a file, to reach every read and write error path without
// permission tricks (which do not bind the superuser); and a guard that puts one between
// platform::FileIO and the files it opens.

#include <QIODevice>
#include <QString>
#include <memory>

namespace qm::test {

// Passes reads (or writes) through to another, open device until `after` bytes have gone through; every
// read (or write) after that fails, the read that would find the end of the file included. A write
// that would go past the limit writes only up to it.
class FailDevice : public QIODevice {
public:
    enum class Fault { Read, Write };
    FailDevice(QIODevice& inner, Fault fault, qint64 after);
    bool isSequential() const override { return true; }
    // Calls that failed so far.
    int failures() const { return m_failures; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 fail();

    QIODevice& m_inner;
    Fault m_fault;
    qint64 m_left;
    int m_failures = 0;
};

// While it lives, every file platform::FileIO opens in the fault's direction (only those whose name is
// fileName, when one is given) goes through a FailDevice.
class FailingFiles {
public:
    FailingFiles(FailDevice::Fault fault, qint64 after, const QString& fileName = QString());
    ~FailingFiles();
    FailingFiles(const FailingFiles&) = delete;
    FailingFiles& operator=(const FailingFiles&) = delete;
    // Files that went through a FailDevice, and those of them that saw a failure.
    int opened() const { return m_count->opened; }
    int failed() const { return m_count->failed; }

private:
    struct Count {
        int opened = 0;
        int failed = 0;
    };
    std::shared_ptr<Count> m_count;
};

} // namespace qm::test
