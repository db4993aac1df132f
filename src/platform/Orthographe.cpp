/*
 * Spell checking for plain text areas in three layers: a tokenizer that picks out the words worth
 * checking, one process-wide checker over Enchant that opens its dictionary lazily and caches one
 * answer per word, and per-area objects attached by activerOrthographe. A highlighter underlines
 * misspelt words block by block, spending a bounded time in the library per turn of the event loop
 * and flagging blocks left unchecked so a zero-delay timer comes back to them. An event filter on
 * the area and its viewport adds suggestions, add and ignore to the context menu. Adding, ignoring
 * or choosing a language emits motsChanges, and every highlighter then rehighlights.
 */
#include "platform/Orthographe.h"

#include <enchant.h>

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTimer>

namespace qm::platform {

namespace {

// Read by ouvrir each time the checker reopens; empty lets it pick from the system locale.
QString s_langueChoisie;

struct Car {
    char32_t c = 0;
    int n = 1;
};

// One code point at p and the UTF-16 units it takes: a valid surrogate pair gives 2, a lone
// surrogate comes back as itself with 1, so a scan always moves forward.
Car lire(QStringView t, qsizetype p) {
    const QChar a = t[p];
    if (a.isHighSurrogate() && p + 1 < t.size() && t[p + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(a, t[p + 1]), 2};
    return {a.unicode(), 1};
}

bool lettre(char32_t c) {
    return QChar::isLetter(c) || QChar::isMark(c);
}
bool pasUnMot(char32_t c) {
    // Digits and underscores stay inside a run but reject it whole: "abc123" is dropped, not cut
    // to "abc".
    return QChar::isDigit(c) || c == U'_';
}
bool jointure(char32_t c) {
    return c == U'\'' || c == U'\u2019' || c == U'-' || c == U'\u2010';
}

// Addresses and links are not prose.
bool lien(QStringView bout) {
    return bout.contains(u'@') || bout.contains(u"://") || bout.startsWith(u"www.", Qt::CaseInsensitive);
}

// Scans one whitespace-free run [p, fin). In "l'homme," the apostrophe is kept because a letter
// follows, and the comma ends the word: one word at 0, 7 units long, 6 letters. In "x-" the hyphen
// ends the run with nothing after it, leaving one letter, too few. Marks are not counted as
// letters, so a letter with a combining accent is still one.
void motsDuBout(QStringView t, qsizetype p, qsizetype fin, QList<MotTexte>& out) {
    while (p < fin) {
        Car c = lire(t, p);
        if (!lettre(c.c) && !pasUnMot(c.c)) {
            p += c.n;
            continue;
        }
        const qsizetype debut = p;
        int lettres = 0;
        bool rejete = false;
        while (p < fin) {
            c = lire(t, p);
            if (lettre(c.c)) {
                if (!QChar::isMark(c.c)) ++lettres;
            } else if (pasUnMot(c.c)) {
                rejete = true;
            } else if (jointure(c.c) && p + c.n < fin && lettre(lire(t, p + c.n).c)) {
                // an inner apostrophe or hyphen: "l'homme", "porte-monnaie"
            } else {
                break;
            }
            p += c.n;
        }
        if (!rejete && lettres >= 2) out.append({int(debut), int(p - debut)});
    }
}

} // namespace

QList<MotTexte> motsAVerifier(QStringView texte) {
    QList<MotTexte> out;
    const qsizetype n = texte.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && texte[i].isSpace())
            ++i;
        qsizetype fin = i;
        while (fin < n && !texte[fin].isSpace())
            ++fin;
        // A whole run is judged a link before it is split, so none of its letter parts are checked
        // either.
        if (fin > i && !lien(texte.sliced(i, fin - i))) motsDuBout(texte, i, fin, out);
        i = fin;
    }
    return out;
}

QString langueDictionnaire(const QString& locale, const std::function<bool(const QString&)>& existe) {
    QStringList essais;
    // The codeset and modifier are cut off: "de_DE.UTF-8@euro" gives "de_DE", then "de" is tried
    // after it.
    const QString nom = locale.section(u'.', 0, 0).section(u'@', 0, 0);
    if (!nom.isEmpty() && nom != u"C" && nom != u"POSIX") {
        essais << nom;
        const QString langue = nom.section(u'_', 0, 0);
        if (langue != nom) essais << langue;
    }
    // The program's own texts are French.
    essais << QStringLiteral("fr_FR") << QStringLiteral("fr");
    for (const QString& e : essais)
        if (existe(e)) return e;
    return {};
}

// ---------------------------------------------------------------- the checker

struct Orthographe::Enchant {
    EnchantBroker* broker = nullptr;
    EnchantDict* dict = nullptr;
};

Orthographe& Orthographe::instance() {
    static Orthographe o;
    return o;
}

Orthographe::Orthographe() : m_e(std::make_unique<Enchant>()) {}

Orthographe::~Orthographe() {
    fermer();
    // fermer runs first because it frees the dictionary through the broker.
    if (m_e->broker) enchant_broker_free(m_e->broker);
}

void Orthographe::choisirLangue(const QString& langue) {
    s_langueChoisie = langue;
    Orthographe& o = instance();
    o.fermer();
    Q_EMIT o.motsChanges();
}

void Orthographe::fermer() {
    if (m_e->dict) enchant_broker_free_dict(m_e->broker, m_e->dict);
    m_e->dict = nullptr;
    // With m_ouvert cleared, the next disponible, langue or correct reopens with the language
    // chosen by then; the cache goes too, as its answers came from the old dictionary.
    m_ouvert = false;
    m_langue.clear();
    m_cache.clear();
}

void Orthographe::ouvrir() {
    if (m_ouvert) return;
    // Set before anything can fail, so a missing broker or dictionary is tried once per opening,
    // not on every call.
    m_ouvert = true;
    if (!m_e->broker) m_e->broker = enchant_broker_init();
    if (!m_e->broker) return;
    EnchantBroker* b = m_e->broker;
    const auto existe = [b](const QString& l) {
        return enchant_broker_dict_exists(b, l.toUtf8().constData()) != 0;
    };
    const QString langue =
        s_langueChoisie.isEmpty() ? langueDictionnaire(QLocale::system().name(), existe) : s_langueChoisie;
    // A chosen language passes the same existence test, so an unknown one leaves the checker
    // without a dictionary instead of requesting it.
    if (langue.isEmpty() || !existe(langue)) return;
    m_e->dict = enchant_broker_request_dict(b, langue.toUtf8().constData());
    if (m_e->dict) m_langue = langue;
}

bool Orthographe::disponible() {
    ouvrir();
    return m_e->dict != nullptr;
}

QString Orthographe::langue() {
    ouvrir();
    return m_langue;
}

bool Orthographe::correct(const QString& mot) {
    // The cache is read before disponible; with no dictionary nothing is cached and every word
    // counts as correct.
    if (const auto it = m_cache.constFind(mot); it != m_cache.cend()) return *it;
    if (!disponible()) return true;
    const QByteArray u = mot.toUtf8();
    const bool ok = enchant_dict_check(m_e->dict, u.constData(), u.size()) == 0;
    m_cache.insert(mot, ok);
    return ok;
}

QStringList Orthographe::suggestions(const QString& mot, int maximum) {
    QStringList out;
    if (!disponible()) return out;
    const QByteArray u = mot.toUtf8();
    size_t n = 0;
    char** liste = enchant_dict_suggest(m_e->dict, u.constData(), u.size(), &n);
    // The list is cut at maximum, but the library's list is freed whole.
    for (size_t i = 0; i < n && out.size() < maximum; ++i)
        out << QString::fromUtf8(liste[i]);
    if (liste) enchant_dict_free_string_list(m_e->dict, liste);
    return out;
}

void Orthographe::oublierFautes() {
    // A word accepted can only turn a wrong answer right (a case variant, a compound).
    m_cache.removeIf([](const auto& e) { return !e.value(); });
}

void Orthographe::ajouter(const QString& mot) {
    if (!disponible() || mot.isEmpty()) return;
    const QByteArray u = mot.toUtf8();
    enchant_dict_add(m_e->dict, u.constData(), u.size());
    // Only the answers that were wrong are dropped; motsChanges then makes every highlighter check
    // its text again.
    oublierFautes();
    Q_EMIT motsChanges();
}

void Orthographe::ignorer(const QString& mot) {
    if (!disponible() || mot.isEmpty()) return;
    const QByteArray u = mot.toUtf8();
    enchant_dict_add_to_session(m_e->dict, u.constData(), u.size());
    oublierFautes();
    Q_EMIT motsChanges();
}

// ---------------------------------------------------------------- the area

namespace {

constexpr auto kNomSurligneur = "SurligneurOrthographe";
// Time given to the library per turn of the event loop; unknown words past it wait for the next turn,
// so a long text pasted or loaded never stalls the window.
constexpr qint64 kBudgetNs = 10'000'000;

// Per block: some words were left unchecked for lack of budget; finTour rehighlights only the
// blocks flagged so.
struct EtatBloc : QTextBlockUserData {
    bool enAttente = false;
};

class Surligneur : public QSyntaxHighlighter {
public:
    // Parented to the area, so it goes with it; the object name is how orthographeActive and the
    // read-only handler find it.
    explicit Surligneur(QPlainTextEdit* zone)
        : QSyntaxHighlighter(static_cast<QObject*>(zone)), m_zone(zone) {
        setObjectName(QLatin1String(kNomSurligneur));
        m_faute.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        m_faute.setUnderlineColor(Qt::red);
        setDocument(zone->document());
        connect(zone, &QPlainTextEdit::cursorPositionChanged, this, [this] { curseurBouge(); });
        connect(&Orthographe::instance(), &Orthographe::motsChanges, this, [this] { rehighlight(); });
    }

protected:
    void highlightBlock(const QString& texte) override {
        // A read-only area gets no formats; MenuOrthographe rehighlights when the area's read-only
        // state changes.
        if (m_zone->isReadOnly()) return;
        Orthographe& o = Orthographe::instance();
        if (!o.disponible()) return;
        const QTextBlock bloc = currentBlock();
        // The word the caret ends is still being typed: it is checked once the caret leaves it.
        int curseur = -1;
        const QTextCursor c = m_zone->textCursor();
        // Only a plain caret in this very block counts; with a selection every word is checked.
        if (!c.isNull() && !c.hasSelection() && c.block() == bloc) curseur = c.positionInBlock();
        bool attente = false;
        bool saute = false;
        for (const MotTexte& m : motsAVerifier(texte)) {
            // Only a word ending exactly at the caret is skipped: in "abc def", a caret at 3 skips
            // "abc", a caret at 4 skips nothing.
            if (m.debut + m.longueur == curseur) {
                saute = true;
                continue;
            }
            const QString mot = texte.mid(m.debut, m.longueur);
            bool bon = true;
            // Cached answers cost nothing and are applied even past the budget, so a block may end
            // only partly pending.
            if (o.connu(mot)) {
                bon = o.correct(mot);
            } else if (budgetRestant()) {
                QElapsedTimer t;
                t.start();
                bon = o.correct(mot);
                m_depense += t.nsecsElapsed();
            } else {
                // The word stays unformatted for now and the block is flagged for finTour.
                attente = true;
                continue;
            }
            if (!bon) setFormat(m.debut, m.longueur, m_faute);
        }
        if (saute) {
            // The caret's document position is kept so curseurBouge rechecks this block once the
            // caret leaves that spot.
            m_saute = QTextCursor(document());
            m_saute.setPosition(bloc.position() + curseur);
        } else if (!m_saute.isNull() && m_saute.block() == bloc) {
            m_saute = QTextCursor();
        }
        auto* e = static_cast<EtatBloc*>(currentBlockUserData());
        // User data is made only when needed, but an existing flag is always rewritten, so a block
        // fully checked stops being pending.
        if (attente && !e) {
            e = new EtatBloc;
            setCurrentBlockUserData(e);
        }
        if (e) e->enAttente = attente;
        if (attente) m_attente = true;
    }

private:
    void curseurBouge() {
        if (m_saute.isNull()) return;
        const QTextCursor c = m_zone->textCursor();
        // A plain caret still at the skipped word's end keeps the word unchecked.
        if (!c.hasSelection() && c.position() == m_saute.position()) return;
        const QTextBlock bloc = m_saute.block();
        m_saute = QTextCursor();
        if (bloc.isValid()) rehighlightBlock(bloc);
    }

    bool budgetRestant() {
        // The first call in a turn opens it: the time spent restarts at zero and a zero-delay
        // timer closes the turn once control is back in the event loop.
        if (!m_tourOuvert) {
            m_tourOuvert = true;
            m_depense = 0;
            QTimer::singleShot(0, this, [this] { finTour(); });
        }
        return m_depense < kBudgetNs;
    }

    void finTour() {
        m_tourOuvert = false;
        if (!m_attente) return;
        m_attente = false;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            const auto* e = static_cast<const EtatBloc*>(b.userData());
            if (!e || !e->enAttente) continue;
            // rehighlightBlock runs highlightBlock, which opens a new turn and spends its budget;
            // once that is used up the remaining blocks wait for the finTour that the new turn's
            // timer brings.
            if (m_tourOuvert && m_depense >= kBudgetNs) {
                m_attente = true;
                return;
            }
            rehighlightBlock(b);
        }
    }

    QPlainTextEdit* m_zone;
    QTextCharFormat m_faute;
    QTextCursor m_saute;
    bool m_tourOuvert = false;
    qint64 m_depense = 0; // ns spent in the library this turn
    bool m_attente = false;
};

class MenuOrthographe : public QObject {
public:
    MenuOrthographe(QPlainTextEdit* zone, TextesOrthographe textes)
        : QObject(zone), m_zone(zone), m_textes(std::move(textes)) {}

protected:
    bool eventFilter(QObject* objet, QEvent* event) override {
        if (event->type() == QEvent::ReadOnlyChange && objet == m_zone) {
            if (auto* s = m_zone->findChild<QSyntaxHighlighter*>(QLatin1String(kNomSurligneur)))
                s->rehighlight();
            // False lets the area handle the change as well.
            return false;
        }
        if (event->type() != QEvent::ContextMenu) return false;
        auto* ev = static_cast<QContextMenuEvent*>(event);
        QPoint pos = ev->pos();
        // Events arrive from both the area and its viewport; positions from the area are moved
        // into the viewport's coordinates, as the viewport's already are.
        if (objet == m_zone) pos = m_zone->viewport()->mapFrom(m_zone, pos);
        // From the keyboard the entries concern the word at the caret, from the mouse the word
        // under the pointer.
        const QTextCursor sous = ev->reason() == QContextMenuEvent::Keyboard ? m_zone->textCursor()
                                                                             : m_zone->cursorForPosition(pos);
        QPointer<QMenu> menu = m_zone->createStandardContextMenu(pos);
        entrees(menu, sous);
        menu->exec(ev->globalPos());
        // Through the QPointer, a menu already destroyed while exec ran is not deleted twice.
        delete menu.data();
        // True keeps the area from opening its own menu as well.
        return true;
    }

private:
    void entrees(QMenu* menu, const QTextCursor& sous) {
        if (m_zone->isReadOnly() || sous.isNull()) return;
        Orthographe& o = Orthographe::instance();
        if (!o.disponible()) return;
        const QTextBlock bloc = sous.block();
        const int p = sous.positionInBlock();
        const QString texte = bloc.text();
        for (const MotTexte& m : motsAVerifier(texte)) {
            // Inclusive at both ends, so a position just after the word's last letter still finds
            // it.
            if (p < m.debut || p > m.debut + m.longueur) continue;
            const QString mot = texte.mid(m.debut, m.longueur);
            // Only the word around the position is looked at; a correct one adds no entries.
            if (o.correct(mot)) return;
            const int debut = bloc.position() + m.debut;
            // Null for an empty menu: insertActions then appends, and no trailing separator is
            // added.
            QAction* premiere = menu->actions().value(0);
            QList<QAction*> ajout;
            const QStringList propositions = o.suggestions(mot);
            for (const QString& s : propositions) {
                auto* a = new QAction(s, menu);
                connect(a, &QAction::triggered, m_zone,
                        [zone = m_zone, debut, mot, s] { remplacer(zone, debut, mot, s); });
                ajout << a;
            }
            if (propositions.isEmpty()) {
                auto* a = new QAction(m_textes.aucuneSuggestion, menu);
                a->setEnabled(false);
                ajout << a;
            }
            ajout << separateur(menu);
            auto* ajouter = new QAction(m_textes.ajouter, menu);
            connect(ajouter, &QAction::triggered, m_zone, [mot] { Orthographe::instance().ajouter(mot); });
            auto* ignorer = new QAction(m_textes.ignorer, menu);
            connect(ignorer, &QAction::triggered, m_zone, [mot] { Orthographe::instance().ignorer(mot); });
            ajout << ajouter << ignorer;
            if (premiere) ajout << separateur(menu);
            menu->insertActions(premiere, ajout);
            return;
        }
    }

    static QAction* separateur(QMenu* menu) {
        auto* a = new QAction(menu);
        a->setSeparator(true);
        return a;
    }

    // One edit, undone in one step; only while the word is still there.
    static void remplacer(QPlainTextEdit* zone, int debut, const QString& mot, const QString& par) {
        QTextCursor c(zone->document());
        c.setPosition(debut);
        c.setPosition(debut + int(mot.size()), QTextCursor::KeepAnchor);
        // The text may have changed while the menu was open; on a mismatch nothing is replaced.
        if (c.selectedText() != mot) return;
        c.beginEditBlock();
        c.insertText(par);
        c.endEditBlock();
    }

    QPlainTextEdit* m_zone;
    TextesOrthographe m_textes;
};

} // namespace

void activerOrthographe(QPlainTextEdit* zone, const TextesOrthographe& textes) {
    // The highlighter's presence marks the area as done, so a second call does not add a second
    // highlighter and filter.
    if (orthographeActive(zone)) return;
    new Surligneur(zone);
    auto* menu = new MenuOrthographe(zone, textes);
    zone->installEventFilter(menu);
    // The filter watches both objects: context-menu events can come from either, ReadOnlyChange
    // from the area itself.
    zone->viewport()->installEventFilter(menu);
}

bool orthographeActive(const QPlainTextEdit* zone) {
    // Direct children only, as the highlighter is parented to the area itself.
    return zone->findChild<QSyntaxHighlighter*>(QLatin1String(kNomSurligneur), Qt::FindDirectChildrenOnly);
}

} // namespace qm::platform
