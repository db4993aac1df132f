// The start-up benchmark: a timing, not a test, so CTest and CI never run it.
//
// The built program and a reference (a bare Qt Widgets window with a menu bar, fenetre_reference) are
// started in turns, each as its own process, from exec to its window's first frame on screen, which each
// reports on its output (QM_SIGNALER_FENETRE). The program runs on a scratch home whose preferences an
// earlier run of its own left (one account, no automatic fetch, no update check), so no first-run window
// holds it. Figures: the median and best time of each, the shared libraries each had loaded, and the ratio
// of the medians, whole and less the 50 ms the program's start must wait before it shows its window (the
// processor time each spent is shown beside: a busy machine stretches the wall time). Bound: 1.3, on the
// ratio less the wait.
//
// Run it by hand from a release build (a sanitizer build's timings mean nothing), on a screen:
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_demarrage
//     xvfb-run -a build/rel/tests/bench_demarrage [--runs N] [--program PATH]
// Without a screen it uses Qt's offscreen platform. Exit status: 0 when the bound holds, 1 when it is
// over, 2 when it could not run.

#include "../../bench/arguments.h"
#include "support/Programme.h"
#include "support/TestSupport.h"

#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/SignalFenetre.h"
#include "store/PrefsFile.h"
#include "util/fncts_prefsfolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

using namespace qm;

namespace {

constexpr double kRapportMax = 1.3;
// The program shows its window from the end of start-up, which its request timer runs this long after
// the opening: a wait it must take, which the reference has not.
constexpr double kAttenteImposeeMs = 50;

struct Lancement {
    double ms = 0;
    int bibliotheques = 0;
    double cpuMs = 0;
};

// One start of path up to its first frame, or nothing when it did not report one.
std::optional<Lancement> lancer(const QString& path, const QProcessEnvironment& env, const QString& dir) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(path, {});
    QByteArray sortie;
    const QByteArray marque = QByteArray(platform::kLigneFenetreMontree) + ' ';
    qsizetype k = -1;
    while ((k = sortie.indexOf(marque)) < 0 || !sortie.mid(k).contains('\n')) {
        if (!p.waitForReadyRead(30000)) break;
        sortie += p.readAllStandardOutput();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (k < 0) {
        std::fprintf(stderr, "%s showed no window (exit %d, %s):\n%s\n%s\n", qPrintable(path), p.exitCode(),
                     qPrintable(p.errorString()), sortie.constData(), p.readAllStandardError().constData());
        return std::nullopt;
    }
    Lancement l;
    l.ms = ms;
    const QList<QByteArray> champs = sortie.mid(k + marque.size()).split('\n').value(0).split(' ');
    l.bibliotheques = champs.value(0).toInt();
    l.cpuMs = champs.value(1).toDouble();
    return l;
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The program's files as its own run leaves them, for a user who set up one account and turned the
// automatic fetch and the update check off.
bool preparerPrefs(const QString& home) {
    test::useScratchFolders(home);
    const QString dossier = QDir(home).filePath(QStringLiteral("share/") + Fncts::NomDossAppData());
    if (!QDir().mkpath(dossier)) return false;
    const QString fin = store::kCleFinBloc + store::kSepPrefs + store::kValFinBloc;
    const QStringList lignes{QStringLiteral("Auto Check Update :@: False"),
                             QStringLiteral("Relever Auto :@: False"),
                             QStringLiteral("Nom Compte :@: Compte"),
                             QStringLiteral("Adr Email :@: moi@example.org"),
                             QStringLiteral("Nom Util :@: moi"),
                             QStringLiteral("Nom Serveur :@: 127.0.0.1"),
                             QStringLiteral("Port Email :@: 110"),
                             QStringLiteral("Secure SL :@: False"),
                             fin};
    const QString prefs = QDir(dossier).filePath(store::kNomFichierPrefs);
    test::ecrire(prefs, (lignes.join(QStringLiteral("\n")) + QStringLiteral("\n")).toUtf8());
    test::runProgramOnce([](App&, WinMain&) {});
    platform::Dialogs::takeRecords();
    return QFileInfo::exists(prefs);
}

int entier(const QStringList& args, const QString& nom, int defaut) {
    const qsizetype i = args.indexOf(nom);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : defaut;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The set-up run below is in-process and needs no screen.
    const QByteArray plateforme = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (!bench::argumentsConnus(args, {QStringLiteral("--runs"), QStringLiteral("--program")}))
        return bench::kNePeutTourner;
    const int tours = std::max(1, entier(args, QStringLiteral("--runs"), 15));

    test::setUp();
    QTemporaryDir home;
    if (!home.isValid() || !preparerPrefs(home.path())) {
        std::fprintf(stderr, "the preferences could not be made\n");
        return 2;
    }

    const QDir h(home.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), h.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), h.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QM_SIGNALER_FENETRE"), QStringLiteral("1"));
    if (plateforme.isEmpty())
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLocal8Bit(plateforme));

    struct Sujet {
        const char* nom;
        QString path;
        std::vector<double> ms;
        std::vector<double> cpuMs;
        int bibliotheques = 0;
    };
    // --program: another build of the program, e.g. an earlier one, against the same reference.
    const qsizetype autre = args.indexOf(QStringLiteral("--program"));
    const QString programme = autre >= 0 && autre + 1 < args.size()
                                  ? QFileInfo(args[autre + 1]).absoluteFilePath()
                                  : QStringLiteral(QM_PROGRAMME);
    Sujet sujets[] = {{"reference", QStringLiteral(QM_REFERENCE), {}, {}}, {"program", programme, {}, {}}};
    // One start of each first, uncounted: the files are then in the page cache for both.
    for (int tour = -1; tour < tours; ++tour) {
        // Turns alternate which starts first, so a drift of the machine's load falls on both.
        for (int i = 0; i < 2; ++i) {
            Sujet& s = sujets[(tour + i) % 2 == 0 ? 0 : 1];
            const std::optional<Lancement> l = lancer(s.path, env, home.path());
            if (!l) return 2;
            if (tour >= 0) {
                s.ms.push_back(l->ms);
                s.cpuMs.push_back(l->cpuMs);
            }
            s.bibliotheques = l->bibliotheques;
        }
    }

    std::printf("start-up to the first frame, %d runs each (platform %s):\n", tours,
                plateforme.isEmpty() ? "default" : plateforme.constData());
    for (const Sujet& s : sujets)
        std::printf("  %-9s median %.1f ms, best %.1f ms; processor median %.1f ms; %d shared libraries\n",
                    s.nom, mediane(s.ms), *std::min_element(s.ms.begin(), s.ms.end()), mediane(s.cpuMs),
                    s.bibliotheques);
    const double rapportBrut = mediane(sujets[1].ms) / mediane(sujets[0].ms);
    const double rapport = (mediane(sujets[1].ms) - kAttenteImposeeMs) / mediane(sujets[0].ms);
    std::printf(
        "  ratio of the medians %.2f; less the program's %.0f ms wait before its window shows %.2f (bound "
        "%.2f): %s; of the processor times %.2f\n",
        rapportBrut, kAttenteImposeeMs, rapport, kRapportMax, rapport <= kRapportMax ? "within" : "OVER",
        mediane(sujets[1].cpuMs) / mediane(sujets[0].cpuMs));
    return rapport <= kRapportMax ? 0 : 1;
}
