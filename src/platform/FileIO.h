#pragma once
// The one way the program reads and writes its own files (preferences, key, history, word lists): a
// whole file read to its end, or a whole file replaced atomically.
//
// Test seam: a wrapper may stand between these functions and every file they open, so that tests can
// make a device fail in the middle of a file.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace qm::platform::FileIO {

inline constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file's bytes, read until the end (or until maxBytes when it is not negative). nullopt when the
// file cannot be opened or any read fails: a half-read file is never handed on. *error gets the reason.
std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes = -1, QString* error = nullptr);

// Replaces the file with bytes: written into a new file that gets the permissions (when some are given)
// before its first byte, and renamed over the old one only once every byte is written. False on any
// failure, with the reason in *error; the old file, if any, is then left as it was.
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {},
               QString* error = nullptr);

// --- test seam ---
// Called with every file opened here (already open, for reading or for writing) and its path; returns
// the device to read or write through instead, or nullptr to use the file itself. Renaming into place
// and cancelling stay on the file. An empty function removes the wrapper.
using Wrapper = std::function<std::unique_ptr<QIODevice>(QIODevice& file, const QString& path)>;
void setTestWrapper(Wrapper wrapper);

} // namespace qm::platform::FileIO
