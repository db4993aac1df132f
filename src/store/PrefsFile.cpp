/*
 * Reads and writes the preferences file, where each line is a key, kSepPrefs, then a value. Two
 * tables drive both ways: global lines map through a shared Ctx onto the app, window and
 * main-state settings, and account lines fill one AccountRecord buffer, which a closing block line
 * commits to MainState::Comptes. Charger first reads the help-tag option, sets defaults, then
 * sends each line to the matching table, and only after every line gives the four password lines
 * to PasswordStore::Load. Sauver writes text(): the globals in table order, then every account's
 * lines and a closing line, after it has saved a damaged file once when Charger flagged one.
 */
#include "store/PrefsFile.h"

#include "platform/FileIO.h"
#include "store/MainState.h"
#include "store/PrefsValues.h"
#include "store/WindowPlaces.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_files.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace qm::store {
namespace {

// Ends every written line; Charger also uses it to join the password store's problems into one
// notice.
const QString kEol = QStringLiteral("\n");
// This key has no reader in kGlobal: Charger looks for it before anything else, because the option
// has to be in force before CtrlFenetrOuv and any window opens.
const QString kCleAideBulles = QStringLiteral("Afficher HelpTag");
// Read only: any line with this key sets m_avis.beta, and text() never writes it.
const QString kCleBeta = QStringLiteral("Code Createur Clef");

// Everything one load or save works on.
struct Ctx {
    // The three settings objects that the table's readers fill and its writers read; they are held
    // by reference, so a load changes them in place.
    AppSettings& app;
    WindowSettings& win;
    MainState& main;
    // Count of history encodings, giving the upper bound for the "Encodage Hist" index.
    int encodingCount = 0;
    // Load only.
    AccountRecord buffer;
    // The password lines as read. They are kept aside because PasswordStore::Load needs all four
    // and the accounts, which are only complete after the last line.
    QString record, keys, passwords, halves;
    // Save only: the four password lines.
    PasswordStore::Lines secrets;
};

using Reader = void (*)(Ctx&, const QString&);
using Writer = QString (*)(Ctx&);

// A global line. A null reader means the line is written but skipped by the loading loop.
struct Key {
    const char* name;
    Reader read;
    Writer write;
};

QString num(qint64 n) {
    return QString::number(n);
}

// The 46 global lines, in the order written.
const Key kGlobal[] = {
    {"Date Launch",
     [](Ctx& c, const QString& v) {
         // An unreadable date leaves DateDerLaunch at its default. The writer stores DateDuJour,
         // so the next run reads this run's date as its last launch.
         const QDateTime d = LireDateSql(v);
         if (d.isValid()) c.app.DateDerLaunch = d;
     },
     [](Ctx& c) { return TexteDateSql(c.app.DateDuJour); }},
    {"Auto Check Update", [](Ctx& c, const QString& v) { c.app.AutoCheckUpdt = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.AutoCheckUpdt); }},
    {"Afficher HelpTag", nullptr, [](Ctx&) { return TexteBool(Fncts::AffHelpTag); }},
    {"Lancement Passe v4", [](Ctx& c, const QString& v) { c.record = v; },
     [](Ctx& c) { return c.secrets.record; }},
    {"Fenetr Main Visibl", [](Ctx& c, const QString& v) { c.app.WMvisible = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.WMvisible); }},
    {"Fenetre WinMain", [](Ctx& c, const QString& v) { c.win.MainPlace = LirePlace(v); },
     [](Ctx& c) { return TextePlace(c.win.MainPlace); }},
    {"Fenetre WinLog", [](Ctx& c, const QString& v) { c.app.WLog = LirePlace(v); },
     [](Ctx& c) { return TextePlace(c.app.WLog); }},
    {"Fenetre WinMessage", [](Ctx& c, const QString& v) { c.app.WinMessC = LirePlace(v); },
     [](Ctx& c) { return TextePlace(c.app.WinMessC); }},
    {"Email Copie Moi", [](Ctx& c, const QString& v) { c.app.EmCcMoi = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.EmCcMoi); }},
    {"Separator", [](Ctx& c, const QString& v) { c.win.Separator = ValInt(v); },
     [](Ctx& c) { return num(c.win.Separator); }},
    {"TabPanel Mess-Filtr", [](Ctx& c, const QString& v) { c.win.TabPanel = ValInt(v); },
     [](Ctx& c) { return num(c.win.TabPanel); }},
    {"Fichier Log", [](Ctx& c, const QString& v) { c.app.FichLog = Fncts::GetFitemAbsPath(v, true); },
     [](Ctx& c) {
         // Written as an absolute path only when Fncts::PasNil_Existe_Alias accepts the stored
         // path; otherwise the value is empty.
         return Fncts::PasNil_Existe_Alias(c.app.FichLog, false) ? Fncts::AbsPath_f(c.app.FichLog, true)
                                                                 : QString();
     }},
    {"Hist Max Taille",
     [](Ctx& c, const QString& v) {
         // Clamped to [100, qint32 max]: for example "50" becomes 100, and a value too big for
         // qint32 becomes its maximum.
         c.app.HistMaxTaille =
             qint32(std::clamp<qint64>(ValEntier(v), 100, std::numeric_limits<qint32>::max()));
     },
     [](Ctx& c) { return num(c.app.HistMaxTaille); }},
    {"Encodage Hist",
     [](Ctx& c, const QString& v) {
         // Clamped to 0 through encodingCount-1: with 5 encodings, "9" becomes 4. With no
         // encodings, std::max keeps the upper bound at 0, so the index is 0.
         c.app.HistEncIndex = int(std::clamp<qint64>(ValEntier(v), 0, std::max(0, c.encodingCount - 1)));
     },
     [](Ctx& c) { return num(c.app.HistEncIndex); }},
    {"Path Mail App", [](Ctx& c, const QString& v) { c.app.MailAppPath = v; },
     [](Ctx& c) { return c.app.MailAppPath; }},
    {"Launch App apres Purge", [](Ctx& c, const QString& v) { c.win.LappApPurge = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.win.LappApPurge); }},
    {"Relever apres Purge", [](Ctx& c, const QString& v) { c.win.RelApPurge = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.win.RelApPurge); }},
    {"Relever Auto", [](Ctx& c, const QString& v) { c.win.AutoRel = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.win.AutoRel); }},
    {"Purger Auto", [](Ctx& c, const QString& v) { c.win.AutoPurg = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.win.AutoPurg); }},
    {"Delai Tempo", [](Ctx& c, const QString& v) { c.win.DelaiTempo = v; },
     [](Ctx& c) { return c.win.DelaiTempo; }},
    {"Nbre Ligne a Charger", [](Ctx& c, const QString& v) { c.win.NbLignCharg = v; },
     [](Ctx& c) { return c.win.NbLignCharg; }},
    {"Verifier Destinataires", [](Ctx& c, const QString& v) { c.win.VerifDest = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.win.VerifDest); }},
    {"Larg Colonnes Liste Mess",
     [](Ctx& c, const QString& v) {
         // Taken only when the comma-separated widths number exactly kNbColonnesListe; otherwise
         // the kLargColDesign set by defaults() stays.
         if (v.split(QLatin1Char(',')).size() == kNbColonnesListe) c.win.ColumnWidths = v;
     },
     [](Ctx& c) { return c.win.ColumnWidths; }},
    {"Tri ListeMess Col et Dir apres Rel",
     [](Ctx& c, const QString& v) {
         // The value is "column TAB direction", for example "3\tTrue": the column is the first tab
         // field and the direction is the second (section index 1, zero-based).
         c.main.LBmessSortCol = ChampInt(v, QLatin1Char('\t'), 1);
         c.main.LBmessSortDirAsc = ValBool(v.section(QLatin1Char('\t'), 1, 1));
     },
     [](Ctx& c) {
         // Written in the same two-field shape that the reader splits.
         return num(c.main.LBmessSortCol) + QLatin1Char('\t') + TexteBool(c.main.LBmessSortDirAsc);
     }},
    {"Taille Texte Liste",
     [](Ctx& c, const QString& v) {
         const qint64 n = ValEntier(v);
         // A row outside [0, kLignesPopupListes) is ignored, so the default row 2 from defaults()
         // stays.
         if (n >= 0 && n < kLignesPopupListes) c.win.PopupListRow = int(n);
     },
     [](Ctx& c) { return num(c.win.PopupListRow); }},
    {"Taille Texte EdField",
     [](Ctx& c, const QString& v) {
         const qint64 n = ValEntier(v);
         if (n >= 0 && n < kLignesPopupChamps) c.win.PopupFieldRow = int(n);
     },
     [](Ctx& c) { return num(c.win.PopupFieldRow); }},
    {"Fenetre CpteMess Globale", [](Ctx& c, const QString& v) { c.app.WinCptMessGlobal = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.WinCptMessGlobal); }},
    {"Aff CpteMess", [](Ctx& c, const QString& v) { c.win.AffCpteMess = ValBool(v); },
     [](Ctx& c) { return c.app.MemParamSauv.value(0); }},
    {"Fenetre CpteMess", [](Ctx& c, const QString& v) { c.app.WCpteMess = LirePlace(v); },
     [](Ctx& c) { return TextePlace(c.app.WCpteMess); }},
    {"Aff Details", [](Ctx& c, const QString& v) { c.win.SegDetails = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.win.SegDetails); }},
    {"Fenetre Details",
     [](Ctx& c, const QString& v) {
         // The value is "left,top" read as fields 1 and 2. DetailsPlaceRead records that a place
         // came from the file; defaults() clears it. The writer copies entry 1 of MemParamSauv,
         // which is empty when the list is shorter.
         c.win.DetailsL = ChampInt(v, QLatin1Char(','), 1);
         c.win.DetailsT = ChampInt(v, QLatin1Char(','), 2);
         c.win.DetailsPlaceRead = true;
     },
     [](Ctx& c) { return c.app.MemParamSauv.value(1); }},
    {"Aff Socket", [](Ctx& c, const QString& v) { c.win.SegSocket = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.win.SegSocket); }},
    {"Fenetre Socket",
     [](Ctx& c, const QString& v) {
         c.win.SocketL = ChampInt(v, QLatin1Char(','), 1);
         c.win.SocketT = ChampInt(v, QLatin1Char(','), 2);
         c.win.SocketPlaceRead = true;
     },
     [](Ctx& c) { return c.app.MemParamSauv.value(2); }},
    {"Mots Filtres en Gras", [](Ctx& c, const QString& v) { c.app.MotsGras = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.MotsGras); }},
    {"Pas Quit quand Close", [](Ctx& c, const QString& v) { c.app.PasQuitQdClose = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.PasQuitQdClose); }},
    {"Auto Activ WinMain", [](Ctx& c, const QString& v) { c.app.AutoActivWin = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.AutoActivWin); }},
    {"Auto Hide WinMain", [](Ctx& c, const QString& v) { c.app.AutoHideWin = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.AutoHideWin); }},
    {"Dess Badge Icon", [](Ctx& c, const QString& v) { c.app.DrBadgeIcon = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.DrBadgeIcon); }},
    {"Bounce Dock", [](Ctx& c, const QString& v) { c.app.BounceDock = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.BounceDock); }},
    {"Que Si Nouv Mess", [](Ctx& c, const QString& v) { c.app.QueSiNouvMess = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.app.QueSiNouvMess); }},
    {"Volume Sonore", [](Ctx& c, const QString& v) { c.app.VolSon = ValInt(v); },
     [](Ctx& c) { return num(c.app.VolSon); }},
    {"Pas Supp si ID diff", [](Ctx& c, const QString& v) { c.win.PasSuppSiIdDiff = ValBool(v); },
     [](Ctx& c) { return TexteBool(c.win.PasSuppSiIdDiff); }},
    {"Utiliser Trousseau d'acces", [](Ctx& c, const QString& v) { c.app.UtilTroussAcces = ValBool(v); },
     [](Ctx& c) {
         // The current value is written and then cleared in memory, so after any text() call
         // UtilTroussAcces is false; Charger also forces it false after a load.
         const QString v = TexteBool(c.app.UtilTroussAcces);
         c.app.UtilTroussAcces = false;
         return v;
     }},
    {"TousLesCptes", [](Ctx& c, const QString& v) { c.keys = v; }, [](Ctx& c) { return c.secrets.keys; }},
    {"TousLesMdPs", [](Ctx& c, const QString& v) { c.passwords = v; },
     [](Ctx& c) { return c.secrets.passwords; }},
    // Last, and beside the two lines above, which stay as they were: a program that knows only those
    // reads its passwords from them as before.
    {"TousLesCptes Moities", [](Ctx& c, const QString& v) { c.halves = v; },
     [](Ctx& c) { return c.secrets.halves; }},
};

using AccountReader = void (*)(AccountRecord&, const QString&);
using AccountWriter = QString (*)(const AccountRecord&);

// An account line: the name, and the reader and writer working directly on an AccountRecord.
struct AccountKey {
    const char* name;
    AccountReader read;
    AccountWriter write;
};

// The 17 lines of an account block, in the order written. Ports, types and mode are checked when the
// account is committed, as the buffer may be filled in any order.
const AccountKey kAccount[] = {
    {"Nom Compte", [](AccountRecord& a, const QString& v) { a.UserCpte = v; },
     [](const AccountRecord& a) { return a.UserCpte; }},
    {"Adr Email", [](AccountRecord& a, const QString& v) { a.UserEmail = v; },
     [](const AccountRecord& a) { return a.UserEmail; }},
    {"Nom Util", [](AccountRecord& a, const QString& v) { a.UserNameIn = v; },
     [](const AccountRecord& a) { return a.UserNameIn; }},
    {"Passe Crypt", [](AccountRecord& a, const QString& v) { a.PassCrypt = ValBool(v); },
     [](const AccountRecord& a) { return TexteBool(a.PassCrypt); }},
    {"Nom Serveur", [](AccountRecord& a, const QString& v) { a.ServerPOP = v; },
     [](const AccountRecord& a) { return a.ServerPOP; }},
    {"Port Email",
     [](AccountRecord& a, const QString& v) { a.PortIn = VrifPort(ValEntier(v), kPortPopDefaut); },
     [](const AccountRecord& a) { return num(a.PortIn); }},
    {"Secure SL", [](AccountRecord& a, const QString& v) { a.SecureSLin = ValBool(v); },
     [](const AccountRecord& a) { return TexteBool(a.SecureSLin); }},
    {"SSL Type", [](AccountRecord& a, const QString& v) { a.SSLTypeIn = VrifSockType(ValEntier(v), true); },
     [](const AccountRecord& a) { return num(a.SSLTypeIn); }},
    {"Inclure ds Relever", [](AccountRecord& a, const QString& v) { a.Include = ValBool(v); },
     [](const AccountRecord& a) { return TexteBool(a.Include); }},
    {"Nom Smtp Util", [](AccountRecord& a, const QString& v) { a.UserNameOut = v; },
     [](const AccountRecord& a) { return a.UserNameOut; }},
    {"Nom Smtp Serveur", [](AccountRecord& a, const QString& v) { a.ServerSMTP = v; },
     [](const AccountRecord& a) { return a.ServerSMTP; }},
    {"Port Smtp",
     [](AccountRecord& a, const QString& v) { a.PortOut = VrifPort(ValEntier(v), kPortSmtpDefaut); },
     [](const AccountRecord& a) { return num(a.PortOut); }},
    {"Secure Smtp SL", [](AccountRecord& a, const QString& v) { a.SecureSLout = ValBool(v); },
     [](const AccountRecord& a) { return TexteBool(a.SecureSLout); }},
    {"SSL Smtp Type",
     [](AccountRecord& a, const QString& v) { a.SSLTypeOut = VrifSockType(ValEntier(v), true); },
     [](const AccountRecord& a) { return num(a.SSLTypeOut); }},
    {"Smtp Mode", [](AccountRecord& a, const QString& v) { a.ModeSMTP = VrifSockType(ValEntier(v), false); },
     [](const AccountRecord& a) { return num(a.ModeSMTP); }},
    {"Smtp Authentification", [](AccountRecord& a, const QString& v) { a.AuthentifOut = ValBool(v); },
     [](const AccountRecord& a) { return TexteBool(a.AuthentifOut); }},
    {"Signature Email", [](AccountRecord& a, const QString& v) { a.SignaturEm = SignatureDeFichier(v); },
     [](const AccountRecord& a) { return SignatureVersFichier(a.SignaturEm); }},
};

// The key names of a table, in its written order.
QStringList names(auto& table) {
    QStringList out;
    for (const auto& k : table)
        out.append(QLatin1String(k.name));
    return out;
}

} // namespace

// Built on the first call and shared after that.
const QStringList& ClesGlobales() {
    static const QStringList keys = names(kGlobal);
    return keys;
}

const QStringList& ClesCompte() {
    static const QStringList keys = names(kAccount);
    return keys;
}

// Holds references only: the settings objects and the password store must outlive this PrefsFile.
PrefsFile::PrefsFile(AppSettings& app, WindowSettings& windows, MainState& main, PasswordStore& secrets)
    : m_app(app), m_win(windows), m_main(main), m_secrets(secrets) {}

// Empty when the folder cannot be resolved; Charger treats that as an unreadable file.
QString PrefsFile::FilePath() const {
    const QString dir = Fncts::GetItemMoT_f(folder, true);
    return dir.isEmpty() ? QString() : QDir(dir).filePath(kNomFichierPrefs);
}

// Sets the value every option has when its line is missing, and forgets the launch password and
// pending passwords. Options not named here, such as Separator or DelaiTempo, keep whatever they
// held before the load.
void PrefsFile::defaults() {
    m_app.DateDerLaunch = m_app.DateDuJour;
    m_app.AutoCheckUpdt = false;
    m_app.EmCcMoi = false;
    m_app.HistMaxTaille = 200;
    m_app.HistEncIndex = 0;
    m_app.MailAppPath = QStringLiteral(":Mail.app");
    m_app.MotsGras = true;
    m_app.PasQuitQdClose = false;
    m_app.AutoActivWin = true;
    m_app.AutoHideWin = false;
    m_app.DrBadgeIcon = false;
    m_app.BounceDock = false;
    m_app.QueSiNouvMess = true;
    m_app.VolSon = 80;
    m_app.UtilTroussAcces = true;
    m_app.WMvisible = true;
    m_app.WLog.L = -1;
    m_app.WLog.T = -1;
    m_app.WinMessC = {-1, -1, 500, 540};
    m_app.WinCptMessGlobal = false;
    m_app.WCpteMess = {-1, -1, -1, -1};
    m_win.MainPlace = Place{};
    m_win.TabPanel = 0;
    m_win.ColumnWidths = kLargColDesign;
    m_win.PopupListRow = 2;
    m_win.PopupFieldRow = 2;
    m_win.DetailsPlaceRead = false;
    m_win.SocketPlaceRead = false;
    m_win.AffCpteMess = false;
    m_main.LBmessSortCol = 1;
    m_main.LBmessSortDirAsc = true;
    m_secrets.Reset();
}

// Returns true for a first run: the file could not be read, or it committed no account block.
bool PrefsFile::Charger() {
    m_loadFailed = false;
    m_avis = {};
    m_copierAvantEcriture = false;
    const QString path = FilePath();
    // A missing file counts as a file with no lines (defaults, no failure). Only an empty path, or
    // a read that LireLignesUtf8 reports as failed, leaves no lines and marks the load failed.
    std::optional<QStringList> lines = QStringList();
    bool lastLineEnded = true;
    if (path.isEmpty()) {
        lines.reset();
    } else if (QFileInfo::exists(path)) {
        lines = Fncts::LireLignesUtf8(path, &lastLineEnded);
    }

    // Help tags first: every window after this one applies the option as it opens.
    Fncts::AffHelpTag = true;
    // The first line carrying the key decides, and only the exact text "True" turns help tags on.
    // With no such line, or no lines at all, they stay on.
    if (lines) {
        const QString prefix = kCleAideBulles + kSepPrefs;
        for (const QString& line : *lines)
            if (line.startsWith(prefix)) {
                Fncts::AffHelpTag = line.mid(prefix.size()) == QLatin1String("True");
                break;
            }
    }
    Fncts::CtrlFenetrOuv(allowedOpen);
    defaults();

    // The buffer starts as a default account, so fields an account block leaves out keep
    // DefaultAccount's values.
    Ctx c{m_app, m_win, m_main, encodingCount, DefaultAccount(), {}, {}, {}, {}, {}};
    int committed = 0;
    bool beta = false;
    bool bufferFilled = false; // account lines read since the last commit
    if (lines) {
        for (const QString& line : *lines) {
            // A line without the separator is skipped.
            const qsizetype sep = line.indexOf(kSepPrefs);
            if (sep < 0) continue;
            const QString key = line.left(sep);
            const QString value = line.mid(sep + kSepPrefs.size());
            // A closing line with any other value is ignored, so the next block's lines keep
            // filling the same buffer and overwrite its fields.
            if (key == kCleFinBloc) {
                if (value != kValFinBloc) continue; // the block goes on into the next one
                m_main.Comptes.append(c.buffer);
                ++committed;
                c.buffer = DefaultAccount();
                bufferFilled = false;
                continue;
            }
            if (key == kCleBeta) {
                beta = true;
                continue;
            }
            // Account names are tried before global ones, and the first matching entry takes the
            // line.
            bool done = false;
            for (const AccountKey& k : kAccount)
                if (key == QLatin1String(k.name)) {
                    k.read(c.buffer, value);
                    bufferFilled = true;
                    done = true;
                    break;
                }
            if (done) continue;
            // Unknown keys, and global entries without a reader, are passed over silently.
            for (const Key& k : kGlobal)
                if (k.read != nullptr && key == QLatin1String(k.name)) {
                    k.read(c, value);
                    break;
                }
        }
    } else {
        // Nothing read is applied, and the file is kept from being replaced by this run's settings.
        m_loadFailed = true;
        // The notice names the internal place and gives the user text; Sauver later refuses to
        // write while m_loadFailed is set.
        m_avis.lecture =
            Fncts::TexteErreurInterne({QStringLiteral("PrefsCharger, problem while reading file!"),
                                       Localisation::Txt_PrefsIllisibles()});
    }

    // A file cut short or with an account left open may hold more than this run reads back (accounts,
    // sealed passwords): it is kept before it is first written over.
    m_copierAvantEcriture = lines && (!lastLineEnded || bufferFilled);

    // The main window's place is passed through OnScreenPlace with its minimum size and default
    // place, whatever the file held.
    m_win.MainPlace = OnScreenPlace(m_win.MainPlace, kMinWinMain, screen, kPlaceWinMain);
    bool firstRun = m_loadFailed;
    // Without a committed block, the buffer (default or partly filled) becomes the single account,
    // so Comptes is never left empty. The launch record is dropped, so no password prompt appears.
    if (committed == 0) {
        m_main.Comptes.append(c.buffer);
        c.record.clear(); // no launch password without an account read
        firstRun = true;
    } else {
        // Account lines after the last block close no account: they are dropped, and the next save
        // leaves them out, so the user is told.
        m_avis.lignesIgnorees = bufferFilled;
    }
    m_avis.beta = beta;

    // These three options are forced off after every load, whatever the file says.
    m_app.BounceDock = false;
    m_app.DrBadgeIcon = false;
    m_app.UtilTroussAcces = false;
    // Passwords are loaded only from a file that was read. The folder is passed so the key file
    // can open them at once when no launch password is set.
    if (!m_loadFailed) {
        const QStringList problems = m_secrets.Load({c.record, c.keys, c.passwords, c.halves}, m_main.Comptes,
                                                    Fncts::GetItemMoT_f(folder, true));
        m_avis.motsDePasse = problems.join(kEol);
    }
    return firstRun;
}

// The password store's Save runs first: its lines feed the three password entries of kGlobal, and
// it may set m_avis.motsDePasse. Each account's 17 lines are followed by the closing line that
// Charger needs to commit it.
QString PrefsFile::text() {
    Ctx c{m_app, m_win, m_main, encodingCount, {}, {}, {}, {}, {}, {}};
    c.secrets = m_secrets.Save(m_main.Comptes, Fncts::GetItemMoT_f(folder, true), &m_avis.motsDePasse);

    QString out;
    for (const Key& k : kGlobal)
        out += QLatin1String(k.name) + kSepPrefs + k.write(c) + kEol;
    for (const AccountRecord& a : m_main.Comptes.list()) {
        for (const AccountKey& k : kAccount)
            out += QLatin1String(k.name) + kSepPrefs + k.write(a) + kEol;
        out += kCleFinBloc + kSepPrefs + kValFinBloc + kEol;
    }
    return out;
}

// Clears the notices, then writes nothing when the folder fails its check or the load failed,
// returning an empty result in both cases.
Fncts::ResultatFichier PrefsFile::Sauver() {
    m_avis = {};
    if (!Fncts::PasNil_Existe_Alias(folder, true)) return {};
    if (m_loadFailed) return {}; // the unreadable file stays as it is
    const QString path = FilePath();
    // Only the first save after a load flagged with a cut-off last line or an unclosed account
    // makes the copy.
    if (m_copierAvantEcriture) {
        if (QFileInfo::exists(path)) {
            const std::optional<QByteArray> old = platform::FileIO::readFile(path);
            // Beside it, marked as damaged; a number is added rather than writing over an older copy.
            const QString dossier = QFileInfo(path).absolutePath();
            // Fncts::NomLibre picks a name not yet used in the same folder, built from the file's
            // base name, " (endommagé" and ").txt", so an older copy is never overwritten.
            const QString copie = QDir(dossier).filePath(Fncts::NomLibre(
                dossier, QFileInfo(kNomFichierPrefs).completeBaseName() + QStringLiteral(" (endommagé"),
                QStringLiteral(").txt")));
            // If the old file cannot be read or the copy cannot be written, the save stops before
            // the preferences file is touched. The flag stays set, so the next save tries again.
            if (!old || !platform::FileIO::writeFile(copie, *old, platform::FileIO::kOwnerOnly))
                return {Fncts::TexteErreurInterne({QStringLiteral("PrefsSauver, problem while writing file!"),
                                                   Localisation::Txt_PrefsCopieImpossible()})};
            m_avis.copie = copie;
        }
        // Cleared once the copy is made, or when the file no longer exists, so later saves write
        // directly.
        m_copierAvantEcriture = false;
    }
    // Written as UTF-8 and readable by the owner only, since it holds the sealed passwords and the
    // launch record.
    if (!platform::FileIO::writeFile(path, text().toUtf8(), platform::FileIO::kOwnerOnly))
        return {Fncts::TexteErreurInterne({QStringLiteral("PrefsSauver, problem while writing file!")})};
    return {};
}

} // namespace qm::store
