#pragma once
// The character table: for each character its two HTML entities, its quoted-printable code and the
// character itself, read once at start-up from the installed text table and read-only afterwards.
//
// Text table format: UTF-8, lines ended by CR, LF or CR LF; lines 0 to 5 are headings; then one row per
// line, four TAB-separated fields (first entity, second entity, quoted-printable code, character, the
// last one possibly written chr(N)); empty lines are skipped. The first eight rows must be the
// characters = & ; TAB LF CR ESC ". After a good read rows 0 to 2 are appended again at the end, so
// that the decoder meets "=", "&" and ";" last.

#include <QString>
#include <QStringList>

namespace qm::decode {

inline const QString kNomTableCodes = QStringLiteral("Z_ListeCodeUTF8.txt");

struct CodeTable {
    QStringList Chtml; // first HTML entity (the one written when encoding); may be empty
    QStringList Thtml; // second HTML entity; may be empty
    QStringList Mime;  // quoted-printable code, "=XX" per UTF-8 byte; may be empty
    QStringList Ascii; // the character

    // Rows usable in all four lists (they have the same length unless built by hand).
    qsizetype rowCount() const;
};

// Reads the installed table. Problems in it go on the end of problemes, each the text of a developer
// report for the caller to show (the first three bad rows, then the fixed-row check), and the build goes
// on; a missing table gives no rows and the fixed-row report.
CodeTable CreerTabCodes(QStringList* problemes = nullptr);
// The same from a given file.
CodeTable CreerTabCodes(const QString& path, QStringList* problemes = nullptr);
// The same from the table's whole text.
CodeTable CreerTabCodesDuTexte(const QString& text, QStringList* problemes = nullptr);

} // namespace qm::decode
