/*
 * Exercises store::PrefsFile's load (Charger) and save (Sauver) against a fresh temporary folder
 * for each test. The checks cover the exact line layout, how each value is parsed or refused, how
 * passwords are sealed with a launch password or a key file, and how cut, damaged or unreadable
 * files are kept rather than lost. A test usually builds one Run to save and another Run over the
 * same folder to load what it left, so the folder is the only state passed between them. Notices
 * are collected through avis, which also drains recorded dialog boxes. test::FailingFiles makes
 * reads or writes fail after a chosen byte count, and several tests walk that count over every
 * offset.
 */
#include "support/FailDevice.h"
#include "support/TestSupport.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "store/MainState.h"
#include "store/PrefsFile.h"
#include "store/PrefsValues.h"
#include "texts/Localisation.h"
#include "util/fncts_secret.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace qm;
using platform::Dialogs::Record;

namespace {

// One run of the program's preferences: its settings, accounts and passwords.
struct Run {
    // The four stores that one PrefsFile reads into and writes from; they are declared before file
    // so they already exist when file binds to them.
    AppSettings app;
    WindowSettings win;
    MainState main;
    store::PasswordStore secrets;
    // Members are built in declaration order, so this binding only works while file stays declared
    // after app, win, main and secrets.
    store::PrefsFile file{app, win, main, secrets};

    // Fixing the current date makes the saved launch date and DateDerLaunch comparisons
    // repeatable. The screen size is the bound the window-place checks use, so 1120 + 800 = 1920
    // fits while an x of 2000 does not.
    explicit Run(const QString& folder) {
        app.DateDuJour = QDateTime(QDate(2026, 12, 12), QTime(18, 30, 5));
        file.folder = folder;
        file.screen = QSize(1920, 1080);
    }
    // i must be below Comptes.size(); a first load always leaves at least the default account at
    // index 0.
    const AccountRecord& account(int i) const { return main.Comptes[i]; }
};

// A file that cannot be opened reads as an empty array, the same as an empty file, so callers
// compare bytes without a separate existence check.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file. A failed open records the failure for the running test,
// but QVERIFY here only returns from this helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Drains the recorded dialog boxes, so each call sees only boxes shown since the previous one;
// init calls it to discard earlier records. Plain records carry their text directly, others inside
// their message.
QStringList boxes() {
    QStringList out;
    for (const Record& r : platform::Dialogs::takeRecords())
        out.append(r.kind == Record::Kind::Plain ? r.text : r.message.message);
    return out;
}

// What the last load or save left for the user, in the order the program shows it, then whatever the
// file showed itself (it never should: its caller does).
QStringList avis(const store::PrefsFile& file) {
    // The order below is the order the program shows the notices in, so tests can compare whole
    // lists.
    const store::PrefsFile::Avis& a = file.AvisUtilisateur();
    QStringList out;
    if (!a.lecture.isEmpty()) out << a.lecture;
    if (a.lignesIgnorees) out << Localisation::Txt_PrefsLignesIgnorees();
    // Only the presence of the beta flag matters to the tests, so it is rendered as a fixed
    // marker.
    if (a.beta) out << QStringLiteral("<beta note>");
    if (!a.motsDePasse.isEmpty()) out << a.motsDePasse;
    // The copy's path gets a marker prefix, so a test can compare against the path that
    // AvisUtilisateur().copie reports.
    if (!a.copie.isEmpty()) out << QStringLiteral("<copy> ") + a.copie;
    return out + boxes();
}

// Readable and writable by its owner only.
bool ownerOnly(const QString& path) {
    // Every group and other bit must be clear, and owner read and write must both be set; the
    // owner execute bit is not checked.
    const QFileDevice::Permissions p = QFile::permissions(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (p & others) == 0 && p.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Three accounts, one with a CR LF signature and non-ASCII texts.
void fillAccounts(Run& r) {
    // The first account fills both halves, incoming and outgoing, with ports, SSL settings and
    // passwords, so a round trip touches every account field.
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("Perso é");
    a.UserEmail = QStringLiteral("moi@exemple.fr alias@exemple.fr");
    a.UserNameIn = QStringLiteral("moi");
    a.UserPassIn = QStringLiteral("pässwörd ☂");
    a.ServerPOP = QStringLiteral("pop.exemple.fr");
    a.PortIn = 995;
    a.SecureSLin = true;
    a.SSLTypeIn = 5;
    a.UserNameOut = QStringLiteral("moi-smtp");
    a.UserPassOut = QStringLiteral("smtp secret");
    a.ServerSMTP = QStringLiteral("smtp.exemple.fr");
    a.PortOut = 465;
    a.ModeSMTP = 0;
    a.AuthentifOut = true;
    // The signature mixes CR LF and a bare LF. The saved line turns both into tabs, and the load
    // gives back LF only.
    a.SignaturEm = QStringLiteral("--\r\nMoi\nÀ bientôt");
    r.main.Comptes.append(a);
    AccountRecord b = DefaultAccount();
    b.UserCpte = QStringLiteral("Travail");
    b.UserNameIn = QStringLiteral("w");
    // The second account has an empty password, is left out of checking and has PassCrypt set, so
    // empty secrets and non-default flags go through the file too.
    b.UserPassIn = QString(); // empty password
    b.Include = false;
    b.PassCrypt = true;
    r.main.Comptes.append(b);
    AccountRecord c = DefaultAccount();
    c.UserCpte = QStringLiteral("Vide");
    c.UserNameIn = QStringLiteral("v");
    c.UserPassIn = QStringLiteral("v-pass");
    // An empty signature, unlike the default one that DefaultAccount gives.
    c.SignaturEm = QString();
    r.main.Comptes.append(c);
}

} // namespace

// Each test function gets a new temporary folder from init, so no preferences, key file or copy
// carries over from one test to the next.
class TestPrefsFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString folder() const { return m_tmp->path(); }
    // store::kNomFichierPrefs is the file name that Charger and Sauver use inside the folder that
    // Run sets.
    QString prefsPath() const { return QDir(folder()).filePath(store::kNomFichierPrefs); }
    // The folder's files besides the preferences and the key file.
    QStringList otherFiles() const {
        // Hidden files are listed too, so a dot-named copy or a leftover temporary file would
        // still show up here.
        QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.removeAll(store::kNomFichierPrefs);
        names.removeAll(Fncts::kNomFichierCle);
        return names;
    }
    // Which starting file the damaged-file test uses: the one a save wrote, an empty one, or none.
    // It is passed as an int column.
    enum Fichier { Saved, Empty, Missing };

    // Loads a file made of the given lines (each ended by LF).
    bool loadLines(Run& r, const QStringList& lines) {
        // Every line, the last included, ends with LF, and the text is written as UTF-8.
        writeFile(prefsPath(), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // Charger returns true when the program must start as on a first run: no usable file, no
        // account block, or a failed read.
        return r.file.Charger();
    }

private Q_SLOTS:
    // QtTest calls this before every test function, and readerDispatch also calls it before each
    // of its cases. It resets the Fncts globals, for example AffHelpTag, forces UTF-8 as the
    // application encoding, and empties the beep, desktop and dialog recorders.
    void init() {
        m_tmp = std::make_unique<QTemporaryDir>();
        Fncts::InitModule();
        Fncts::DefAppEncod = QByteArrayLiteral("UTF-8");
        boxes();
        platform::takeBeepCount();
        platform::Desktop::takeOpened();
        platform::Dialogs::clearQueue();
    }

    // With an empty folder, Charger reports a first run and fills in the defaults that the checks
    // below pin down.
    void firstRunGivesOneDefaultAccount() {
        Run r(folder());
        QVERIFY(r.file.Charger());
        QCOMPARE(r.main.Comptes.size(), 1);
        const AccountRecord& a = r.account(0);
        QCOMPARE(a.UserCpte, QStringLiteral("Compte par défaut"));
        QCOMPARE(a.UserNameIn, QStringLiteral("myemail"));
        QCOMPARE(a.UserEmail, kEmailDefaut);
        QCOMPARE(a.ServerPOP, kServeurPopDefaut);
        QCOMPARE(a.PortIn, 110);
        QCOMPARE(a.PortOut, 25);
        QCOMPARE(a.SSLTypeIn, 1);
        QCOMPARE(a.SSLTypeOut, 1);
        QCOMPARE(a.ModeSMTP, 1);
        QVERIFY(a.Include);
        QVERIFY(!a.SecureSLin && !a.PassCrypt && !a.AuthentifOut);
        QCOMPARE(a.SignaturEm, QStringLiteral("--\nSent from Quillmoat"));
        QVERIFY(a.UserPassIn.isEmpty() && a.UserPassOut.isEmpty());
        // NbMessage is -1 for a freshly made account.
        QCOMPARE(a.NbMessage, -1);
        QVERIFY(Fncts::AffHelpTag);
        QVERIFY(!r.secrets.LaunchPasswordSet());
        QCOMPARE(r.win.MainPlace, (Place{10, 60, 700, 600}));
        // On a first run the last launch date is taken from the current date fixed in Run.
        QCOMPARE(r.app.DateDerLaunch, r.app.DateDuJour);
        QCOMPARE(r.app.HistMaxTaille, 200);
        QCOMPARE(r.app.VolSon, 80);
        QCOMPARE(r.main.LBmessSortCol, 1);
        QVERIFY(r.main.LBmessSortDirAsc);
        QVERIFY(avis(r.file).isEmpty());
    }

    // Several accounts, non-ASCII texts, a multi-line signature and a launch password: the exact line
    // layout, nothing secret in the clear, and everything back after a restart.
    void roundTripWithLaunchPassword() {
        Run r(folder());
        fillAccounts(r);
        r.app.AutoCheckUpdt = true;
        r.app.HistMaxTaille = 350;
        r.app.MailAppPath = QStringLiteral(":Thunderbird ☂");
        r.win.AutoRel = true;
        r.win.DelaiTempo = QStringLiteral("12");
        r.win.VerifDest = false;
        r.win.MainPlace = Place{100, 120, 800, 640};
        r.main.LBmessSortCol = 6;
        r.main.LBmessSortDirAsc = false;
        Fncts::AffHelpTag = false;
        QVERIFY(r.secrets.SetLaunchPassword(QStringLiteral("lancé ☂ 123")));
        QVERIFY(r.file.Sauver());

        const QByteArray bytes = readAll(prefsPath());
        QVERIFY(bytes.endsWith('\n'));
        QVERIFY(!bytes.contains('\r'));
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        // Worked count: 46 global lines plus 18 lines for each of the 3 accounts is 100 lines, and
        // splitting after the final LF adds one empty piece, giving 101.
        QCOMPARE(lines.size(), 46 + 18 * 3 + 1); // the last line end leaves one empty piece
        QCOMPARE(lines[0], QStringLiteral("Date Launch :@: 2026-12-12 18:30:05"));
        // Global keys come first and in ClesGlobales order; each key is the text before the first
        // separator.
        for (int i = 0; i < 46; ++i)
            QCOMPARE(lines[i].left(lines[i].indexOf(store::kSepPrefs)), store::ClesGlobales()[i]);
        for (int acc = 0; acc < 3; ++acc) {
            // Each account block has 17 keyed lines in ClesCompte order, followed by its
            // terminator line at offset 17.
            for (int k = 0; k < 17; ++k) {
                const QString& line = lines[46 + 18 * acc + k];
                QCOMPARE(line.left(line.indexOf(store::kSepPrefs)), store::ClesCompte()[k]);
            }
            QCOMPARE(lines[46 + 18 * acc + 17], QStringLiteral("@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@"));
        }
        QVERIFY(lines.contains(QStringLiteral("Afficher HelpTag :@: False")));
        // Both the CR LF and the LF of the signature became a tab, so the value fits on one line.
        QVERIFY(lines.contains(QStringLiteral("Signature Email :@: --\tMoi\tÀ bientôt")));
        QVERIFY(lines.contains(QStringLiteral("Utiliser Trousseau d'acces :@: False")));
        // Sort column and direction are stored in one value, separated by a tab.
        QVERIFY(lines.contains(QStringLiteral("Tri ListeMess Col et Dir apres Rel :@: 6\tFalse")));
        // One user§server entry per half, tab-separated, incoming then outgoing for each account
        // in order. The second account's empty outgoing user and server leave a bare § in the
        // list.
        QVERIFY(
            lines.contains(QStringLiteral("TousLesCptes :@: moi§pop.exemple.fr\tmoi-smtp§smtp.exemple.fr\tw§"
                                          "pop.example.com\t§\tv§pop.example.com\t§")));
        // No plaintext password, account or launch, appears as UTF-8 bytes anywhere in the file.
        for (const QString& secret : {QStringLiteral("pässwörd ☂"), QStringLiteral("smtp secret"),
                                      QStringLiteral("v-pass"), QStringLiteral("lancé ☂ 123")})
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
        QVERIFY(ownerOnly(prefsPath()));

        Run back(folder());
        // An existing file with accounts is not a first run, so Charger returns false.
        QVERIFY(!back.file.Charger());
        QVERIFY(!Fncts::AffHelpTag);
        QCOMPARE(back.main.Comptes.size(), 3);
        // With a launch password set, the secrets stay locked after loading and the account
        // passwords stay empty until Unlock gets the right password.
        QVERIFY(back.secrets.Locked());
        QVERIFY(back.account(0).UserPassIn.isEmpty()); // nothing before the launch password is given
        // A launch password one character short is refused and fills in nothing.
        QVERIFY(!back.secrets.Unlock(QStringLiteral("lancé ☂ 12"), back.main.Comptes));
        QVERIFY(back.account(0).UserPassIn.isEmpty());
        QVERIFY(back.secrets.Unlock(QStringLiteral("lancé ☂ 123"), back.main.Comptes));
        for (int i = 0; i < 3; ++i) {
            AccountRecord expected = r.account(i);
            const AccountRecord& got = back.account(i);
            // The stored signature comes back with LF only, so the expected value is normalised
            // the same way before comparing.
            expected.SignaturEm.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            QCOMPARE(got.UserCpte, expected.UserCpte);
            QCOMPARE(got.UserEmail, expected.UserEmail);
            QCOMPARE(got.UserNameIn, expected.UserNameIn);
            QCOMPARE(got.UserPassIn, expected.UserPassIn);
            QCOMPARE(got.PassCrypt, expected.PassCrypt);
            QCOMPARE(got.ServerPOP, expected.ServerPOP);
            QCOMPARE(got.PortIn, expected.PortIn);
            QCOMPARE(got.SecureSLin, expected.SecureSLin);
            QCOMPARE(got.SSLTypeIn, expected.SSLTypeIn);
            QCOMPARE(got.Include, expected.Include);
            QCOMPARE(got.UserNameOut, expected.UserNameOut);
            QCOMPARE(got.UserPassOut, expected.UserPassOut);
            QCOMPARE(got.ServerSMTP, expected.ServerSMTP);
            QCOMPARE(got.PortOut, expected.PortOut);
            QCOMPARE(got.SecureSLout, expected.SecureSLout);
            QCOMPARE(got.SSLTypeOut, expected.SSLTypeOut);
            QCOMPARE(got.ModeSMTP, expected.ModeSMTP);
            QCOMPARE(got.AuthentifOut, expected.AuthentifOut);
            QCOMPARE(got.SignaturEm, expected.SignaturEm);
            // NbMessage is not restored from the file; each loaded account starts at -1.
            QCOMPARE(got.NbMessage, -1);
        }
        QCOMPARE(back.app.DateDerLaunch, r.app.DateDuJour);
        QVERIFY(back.app.AutoCheckUpdt);
        QCOMPARE(back.app.HistMaxTaille, 350);
        QCOMPARE(back.app.MailAppPath, QStringLiteral(":Thunderbird ☂"));
        QVERIFY(back.win.AutoRel);
        QCOMPARE(back.win.DelaiTempo, QStringLiteral("12"));
        QVERIFY(!back.win.VerifDest);
        QCOMPARE(back.win.MainPlace, (Place{100, 120, 800, 640}));
        QCOMPARE(back.main.LBmessSortCol, 6);
        QVERIFY(!back.main.LBmessSortDirAsc);
        QVERIFY(avis(back.file).isEmpty());

        // Saved again unchanged, the file reads the same (the sealed forms differ, the layout not).
        QVERIFY(back.file.Sauver());
        const QStringList again = QString::fromUtf8(readAll(prefsPath())).split(QLatin1Char('\n'));
        QCOMPARE(again.size(), lines.size());
        // The sealed password line and the launch-password record come out different on each save,
        // so only those lines are left out of the comparison.
        for (int i = 0; i < lines.size(); ++i)
            if (!lines[i].startsWith(QLatin1String("TousLesMdPs")) &&
                !lines[i].startsWith(QLatin1String("Lancement Passe v4")))
                QCOMPARE(again[i], lines[i]);
    }

    // Without a launch password the key file's key seals the passwords; a lost key file loses nothing
    // that is stored: the user is told and the stored forms are written back as they were.
    void keyFileAndLostKey() {
        Run r(folder());
        fillAccounts(r);
        QVERIFY(r.file.Sauver());
        const QString keyFile = QDir(folder()).filePath(Fncts::kNomFichierCle);
        // With no launch password, the save creates a key file in the same folder, readable and
        // writable by its owner only.
        QVERIFY(ownerOnly(keyFile));

        Run back(folder());
        QVERIFY(!back.file.Charger());
        // Without a launch password nothing is locked: the key file unseals the passwords during
        // Charger itself.
        QVERIFY(!back.secrets.Locked());
        QCOMPARE(back.account(0).UserPassIn, QStringLiteral("pässwörd ☂"));
        QCOMPARE(back.account(0).UserPassOut, QStringLiteral("smtp secret"));
        QCOMPARE(back.account(2).UserPassIn, QStringLiteral("v-pass"));

        // Returns the whole sealed-passwords line of the current file, or an empty string when the
        // file has no such line.
        const auto sealedLine = [this] {
            for (const QString& l : QString::fromUtf8(readAll(prefsPath())).split(QLatin1Char('\n')))
                if (l.startsWith(QLatin1String("TousLesMdPs :@: "))) return l;
            return QString();
        };
        const QString before = sealedLine();
        QVERIFY(QFile::remove(keyFile));
        Run lost(folder());
        // Losing the key file does not make a first run: the accounts still load, with empty
        // passwords.
        QVERIFY(!lost.file.Charger());
        QVERIFY(lost.account(0).UserPassIn.isEmpty());
        // One notice, that the passwords cannot be read, and nothing else.
        QCOMPARE(avis(lost.file), QStringList{Localisation::Txt_MdPsIllisibles()});
        QVERIFY(lost.file.Sauver());
        // The next save writes back the sealed line exactly as it was, so the passwords are not
        // lost for good.
        QCOMPARE(sealedLine(), before);
    }

    // Two accounts whose halves all use one user on one server, each half with its own password: back
    // after a restart. Without the line that names each half's account (what a program that does not
    // know it reads, and writes back), the passwords are found by user and server as they always were.
    void halvesOnOneLogin_data() {
        QTest::addColumn<bool>("halvesLine");
        QTest::addColumn<QStringList>("loaded");
        // With the halves line, each half gets its own password back. Without it, all four halves
        // share the key moi§mail.exemple.fr, so the first entry, a-pop, serves every one of them.
        QTest::newRow("as written") << true << QStringList{"a-pop", "a-smtp", "b-pop", "b-smtp"};
        QTest::newRow("without the halves' line") << false << QStringList{"a-pop", "a-pop", "a-pop", "a-pop"};
    }
    void halvesOnOneLogin() {
        QFETCH(bool, halvesLine);
        QFETCH(QStringList, loaded);
        Run r(folder());
        for (const char* name : {"A", "B"}) {
            AccountRecord a = DefaultAccount();
            a.UserCpte = QString::fromLatin1(name);
            a.UserNameIn = a.UserNameOut = QStringLiteral("moi");
            a.ServerPOP = a.ServerSMTP = QStringLiteral("mail.exemple.fr");
            a.UserPassIn = a.UserCpte.toLower() + QStringLiteral("-pop");
            a.UserPassOut = a.UserCpte.toLower() + QStringLiteral("-smtp");
            r.main.Comptes.append(a);
        }
        QVERIFY(r.file.Sauver());
        QStringList lines = QString::fromUtf8(readAll(prefsPath())).split(QLatin1Char('\n'));
        // The halves line names the account and the protocol of each half, in the same order as
        // the TousLesCptes entries.
        const QString halves = QStringLiteral("TousLesCptes Moities :@: A§POP3\tA§SMTP\tB§POP3\tB§SMTP");
        QVERIFY(lines.contains(halves));
        QVERIFY(lines.contains(QStringLiteral(
            "TousLesCptes :@: "
            "moi§mail.exemple.fr\tmoi§mail.exemple.fr\tmoi§mail.exemple.fr\tmoi§mail.exemple.fr")));
        if (!halvesLine) {
            lines.removeAll(halves);
            // The split kept the empty last piece, so joining puts the final line end back; only
            // the halves line goes away.
            writeFile(prefsPath(), lines.join(QLatin1Char('\n')).toUtf8());
        }

        Run back(folder());
        QVERIFY(!back.file.Charger());
        // A file without the halves line loads without any notice.
        QVERIFY(avis(back.file).isEmpty());
        QStringList got;
        for (int i = 0; i < back.main.Comptes.size(); ++i)
            got << back.account(i).UserPassIn << back.account(i).UserPassOut;
        QCOMPARE(got, loaded);
    }

    // A file as the program wrote it before each half was keyed by its account loads each password as it
    // did then (by user and server, the first entry of a key serving every half with that key), and the
    // file written next reads back the same.
    void todaysFileLoadsAsBefore() {
        // Gets the folder's file key, creating the key file if needed, so Charger can unseal these
        // forms during the load.
        const std::optional<Fncts::CleSecrete> key = Fncts::CleDeFichier(folder());
        QVERIFY(key.has_value());
        QStringList sealed;
        for (const char* plain : {"p1", "p2", "p3", "p4"})
            sealed << Fncts::Chiffrer(QString::fromLatin1(plain), *key);
        const QString end = QStringLiteral("@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@");
        // The first three halves share the key u§srv; only the fourth, B's outgoing half, has
        // u§smtp.
        const QString keys = QStringLiteral("TousLesCptes :@: u§srv\tu§srv\tu§srv\tu§smtp");
        // The launch-password record is empty, which this file uses for "no launch password", and
        // the file has no halves line.
        const QStringList today{QStringLiteral("Date Launch :@: 2026-12-01 08:00:00"),
                                QStringLiteral("Lancement Passe v4 :@: "),
                                QStringLiteral("Utiliser Trousseau d'acces :@: False"),
                                keys,
                                QStringLiteral("TousLesMdPs :@: ") + sealed.join(QLatin1Char('\t')),
                                QStringLiteral("Nom Compte :@: A"),
                                QStringLiteral("Nom Util :@: u"),
                                QStringLiteral("Nom Serveur :@: srv"),
                                QStringLiteral("Nom Smtp Util :@: u"),
                                QStringLiteral("Nom Smtp Serveur :@: srv"),
                                end,
                                QStringLiteral("Nom Compte :@: B"),
                                QStringLiteral("Nom Util :@: u"),
                                QStringLiteral("Nom Serveur :@: srv"),
                                QStringLiteral("Nom Smtp Util :@: u"),
                                QStringLiteral("Nom Smtp Serveur :@: smtp"),
                                end};
        // Traced: A's two halves and B's incoming half all match u§srv and take its first entry,
        // p1. B's outgoing half matches u§smtp, the fourth entry, p4.
        const QStringList expected{"p1", "p1", "p1", "p4"};
        const auto passwords = [](const Run& r) {
            QStringList out;
            for (int i = 0; i < r.main.Comptes.size(); ++i)
                out << r.account(i).UserPassIn << r.account(i).UserPassOut;
            return out;
        };
        Run r(folder());
        QVERIFY(!loadLines(r, today));
        QVERIFY(avis(r.file).isEmpty());
        QCOMPARE(passwords(r), expected);

        QVERIFY(r.file.Sauver());
        // The save writes the same key list back, so the next load pairs the passwords the same
        // way.
        QVERIFY(QString::fromUtf8(readAll(prefsPath())).split(QLatin1Char('\n')).contains(keys));
        Run back(folder());
        QVERIFY(!back.file.Charger());
        QCOMPARE(passwords(back), expected);
    }

    // How the reader splits and dispatches lines, case by case.
    void readerDispatch() {
        // A list of lines to load and a check that gets the loaded Run and Charger's first-run
        // result.
        struct Case {
            const char* name;
            QStringList lines;
            std::function<void(Run&, bool firstRun)> check;
        };
        const QString end = QStringLiteral("@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@");
        // Each case loads its lines into a fresh folder; its check states what the reader must
        // have made of them.
        const QList<Case> cases{
            {"first help-tag line wins",
             {"Afficher HelpTag :@: False", "Afficher HelpTag :@: True"},
             [](Run&, bool) { QVERIFY(!Fncts::AffHelpTag); }},
            {"empty help-tag value is off",
             {"Afficher HelpTag :@: "},
             [](Run&, bool) { QVERIFY(!Fncts::AffHelpTag); }},
            {"value keeps a second separator",
             {"Path Mail App :@: a :@: b"},
             [](Run& r, bool) { QCOMPARE(r.app.MailAppPath, QStringLiteral("a :@: b")); }},
            {"key with a trailing blank matches nothing",
             {"Relever Auto  :@: True"},
             [](Run& r, bool) { QVERIFY(!r.win.AutoRel); }},
            {"a key given twice takes its last value",
             {"Volume Sonore :@: 10", "Volume Sonore :@: 20"},
             [](Run& r, bool) { QCOMPARE(r.app.VolSon, 20); }},
            {"lines without separator, empty lines and unknown keys change nothing",
             {"garbage", "", "Unknown :@: True", "Volume Sonore:@: 3"},
             [](Run& r, bool first) {
                 // "Volume Sonore:@: 3" lacks the blank before the separator, so its key matches
                 // nothing and the default of 80 stays.
                 QCOMPARE(r.app.VolSon, 80);
                 // No line opened an account block, so the load counts as a first run.
                 QVERIFY(first);
             }},
            {"a bad terminator merges two blocks",
             {"Nom Compte :@: A", "Port Email :@: 995", "@##@ @##@ @##@ @##@ @##@ @##@ :@: x",
              "Nom Compte :@: B", end},
             [](Run& r, bool first) {
                 // The damaged terminator is not recognised, so A's lines and B's lines fill one
                 // block: the later name wins, and A's port is kept.
                 QVERIFY(!first);
                 QCOMPARE(r.main.Comptes.size(), 1);
                 QCOMPARE(r.account(0).UserCpte, QStringLiteral("B"));
                 QCOMPARE(r.account(0).PortIn, 995);
             }},
            {"global and stray lines after the last terminator are no cut block",
             {"Nom Compte :@: A", end, "Volume Sonore :@: 33", "garbage", "Unknown :@: x", ""},
             [](Run& r, bool first) {
                 QVERIFY(!first);
                 // Lines after the last terminator that are not account lines cause no failure and
                 // no dropped-lines notice.
                 QVERIFY(!r.file.LoadFailed());
                 QCOMPARE(r.main.Comptes.size(), 1);
                 QCOMPARE(r.account(0).UserCpte, QStringLiteral("A"));
                 QCOMPARE(r.app.VolSon, 33);
             }},
            {"account lines without any terminator make the only account",
             {"Nom Compte :@: C", "Nom Util :@: c"},
             [](Run& r, bool first) {
                 // The lines still make an account, but without a terminator the load reports a
                 // first run.
                 QVERIFY(first);
                 QCOMPARE(r.main.Comptes.size(), 1);
                 QCOMPARE(r.account(0).UserCpte, QStringLiteral("C"));
                 QCOMPARE(r.account(0).UserNameIn, QStringLiteral("c"));
             }},
            {"a block with only its name keeps the defaults",
             {"Nom Compte :@: N", end},
             [](Run& r, bool) {
                 QCOMPARE(r.account(0).UserNameIn, QStringLiteral("myemail"));
                 QCOMPARE(r.account(0).SignaturEm, QStringLiteral("--\nSent from Quillmoat"));
             }},
            {"a global line among account lines is a global setting",
             {"Nom Compte :@: A", "Volume Sonore :@: 33", end},
             [](Run& r, bool) {
                 // A global key is recognised by its name wherever it stands, even inside an
                 // account block.
                 QCOMPARE(r.app.VolSon, 33);
                 QCOMPARE(r.account(0).UserCpte, QStringLiteral("A"));
             }},
            {"two blocks of the same name give two accounts",
             {"Nom Compte :@: A", end, "Nom Compte :@: A", end},
             [](Run& r, bool) { QCOMPARE(r.main.Comptes.size(), 2); }},
        };
        // init() runs again for each case, so every case gets a fresh folder, reset globals and
        // empty recorders.
        for (const Case& c : cases) {
            init();
            Run r(folder());
            const bool first = loadLines(r, c.lines);
            c.check(r, first);
            // A failing QVERIFY inside a check only returns from that lambda, so the failure is
            // found here and reported under the case's name.
            if (QTest::currentTestFailed()) QFAIL(c.name);
        }
    }

    // Every line end is read: a file written on another system keeps its accounts.
    void lineEnds_data() {
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void lineEnds() {
        QFETCH(QByteArray, eol);
        // The text starts with a UTF-8 byte-order mark, which the reader must skip so the first
        // key still matches. The tab in the signature comes back as a line break.
        const QByteArray text = QByteArray("\xEF\xBB\xBF") + "Relever Auto :@: True" + eol +
                                "Nom Compte :@: A" + eol + "Signature Email :@: a\tb" + eol +
                                "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@" + eol;
        writeFile(prefsPath(), text);
        Run r(folder());
        QVERIFY(!r.file.Charger());
        QVERIFY(r.win.AutoRel);
        QCOMPARE(r.main.Comptes.size(), 1);
        QCOMPARE(r.account(0).UserCpte, QStringLiteral("A"));
        QCOMPARE(r.account(0).SignaturEm, QStringLiteral("a\nb"));
    }

    // Value forms, key by key: what a line's value becomes once read.
    void valueForms_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* line, const char* field, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(line) << QString::fromUtf8(field)
                                << QString::fromUtf8(expected);
        };
        row("port 995", "Port Email :@: 995", "PortIn", "995");
        // Ports below 1, above 65535, or with no leading digits fall back to the half's default,
        // 110 incoming or 25 outgoing. Leading digits are kept, so "587x" gives 587.
        row("port negative", "Port Email :@: -5", "PortIn", "110");
        row("port above 32767 kept", "Port Email :@: 40000", "PortIn", "40000");
        row("port 0 refused", "Port Email :@: 0", "PortIn", "110");
        row("port beyond 65535", "Port Email :@: 70000", "PortIn", "110");
        row("port letters", "Port Email :@: abc", "PortIn", "110");
        row("port empty", "Port Smtp :@: ", "PortOut", "25");
        row("port with text after", "Port Smtp :@: 587x", "PortOut", "587");
        // SSL type 2 falls back to 1 while 4 is kept, and SMTP mode 3 falls back to 1.
        row("ssl type 2", "SSL Type :@: 2", "SSLTypeIn", "1");
        row("ssl type 4", "SSL Type :@: 4", "SSLTypeIn", "4");
        row("smtp mode 0", "Smtp Mode :@: 0", "ModeSMTP", "0");
        row("smtp mode 3", "Smtp Mode :@: 3", "ModeSMTP", "1");
        // Only the exact text True sets a flag; "yes", "true" and "1" all read as off.
        row("include yes", "Inclure ds Relever :@: yes", "Include", "False");
        row("flag lower case", "Relever Auto :@: true", "AutoRel", "False");
        row("flag 1", "Purger Auto :@: 1", "AutoPurg", "False");
        // The history cap has a floor of 100, and anything unreadable also gives 100. A fraction
        // is cut rather than rounded, so 250.9 gives 250.
        row("hist cap 50", "Hist Max Taille :@: 50", "HistMaxTaille", "100");
        row("hist cap empty", "Hist Max Taille :@: ", "HistMaxTaille", "100");
        row("hist cap word", "Hist Max Taille :@: lots", "HistMaxTaille", "100");
        row("hist cap fraction", "Hist Max Taille :@: 250.9", "HistMaxTaille", "250");
        row("hist cap 900", "Hist Max Taille :@: 900", "HistMaxTaille", "900");
        // The encoding index is clamped to the range 0 to 105.
        row("encoding negative", "Encodage Hist :@: -3", "HistEncIndex", "0");
        row("encoding beyond", "Encodage Hist :@: 500", "HistEncIndex", "105");
        // The volume is taken as given, with no upper bound.
        row("volume unchecked", "Volume Sonore :@: 150", "VolSon", "150");
        row("delay kept as text", "Delai Tempo :@: 0", "DelaiTempo", "0");
        // Field sizes from 0 to 10 are accepted; anything else leaves the default, 2. For list
        // sizes, 8 is also refused.
        row("field size 10", "Taille Texte EdField :@: 10", "PopupFieldRow", "10");
        row("field size 11 ignored", "Taille Texte EdField :@: 11", "PopupFieldRow", "2");
        row("field size -1 ignored", "Taille Texte EdField :@: -1", "PopupFieldRow", "2");
        row("list size 8 ignored", "Taille Texte Liste :@: 8", "PopupListRow", "2");
        // Column widths need all 13 fields; with 12, the default list stays.
        row("widths 12 fields ignored", "Larg Colonnes Liste Mess :@: 1,2,3,4,5,6,7,8,9,10,11,12",
            "ColumnWidths", "20,30,30,*,2*,2*,120,70,40,0,0,0,0");
        row("widths 13 fields", "Larg Colonnes Liste Mess :@: 1,2,3,4,5,6,7,8,9,10,11,12,13", "ColumnWidths",
            "1,2,3,4,5,6,7,8,9,10,11,12,13");
        row("date not a date", "Date Launch :@: yesterday", "DateDerLaunch", "2026-12-12 18:30:05");
        row("date", "Date Launch :@: 2026-12-01 07:08:09", "DateDerLaunch", "2026-12-01 07:08:09");
        // With the 1920 by 1080 screen from Run, the left edge plus the width must not pass 1920,
        // the top must be at least 30, and the size at least 500 by 300. Otherwise the default
        // place is kept, and so it is with fewer than four fields.
        row("main place off screen", "Fenetre WinMain :@: 2000,100,800,600", "MainPlace", "10,60,700,600");
        row("main place negative", "Fenetre WinMain :@: -5,100,800,600", "MainPlace", "10,60,700,600");
        row("main place top 29", "Fenetre WinMain :@: 5,29,800,600", "MainPlace", "10,60,700,600");
        row("main place top 30 at the edge", "Fenetre WinMain :@: 1120,30,800,600", "MainPlace",
            "1120,30,800,600");
        row("main place too narrow", "Fenetre WinMain :@: 5,40,499,600", "MainPlace", "10,60,700,600");
        row("main place minimum", "Fenetre WinMain :@: 5,40,500,300", "MainPlace", "5,40,500,300");
        row("main place three fields", "Fenetre WinMain :@: 10,60,800", "MainPlace", "10,60,700,600");
        // Even an empty value marks the details place as read, with 0,0. A full value gives its
        // left and top; the width and height are not kept.
        row("details place empty", "Fenetre Details :@: ", "Details", "0,0,True");
        row("details place", "Fenetre Details :@: 300,20,292,134", "Details", "300,20,True");
    }
    void valueForms() {
        QFETCH(QString, line);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        Run r(folder());
        // The terminator after the line makes sure account 0 exists, whether the line is an
        // account key or a global one.
        loadLines(r, {line, QStringLiteral("@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@")});
        const AccountRecord& a = r.account(0);
        // Each field the rows can name is turned into text, so one expected column covers numbers,
        // flags, dates and places.
        const QHash<QString, QString> got{
            {"PortIn", QString::number(a.PortIn)},
            {"PortOut", QString::number(a.PortOut)},
            {"SSLTypeIn", QString::number(a.SSLTypeIn)},
            {"ModeSMTP", QString::number(a.ModeSMTP)},
            {"Include", store::TexteBool(a.Include)},
            {"AutoRel", store::TexteBool(r.win.AutoRel)},
            {"AutoPurg", store::TexteBool(r.win.AutoPurg)},
            {"HistMaxTaille", QString::number(r.app.HistMaxTaille)},
            {"HistEncIndex", QString::number(r.app.HistEncIndex)},
            {"VolSon", QString::number(r.app.VolSon)},
            {"DelaiTempo", r.win.DelaiTempo},
            {"PopupFieldRow", QString::number(r.win.PopupFieldRow)},
            {"PopupListRow", QString::number(r.win.PopupListRow)},
            {"ColumnWidths", r.win.ColumnWidths},
            {"DateDerLaunch", store::TexteDateSql(r.app.DateDerLaunch)},
            {"MainPlace", store::TextePlace(r.win.MainPlace)},
            {"Details", QStringLiteral("%1,%2,%3")
                            .arg(r.win.DetailsL)
                            .arg(r.win.DetailsT)
                            .arg(store::TexteBool(r.win.DetailsPlaceRead))},
        };
        QVERIFY2(got.contains(field), qPrintable(field));
        QCOMPARE(got.value(field), expected);
    }

    // The flags that no platform here can honour are off after every load.
    void unavailableFlagsEndOff() {
        Run r(folder());
        loadLines(
            r, {"Bounce Dock :@: True", "Dess Badge Icon :@: True", "Utiliser Trousseau d'acces :@: True"});
        // True values in the file do not survive the load for these three flags.
        QVERIFY(!r.app.BounceDock);
        QVERIFY(!r.app.DrBadgeIcon);
        QVERIFY(!r.app.UtilTroussAcces);
    }

    // A line saved in Latin-1 (an older version, another editor) is read as such among the UTF-8 ones,
    // and the next save writes it in UTF-8.
    void latin1LineIsReadAndSavedAsUtf8() {
        Run r(folder());
        // The byte after "caf" is not valid UTF-8, so that one line is decoded as Latin-1 while
        // the rest of the file stays UTF-8.
        writeFile(prefsPath(), "Nom Compte :@: caf\xe9\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n");
        QVERIFY(!r.file.Charger());
        QVERIFY(!r.file.LoadFailed());
        QCOMPARE(r.account(0).UserCpte, QStringLiteral("café"));
        QVERIFY(r.file.Sauver());
        const QByteArray saved = readAll(prefsPath());
        // The next save writes the name in UTF-8 and drops the Latin-1 byte.
        QVERIFY(saved.contains("Nom Compte :@: caf\xc3\xa9\n"));
        QVERIFY(!saved.contains("caf\xe9"));
    }

    // A file that cannot be read is never written over, and the user is told so.
    void unreadableFileIsKept_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("chmod");
        // One row fails the very first read of the preferences file. The other makes the file
        // write-only, so it cannot be opened for reading.
        QTest::newRow("read error") << QByteArray(
                                           "Nom Compte :@: A\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n")
                                    << false;
        QTest::newRow("no read permission") << QByteArray("Nom Compte :@: A\n") << true;
    }
    void unreadableFileIsKept() {
        QFETCH(QByteArray, content);
        QFETCH(bool, chmod);
        // Permission bits do not stop root, so the permission row would not fail the read.
        if (chmod && geteuid() == 0) QSKIP("root reads every file");
        writeFile(prefsPath(), content);
        if (chmod) QVERIFY(QFile::setPermissions(prefsPath(), QFileDevice::WriteOwner));
        std::optional<test::FailingFiles> readError;
        // The injected fault lasts as long as the optional holds it, which covers the whole Run,
        // and it only targets the preferences file's name.
        if (!chmod) readError.emplace(test::FailDevice::Fault::Read, 0, store::kNomFichierPrefs);
        Run r(folder());
        // A failed read is reported as a first run, and also as LoadFailed, which is what stops
        // the later save from writing.
        QVERIFY(r.file.Charger());
        QVERIFY(r.file.LoadFailed());
        QCOMPARE(platform::takeBeepCount(), 0);
        const QStringList shown = avis(r.file);
        QCOMPARE(shown.size(), 1);
        // The single notice starts with the generic read-error text and also includes the
        // "preferences unreadable" text.
        QVERIFY(shown[0].startsWith(QStringLiteral(
            "Error ! Please contact the authors.\nPrefsCharger, problem while reading file!")));
        QVERIFY(shown[0].contains(Localisation::Txt_PrefsIllisibles()));
        QCOMPARE(r.main.Comptes.size(), 1); // the program still has an account to show
        QVERIFY(!r.secrets.LaunchPasswordSet());
        // The save after a failed load still succeeds but writes nothing. The permissions are
        // restored only so the test can read the file back.
        QVERIFY(r.file.Sauver());
        QFile::setPermissions(prefsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readAll(prefsPath()), content);
    }

    void saveFailures() {
        // No folder: nothing written, nothing said.
        Run none(QDir(folder()).filePath("missing"));
        none.main.Comptes.append(DefaultAccount());
        QVERIFY(none.file.Sauver());
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath("missing")));
        QVERIFY(avis(none.file).isEmpty());

        // A target that cannot be replaced: the report for the caller, and nothing else touched.
        QVERIFY(QDir(folder()).mkdir(store::kNomFichierPrefs));
        Run r(folder());
        r.main.Comptes.append(DefaultAccount());
        // The failure comes back in the result's erreur for the caller to show; PrefsFile itself
        // shows nothing and beeps nothing.
        QCOMPARE(
            r.file.Sauver().erreur,
            QStringLiteral("Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"));
        QVERIFY(avis(r.file).isEmpty());
        QCOMPARE(platform::takeBeepCount(), 0);
        QVERIFY(QFileInfo(prefsPath()).isDir());
    }

    // Lines after the last account block: account lines there close no block and are dropped, with a
    // notice; a global line there is a setting like any other, final line end or not. Everything before
    // them loads, and the next save writes a clean file. Only a file that cannot be read is kept whole.
    void linesAfterLastBlock_data() {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("readError");
        // The saved file's volume is 10. Rows whose tail holds a global volume line expect 35, and
        // the read-error row expects the default 80, since nothing of a failed load is applied.
        QTest::newRow("account lines, line end")
            << QByteArray("Nom Compte :@: Perdu\nPort Email :@: 1234\n") << true << 10 << false;
        QTest::newRow("account line, no line end") << QByteArray("Nom Compte :@: Per") << true << 10 << false;
        QTest::newRow("global line, no line end")
            << QByteArray("Volume Sonore :@: 35") << false << 35 << false;
        QTest::newRow("global line, line end")
            << QByteArray("Volume Sonore :@: 35\n") << false << 35 << false;
        QTest::newRow("both") << QByteArray("Nom Compte :@: Perdu\nVolume Sonore :@: 35") << true << 35
                              << false;
        // A terminator line whose value is not exactly the terminator counts as an account line,
        // so the block stays open and its lines are dropped.
        QTest::newRow("block without its terminator value")
            << QByteArray("Nom Compte :@: Perdu\n@##@ @##@ @##@ @##@ @##@ @##@ :@: @##\n") << true << 10
            << false;
        QTest::newRow("read error in those lines")
            << QByteArray("Nom Compte :@: Perdu\n") << false << 80 << true;
    }
    void linesAfterLastBlock() {
        QFETCH(QByteArray, tail);
        QFETCH(bool, dropped);
        QFETCH(int, volume);
        QFETCH(bool, readError);
        Run w(folder());
        fillAccounts(w);
        w.app.VolSon = 10;
        QVERIFY(w.file.Sauver());
        const QByteArray whole = readAll(prefsPath());
        const QByteArray bytes = whole + tail;
        writeFile(prefsPath(), bytes);

        std::optional<test::FailingFiles> failing;
        // whole.size() + 5 places the read failure inside the added tail, after the whole saved
        // file has been read.
        if (readError)
            failing.emplace(test::FailDevice::Fault::Read, whole.size() + 5, store::kNomFichierPrefs);
        Run r(folder());
        const bool firstRun = r.file.Charger();
        QCOMPARE(r.app.VolSon, volume);
        if (readError) {
            QVERIFY(firstRun);
            QVERIFY(r.file.LoadFailed());
            const QStringList shown = avis(r.file);
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown[0].contains(Localisation::Txt_PrefsIllisibles()));
            QVERIFY(r.file.Sauver());
            QCOMPARE(readAll(prefsPath()), bytes);
            return;
        }
        QVERIFY(!firstRun);
        QVERIFY(!r.file.LoadFailed());
        QCOMPARE(avis(r.file),
                 dropped ? QStringList{Localisation::Txt_PrefsLignesIgnorees()} : QStringList{});
        // The three saved accounts all load, with their passwords and ports, whatever the tail
        // holds.
        QCOMPARE(r.main.Comptes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.account(i).UserCpte, w.account(i).UserCpte);
            QCOMPARE(r.account(i).UserPassIn, w.account(i).UserPassIn);
            QCOMPARE(r.account(i).PortIn, w.account(i).PortIn);
        }
        QCOMPARE(platform::takeBeepCount(), 0);

        // The save leaves the lines out; the file reads back with nothing to tell.
        QVERIFY(r.file.Sauver());
        const QByteArray saved = readAll(prefsPath());
        QVERIFY(!saved.contains("Perdu") && !saved.contains("Per\n"));
        QVERIFY(saved.endsWith("@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n"));
        // A clean file has exactly one LF per global line plus 18 per account, so the dropped tail
        // left no line behind.
        QCOMPARE(saved.count('\n'), store::ClesGlobales().size() + 18 * 3);
        Run back(folder());
        QVERIFY(!back.file.Charger());
        QVERIFY(avis(back.file).isEmpty());
        QCOMPARE(back.main.Comptes.size(), 3);
        QCOMPARE(back.app.VolSon, volume);
    }

    // A file cut anywhere inside its second block (another program's writing: ours replaces the file
    // whole) loads its first block and its settings; the user is told whenever account lines of the cut
    // block were dropped, and the next save writes a clean one-account file.
    void cutInsideLastBlock_data() {
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
    }
    void cutInsideLastBlock() {
        QFETCH(QByteArray, eol);
        {
            Run w(folder());
            AccountRecord a = DefaultAccount();
            a.UserCpte = QStringLiteral("Perso");
            AccountRecord b = DefaultAccount();
            b.UserCpte = QStringLiteral("Travail");
            b.ServerPOP = QStringLiteral("pop.travail.example");
            b.PortIn = 995;
            w.main.Comptes.append(a);
            w.main.Comptes.append(b);
            w.app.VolSon = 10;
            QVERIFY(w.file.Sauver());
        }
        QByteArray whole = readAll(prefsPath());
        // The file is rewritten with the row's line end, so cuts are tried on LF and on CR LF
        // files.
        whole.replace("\n", eol);
        const QByteArray end = "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@" + eol;
        // The first terminator and its line end close the first block, so the second block begins
        // right after them.
        const qsizetype second = whole.indexOf(end) + end.size(); // where the second block starts
        QVERIFY(second > end.size());
        // The only other terminator is at the very end, so every cut in the loop below leaves the
        // second block unclosed.
        QCOMPARE(whole.indexOf(end, second), whole.size() - end.size());

        // Every cut from one byte into the second block up to, but not including, its final line
        // end.
        for (qsizetype cut = second + 1; cut < whole.size() - eol.size(); ++cut) {
            const QString why = QStringLiteral("cut after %1 bytes").arg(cut);
            writeFile(prefsPath(), whole.left(cut));
            Run r(folder());
            QVERIFY2(!r.file.Charger(), qPrintable(why));
            QVERIFY2(!r.file.LoadFailed(), qPrintable(why));
            QCOMPARE(r.main.Comptes.size(), 1);
            QCOMPARE(r.account(0).UserCpte, QStringLiteral("Perso"));
            QCOMPARE(r.account(0).PortIn, 110);
            QCOMPARE(r.app.VolSon, 10);
            // The notice is due only if the cut kept at least one separator from the second block,
            // that is, one account line was read and then dropped.
            const bool accountLineRead = whole.mid(second, cut - second).contains(" :@: ");
            QVERIFY2(avis(r.file) == (accountLineRead ? QStringList{Localisation::Txt_PrefsLignesIgnorees()}
                                                      : QStringList{}),
                     qPrintable(why));
            QVERIFY(r.file.Sauver());
            const QByteArray saved = readAll(prefsPath());
            // One account: the global lines plus 18, and no trace of the second account's name.
            QVERIFY2(!saved.contains("Travail") && saved.count('\n') == store::ClesGlobales().size() + 18,
                     qPrintable(why));
            // What the cut left is kept beside the file before it is written over.
            const QString copy = r.file.AvisUtilisateur().copie;
            QVERIFY2(!copy.isEmpty() && readAll(copy) == whole.left(cut), qPrintable(why));
            // Each copy is removed, so the next cut starts with no copy beside the file.
            QVERIFY(QFile::remove(copy));
        }
        QCOMPARE(platform::takeBeepCount(), 0);

        // Nothing of the second block, or all of it but the last line end: nothing is lost.
        const QList<std::pair<qsizetype, int>> nothingLost{{second, 1}, {whole.size() - eol.size(), 2}};
        for (const auto& [cut, accounts] : nothingLost) {
            writeFile(prefsPath(), whole.left(cut));
            Run r(folder());
            QVERIFY(!r.file.Charger());
            QVERIFY(!r.file.LoadFailed());
            QCOMPARE(r.main.Comptes.size(), accounts);
            QCOMPARE(r.account(accounts - 1).UserCpte,
                     accounts == 1 ? QStringLiteral("Perso") : QStringLiteral("Travail"));
            QVERIFY(avis(r.file).isEmpty());
        }
    }

    // A damaged file (cut inside a line, or account lines that no block closes) is kept beside itself,
    // byte for byte and owner-only, before the first save writes over it, and the user is told once,
    // the copy named; the stored passwords of the old file are in it. A sound file, an empty one or
    // none is never copied.
    void damagedFileIsKeptBeforeTheFirstSave_data() {
        QTest::addColumn<int>("file");
        // Each row takes the saved file, removes the last occurrence of removed, cuts after the
        // last occurrence of cutAfter, then changes LF to the row's line end.
        QTest::addColumn<QByteArray>("cutAfter"); // the file ends right after the last occurrence
        QTest::addColumn<QByteArray>("removed");  // the last occurrence is taken out
        QTest::addColumn<QByteArray>("eol");
        QTest::addColumn<bool>("kept");
        const QByteArray end = "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@";
        const QByteArray lf = "\n";
        const QByteArray crlf = "\r\n";
        const QByteArray none;
        QTest::newRow("cut inside the account block")
            << int(Saved) << QByteArray("Nom Serveur :@: 127.0") << none << lf << true;
        QTest::newRow("cut inside the account block, CR LF")
            << int(Saved) << QByteArray("Nom Serveur :@: 127.0") << none << crlf << true;
        QTest::newRow("cut inside a global line")
            << int(Saved) << QByteArray("Volume Sonore :@: 3") << none << lf << true;
        QTest::newRow("cut at a line end inside the second block")
            << int(Saved) << QByteArray("Nom Compte :@: Travail\n") << none << lf << true;
        // Taking out the last terminator line leaves the last block with no close, even though the
        // file ends cleanly.
        QTest::newRow("last block never closed, line end") << int(Saved) << none << end + lf << lf << true;
        // A terminator without its line end still marks the file as damaged, so it is copied.
        QTest::newRow("last terminator without its line end") << int(Saved) << end << none << lf << true;
        QTest::newRow("whole file") << int(Saved) << none << none << lf << false;
        QTest::newRow("whole file, CR LF") << int(Saved) << none << none << crlf << false;
        QTest::newRow("empty file") << int(Empty) << none << none << lf << false;
        QTest::newRow("no file") << int(Missing) << none << none << lf << false;
    }
    void damagedFileIsKeptBeforeTheFirstSave() {
        QFETCH(int, file);
        QFETCH(QByteArray, cutAfter);
        QFETCH(QByteArray, removed);
        QFETCH(QByteArray, eol);
        QFETCH(bool, kept);
        {
            Run w(folder());
            fillAccounts(w);
            w.main.Comptes[0].ServerPOP = QStringLiteral("127.0.0.1");
            w.app.VolSon = 35;
            QVERIFY(w.file.Sauver());
        }
        QByteArray old = readAll(prefsPath());
        // Locates the sealed-password line before any cut, so the copy can be checked for it
        // later.
        const qsizetype at = old.indexOf("TousLesMdPs :@: ");
        const QByteArray passwords = old.mid(at, old.indexOf('\n', at) - at);
        // More than 40 bytes means the line holds sealed forms rather than empty ones.
        QVERIFY(passwords.size() > 40); // sealed forms, not empty ones
        if (!removed.isEmpty()) old.remove(old.lastIndexOf(removed), removed.size());
        if (!cutAfter.isEmpty()) old.truncate(old.lastIndexOf(cutAfter) + cutAfter.size());
        old.replace("\n", eol);
        if (file == Empty) old.clear();
        if (file == Missing)
            QVERIFY(QFile::remove(prefsPath()));
        else
            writeFile(prefsPath(), old);

        Run r(folder());
        // The load result is not checked here; avis then drains the load's notices so only the
        // save's notice remains.
        r.file.Charger();
        avis(r.file); // what the load tells is tested elsewhere
        QVERIFY(r.file.Sauver());
        const QString copy = r.file.AvisUtilisateur().copie;
        // After the first save the only notice is the copy's path, and only when the file was
        // damaged.
        QCOMPARE(avis(r.file), kept ? QStringList{QStringLiteral("<copy> ") + copy} : QStringList{});
        const QStringList others = otherFiles();
        if (kept) {
            // The copy is the only extra file, in the same folder, with the marker text in its
            // name, byte for byte the old file, and owner-only.
            QCOMPARE(others, QStringList{QFileInfo(copy).fileName()});
            QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(prefsPath()).absolutePath());
            QVERIFY(QFileInfo(copy).fileName().contains(QStringLiteral("endommagé")));
            QCOMPARE(readAll(copy), old);
            QVERIFY(ownerOnly(copy));
            // The sealed passwords are checked only when the cut left their line in the file.
            if (at < old.size()) QVERIFY(readAll(copy).contains(passwords));
        } else {
            QVERIFY(others.isEmpty());
        }
        // Whatever the start, the save writes a complete file ending with a terminator and LF.
        QVERIFY(readAll(prefsPath()).endsWith("@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@\n"));

        // The next save writes over the program's own file: nothing more is kept or told.
        QVERIFY(r.file.Sauver());
        QVERIFY(avis(r.file).isEmpty());
        // The second save makes no further copy and leaves the existing one untouched.
        QCOMPARE(otherFiles(), others);
        if (kept) QCOMPARE(readAll(copy), old);
    }

    // Each damaged start keeps its own copy: an older one is never written over.
    void olderCopiesAreNeverReplaced() {
        {
            Run w(folder());
            fillAccounts(w);
            QVERIFY(w.file.Sauver());
        }
        const QByteArray whole = readAll(prefsPath());
        QList<QByteArray> olds;
        QStringList named;
        // Three cuts, each leaving a damaged file that is loaded and then saved in turn.
        for (const char* cut : {"Nom Util :@: w", "Volume Sonore :@: 8", "Port Email :@: 99"}) {
            const QByteArray old = whole.left(whole.indexOf(cut) + qsizetype(qstrlen(cut)));
            writeFile(prefsPath(), old);
            Run r(folder());
            r.file.Charger();
            avis(r.file);
            QVERIFY(r.file.Sauver());
            const QString copy = r.file.AvisUtilisateur().copie;
            // Each save names a copy that was not used before.
            QVERIFY(!copy.isEmpty() && !named.contains(copy));
            named << copy;
            olds << old;
            QList<QByteArray> copies;
            for (const QString& name : otherFiles())
                copies << readAll(QDir(folder()).filePath(name));
            // The number of copies equals the number of damaged starts, and each old file's bytes
            // are among them, so no copy replaced an earlier one.
            QCOMPARE(copies.size(), olds.size());
            for (const QByteArray& o : olds)
                QVERIFY2(copies.contains(o), cut);
        }
    }

    // A copy that cannot be made, whatever the byte it fails at: the damaged file is not written over,
    // no part of a copy is left, and the caller gets a report that says so. The next save that can make
    // the copy does, and tells it.
    void failedCopyKeepsTheFile() {
        {
            Run w(folder());
            fillAccounts(w);
            QVERIFY(w.file.Sauver());
        }
        const QByteArray whole = readAll(prefsPath());
        // The file ends 4 bytes into the server value, since the key text with its separator is 16
        // bytes long.
        const QByteArray old = whole.left(whole.indexOf("Nom Serveur :@: ") + 20);
        writeFile(prefsPath(), old);
        Run r(folder());
        r.file.Charger();
        avis(r.file);
        // The copy's write fails after each possible byte count, from none up to the whole old
        // file minus one byte.
        for (qint64 n = 0; n < old.size(); ++n) {
            const QString why = QStringLiteral("failing after %1 bytes").arg(n);
            test::FailingFiles failing(test::FailDevice::Fault::Write, n);
            const QString report = r.file.Sauver().erreur;
            QVERIFY2(report.startsWith(QStringLiteral(
                         "Error ! Please contact the authors.\nPrefsSauver, problem while writing file!")),
                     qPrintable(why));
            // The report ends with the text saying the copy could not be made.
            QVERIFY2(report.endsWith(Localisation::Txt_PrefsCopieImpossible()), qPrintable(why));
            // Only the copy was opened: the preferences file is not touched once the copy has
            // failed.
            QCOMPARE(failing.opened(), 1); // the copy only
            QVERIFY2(avis(r.file).isEmpty(), qPrintable(why));
            // The damaged file stays as it was, and no partial copy is left in the folder.
            QVERIFY2(readAll(prefsPath()) == old, qPrintable(why));
            QVERIFY2(otherFiles().isEmpty(), qPrintable(why));
        }
        QCOMPARE(platform::takeBeepCount(), 0);

        // Without a failure, the same Run makes the copy, tells its path and only then writes over
        // the file.
        QVERIFY(r.file.Sauver());
        const QString copy = r.file.AvisUtilisateur().copie;
        QCOMPARE(avis(r.file), QStringList{QStringLiteral("<copy> ") + copy});
        QCOMPARE(readAll(copy), old);
        QVERIFY(readAll(prefsPath()) != old);
    }

    // A device failing after any number of bytes of the preferences: the save reports it to its caller,
    // the old file stays whole with its mode and no temporary file is left; with the whole file
    // written, the save goes through and the file becomes owner-only.
    void saveFailsCleanlyAtEveryOffset() {
        // Group and others can read: a mode a save failure must leave alone and a successful save
        // must narrow.
        const QFileDevice::Permissions umaskMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther;
        // Masks out the current-user bits, so mode comparisons depend only on the owner, group and
        // other bits.
        const auto mode = [](const QString& path) {
            return QFile::permissions(path) &
                   ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        const auto prepare = [](Run& r, const QString& name) {
            AccountRecord a = DefaultAccount();
            a.UserCpte = name;
            r.main.Comptes.append(a);
        };
        QByteArray expected;
        {
            // A save in another folder, with the same fixed date and an account of the same name,
            // shows the exact bytes the real save should produce.
            QTemporaryDir other;
            Run probe(other.path());
            prepare(probe, QStringLiteral("Nouveau"));
            QVERIFY(probe.file.Sauver());
            expected = readAll(QDir(other.path()).filePath(store::kNomFichierPrefs));
        }
        {
            Run old(folder());
            prepare(old, QStringLiteral("Ancien"));
            old.app.VolSon = 10;
            QVERIFY(old.file.Sauver());
        }
        const QByteArray oldBytes = readAll(prefsPath());
        // The old file gets a wider mode, so a failed save can be seen to keep it and a successful
        // one to narrow it.
        QVERIFY(QFile::setPermissions(prefsPath(), umaskMode));
        QVERIFY(oldBytes != expected);

        Run r(folder());
        prepare(r, QStringLiteral("Nouveau"));
        // The write fails after each possible byte count, below the full size of the new file.
        for (qint64 n = 0; n < expected.size(); ++n) {
            const QString why = QStringLiteral("failing after %1 bytes").arg(n);
            test::FailingFiles failing(test::FailDevice::Fault::Write, n);
            QVERIFY2(r.file.Sauver().erreur ==
                         QStringLiteral(
                             "Error ! Please contact the authors.\nPrefsSauver, problem while writing file!"),
                     qPrintable(why));
            // Exactly one write failure occurs on each attempt.
            QCOMPARE(failing.failed(), 1);
            QVERIFY2(avis(r.file).isEmpty(), qPrintable(why));
            QVERIFY2(readAll(prefsPath()) == oldBytes, qPrintable(why));
            QCOMPARE(mode(prefsPath()), umaskMode);
            // After the failure the folder holds only the preferences file, so no temporary file
            // is left.
            QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{store::kNomFichierPrefs});
        }
        QCOMPARE(platform::takeBeepCount(), 0);

        // A failure after the full size is never reached, so this save goes through with one file
        // opened.
        test::FailingFiles past(test::FailDevice::Fault::Write, expected.size());
        QVERIFY(r.file.Sauver());
        QCOMPARE(past.opened(), 1);
        QCOMPARE(readAll(prefsPath()), expected);
        // A successful save leaves the file owner-only, replacing the group- and other-readable
        // mode set above.
        QVERIFY(ownerOnly(prefsPath()));
        QVERIFY(avis(r.file).isEmpty());
    }

    // A read failing after any number of bytes, the read that finds the end included, is a failed load:
    // told, nothing of it applied, and the next save writes nothing.
    void loadFailsCleanlyAtEveryOffset() {
        {
            Run w(folder());
            AccountRecord a = DefaultAccount();
            a.UserCpte = QStringLiteral("Perso");
            w.main.Comptes.append(a);
            w.app.VolSon = 10;
            QVERIFY(w.file.Sauver());
        }
        const QByteArray bytes = readAll(prefsPath());
        // Offsets run up to and including the file size, so the read that finds the end of the
        // file also fails.
        for (qint64 n = 0; n <= bytes.size(); ++n) {
            const QString why = QStringLiteral("failing after %1 bytes").arg(n);
            test::FailingFiles failing(test::FailDevice::Fault::Read, n, store::kNomFichierPrefs);
            Run r(folder());
            QVERIFY2(r.file.Charger(), qPrintable(why));
            QVERIFY2(r.file.LoadFailed(), qPrintable(why));
            QCOMPARE(failing.failed(), 1);
            // The saved volume of 10 is not applied; the default 80 shows that nothing of the
            // partial read was kept.
            QCOMPARE(r.app.VolSon, 80);
            const QStringList shown = avis(r.file);
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown[0].contains(QStringLiteral("PrefsCharger, problem while reading file!")));
            // The save after each failed load writes nothing, so the file is byte for byte
            // unchanged after the loop.
            QVERIFY(r.file.Sauver());
        }
        QCOMPARE(platform::takeBeepCount(), 0);
        QCOMPARE(readAll(prefsPath()), bytes);

        // A failure one byte past the end is never reached, so this load succeeds fully.
        test::FailingFiles past(test::FailDevice::Fault::Read, bytes.size() + 1, store::kNomFichierPrefs);
        Run r(folder());
        QVERIFY(!r.file.Charger());
        QVERIFY(!r.file.LoadFailed());
        QCOMPARE(r.account(0).UserCpte, QStringLiteral("Perso"));
        QCOMPARE(r.app.VolSon, 10);
        QVERIFY(avis(r.file).isEmpty());
    }

    // The key file's read failing after any number of bytes: the user is told the passwords cannot be
    // read, and the next save writes their sealed forms back as they were.
    void keyFileReadFailureIsTold() {
        {
            Run w(folder());
            fillAccounts(w);
            QVERIFY(w.file.Sauver());
        }
        const QByteArray bytes = readAll(prefsPath());
        const QString keyFile = QDir(folder()).filePath(Fncts::kNomFichierCle);
        const QByteArray key = readAll(keyFile);
        // Offsets cover every byte of the key file and the read at its end.
        for (qint64 n = 0; n <= key.size(); ++n) {
            test::FailingFiles failing(test::FailDevice::Fault::Read, n, Fncts::kNomFichierCle);
            Run r(folder());
            QVERIFY(!r.file.Charger());
            QCOMPARE(failing.failed(), 1);
            QVERIFY(!r.file.LoadFailed());
            // A key file that fails to read gives its own notice, distinct from the one for a
            // missing key, and the load itself does not fail.
            QCOMPARE(avis(r.file), QStringList{Localisation::Txt_CleIllisible()});
            QVERIFY(r.account(0).UserPassIn.isEmpty());
            QVERIFY(r.file.Sauver());
            // Neither the sealed forms nor the key file are changed by the save, so a later load
            // with a readable key recovers the passwords.
            QCOMPARE(readAll(prefsPath()), bytes);
            QCOMPARE(readAll(keyFile), key);
        }
    }

    // The leftover key of an old test version is noted for the caller, which offers the note's page.
    void betaNotice() {
        Run r(folder());
        // The old key comes after the last terminator; it gives the beta note without disturbing
        // the account.
        loadLines(r,
                  {"Nom Compte :@: A", "@##@ @##@ @##@ @##@ @##@ @##@ :@: @##@", "Code Createur Clef :@: 1"});
        QCOMPARE(avis(r.file), QStringList{QStringLiteral("<beta note>")});
        QCOMPARE(r.main.Comptes.size(), 1);
        QVERIFY(r.file.Sauver());
        // The save does not write the old key back.
        QVERIFY(!readAll(prefsPath()).contains("Code Createur Clef"));
    }

    // A damaged launch-password record means no launch password; what it sealed stays stored as it was.
    void damagedRecordKeepsSealedPasswords() {
        Run r(folder());
        fillAccounts(r);
        QVERIFY(r.secrets.SetLaunchPassword(QStringLiteral("secret")));
        QVERIFY(r.file.Sauver());
        QString text = QString::fromUtf8(readAll(prefsPath()));
        const qsizetype at = text.indexOf(QLatin1String("Lancement Passe v4 :@: "));
        const qsizetype eol = text.indexOf(QLatin1Char('\n'), at);
        // Only the value of the launch-password record is damaged; the sealed-password line is
        // left as the save wrote it.
        text.replace(at, eol - at, QStringLiteral("Lancement Passe v4 :@: damaged"));
        // Extracts the sealed value, so it can be checked after the next save.
        const QString sealed =
            text.section(QLatin1String("TousLesMdPs :@: "), 1).section(QLatin1Char('\n'), 0, 0);
        writeFile(prefsPath(), text.toUtf8());

        Run back(folder());
        QVERIFY(!back.file.Charger());
        // A damaged record reads as no launch password set, the passwords stay empty, and the user
        // gets the "passwords unreadable" notice.
        QVERIFY(!back.secrets.LaunchPasswordSet());
        QVERIFY(back.account(0).UserPassIn.isEmpty());
        QCOMPARE(avis(back.file), QStringList{Localisation::Txt_MdPsIllisibles()});
        QVERIFY(back.file.Sauver());
        // The save writes the sealed forms back unchanged rather than dropping them.
        QVERIFY(
            QString::fromUtf8(readAll(prefsPath())).contains(QStringLiteral("TousLesMdPs :@: ") + sealed));
    }
};

QM_TEST_MAIN(TestPrefsFile)
#include "tst_prefsfile.moc"
