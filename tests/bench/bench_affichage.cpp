// The window against hostile headers: a benchmark, not a test, so CTest and CI never run it.
//
// Each shape of the header benchmark (3 MB subjects and senders, bench/formes_entetes.h), and a few more
// (a subject folded on 300,000 lines, combining marks, a body with one 1 MB line), is made into a TOP
// answer, decoded into its record, then listed in the real main window (offscreen) as a fetch lists it
// with the source view showing it (the spam test, the list's row, the source pane), and the list and the
// source view are painted at once (grab). Measured on the interface thread: the processor time of the
// whole listing and painting (the spam test over the whole text included), of the drawing alone (the
// source view given its text and marks again, both painted) and of a second repaint; the most memory
// held at once while listing, as a multiple of the header's size. Bounds: 50 ms each and 10 x. The
// decoding's time is shown beside it (the header benchmark bounds it). Shapes named as arguments run
// alone.
//
// Run it by hand from a release build (a sanitizer build's figures mean nothing, and counts no memory):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_affichage
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_affichage [shape...]
// Exit status: 0 when the bounds hold, 1 when one is over, 2 when it could not run.

#include "support/TestSupport.h"

#include "../../bench/arguments.h"
#include "../../bench/compte_memoire.h"
#include "../../bench/formes_entetes.h"

#include "app/App.h"
#include "app/Startup.h"
#include "fetch/EnregistrementMessage.h"
#include "mainwin/Vues.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <time.h>

using namespace qm;

namespace {

constexpr double kBorneMs = 50.0;
constexpr double kBorneFois = 10.0;

WinMain& w() {
    return WinMain::instance();
}

// Processor time of this thread, page faults included.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Lets the event loop turn for a while (the list's pause, the freeing of a cleared list).
void tourner(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Cas {
    std::string nom;
    QByteArray top; // the server's TOP answer
    qsizetype taille = 0;
};

QByteArray enTete(const char* nom, const QString& valeur) {
    return QByteArray(nom) + ": " + valeur.toLatin1() + "\r\n";
}

Cas cas(const std::string& nom, const QString& sujet, const QString& de, const QByteArray& corps,
        qsizetype taille) {
    Cas c;
    c.nom = nom;
    c.taille = taille;
    c.top = enTete("From", de) + enTete("To", QStringLiteral("me@example.com")) + enTete("Subject", sujet) +
            "Date: Tue, 1 Dec 2026 09:30:00 +0100\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
            corps;
    return c;
}

std::vector<Cas> lesCas() {
    const QString de = QStringLiteral("Bob <bob@example.org>");
    const QByteArray corps = "Bonjour,\r\nune offre pour vous.\r\n";
    std::vector<Cas> out;
    for (const bench::Forme& f : bench::kFormes) {
        const QString v = f.valeur();
        out.push_back(f.expediteur ? cas(f.nom, QStringLiteral("Bonjour"), v, corps, v.size())
                                   : cas(f.nom, v, de, corps, v.size()));
    }
    QString plie = QStringLiteral("Offre");
    while (plie.size() < bench::kTaille)
        plie += QStringLiteral("\r\n pli");
    out.push_back(cas("sujet_plie_300000_lignes", plie, de, corps, plie.size()));
    QString combinants = QStringLiteral("=?utf-8?B?");
    QByteArray marques("e");
    while (marques.size() < bench::kTaille * 3 / 4)
        marques += "\xcc\x81";
    combinants += QString::fromLatin1(marques.toBase64()) + QStringLiteral("?=");
    out.push_back(cas("marques_combinantes", combinants, de, corps, combinants.size()));
    QByteArray ligne = "offre ";
    while (ligne.size() < (1 << 20))
        ligne += "0123456789";
    out.push_back(cas("corps_une_ligne_1_Mo", QStringLiteral("Bonjour"), de, ligne + "\r\n", ligne.size()));
    return out;
}

struct Mesure {
    double decodeMs = 0;
    double listeMs = 0;   // listed (the spam test on the whole text), shown in the source view, painted
    double dessinMs = 0;  // the drawing alone: the source view given its text again, both painted
    double repeintMs = 0; // one more repaint of both
    double fois = 0;      // most memory held at once while listed and painted, over the size
};

void peindre() {
    // Painted now, as the screen would be: every visible row and the source view's visible lines.
    (void)w().ListBoxMessages->viewport()->grab();
    (void)w().TxtAreaSource->viewport()->grab();
}

Mesure mesurer(App& app, const Cas& c, quint64 compte) {
    Mesure m;
    WinMain& win = w();
    win.State.Liste.clear();
    tourner(50);
    const fetch::ContexteMessage ctx{app.EncodagesFichiers(), app.TableCodes(), win.State};
    double t0 = cpuMs();
    MessageRecord r = fetch::CreerTabEmail(c.top, 1, compte, 20, ctx);
    m.decodeMs = cpuMs() - t0;

    const long long avant = g_enCours.load();
    g_pic.store(avant);
    t0 = cpuMs();
    const int row = fetch::ListerMessage(win.State, std::move(r), filter::Vue::Resume, false);
    QCoreApplication::sendPostedEvents();
    peindre();
    m.listeMs = cpuMs() - t0;
    m.fois = double(g_pic.load() - avant) / double(c.taille);
    if (row < 0) m.listeMs = -1;

    // What the window itself lays out, without the spam test: the pane given its text and marks again.
    t0 = cpuMs();
    win.SourceChanged();
    QCoreApplication::sendPostedEvents();
    peindre();
    m.dessinMs = cpuMs() - t0;

    // An ordinary message's repaint after it: the hostile row is still on screen.
    win.ListBoxMessages->viewport()->update();
    win.TxtAreaSource->viewport()->update();
    t0 = cpuMs();
    peindre();
    QCoreApplication::processEvents();
    m.repeintMs = cpuMs() - t0;
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    qapp.setAttribute(Qt::AA_Use96Dpi, true);
    // Shapes named on the command line run alone.
    std::vector<Cas> tous = lesCas();
    QStringList formes;
    for (const Cas& c : tous)
        formes << QString::fromStdString(c.nom);
    const QStringList noms = QCoreApplication::arguments().mid(1);
    if (!bench::argumentsConnus(QCoreApplication::arguments(), {}, formes)) return bench::kNePeutTourner;
    if (!noms.isEmpty())
        std::erase_if(tous, [&](const Cas& c) { return !noms.contains(QString::fromStdString(c.nom)); });

    test::setUp();
    QTemporaryDir home;
    test::useScratchFolders(home.path());
    std::unique_ptr<App> app = Demarrer();
    if (!test::waitForStartupEnd(10000)) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    platform::Dialogs::takeRecords();

    WinMain& win = w();
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("Bench");
    a.UserEmail = QStringLiteral("me@example.com");
    win.State.Comptes.append(a);
    const quint64 compte = win.State.Comptes[win.State.Comptes.size() - 1].Id;
    win.State.MotsBloquer << QStringLiteral("offre") << QStringLiteral("viagra");
    win.State.MotsPasser << QStringLiteral("réunion");
    win.show();
    tourner(200);

    // The first listing pays for what is made once (fonts, the matcher): not counted.
    mesurer(*app, tous.back(), compte);

    int statut = 0;
    std::printf("%-34s %8s %9s %14s %9s %9s %7s  %s\n", "shape", "size", "decode ms", "list+test+paint",
                "draw ms", "repaint", "memory", kMemoireComptee ? "(bounds: 50 ms, 10 x)" : "(bound: 50 ms)");
    for (const Cas& c : tous) {
        const Mesure m = mesurer(*app, c, compte);
        const bool dessin = m.dessinMs < kBorneMs && m.repeintMs < kBorneMs;
        const bool tout = m.listeMs >= 0 && m.listeMs < kBorneMs && (!kMemoireComptee || m.fois < kBorneFois);
        if (!dessin || !tout) statut = 1;
        std::printf("%-34s %8lld %9.1f %14.1f %9.1f %9.1f %6.1fx  drawing %s, whole listing %s\n",
                    c.nom.c_str(), (long long)c.taille, m.decodeMs, m.listeMs, m.dessinMs, m.repeintMs,
                    m.fois, dessin ? "within" : "OVER", tout ? "within" : "OVER");
        std::fflush(stdout);
    }
    win.State.Liste.clear();
    Terminer(app);
    return statut;
}
