#pragma once
// The composer: a modal window in which the user writes one plain-text message from one of his accounts
// (sender, To, Cc, Bcc, subject, body, attached files) and sends it through that account's SMTP server
// with the window's own client. Only the reply action opens it; each reply builds a new window, which
// is discarded once closed. What outlives it (the attachments, its place, the copy-to-me box) lives in
// the program, reached through ServicesComposeur.

#include "composer/Envoi.h"
#include "run/Reponse.h"
#include "store/Settings.h"
#include "util/FenetreDialogue.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace qm {
struct AccountRecord;
} // namespace qm

namespace qm::platform {
class EmailMessage;
class Flux;
class SmtpSocket;
} // namespace qm::platform

namespace qm::composer {

// What the composer takes from the program.
class ServicesComposeur {
public:
    virtual ~ServicesComposeur() = default;
    // The window the composer opens over (none before it exists).
    virtual QWidget* Parent() const = 0;
    // The accounts, read only: a run may be reading them at the same time.
    virtual int NbComptes() const = 0;
    virtual const AccountRecord& Compte(int index) const = 0;
    // Replies waiting for the composer; it takes the last one.
    virtual QList<run::EntreeComposeur>& FileComposeur() = 0;
    // The attached files, kept from one composer to the next during the run.
    virtual QStringList& WmessPJ() = 0;
    // The window's saved place and its copy-to-me box.
    virtual Place& WinMessC() = 0;
    virtual bool& EmCcMoi() = 0;
    // The send time-out, in milliseconds.
    virtual int DelaiEnvoiMs() const = 0;
    virtual void JouerSon(const QString& nom) = 0;
    // A fetch or purge run is active.
    virtual bool RunActive() const = 0;
    // The open-file dialog's filter for any file.
    virtual QString FiltreFichiers() const = 0;
    // The stream of the window's SMTP client; null for the real one.
    virtual platform::Flux* CreerFlux() = 0;
};

class WinMessage : public Fncts::FenetreDialogue {
    Q_OBJECT
public:
    static constexpr QSize kTaille{590, 500};
    static constexpr QSize kTailleMin{450, 360};
    static constexpr int kMaxPJ = 101;
    static constexpr int kDelaiFermetureMs = 100;
    // After a client failure, the time-out's handling follows this much later.
    static constexpr int kDelaiApresErreurMs = 100;
    static constexpr int kTopDefaut = 150;

    static void SetServices(ServicesComposeur* services);
    static ServicesComposeur* Services() { return s_services; }
    // The open composer, or a new one built and opened (not shown).
    static WinMessage& instance();
    static bool exists() { return !s_instance.isNull(); }
    // Discards the composer without its closing work (tests).
    static void Detruire();
    // The reply action's use of the composer: opened, the reply account selected and its body's text
    // size set, the last reply of the queue taken into the fields, and shown modally (QDialog::open: the
    // caller goes on). An open composer is only raised.
    static void Afficher(int compte, int taillePolice);

    // Where the window opens for a saved place on a screen: the saved place when it lies wholly on the
    // screen at the minimum size or more, else the designed size centred across the screen at 150 from
    // the top. The caller saves what comes back.
    static Place Placement(const Place& sauvee, QSize ecran);

    // Built only: the design, before any opening (the opening is instance()'s).
    explicit WinMessage(QWidget* parent = nullptr);
    ~WinMessage() override;

    // --- controls, in creation order ---
    QPlainTextEdit* TxtAreaMessage = nullptr;
    QPushButton* PushButtonCancel = nullptr;
    QPushButton* PushButtonSend = nullptr;
    QLabel* StaticTextDestinat = nullptr;
    QLineEdit* EditFieldDestEmail = nullptr;
    QLabel* StaticTextObj = nullptr;
    QLineEdit* EditFieldObjet = nullptr;
    platform::SmtpSocket* WM_SocketSMTP = nullptr;
    QProgressBar* ProgBarSend = nullptr;
    QTimer* TimerClose = nullptr;
    QLabel* StaticTextDestCc = nullptr;
    QLineEdit* EditFieldDestEmCc = nullptr;
    QLabel* StaticTextExped = nullptr;
    QComboBox* PopupMenuCompte = nullptr;
    QCheckBox* CheckBoxExpCc = nullptr;
    QLabel* StaticTextDestBcc = nullptr;
    QLineEdit* EditFieldDestEmBcc = nullptr;
    QLabel* StaticTextPJ = nullptr;
    QPushButton* PushButtSuppPJ = nullptr;
    QPushButton* PushButtAddPJ = nullptr;
    // Column 0 the file's name, column 1 (hidden) its index in WmessPJ.
    QTreeWidget* ListboxPJ = nullptr;
    QWidget* CanvDrag = nullptr;
    QTimer* TimerTimeOut = nullptr;

    // --- the window's own state ---
    // Busy: from Send until the send has ended, and again while the window is closing.
    bool DrapEnvMail = false;
    // The account whose signature ends the body: a row of PopupMenuCompte.
    int TampIndex = 0;
    // The messages handed to the client and not yet accepted: CleMessage of each.
    QStringList TabDestEmlErr;

    // --- handlers ---
    void PushButtonCancel_Pressed();
    void PushButtonSend_Pressed();
    // The address fields' filter (To, Cc, Bcc): no TAB, double quote or line end; a typed or pasted
    // change that would take the list over kAdressesMax is refused. Text set by code is never cut.
    void EditFieldDestEmail_TextChanged(QLineEdit* champ);
    // The subject's filter: no TAB or line end, cut at kObjetMax.
    void EditFieldObjet_TextChanged();
    void WM_SocketSMTP_MailSent();
    void WM_SocketSMTP_ServerError(int code, const QString& texte, const platform::EmailMessage& message);
    void WM_SocketSMTP_Error(int code, const QString& texte);
    void WM_SocketSMTP_MessageSent(const platform::EmailMessage& message);
    void TimerClose_Action();
    void PopupMenuCompte_SelectionChanged(int ligne);
    void PushButtSuppPJ_Pressed();
    void PushButtAddPJ_Pressed();
    // Alt-click on a row: the file shown in the file browser. True when the click is taken.
    bool ListboxPJ_CellPressed(int ligne, Qt::KeyboardModifiers touches);
    void ListboxPJ_DragEnter();
    void ListboxPJ_DragExit();
    // Dropped items: local paths (a link by its target), anything else as nothing.
    void ListboxPJ_DropObject(const QStringList& chemins);
    void ListboxPJ_DoublePressed();
    void TimerTimeOut_Action();

    // --- window events and methods ---
    void Event_Opening();
    // True refuses the close.
    bool Event_CancelClosing(bool appQuitting);
    void FermeFentr();
    void EnabDisBtns(bool actif, bool annulerActif);
    void EnabDisListBtns(int nbPJ);
    void AffMasqHelpTag(const QString& controlName, const QString& helpTag);
    void AffCanvDrag(int left, int top, int width, int height);
    // Rebuilds the list from WmessPJ, dropping what is not an existing file and any beyond kMaxPJ; with
    // avertir, a drop is told to the user.
    void UpdtListPJ(bool avertir);
    void UpdtMeFenetr();
    // 0 when the fields are acceptable (the address fields written back normalised); 2 after the
    // problem has been shown.
    int FormatTxtFields();
    void SendMessage(int resultat, int dernier);
    void WM_SocketVideReset(int dernier);

public Q_SLOTS:
    // Escape presses Cancel.
    void reject() override;

protected:
    bool FermetureRefusee() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void OrdreTabulation();
    void Connecter();
    // The user's own typing or pasting in an address field: refused when it takes the list over its bound.
    void Saisie(QLineEdit* champ);
    // maximum 0: no cut.
    void Filtrer(QLineEdit* champ, const QString& retirer, int maximum);
    void PlacerALouverture();
    void DemarrerFermeture();
    // What the menus go back to at a close: a run's start or end while the window was up wins.
    void MenusSelonRun();
    // The body as the program holds it: line ends "\n".
    QString Corps() const;

    ServicesComposeur* services() const { return s_services; }

    Champs m_champs;                         // the normalised fields of the last check
    QHash<QLineEdit*, QString> m_precedents; // each field's text after its last accepted change
    bool m_runAOuverture = false;
    bool m_fermee = false; // the permitted close has done its work

    static inline QPointer<WinMessage> s_instance;
    static inline ServicesComposeur* s_services = nullptr;
};

} // namespace qm::composer
