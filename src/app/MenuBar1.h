#pragma once
// The program's one menu bar: File, Edit, Window and Help. Built once, on the first request, and kept
// until the process ends. The application holds it; each window that shows a bar (the main window, the
// history window) gets a bar of its own over the same menus and actions, since a Qt bar lives in one
// window only. Items are found by name everywhere.

#include <QMenuBar>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;

namespace qm {

class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The one instance, built on the first call.
    static MenuBar1& instance();
    static bool exists();

    // Gives a window a bar showing these same menus and actions.
    void InstallerSur(QMainWindow* window);

    // Any item or menu title of the bar by name; nullptr when there is none.
    QAction* Item(const QString& name) const;
    QMenu* Menu(const QString& name) const;

    // Whether the platform enables the item by itself (off: only the enabling code does).
    static bool AutoEnable(const QAction* item);

    // The command items, by their names.
    static QAction* Fich_Relever();
    static QAction* Fich_Purger();
    static QAction* FichierStop();
    static QAction* FichierFermer();
    static QAction* ApplePrefs();
    static QAction* WinTteFenPplan();
    static QAction* WinProgMenu();
    static QAction* WinLogMenu();
    static QAction* AideAide();
    static QAction* AppleAPropos();
    static QAction* AppleVMaJ();

    // The eleven command items, in the order their handlers are bound.
    static const QStringList& NomsCommandes();

Q_SIGNALS:
    // A menu of the bar is about to open.
    void MenuBarSelected();

private:
    MenuBar1();
    QMenu* AjouterMenu(const char* name, const QString& caption);
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();
};

} // namespace qm
