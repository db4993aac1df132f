#pragma once
// Localised-string lookup: texts by full name and language, from catalogues installed at run time.
// The program carries only its defaults; a catalogue adds one language.

#include <QHash>
#include <QString>
#include <QStringList>

namespace qm::platform {

// The text of fullName in language (empty: the user's current language), or defaultText when that
// language has no catalogue or its catalogue lacks the name. Never fails.
QString SystemGetLocalizedString(const QString& fullName, const QString& defaultText,
                                 const QString& language);

// The language whose catalogue serves language (empty: the current one): itself, else its base language;
// empty when neither has a catalogue and the defaults are shown.
QString catalogueLanguage(const QString& language = QString());

// Qt's own texts (standard buttons, file dialogs, context menus) from Qt's translations, in the first of
// languages that Qt has them for; replaces those loaded before. False when none was found: Qt's English
// stays.
bool installQtTranslation(const QStringList& languages);

// Installs (or replaces) the catalogue of a language: "en" serves "en_GB" too, "en_GB" only itself.
void installCatalogue(const QString& language, const QHash<QString, QString>& texts);
void removeCatalogues();

// The user's current language ("fr_FR" form); tests may set it, an empty text gives back the system's.
QString currentLanguage();
void setCurrentLanguage(const QString& language);

} // namespace qm::platform
