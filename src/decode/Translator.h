#pragma once
// Rewrites message text with the character table: quoted-printable codes and HTML entities to
// characters, or characters to their codes; and removes the prefixes of MIME encoded words.

#include "decode/CodeTable.h"

#include <QString>

namespace qm::decode {

// Modes of DecodeTexte.
enum ModeDecode : int {
    kQpVersCar = 0,     // quoted-printable codes to characters
    kHtmlVersCar = 1,   // HTML entities to characters
    kCarVersQp = 2,     // characters to quoted-printable codes
    kCarVersHtml = 3,   // characters to HTML entities (the code where a row has no entity)
    kQpHtmlVersCar = 5, // both kinds of code to characters
};

// Decoding (0, 1, 5) gives the result of one replace-all per row and per code, rows 3 to the last in
// table order and, within a row, the quoted-printable code before the second and then the first entity;
// "=", "&" and ";" are thus decoded last, through the copies at the table's end, so "=3D41" gives "=41".
// Quoted-printable codes and numeric references match in either case; named entities only as written
// ("&Eacute;" is not "&eacute;"). Encoding (2, 3) replaces each character of the text once, by the code
// of the first of rows 0 to the last but three that has it. Any other mode shows the developer message
// twice and gives the text unchanged.
QString DecodeTexte(const CodeTable& table, QString text, int mode);

// Compiles the table for decoding a message's text (modes 5 and 1) on a worker thread, so the first
// message of a fetch does not wait for it. DecodeTexte gives the same results whether this has run,
// is running or not.
void PreparerDecodage(const CodeTable& table);

// Removes each "=?" charset "?" letter "?" prefix of an encoded word and leaves the rest (the payload
// and the closing "?=" stay): "=?utf-8?Q?caf=C3=A9?=" gives "caf=C3=A9?=". A "=?" not followed by a "?"
// and, two characters further, another "?" stays.
QString NettoieIso(const QString& text);

// Numeric references to ASCII letters and digits ("&#97;", "&#x61;", either case, leading zeros
// allowed) turned into those characters. The table has no rows for letters and digits, so without this
// step they stay as written in a message's text, and a word spelt with them escapes the word lists. Run
// before DecodeTexte; every other reference is left to it.
QString ReferencesAlphanum(QString text);

} // namespace qm::decode
