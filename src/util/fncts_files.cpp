#include "util/fncts_files.h"

#include "platform/Desktop.h"
#include "platform/FileIO.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>

#include <limits>
#include <vector>

namespace qm::Fncts {
namespace {

// The kernel gives up on link chains at about this depth too.
constexpr int kMaxLinkDepth = 40;

QString cleanItem(const QString& item) {
    return QDir::cleanPath(QFileInfo(item).absoluteFilePath());
}

// A dangling link is still an item: the link itself is there.
bool itemExists(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// The item at the end of a chain of links; "" when the chain does not lead to an existing item.
QString resolveChain(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    QString p = path;
    for (int i = 0; i < kMaxLinkDepth; ++i) {
        const QFileInfo fi(p);
        if (!fi.isSymLink()) return p;
        const QString target = fi.symLinkTarget();
        if (target.isEmpty()) return {};
        p = QDir::cleanPath(target);
    }
    return {};
}

bool isRoot(const QString& cleanPath) {
    return cleanPath == QDir::rootPath();
}

// Lists a folder's own entries, links and hidden names included, without following anything.
QFileInfoList children(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

bool removeOne(const QString& path, bool asFolder) {
    return asFolder ? QDir().rmdir(path) : QFile::remove(path);
}

} // namespace

bool PasNil_Existe_Alias(const QString& item, bool resolveAliases) {
    if (item.isEmpty()) return false;
    const QString p = cleanItem(item);
    if (!itemExists(p)) return false;
    if (!resolveAliases || !QFileInfo(p).isSymLink()) return true;
    return !QFileInfo(GetItemMoT_f(p, true)).isSymLink();
}

QString GetItemMoT_f(const QString& item, bool followAliases) {
    if (item.isEmpty()) return {};
    const QString p = cleanItem(item);
    if (isRoot(p)) return QFileInfo::exists(p) ? p : QString();
    if (followAliases && QFileInfo(p).isSymLink()) {
        // A link whose target is gone stands for itself.
        const QString target = resolveChain(p);
        return target.isEmpty() ? p : target;
    }
    return p;
}

QString AbsPath_f(const QString& item, bool markFolders) {
    if (item.isEmpty()) return {};
    QString p = cleanItem(item);
    if (markFolders && !p.endsWith(QLatin1Char('/')) && QFileInfo(p).isDir()) p += QLatin1Char('/');
    return p;
}

QString GetFitemAbsPath(const QString& pathText, bool followAliasAtEnd) {
    const QChar sep = QLatin1Char('/');
    if (pathText == QDir::rootPath()) return QDir::rootPath();
    QString text = pathText;
    if (text.endsWith(sep)) text.chop(1);
    if (!text.startsWith(sep)) return {};

    const QStringList parts = text.split(sep);
    // parts[0] is the empty name before the leading separator; the root stands in for a drive.
    const auto usableName = [](const QString& name) {
        return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
    };
    QString path;
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        if (!usableName(parts[i])) return {};
        path += sep + parts[i];
        if (!QFileInfo(path).isDir()) return {};
    }
    const QString& last = parts.last();
    if (!usableName(last)) return {};
    path += sep + last;
    if (!itemExists(path)) return path; // its folder exists: a place for a new item
    return followAliasAtEnd ? GetItemMoT_f(path, true) : path;
}

QString Extension_f(const QString& item) {
    if (item.isEmpty()) return {};
    const QStringList pieces = QFileInfo(cleanItem(item)).fileName().split(QLatin1Char('.'));
    if (pieces.size() < 2) return {};
    if (pieces.size() == 2 && pieces.first().isEmpty()) return {};
    return QLatin1Char('.') + pieces.last();
}

bool IsPackage_f(const QString&) {
    return false;
}

bool DossPasPack_f(const QString& item) {
    return !item.isEmpty() && QFileInfo(cleanItem(item)).isDir() && !IsPackage_f(item);
}

qint32 CountVis_fSH(const QString& folder) {
    if (folder.isEmpty()) return 0;
    const QString start = cleanItem(folder);
    const QFileInfo startInfo(start);
    if (!startInfo.isDir()) return 0;

    const auto visible = [](const QString& name) { return !name.startsWith(QLatin1Char('.')); };
    qint64 count = visible(startInfo.fileName()) || isRoot(start) ? 1 : 0;
    // An explicit stack: a deep tree must not exhaust the call stack.
    std::vector<QString> pending{start};
    while (!pending.empty()) {
        const QString dir = std::move(pending.back());
        pending.pop_back();
        const QFileInfo dirInfo(dir);
        // A folder that cannot be read would be counted short: the count fails instead.
        if (!dirInfo.isReadable() || !dirInfo.isExecutable()) return 0;
        for (const QFileInfo& child : children(dir)) {
            if (visible(child.fileName())) ++count;
            if (child.isDir() && !child.isSymLink()) pending.push_back(child.absoluteFilePath());
        }
    }
    return qint32(std::min<qint64>(count, std::numeric_limits<qint32>::max()));
}

bool RemoveFileOrFolder(const QString& item, bool stopFlag) {
    if (stopFlag && ArretUrg) return true;

    // A removal the system refuses ends this call at once; the level above then leaves its
    // remaining folders alone.
    const auto refused = [stopFlag] {
        if (stopFlag) ArretUrg = true;
        return true;
    };
    if (item.isEmpty()) return refused();

    const QString path = cleanItem(item);
    const QFileInfo info(path);
    // isDir() follows links: a link is removed as a file so that its target is never touched.
    const bool isFolder = info.isDir() && !info.isSymLink();
    bool failed = false;

    if (isFolder) {
        QStringList files;
        QStringList folders;
        for (const QFileInfo& child : children(path)) {
            if (child.isDir() && !child.isSymLink())
                folders.append(child.absoluteFilePath());
            else
                files.append(child.absoluteFilePath());
        }
        for (const QString& file : files) {
            if (!removeOne(file, false)) return refused();
            if (!failed) failed = itemExists(file);
        }
        for (const QString& folder : folders) {
            if (failed) break;
            failed = RemoveFileOrFolder(folder, stopFlag);
        }
    }

    if (!removeOne(path, isFolder)) return refused();
    if (!failed) failed = itemExists(path);
    return failed;
}

void RevealEltFinder(const QString& item) {
    if (item.isEmpty()) return;
    const QString path = cleanItem(item);
    if (!isRoot(path)) {
        platform::Desktop::revealFile(path);
        return;
    }
    if (DossPasPack_f(path)) platform::Desktop::openUrl(QUrl::fromLocalFile(path));
}

QString DecoderUtf8OuLatin1(QByteArrayView octets) {
    if (octets.startsWith("\xef\xbb\xbf")) octets = octets.sliced(3);
    // The mark is kept inside the text: only the one before the bytes is no character of the file.
    const auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder tout(QStringDecoder::Utf8, flags);
    QString texte = tout(octets);
    if (!tout.hasError()) return texte;
    // Line ends are ASCII: in UTF-8 and in Latin-1 alike they never stand inside a character.
    texte.clear();
    texte.reserve(octets.size());
    qsizetype debut = 0;
    while (debut < octets.size()) {
        qsizetype fin = debut;
        while (fin < octets.size() && octets[fin] != '\r' && octets[fin] != '\n')
            ++fin;
        const QByteArrayView ligne = octets.sliced(debut, fin - debut);
        QStringDecoder utf8(QStringDecoder::Utf8, flags);
        const QString lue = utf8(ligne);
        texte += utf8.hasError() ? QString::fromLatin1(ligne) : lue;
        while (fin < octets.size() && (octets[fin] == '\r' || octets[fin] == '\n'))
            texte += QLatin1Char(octets[fin++]);
        debut = fin;
    }
    return texte;
}

QString NomLibre(const QString& folder, const QString& debut, const QString& fin) {
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString nom = debut + (n == 1 ? QString() : QStringLiteral(" %1").arg(n)) + fin;
        const QFileInfo fi(dir.filePath(nom));
        if (!fi.exists() && !fi.isSymLink()) return nom;
    }
}

std::optional<QStringList> LireLignesUtf8(const QString& path, bool* lastLineEnded) {
    const std::optional<QByteArray> bytes = platform::FileIO::readFile(path);
    if (!bytes) return std::nullopt; // a file that cannot be read is left alone, not half-read
    QString text = DecoderUtf8OuLatin1(*bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (lastLineEnded != nullptr) *lastLineEnded = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace qm::Fncts
