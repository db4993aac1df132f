#pragma once
// The fetch-details panel: a small fixed floating window docked beside the main window that shows the
// account being served, the message number asked for and the one that came back with a sign between
// them, the run state and the spam count. It holds the pause slider that the POP3 runs read between
// steps, and the delete guard that the purge reads before each deletion.
//
// One instance, created hidden, kept until the program quits; shown and hidden by the main window's "✓"
// toggle. Workers never touch it: the run requests reach it through the application.

#include "platform/Ancrage.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace qm {

// What the panel needs of the rest of the program; the application gives it.
class ServicesDetails {
public:
    virtual ~ServicesDetails() = default;
    // The main window, which the panel docks to (none before it exists).
    virtual QWidget* WinMain() const = 0;
    // A fetch or purge run is active, and the user's stop of it.
    virtual bool RunActive() const = 0;
    virtual void ArretUrgence() = 0;
    // An application quit is asking the windows to close; the main window's save-then-quit has run.
    virtual bool AppQuitte() const = 0;
    virtual bool QuitAccepte() const = 0;
    // Arms the main window's quit timer, single shot.
    virtual void ArmerQuit() = 0;
    // The panel was hidden by a close: the main window's toggle goes off.
    virtual void Masquee() = 0;
    // No window is the remembered front window any more.
    virtual void OublierFenetrFront() = 0;
    // The guard now in force, for the stored setting to follow.
    virtual void GardeChangee(bool on) = 0;
};

// What a close of the panel leads to.
enum class FermetureDetails {
    Fermer,    // the quit was accepted: the panel goes
    ArmerQuit, // the quitting application asks first: the main window decides, the panel stays
    Masquer,   // a close from the window manager: only hidden, its toggle cleared
};
FermetureDetails DeciderFermetureDetails(bool appQuitting, bool quitAccepte);

// The sign between the asked and received numbers: nothing when either text is empty (the sign is
// left as it was), else whether their leading numbers are equal ("007" = "7" = "7.0"; no number is 0).
std::optional<bool> MemesIDs(const QString& sent, const QString& received);

class WinDetails : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kTaille{292, 134};
    static constexpr int kPauseMax = 138; // ticks

    static void SetServices(ServicesDetails* services);
    // The panel, created hidden when none exists.
    static WinDetails& instance();
    static bool exists();
    // Ends the panel for good (end of the program).
    static void Detruire();
    // The panel's bounds, or a null rectangle when there is none.
    static QRect Bornes();
    // The main window moved or changed size (after start-up): the panel follows it.
    static void SuivreWinMain();
    // At load: the saved place (Left, Top) when one was read, then docked, under the main window when not.
    static void PlacerAuChargement(bool placeLue, QPoint place);
    // The docking's remembered offset, kept for the whole process.
    static platform::MemoAncrage Ancrage() { return s_ancrage; }
    static void SetAncrage(const platform::MemoAncrage& memo) { s_ancrage = memo; }

    // --- controls, in creation order ---
    QLabel* StaticTextIDenv = nullptr;
    QLineEdit* EditFieldCpte = nullptr;
    QLabel* StaticTextIDrecu = nullptr;
    QLineEdit* EditFieldIDenv = nullptr;
    QLineEdit* EditFieldIDrecu = nullptr;
    QLabel* StaticTextCpte = nullptr;
    QLabel* StaticTextTest = nullptr;
    QCheckBox* CheckBoxPasSupp = nullptr;
    QLabel* StaticTextFin = nullptr;
    QLabel* StaticTextNbSpam = nullptr;
    QSlider* SliderPause = nullptr;
    QLabel* StaticTextPause = nullptr;
    // Member 0 or 1 of the hidden blocking-label pair; null for any other.
    QLabel* LabBlockUI(int index) const;

    // The pause between POP3 steps (ticks), as the slider's handler last set it.
    int ValSlidPause() const { return m_valSlidPause; }
    // The delete guard in force: it changes with the box, but an uncheck only once the user confirmed it.
    bool GardeSuppression() const { return m_garde; }
    // The stored guard, set while loading: no question.
    void SetGarde(bool on);

    // The asked and received numbers, and the sign between them.
    void AffIDs(const QString& sent, const QString& received);
    // The sign of a finished run: "≠" in red when a number came back wrong, else "=" in green.
    void AffTest(bool egal);
    // Empty name: the help tags shown or hidden as the program-wide option says; else that control's tag.
    void AffMasqHelpTag(const QString& controlName, const QString& helpTag);
    // The spam label and its help tag.
    void AffNbSpam(const QString& label, const QString& helpTag);
    // The run's state line: what runs, or the count at its end.
    void AffFin(const QString& text);
    // The whole reasons of the last run's failures, as the state line's help tag.
    void AffRaisons(const QString& raisons);
    // The account being read, or a failure's reason.
    void AffCompte(const QString& text);
    // The panel as it stands between runs: the state line, the spam label and its tag, a plain sign.
    void AffAttente(const QString& fin, const QString& nbSpam, const QString& aideNbSpam);

    // Docks the panel beside the main window and remembers its offset.
    //   follow: the main window moved or changed size; under: snap under the main window.
    void RePosFenetr(bool follow, bool under);

    // --- handlers ---
    void CheckBoxPasSupp_ValueChanged();
    void SliderPause_ValueChanged();
    // key: the character code (27 Esc, 9 Tab); true when taken.
    bool Event_KeyDown(int key);
    void Event_Moved();
    void Event_Activated();
    // True refuses the close.
    bool Event_CancelClosing(bool appQuitting);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WinDetails();
    void Layout();
    void CreateControls();
    void Event_Opening();

    int m_valSlidPause = 0;
    bool m_garde = true;
    bool m_questionEnCours = false;
    QStringList m_helpTags;
    // The place the docking last gave the panel: the move event it causes is not the user's.
    std::optional<QPoint> m_placePosee;
    static inline QPointer<WinDetails> s_instance;
    static inline ServicesDetails* s_services = nullptr;
    static inline platform::MemoAncrage s_ancrage;
};

} // namespace qm
