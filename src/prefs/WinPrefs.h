#pragma once
// The preferences window: one movable-modal window that shows one mail account at a time beside the
// program's global options. Each opening builds a new instance, so nothing carries over between openings;
// while one is open, asking for the window gives that one. It is left only through its OK button.
//
// The window reaches the program through two small services the application gives: ServicesPrefs for
// the global options and the main window, ComptesPrefs for the accounts (the account editor owns it).

#include "util/FenetreDialogue.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace qm {
struct AccountRecord;
struct AppSettings;
} // namespace qm

namespace qm::prefs {

// The accounts as the window shows them, in index order.
class ComptesPrefs {
public:
    virtual ~ComptesPrefs() = default;
    virtual int NbComptes() const = 0;
    virtual const AccountRecord& Compte(int index) const = 0;
    virtual AccountRecord& Compte(int index) = 0;
    // Appends an account, which gets its own identity; returns its index.
    virtual int Ajouter(const AccountRecord& compte) = 0;
    // The account at de goes to index vers, those in between one place nearer; false (nothing moved) for
    // an index outside the list. Listed messages keep their account.
    virtual bool Deplacer(int de, int vers) = 0;
    // Listed messages show the new name.
    virtual void Renommer(int index, const QString& nom) = 0;
    // Removes the account at index; the later ones move down, each with its own record.
    virtual void Supprimer(int index) = 0;
    // The only account replaced by a fresh one with the defaults: a new identity and no message count.
    virtual void ReinitialiserSeul() = 0;
};

// What the window needs of the rest of the program; the application gives it.
class ServicesPrefs {
public:
    virtual ~ServicesPrefs() = default;
    // The main window, which the window opens over (none before it exists).
    virtual QWidget* WinMain() const = 0;
    virtual const AppSettings& Reglages() const = 0;
    // The message list's default sort: column (0 to 12) and direction.
    virtual int LBmessSortCol() const = 0;
    virtual bool LBmessSortDirAsc() const = 0;
    // The launch password as given this run (shown masked); empty when none is set.
    virtual QString AppPassW() const = 0;
    virtual ComptesPrefs& Comptes() = 0;

    // --- what OK writes back ---
    virtual AppSettings& Reglages() = 0;
    virtual void SetLBmessSort(int column, bool ascending) = 0;
    // Sets, changes or (empty) removes the launch password; the next save seals every stored password
    // under it. False when it could not be made: nothing changed.
    virtual bool ChangerAppPassW(const QString& text) = 0;
    // The volume setting applied to the installed sounds.
    virtual void DefVolSon() = 0;
    // The help tags of the main and fetch-details windows, and of the history window while it is shown,
    // re-applied after the program-wide option changed.
    virtual void AffMasqHelpTagAutres() = 0;
    virtual bool MainVisible() const = 0;
    virtual void AfficherMain() = 0;

    // --- what the closing does ---
    // A message-count window is shown (the main window's toggle).
    virtual bool CpteMessAffiche() const = 0;
    // The count window's kind: the shown one is refreshed, or replaced when the kind changed.
    virtual void AffCpteMess(bool globale, bool affiche) = 0;
    virtual QRect BornesDetails() const = 0;
    virtual QRect BornesSocket() const = 0;
    // Carries the preferences folder to the portable place or back (asking the user); see DeplDossPref.
    virtual void ChangerDossierPref(bool portable) = 0;
    virtual void PrefsSauver() = 0;
};

class WinPrefs : public Fncts::FenetreDialogue {
    Q_OBJECT
public:
    static constexpr QSize kTaille{560, 632};

    static void SetServices(ServicesPrefs* services);
    // The open window, or a new one (opened: filled and placed) when none is open.
    static WinPrefs& instance();
    static bool exists() { return !s_instance.isNull(); }
    // Builds the window, shows it modally and discards it once it has closed. Does nothing while one is open.
    static void Afficher();
    // Discards the open window without its closing work (end of the program, tests).
    static void Detruire();

    // Top-left over the main window: 30 below its top and centred on it, kept from the left screen edge,
    // then from the right one, which wins.
    static QPoint Place(const QRect& winMain, int screenWidth);

    // --- controls, in creation order ---
    QLabel* StaticTextNomUser = nullptr;
    QLabel* StaticTextMotPass = nullptr;
    QLabel* StaticTextServer = nullptr;
    QLabel* StaticTextPort = nullptr;
    QLineEdit* EditFieldUserNameIn = nullptr;
    QLineEdit* EditFieldUserPassIn = nullptr;
    QLineEdit* EditFieldServerPOP = nullptr;
    QLineEdit* EditFieldPortIn = nullptr;
    QCheckBox* CheckBoxSSLin = nullptr;
    QLineEdit* EditFieldSSLTypeIn = nullptr;
    QCheckBox* CheckBoxBounceDock = nullptr;
    QSlider* SliderVol = nullptr;
    QCheckBox* CheckBoxMobPref = nullptr;
    QPushButton* PushButtonOk = nullptr;
    QLabel* StaticTextParamMessag = nullptr;
    QLabel* StaticTextCompte = nullptr;
    QComboBox* PopupMenuCompte = nullptr;
    QCheckBox* CheckBoxInclude = nullptr;
    QPushButton* PushButtAdd = nullptr;
    QPushButton* PushButtSupp = nullptr;
    QPushButton* PushButtRenom = nullptr;
    QLabel* StaticTextVolume = nullptr;
    QPushButton* PushButtReord = nullptr;
    QCheckBox* CheckBoxPassCrypt = nullptr;
    QLineEdit* EditFieldUserEmail = nullptr;
    QLabel* StaticTextEmailAdr = nullptr;
    QCheckBox* CheckBoxMotsGras = nullptr;
    QCheckBox* CheckBoxMessCpteG = nullptr;
    QCheckBox* CheckBoxPasQuitQdClose = nullptr;
    QCheckBox* CheckBoxAutoActivWin = nullptr;
    QCheckBox* CheckBoxAutoHideWin = nullptr;
    QCheckBox* CheckBoxQueSiNouvMess = nullptr;
    QCheckBox* CheckBoxAutoUpdt = nullptr;
    QLabel* StaticTextTriCol = nullptr;
    QComboBox* PopupMenuTriCol = nullptr;
    QCheckBox* CheckBoxAffHlpTg = nullptr;
    QPushButton* PushButtIntKey = nullptr;
    QLabel* StTextAppPassW = nullptr;
    QLineEdit* EditFieldAppPassW = nullptr;
    QWidget* CanvFocus = nullptr;
    QPushButton* PushButtLBsortDir = nullptr;
    QTimer* TimerFocus = nullptr;
    QPushButton* PushButtWsmtp = nullptr;
    QCheckBox* CheckBoxBadgeIcon = nullptr;
    // Shown while the account's password would go to its POP server in the clear (made in accounts/).
    QLabel* StaticTextSansTLSin = nullptr;

    // --- state ---
    int TampIndex = 0; // the account shown; -1 while the account popup is rebuilt
    bool AlertLireIntKey = false;
    bool DrapPassChgt = false;
    bool TampUtilTroussAcces = false;
    // The outgoing half of the shown account, as edited.
    QString WsmtpUserName;
    QString WsmtpUserPass;
    QString WsmtpServer;
    int WsmtpPort = 0;
    bool WsmtpSecureSL = false;
    int WsmtpSSLType = 0;
    int WsmtpMode = 0;
    bool WsmtpAuthentif = false;
    QString WsmtpSignatur;
    bool DrapCptesChgt = false;

    // Fills the window from the program: placement, popups, account 0, global options, help tags.
    void Event_Opening();
    // Shows the account at index in the account fields and the outgoing buffer.
    void ChargerCompte(int index);
    // Empty name: the help tags shown or hidden as the program-wide option says; else that control's tag.
    void AffMasqHelpTag(const QString& controlName, const QString& helpTag);
    // True refuses the close.
    bool Event_CancelClosing(bool appQuitting);
    // key: the code of Fncts::CodeTouche; true when swallowed.
    bool Event_KeyDown(int key);

    // --- the account editor's checks (built in accounts/) ---
    // The shown account: its fields and the outgoing buffer as a record, the addresses cleaned, an emptied
    // port or type field read as 0. No name, count or identity.
    AccountRecord CompteAffiche() const;
    // The shown account's fields and outgoing buffer against the stored account at index: unchanged, or
    // saved / dropped by the user's answer, gives true; false keeps the user on the account.
    bool DiagSiModif(int index);
    // Another account than sauf (-1: none skipped) has this name.
    bool VerifCpteExiste(int sauf, const QString& nom) const;
    // Another account than sauf has this POP user name on this POP server.
    bool VerifUserExiste(int sauf, const QString& user, const QString& server) const;
    // The account popup's choice: the shown account (TampIndex) is checked first; staying puts the popup
    // back on it with the edits kept, leaving loads the chosen one. Does nothing while TampIndex is -1.
    void PopupMenuCompte_SelectionChanged();
    // key: Fncts::kFlecheHaut or kFlecheBas steps to the previous or next account. Always
    // false: the key goes on to the window.
    bool CanvFocus_KeyDown(int key);

    // The shown-account check the account buttons begin with: a popup that does not show the account in
    // the fields is reported and put back on it. Returns the shown account's index.
    int VerifCompteAffiche();
    // A new account, fresh or (Control or Alt held) a copy of the shown one, named in the name sheet.
    void PushButtAdd_Pressed();
    // A new name for the shown account, from the name sheet; refused when another account bears it.
    void PushButtRenom_Pressed();
    // The accounts in the order the order sheet gives; the shown account stays shown, at its new row.
    void PushButtReord_Pressed();
    // The incoming fields and the launch password correct themselves, with a beep (built in accounts/).
    void EditFieldUserNameIn_TextChanged();
    void EditFieldUserPassIn_TextChanged();
    void EditFieldServerPOP_TextChanged();
    void EditFieldAppPassW_TextChanged();
    void EditFieldUserEmail_TextChanged();
    void EditFieldPortIn_TextChanged();
    void EditFieldSSLTypeIn_TextChanged();
    // The warning follows the SSL and APOP boxes and the password.
    void MajAlerteSansTLSin();
    // Deletes the shown account after the user confirms; the only account is reset instead (built in
    // accounts/).
    void PushButtSupp_Pressed();
    // Opens the outgoing-mail window over this one; its Close writes the outgoing buffer back (built in
    // accounts/).
    void PushButtWsmtp_Pressed();

    void PushButtonOk_Pressed();
    void CheckBoxSSLin_ValueChanged();
    void CheckBoxPasQuitQdClose_ValueChanged();
    void CheckBoxAffHlpTg_ValueChanged();
    void PushButtIntKey_Pressed();
    void PushButtLBsortDir_Pressed();
    void TimerFocus_Action();

    // A window's bounds as the preferences file keeps them: "left,top,width,height".
    static QString TexteBornes(const QRect& bounds);

public Q_SLOTS:
    // Escape closes nothing here.
    void reject() override;

protected:
    bool FermetureRefusee() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WinPrefs();
    ~WinPrefs() override;
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void OrdreTabulation();
    void Connecter();
    // The account popup's choice and the focus canvas's arrow keys (built in accounts/).
    void ConnecterSelectionCompte();
    void ConnecterAjoutCompte();
    void ConnecterRenomReord();
    void ConnecterFiltresChamps();
    void ConnecterSuppCompte();
    void ConnecterWinSMTP();

    static inline QPointer<WinPrefs> s_instance;
    static inline ServicesPrefs* s_services = nullptr;
    // The designed help tags, recorded once for the whole process.
    static inline QStringList s_helpTags;
};

} // namespace qm::prefs
