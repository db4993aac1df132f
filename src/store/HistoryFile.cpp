#include "store/HistoryFile.h"

#include "platform/FileIO.h"
#include "util/fncts_dialogs.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace qm::store {
namespace {

constexpr qsizetype kLongSeparateur = 89;
const QByteArray kSeparateur(kLongSeparateur, '*');

// Where the text goes on past the line end that starts at pos (CR LF, LF or CR); pos when there is none.
qsizetype apresFinDeLigne(const QByteArray& octets, qsizetype pos) {
    if (pos < octets.size() && octets.at(pos) == '\r') {
        ++pos;
        if (pos < octets.size() && octets.at(pos) == '\n') ++pos;
    } else if (pos < octets.size() && octets.at(pos) == '\n') {
        ++pos;
    }
    return pos;
}

qsizetype premiereFinDeLigne(const QByteArray& octets, qsizetype depuis) {
    for (qsizetype i = depuis; i < octets.size(); ++i) {
        if (octets.at(i) == '\r' || octets.at(i) == '\n') return i;
    }
    return -1;
}

// A surrogate that is not half of a pair stands for no character: no encoding can write it back.
bool surrogateIsole(const QString& texte) {
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// A stateful converter keeps a sequence cut short at the very end pending, with no error; a stateless
// one replaces it. Converting both ways and comparing catches that, the error counts catch the rest.
// Some decoders (UTF-32, UTF-16, UTF-7) hand on a lone surrogate without an error: one is refused too.
std::optional<QString> decoderTout(const QByteArray& octets, const QByteArray& encoding) {
    QStringDecoder suivi(encoding.constData());
    QStringDecoder isole(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!suivi.isValid() || !isole.isValid()) return std::nullopt;
    const QString texte = suivi.decode(octets);
    const QString controle = isole.decode(octets);
    if (suivi.hasError() || isole.hasError() || texte != controle || surrogateIsole(texte))
        return std::nullopt;
    return texte;
}

std::optional<QByteArray> encoderTout(const QString& texte, const QByteArray& encoding) {
    QStringEncoder suivi(encoding.constData());
    QStringEncoder isole(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!suivi.isValid() || !isole.isValid()) return std::nullopt;
    // No byte-order mark, except before a text that itself begins with U+FEFF: the loader drops one
    // leading mark and must still give the whole text back.
    const QString aEcrire = texte.startsWith(QChar(0xFEFF)) ? QChar(0xFEFF) + texte : texte;
    const QByteArray octets = suivi.encode(aEcrire);
    const QByteArray controle = isole.encode(aEcrire);
    if (suivi.hasError() || isole.hasError() || octets != controle) return std::nullopt;
    // Some encoders put a replacement character in, or pass a lone surrogate on, without an error. Only
    // bytes that load back as the very same text may replace the file.
    if (decoderTout(octets, encoding) != texte) return std::nullopt;
    return octets;
}

ChargementHist echecLecture() {
    return {HistLoad::Failed,
            Fncts::TexteErreurInterne({QStringLiteral("HistCharger, problem while reading file!")})};
}

Fncts::ResultatFichier echecEcriture() {
    return {Fncts::TexteErreurInterne({QStringLiteral("HistSauver, problem while writing file!")})};
}

} // namespace

void CouperHistorique(QString& hist, qint32 histMaxTaille) {
    const QByteArray octets = hist.toUtf8();
    const qint64 cap = qint64(histMaxTaille) * 1000;
    const qint64 exces = qint64(octets.size()) - cap;
    if (exces <= 0) return;

    // The search starts one byte before the excess, so the kept part is always under the cap.
    const qint64 debut = exces - 1;
    qsizetype garde = octets.size();
    if (debut < octets.size()) {
        const qsizetype separateur = octets.indexOf(kSeparateur, qsizetype(debut));
        if (separateur >= 0) {
            garde = apresFinDeLigne(octets, separateur + kLongSeparateur);
        } else {
            // No separator row that late: the file was written by something else. Whole lines only.
            const qsizetype fin = premiereFinDeLigne(octets, qsizetype(debut));
            if (fin >= 0) garde = apresFinDeLigne(octets, fin);
        }
    }
    // The cut points are ASCII, so the kept bytes start on a character.
    hist = QString::fromUtf8(octets.sliced(garde));
}

ChargementHist HistCharger(const QString& path, const QByteArray& encoding, QString& hist) {
    if (!path.isEmpty() && !QFileInfo::exists(path)) return {HistLoad::Missing, {}};
    if (path.isEmpty()) return echecLecture();
    const std::optional<QByteArray> octets = platform::FileIO::readFile(path);
    if (!octets) return echecLecture();
    // The history changes only once the whole file has been read and decoded. In the program's own
    // UTF-8, a line saved in Latin-1 (an older version, another editor) is read as such: a stray byte
    // must not leave the run without its history.
    std::optional<QString> texte =
        QStringConverter::encodingForName(encoding.constData()) == QStringConverter::Utf8
            ? std::optional(Fncts::DecoderUtf8OuLatin1(*octets))
            : decoderTout(*octets, encoding);
    if (!texte) return echecLecture();
    hist = std::move(*texte);
    return {HistLoad::Read, {}};
}

Fncts::ResultatFichier HistSauver(const QString& path, const QByteArray& encoding, QString& hist,
                                  qint32 histMaxTaille) {
    CouperHistorique(hist, histMaxTaille);
    // Encoded before the file is opened: text the encoding cannot hold must not replace a good file.
    const std::optional<QByteArray> octets = encoderTout(hist, encoding);
    if (!octets) return echecEcriture();
    // Owner-only: the history keeps the senders and subjects of removed mail.
    if (!platform::FileIO::writeFile(path, *octets, platform::FileIO::kOwnerOnly)) return echecEcriture();
    return {};
}

} // namespace qm::store
