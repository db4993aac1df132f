// Spell checking a long body: a timing, not a test, so CTest and CI never run it.
//
// A 100 KB French body (one word in twenty misspelt) is loaded into a text area with checking on, in a
// fresh process (nothing known yet), while a 1 ms probe records the longest time the interface thread
// did not turn, until every word is checked; then 300 keys are typed in the middle of it, each timed with
// the work it causes. The same load into a plain area gives the editor's own cost, for comparison.
// Bound: the checking adds at most 50 ms to the longest stall, and no key takes 50 ms.
//
// Run it by hand from a release build (a sanitizer build's timings mean nothing): tools/run-bench.
// Exit status: 0 when the bounds hold, 1 when one is over, 2 when it could not run.

#include "arguments.h"
#include "platform/Orthographe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <cstdio>

using namespace qm;

namespace {

const char* const kMots[] = {
    "le",       "la",          "les",         "un",        "une",      "des",          "et",
    "ou",       "mais",        "donc",        "car",       "que",      "qui",          "dans",
    "pour",     "avec",        "sans",        "sous",      "sur",      "entre",        "vers",
    "chez",     "nous",        "vous",        "ils",       "elles",    "message",      "courrier",
    "réponse",  "demande",     "semaine",     "matin",     "soir",     "journée",      "réunion",
    "projet",   "dossier",     "document",    "fichier",   "adresse",  "serveur",      "compte",
    "envoyer",  "recevoir",    "lire",        "écrire",    "répondre", "attendre",     "prendre",
    "donner",   "faire",       "voir",        "savoir",    "pouvoir",  "vouloir",      "devoir",
    "bien",     "très",        "encore",      "toujours",  "jamais",   "souvent",      "ensemble",
    "demain",   "hier",        "aujourd'hui", "merci",     "bonjour",  "cordialement", "question",
    "problème", "solution",    "important",   "rapide",    "simple",   "nouveau",      "ancien",
    "grand",    "petit",       "premier",     "dernier",   "prochain", "possible",     "nécessaire",
    "client",   "équipe",      "travail",     "maison",    "ville",    "pays",         "année",
    "mois",     "heure",       "minute",      "moment",    "raison",   "idée",         "exemple",
    "manière",  "partie",      "ordre",       "suite",     "fin",      "début",        "porte-monnaie",
    "l'homme",  "l'équipe",    "d'abord",     "jusqu'ici", "facture",  "commande",     "livraison",
    "paiement", "rendez-vous", "téléphone",   "bureau",    "collègue", "directeur",    "responsable",
    "service",
};

QString corps(int octets) {
    QRandomGenerator g(2024);
    QString t;
    int ligne = 0;
    while (t.size() < octets) {
        QString mot = QString::fromUtf8(kMots[g.bounded(int(std::size(kMots)))]);
        if (g.bounded(20) == 0 && mot.size() > 3) {
            // a misspelling: two letters swapped, or one doubled
            const int i = 1 + g.bounded(int(mot.size()) - 2);
            if (g.bounded(2))
                std::swap(mot[i], mot[i + 1]);
            else
                mot.insert(i, mot[i]);
        }
        t += mot;
        ligne += int(mot.size()) + 1;
        if (ligne > 70) {
            t += g.bounded(5) ? QStringLiteral(".\n") : QStringLiteral(".\n\n");
            ligne = 0;
        } else {
            t += QLatin1Char(' ');
        }
    }
    return t;
}

int soulignes(const QPlainTextEdit& zone) {
    int n = 0;
    for (QTextBlock b = zone.document()->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline) ++n;
    return n;
}

struct Mesure {
    qint64 chargement = 0; // the setPlainText call itself, ms
    qint64 arretMax = 0;   // the longest turn of the event loop until settled, ms
    int marques = 0;
};

// Loads the text and turns the event loop until the marks stop changing for 300 ms.
Mesure charger(QPlainTextEdit& zone, const QString& texte) {
    Mesure m;
    QElapsedTimer depuis;
    qint64 dernier = 0;
    QTimer sonde;
    sonde.setInterval(1);
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        const qint64 t = depuis.elapsed();
        m.arretMax = std::max(m.arretMax, t - dernier);
        dernier = t;
    });
    QElapsedTimer c;
    QTimer::singleShot(0, [&] {
        c.start();
        zone.setPlainText(texte);
        m.chargement = c.elapsed();
    });
    depuis.start();
    sonde.start();
    int avant = -1;
    QElapsedTimer stable;
    stable.start();
    while (stable.elapsed() < 300) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const int n = soulignes(zone);
        if (n != avant) {
            avant = n;
            stable.restart();
        }
    }
    m.marques = avant;
    return m;
}

qint64 frappe(QPlainTextEdit& zone) {
    QTextCursor c = zone.textCursor();
    c.setPosition(zone.document()->characterCount() / 2);
    zone.setTextCursor(c);
    qint64 pire = 0;
    const QString texte = QStringLiteral("voici une frase tapée au milieu du mesage ");
    for (int i = 0; i < 300; ++i) {
        const QChar ch = texte[i % texte.size()];
        QElapsedTimer t;
        t.start();
        QKeyEvent appui(QEvent::KeyPress, ch == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier,
                        QString(ch));
        QApplication::sendEvent(&zone, &appui);
        QApplication::processEvents();
        pire = std::max(pire, t.elapsed());
    }
    return pire;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!bench::argumentsConnus(QCoreApplication::arguments(), {})) return bench::kNePeutTourner;
    platform::Orthographe::choisirLangue(QStringLiteral("fr_FR"));
    if (!platform::Orthographe::instance().disponible()) {
        std::fprintf(stderr, "no French dictionary\n");
        return 2;
    }
    const QString texte = corps(100 * 1024);

    QPlainTextEdit nu;
    nu.resize(550, 240);
    nu.show();
    const Mesure base = charger(nu, texte);

    QPlainTextEdit zone;
    zone.resize(550, 240);
    platform::activerOrthographe(&zone,
                                 {QStringLiteral("Ajouter"), QStringLiteral("Ignorer"), QStringLiteral("-")});
    zone.show();
    const Mesure verif = charger(zone, texte);
    const qint64 touche = frappe(zone);

    std::printf("100 KB body, %d words marked\n", verif.marques);
    std::printf("  plain area:    load %lld ms, longest stall %lld ms\n", qint64(base.chargement),
                qint64(base.arretMax));
    std::printf("  checking area: load %lld ms, longest stall %lld ms\n", qint64(verif.chargement),
                qint64(verif.arretMax));
    std::printf("  typing: slowest of 300 keys %lld ms\n", qint64(touche));
    const bool ok = verif.arretMax - base.arretMax <= 50 && touche < 50 && verif.marques > 0;
    std::printf("%s\n", ok ? "within bounds" : "OVER BOUND");
    return ok ? 0 : 1;
}
