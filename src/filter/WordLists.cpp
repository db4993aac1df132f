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

// The entries of a word-list file; nullopt when it cannot be read as UTF-8 text.
std::optional<QStringList> readWords(const QString& path) {
    const std::optional<QStringList> lines = Fncts::LireLignesUtf8(path);
    if (!lines) return std::nullopt;
    QStringList words;
    for (const QString& line : *lines)
        if (MotValide(line)) words.append(line.toLower());
    return words;
}

Fncts::ResultatFichier loadFailed(const QString& fileName) {
    return {Localisation::Compose(&Localisation::Txt_ErrorOnLoad, {Fncts::Naff(fileName, true, true)}) +
            kEol + Localisation::Txt_ApplicVaQuitter()};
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
    const QString dir = Fncts::GetItemMoT_f(folder, true);
    if (dir.isEmpty()) return loadFailed(kFichierBloquer);
    const auto load = [&](const QString& name, const QStringList& builtIn) -> std::optional<QStringList> {
        const QString path = QDir(dir).filePath(name);
        if (!QFileInfo::exists(path)) return builtIn;
        return readWords(path);
    };
    const std::optional<QStringList> block = load(kFichierBloquer, MotsBloquerInclus());
    if (!block) return loadFailed(kFichierBloquer);
    SetMotsBloquer(state, *block);
    const std::optional<QStringList> pass = load(kFichierPasser, MotsPasserInclus());
    if (!pass) return loadFailed(kFichierPasser);
    SetMotsPasser(state, *pass);
    return {};
}

Fncts::ResultatFichier DicosSauver(const MainState& state, const QString& folder) {
    if (!Fncts::PasNil_Existe_Alias(folder, true)) return {};
    const QString dir = Fncts::GetItemMoT_f(folder, true);
    if (writeWords(QDir(dir).filePath(kFichierBloquer), state.MotsBloquer, state.NbBloquer()) &&
        writeWords(QDir(dir).filePath(kFichierPasser), state.MotsPasser, state.NbPasser()))
        return {};
    return {Fncts::TexteErreurInterne({QStringLiteral("EnregistrerDicos, problem while writing file!")})};
}

} // namespace qm::filter
