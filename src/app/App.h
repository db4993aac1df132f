#pragma once
// The application object: version data, the program's global settings and shared run-time values, the
// menu commands and the enabling of menus and controls. One instance for the whole run, reached through
// App::instance().

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "mainwin/WinMain.h"
#include "status/WinCpteMess.h"
#include "store/PasswordStore.h"
#include "store/Settings.h"
#include "util/fncts_files.h"
#include "util/fncts_state.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAbstractItemView;
class QWidget;

namespace qm::purge {
class ServicesLog;
}

namespace qm {
class ServicesDetails;
}

namespace qm::prefs {
class ServicesPrefs;
}

namespace qm::store {
class PrefsFile;
}

namespace qm::about {
class ServicesInfos;
}

namespace qm::composer {
class ServicesComposeur;
}

namespace qm {

class WinCpteMess;

// The state values the enabling reads.
struct EtatInterface {
    bool DrapMenu = false;
    bool DrapDiagBox = false;
    bool AinitProg = false;
    bool BtnReleverMessOn = false;
    bool BtnSupprMessOn = false;
    int NbSpam = 0;
    int NbTousMess = 0;
    bool PasQuitQdClose = false;
    bool WinMainVisible = false;
    bool LogAffiche = false;   // the history window's toggle is on
    bool AutoRelCoche = false; // the automatic-fetch box is ticked
};

// What the count-window control does for one call.
struct DecisionCpteMess {
    bool fermerAncien = false; // close the variant that was in use
    bool fermer = false;       // close the variant now in use
    bool montrer = false;      // show the variant now in use
    bool rafraichir = false;   // rebuild the shown window's whole list
    friend bool operator==(const DecisionCpteMess&, const DecisionCpteMess&) = default;
};

using Etats = QList<std::pair<QString, bool>>;

class App : public QObject, public ServicesApp, public SourceCpteMess {
    Q_OBJECT
public:
    App();
    ~App() override;
    static App& instance();
    static bool exists();

    // Version data on the application and the menu bar installed.
    void InstallerVersionEtMenus();
    // Binds the eleven command items to their handlers, by item name.
    void AjouterMenuHandlers();

    // The application's opening work: the encodings of the program's own files and of decoded mail,
    // the encodings list and the code table, in that order.
    void Event_Opening();

    // --- menu commands: each acts only when its item is enabled; all return true ---
    bool _AideAide_Action();
    bool _AppleAPropos_Action();
    bool _AppleVMaJ_Action();
    bool _ApplePrefs_Action();
    bool _FichierStop_Action();
    bool _Fich_Purger_Action();
    bool _Fich_Relever_Action();
    bool _WinProgMenu_Action();
    bool _FichierFermer_Action();
    bool _WinLogMenu_Action();
    bool _WinTteFenPplan_Action();

    // The windows built by their own subsystems, opened on request; a test bench puts its own in their
    // place. The composer takes the last entry of FileComposeur, on account compte (-1: none), with its
    // body in taillePolice points; the launch-password prompt is modal, and a right password opens
    // MotsDePasse.
    struct OuvreursFenetres {
        std::function<void()> prefs;
        std::function<void()> infos;
        std::function<void(int compte, int taillePolice)> composeur;
        std::function<void()> motDePasse;
    };
    OuvreursFenetres Ouvreurs;

    // The windows the commands open; built by their own subsystems.
    void AfficherWinPrefs() override { Ouvreurs.prefs(); }
    void ApresWinPrefs(QObject* context, std::function<void()> ensuite) override;
    void AfficherWinInfos() override { Ouvreurs.infos(); }
    void ApresWinInfos(QObject* context, std::function<void()> ensuite) override;
    void AfficherWinLog() { Q_EMIT WinLogDemandee(); }

    // --- enabling ---
    // The command items' enabled states, in the order they are set.
    static Etats EtatItems(const EtatInterface& e);
    // The main window's controls' enabled states, in the order they are set.
    static Etats EtatControles(const EtatInterface& e);
    EtatInterface EtatActuel() const;
    void Event_MenuBarSelected();
    void EnableMenuBoutons() override;
    void CheckWinMenu();
    // The menu items and the count window's fetch button after DrapMenu changed under a dialog.
    void SuivreDrapMenu();

    // --- activation ---
    void Event_Activated();
    void Event_Deactivated();

    // --- message-count windows ---
    static DecisionCpteMess DeciderCpteMess(bool enUsage, bool varGlobale, bool affAvant, bool affApres,
                                            bool rafraich);
    // globale: the kind to use from now on (switching closes the other kind first).
    void AffCpteMess(bool globale, CpteMess changement);
    // parLigne: the count nbMessCpte for account ligneOuBounc (-1 every row); else the marker starts
    // (kDepartMarqueur) or stops (kArretMarqueur).
    static constexpr int kArretMarqueur = 1;
    static constexpr int kDepartMarqueur = 2;
    void RefreshCpteMess(int ligneOuBounc, int nbMessCpte, bool parLigne);
    // The variant in use (created when needed).
    WinCpteMess& WinCpteMessEnUsage() const;

    // --- utilities ---
    // The row an arrow key leads to: direction -1 up, +1 down; rows 0 to dernLigne are looked at.
    static int SelLignListe(const std::function<bool(int)>& selected, int nNbre, int dernLigne);
    static int SelLignListe(const QAbstractItemView* list, int nNbre, int dernLigne);
    // The program's open windows in stacking order, front-most first.
    int Fnct_NbFenetrs() const;
    QWidget* Fnct_FenetrNo(int index) const;
    // Applies the sound volume to the installed sounds that follow it.
    void DefVolSon() override;

    const QString ShortVersion = QStringLiteral(QM_VERSION);
    const QString LongVersion = QStringLiteral("© 2026 Quillmoat");

    // --- preferences and history (the accounts are the main window's) ---
    // Reads the preferences file of Fncts::DossierPref: True when no account was read or the load failed.
    bool PrefsCharger();
    // Writes the preferences file (from the closing of the main window or of the preferences window).
    void PrefsSauver(bool quitting);
    // Loads / saves the history of removed messages. The history file is never written over after it
    // could not be read; copies elsewhere always can be.
    void HistCharger(const QString& file, const QByteArray& encoding);
    void HistSauver(const QString& file, const QByteArray& encoding);
    // Empties the history in memory (the file follows at the next save), but for the entries of a purge
    // still to be confirmed.
    void HistEffacer();
    // The history file in the preferences folder; "" without a folder.
    QString FichierHistorique() const;
    // The history file could not be read at start: this run never writes it.
    bool HistIllisible() const { return m_histLoadFailed; }
    // The history holds a purge's entries as written ahead of its deletions, not yet confirmed.
    bool HistEntreesARegler() const { return !m_histEntreesPurge.isEmpty(); }
    // Set by a purge from just before it appends entries to the history until it has taken the write in,
    // and at its confirmation until the history window has been handed them (the AjoutHist request), so
    // that the window does not load a history half written.
    bool WlogEcrEnCours = false;
    // The stored form of a program path (relative to the applications folder when inside it), or with an
    // empty path the absolute form of MailAppPath.
    QString FaireMailAppPath(const QString& path) const;
    // Where the programs live on this system.
    static QString DossierApplications();
    static QString DossierChoixApplications();

    AppSettings Settings;
    WindowSettings Fenetres;
    // Replies waiting for the composer, which takes the last one and removes it.
    QList<run::EntreeComposeur> FileComposeur;
    // The composer's attached files, kept from one composer to the next for the run; never saved.
    QStringList WmessPJ;
    // The composer's send time-out, in seconds.
    int BatchTmOutEml = 10;
    store::PasswordStore MotsDePasse;

    QList<decode::Encodage> EncodFich;
    decode::CodeTable Codes;
    QByteArray DefMailEncod;
    bool m_drapEventEnCours = false;

    bool AppIsFront = false;       // the program is the active application
    bool DrapOkQuit = false;       // the main window has decided to quit
    QPointer<QWidget> FenetrFront; // main or history window last activated; none after a satellite

    // --- ServicesApp: what the main window asks of the application ---
    AppSettings& Reglages() override { return Settings; }
    WindowSettings& ReglagesFenetres() override { return Fenetres; }
    QString VersionCourte() const override { return ShortVersion; }
    void Etape(const QString& etape) override;
    void MenusSur(QMainWindow* window) override;
    void FenetreActivee(QWidget* window) override { FenetrFront = window; }
    void QuitDecide() override { DrapOkQuit = true; }
    bool QuitAccepte() const override { return DrapOkQuit; }
    bool AppQuitte() const override { return m_appQuitte; }
    void QuitterAppli() override;
    bool ChargerPrefs() override;
    bool PrefsIllisibles() const;
    void PrefsSauver() override { PrefsSauver(true); }
    void HistCharger() override { HistCharger(FichierHistorique(), Fncts::DefAppEncod); }
    void HistSauver() override { HistSauver(FichierHistorique(), Fncts::DefAppEncod); }
    void AffCpteMess(CpteMess changement) override { AffCpteMess(Settings.WinCptMessGlobal, changement); }
    void RefreshCpteMessLigne(int account, int count) override { RefreshCpteMess(account, count, true); }
    void ClignoterCpteMess() override { RefreshCpteMess(2, -1, false); }
    bool AppAuPremierPlan() const override { return AppIsFront; }
    void AffWinDetails(bool shown) override { Q_EMIT WinDetailsAffichage(shown); }
    void AffWinSocket(bool shown) override { Q_EMIT WinSocketAffichage(shown); }
    void AffWinLog(bool shown) override { Q_EMIT WinLogAffichage(shown); }
    void TailleTexteWinLog(int nouvelle, int ancienne) override { Q_EMIT TailleTexteLog(nouvelle, ancienne); }
    void JouerSon(const QString& name, bool wait = false) override;
    void OuvrirComposeur(const run::EntreeComposeur& entree, int compte, int taillePolice) override;
    QIcon PtitPoint(Verdict verdict) const override;
    QString DossierApps() const override { return DossierChoixApplications(); }
    QString FiltreApplications() const override;
    QString TableDecalages() const override;
    const QList<decode::Encodage>& EncodagesFichiers() const override { return EncodFich; }
    const decode::CodeTable& TableCodes() const override { return Codes; }
    bool& DrapEventEnCours() override { return m_drapEventEnCours; }
    bool MotDePasseLancement() override;
    void InitWinDetails(const QString& fin, const QString& nbSpam, const QString& aideNbSpam) override {
        Q_EMIT WinDetailsInit(fin, nbSpam, aideNbSpam);
    }
    // The fetch-details window: its bounds, its pause and guard, and what the runs show in it.
    QRect BornesWinDetails() const override;
    int ValSlidPause() const override;
    bool PasSuppSiIdDiff() override;
    void DetailsTest(bool erreurID) override;
    void DetailsFin(const QString& text) override;
    void DetailsNbSpam(const QString& label, const QString& helpTag) override;
    void DetailsRaisons(const QString& raisons) override;
    void DetailsCompte(const QString& text) override;
    void DetailsIDs(const QString& asked, const QString& received) override;
    void RecreerWinSocket() override;
    void AjoutWinLog(const QString& text) override;
    QRect BornesWinSocket() const override;
    void SatellitesAuChargement() override;
    void RePosSatellites() override { Q_EMIT SatellitesRePos(); }
    void EcritureHistorique(bool enCours) override { WlogEcrEnCours = enCours; }
    purge::EcritureHist HistInscrire(const QString& entrees) override;
    purge::EcritureHist HistConfirmer(const QString& entrees) override;
    void CocherWinProgMenu(bool checked) override;

    // --- SourceCpteMess: what the count windows ask of the program ---
    QList<Ligne> Lignes() const override;
    bool RunActive() const override;
    bool PurgeActive() const override;
    Place PlaceSauvee() const override;
    void SauverPlace(const Place& place) override;
    void Affichee(bool shown) override;
    void Relever() override;
    void MontrerWinMain() override;
    void Activee() override;
    bool QuitEnCours() const override { return m_appQuitte; }
    void ArmerQuit() override;
    void ArretUrgence() override;
    QWidget* FenetreProgramme() const override;

protected:
    // Brings the menu items up to date before a shortcut is matched.
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void WinLogDemandee();
    // The satellite windows' toggles, for the windows built by their own parts of the program.
    void WinDetailsAffichage(bool shown);
    void WinSocketAffichage(bool shown);
    void WinLogAffichage(bool shown);
    void TailleTexteLog(int nouvelle, int ancienne);
    void WinDetailsInit(const QString& fin, const QString& nbSpam, const QString& aideNbSpam);
    // The fetch-details and connection windows go back beside the main window.
    void SatellitesRePos();

private:
    // The preferences file from its load on, its inputs brought up to date; every save goes through it.
    store::PrefsFile& FichierPrefs();
    // One for the run (made again with a new main window, whose lists it reads and writes): what its
    // load found, an unreadable file never to write or a damaged one to keep before it is written over,
    // holds for every save.
    std::unique_ptr<store::PrefsFile> m_prefs;
    QPointer<WinMain> m_prefsWin;
    bool m_histLoadFailed = false;
    // The history as it was before the entries a purge wrote ahead of its deletions, those entries as
    // written until their confirmation is taken in, and the size of the last purge's entries at its end,
    // which no cut removes.
    QString m_histAvantPurge;
    QString m_histEntreesPurge;
    qsizetype m_histProtege = 0;
    // A purge's write of the history under way on the pool, until its end is taken in: the history it
    // leaves, cut, its own entries, and whether the history was cleared meanwhile.
    struct EcritureHistEnCours {
        platform::Calcul<bool> calcul;
        std::shared_ptr<QString> texte;
        QString entrees;
        bool confirmation = false;
        bool effacee = false;
        quint64 numero = 0;
    };
    std::optional<EcritureHistEnCours> m_ecritureHist;
    quint64 m_numeroEcritureHist = 0;
    // Begins the write of avant followed by entrees, the entries protected from the cut.
    purge::EcritureHist EcrireHistAuCalcul(QString avant, const QString& entrees, bool confirmation);
    // Waits for the write under way (numero's, or any with 0), then takes its end in: the history file is
    // written in order, and what is in memory is what was written.
    void PrendreEcritureHist(quint64 numero = 0);
    // Writes the history to file, cut to its cap.
    Fncts::ResultatFichier EcrireHist(const QString& file, const QByteArray& encoding);
    std::unique_ptr<purge::ServicesLog> m_servicesLog;
    std::unique_ptr<ServicesDetails> m_servicesDetails;
    std::unique_ptr<prefs::ServicesPrefs> m_servicesPrefs;
    std::unique_ptr<about::ServicesInfos> m_servicesInfos;
    std::unique_ptr<composer::ServicesComposeur> m_servicesComposeur;
    bool m_appQuitte = false;
};

} // namespace qm
