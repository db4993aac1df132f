#include "platform/LocalizedStrings.h"

#include <QLocale>

namespace qm::platform {
namespace {

struct State {
    QHash<QString, QHash<QString, QString>> catalogues; // by language
    QString language;                                   // empty: the system's
};

State& state() {
    static State s;
    return s;
}

const QString* find(const QString& language, const QString& fullName) {
    const auto catalogue = state().catalogues.constFind(language);
    if (catalogue == state().catalogues.cend()) return nullptr;
    const auto text = catalogue->constFind(fullName);
    return text == catalogue->cend() ? nullptr : &*text;
}

} // namespace

QString SystemGetLocalizedString(const QString& fullName, const QString& defaultText,
                                 const QString& language) {
    // "de-CH" and "de_CH" name the same language; its catalogue first, then the base language's.
    QString wanted = language.isEmpty() ? currentLanguage() : language;
    wanted.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (const QString* text = find(wanted, fullName)) return *text;
    const qsizetype cut = wanted.indexOf(QLatin1Char('_'));
    if (cut > 0)
        if (const QString* text = find(wanted.left(cut), fullName)) return *text;
    return defaultText;
}

void installCatalogue(const QString& language, const QHash<QString, QString>& texts) {
    QString key = language;
    state().catalogues.insert(key.replace(QLatin1Char('-'), QLatin1Char('_')), texts);
}

void removeCatalogues() {
    state().catalogues.clear();
}

QString currentLanguage() {
    return state().language.isEmpty() ? QLocale::system().name() : state().language;
}

void setCurrentLanguage(const QString& language) {
    state().language = language;
}

} // namespace qm::platform
