// A Message-ID value read as RFC 5322 reads a msg-id, its obsolete forms included: "<left@right>" with
// comments and folding set aside around it and, in the obsolete forms, between its words. One pass over
// the bytes, no recursion: a stranger's value of megabytes of parentheses costs a scan, not a stack.
#include "platform/EmailMessage.h"

namespace qm::platform {

namespace {

bool atext(unsigned char c) {
    if (c >= 0x80) return true; // UTF-8 in ids (RFC 6532)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
    case '?':
    case '^':
    case '_':
    case '`':
    case '{':
    case '|':
    case '}':
    case '~':
        return true;
    default:
        return false;
    }
}

bool blanc(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class Lecteur {
public:
    explicit Lecteur(QByteArrayView v) : m_v(v) {}

    // The whole value as one msg-id; the id without its comments and folding, or empty.
    QByteArray id() {
        if (!cfws() || !prendre('<')) return {};
        QByteArray id;
        bool contenu = false;
        // Left: words (atoms or quoted strings) joined by dots.
        if (!mots(id, /*guillemets=*/true, contenu) || !contenu || !prendre('@')) return {};
        id += '@';
        contenu = false;
        if (!cfws()) return {};
        if (m_i < m_v.size() && m_v[m_i] == '[') {
            if (!litteral(id, contenu)) return {};
        } else if (!mots(id, /*guillemets=*/false, contenu)) {
            return {};
        }
        if (!contenu || !prendre('>') || !cfws() || m_i != m_v.size()) return {};
        return id;
    }

private:
    unsigned char c() const { return static_cast<unsigned char>(m_v[m_i]); }

    bool prendre(char attendu) {
        if (m_i >= m_v.size() || m_v[m_i] != attendu) return false;
        ++m_i;
        return true;
    }

    // Blanks, line ends and comments (nested, with quoted pairs); false for a comment left open.
    bool cfws() {
        qsizetype profondeur = 0;
        while (m_i < m_v.size()) {
            const unsigned char x = c();
            if (profondeur == 0 && !blanc(x) && x != '(') return true;
            ++m_i;
            if (profondeur == 0 && blanc(x)) continue;
            if (x == '(') {
                ++profondeur;
            } else if (x == ')') {
                --profondeur;
            } else if (x == '\\') {
                if (m_i >= m_v.size()) return false;
                ++m_i;
            }
        }
        return profondeur == 0;
    }

    // word *("." word), each word an atom or (left side only) a quoted string, comments around each.
    bool mots(QByteArray& id, bool guillemets, bool& contenu) {
        for (;;) {
            if (!cfws() || m_i >= m_v.size()) return false;
            if (c() == '"') {
                if (!guillemets || !guillemet(id, contenu)) return false;
            } else {
                const qsizetype debut = m_i;
                while (m_i < m_v.size() && atext(c()))
                    ++m_i;
                if (m_i == debut) return false;
                id += m_v.sliced(debut, m_i - debut);
                contenu = true;
            }
            if (!cfws()) return false;
            if (m_i >= m_v.size() || c() != '.') return true;
            ++m_i;
            id += '.';
        }
    }

    // After a backslash: the character it quotes, kept with it.
    bool paire(QByteArray& id, bool& contenu) {
        if (m_i >= m_v.size()) return false;
        id += '\\';
        id += m_v[m_i++];
        contenu = true;
        return true;
    }

    // A quoted string: printable characters and quoted pairs, folding inside set aside.
    bool guillemet(QByteArray& id, bool& contenu) {
        id += '"';
        ++m_i;
        while (m_i < m_v.size()) {
            const unsigned char x = c();
            ++m_i;
            if (x == '"') {
                id += '"';
                return true;
            }
            if (x == '\r' || x == '\n') continue;
            if (x == '\\') {
                if (!paire(id, contenu)) return false;
                continue;
            }
            if (x == 0) return false;
            id += char(x);
            if (x != ' ' && x != '\t') contenu = true;
        }
        return false;
    }

    // "[" dtext... "]": a domain literal, folding inside set aside.
    bool litteral(QByteArray& id, bool& contenu) {
        id += '[';
        ++m_i;
        while (m_i < m_v.size()) {
            const unsigned char x = c();
            ++m_i;
            if (x == ']') {
                id += ']';
                return cfws();
            }
            if (blanc(x)) continue;
            if (x == '[' || x == 0) return false;
            if (x == '\\') {
                if (!paire(id, contenu)) return false;
                continue;
            }
            id += char(x);
            contenu = true;
        }
        return false;
    }

    QByteArrayView m_v;
    qsizetype m_i = 0;
};

} // namespace

QByteArray idNomme(const QByteArray& valeur) {
    // No real id comes near this; a longer value is doubtful, and counting it as none only asks for more
    // evidence.
    if (valeur.size() > kIdMessageMax) return {};
    return Lecteur(valeur).id();
}

} // namespace qm::platform
