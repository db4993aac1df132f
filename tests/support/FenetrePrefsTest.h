#pragma once
// The account editor's tests: the preferences window opened afresh, and what they compare of it.

#include "store/AccountRecord.h"

#include <QStringList>

class QComboBox;
class QLineEdit;

namespace qm::prefs {
class WinPrefs;
}

namespace qm::test {

// The preferences window built anew over the services already set, with the dialogs and beeps of its
// opening dropped, so that a test counts only its own.
prefs::WinPrefs& ouvrirPrefs();
// The same, showing the account at montre.
prefs::WinPrefs& ouvrirPrefs(int montre);

// Every member of a record, identity and count included, so that any write shows.
QStringList champs(const AccountRecord& a);

// A popup's rows, in order.
QStringList noms(const QComboBox* popup);

// Replaces what a field holds as the user does: typed key by key ("\b" is Backspace) over its whole
// text selected, or pasted from the clipboard.
void saisir(QLineEdit* champ, const QString& texte, bool colle);

} // namespace qm::test
