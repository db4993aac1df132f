/*
 * Searches and splits text held as UTF-16 views, and replaces unpaired surrogates. ChercherPaire
 * is built on ChercherCar. LigneSuivante walks lines through a pointer the caller holds between
 * calls. SansSurrogateIsole works on its own copy of the text.
 */
#include "platform/Unicode.h"

#include <algorithm>

namespace qm::platform {

qsizetype ChercherCar(QStringView texte, char16_t c, qsizetype depuis) {
    // Only up to 16 units from depuis are scanned by hand. For example, with size 100 and depuis
    // 90, proche is 100 and the library is never called.
    const qsizetype proche = std::min(texte.size(), depuis + 16);
    for (qsizetype i = depuis; i < proche; ++i)
        if (texte[i] == c) return i;
    return proche < texte.size() ? texte.indexOf(QChar(c), proche) : -1;
}

qsizetype ChercherPaire(QStringView texte, char16_t a, char16_t b, qsizetype depuis) {
    // An a in the last unit cannot have a b after it, so the search goes on past it.
    for (qsizetype p = ChercherCar(texte, a, depuis); p != -1; p = ChercherCar(texte, a, p + 1))
        if (p + 1 < texte.size() && texte[p + 1] == b) return p;
    return -1;
}

QStringView LigneSuivante(QStringView texte, const QChar*& debut) {
    const QChar* fin = std::find_if(debut, texte.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    const QStringView ligne(debut, fin);
    if (fin == texte.end())
        debut = nullptr;
    else
        debut = fin + (*fin == u'\r' && fin + 1 != texte.end() && fin[1] == u'\n' ? 2 : 1);
    return ligne;
}

QString SansSurrogateIsole(QString texte) {
    // Most texts hold no surrogate at all: one quick look over all of them (no early exit, so the
    // compiler can take many at once) spares the careful walk.
    const char16_t* d = reinterpret_cast<const char16_t*>(texte.constData());
    const qsizetype n = texte.size();
    qsizetype surrogates = 0;
    for (qsizetype i = 0; i < n; ++i)
        surrogates += (d[i] & 0xF800) == 0xD800;
    if (surrogates == 0) return texte;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        // A valid pair skips its low half, so that half is not replaced on the next turn.
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            texte[i] = QChar::ReplacementCharacter;
    }
    return texte;
}

} // namespace qm::platform
