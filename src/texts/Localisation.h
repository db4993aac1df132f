#pragma once
// Every text the program shows, by name, with its French default. One getter per text; an empty
// language means the user's current one. Texts holding "¿%" take values through Compose.

#include <QString>
#include <QStringList>
#include <span>

class QPlainTextEdit;

namespace qm::Localisation {

// Spell checking on for a text area, with its menu's texts in the current language.
void VerifOrthographe(QPlainTextEdit* zone);

#define QM_TEXT(name, text) QString name(const QString& language = QString());
#include "texts/TextTable.inc"
#include "texts/TextTableOwn.inc"
#undef QM_TEXT

using Getter = QString (*)(const QString& language);

struct NamedText {
    const char* name;
    const char* defaultText; // UTF-8
    Getter getter;
};

// The whole table, in its order.
std::span<const NamedText> Table();
// The texts the program adds for its own safety messages.
std::span<const NamedText> OwnTable();

// The language the texts are shown in: that of the catalogue serving the user's language, else French,
// the language of the defaults.
QString Langue();

// The text of a name ("Txt_Pause", without the module prefix); empty for a name the table lacks.
QString Texte(const QString& name, const QString& language = QString());

// The text of getter with its "¿%" marks replaced by values, in order. The text is read once per piece,
// so a translation keeps the values' order; a missing value counts as empty.
QString Compose(Getter text, const QStringList& values);

// --- status line of the main window ---
// Idle: "Déconnecté", and with automatic fetch on " - Prochain relevé à " + the next fetch time.
QString StatusIdle(bool autoFetchOn, const QString& nextFetchTime);
// A connection phase text (Txt_Connexion_a and the like) followed by the account name.
QString StatusPhase(Getter phase, const QString& account);
// "12 message(s) sur le compte " + account.
QString StatusMessageCount(qint64 count, const QString& account);
// The fetch-details window's spam label ("3" + Txt_spam) and its help tag ("? : " the unknown, a line
// end, "• : " the known).
QString LabelNbSpam(int spam);
QString AideNbSpam(int inconnus, int connus);
// "Récept. Message(s) 5 - 2/10 de " + account.
QString StatusFetchProgress(qint64 runNumber, qint64 serverNumber, qint64 accountTotal,
                            const QString& account);
// "Supp. Message 3/12 - 7/20 de " + account.
QString StatusPurgeProgress(qint64 row, qint64 rows, qint64 serverNumber, qint64 accountTotal,
                            const QString& account);
// "Erreur -23016 sur " + account.
QString StatusError(qint64 code, const QString& account);

// --- message list column titles ---
// The 13 titles of the message list's columns, hidden ones included.
QStringList ColumnTitles();
// Title n (from 1); empty outside 1..13.
QString ColumnTitle(int n);

} // namespace qm::Localisation
