/*
 * Makes folders, files and symbolic links under a root from one-line entries, checking each with
 * QVERIFY2 so that a failure names the entry.
 */
#include "support/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace qm::test {

void buildTree(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        const qsizetype arrow = entry.indexOf(QStringLiteral("->"));
        if (arrow >= 0) {
            const QString link = root + QLatin1Char('/') + entry.left(arrow);
            // QFile::link does not make the link's parent folder, so it is made first; its own
            // result is not checked, because a failed link reports it.
            QDir().mkpath(QFileInfo(link).absolutePath());
            // QVERIFY2 returns from buildTree on failure, so the entries after a failed one are
            // not made.
            QVERIFY2(QFile::link(root + QLatin1Char('/') + entry.mid(arrow + 2), link), qPrintable(entry));
        } else if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY2(QDir().mkpath(root + QLatin1Char('/') + entry), qPrintable(entry));
        } else {
            const QString path = root + QLatin1Char('/') + entry;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(entry));
            f.write(entry.toUtf8());
        }
    }
}

bool entryExists(const QString& path) {
    const QFileInfo fi(path);
    // exists() follows links, so a dangling link reads as missing; isSymLink() catches that case.
    return fi.exists() || fi.isSymLink();
}

} // namespace qm::test
