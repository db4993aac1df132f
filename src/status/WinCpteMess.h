#pragma once
// The message-count window: for every account, the number of messages waiting on its server, with a
// fetch button, a button that shows the main window, and a marker that blinks over the list when a
// fetch found new mail while the program was not in front. Two variants with the same controls:
// WinCpteMessG floats above all applications, WinCpteMessN above this one only. Closing only hides a
// variant; each show is a new opening.

#include "store/Settings.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <utility>

namespace qm::platform {
class AnchorLayout;
}

class QFrame;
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
};

class WinCpteMess : public QWidget {
    Q_OBJECT
public:
    ~WinCpteMess() override;

    QTreeWidget* ListBoxCpteMess = nullptr; // count, account name
    QPushButton* PushButtRel = nullptr;
    QPushButton* PushButtShow = nullptr;
    QFrame* RectangleBounce = nullptr;
    QTimer TimerList;       // applies the pending row updates
    QTimer TimerBounceRect; // blinks or resets the marker

    // The marker's state is the mode of TimerBounceRect: resting, stopping (one tick left), blinking.
    enum class Mode { Off, Single, Multiple };
    Mode ModeBounce() const;
    // Restarts the period in the given mode.
    void SetModeBounce(Mode mode);
    // Lays the marker over the whole list, following the window's right edge.
    void MarqueurSurListe();

    // Queues a row update (row -1: the whole list), applied on the next TimerList tick. Updates are kept
    // in order, so one never hides another still pending.
    void AjouterMaj(int ligne, int nbMess);
    // The text of a count cell: the number, or a blank when not counted.
    static QString TexteCompte(int nbMess);

    // Whole-list rebuilds done since the window was created (each opening does one).
    int NbReconstructions() const { return m_reconstructions; }

    // Releases both variants (end of the program).
    static void ReleaseAll();
    // The program's side; set before the first variant is made.
    static void SetSource(SourceCpteMess* source);

protected:
    WinCpteMess(const QString& name, Qt::WindowFlags flags);
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Event_Opening();
    void TimerList_Action();
    void TimerBounceRect_Action();
    void PushButtRel_Pressed();
    void PushButtShow_Pressed();
    void MarqueurAuRepos();

    std::deque<std::pair<int, int>> m_pending;
    int m_tick = 0;
    platform::AnchorLayout* m_layout = nullptr;
    bool m_ouverte = false;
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
