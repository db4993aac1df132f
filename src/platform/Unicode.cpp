#include "platform/Unicode.h"

namespace qm::platform {

QString SansSurrogateIsole(QString texte) {
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            texte[i] = QChar::ReplacementCharacter;
    }
    return texte;
}

} // namespace qm::platform
