#pragma once
// Subjects and senders of fetched messages as the list shows them: MIME encoded words (RFC 2047)
// decoded, the text around them read in its charset and through the character table.

#include "decode/CodeTable.h"
#include "decode/Encodings.h"

#include <QList>
#include <QString>

namespace qm::fetch {

// A header value with its encoded words decoded. raw is the value as the message object gives it (one
// character per byte; text already beyond Latin-1 is taken as it is).
// - Each "=?charset?B|Q?text?=" is decoded by its own letter (either case) and its own charset; "_" is a
//   space in Q words. A charset the list does not know reads as ISO 8859-1.
// - Encoded words separated only by blanks are joined without the blanks; following words of one
//   charset are decoded together, so a character cut between two words comes out whole.
// - A word that is not well formed (no letter, an unknown letter, no closing "?=", base64 that does
//   not decode) stays as written, as plain text.
// - Plain text keeps its blanks and is the header's own text, never read in the charset of an encoded
//   word beside it: ASCII stays as it is; 8-bit bytes are UTF-8 when they form it, else they read in
//   the charset the text itself names (decode::CherchEncod2) when that charset keeps ASCII as it is,
//   else ISO 8859-1. Then the text goes through the character table (quoted-printable codes and HTML
//   entities to characters).
QString DecoderMotsCodes(QString raw, const QList<decode::Encodage>& encodFich,
                         const decode::CodeTable& codes);

// The subject column's text: DecoderMotsCodes, or Localisation::Txt_AucunObj when that is empty.
QString CreerSujet(QString rawSubject, const QList<decode::Encodage>& encodFich,
                   const decode::CodeTable& codes);

// The sender column's text of a raw From value: DecoderMotsCodes with every line end removed.
QString TexteExpediteur(QString rawFrom, const QList<decode::Encodage>& encodFich,
                        const decode::CodeTable& codes);

} // namespace qm::fetch
