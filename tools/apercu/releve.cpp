// Developer preview of a real fetch: starts the local test Dovecot with a small mixed mailbox, points the
// program's first account at it (POP3 over TLS, the test CA trusted) and presses "Relever" once start-up
// is done (with --purger, then purges the spam and opens the history; with --hostile, one message has a
// subject of a megabyte). With --ids-illisibles the same mailbox is served instead by the scripted server,
// whose id list holds a line without an id; with --mailutils, by a private GNU Mailutils pop3d (plain POP3),
// which writes its own lines into each message when the fetch's session ends; --x-uidl-repete adds to two
// of the spam the same X-UIDL line, which such a server takes as their id, so that its id list repeats and
// the account is fetched and purged as one without ids. --champs-longs adds, between plain messages, spam
// whose header fields run to megabytes (Message-IDs of unclosed comments, a subject folded over a hundred
// thousand lines, a flood of Received lines, long names and address lists, a commented date) and one with
// long body lines. --quitter makes the run unattended: the first run's windows and any message box are
// answered (each box told on stderr), and the program quits once the runs asked are over. Each run's start
// and end are written to stdout as "PHASE <fetch|purge> <start|end> <seconds>" on the monotonic clock, for
// tools/fenetre-reelle. Settings go to the usual preferences folder, so run it with a scratch HOME.
#include "support/Dovecot.h"
#include "support/Mailutils.h"
#include "support/ServeurPop3Fautif.h"

#include "about/WinInfos.h"
#include "app/App.h"
#include "app/Startup.h"
#include "filter/WordLists.h"
#include "mainwin/WinMain.h"
#include "platform/Pop3Socket.h"
#include "prefs/WinPrefs.h"
#include "util/fncts_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <ctime>

using namespace qm;

namespace {

QByteArray courrier(const QByteArray& de, const QByteArray& a, const QByteArray& objet,
                    const QByteArray& corps, int jour) {
    return "From: " + de + "\r\nTo: " + a + "\r\nSubject: " + objet +
           "\r\nDate: " + QByteArray::number(jour) + " Dec 2026 09:1" + QByteArray::number(jour % 10) +
           ":00 +0100\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n\r\n" +
           corps + "\r\n";
}

QByteArray avecPieceJointe() {
    return "From: Dupont <dupont@example.com>\r\nTo: alice@example.org\r\nSubject: Facture 2026-118\r\n"
           "Date: 9 Dec 2026 11:00:00 +0100\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\n"
           "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: "
           "quoted-printable\r\n\r\n"
           "Veuillez trouver la facture jointe, r=E9gl=E9e =E0 30 jours.\r\n--b1\r\n"
           "Content-Type: application/pdf; name=\"facture.pdf\"\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; "
           "filename=\"facture.pdf\"\r\n\r\nJVBERi0xLjQKJcfsj6IK\r\n--b1--\r\n";
}

// A stranger's spam addressed to alice, the block word in its body. Fields not given take a short value;
// "autres" goes first, as relays write their lines on top.
struct Pourriel {
    QByteArray de = "Offres <offres@spam.example>";
    QByteArray a = "alice@example.org";
    QByteArray objet = "Offre du jour";
    QByteArray date = "8 Dec 2026 09:18:00 +0100";
    QByteArray autres = {};
    QByteArray corps = "Commandez vos pills ici.";
};

QByteArray pourriel(const Pourriel& p) {
    QByteArray m;
    m.reserve(p.de.size() + p.a.size() + p.objet.size() + p.date.size() + p.autres.size() + p.corps.size() +
              512);
    m += p.autres;
    m += "From: " + p.de + "\r\nTo: " + p.a + "\r\nSubject: " + p.objet + "\r\nDate: " + p.date +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: 8bit\r\n\r\n";
    m += p.corps;
    m += "\r\n";
    return m;
}

// The hostile ones, each well under the client's 16 MiB bound on a TOP answer.
QList<QByteArray> champsLongs() {
    constexpr int kMo = 1000 * 1000;
    const QByteArray mot = "=?utf-8?B?Y2Fmw6kgY3LDqG1l?=";
    QList<QByteArray> out;
    // Message-IDs of unclosed comments: the reader must not go back over them for each one.
    out.append(pourriel({.autres = "Message-ID:" + QByteArray(" (").repeated(3 * kMo / 2) + "\r\n"}));
    out.append(pourriel({.autres = "Message-ID: <" + QByteArray(12 * kMo, '(') + "\r\n"}));
    out.append(pourriel({.autres = "Message-ID:" + QByteArray(" (").repeated(6 * kMo) + "\r\n"}));
    // A subject of encoded words over 133,000 lines, 8 MB.
    QByteArray objet = mot + ' ' + mot;
    objet.reserve(8 * kMo + 64);
    for (int i = 1; i < 133334; ++i)
        objet += "\r\n " + mot + ' ' + mot;
    out.append(pourriel({.objet = objet}));
    // 170,000 Received lines, about 8 MB.
    QByteArray recus;
    recus.reserve(8 * kMo);
    for (int i = 0; i < 170000; ++i)
        recus +=
            "Received: from r" + QByteArray::number(i).rightJustified(6, '0') + ".example by mx.example\r\n";
    out.append(pourriel({.autres = recus}));
    // A display name of 3 MB.
    out.append(pourriel({.de = QByteArray("Offre ").repeated(kMo / 2) + "<offres@spam.example>"}));
    // 3 MB of strangers, folded, the account's address last.
    QByteArray a;
    a.reserve(3 * kMo + 64);
    for (int i = 0; i < 120000; ++i)
        a += "client" + QByteArray::number(i).rightJustified(6, '0') + "@spam.example," +
             (i % 4 == 3 ? "\r\n " : " ");
    out.append(pourriel({.a = a + "alice@example.org"}));
    // A date and 3 MB of folded comments.
    out.append(pourriel(
        {.date = "8 Dec 2026 09:18:00 +0100" + QByteArray("\r\n (relais intermediaire)").repeated(120000)}));
    // 2 MB of body in the 20 lines a TOP asks, the block word at the end of the tenth.
    QByteArray corps;
    for (int i = 0; i < 20; ++i)
        corps += QByteArray("Offre speciale ").repeated(6666) + (i == 9 ? "pills" : "") + "\r\n";
    corps.chop(2);
    out.append(pourriel({.corps = corps}));
    return out;
}

// Each press is queued: the box it opens next then waits in a loop where the answering timer fires again.
void presser(QAbstractButton* bouton) {
    QTimer::singleShot(0, bouton, &QAbstractButton::click);
}

// An unattended run stops at nothing: the first run's about box and preferences window are left
// unchanged, and a message box is answered with its action button (else its first), its text written on
// stderr so that the run's output tells it came.
void repondreSeul() {
    if (about::WinInfos::exists() && about::WinInfos::instance().isVisible())
        presser(about::WinInfos::instance().BoutonOk);
    if (prefs::WinPrefs::exists() && prefs::WinPrefs::instance().isVisible())
        presser(prefs::WinPrefs::instance().PushButtonOk);
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
        auto* boite = qobject_cast<QMessageBox*>(fenetre);
        if (boite == nullptr || !boite->isVisible() || boite->buttons().isEmpty()) continue;
        QAbstractButton* bouton = boite->buttons().constFirst();
        for (QAbstractButton* b : boite->buttons())
            if (boite->buttonRole(b) == QMessageBox::AcceptRole) bouton = b;
        std::fprintf(stderr, "BOITE %s | %s -> %s\n", qPrintable(boite->text()),
                     qPrintable(boite->informativeText()), qPrintable(bouton->text()));
        presser(bouton);
        return;
    }
}

// A phase mark on the monotonic clock, the one perf stamps its events with (-k CLOCK_MONOTONIC).
void marquer(const char* phase, const char* bord) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::printf("PHASE %s %s %lld.%09ld\n", phase, bord, static_cast<long long>(t.tv_sec), t.tv_nsec);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    test::Dovecot serveur;
    if (!serveur.start()) {
        std::fprintf(stderr, "Dovecot did not start: %s\n", qPrintable(serveur.error()));
        return 1;
    }
    const QString moi = QStringLiteral("alice@example.org");
    QList<QByteArray> boite{
        courrier("Claire <claire@example.org>", "alice@example.org", "Re: devis",
                 "Merci, je valide le devis.", 1),
        courrier("Promo <deals@cheap-pills.example>", "alice@example.org", "CHEAP PILLS -80%",
                 "Free shipping today only.", 2),
        courrier("Bob <bob@example.net>", "alice@example.org",
                 "=?UTF-8?B?UGhvdG9zIGRlcyB2YWNhbmNlcyDimIA=?=", "Voici les photos promises.", 3),
        courrier("Lottery <win@lotto.example>", "alice@example.org",
                 "=?iso-8859-1?Q?Vous_avez_gagn=E9_!?=", "You are a WINNER, claim your prize.", 4),
        courrier("Newsletter <news@shop.example>", "someone-else@example.com", "Nos offres de Noel",
                 "Decouvrez nos offres.", 5),
        courrier("Banque <noreply@bank.example>", "alice@example.org", "Votre relevé de novembre",
                 "Votre relevé est disponible.", 6),
        avecPieceJointe(),
    };
    // With --hostile, a stranger's message with a subject of a megabyte, the block word at its end.
    if (QCoreApplication::arguments().contains(QStringLiteral("--hostile")))
        boite.append(courrier("Offres <offres@spam.example>", "alice@example.org",
                              QByteArray("Offre speciale ").repeated(70000) + "pills", "Cliquez ici.", 7));
    if (QCoreApplication::arguments().contains(QStringLiteral("--champs-longs"))) {
        int jour = 10;
        for (const QByteArray& m : champsLongs()) {
            boite.append(m);
            boite.append(jour % 2 == 0
                             ? courrier("Claire <claire@example.org>", "alice@example.org",
                                        "Note " + QByteArray::number(jour), "Rien de neuf.", jour)
                             : courrier("Paul <paul@example.net>", "alice@example.org",
                                        "Question " + QByteArray::number(jour), "Tu es libre ?", jour));
            ++jour;
        }
    }
    if (QCoreApplication::arguments().contains(QStringLiteral("--x-uidl-repete")))
        for (const int i : {1, 3})
            boite[i].replace("\r\nSubject: ", "\r\nX-UIDL: promo-2026\r\nSubject: ");
    for (const QByteArray& m : boite)
        serveur.addMessage(QString::fromLatin1(test::Dovecot::kAlice), m);
    platform::Pop3FluxSsl::setCaCertificatesForTests({serveur.caCertificate()});
    // Every session then reaches the scripted server, not Dovecot.
    std::unique_ptr<test::ServeurPop3Fautif> script;
    if (QCoreApplication::arguments().contains(QStringLiteral("--ids-illisibles"))) {
        script = std::make_unique<test::ServeurPop3Fautif>(0);
        for (const QByteArray& m : boite)
            script->ajouterTexte(m);
        script->ligneAjoutee = "9";
        script->pieger(test::ServeurPop3Fautif::Etape::Uidl, test::ServeurPop3Fautif::Faute::LigneAjoutee);
    }
    // Or by an mbox server.
    std::unique_ptr<test::Mailutils> mbox;
    if (QCoreApplication::arguments().contains(QStringLiteral("--mailutils"))) {
        mbox = std::make_unique<test::Mailutils>();
        if (!mbox->start()) {
            std::fprintf(stderr, "pop3d did not start: %s\n", qPrintable(mbox->error()));
            return 1;
        }
        for (const QByteArray& m : boite)
            mbox->addMessage(QString::fromLatin1(test::Mailutils::kAlice), m);
    }

    std::unique_ptr<App> app = Demarrer();
    WinMain& w = WinMain::instance();
    if (w.State.Comptes.size() > 0) {
        AccountRecord& a = w.State.Comptes[0];
        a.UserCpte = QStringLiteral("Alice");
        a.UserEmail = moi;
        a.ServerPOP = serveur.host();
        a.PortIn = serveur.pop3sPort();
        // The scripted server speaks in the clear.
        a.SecureSLin = !script;
        a.UserNameIn = QString::fromLatin1(test::Dovecot::kAlice);
        a.UserPassIn = serveur.password(a.UserNameIn);
        if (mbox) {
            a.ServerPOP = mbox->host();
            a.PortIn = mbox->pop3Port();
            a.SecureSLin = false;
            a.UserNameIn = QString::fromLatin1(test::Mailutils::kAlice);
            a.UserPassIn = mbox->password(a.UserNameIn);
        }
    }
    // With --purger, the spam found is then purged and the history window opened (not when quitting).
    const bool purger = QCoreApplication::arguments().contains(QStringLiteral("--purger"));
    const bool quitter = QCoreApplication::arguments().contains(QStringLiteral("--quitter"));
    // Outside the mark's tick, as the menu command would come.
    const auto quitterPlusTard = [&] { QTimer::singleShot(0, app.get(), [&] { app->QuitterAppli(); }); };
    // Its own timer, so that a box opened by a press of the other one is answered too.
    QTimer repondeur;
    repondeur.setInterval(200);
    QObject::connect(&repondeur, &QTimer::timeout, &repondeur, repondreSeul);
    if (quitter) repondeur.start();
    int etape = 0;
    QTimer relever;
    relever.setInterval(200);
    QObject::connect(&relever, &QTimer::timeout, &relever, [&] {
        if (!Fncts::AinitProg || !Fncts::DrapMenu) return;
        if (etape == 1) {
            ++etape;
            marquer("fetch", "end");
            if (purger) {
                marquer("purge", "start");
                w.PushButtPurger->click();
            } else if (quitter) {
                relever.stop();
                quitterPlusTard();
            }
            return;
        }
        if (etape == 2) {
            relever.stop();
            if (purger) marquer("purge", "end");
            if (quitter)
                quitterPlusTard();
            else if (purger)
                w.SegButtAffLog->click();
            return;
        }
        ++etape;
        // Set once start-up has loaded the saved lists, which would replace them.
        filter::SetMotsPasser(w.State,
                              {QStringLiteral("claire@example.org"), QStringLiteral("bank.example")});
        filter::SetMotsBloquer(w.State, {QStringLiteral("pills"), QStringLiteral("winner")});
        w.AfficherMots();
        marquer("fetch", "start");
        w.PushButtRelever->click();
    });
    relever.start();
    const int rc = QApplication::exec();
    Terminer(app);
    // What the purge left, for an unattended run's output.
    if (quitter && !script && !mbox)
        std::fprintf(stderr, "SERVEUR %d messages left of %d\n",
                     serveur.messageCount(QString::fromLatin1(test::Dovecot::kAlice)), int(boite.size()));
    return rc;
}
