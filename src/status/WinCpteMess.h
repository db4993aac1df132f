#pragma once
// The message-count window: for every account, the number of messages waiting on its server, with a
// fetch button, a button that shows the main window, and a marker that blinks over the list when a
// fetch found new mail while the program was not in front. Two variants with the same controls:
// WinCpteMessG floats above all applications, WinCpteMessN above this program's windows only. A variant
// is one instance from its first use until it closes; the next use makes a new one, with fresh state.

#include "status/MarqueurCpteMess.h"
#include "store/Settings.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace qm::platform {
class AnchorLayout;
class Rectangle;
} // namespace qm::platform

class QLabel;
class QPushButton;
class QTreeWidget;

namespace qm {

// What the count windows need of the rest of the program; the application object gives it.
class SourceCpteMess {
public:
    virtual ~SourceCpteMess() = default;
    struct Ligne {
        int nbMess = -1; // -1: not counted
        QString compte;
    };
    // One line per account, in account order.
    virtual QList<Ligne> Lignes() const = 0;
    // A fetch or purge run is active.
    virtual bool RunActive() const = 0;
    // A purge run is active (a fetch would share its connection).
    virtual bool PurgeActive() const = 0;
    virtual Place PlaceSauvee() const = 0;
    virtual void SauverPlace(const Place& place) = 0;
    // The window was shown (true) or closed: the main window's toggle follows.
    virtual void Affichee(bool shown) = 0;
    virtual void Relever() = 0;
    virtual void MontrerWinMain() = 0;
    virtual void Activee() = 0;
    // An application quit is asking the windows to close; quitting is allowed; arms the quit timer.
    virtual bool QuitEnCours() const = 0;
    virtual bool QuitAccepte() const = 0;
    virtual void ArmerQuit() = 0;
    // Escape during a run: the user's stop.
    virtual void ArretUrgence() = 0;
    // The window the normal variant floats above (none: it floats on its own).
    virtual QWidget* FenetreProgramme() const = 0;
};

// What a close request of the count window comes to.
enum class FermetureCpteMess {
    Fermer,           // stores the place and closes
    RefuserArmerQuit, // the quit goes through the main window's closing first
    RefuserBip,       // the interface is busy without a run
};

// The window's width and its buttons' width after a resize.
struct LargeursCpteMess {
    int fenetre = 0;
    int boutons = 0;
    friend bool operator==(const LargeursCpteMess&, const LargeursCpteMess&) = default;
};

class WinCpteMess : public QWidget {
    Q_OBJECT
public:
    ~WinCpteMess() override;

    QTreeWidget* ListBoxCpteMess = nullptr; // count, account name
    QTimer TimerList;                       // applies the pending row updates
    QPushButton* PushButtRel = nullptr;
    QPushButton* PushButtShow = nullptr;
    platform::Rectangle* RectangleBounce = nullptr;
    QTimer TimerBounceRect; // blinks or resets the marker
    // Member index of the window's blocking-label pair; none for another index.
    QLabel* LabBlockUI(int index) const;

    // The last row update asked for (-1: the whole list) and its count. Every update is kept until the
    // list timer applies it, so these only tell the latest one.
    int Ligne = 0;
    int NbMessLigne = 0;

    // The marker's state is the mode of TimerBounceRect: resting, stopping (one tick left), blinking.
    using Mode = MarqueurCpteMess::Mode;
    Mode ModeBounce() const { return m_marqueur.mode(); }
    const MarqueurCpteMess& Marqueur() const { return m_marqueur; }
    // A start (depart) or stop of the marker; false when the marker's state does not take it.
    bool DemandeMarqueur(bool depart);

    // Queues a row update (row -1: the whole list), applied on the next TimerList tick. A whole-list
    // rebuild replaces the row updates before it; row updates are each applied, the latest per row.
    void AjouterMaj(int ligne, int nbMess);
    // The fetch button, offered only while the interface is free.
    void ActiverRelever(bool on);
    // The text of a count cell: the number, or a blank when not counted.
    static QString TexteCompte(int nbMess);

    // Where the window opens: its saved place when it lies on the first screen at a usable size, else
    // near that screen's top right corner.
    static Place PlaceOuverture(const Place& saved, QSize screen);
    static FermetureCpteMess DecisionFermeture(bool appQuitte, bool quitAccepte, bool runActive,
                                               bool drapMenu);
    // Below 136 wide the buttons share the width, unless the shortcut key holds the window at 136.
    static LargeursCpteMess Largeurs(int largeur, bool raccourci);
    static constexpr int kLargeurBoutons = 56;
    static constexpr int kLargeurPleine = 136;

    // Whole-list rebuilds done since the window was created (its opening does one).
    int NbReconstructions() const { return m_reconstructions; }

    // The program's own close of a variant, when it is open: never refused as a user's close may be.
    static void Fermer(bool global);
    // Releases both variants and those closed but not yet deleted (end of the program).
    static void ReleaseAll();
    // The program's side; set before the first variant is made.
    static void SetSource(SourceCpteMess* source);

    void setVisible(bool visible) override;

protected:
    WinCpteMess(const QString& name, bool global);
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Event_Opening();
    bool Event_CancelClosing(bool appQuitting);
    void Event_Resized();
    bool Event_KeyDown(int key);
    void ListBoxCpteMess_Opening();
    void TimerList_Action();
    void TimerBounceRect_Action();
    void PushButtRel_Pressed();
    void PushButtShow_Pressed();
    void appliquerMarqueur();

    const bool m_global;
    platform::AnchorLayout* m_layout = nullptr;
    bool m_ouverte = false;
    bool m_parProgramme = false; // the close under way is the program's
    bool m_reconstruire = false;
    QMap<int, int> m_lignes; // row -> count, waiting for TimerList
    MarqueurCpteMess m_marqueur;
    MarqueurCpteMess::Placement m_placementMontre = MarqueurCpteMess::Placement::Repos;
    int m_reconstructions = 0;
};

class WinCpteMessG : public WinCpteMess {
    Q_OBJECT
public:
    static WinCpteMessG& instance();
    static bool exists();

private:
    WinCpteMessG();
    friend class WinCpteMess;
};

class WinCpteMessN : public WinCpteMess {
    Q_OBJECT
public:
    static WinCpteMessN& instance();
    static bool exists();

private:
    WinCpteMessN();
    friend class WinCpteMess;
};

} // namespace qm
