/*
 * Keeps per-language text catalogues in one process-wide state and answers lookups from them,
 * falling back from a regional name such as "fr_CA" to its base "fr" and then to the caller's
 * default. Language names are turned to the underscore form both when a catalogue is installed and
 * when one is looked up, so "de-CH" and "de_CH" meet. The current language is the one set, else
 * the system locale's. Qt's own translations are handled apart: at most one translator loaded here
 * is installed at a time.
 */
#include "platform/LocalizedStrings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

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

// Null when the language has no catalogue or its catalogue lacks the name; the pointer refers into
// the stored hash, so callers copy the text at once.
const QString* find(const QString& language, const QString& fullName) {
    const auto catalogue = state().catalogues.constFind(language);
    if (catalogue == state().catalogues.cend()) return nullptr;
    const auto text = catalogue->constFind(fullName);
    return text == catalogue->cend() ? nullptr : &*text;
}

// Qt 6 asks the file types' names ("Folder", "%1 File") under a context that its translations of this
// version still file under the file dialog's; there they are found.
class QtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        // The file dialog's context is asked only when the first lookup gave nothing, so a text
        // filed under the requested context still wins.
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return text;
    }
};

// "de-CH" and "de_CH" name the same language.
QString wantedLanguage(const QString& language) {
    QString wanted = language.isEmpty() ? currentLanguage() : language;
    return wanted.replace(QLatin1Char('-'), QLatin1Char('_'));
}

QString baseLanguage(const QString& wanted) {
    const qsizetype cut = wanted.indexOf(QLatin1Char('_'));
    // "fr_CA" gives "fr"; "fr", or a name starting with '_', gives empty, and the caller then
    // makes no second lookup.
    return cut > 0 ? wanted.left(cut) : QString();
}

} // namespace

QString SystemGetLocalizedString(const QString& fullName, const QString& defaultText,
                                 const QString& language) {
    // The language's own catalogue first, then the base language's.
    const QString wanted = wantedLanguage(language);
    if (const QString* text = find(wanted, fullName)) return *text;
    const QString base = baseLanguage(wanted);
    if (!base.isEmpty())
        if (const QString* text = find(base, fullName)) return *text;
    return defaultText;
}

QString catalogueLanguage(const QString& language) {
    const QString wanted = wantedLanguage(language);
    if (state().catalogues.contains(wanted)) return wanted;
    const QString base = baseLanguage(wanted);
    return !base.isEmpty() && state().catalogues.contains(base) ? base : QString();
}

bool installQtTranslation(const QStringList& languages) {
    // Owned by the application, so it never outlives it.
    static QPointer<QTranslator> installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& language : languages) {
        if (language.isEmpty()) continue;
        auto* translator = new QtTranslator(QCoreApplication::instance());
        // "qtbase_fr_CA" falls back to "qtbase_fr" by itself.
        if (!translator->load(QStringLiteral("qtbase_") + language, folder)) {
            // A failed load leaves the translator installed before in place and moves on to the
            // next language.
            delete translator;
            continue;
        }
        // The previous translator is deleted only once a new one has loaded; the QPointer reads
        // null if the application already deleted it.
        delete installed.data();
        installed = translator;
        QCoreApplication::installTranslator(translator);
        return true;
    }
    return false;
}

void installCatalogue(const QString& language, const QHash<QString, QString>& texts) {
    QString key = language;
    // Turned to the underscore form as wantedLanguage does, so lookups find it; inserting replaces
    // any catalogue kept under that key.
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
