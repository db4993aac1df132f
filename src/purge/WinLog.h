#pragma once
// The history window: shows the history of removed messages, follows the entries a purge adds while it
// is open, saves a copy in a chosen encoding, empties the history and sets its size limit. One
// instance at a time, reached through instance(); a closed window is gone and the next use makes a new
// one with the design values. The main window's history toggle stays in step with it.

#include "decode/Encodings.h"
#include "store/Settings.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace qm::platform {
class AnchorLayout;
}

namespace qm::purge {

// What the history window needs of the rest of the program; the application object gives it.
class ServicesLog {
public:
    virtual ~ServicesLog() = default;
    // The history, its limit, the export encoding, the last copy and the window's saved place.
    virtual AppSettings& Reglages() = 0;
    virtual const QList<decode::Encodage>& EncodagesFichiers() const = 0;
    // A purge is appending entries to the history and has not yet had them shown.
    virtual bool HistEcritureEnCours() const = 0;
    // The history holds a purge's entries as written ahead of its deletions: its confirmation settles
    // them, then hands them over.
    virtual bool HistEntreesARegler() const = 0;
    // The history file could not be read at start-up (it is kept as it is).
    virtual bool HistIllisible() const = 0;
    // Cuts the history to its limit and writes it to file in the named encoding.
    virtual void HistSauver(const QString& file, const QByteArray& encoding) = 0;
    // Empties the history, but for the entries of a purge not yet settled.
    virtual void HistEffacer() = 0;
    // The save dialog's filter for text files.
    virtual QString FiltreTexte() const = 0;
    // The text size chosen in the main window for its text fields; 0 when there is none.
    virtual int TailleTexte() const = 0;
    // The main window's history toggle.
    virtual bool BasculeCochee() const = 0;
    virtual void Cocher(bool on) = 0;
    // A fetch or purge run is active; the user's stop request for it.
    virtual bool RunActive() const = 0;
    virtual void ArretUrgence() = 0;
    // An application quit is asking the windows to close; quitting is allowed; arms the quit timer.
    virtual bool QuitEnCours() const = 0;
    virtual bool QuitAccepte() const = 0;
    virtual void ArmerQuit() = 0;
    // The menu bar, the window last activated, the Window menu's check mark of this window.
    virtual void MenusSur(QMainWindow* window) = 0;
    virtual void Activee(QWidget* window) = 0;
    virtual void DecocherMenu() = 0;
};

class WinLog : public QMainWindow {
    Q_OBJECT
public:
    ~WinLog() override;

    // The open window; made, opened and shown when none is open.
    static WinLog& instance();
    static bool exists();
    // The program's side; set before the first window is made.
    static void SetServices(ServicesLog* services);
    // The toggle and the Window menu: shown (and brought to the front), or closed when open.
    static void Afficher(bool shown);
    // Deletes every instance still there (end of the program).
    static void Detruire();

    // The design size of the content area and the smallest size the window takes.
    static constexpr QSize kTailleDesign{770, 500};
    static constexpr QSize kTailleMini{770, 400};
    // Longest wait for a purge's pending entries before the history is loaded anyway.
    static constexpr int kAttenteMaxMs = 5000;

    QWidget* CanvFocus = nullptr;
    QPlainTextEdit* EditFieldLog = nullptr;
    QPushButton* BoutonFermer = nullptr;
    QPushButton* BoutonEnreg = nullptr;
    QPushButton* BoutonEffacer = nullptr;
    QSlider* SliderHistMaxTaille = nullptr;
    QComboBox* PopupEncodSrc = nullptr;
    QTimer TimerFocus;
    // Member 0 or 1 of the blocking-label pair.
    QLabel* LabBlockUI(int index) const;

    // Set once the window's own closing has begun: the purge's entries no longer reach it.
    bool TampClose = false;
    // Set at the end of the opening: from then on the slider sets the limit.
    bool InitLog = false;
    // The history is loaded into the text area (not waiting for a purge's entries).
    bool HistoireChargee() const { return m_charge; }

    // A purge's new entries (its AjoutHist request), appended while the window is open and not closing;
    // before the history is loaded they are left to the load, which reads them from the settings. A
    // window loaded while a purge's entries were in the history unsettled shows the history again instead.
    void AjoutHist(const QString& text);
    // The main window's text size: the text takes it, the scroll position keeping its proportion.
    void TailleTexte(int nouvelle, int ancienne);
    // Shows or clears the help tags as the program-wide option says, or sets one control's.
    void AffMasqHelpTag(const QString& controlName, const QString& text);

    // Handlers.
    void BoutonFermer_Pressed();
    void BoutonEnreg_Pressed();
    void BoutonEffacer_Pressed();
    void SliderHistMaxTaille_ValueChanged();
    void TimerFocus_Action();
    // key is the code of Fncts::CodeTouche: true consumes it.
    bool Event_KeyDown(int key);
    // Every close request: true cancels it.
    bool Event_CancelClosing(bool appQuitting);

    // The encoding the popup's selected row stands for (its position in the encodings list).
    qsizetype PositionEncodage() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    WinLog();
    void Layout();
    void CreateControls();
    void Event_Opening();
    void Event_Activated();
    void Event_Minimized();
    // Loads the history once no purge is in the middle of handing entries over.
    void ChargerQuandPret();
    void Charger();
    void DefilerALaFin();
    int HauteurMenu() const;

    QWidget* m_contenu = nullptr;
    platform::AnchorLayout* m_layout = nullptr;
    QTimer m_attente; // polls the purge's hand-over before the history is loaded
    QElapsedTimer m_depuis;
    bool m_charge = false;
    // Loaded with a purge's entries as first written, or while it wrote: its hand-over is in the history.
    bool m_remiseChargee = false;

    static inline QPointer<WinLog> s_instance;
    static inline QList<QPointer<WinLog>> s_fermees; // closed, waiting for their deletion
};

} // namespace qm::purge
