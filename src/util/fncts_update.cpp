/*
 * Reads the update notice left in TexteVerMaJ, decides whether it names a version newer than the
 * running one, and tells the user through dialogs. Links taken from the notice open only when
 * LienDeLEditeur accepts them. VrfVerMaJ works only while the interface is idle, keeps DrapMenu
 * cleared through a DrapMenuGuard while its dialogs are up, and uses up the text once it has
 * begun. While AlertVerAjour is false, failures and the up-to-date result stay silent. Every path
 * that handles a notice sets it, so later checks report everything.
 */
#include "util/fncts_update.h"

#include "platform/Desktop.h"
#include "platform/Sound.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"

#include <QVersionNumber>

namespace qm::Fncts {
namespace {

void ouvrir(const QString& adresse) {
    // In strict mode a malformed address gives an invalid URL, which LienDeLEditeur refuses, so
    // nothing opens.
    const QUrl url(adresse, QUrl::StrictMode);
    // An address from the network is opened only when it leads to the maker's site.
    if (LienDeLEditeur(url)) platform::Desktop::openUrl(url);
}

// A notice version newer than the running one; an older one is not news.
bool plusRecente(const QString& ligne3, const QString& running) {
    if (ligne3 == QStringLiteral("v.") + running) return false;
    // mid(2) drops the "v." prefix: "v.3.3" against a running "3.2.3" compares 3.3 with 3.2.3 and
    // counts as newer.
    const QVersionNumber notice = QVersionNumber::fromString(ligne3.mid(2));
    const QVersionNumber actuelle = QVersionNumber::fromString(running);
    if (notice.isNull() || actuelle.isNull()) return true; // not comparable: any difference counts
    // "3.2.3.0" is the version "3.2.3", not a later one.
    return QVersionNumber::compare(notice.normalized(), actuelle.normalized()) > 0;
}

} // namespace

bool LienDeLEditeur(const QUrl& url, SchemaEditeur schemas) {
    const bool https = url.scheme() == QLatin1String("https");
    const bool http = schemas == SchemaEditeur::HttpOuHttps && url.scheme() == QLatin1String("http");
    return url.isValid() && (https || http) && url.userInfo().isEmpty() &&
           url.host().compare(kHoteEditeur, Qt::CaseInsensitive) == 0 &&
           (url.port() == -1 || url.port() == (https ? 443 : 80));
}

bool VrfVerMaJ(const QString& runningVersion, const QString& txtAJour, const QString& txtNouv,
               const QString& txtImpossible, const QString& btnOk, const QString& btnHistorique,
               const QString& btnSiteWeb, const QString& btnFermer) {
    // Returns before fin exists, so TexteVerMaJ is kept for the call that is made later.
    if (!DrapMenu) return true;
    // Whatever happens below, the check ends with the interface as it found it and its text used up.
    const DrapMenuGuard busy;
    // Declared after the guard, so it is destroyed first: the text is cleared on every return, and
    // then DrapMenu is given back.
    struct Fin {
        ~Fin() { TexteVerMaJ.clear(); }
    } fin;

    QString texte = TexteVerMaJ;
    // Every line end becomes LF, so the one split below works for CR LF, CR and LF notices.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const auto signaler = [&](const QString& explication) {
        // Shown only when reporting was asked for; either way later checks will report.
        if (AlertVerAjour) {
            platform::beep();
            MyDialogBox(txtImpossible, explication, btnOk, {}, {}, IconeAttention);
        }
        AlertVerAjour = true;
    };

    const qsizetype lf = texte.indexOf(QLatin1Char('\n'));
    // A failure text ("errno message") has no line end: it is shown after "Server Error ".
    if (lf < 0) {
        signaler(QStringLiteral("Server Error ") + texte);
        return false;
    }
    const QString adresse = texte.left(lf);
    QString reste = texte.mid(lf + 1);
    // Everything from "Older versions" on is dropped, so the notes cover only the newest release.
    const qsizetype anciennes = reste.indexOf(QLatin1String("Older versions"));
    if (anciennes >= 0) reste.truncate(anciennes);
    const QStringList lignes = reste.split(QLatin1Char('\n'));
    // value() gives "" for a missing line, so a short notice fails the format test below rather
    // than reading past the list.
    const QString ligne1 = lignes.value(0);
    const QString ligne2 = lignes.value(1);
    const QString ligne3 = lignes.value(2);
    QString notes = lignes.size() > 3 ? QStringList(lignes.mid(3)).join(QLatin1Char('\n')) : QString();
    while (notes.endsWith(QLatin1Char('\n')))
        notes.chop(1);
    // The notes' " -- " separators become bullet lines, and the first "-- " left (the head of the
    // first note) becomes a bullet too: "-- a -- b" gives "• a" and "• b" on two lines.
    notes.replace(QStringLiteral(" -- "), QStringLiteral("\n• "));
    const qsizetype tiret = notes.indexOf(QLatin1String("-- "));
    if (tiret >= 0) notes.replace(tiret, 3, QStringLiteral("• "));

    if (!ligne1.startsWith(QLatin1String("Release Notes")) || !ligne2.startsWith(QLatin1String("https://")) ||
        !ligne3.startsWith(QLatin1String("v."))) {
        signaler(QString());
        return false;
    }
    // Swaps the last six characters of the address for "_AffV.html": ".../Quillmoat_V.txt" gives
    // ".../Quillmoat_AffV.html".
    const QString historique = adresse.left(adresse.length() - 6) + QStringLiteral("_AffV.html");

    if (plusRecente(ligne3, runningVersion)) {
        // Beeps only when the check was silent; the newer version is announced in either case.
        if (!AlertVerAjour) platform::beep();
        AlertVerAjour = true;
        switch (MyDialogBox(txtNouv, ligne3 + QLatin1Char('\n') + notes, btnSiteWeb, btnFermer, btnHistorique,
                            IconeNote)) {
        // ReponseAction opens the download page of the notice's second line, ReponseAutre the
        // history page; any other answer does nothing.
        case ReponseAction:
            ouvrir(ligne2);
            break;
        case ReponseAutre:
            ouvrir(historique);
            break;
        default:
            break;
        }
        return false;
    }
    // The up-to-date result is shown only when reporting; a ReponseAnnuler answer opens the
    // history page.
    if (AlertVerAjour) {
        if (MyDialogBox(txtAJour, ligne3, btnOk, btnHistorique, {}, IconeNote) == ReponseAnnuler)
            ouvrir(historique);
    }
    AlertVerAjour = true;
    return false;
}

} // namespace qm::Fncts
