// Developer preview of a real fetch: starts the local test Dovecot with a small mixed mailbox, points the
// program's first account at it (POP3 over TLS, the test CA trusted) and presses "Relever" once start-up
// is done (with --purger, then purges the spam and opens the history; with --hostile, one message has a
// subject of a megabyte). With --ids-illisibles the same mailbox is served instead by the scripted server,
// whose id list holds a line without an id; with --mailutils, by a private GNU Mailutils pop3d (plain POP3),
// which writes its own lines into each message when the fetch's session ends; --x-uidl-repete adds to two
// of the spam the same X-UIDL line, which such a server takes as their id, so that its id list repeats and
// the account is fetched and purged as one without ids. Settings go to the usual
// preferences folder, so run it with a scratch HOME.
#include "support/Dovecot.h"
#include "support/Mailutils.h"
#include "support/ServeurPop3Fautif.h"

#include "app/App.h"
#include "app/Startup.h"
#include "filter/WordLists.h"
#include "mainwin/WinMain.h"
#include "platform/Pop3Socket.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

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
    // With --purger, the spam found is then purged and the history window opened.
    const bool purger = QCoreApplication::arguments().contains(QStringLiteral("--purger"));
    int etape = 0;
    QTimer relever;
    relever.setInterval(200);
    QObject::connect(&relever, &QTimer::timeout, &relever, [&] {
        if (!Fncts::AinitProg || !Fncts::DrapMenu) return;
        if (etape == 1) {
            ++etape;
            if (purger) w.PushButtPurger->click();
            return;
        }
        if (etape == 2) {
            relever.stop();
            if (purger) w.SegButtAffLog->click();
            return;
        }
        ++etape;
        // Set once start-up has loaded the saved lists, which would replace them.
        filter::SetMotsPasser(w.State,
                              {QStringLiteral("claire@example.org"), QStringLiteral("bank.example")});
        filter::SetMotsBloquer(w.State, {QStringLiteral("pills"), QStringLiteral("winner")});
        w.AfficherMots();
        w.PushButtRelever->click();
    });
    relever.start();
    const int rc = QApplication::exec();
    Terminer(app);
    return rc;
}
