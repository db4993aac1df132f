#pragma once
// The rules that the account fields correct themselves by, shared by the preferences window and the
// outgoing-mail window. Each rule gives back its own output unchanged, so a correction put back into its
// field settles at once.

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace qm::accounts {

// Names, user names and servers: line ends, TAB and control characters removed, cut to 60 characters.
QString RegleNom(const QString& text);
// Passwords are taken as typed, whatever their length or characters: only line ends go.
QString RegleMotDePasse(const QString& text);
// The account's own addresses: no line end, control character, TAB, double quote or comma, single
// blanks, at most 300 characters. Letter case is left alone.
QString RegleAdresses(const QString& text);
// A TCP port, 1 to 65535, without leading zeros: a negative or too large gives the default. A text that
// reads as 0 (empty, no number, zeros) gives "0", for the user to type on; port 0 is never stored.
QString ReglePort(const QString& text, int defaut);
// A connection type (ssl: 1, 3, 4 or 5) or an SMTP mode (not ssl: 0 or 1); anything else gives 1, and
// an empty text reads as 0 (type 1, mode 0).
QString RegleTypeConnexion(const QString& text, bool ssl);
// The signature keeps its line ends; TAB and control characters go; at most 300 characters.
QString RegleSignature(const QString& text);

// The field's text through its rule: when the rule changes it, one beep and the corrected text put back.
void Corriger(QLineEdit* champ, QString (*regle)(const QString&));
void Corriger(QPlainTextEdit* zone, QString (*regle)(const QString&));
// A keystroke or paste that the field's validator refused is told with a beep.
void SignalerRefus(QLineEdit* champ);

} // namespace qm::accounts
