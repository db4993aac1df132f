#pragma once
// The global settings the preferences file carries: the application's own (AppSettings) and the state
// of window controls that stands for a setting (WindowSettings). The windows apply WindowSettings when
// they are built and write their live state back into it before every save.

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

namespace qm {

// A window's place in screen pixels: the one type every window's saved place takes.
struct Place {
    int L = -1;
    int T = -1;
    int W = 0;
    int H = 0;
    static Place of(const QRect& r) { return Place{r.x(), r.y(), r.width(), r.height()}; }
    QRect rect() const { return QRect(L, T, W, H); }
    friend bool operator==(const Place&, const Place&) = default;
};

struct AppSettings {
    QDateTime DateDuJour;    // start of this run
    QDateTime DateDerLaunch; // start of the run that last saved the file
    bool AutoCheckUpdt = false;
    bool EmCcMoi = false;
    QString FichLog; // last history copy; "" when none
    qint32 HistMaxTaille = 200;
    int HistEncIndex = 0;
    QString MailAppPath = QStringLiteral(":Mail.app");
    bool MotsGras = true;
    bool PasQuitQdClose = false;
    bool AutoActivWin = true;
    bool AutoHideWin = false;
    bool DrBadgeIcon = false;
    bool BounceDock = false;
    bool QueSiNouvMess = true;
    int VolSon = 80;
    bool UtilTroussAcces = false;

    bool WMvisible = true;
    Place WLog{-1, -1, 0, 0};
    Place WinMessC{-1, -1, 500, 540};
    bool WinCptMessGlobal = false;
    Place WCpteMess{-1, -1, -1, -1};
    // Filled by the two closing handlers right before a save: count-window toggle ("True"/"False"),
    // the fetch-details window's place and the connection window's place ("L,T,W,H").
    QStringList MemParamSauv{QString(), QString(), QString()};

    QString HistMessSupp; // history of removed messages
};

inline const QString kLargColDesign = QStringLiteral("20,30,30,*,2*,2*,120,70,40,0,0,0,0");
inline constexpr int kNbColonnesListe = 13;
inline constexpr int kLignesPopupListes = 8;  // text sizes 9..16
inline constexpr int kLignesPopupChamps = 11; // text sizes 9..19
inline constexpr int kSeparDesign = 249;

struct WindowSettings {
    // Main window.
    Place MainPlace{10, 60, 700, 600};
    int Separator = kSeparDesign;
    int TabPanel = 0;
    QString ColumnWidths = kLargColDesign;
    int PopupListRow = 2;
    int PopupFieldRow = 2;
    bool SegDetails = false;
    bool SegSocket = false;
    bool LappApPurge = false;
    bool RelApPurge = false;
    bool AutoRel = false;
    bool AutoPurg = false;
    QString DelaiTempo = QStringLiteral("5");
    QString NbLignCharg = QStringLiteral("200");
    bool VerifDest = true;
    // Fetch-details window.
    bool PasSuppSiIdDiff = true;
    // Read from the file for the windows to use once loading is over.
    int DetailsL = 0, DetailsT = 0;
    bool DetailsPlaceRead = false;
    int SocketL = 0, SocketT = 0;
    bool SocketPlaceRead = false;
    bool AffCpteMess = false; // open the message-count window at the end of loading
};

} // namespace qm
