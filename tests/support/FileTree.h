#pragma once
// Small trees of files and links for the file tests.

#include <QString>
#include <QStringList>

namespace qm::test {

// Builds a tree under root from short entries: "a/b/" a folder, "a/f.txt" a file holding its own
// name, "a/l->b/t" a symbolic link at a/l to root/b/t (the target need not exist).
// Fails the running test when an entry cannot be made.
void buildTree(const QString& root, const QStringList& entries);

// Existence of the entry itself, a dangling link included.
bool entryExists(const QString& path);

} // namespace qm::test
