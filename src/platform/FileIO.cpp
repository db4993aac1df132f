#include "platform/FileIO.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qm::platform::FileIO {
namespace {

constexpr qint64 kMorceau = 64 * 1024;

Wrapper& wrapper() {
    static Wrapper w;
    return w;
}

std::unique_ptr<QIODevice> wrap(QIODevice& file, const QString& path) {
    return wrapper() ? wrapper()(file, path) : nullptr;
}

void reason(QString* error, const QString& text) {
    if (error != nullptr) *error = text;
}

// Some file systems report a full disk only when the data is synced. Empty when the bytes are on
// disk, else the reason; a file system that cannot sync says so with EINVAL, which is no failure.
QString versLeDisque(const QFileDevice& file) {
    const int fd = file.handle();
    if (fd < 0) return {};
    int rc = 0;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0 || errno == EINVAL || errno == ENOTSUP) return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason(error, file.errorString());
        return std::nullopt;
    }
    const std::unique_ptr<QIODevice> wrapped = wrap(file, path);
    QIODevice& device = wrapped ? *wrapped : file;
    // Read until the device says "end", not up to the size it gave at the start: a read that fails
    // anywhere, the last one included, is a failed read.
    QByteArray bytes;
    for (;;) {
        qint64 want = kMorceau;
        if (maxBytes >= 0) {
            want = std::min(want, maxBytes - qint64(bytes.size()));
            if (want <= 0) break;
        }
        const qsizetype before = bytes.size();
        bytes.resize(before + qsizetype(want));
        const qint64 got = device.read(bytes.data() + before, want);
        if (got < 0) {
            reason(error, device.errorString());
            return std::nullopt;
        }
        bytes.resize(before + qsizetype(got));
        if (got == 0) break;
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions,
               QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason(error, file.errorString());
        return false;
    }
    // An existing file's mode is carried over to its replacement; the permissions asked win over it.
    if (permissions != QFileDevice::Permissions() && !file.setPermissions(permissions)) {
        reason(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    const std::unique_ptr<QIODevice> wrapped = wrap(file, path);
    QIODevice& device = wrapped ? *wrapped : file;
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            reason(error, device.errorString());
            file.cancelWriting();
            return false;
        }
        done += n;
    }
    // The file buffers what it is given, and its commit renames over the old file even when writing
    // the buffer out failed (a full disk, a size limit): every byte must be on disk before the commit.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        reason(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (const QString raison = versLeDisque(file); !raison.isEmpty()) {
        reason(error, raison);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason(error, file.errorString());
        return false;
    }
    return true;
}

void setTestWrapper(Wrapper w) {
    wrapper() = std::move(w);
}

} // namespace qm::platform::FileIO
