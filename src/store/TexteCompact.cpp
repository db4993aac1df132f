#include "store/TexteCompact.h"

namespace qm {

TexteCompact::TexteCompact(const QString& texte) {
    if (texte.isEmpty()) return;
    QByteArray utf8 = texte.toUtf8();
    // A lone surrogate or a byte-order mark would not come back the same: such a text stays as it is.
    if (utf8.size() < texte.size() * qsizetype(sizeof(QChar)) && QString::fromUtf8(utf8) == texte) {
        utf8.squeeze();
        m_utf8 = std::move(utf8);
    } else {
        m_texte = texte;
        m_texte.squeeze();
    }
}

QString TexteCompact::texte() const {
    return m_utf8.isEmpty() ? m_texte : QString::fromUtf8(m_utf8);
}

} // namespace qm
