#pragma once
// Localised-string lookup: texts by full name and language, from catalogues installed at run time.
// The program carries only its defaults; a catalogue adds one language.

#include <QHash>
#include <QString>

namespace qm::platform {

// The text of fullName in language (empty: the user's current language), or defaultText when that
// language has no catalogue or its catalogue lacks the name. Never fails.
QString SystemGetLocalizedString(const QString& fullName, const QString& defaultText,
                                 const QString& language);

// Installs (or replaces) the catalogue of a language: "en" serves "en_GB" too, "en_GB" only itself.
void installCatalogue(const QString& language, const QHash<QString, QString>& texts);
void removeCatalogues();

// The user's current language ("fr_FR" form); tests may set it, an empty text gives back the system's.
QString currentLanguage();
void setCurrentLanguage(const QString& language);

} // namespace qm::platform
