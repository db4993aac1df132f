/*
 * Builds the single menu bar from tables of entries and finds items by object name. The
 * constructor, reached only through instance(), runs the four Untitled builders. Each builder
 * calls AjouterMenu for a titled menu whose aboutToShow raises MenuBarSelected, then Remplir to
 * turn Entree rows into QActions with a role, an autoEnable property and shortcuts. Edit items act
 * through Editer on the focused widget, while App binds the command items. The static command
 * accessors go through instance(), so the first one used builds the whole bar. InstallerSur shares
 * the same actions into a QMenuBar for each window.
 */
#include "app/MenuBar1.h"

#include "texts/Localisation.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qm {
namespace {

// Set by instance() and cleared by the post-routine that deletes the bar.
MenuBar1* g_bar = nullptr;

// Name of the dynamic property that AutoEnable reads. Remplir and AjouterMenu set it on every
// action they make.
constexpr const char* kAutoEnable = "autoEnable";

enum class Sorte { Commande, Separateur, Quitter, Prefs, MenuAppli, Edition };

struct Entree {
    const char* name;
    Sorte sorte;
    QString caption;      // none for a separator: the style would draw it beside the line
    const char* shortcut; // "" for none
};

// The standard edit items act on the focused text control, as the platform's own would.
void Editer(const QString& item) {
    QWidget* w = QApplication::focusWidget();
    if (!w) return;
    if (item == QLatin1String("EditClear")) {
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            // QLineEdit::del removes the selection, or the character right of the cursor when
            // nothing is selected.
            if (!le->isReadOnly()) le->del();
        } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
            if (!te->isReadOnly()) te->textCursor().removeSelectedText();
        } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
            if (!pe->isReadOnly()) pe->textCursor().removeSelectedText();
        }
        return;
    }
    static const QHash<QString, const char*> slots{{QStringLiteral("EditUndo"), "undo"},
                                                   {QStringLiteral("EditCut"), "cut"},
                                                   {QStringLiteral("EditCopy"), "copy"},
                                                   {QStringLiteral("EditPaste"), "paste"},
                                                   {QStringLiteral("EditSelectAll"), "selectAll"}};
    // Calls the named slot by name on whatever widget has focus. A name not in the table maps to
    // nullptr and does nothing.
    if (const char* slot = slots.value(item)) QMetaObject::invokeMethod(w, slot);
}

} // namespace

MenuBar1::MenuBar1() {
    setObjectName(QStringLiteral("MenuBar1"));
    // The bar is never rebuilt: it goes with the application itself.
    qAddPostRoutine([] {
        delete g_bar;
        g_bar = nullptr;
    });
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

MenuBar1& MenuBar1::instance() {
    // The first call builds the whole bar with all four menus, and every command accessor depends
    // on it.
    if (!g_bar) g_bar = new MenuBar1;
    return *g_bar;
}

bool MenuBar1::exists() {
    return g_bar != nullptr;
}

QMenu* MenuBar1::AjouterMenu(const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, this);
    menu->setObjectName(QLatin1String(name));
    // The title action carries the same name, so Item() finds a menu title as well as the menu's
    // items.
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setProperty(kAutoEnable, true);
    // Every menu's opening goes through this one signal, which App links to Event_MenuBarSelected.
    connect(menu, &QMenu::aboutToShow, this, &MenuBar1::MenuBarSelected);
    addMenu(menu);
    return menu;
}

namespace {

void Remplir(QMenu* menu, std::initializer_list<Entree> entrees) {
    for (const Entree& e : entrees) {
        auto* item = new QAction(menu);
        if (e.sorte != Sorte::Separateur) item->setText(e.caption);
        item->setObjectName(QLatin1String(e.name));
        item->setVisible(true);
        // Replaces Qt's default text-based role guess, so only the roles set below move an item
        // into the platform's application menu.
        item->setMenuRole(QAction::NoRole);
        bool autoEnable = true;
        switch (e.sorte) {
        case Sorte::Separateur:
            item->setSeparator(true);
            break;
        case Sorte::Commande:
            // Command items are enabled only by App's enabling code, never by the platform.
            autoEnable = false;
            break;
        case Sorte::Prefs:
            autoEnable = false;
            item->setMenuRole(QAction::PreferencesRole);
            break;
        case Sorte::MenuAppli:
            autoEnable = false;
            item->setMenuRole(QAction::ApplicationSpecificRole);
            break;
        case Sorte::Quitter:
            // Quit and the edit items keep autoEnable true; App binds Quit separately to
            // QuitterAppli.
            item->setMenuRole(QAction::QuitRole);
            break;
        case Sorte::Edition: {
            const QString name = item->objectName();
            // The name is copied into the lambda, and the item is the context object, so the
            // connection ends with the action.
            QObject::connect(item, &QAction::triggered, item, [name] { Editer(name); });
            break;
        }
        }
        if (e.sorte == Sorte::Separateur && QLatin1String(e.name) == QLatin1String("UntitledSeparator"))
            item->setMenuRole(QAction::ApplicationSpecificRole);
        item->setProperty(kAutoEnable, autoEnable);
        // An empty shortcut string starts with its terminating zero, so no shortcut is set.
        if (*e.shortcut) {
            // Parsed in Qt's portable text form, where Ctrl is read as Command on macOS.
            QList<QKeySequence> keys{QKeySequence(QLatin1String(e.shortcut))};
            // Typed on most keyboards with Shift held.
            if (QLatin1String(e.shortcut) == QLatin1String("Ctrl+?"))
                keys.append(QKeySequence(QStringLiteral("Ctrl+Shift+/")));
            item->setShortcuts(keys);
        }
        menu->addAction(item);
    }
}

} // namespace

void MenuBar1::Untitled0() {
    // FichierQuitter is the one Quitter entry, and its Ctrl+Q shortcut is the only one in this
    // menu not bound through App's handler table.
    Remplir(AjouterMenu("FichMenu", Localisation::Menu_Fichier()),
            {{"Fich_Relever", Sorte::Commande, Localisation::Btn_Relever(), "Ctrl+N"},
             {"Fich_Purger", Sorte::Commande, Localisation::Btn_Purger(), "Ctrl+K"},
             {"FichierStop", Sorte::Commande, Localisation::Btn_Arreter(), "Ctrl+."},
             {"UntitledSeparator0", Sorte::Separateur, {}, ""},
             {"FichierFermer", Sorte::Commande, Localisation::Menu_Fichier_CloseWin(), "Ctrl+W"},
             {"UntitledSeparator2", Sorte::Separateur, {}, ""},
             {"FichierQuitter", Sorte::Quitter, QStringLiteral("E&xit"), "Ctrl+Q"}});
}

void MenuBar1::Untitled1() {
    // The preferences item sits in the Edit menu, and its PreferencesRole lets the platform move
    // it into the application menu.
    Remplir(AjouterMenu("EditMenu", Localisation::Menu_Edit()),
            {{"EditUndo", Sorte::Edition, QStringLiteral("&Undo"), "Ctrl+Z"},
             {"UntitledSeparator3", Sorte::Separateur, {}, ""},
             {"EditCut", Sorte::Edition, Localisation::Menu_EditCut(), "Ctrl+X"},
             {"EditCopy", Sorte::Edition, Localisation::Menu_EditCopy(), "Ctrl+C"},
             {"EditPaste", Sorte::Edition, Localisation::Menu_EditPaste(), "Ctrl+V"},
             {"EditClear", Sorte::Edition, Localisation::Menu_EditClear(), ""},
             {"EditSelectAll", Sorte::Edition, Localisation::Menu_EditSelectAll(), "Ctrl+A"},
             {"UntitledSeparator1", Sorte::Separateur, {}, ""},
             {"ApplePrefs", Sorte::Prefs, Localisation::Menu_Preferences_ItemText(), "Ctrl+,"}});
}

void MenuBar1::Untitled2() {
    Remplir(AjouterMenu("WinMenu", Localisation::Menu_Window()),
            {{"WinTteFenPplan", Sorte::Commande, Localisation::Menu_WinTteFenPplan(), ""},
             {"UntitledSeparator5", Sorte::Separateur, {}, ""},
             {"WinProgMenu", Sorte::Commande, QStringLiteral("Quillmoat"), ""},
             {"WinLogMenu", Sorte::Commande, Localisation::Menu_WinLog(), ""}});
    // The two window items carry a check mark for the window in front.
    Item(QStringLiteral("WinProgMenu"))->setCheckable(true);
    // The check marks are set only by App::CheckWinMenu.
    Item(QStringLiteral("WinLogMenu"))->setCheckable(true);
}

void MenuBar1::Untitled3() {
    Remplir(AjouterMenu("AideMenu", Localisation::Menu_Aide()),
            {{"AideAide", Sorte::Commande, Localisation::Menu_AideAide(), "Ctrl+?"},
             {"UntitledSeparator4", Sorte::Separateur, {}, ""},
             {"AppleAPropos", Sorte::MenuAppli, Localisation::Menu_AppleApropos(), ""},
             {"UntitledSeparator", Sorte::Separateur, {}, ""},
             {"AppleVMaJ", Sorte::MenuAppli, Localisation::Menu_AppleVMaJ(), ""}});
}

void MenuBar1::InstallerSur(QMainWindow* window) {
    // Each window gets its own QMenuBar over the same QAction objects, so enabling or checking an
    // item shows in every window at once.
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    // The bar's own actions are the four menu-title actions added by addMenu, in menu order.
    for (QAction* menu : actions())
        bar->addAction(menu);
    window->setMenuBar(bar);
}

QAction* MenuBar1::Item(const QString& name) const {
    // Walks every descendant action at each call and returns the first with that name, so names
    // must stay unique.
    for (QAction* a : findChildren<QAction*>()) {
        if (a->objectName() == name) return a;
    }
    return nullptr;
}

QMenu* MenuBar1::Menu(const QString& name) const {
    // The menus are direct children because AjouterMenu makes the bar their parent.
    return findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
}

bool MenuBar1::AutoEnable(const QAction* item) {
    return item && item->property(kAutoEnable).toBool();
}

namespace {
// A command item that must be there: the bar is built with every one of them.
QAction* Commande(const char* name) {
    // Goes through instance(), so it builds the bar if needed. The assertion only works in debug
    // builds.
    QAction* a = MenuBar1::instance().Item(QLatin1String(name));
    Q_ASSERT_X(a, "MenuBar1", name);
    return a;
}
} // namespace

QAction* MenuBar1::Fich_Relever() {
    return Commande("Fich_Relever");
}
QAction* MenuBar1::Fich_Purger() {
    return Commande("Fich_Purger");
}
QAction* MenuBar1::FichierStop() {
    return Commande("FichierStop");
}
QAction* MenuBar1::FichierFermer() {
    return Commande("FichierFermer");
}
QAction* MenuBar1::ApplePrefs() {
    return Commande("ApplePrefs");
}
QAction* MenuBar1::WinTteFenPplan() {
    return Commande("WinTteFenPplan");
}
QAction* MenuBar1::WinProgMenu() {
    return Commande("WinProgMenu");
}
QAction* MenuBar1::WinLogMenu() {
    return Commande("WinLogMenu");
}
QAction* MenuBar1::AideAide() {
    return Commande("AideAide");
}
QAction* MenuBar1::AppleAPropos() {
    return Commande("AppleAPropos");
}
QAction* MenuBar1::AppleVMaJ() {
    return Commande("AppleVMaJ");
}

const QStringList& MenuBar1::NomsCommandes() {
    // Must keep the same names as the handler table in App::AjouterMenuHandlers.
    static const QStringList names{
        QStringLiteral("AideAide"),     QStringLiteral("AppleAPropos"),  QStringLiteral("AppleVMaJ"),
        QStringLiteral("ApplePrefs"),   QStringLiteral("FichierStop"),   QStringLiteral("Fich_Purger"),
        QStringLiteral("Fich_Relever"), QStringLiteral("WinProgMenu"),   QStringLiteral("FichierFermer"),
        QStringLiteral("WinLogMenu"),   QStringLiteral("WinTteFenPplan")};
    return names;
}

} // namespace qm
