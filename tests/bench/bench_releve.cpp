// The fetch engine's benchmark: a timing, not a test, so CTest and CI never run it.
//
// 1. fetch: 2,000 messages fetched from a local Dovecot by the real run (the main window, run control,
//    the fetch worker and the POP3 client), pause slider at 0. Measured: the run's wall time; the waits
//    the run must take (its worker's sleeps, the paced steps of the socket's events and the end-of-run
//    timer's period, as asked); and a plain client sending the same commands (USER, PASS, STAT, UIDL,
//    LIST, TOP 1..n with the same line count, QUIT) to the same server in the same run, twice: sequential,
//    and paced as the fetch is (a sleep before each TOP, not counted). A server answers a TOP that follows a
//    sleep more slowly than one that follows the last answer at once; the paced client pays that too.
//    Figure: the engine's own cost a message, (wall - waits - plain client) / messages, against each
//    client. Bound: 0.5 ms, against the paced client.
// 2. list: 10,000 messages listed into the main window (offscreen, so its list view lays out and
//    paints) as the fetch lists them, one TOP answer per turn of the event loop with a worker running,
//    then the run's end (sort by the saved column) and the next run's start (the list emptied), while a
//    1 ms probe records the longest time the interface thread did not turn. Bound: 50 ms.
//
// Run it by hand from a release build (a sanitizer build's timings mean nothing):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_releve
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_releve [fetch|list] [--messages N] [--rows N]
// or tools/run-bench. Exit status: 0 when the bounds hold, 1 when one is over, 2 when it could not run.

#include "../../bench/arguments.h"
#include "support/Dovecot.h"
#include "support/Sonde.h"
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Startup.h"
#include "fetch/EnregistrementMessage.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/prctl.h>

using namespace qm;

namespace {

constexpr double kSurcoutMaxMs = 0.5; // the engine's own cost a message
constexpr double kBlocageMaxMs = 50.0;

WinMain& w() {
    return WinMain::instance();
}

// Runs the event loop until cond holds or limitMs passes; true when it holds.
bool attendre(const std::function<bool()>& cond, int limitMs) {
    if (cond()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cond()) loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start(2);
    loop.exec();
    return cond();
}

QByteArray nb(int n) {
    return QByteArray::number(n);
}

// A mix of what a mailbox holds: plain text, an encoded subject, quoted-printable, and an HTML
// alternative; each with more body lines than the fetch asks for.
QByteArray message(int i) {
    QByteArray entete = "From: Sender " + nb(i % 97) + " <s" + nb(i % 97) +
                        "@example.net>\r\nTo: me@example.com\r\nDate: Mon, 1 Jan 2024 10:" + nb(10 + i % 50) +
                        ":00 +0100\r\nMessage-ID: <" + nb(i) + "@example.net>\r\n";
    QByteArray corps;
    for (int l = 0; l < 40; ++l)
        corps += "Line " + nb(l) + " of message " + nb(i) + ", some words a reader would read.\r\n";
    switch (i % 4) {
    case 0:
        return entete + "Subject: Plain message " + nb(i) + "\r\n\r\n" + corps;
    case 1:
        return entete + "Subject: =?UTF-8?B?" + QByteArray("Réunion n° ").toBase64() + "?= " + nb(i) +
               "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + corps;
    case 2:
        return entete + "Subject: =?ISO-8859-1?Q?Caf=E9?= " + nb(i) +
               "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
               "Content-Transfer-Encoding: quoted-printable\r\n\r\nCaf=C3=A9 cr=C3=A8me\r\n" +
               corps;
    default:
        return entete + "Subject: Offer " + nb(i) +
               "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b" + nb(i) +
               "\"\r\n\r\n--b" + nb(i) + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + corps +
               "--b" + nb(i) + "\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n<html><body><p>Offer " +
               nb(i) + "</p><p>" + corps + "</p></body></html>\r\n--b" + nb(i) + "--\r\n";
    }
}

// ---------------------------------------------------------------- 1. fetch

// The plain client: one command at a time, each answer read whole before the next is sent.
class ClientSequentiel {
public:
    // The time of a whole session, or nothing when it failed.
    // pasMs: the sleep before each TOP, left out of the time.
    std::optional<double> session(const QString& host, quint16 port, const QByteArray& user,
                                  const QByteArray& pass, int lignes, int pasMs = 0) {
        QElapsedTimer t;
        t.start();
        m_s.connectToHost(host, port);
        if (!m_s.waitForConnected(10000) || !ligne()) return std::nullopt;
        if (!commande("USER " + user) || !commande("PASS " + pass) || !commande("STAT")) return std::nullopt;
        const int n = m_derniere.split(' ').value(1).toInt();
        if (!commande("UIDL", true) || !commande("LIST", true)) return std::nullopt;
        for (int i = 1; i <= n; ++i) {
            if (pasMs > 0) QThread::msleep(pasMs);
            if (!commande("TOP " + nb(i) + ' ' + nb(lignes), true)) return std::nullopt;
        }
        if (!commande("QUIT")) return std::nullopt;
        const double ms = double(t.nsecsElapsed()) / 1e6 - double(n) * pasMs;
        m_s.disconnectFromHost();
        m_nb = n;
        return ms;
    }
    int nombre() const { return m_nb; }

private:
    QTcpSocket m_s;
    QByteArray m_tampon;
    QByteArray m_derniere;
    int m_nb = 0;

    bool lireJusqua(const QByteArray& fin, qsizetype depuis = 0) {
        qsizetype k;
        while ((k = m_tampon.indexOf(fin, depuis)) < 0) {
            if (!m_s.waitForReadyRead(10000)) return false;
            m_tampon += m_s.readAll();
        }
        m_derniere = m_tampon.left(k);
        m_tampon.remove(0, k + fin.size());
        return true;
    }
    bool ligne() { return lireJusqua("\r\n") && m_derniere.startsWith("+OK"); }
    bool commande(const QByteArray& c, bool multi = false) {
        m_s.write(c + "\r\n");
        if (!multi) return ligne();
        // The status line, then the data up to the lone dot (searched from the status line's end,
        // so an empty answer's dot counts).
        if (!lireJusqua("\r\n", 0)) return false;
        if (!m_derniere.startsWith("+OK")) return false;
        m_tampon.prepend("\r\n");
        return lireJusqua("\r\n.\r\n");
    }
};

struct FigReleve {
    double murMs = 0;
    double sommeilsMs = 0;   // the worker's
    double pausesMs = 0;     // the socket events' paced steps
    double finMs = 0;        // the end-of-run timer's period
    double sequentielMs = 0; // the plain client
    double rythmeMs = 0;     // the plain client paced as the fetch
    int lignes = 0;
    double attentesMs() const { return sommeilsMs + pausesMs + finMs; }
};

// The fetch's sleep before each TOP with the pause slider at 0.
constexpr int kPasReleveMs = 60;

std::optional<FigReleve> mesurerReleve(App& app, int messages) {
    test::Dovecot serveur;
    if (const QString r = test::Dovecot::missingReason(); !r.isEmpty()) {
        std::fprintf(stderr, "fetch: %s\n", qPrintable(r));
        return std::nullopt;
    }
    if (!serveur.start()) {
        std::fprintf(stderr, "fetch: Dovecot did not start: %s\n", qPrintable(serveur.error()));
        return std::nullopt;
    }
    const QString user = QString::fromLatin1(test::Dovecot::kAlice);
    serveur.clear(user);
    for (int i = 1; i <= messages; ++i)
        serveur.addMessage(user, message(i));
    const QByteArray pass = serveur.password(user).toUtf8();
    constexpr int kLignes = 20;

    // A first session has the server index its new mail, which no measured session should pay for.
    std::vector<double> sequentiel;
    for (int k = 0; k < 4; ++k) {
        ClientSequentiel c;
        const std::optional<double> ms =
            c.session(serveur.host(), serveur.pop3Port(), user.toUtf8(), pass, kLignes);
        if (!ms || c.nombre() != messages) {
            std::fprintf(stderr, "fetch: the sequential client failed (%d messages)\n", c.nombre());
            return std::nullopt;
        }
        if (k > 0) sequentiel.push_back(*ms);
    }

    WinMain& win = w();
    win.State.Liste.clear();
    AccountRecord a;
    a.UserCpte = QStringLiteral("Banc");
    a.ServerPOP = serveur.host();
    a.PortIn = serveur.pop3Port();
    a.UserNameIn = user;
    a.UserPassIn = QString::fromUtf8(pass);
    const int indice = win.State.Comptes.append(a);
    win.EditFieldNbLignCharg->setText(QString::number(kLignes));
    if (app.ValSlidPause() != 0) std::fprintf(stderr, "fetch: the pause slider is not at 0\n");

    win.ThreadRelMess.remettreSommeils();
    win.Session->remettrePausesEvenements();
    QElapsedTimer t;
    t.start();
    win.BevBtnRelAct(indice + 3, false); // this account only
    const bool fini = attendre(
        [&] { return !win.State.BtnReleverMessOn && !win.ThreadRelMess.isRunning() && Fncts::DrapMenu; },
        30 * 60 * 1000);
    FigReleve f;
    f.murMs = double(t.nsecsElapsed()) / 1e6;
    f.sommeilsMs = double(win.ThreadRelMess.sommeilsDemandesMs());
    f.pausesMs = double(win.Session->pausesEvenementsMs());
    f.finMs = double(win.TimerFinRelMess.interval());
    f.lignes = win.State.Liste.rowCount();
    const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
    if (!fini || f.lignes != messages || !boites.isEmpty()) {
        std::fprintf(stderr, "fetch: the run %s with %d of %d messages listed and %d dialogs%s%s\n",
                     fini ? "ended" : "did not end", f.lignes, messages, int(boites.size()),
                     boites.isEmpty() ? "" : ": ",
                     boites.isEmpty() ? "" : qPrintable(boites[0].message.message + boites[0].text));
        return std::nullopt;
    }

    for (int k = 0; k < 3; ++k) {
        ClientSequentiel c;
        if (const auto ms = c.session(serveur.host(), serveur.pop3Port(), user.toUtf8(), pass, kLignes))
            sequentiel.push_back(*ms);
    }
    std::sort(sequentiel.begin(), sequentiel.end());
    f.sequentielMs = sequentiel[sequentiel.size() / 2];
    ClientSequentiel rythme;
    // Its sleeps end as precisely as the fetch's timer does, not up to the default 50 µs late.
    const int marge = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, 1, 0, 0, 0);
    const std::optional<double> ms =
        rythme.session(serveur.host(), serveur.pop3Port(), user.toUtf8(), pass, kLignes, kPasReleveMs);
    if (marge > 0) prctl(PR_SET_TIMERSLACK, marge, 0, 0, 0);
    if (!ms || rythme.nombre() != messages) {
        std::fprintf(stderr, "fetch: the paced client failed (%d messages)\n", rythme.nombre());
        return std::nullopt;
    }
    f.rythmeMs = *ms;
    win.State.Comptes.remove(indice);
    win.State.Liste.clear();
    return f;
}

// ---------------------------------------------------------------- 2. list

// The run body while the rows come: it waits as the fetch worker does between two answers.
QCoro::Task<> corpsEnAttente(platform::CoopThread& thread, const bool& fini) {
    while (!fini)
        co_await thread.Sleep(20);
}

struct FigListe {
    double ajoutMs = 0; // the longest stall while the rows came
    double finMs = 0;   // at the run's end (the sort)
    double debutMs = 0; // at the next run's start (the list emptied)
    double totalMs = 0; // time to list every row
};

std::optional<FigListe> mesurerListe(App& app, int lignes) {
    WinMain& win = w();
    AccountRecord a;
    a.UserCpte = QStringLiteral("Liste");
    a.UserEmail = QStringLiteral("me@example.com");
    win.State.Comptes.append(a);
    const quint64 compte = win.State.Comptes[win.State.Comptes.size() - 1].Id;
    win.State.MotsBloquer << QStringLiteral("offer");
    win.State.MotsPasser << QStringLiteral("réunion");
    // The saved sort the run's end applies: a text column, the dearest to sort.
    win.State.LBmessSortCol = ColDe;
    win.State.LBmessSortDirAsc = true;

    std::vector<QByteArray> tops;
    tops.reserve(size_t(lignes));
    for (int i = 1; i <= lignes; ++i) {
        // The server's TOP answer: the headers and the first 20 body lines.
        const QByteArray m = message(i);
        const qsizetype vide = m.indexOf("\r\n\r\n");
        qsizetype fin = vide + 4;
        for (int l = 0; l < 20 && fin > 0 && fin < m.size(); ++l)
            fin = m.indexOf("\r\n", fin) + 2;
        tops.push_back(m.left(fin > 0 ? fin : m.size()));
    }

    bool fini = false;
    win.Runs.RelMessTsCptes = [&]() -> QCoro::Task<> { return corpsEnAttente(win.ThreadRelMess, fini); };
    test::Sonde sonde;
    FigListe f;

    sonde.demarrer();
    win.BevBtnRelAct(1, false);
    QElapsedTimer total;
    total.start();
    int suivant = 0;
    QTimer source;
    source.setInterval(0);
    const fetch::ContexteMessage ctx{app.EncodagesFichiers(), app.TableCodes(), win.State};
    QObject::connect(&source, &QTimer::timeout, [&] {
        // One TOP answer per turn, as the socket hands them.
        if (suivant >= lignes) return;
        const int n = suivant + 1;
        MessageRecord r = fetch::CreerTabEmail(tops[size_t(suivant)], n, compte, 20, ctx);
        const int row = fetch::ListerMessage(win.State, std::move(r), filter::Vue::Aucune, false);
        if (row >= 0) win.State.Liste.setUidl(row, QStringLiteral("uid-") + QString::number(n));
        ++suivant;
    });
    source.start();
    const bool listees = attendre([&] { return suivant >= lignes; }, 30 * 60 * 1000);
    source.stop();
    f.totalMs = double(total.nsecsElapsed()) / 1e6;
    f.ajoutMs = sonde.arreter();
    if (!listees || win.State.Liste.rowCount() != lignes) {
        std::fprintf(stderr, "list: %d of %d rows listed\n", win.State.Liste.rowCount(), lignes);
        return std::nullopt;
    }

    sonde.demarrer();
    fini = true;
    const bool finie = attendre([&] { return !win.State.BtnReleverMessOn && Fncts::DrapMenu; }, 60000);
    // A few turns more, so the repaint that follows the sort counts.
    attendre([] { return false; }, 200);
    f.finMs = sonde.arreter();
    if (!finie) {
        std::fprintf(stderr, "list: the run did not end\n");
        return std::nullopt;
    }

    fini = true; // the next run's body ends at once
    sonde.demarrer();
    win.BevBtnRelAct(1, false);
    attendre([&] { return !win.State.BtnReleverMessOn && Fncts::DrapMenu; }, 60000);
    attendre([] { return false; }, 200);
    f.debutMs = sonde.arreter();
    platform::Dialogs::takeRecords();
    return f;
}

int entier(const QStringList& args, const QString& nom, int defaut) {
    const qsizetype i = args.indexOf(nom);
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : defaut;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    qapp.setAttribute(Qt::AA_Use96Dpi, true);
    const QStringList args = QCoreApplication::arguments();
    if (!bench::argumentsConnus(args, {QStringLiteral("--messages"), QStringLiteral("--rows")},
                                {QStringLiteral("fetch"), QStringLiteral("list")}))
        return bench::kNePeutTourner;
    const bool toutes = !args.contains(QStringLiteral("fetch")) && !args.contains(QStringLiteral("list"));
    const int messages = entier(args, QStringLiteral("--messages"), 2000);
    const int lignes = entier(args, QStringLiteral("--rows"), 10000);

    test::setUp();
    QTemporaryDir home;
    test::useScratchFolders(home.path());
    std::unique_ptr<App> app = Demarrer();
    // A fresh home is a first run: its about box and preferences window are left unchanged.
    if (!test::waitForStartupEnd(10000)) {
        std::fprintf(stderr, "the program did not start\n");
        return 2;
    }
    platform::Dialogs::takeRecords();

    int statut = 0;
    if (toutes || args.contains(QStringLiteral("fetch"))) {
        const std::optional<FigReleve> f = mesurerReleve(*app, messages);
        if (!f) {
            statut = 2;
        } else {
            const int n = std::max(1, f->lignes);
            const double surcout = (f->murMs - f->attentesMs() - f->rythmeMs) / n;
            const double surcoutSeq = (f->murMs - f->attentesMs() - f->sequentielMs) / n;
            std::printf(
                "fetch of %d messages: wall %.0f ms; waits asked %.0f ms (worker's sleeps %.0f, paced socket "
                "steps %.0f, end-of-run timer %.0f)\n"
                "  plain client: sequential %.0f ms (%.3f ms a message), paced as the fetch %.0f ms (%.3f ms "
                "a "
                "message)\n"
                "  engine's own cost against the paced client %.3f ms a message (bound %.2f): %s\n"
                "  against the sequential client %.3f ms a message; ratio wall / (sleeps + sequential) = "
                "%.4f\n",
                f->lignes, f->murMs, f->attentesMs(), f->sommeilsMs, f->pausesMs, f->finMs, f->sequentielMs,
                f->sequentielMs / n, f->rythmeMs, f->rythmeMs / n, surcout, kSurcoutMaxMs,
                surcout <= kSurcoutMaxMs ? "within" : "OVER", surcoutSeq,
                f->murMs / (f->sommeilsMs + f->sequentielMs));
            if (surcout > kSurcoutMaxMs) statut = 1;
        }
    }
    if (toutes || args.contains(QStringLiteral("list"))) {
        const std::optional<FigListe> f = mesurerListe(*app, lignes);
        if (!f) {
            statut = 2;
        } else {
            const double pire = std::max({f->ajoutMs, f->finMs, f->debutMs});
            std::printf(
                "listing %d messages (%.0f ms in all): longest stall %.1f ms while listing, "
                "%.1f ms at the run's end (sort), %.1f ms at the next run's start; bound %.0f ms: %s\n",
                lignes, f->totalMs, f->ajoutMs, f->finMs, f->debutMs, kBlocageMaxMs,
                pire <= kBlocageMaxMs ? "within" : "OVER");
            if (pire > kBlocageMaxMs && statut == 0) statut = 1;
        }
    }
    std::fflush(stdout);
    Terminer(app);
    return statut;
}
