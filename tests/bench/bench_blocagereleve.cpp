// The fetch's hold on the window: a timing, not a test, so CTest and CI never run it.
//
// A mailbox of hostile or long spam is fetched from a scripted server that runs on a thread of its own and
// answers through the loopback (ServeurPop3Fil.h), by the real program: the main window (offscreen, so
// its list and source view lay out and paint), run control, the fetch worker, the POP3 client over its
// real socket, pause slider at 0; each message is made into its record, judged, listed, shown and painted
// as a fetch does it. Meanwhile a 1 ms probe (support/Sonde.h) times each stall of the interface thread:
// the wall time between two turns of its event loop and the thread's own running time within it. The
// steps the program names (platform::EtapeTracee) say where that time went; the events the loop handles
// are named here too (a paint, a timer, a socket's bytes, the program's own deferred job), so that work no
// step names is still told by the event it ran in. Cases:
//   sujet_3_Mo: a 3 MB subject of encoded words, folded;
//   a_3_Mo: a To of 60,000 encoded names (3 MB), the recipient check on (the account's address last);
//   corps_2000_lignes: 2,000 body lines asked and read, no Message-ID;
// then, from the table Blocages.h shares with the purge's benchmark, one field a stranger writes a case, at
// 3 MB ("_3_Mo") and as large as the TOP answer's byte bound lets it be ("_16_Mio", the answer just under
// platform::Pop3Socket::kReponseMax), three spam a mailbox, 20 lines read:
//   message_id_*: " (" over and over, unclosed comments on one line; message_id_chevron_*: "<" then "(";
//   de_*: a display name of encoded words; a_16_Mio and cc_*: names and addresses as a_3_Mo's, the
//     recipient check on (the account's address last; none in the To of a cc case);
//   sujet_16_Mio: sujet_3_Mo's words; date_*: a date, then comments, its zone last;
//   content_type_*: parameters of 1,000 bytes after the charset;
//   lignes_entete_170000 (8 MB) and lignes_entete_16_Mio: short header lines of 48 bytes;
//   corps_lignes_longues_*: the 20 body lines read, all long but the first.
// Figures, over five fetches of each case: the longest stall of all and the median of each fetch's longest
// (wall time), the thread's running time within that longest stall, the longest running time of any stall
// and the named step that ran most of it, the wall time a message, and the load (1-minute average) at the
// end of the fetches. Bounds, in every case: 15 ms of running time in any stall, on the median of the five
// fetches (each fetch's longest); 50 ms for the longest stall's wall time while the load is under 1
// (above, it is shown, not judged: a busy machine stretches it). Cases named as arguments run alone.
//
// Run it by hand from a release build (a sanitizer build's timings mean nothing):
//     cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//     cmake --build build/rel --target bench_blocagereleve
//     QT_QPA_PLATFORM=offscreen build/rel/tests/bench_blocagereleve [case...]
// Exit status: 0 when the bounds hold, 1 when one is over, 2 when it could not run.

#include "../../bench/arguments.h"
#include "Blocages.h"
#include "ServeurPop3Fil.h"
#include "support/BancReleve.h"
#include "support/Sonde.h"
#include "support/TestSupport.h"

#include "app/App.h"
#include "app/Startup.h"
#include "fetch/EnregistrementMessage.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/EmailMessage.h"
#include "platform/Trace.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <optional>

using namespace qm;

namespace {

using namespace test::blocages;

// The application, each event it hands out on the interface thread named as a step while the probe
// listens.
class AppliNommee : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* o, QEvent* e) override {
        if (!platform::g_ecouteEtapes || QThread::currentThread() != thread())
            return QApplication::notify(o, e);
        const platform::EtapeTracee etape(nom(e->type()));
        return QApplication::notify(o, e);
    }

private:
    static const char* nom(QEvent::Type t) {
        switch (t) {
        case QEvent::Paint:
            return "event: a paint";
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
            return "event: a window's update (painting)";
        case QEvent::LayoutRequest:
            return "event: a layout";
        case QEvent::Timer:
            return "event: a timer";
        case QEvent::SockAct:
            return "event: a socket's bytes";
        case QEvent::MetaCall:
            return "event: a queued call";
        case QEvent::DeferredDelete:
            return "event: a deferred delete";
        default:
            return t >= QEvent::User ? "event: the program's own (a deferred job)" : "event: another";
        }
    }
};

struct Cas {
    const char* nom;
    int messages;
    QString lignes; // the line-count field
    std::function<QByteArray(int)> texte;
    bool verifDest = false; // the recipient check
};

// Its own cases, then one a field a stranger writes (Blocages.h).
QList<Cas> lesCas() {
    QList<Cas> cas = {
        {"sujet_3_Mo", 3, QStringLiteral("20"),
         [](int no) { return lettre(no, sujetTroisMo(no), true, "Viagra\r\n" + lignesNumerotees(30)); }},
        {"a_3_Mo", 3, QStringLiteral("20"),
         [](int no) {
             return lettre(no, objet(no), true, "Viagra\r\n" + lignesNumerotees(30), aTroisMo(false));
         },
         true},
        {"corps_2000_lignes", 5, QStringLiteral("2000"),
         [](int no) { return lettre(no, objet(no), false, "Viagra\r\n" + lignesNumerotees(2500)); }},
    };
    for (const CasChamp& c : kCasChamps)
        cas.append({c.nom, 3, QString::number(kLignesChamp), [&c](int no) { return texteChamp(c, no); },
                    c.verifDest});
    return cas;
}

WinMain& w() {
    return WinMain::instance();
}

void tourner(int ms) {
    test::attendre([] { return false; }, ms);
}

bool runFini() {
    return !w().State.BtnReleverMessOn && !w().ThreadRelMess.isRunning() && Fncts::DrapMenu;
}

// One fetch of the mailbox textes, measured; nothing when it did not list every message.
std::optional<Tour> tour(const QList<QByteArray>& textes, const QString& lignes, bool verifDest,
                         const char* nom) {
    test::ServeurPop3Fil s(textes, true);
    if (s.port() == 0) {
        std::fprintf(stderr, "bench_blocagereleve: %s: the server did not listen\n", nom);
        return std::nullopt;
    }
    WinMain& win = w();
    win.State.Liste.clear();
    AccountRecord a;
    a.UserCpte = QStringLiteral("Banc");
    a.ServerPOP = QStringLiteral("127.0.0.1");
    a.PortIn = s.port();
    a.UserNameIn = QStringLiteral("u");
    a.UserPassIn = QStringLiteral("p");
    a.UserEmail = QStringLiteral("me@example.com");
    const int indice = win.State.Comptes.append(a);
    win.EditFieldNbLignCharg->setText(lignes);
    win.CheckBoxVerifDest->setChecked(verifDest);
    // What the last fetch left is freed before this one is watched.
    tourner(100);

    test::Sonde sonde;
    QElapsedTimer t;
    t.start();
    sonde.demarrer();
    win.BevBtnRelAct(indice + 3, false); // this account only
    const int messages = int(textes.size());
    const bool fini = test::attendre(runFini, 600000) &&
                      test::attendre([&] { return win.State.Liste.rowCount() >= messages; }, 60000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // A few turns more: the paint that follows the run's end counts.
    tourner(200);
    sonde.arreter();
    const int listes = win.State.Liste.rowCount();
    // Each record holds what was asked of its message: all the lines read were read.
    qint64 attendu = 0, tenu = 0;
    for (const QByteArray& texte : textes)
        attendu += fetch::couperCorps(texte, fetch::LignesTop(lignes.toInt())).size();
    for (int row = 0; row < listes; ++row)
        if (const MessageRecord* r = win.State.Liste.record(row); r && r->EmailNo)
            tenu += r->EmailNo->rawBytes().size();
    const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
    win.State.Comptes.remove(indice);
    win.State.Liste.clear();
    tourner(100);
    if (!fini || listes != messages || !boites.isEmpty()) {
        std::fprintf(
            stderr,
            "bench_blocagereleve: %s: the fetch %s with %d of %d messages listed and %d dialogs%s%s\n", nom,
            fini ? "ended" : "did not end", listes, messages, int(boites.size()),
            boites.isEmpty() ? "" : ": ",
            boites.isEmpty() ? "" : qPrintable(boites[0].message.message + boites[0].text));
        return std::nullopt;
    }
    if (tenu != attendu) {
        std::fprintf(stderr, "bench_blocagereleve: %s: the records hold %lld bytes of the %lld asked\n", nom,
                     (long long)tenu, (long long)attendu);
        return std::nullopt;
    }
    return Tour{true, sonde.plusLong(), sonde.plusActif(), ms / messages};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    AppliNommee qapp(argc, argv);
    qapp.setAttribute(Qt::AA_Use96Dpi, true);
    const QList<Cas> kCas = lesCas();
    QStringList noms;
    for (const Cas& c : kCas)
        noms << QString::fromLatin1(c.nom);
    const QStringList args = QCoreApplication::arguments();
    if (!bench::argumentsConnus(args, {}, noms)) return bench::kNePeutTourner;
    const QStringList choisis = args.mid(1);

    test::setUp();
    QTemporaryDir home;
    test::useScratchFolders(home.path());
    std::unique_ptr<App> app = Demarrer();
    // A fresh home is a first run: its about box and preferences window are left unchanged.
    if (!test::waitForStartupEnd(10000)) {
        std::fprintf(stderr, "bench_blocagereleve: the program did not start\n");
        return bench::kNePeutTourner;
    }
    platform::Dialogs::takeRecords();
    Fncts::DefAppEncod = "UTF-8";
    WinMain& win = w();
    win.State.MotsBloquer << QStringLiteral("viagra");
    win.show();
    if (app->ValSlidPause() != 0) std::fprintf(stderr, "bench_blocagereleve: the pause slider is not at 0\n");

    // A first fetch of ordinary mail makes what is made once (the fetch-details window, fonts, the matcher).
    {
        QList<QByteArray> ordinaires;
        for (int no = 1; no <= 3; ++no)
            ordinaires << lettre(no, objet(no), true, "Viagra\r\n" + lignesNumerotees(30));
        if (!tour(ordinaires, QStringLiteral("20"), false, "first fetch")) {
            Terminer(app);
            return bench::kNePeutTourner;
        }
    }

    int statut = 0;
    std::printf(
        "the window's stalls during a fetch, over %d fetches: the longest in wall time (ms, max / median) "
        "and the thread's running time within it; the longest running time of any stall (ms, median "
        "/ max; bound %.0f on the median) and the step that ran most of it; wall ms a message "
        "(median); load. Wall bound %.0f ms under a load of %.0f.\n",
        kTours, kBorneActiviteMs, kBorneMurMs, kChargeJugee);
    std::fflush(stdout);
    for (const Cas& c : kCas) {
        if (!choisis.isEmpty() && !choisis.contains(QString::fromLatin1(c.nom))) continue;
        QList<QByteArray> textes;
        for (int no = 1; no <= c.messages; ++no)
            textes << c.texte(no);
        QList<Tour> tours;
        double chargeMax = 0;
        for (int k = 0; k < kTours && statut != bench::kNePeutTourner; ++k) {
            const std::optional<Tour> r = tour(textes, c.lignes, c.verifDest, c.nom);
            if (!r)
                statut = bench::kNePeutTourner;
            else
                tours << *r;
            chargeMax = std::max(chargeMax, charge());
        }
        if (statut == bench::kNePeutTourner) break;
        if (!resumer(c.nom, tours, chargeMax, "ms/message")) statut = 1;
    }
    Terminer(app);
    return statut;
}
