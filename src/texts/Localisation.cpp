/*
 * Defines every text getter and builds the lookup tables from the same text lists, then builds
 * composed strings from those getters. The text lists are included twice. The first pass makes one
 * getter per text, which asks the platform for the key "Localisation." plus the text's name, with
 * the French default as the fallback. The second pass turns each text into a NamedText entry of
 * the main or the program's own table. Texte looks a text up by name and Compose by getter. The
 * status and column helpers only join getter results with numbers, which QString::number writes
 * ungrouped, so a code of -23016 shows as "-23016".
 */
#include "texts/Localisation.h"

#include "platform/LocalizedStrings.h"
#include "platform/Orthographe.h"
#include "util/fncts_text.h"

#include <array>

namespace qm::Localisation {
namespace {

const QString kPlaceholder = QStringLiteral("¿%");

QString lookup(const char* name, const char* defaultText, const QString& language) {
    return platform::SystemGetLocalizedString(QStringLiteral("Localisation.") + QLatin1String(name),
                                              QString::fromUtf8(defaultText), language);
}

} // namespace

#define QM_TEXT(name, text)                                                                                  \
    QString name(const QString& language) {                                                                  \
        return lookup(#name, text, language);                                                                \
    }
#include "texts/TextTable.inc"
#include "texts/TextTableOwn.inc"
#undef QM_TEXT

namespace {

// Each entry keeps the getter's address, so entryOf can later find a text's default from the
// getter alone.
#define QM_TEXT(name, text) NamedText{#name, text, &name},
constexpr std::array kTable{
#include "texts/TextTable.inc"
};
constexpr std::array kOwnTable{
#include "texts/TextTableOwn.inc"
};
#undef QM_TEXT

// A linear search by function address, main table first. It returns null for a getter that belongs
// to neither table.
const NamedText* entryOf(Getter getter) {
    for (const NamedText& t : kTable)
        if (t.getter == getter) return &t;
    for (const NamedText& t : kOwnTable)
        if (t.getter == getter) return &t;
    return nullptr;
}

QString num(qint64 n) {
    return QString::number(n);
}

} // namespace

std::span<const NamedText> Table() {
    return kTable;
}

std::span<const NamedText> OwnTable() {
    return kOwnTable;
}

// An empty catalogue language means no catalogue serves the user, so the texts fall back to their
// French defaults.
QString Langue() {
    const QString catalogue = platform::catalogueLanguage();
    return catalogue.isEmpty() ? QStringLiteral("fr") : catalogue;
}

// Searches the main table before the program's own, so a name found in both gets the main table's
// text.
QString Texte(const QString& name, const QString& language) {
    for (const NamedText& t : kTable)
        if (name == QLatin1String(t.name)) return t.getter(language);
    for (const NamedText& t : kOwnTable)
        if (name == QLatin1String(t.name)) return t.getter(language);
    return {};
}

QString Compose(Getter text, const QStringList& values) {
    const NamedText* entry = entryOf(text);
    // The number of values comes from the default, so a translation cannot add or drop one.
    const qsizetype k = entry != nullptr ? QString::fromUtf8(entry->defaultText).count(kPlaceholder) : 0;
    // A getter with no table entry, or a default with no mark, is returned as it is and the values
    // are ignored.
    if (k == 0) return text(QString());
    QString out;
    // With k marks there are k + 1 pieces, and a value goes after every piece but the last. For a
    // default of "a ¿% b ¿% c", k = 2 and the result is piece 1, values[0], piece 2, values[1],
    // piece 3. A missing value gives an empty QString, and values past k are dropped.
    for (qsizetype i = 1; i <= k + 1; ++i) {
        out += Fncts::FracTexte(text(QString()), int(i));
        if (i <= k) out += values.value(i - 1);
    }
    return out;
}

QString StatusIdle(bool autoFetchOn, const QString& nextFetchTime) {
    if (!autoFetchOn) return Txt_Deconnecte();
    return Txt_Deconnecte() + Txt_TiretEsp() + Txt_Prochain_releve_a() + nextFetchTime;
}

QString StatusPhase(Getter phase, const QString& account) {
    return phase(QString()) + account;
}

QString StatusMessageCount(qint64 count, const QString& account) {
    return num(count) + Txt_message_sur_le_cpte() + account;
}

QString LabelNbSpam(int spam) {
    return num(spam) + Txt_spam();
}

QString AideNbSpam(int inconnus, int connus) {
    return QStringLiteral("? : ") + num(inconnus) + QLatin1Char('\n') + QStringLiteral("• : ") + num(connus);
}

QString StatusFetchProgress(qint64 runNumber, qint64 serverNumber, qint64 accountTotal,
                            const QString& account) {
    return Txt_Recept_message() + num(runNumber) + Txt_TiretEsp() + num(serverNumber) + Txt_Slash() +
           num(accountTotal) + Txt_de_exped() + account;
}

QString StatusPurgeProgress(qint64 row, qint64 rows, qint64 serverNumber, qint64 accountTotal,
                            const QString& account) {
    return Txt_Supp_Message() + num(row) + Txt_Slash() + num(rows) + Txt_TiretEsp() + num(serverNumber) +
           Txt_Slash() + num(accountTotal) + Txt_de_exped() + account;
}

QString StatusError(qint64 code, const QString& account) {
    return Txt_Erreur() + num(code) + Txt_sur() + account;
}

QStringList ColumnTitles() {
    // The titles are one text with the column titles separated by tabs, so a translation must keep
    // the same number of tabs.
    return Messages_Liste_TitreCol().split(QLatin1Char('\t'));
}

QString ColumnTitle(int n) {
    // The guard sends 0 and negative numbers to empty, and value() gives empty past the last
    // title.
    return n >= 1 ? ColumnTitles().value(n - 1) : QString();
}

void VerifOrthographe(QPlainTextEdit* zone) {
    platform::activerOrthographe(zone, {.ajouter = Menu_OrthoAjouter(),
                                        .ignorer = Menu_OrthoIgnorer(),
                                        .aucuneSuggestion = Menu_OrthoAucune()});
}

} // namespace qm::Localisation
