#include "filter/WordLists.h"

#include "platform/FileIO.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_text.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace qm::filter {
namespace {

const QString kEol = QStringLiteral("\n");

// The entries of a word-list file (UTF-8, a stray Latin-1 line read as such); nullopt when it cannot be
// read.
std::optional<QStringList> readWords(const QString& path) {
    const std::optional<QStringList> lines = Fncts::LireLignesUtf8(path);
    if (!lines) return std::nullopt;
    QStringList words;
    for (const QString& line : *lines)
        if (MotValide(line)) words.append(line.toLower());
    return words;
}

Fncts::ResultatFichier loadFailed(const QStringList& fileNames) {
    QString text;
    for (const QString& name : fileNames)
        text += Localisation::Compose(&Localisation::Txt_ErrorOnLoad, {Fncts::Naff(name, true, true)}) + kEol;
    return {text + Localisation::Txt_DicosIllisibles()};
}

bool writeWords(const QString& path, const QStringList& words, int count) {
    QString text;
    for (int i = 0; i < count && i < words.size(); ++i)
        text += words[i] + kEol;
    // Owner-only: the let-pass list names the user's correspondents.
    return platform::FileIO::writeFile(path, text.toUtf8(), platform::FileIO::kOwnerOnly);
}

} // namespace

const QStringList& MotsBloquerInclus() {
    static const QStringList words{"*** spam ***",
                                   "drug",
                                   "enhanced size",
                                   "enlargement pill",
                                   "free doctor consultation",
                                   "little blue pill",
                                   "make money",
                                   "making money",
                                   "our pill",
                                   "penis",
                                   "sex",
                                   "viagra",
                                   "videos x",
                                   "xxx"};
    return words;
}

const QStringList& MotsPasserInclus() {
    // Placeholders under reserved example domains: a company's two domains and the maker's address.
    static const QStringList words{"example.com", "example.net", "contact@example.org"};
    return words;
}

bool MotValide(const QString& word) {
    // By code point: a character beyond the BMP is one printable character, while two surrogates
    // are not; a lone surrogate prints nothing.
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t c = word[i].unicode();
        if (word[i].isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(word[i], word[i + 1]);
            ++i;
        }
        if (QChar::isPrint(c) && !QChar::isSpace(c)) return true;
    }
    return false;
}

void SetMotsBloquer(MainState& state, const QStringList& words) {
    state.MotsBloquer = words;
}

void SetMotsPasser(MainState& state, const QStringList& words) {
    state.MotsPasser = words;
}

Fncts::ResultatFichier DicosCharger(MainState& state, const QString& folder) {
    state.DicosIllisibles.clear();
    const QString dir = Fncts::GetItemMoT_f(folder, true);
    const auto load = [&](const QString& name, const QStringList& builtIn) -> QStringList {
        const QString path = dir.isEmpty() ? QString() : QDir(dir).filePath(name);
        if (!path.isEmpty() && !QFileInfo::exists(path)) return builtIn;
        std::optional<QStringList> words = path.isEmpty() ? std::nullopt : readWords(path);
        if (words) return *words;
        // Empty rather than built-in: a list the user made is not replaced by another one unseen.
        state.DicosIllisibles.append(name);
        return {};
    };
    SetMotsBloquer(state, load(kFichierBloquer, MotsBloquerInclus()));
    SetMotsPasser(state, load(kFichierPasser, MotsPasserInclus()));
    if (!state.DicosIllisibles.isEmpty()) return loadFailed(state.DicosIllisibles);
    return {};
}

Fncts::ResultatFichier DicosSauver(const MainState& state, const QString& folder) {
    if (!Fncts::PasNil_Existe_Alias(folder, true)) return {};
    const QString dir = Fncts::GetItemMoT_f(folder, true);
    // A file that could not be read is kept as it is.
    const auto save = [&](const QString& name, const QStringList& words, int count) {
        return state.DicosIllisibles.contains(name) || writeWords(QDir(dir).filePath(name), words, count);
    };
    if (save(kFichierBloquer, state.MotsBloquer, state.NbBloquer()) &&
        save(kFichierPasser, state.MotsPasser, state.NbPasser()))
        return {};
    return {Fncts::TexteErreurInterne({QStringLiteral("EnregistrerDicos, problem while writing file!")})};
}

} // namespace qm::filter
