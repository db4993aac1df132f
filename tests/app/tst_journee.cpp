// A user's day with the whole program against real servers: the built program, started as a user starts
// it, fetches two mailboxes (one with USER and PASS, one with APOP) on its own, purges exactly the spam,
// keeps the history, quits from the keyboard and finds everything again at the next start; then, in the
// program itself, a fetched message is answered from the composer and the reply reaches the SMTP server.
#include "support/Aiosmtpd.h"
#include "support/Dovecot.h"
#include "support/Programme.h"
#include "support/ProgrammeLance.h"
#include "support/TestSupport.h"

#include "app/App.h"
#include "composer/WinMessage.h"
#include "filter/SpamTest.h"
#include "filter/WordLists.h"
#include "mainwin/Vues.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/EmailMessage.h"
#include "platform/Flux.h"
#include "purge/Historique.h"
#include "store/HistoryFile.h"
#include "store/MainState.h"
#include "store/PasswordStore.h"
#include "store/PrefsFile.h"
#include "texts/Localisation.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_secret.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

using namespace qm;
using test::ProgrammeLance;

namespace {

// Only for what never comes (a purge, a quit): a busy machine stretches them, never ends them.
constexpr int kPlafond = 120000;

const QString kAlice = QString::fromLatin1(test::Dovecot::kAlice);
const QString kBob = QString::fromLatin1(test::Dovecot::kBob);

// One message of the mailboxes, with what the program must make of it.
struct Courrier {
    QString user;
    QByteArray id;  // Message-ID, unique in the test
    QByteArray raw; // as the server holds it
    bool spam = false;
    QString objet; // the subject as the program shows it (and writes it in the history)
    QString de;    // the sender's address
};

QByteArray texte(const QByteArray& corps) {
    return "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + corps +
           "\r\n";
}

// A plain text and one attachment.
QByteArray avecPieceJointe(const QByteArray& corps, const QByteArray& type, const QByteArray& nom,
                           const QByteArray& base64) {
    return "Content-Type: multipart/mixed; boundary=\"limite\"\r\n\r\n--limite\r\n" + texte(corps) +
           "--limite\r\nContent-Type: " + type + "; name=\"" + nom +
           "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + nom +
           "\"\r\n\r\n" + base64 + "\r\n--limite--\r\n";
}

Courrier courrier(const QString& user, const QByteArray& id, const QByteArray& de, const QByteArray& entetes,
                  const QByteArray& contenu, bool spam, const QString& objet) {
    Courrier c;
    c.user = user;
    c.id = id + "@journee.test";
    c.raw = "Message-ID: <" + c.id + ">\r\nFrom: " + de + "\r\n" + entetes +
            "Date: Sat, 12 Dec 2026 09:30:00 +0100\r\nMIME-Version: 1.0\r\n" + contenu;
    c.spam = spam;
    c.objet = objet;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<([^>]+)>")).match(QString::fromUtf8(de));
    c.de = m.hasMatch() ? m.captured(1) : QString::fromUtf8(de);
    return c;
}

// Alice logs in with USER and PASS and has one address; Bob logs in with APOP and has two. The words:
// block "pills", "winner", "casino"; let pass "claire@example.org", "bank.example".
QList<Courrier> boites() {
    return {
        courrier(kAlice, "a1", "Claire Martin <claire@example.org>",
                 "To: alice@example.org\r\nSubject: Re: devis\r\n", texte("Merci, je valide le devis."),
                 false, QStringLiteral("Re: devis")),
        // A block word in the subject.
        courrier(kAlice, "a2", "Promo <deals@cheap.example>",
                 "To: alice@example.org\r\nSubject: CHEAP PILLS -80%\r\n", texte("Free shipping today only."),
                 true, QStringLiteral("CHEAP PILLS -80%")),
        courrier(kAlice, "a3", "Paul <paul@example.net>",
                 "To: Alice <alice@example.org>\r\nSubject: =?UTF-8?B?UGhvdG9zIGRlcyB2YWNhbmNlcyDimIA=?=\r\n",
                 texte("Voici les photos promises."), false, QStringLiteral("Photos des vacances ☀")),
        // A block word in the first lines only, under an encoded Latin-1 subject.
        courrier(kAlice, "a4", "Loterie <win@lotto.example>",
                 "To: alice@example.org\r\nSubject: =?iso-8859-1?Q?Vous_avez_gagn=E9_!?=\r\n",
                 texte("Bonjour,\r\nyou are our big WINNER, claim your prize."), true,
                 QStringLiteral("Vous avez gagné !")),
        // Not addressed to Alice: spam by the recipient check alone.
        courrier(kAlice, "a5", "Newsletter <news@shop.example>",
                 "To: someone-else@example.com\r\nSubject: Nos offres de Noel\r\n",
                 texte("Decouvrez nos offres."), true, QStringLiteral("Nos offres de Noel")),
        courrier(kAlice, "a6", "Banque <noreply@bank.example>",
                 "To: alice@example.org\r\nSubject: =?UTF-8?Q?Votre_relev=C3=A9_de_novembre?=\r\n",
                 texte("Votre relevé est disponible."), false, QStringLiteral("Votre relevé de novembre")),
        courrier(kAlice, "a7", "Dupont <dupont@example.com>",
                 "To: alice@example.org\r\nSubject: Facture 2026-118\r\n",
                 avecPieceJointe("Veuillez trouver la facture jointe.", "application/pdf", "facture.pdf",
                                 "JVBERi0xLjQKJcfsj6IK"),
                 false, QStringLiteral("Facture 2026-118")),
        // The block word sits in the second of two adjacent encoded words, beside an attachment.
        courrier(
            kAlice, "a8", "Bonus <bonus@jeux.example>",
            "To: alice@example.org\r\nSubject: =?UTF-8?B?Qm9udXMg?= =?UTF-8?Q?CASINO_gratuit?=\r\n",
            avecPieceJointe("Votre bonus vous attend.", "application/zip", "bonus.zip", "UEsDBAoAAAAAAA=="),
            true, QStringLiteral("Bonus CASINO gratuit")),
        // Alice named on a folded line of To, and only in Cc: both are addressed to her.
        courrier(kAlice, "a9", "Marc <marc@example.com>",
                 "To: Service client <support@example.com>,\r\n\tAlice <alice@example.org>\r\n"
                 "Subject: Suivi de votre demande\r\n",
                 texte("Votre demande est en cours."), false, QStringLiteral("Suivi de votre demande")),
        courrier(kAlice, "a10", "Jeanne <jeanne@example.fr>",
                 "To: equipe@example.fr\r\nCc: alice@example.org\r\nSubject: Compte rendu\r\n",
                 texte("Le compte rendu de la réunion."), false, QStringLiteral("Compte rendu")),
        // A let-pass word wins over a block word.
        courrier(kAlice, "a11", "Claire Martin <claire@example.org>",
                 "To: alice@example.org\r\nSubject: Les pills de grand-mère\r\n",
                 texte("Pour ta collection."), false, QStringLiteral("Les pills de grand-mère")),

        courrier(kBob, "b1", "Alice <alice@example.org>",
                 "To: Bob Martin <bob.martin@example.net>\r\nSubject: =?UTF-8?Q?R=C3=A9union_jeudi?=\r\n",
                 texte("A jeudi."), false, QStringLiteral("Réunion jeudi")),
        courrier(kBob, "b2", "Jeu <jeu@lotto.example>",
                 "To: bob@example.net\r\nSubject: =?UTF-8?B?Vm91cyDDqnRlcyBsZSBXSU5ORVI=?=\r\n",
                 texte("Cliquez vite."), true, QStringLiteral("Vous êtes le WINNER")),
        courrier(kBob, "b3", "Inconnu <x@unknown.example>",
                 "To: undisclosed-recipients:;\r\nSubject: Important\r\n", texte("Lisez ceci."), true,
                 QStringLiteral("Important")),
        courrier(
            kBob, "b4", "Banque <noreply@bank.example>", "To: bob@example.net\r\nSubject: Avis\r\n",
            avecPieceJointe("Votre avis est joint.", "application/pdf", "avis.pdf", "JVBERi0xLjQKJcfsj6IK"),
            false, QStringLiteral("Avis")),
    };
}

// Arrives while the program is closed: a block word in its first lines only.
Courrier tardif() {
    return courrier(kBob, "b5", "Soirees <invit@club.example>",
                    "To: bob@example.net\r\nSubject: Invitation\r\n", texte("Soirée casino ce soir."), true,
                    QStringLiteral("Invitation"));
}

QByteArray lignes(const QStringList& l) {
    return (l.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The Message-IDs of the messages in a Maildir, whatever the server renamed them to.
QSet<QByteArray> idsSurServeur(const QString& maildir) {
    QSet<QByteArray> ids;
    const QRegularExpression re(QStringLiteral("^Message-ID: <([^>]+)>"),
                                QRegularExpression::MultilineOption |
                                    QRegularExpression::CaseInsensitiveOption);
    for (const char* sub : {"new", "cur"}) {
        QDirIterator it(QDir(maildir).filePath(QLatin1String(sub)), QDir::Files);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = re.match(QString::fromUtf8(test::lire(it.next())));
            ids.insert(m.hasMatch() ? m.captured(1).toUtf8() : QByteArray("?"));
        }
    }
    return ids;
}

QSet<QByteArray> idsGardes(const QList<Courrier>& boite, const QString& user) {
    QSet<QByteArray> ids;
    for (const Courrier& c : boite)
        if (c.user == user && !c.spam) ids.insert(c.id);
    return ids;
}

// The history's entries: each ends with the row of asterisks.
QStringList entrees(const QByteArray& historique) {
    const QString fin = purge::kLigneEtoiles + purge::kFinDeLigne;
    QStringList out;
    QString reste = QString::fromUtf8(historique);
    for (qsizetype at = reste.indexOf(fin); at >= 0; at = reste.indexOf(fin)) {
        out << reste.left(at + fin.size());
        reste = reste.mid(at + fin.size());
    }
    if (!reste.isEmpty()) out << reste; // text after the last entry: never written by the program
    return out;
}

// The value of a labelled line of a history entry.
QString champ(const QString& entree, const QString& label) {
    for (const QString& l : entree.split(purge::kFinDeLigne))
        if (l.startsWith(label)) return l.mid(label.size());
    return QStringLiteral("(no line '%1')").arg(label);
}

// The subject of each entry, sorted: the history's contents whatever their order.
QStringList resumeHistorique(const QStringList& entries) {
    QStringList out;
    for (const QString& e : entries)
        out << champ(e, Localisation::StText_Objet());
    out.sort();
    return out;
}

QStringList objetsSpam(const QList<Courrier>& boite) {
    QStringList out;
    for (const Courrier& c : boite)
        if (c.spam) out << c.objet;
    out.sort();
    return out;
}

// The preferences file as its ordered key and value lines.
using Lignes = QList<QPair<QString, QString>>;
Lignes lignesPrefs(const QByteArray& bytes) {
    Lignes out;
    for (const QString& l : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype sep = l.indexOf(store::kSepPrefs);
        out.append({l.left(sep), sep < 0 ? QString() : l.mid(sep + store::kSepPrefs.size())});
    }
    return out;
}

// Without the lines every save writes anew: the day of the run, and the sealed passwords (sealed again
// with a fresh nonce, so compared opened, see motsDePasse).
Lignes sansVolatiles(Lignes l) {
    l.removeIf([](const QPair<QString, QString>& p) {
        return p.first == QLatin1String("Date Launch") || p.first == QLatin1String("TousLesMdPs");
    });
    return l;
}

// The POP3 passwords the preferences folder holds, opened as the program opens them.
QStringList motsDePasse(const QString& folder) {
    AppSettings app;
    WindowSettings win;
    MainState state;
    store::PasswordStore secrets;
    store::PrefsFile file(app, win, state, secrets);
    file.folder = folder;
    QStringList out;
    if (file.Charger()) return {QStringLiteral("(no account read)")};
    for (const AccountRecord& a : state.Comptes.list())
        out << a.UserPassIn;
    return out;
}

// The files that hold secrets or mail data are the owner's alone.
QStringList fichiersOuverts(const QString& folder) {
    QStringList out;
    const QFileDevice::Permissions autres =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files))
        if (fi.permissions() & autres) out << fi.fileName();
    return out;
}

} // namespace

class TestJournee : public QObject {
    Q_OBJECT

    test::Dovecot m_pop;
    test::Aiosmtpd m_smtp;
    QTemporaryDir m_racine;

    QString diagnostic(ProgrammeLance& p) {
        return QStringLiteral("program output:\n%1\nserver log:\n%2")
            .arg(p.sortie(), m_pop.log().right(4000));
    }

    // Alice's account on the server at port, her password sealed by the program itself, the automatic
    // fetch and purge on, "pills" blocked. The let-pass list is left with CR LF line ends, which a save
    // of the lists rewrites with the platform's. The preferences folder.
    QString preparerAlice(ProgrammeLance& p, quint16 port) {
        const QString dossier = p.dossierPrefs();
        if (!QDir().mkpath(dossier)) return QString();
        const QString fin = store::kCleFinBloc + store::kSepPrefs + store::kValFinBloc;
        test::ecrire(
            QDir(dossier).filePath(store::kNomFichierPrefs),
            lignes({QStringLiteral("Auto Check Update :@: False"), QStringLiteral("Relever Auto :@: False"),
                    QStringLiteral("Purger Auto :@: True"), QStringLiteral("Nom Compte :@: Alice"),
                    QStringLiteral("Adr Email :@: alice@example.org"), QStringLiteral("Nom Util :@: alice"),
                    QStringLiteral("Nom Serveur :@: ") + m_pop.host(),
                    QStringLiteral("Port Email :@: %1").arg(port), QStringLiteral("Secure SL :@: False"),
                    fin}));
        test::ecrire(QDir(dossier).filePath(filter::kFichierBloquer), lignes({"pills"}));
        test::runProgramOnce([this](App&, WinMain& w) {
            w.State.Comptes[0].UserPassIn = m_pop.password(kAlice);
            w.CheckBoxAutoRel->setChecked(true);
        });
        platform::Dialogs::takeRecords();
        test::ecrire(QDir(dossier).filePath(filter::kFichierPasser), "claire@example.org\r\n");
        return dossier;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!ProgrammeLance::chemin().isEmpty(), "built without the program's path");
        QM_START_DOVECOT(m_pop);
        QM_START_AIOSMTPD(m_smtp);
    }
    void cleanupTestCase() { platform::FluxSsl::setCaCertificatesForTests({}); }

    // Set up once (accounts, options, words; the passwords stored by the program itself), then two runs
    // of the built program: the first purges the spam of both mailboxes on its own and quits from the
    // keyboard; the second finds every setting, word and history entry again and acts on them.
    void theProgramPurgesTheSpamAndKeepsEverythingAcrossARestart() {
        const QString home = m_racine.filePath(QStringLiteral("maison"));
        test::useScratchFolders(home);
        ProgrammeLance premier(home);
        const QString dossier = premier.dossierPrefs();
        QVERIFY(QDir().mkpath(dossier));
        const auto fichier = [&dossier](const QString& name) { return QDir(dossier).filePath(name); };

        const QList<Courrier> boite = boites();
        for (const Courrier& c : boite)
            m_pop.addMessage(c.user, c.raw);

        // The starting settings as a user's earlier runs left them: no launch password, no update check,
        // the recipient check and the automatic purge on, the shortest period of the automatic fetch.
        // Both accounts use the plain port: the built program trusts the system's authorities only, and
        // Qt reads those from fixed folders, so nothing short of an option of ours could make it trust
        // the test server's; the fetch over TLS is the in-process part's.
        const QString fin = store::kCleFinBloc + store::kSepPrefs + store::kValFinBloc;
        const QStringList prefs{
            QStringLiteral("Auto Check Update :@: False"),
            QStringLiteral("Relever Auto :@: False"),
            QStringLiteral("Purger Auto :@: True"),
            QStringLiteral("Delai Tempo :@: 1"),
            QStringLiteral("Verifier Destinataires :@: True"),
            QStringLiteral("Nom Compte :@: Alice"),
            QStringLiteral("Adr Email :@: alice@example.org"),
            QStringLiteral("Nom Util :@: alice"),
            QStringLiteral("Nom Serveur :@: ") + m_pop.host(),
            QStringLiteral("Port Email :@: %1").arg(m_pop.pop3Port()),
            QStringLiteral("Secure SL :@: False"),
            fin,
            QStringLiteral("Nom Compte :@: Bob"),
            QStringLiteral("Adr Email :@: bob@example.net bob.martin@example.net"),
            QStringLiteral("Nom Util :@: bob"),
            QStringLiteral("Passe Crypt :@: True"),
            QStringLiteral("Nom Serveur :@: ") + m_pop.host(),
            QStringLiteral("Port Email :@: %1").arg(m_pop.pop3Port()),
            QStringLiteral("Secure SL :@: False"),
            fin,
        };
        const QByteArray bloquer = lignes({"pills", "winner", "casino"});
        const QByteArray passer = lignes({"claire@example.org", "bank.example"});
        test::ecrire(fichier(store::kNomFichierPrefs), lignes(prefs));
        test::ecrire(fichier(filter::kFichierBloquer), bloquer);
        test::ecrire(fichier(filter::kFichierPasser), passer);

        // The passwords are typed into the program, which seals them; the automatic fetch is ticked last,
        // as a user does, so that this run fetches nothing.
        test::runProgramOnce([this](App&, WinMain& w) {
            QCOMPARE(w.State.Comptes.size(), 2);
            QCOMPARE(w.State.MotsBloquer, (QStringList{"pills", "winner", "casino"}));
            w.State.Comptes[0].UserPassIn = m_pop.password(kAlice);
            w.State.Comptes[1].UserPassIn = m_pop.password(kBob);
            w.CheckBoxAutoRel->setChecked(true);
            QVERIFY(w.CheckBoxAutoPurg->isChecked());
        });
        QCOMPARE(platform::Dialogs::takeRecords().size(), 0);
        const QByteArray cle = test::lire(fichier(Fncts::kNomFichierCle));
        QVERIFY(!cle.isEmpty());
        const Lignes reglages = sansVolatiles(lignesPrefs(test::lire(fichier(store::kNomFichierPrefs))));
        for (const char* tenu : {"Relever Auto", "Purger Auto", "Verifier Destinataires"})
            QVERIFY2(reglages.contains({QLatin1String(tenu), QStringLiteral("True")}), tenu);
        QVERIFY(reglages.contains({QStringLiteral("Delai Tempo"), QStringLiteral("1")}));
        QCOMPARE(motsDePasse(dossier), (QStringList{m_pop.password(kAlice), m_pop.password(kBob)}));

        // The first run: fetch at start, purge following on its own, then the quit from the keyboard.
        QVERIFY2(premier.demarrer(kPlafond), qPrintable(premier.erreur()));
        const int gardesAlice = int(idsGardes(boite, kAlice).size());
        const int gardesBob = int(idsGardes(boite, kBob).size());
        // Until both purges are done (or went too far); should it purge something else, the comparisons
        // below show what.
        if (!QTest::qWaitFor(
                [&] {
                    return (m_pop.messageCount(kAlice) <= gardesAlice &&
                            m_pop.messageCount(kBob) <= gardesBob) ||
                           !premier.enCours();
                },
                kPlafond))
            qWarning("the mailboxes did not come to their expected counts");
        QVERIFY2(premier.enCours(), qPrintable(diagnostic(premier)));
        QVERIFY2(premier.quitter(kPlafond), qPrintable(diagnostic(premier)));
        QCOMPARE(premier.statutFin(), QProcess::NormalExit);
        QVERIFY2(premier.codeFin() == 0, qPrintable(diagnostic(premier)));

        // Exactly the spam is gone, and the history holds exactly it.
        QCOMPARE(idsSurServeur(m_pop.maildir(kAlice)), idsGardes(boite, kAlice));
        QCOMPARE(idsSurServeur(m_pop.maildir(kBob)), idsGardes(boite, kBob));
        const QByteArray historique = test::lire(fichier(store::kNomFichierHist));
        const QStringList faites = entrees(historique);
        QCOMPARE(resumeHistorique(faites), objetsSpam(boite));
        for (const Courrier& c : boite)
            if (c.spam) {
                const auto e = std::find_if(faites.begin(), faites.end(), [&c](const QString& entree) {
                    return champ(entree, Localisation::StText_Objet()) == c.objet;
                });
                QVERIFY2(e != faites.end() && champ(*e, Localisation::StText_Exped()).contains(c.de),
                         qPrintable(c.objet));
            }

        // What the program rewrote holds what it read; what it had no reason to change is as it was.
        QCOMPARE(sansVolatiles(lignesPrefs(test::lire(fichier(store::kNomFichierPrefs)))), reglages);
        QCOMPARE(test::lire(fichier(filter::kFichierBloquer)), bloquer);
        QCOMPARE(test::lire(fichier(filter::kFichierPasser)), passer);
        QCOMPARE(test::lire(fichier(Fncts::kNomFichierCle)), cle);
        QCOMPARE(motsDePasse(dossier), (QStringList{m_pop.password(kAlice), m_pop.password(kBob)}));
        QCOMPARE(fichiersOuverts(dossier), QStringList());

        // The restart, with one more spam arrived meanwhile: the settings, words and passwords read back
        // are what purges it, and the history gains exactly its entry after the earlier ones.
        const Courrier nouveau = tardif();
        m_pop.addMessage(nouveau.user, nouveau.raw);
        ProgrammeLance second(home);
        QVERIFY2(second.demarrer(kPlafond), qPrintable(second.erreur()));
        if (!QTest::qWaitFor([&] { return m_pop.messageCount(kBob) <= gardesBob || !second.enCours(); },
                             kPlafond))
            qWarning("the new spam is still there");
        QVERIFY2(second.enCours(), qPrintable(diagnostic(second)));
        QVERIFY2(second.quitter(kPlafond), qPrintable(diagnostic(second)));
        QCOMPARE(second.statutFin(), QProcess::NormalExit);
        QVERIFY2(second.codeFin() == 0, qPrintable(diagnostic(second)));

        QCOMPARE(idsSurServeur(m_pop.maildir(kAlice)), idsGardes(boite, kAlice));
        QCOMPARE(idsSurServeur(m_pop.maildir(kBob)), idsGardes(boite, kBob));
        const QByteArray apres = test::lire(fichier(store::kNomFichierHist));
        QVERIFY2(apres.startsWith(historique), apres.constData());
        const QStringList ajoutees = entrees(apres.mid(historique.size()));
        QCOMPARE(resumeHistorique(ajoutees), QStringList{nouveau.objet});
        QVERIFY(champ(ajoutees.value(0), Localisation::StText_Exped()).contains(nouveau.de));

        QCOMPARE(sansVolatiles(lignesPrefs(test::lire(fichier(store::kNomFichierPrefs)))), reglages);
        QCOMPARE(test::lire(fichier(filter::kFichierBloquer)), bloquer);
        QCOMPARE(test::lire(fichier(filter::kFichierPasser)), passer);
        QCOMPARE(test::lire(fichier(Fncts::kNomFichierCle)), cle);
        QCOMPARE(motsDePasse(dossier), (QStringList{m_pop.password(kAlice), m_pop.password(kBob)}));
        QCOMPARE(fichiersOuverts(dossier), QStringList());
    }

    // In the program itself: Carol's mailbox fetched over TLS, a message chosen in the list and answered
    // with the reply button, the reply sent from the composer through her SMTP server (STARTTLS, AUTH).
    void aReplyFromTheComposerReachesTheSmtpServer() {
        test::useScratchFolders(m_racine.filePath(QStringLiteral("bureau")));
        platform::FluxSsl::setCaCertificatesForTests({m_pop.caCertificate(), m_smtp.caCertificate()});
        const QString carol = QString::fromLatin1(test::Dovecot::kCarol);
        const Courrier question =
            courrier(carol, "c1", "Claire Martin <claire@example.org>",
                     "To: Carol <carol@example.org>\r\nSubject: =?UTF-8?Q?D=C3=A9jeuner_mardi_=3F?=\r\n",
                     texte("On se retrouve à midi ?"), false, QStringLiteral("Déjeuner mardi ?"));
        m_pop.addMessage(carol, question.raw);
        const QString signature = QStringLiteral("--\nCarol Dupuis\nService achats");

        test::runProgramOnce([&](App& app, WinMain& w) {
            platform::Dialogs::takeRecords(); // the first run's notice
            // Her account as the preferences window leaves it.
            AccountRecord& a = w.State.Comptes[0];
            a.UserCpte = QStringLiteral("Carol");
            a.UserEmail = QStringLiteral("carol@example.org");
            a.ServerPOP = m_pop.host();
            a.PortIn = m_pop.pop3sPort();
            a.SecureSLin = true;
            a.UserNameIn = carol;
            a.UserPassIn = m_pop.password(carol);
            a.ServerSMTP = m_smtp.host();
            a.PortOut = m_smtp.port();
            a.SecureSLout = true;
            a.ModeSMTP = 0; // STARTTLS
            a.AuthentifOut = true;
            a.UserNameOut = QString::fromLatin1(test::Aiosmtpd::kUser);
            a.UserPassOut = QString::fromLatin1(test::Aiosmtpd::kPassword);
            a.SignaturEm = signature;

            w.PushButtRelever->click();
            QTRY_VERIFY_WITH_TIMEOUT(w.State.NbTousMess() == 1 && Fncts::DrapMenu &&
                                         !w.State.BtnReleverMessOn && !w.ThreadRelMess.isRunning(),
                                     kPlafond);
            QCOMPARE(w.State.Liste.record(0)->Objet, question.objet);
            // The source pane shows the message fetched last, before any click.
            QVERIFY2(w.TxtAreaSource->toPlainText().contains(question.objet),
                     qPrintable(w.TxtAreaSource->toPlainText()));
            const QRect ligne = w.ListBoxMessages->visualRect(w.State.Liste.index(0, ColDe));
            QTest::mouseClick(w.ListBoxMessages->viewport(), Qt::LeftButton, {}, ligne.center());
            QCOMPARE(w.State.Liste.selectedRows(), QList<int>{0});
            w.PushButtRepInApp->click();
            QTRY_VERIFY_WITH_TIMEOUT(
                composer::WinMessage::exists() && composer::WinMessage::instance().isVisible(), kPlafond);
            composer::WinMessage& m = composer::WinMessage::instance();
            QCOMPARE(m.EditFieldDestEmail->text(), question.de);
            QVERIFY2(m.EditFieldObjet->text().endsWith(question.objet), qPrintable(m.EditFieldObjet->text()));
            QCOMPARE(m.TxtAreaMessage->toPlainText(), QLatin1Char('\n') + signature);
            // Her answer typed above the signature.
            m.TxtAreaMessage->setFocus();
            QTest::keyClick(m.TxtAreaMessage, Qt::Key_Home, Qt::ControlModifier);
            test::taper(m.TxtAreaMessage, QStringLiteral("Oui, à midi."));
            m.PushButtonSend->click();
            QTRY_COMPARE_WITH_TIMEOUT(m_smtp.received().size(), 1, kPlafond);
            // The composer closes itself once the server took the message.
            QTRY_VERIFY_WITH_TIMEOUT(!composer::WinMessage::exists(), kPlafond);
            QVERIFY(app.FileComposeur.isEmpty());
        });
        QCOMPARE(platform::Dialogs::takeRecords().size(), 0);

        const test::Aiosmtpd::Recu recu = m_smtp.received().value(0);
        QCOMPARE(recu.rcptTo, QStringList{question.de});
        QCOMPARE(recu.mailFrom, QStringLiteral("carol@example.org"));
        QVERIFY(recu.tls);
        QCOMPARE(recu.authUser, QString::fromLatin1(test::Aiosmtpd::kUser));
        const platform::EmailMessage reponse = platform::EmailMessage::parse(recu.data);
        QVERIFY2(reponse.subjectDecoded().endsWith(question.objet), qPrintable(reponse.subjectDecoded()));
        QCOMPARE(reponse.toAddresses().value(0).address, question.de);
        QCOMPARE(reponse.fromAddresses().value(0).address, QStringLiteral("carol@example.org"));
        QCOMPARE(filter::FinsDeLigneLF(reponse.BodyPlainText()).trimmed(),
                 QStringLiteral("Oui, à midi.\n") + signature);
    }

    // A spam whose subject decodes with a lone surrogate is purged: its entry is on disk, marked, before
    // its deletion is asked, and plain as soon as the purge ends, with the program still running. Then the
    // session ends (SIGTERM): the program saves as a quit does and ends with 0.
    void thePurgesHistoryIsSavedAndTheSessionsEndQuitsInOrder() {
        const QString home = m_racine.filePath(QStringLiteral("session"));
        test::useScratchFolders(home);
        ProgrammeLance p(home);
        const QString dossier = preparerAlice(p, m_pop.pop3Port());
        QVERIFY(!dossier.isEmpty());
        const auto fichier = [&dossier](const QString& name) { return QDir(dossier).filePath(name); };
        const Courrier spam = courrier(kAlice, "s1", "Promo <deals@cheap.example>",
                                       "To: alice@example.org\r\nSubject: =?UTF-16BE?B?2ABBAEI=?=\r\n",
                                       texte("Cheap pills, today only."), true, QString());
        const int avant = m_pop.messageCount(kAlice);
        m_pop.addMessage(kAlice, spam.raw);
        const QDateTime prefsAvant = QFileInfo(fichier(store::kNomFichierPrefs)).lastModified();

        QVERIFY2(p.demarrer(kPlafond), qPrintable(p.erreur()));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QStringList e = entrees(test::lire(fichier(store::kNomFichierHist)));
                         return (m_pop.messageCount(kAlice) == avant && e.size() == 1 &&
                                 !e[0].startsWith(Localisation::Txt_HistMarqueNonConfirmee())) ||
                                !p.enCours();
                     },
                     kPlafond),
                 qPrintable(diagnostic(p)));
        QVERIFY2(p.enCours(), qPrintable(diagnostic(p)));
        const QString entree = entrees(test::lire(fichier(store::kNomFichierHist))).value(0);
        QVERIFY2(champ(entree, Localisation::StText_Objet()).startsWith(QChar(QChar::ReplacementCharacter)),
                 qPrintable(entree));
        QVERIFY2(champ(entree, Localisation::StText_Exped()).contains(spam.de), qPrintable(entree));

        QVERIFY(p.signaler(SIGTERM));
        QVERIFY2(QTest::qWaitFor([&] { return !p.enCours(); }, kPlafond), qPrintable(diagnostic(p)));
        QCOMPARE(p.statutFin(), QProcess::NormalExit);
        QVERIFY2(p.codeFin() == 0, qPrintable(diagnostic(p)));
        QCOMPARE(test::lire(fichier(filter::kFichierPasser)), QByteArray("claire@example.org\n"));
        QVERIFY(QFileInfo(fichier(store::kNomFichierPrefs)).lastModified() > prefsAvant);
        QCOMPARE(entrees(test::lire(fichier(store::kNomFichierHist))), QStringList{entree});
        QCOMPARE(fichiersOuverts(dossier), QStringList());
    }

    // The session ends (SIGHUP) while a fetch waits on a server that keeps the line open and never ends
    // its greeting: the fetch would wait for ever, and never gives up on its own (no line dropped, none
    // opened again); the stop ends it, the files are saved, and the program ends with 0.
    void theSessionsEndStopsARunningFetch() {
        QTcpServer muet;
        QVERIFY(muet.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> lignes;
        connect(&muet, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = muet.nextPendingConnection())
                lignes << s;
        });
        // A byte now and then: the fetch's watchdog never fires.
        QTimer goutte;
        int gouttes = 0;
        connect(&goutte, &QTimer::timeout, this, [&] {
            for (QTcpSocket* s : std::as_const(lignes))
                if (s->state() == QAbstractSocket::ConnectedState) {
                    s->write("+");
                    ++gouttes;
                }
        });
        goutte.start(500);

        const QString home = m_racine.filePath(QStringLiteral("coupure"));
        test::useScratchFolders(home);
        ProgrammeLance p(home);
        const QString dossier = preparerAlice(p, muet.serverPort());
        QVERIFY(!dossier.isEmpty());
        const auto fichier = [&dossier](const QString& name) { return QDir(dossier).filePath(name); };
        lignes.clear(); // the set-up's own start fetched from it too
        const QDateTime prefsAvant = QFileInfo(fichier(store::kNomFichierPrefs)).lastModified();

        QVERIFY2(p.demarrer(kPlafond), qPrintable(p.erreur()));
        // The server has spoken on the program's line and the fetch waits for the rest.
        gouttes = 0;
        QVERIFY2(QTest::qWaitFor([&] { return gouttes > 0 || !p.enCours(); }, kPlafond),
                 qPrintable(diagnostic(p)));
        QVERIFY2(p.enCours(), qPrintable(diagnostic(p)));
        // The fetch holds its line when the session ends.
        QVERIFY(std::all_of(lignes.begin(), lignes.end(),
                            [](QTcpSocket* s) { return s->state() == QAbstractSocket::ConnectedState; }));
        const qsizetype ouvertes = lignes.size();
        QVERIFY(p.signaler(SIGHUP));
        QVERIFY2(QTest::qWaitFor([&] { return !p.enCours(); }, kPlafond), qPrintable(diagnostic(p)));
        QCOMPARE(p.statutFin(), QProcess::NormalExit);
        QVERIFY2(p.codeFin() == 0, qPrintable(diagnostic(p)));
        // Stopped, not ended on its own: no time limit dropped the line to try again.
        QCOMPARE(lignes.size(), ouvertes);
        QCOMPARE(test::lire(fichier(filter::kFichierPasser)), QByteArray("claire@example.org\n"));
        QVERIFY(QFileInfo(fichier(store::kNomFichierPrefs)).lastModified() > prefsAvant);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(lignes.begin(), lignes.end(),
                        [](QTcpSocket* s) { return s->state() != QAbstractSocket::ConnectedState; }),
            kPlafond);
        qDeleteAll(lignes);
    }
};

QM_TEST_MAIN(TestJournee)
#include "tst_journee.moc"
