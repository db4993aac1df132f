// Developer preview: the real program with its message list filled from a fixed set of messages, to look
// at the main window as a user sees it after a fetch (no server needed). Settings go to the usual
// preferences folder, so run it with a scratch HOME.
#include "app/App.h"
#include "app/Startup.h"
#include "filter/ListOps.h"
#include "filter/SpamTest.h"
#include "filter/WordLists.h"
#include "mainwin/WinMain.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

using namespace qm;

namespace {

struct Fiche {
    const char* de;
    const char* objet;
    const char* corps;
    TailleMessage taille;
    const char* pj; // names joined by ", "
    int jour;
};

const Fiche kFiches[] = {
    {"Alice Martin <alice@example.org>",
     "Réunion de lundi",
     "Bonjour, la réunion est déplacée à 10 h.",
     {4812, false},
     "",
     1},
    {"Promo <deals@cheap-pills.example>",
     "CHEAP PILLS viagra -80%",
     "Buy viagra now, free shipping!",
     {12345, true},
     "",
     2},
    {"Banque <noreply@bank.example>",
     "Votre relevé de novembre",
     "Votre relevé est disponible.",
     {58220, false},
     "releve.pdf",
     3},
    {"Bob <bob@example.net>",
     "Photos des vacances",
     "Voici les photos promises.",
     {1234567, true},
     "a.jpg, b.jpg, c.jpg",
     4},
    {"Lottery <win@lotto.example>",
     "You are a WINNER",
     "Claim your prize at https://lotto.example/claim",
     {3001, false},
     "",
     5},
    {"Claire <claire@example.org>", "Re: devis", "Merci pour le devis, je valide.", {2450, false}, "", 6},
    {"Newsletter <news@shop.example>", "Nos offres de Noël", "Découvrez nos offres.", {41000, false}, "", 7},
    {"Dupont <dupont@example.com>",
     "Facture 2026-118",
     "Veuillez trouver la facture jointe.",
     {120400, false},
     "facture.pdf",
     8},
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::unique_ptr<App> app = Demarrer();
    WinMain& w = WinMain::instance();
    if (w.State.Comptes.size() > 0) {
        const QString moi = w.State.Comptes[0].UserEmail;
        filter::SetMotsPasser(w.State,
                              {QStringLiteral("alice@example.org"), QStringLiteral("claire@example.org"),
                               QStringLiteral("bank.example")});
        filter::SetMotsBloquer(w.State, {QStringLiteral("viagra"), QStringLiteral("winner"),
                                         QStringLiteral("pills"), QStringLiteral("free shipping")});
        w.AfficherMots();
        for (const Fiche& f : kFiches) {
            MessageRecord r;
            r.CompteId = w.State.Comptes[0].Id;
            r.ID = int(w.State.Liste.rowCount()) + 1;
            r.De = QString::fromUtf8(f.de);
            r.Objet = QString::fromUtf8(f.objet);
            r.EmailPText = QString::fromUtf8(f.corps);
            r.EmailDestA = moi;
            r.EmailTaille = f.taille;
            r.EmailPJ = QString::fromUtf8(f.pj).split(QStringLiteral(", "), Qt::SkipEmptyParts);
            r.EmailDate = QDateTime(QDate(2026, 12, f.jour), QTime(8 + f.jour, 15));
            const int row = w.State.Liste.append(r);
            const std::optional<Verdict> v = filter::isSpam(w.State, row, filter::Vue::Aucune, true);
            w.State.Liste.setTest(row, v.value_or(Verdict::Inco));
            w.State.Liste.setDecision(row, v.value_or(Verdict::Inco));
        }
        w.State.Comptes.setMessageCount(0, w.State.NbTousMess());
        filter::CompterMessages(w.State, true);
        w.State.Liste.setSelected(1, true);
        w.ClicMessage(1, false, false);
        app->EnableMenuBoutons();
    }
    // --statut TEXT: once start-up is over, the status line of an automatic run's end, TEXT then the next
    // fetch's time, to look at how a long line is cut.
    const QStringList args = QApplication::arguments();
    const qsizetype statut = args.indexOf(QStringLiteral("--statut"));
    if (statut > 0 && statut + 1 < args.size()) {
        const QString texte = args[statut + 1];
        QTimer::singleShot(2000, &w, [&w, texte] {
            w.CheckBoxAutoRel->setChecked(true);
            w.AffInfos(texte + Localisation::Txt_TiretEsp() + Localisation::Txt_Prochain_releve_a() +
                       w.RetDateRelev());
        });
    }
    const int rc = QApplication::exec();
    Terminer(app);
    return rc;
}
