// The fetch run end to end through run control: against a real Dovecot, and against a scripted server
// for every failure (silence, drops, -ERR, garbage, the user's stop). Each run must end with the
// interface idle again, and every wait is bounded by the test.
#include "support/BancReleve.h"
#include "support/Dovecot.h"
#include "support/HorlogeTours.h"
#include "support/Pop3FluxFaux.h"

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/EnregistrementMessage.h"
#include "fetch/Releve.h"
#include "fetch/SessionPop3.h"
#include "filter/SpamTest.h"
#include "filter/WordLists.h"
#include "platform/CoopThread.h"
#include "platform/Dialogs.h"
#include "platform/Trace.h"
#include "run/ControleRuns.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_borne.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <ctime>

using namespace qm;
using namespace qm::run;
using platform::CoopThread;

namespace {

// Ticks run faster than the clock in the scripted tests, so the 5-second watchdog takes half a second,
// and the workers' sleeps and pause limits shrink in the same measure. Against the real server the
// watchdog and the pause limits keep their real length; the sleeps stay short. Ticks move only while the
// interface thread turns: a busy machine makes no answer late.
void accelerer(int facteur) {
    test::horlogeAuxTours(60 * facteur);
    CoopThread::setEchelleSommeilsPourTests(10);
    CoopThread::setEchellePausesPourTests(100 / facteur);
}

using test::Banc;

// A scripted server: answers each line the client writes, per its mode.
struct Serveur : QObject {
    enum class Mode {
        Normal,
        Silence,
        ErrUser,
        ErrPass,
        ErrStat,
        ErrTop,
        CoupeTop,
        Dechet,
        SilenceTop,
        SansUidl,
        RefusTls // the link refused as a TLS handshake that fails
    };
    QPointer<test::Pop3FluxFaux> flux;
    Mode mode = Mode::Normal;
    bool chiffre = false; // the link comes up encrypted
    int nb = 3;
    int vus = 0;
    int tops = 0;
    int quits = 0;
    int tentatives = 0;
    int fluxFaits = 0;                               // the streams made, one per session
    std::function<void(const QByteArray&)> surLigne; // the test's hook, before the answer
    QByteArray accueil = "+OK ready\r\n";
    QByteArray muetSur;              // a command the server leaves unanswered (after sending partiel)
    QByteArray partiel;              // the first bytes of that answer
    QByteArray corpsTop;             // the body of every TOP answer but the first, "body" by default
    QMap<int, QByteArray> corpsPour; // the body of that message's TOP answer, before corpsTop
    QTimer t;

    Serveur() {
        fetch::SessionPop3::setFabriqueFlux([this] {
            flux = new test::Pop3FluxFaux;
            ++fluxFaits;
            vus = 0;
            return flux;
        });
        connect(&t, &QTimer::timeout, this, &Serveur::tour);
        t.start(2);
    }
    ~Serveur() override { fetch::SessionPop3::setFabriqueFlux(nullptr); }

    void tour() {
        if (!flux) return;
        if (flux->tentatives() > vus) {
            tentatives += flux->tentatives() - vus;
            vus = flux->tentatives();
            if (mode == Mode::RefusTls) {
                flux->echouer(platform::Pop3Socket::ErrFluxBase +
                                  int(QAbstractSocket::SslHandshakeFailedError),
                              QStringLiteral("The certificate is self-signed, and untrusted"));
            } else if (mode != Mode::Silence) {
                flux->accepter(chiffre);
                flux->envoyer(accueil);
            }
        }
        for (const QByteArray& l : flux->lignes())
            repondre(l);
    }
    // Message n as TOP gives it.
    QByteArray texteTop(int n) const {
        const QByteArray corps = corpsPour.contains(n)         ? corpsPour.value(n)
                                 : n > 1 && !corpsTop.isNull() ? corpsTop
                                                               : QByteArray("body\r\n");
        return "From: a@example.com\r\nSubject: m" + QByteArray::number(n) + "\r\n\r\n" + corps;
    }
    void repondre(const QByteArray& l) {
        if (surLigne) surLigne(l);
        if (!flux || !flux->ouvert()) return;
        if (l.startsWith("TOP")) ++tops;
        if (!muetSur.isEmpty() && l.startsWith(muetSur)) {
            if (!partiel.isEmpty()) flux->envoyer(partiel);
            return;
        }
        if (l.startsWith("USER")) {
            flux->envoyer(mode == Mode::ErrUser ? "-ERR no such user\r\n" : "+OK\r\n");
        } else if (l.startsWith("PASS")) {
            flux->envoyer(mode == Mode::ErrPass ? "-ERR bad password\r\n" : "+OK\r\n");
        } else if (l.startsWith("STAT")) {
            flux->envoyer(mode == Mode::ErrStat ? "-ERR busy\r\n"
                                                : "+OK " + QByteArray::number(nb) + " 100\r\n");
        } else if (l == "UIDL") {
            if (mode == Mode::SansUidl) {
                flux->envoyer("-ERR not offered\r\n");
                return;
            }
            QByteArray r = "+OK\r\n";
            for (int i = 1; i <= nb; ++i)
                r += QByteArray::number(i) + " uid-" + QByteArray::number(i) + "\r\n";
            flux->envoyer(r + ".\r\n");
        } else if (l.startsWith("TOP")) {
            const int n = l.split(' ').value(1).toInt();
            if (n == 2 && mode == Mode::CoupeTop) return flux->couper();
            if (n == 2 && mode == Mode::ErrTop) return flux->envoyer("-ERR no such message\r\n");
            if (n == 2 && mode == Mode::Dechet) return flux->envoyer("?? garbage\r\n");
            if (n == 2 && mode == Mode::SilenceTop) return;
            flux->envoyer("+OK\r\n" + texteTop(n) + ".\r\n");
        } else if (l.startsWith("QUIT")) {
            ++quits;
            flux->envoyer("+OK bye\r\n");
            flux->couper();
        } else {
            // As a server without LIST: a server that offers no UIDL is asked the sizes.
            flux->envoyer("-ERR unknown command\r\n");
        }
    }
};

QByteArray mail(int i, const QByteArray& subject = "hello") {
    return "From: Sender <s@example.com>\r\nTo: me@example.com\r\nSubject: " + subject + " " +
           QByteArray::number(i) + "\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nBody line\r\n";
}

// The steps named on the interface thread.
QStringList& etapesIci() {
    static QStringList etapes;
    return etapes;
}

// The source pane as it stands: its text and its marks.
struct Panneau {
    QString texte;
    QString marques;
    bool operator==(const Panneau&) const = default;
};

Panneau panneauDe(const MainState& etat) {
    Panneau p{etat.TxtAreaSource, {}};
    for (const MainState::Mark& m : etat.SourceMarks)
        p.marques += QStringLiteral("%1+%2:%3 ").arg(m.pos).arg(m.len).arg(int(m.genre));
    return p;
}

// The window's side: the pane as it stands at each redraw, and the rows listed by then.
struct Dessins : InterfaceHooks {
    const MainState* etat = nullptr;
    QList<Panneau> vus;
    QList<int> lignes;
    // What it would draw of the text, when that came with it: "=" when it is what the window would work
    // out itself, "!" when not, "-" when none came.
    QStringList bornes;
    void SourceChanged() override {
        vus << panneauDe(*etat);
        lignes << etat->Liste.rowCount();
        if (!etat->SourceBornee) {
            bornes << QStringLiteral("-");
        } else {
            const Fncts::TexteBorne b = Fncts::BornerTexte(etat->TxtAreaSource);
            const Fncts::TexteBorne& venue = *etat->SourceBornee;
            bool meme = venue.texte == b.texte && venue.coupe == b.coupe &&
                        venue.morceaux.size() == b.morceaux.size();
            for (qsizetype i = 0; meme && i < b.morceaux.size(); ++i)
                meme = venue.morceaux[i].source == b.morceaux[i].source &&
                       venue.morceaux[i].affiche == b.morceaux[i].affiche &&
                       venue.morceaux[i].longueur == b.morceaux[i].longueur;
            bornes << QString::fromLatin1(meme ? "=" : "!");
        }
    }
};

} // namespace

class TestReleve : public QObject {
    Q_OBJECT
    test::Dovecot m_server;

private Q_SLOTS:
    void initTestCase() { platform::Dialogs::enableTestMode(); }
    void cleanupTestCase() {
        CoopThread::setEchelleSommeilsPourTests(100);
        CoopThread::setEchellePausesPourTests(100);
        test::finHorlogeAuxTours();
    }
    void init() { accelerer(10); }

    // ------------------------------------------------------------ scripted server

    void normal_listeEtUidl() {
        Serveur s;
        Banc b;
        b.compte(QStringLiteral("Perso"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.relever(1);
        QVERIFY(b.attendreRepos(20000));
        QCOMPARE(b.State.Liste.rowCount(), 3);
        QCOMPARE(b.State.Comptes[0].NbMessage, 3);
        QCOMPARE(s.tops, 3);
        QCOMPARE(s.quits, 1);
        QCOMPARE(b.State.Liste.record(1)->Objet, QStringLiteral("m2"));
        QCOMPARE(b.State.Liste.record(2)->Uidl, QStringLiteral("uid-3"));
        QCOMPARE(b.releve.Uidls.value(b.State.Comptes[0].Id).value(1), QStringLiteral("uid-1"));
        QVERIFY(b.vu(Localisation::StatusMessageCount(3, QStringLiteral("Perso"))));
        QVERIFY(b.vu(Localisation::StatusPhase(Localisation::Txt_Deconnexion_de, QStringLiteral("Perso"))));
        QCOMPARE(b.creq.ouvertures, 1);
        QCOMPARE(b.creq.recreations, 1);
        QVERIFY(b.creq.questions.isEmpty());
    }

    void sansUidl_releveQuandMeme() {
        Serveur s;
        s.mode = Serveur::Mode::SansUidl;
        Banc b;
        b.compte(QStringLiteral("Perso"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.relever(1);
        QVERIFY(b.attendreRepos(20000));
        QCOMPARE(b.State.Liste.rowCount(), 3);
        QVERIFY(b.State.Liste.record(0)->Uidl.isEmpty());
        QVERIFY(b.creq.questions.isEmpty());
    }

    // The line-count field as typed is the count each TOP asks, past 16 bits too; the size of a message
    // whose body fills the asked lines is marked as cut, one line short is not.
    void lignesDemandees_data() {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<int>("lignes");      // asked with each TOP
        QTest::addColumn<int>("corps");       // body lines the server sends for message 2
        QTest::addColumn<bool>("coupe");      // message 2's size marked as cut
        QTest::addColumn<QString>("affiche"); // the field after the start
        QTest::newRow("5 raised") << u"5"_qs << 20 << 19 << false << u"20"_qs;
        QTest::newRow("250, filled") << u"250"_qs << 250 << 250 << true << u"250"_qs;
        QTest::newRow("40000, one short") << u"40000"_qs << 40000 << 39999 << false << u"40000"_qs;
        QTest::newRow("40000, filled") << u"40000"_qs << 40000 << 40000 << true << u"40000"_qs;
        QTest::newRow("70000, one short") << u"70000"_qs << 70000 << 69999 << false << u"70000"_qs;
        QTest::newRow("999999") << u"999999"_qs << 999999 << 3 << false << u"999999"_qs;
        QTest::newRow("over the field") << u"1000000"_qs << 999999 << 3 << false << u"999999"_qs;
    }
    void lignesDemandees() {
        QFETCH(QString, champ);
        QFETCH(int, lignes);
        QFETCH(int, corps);
        QFETCH(bool, coupe);
        QFETCH(QString, affiche);
        Serveur s;
        s.nb = 2;
        s.corpsTop = QByteArray("ligne\r\n").repeated(corps);
        QList<QByteArray> tops;
        s.surLigne = [&](const QByteArray& l) {
            if (l.startsWith("TOP")) tops << l;
        };
        Banc b;
        b.cible.nbLignes = champ;
        b.compte(QStringLiteral("Perso"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.relever(1);
        QVERIFY(b.attendreRepos(60000));
        const QByteArray n = " " + QByteArray::number(lignes);
        QCOMPARE(tops, (QList<QByteArray>{"TOP 1" + n, "TOP 2" + n}));
        QCOMPARE(b.runs.NbLignChargees, lignes);
        QCOMPARE(b.cible.nbLignes, affiche);
        QCOMPARE(b.State.Liste.rowCount(), 2);
        QCOMPARE(b.State.Liste.record(1)->Objet, QStringLiteral("m2"));
        QVERIFY(!b.State.Liste.record(0)->EmailTaille.Coupe);
        QCOMPARE(b.State.Liste.record(1)->EmailTaille.Coupe, coupe);
    }

    void silence_troisTentativesPuisTimeout() {
        Serveur s;
        s.mode = Serveur::Mode::Silence;
        Banc b;
        b.compte(QStringLiteral("Muet"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.compte(QStringLiteral("Second"), QStringLiteral("h"), 110, QStringLiteral("u"),
                 QStringLiteral("p"));
        b.State.Comptes[1].Include = false;
        b.relever(3); // the first account only
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(s.tentatives, 3);
        QCOMPARE(b.State.Comptes[0].NbMessage, -1);
        QVERIFY(b.vu(Localisation::StatusError(-23016, QStringLiteral("Muet"))));
        QCOMPARE(
            b.infos.count(Localisation::StatusPhase(Localisation::Txt_PasDeReponse, QStringLiteral("Muet"))),
            3);
        QCOMPARE(b.creq.questions.size(), 1);
        QVERIFY(b.creq.questions[0].contains(QStringLiteral("-23016 : Timeout Error")));
    }

    // A failure on message 2 of 3, or at login: the run ends that account and goes on with the next,
    // the user asked once (manual run), the list holding what was received.
    void echecs_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lignes");
        QTest::addColumn<int>("compte");
        QTest::addColumn<bool>("question");
        QTest::newRow("-ERR USER") << int(Serveur::Mode::ErrUser) << 0 << -1 << true;
        QTest::newRow("-ERR PASS") << int(Serveur::Mode::ErrPass) << 0 << -1 << true;
        QTest::newRow("-ERR STAT") << int(Serveur::Mode::ErrStat) << 0 << -1 << true;
        QTest::newRow("-ERR TOP") << int(Serveur::Mode::ErrTop) << 1 << 1 << true;
        QTest::newRow("drop in TOP") << int(Serveur::Mode::CoupeTop) << 1 << 1 << false;
        QTest::newRow("garbage") << int(Serveur::Mode::Dechet) << 1 << 1 << true;
        QTest::newRow("silent TOP") << int(Serveur::Mode::SilenceTop) << 1 << 1 << false;
    }
    void echecs() {
        QFETCH(int, mode);
        QFETCH(int, lignes);
        QFETCH(int, compte);
        QFETCH(bool, question);
        Serveur s;
        s.mode = Serveur::Mode(mode);
        Banc b;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.compte(QStringLiteral("Deux"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.relever(1);
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(b.State.Comptes[0].NbMessage, compte);
        // The second account met the same server and failed the same way: each failure reported once.
        QCOMPARE(b.State.Liste.rowCount(), 2 * lignes);
        QCOMPARE(b.creq.questions.size(), question ? 2 : 0);
        QCOMPARE(b.creq.recreations, 2);
        QVERIFY(b.creq.boites.isEmpty());
    }

    // The pause slider paces the login: the status text after one pause, the count after a second.
    void pause_rythmeLaConnexion() {
        CoopThread::setEchelleSommeilsPourTests(100); // the pacing itself is measured
        Serveur s;
        Banc b;
        b.releve.ValSlidPause = [] { return 12; }; // 200 ms
        b.compte(QStringLiteral("Perso"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        QElapsedTimer t;
        qint64 pass = -1, stat = -1, etablie = -1;
        const QString texte = Localisation::StatusPhase(Localisation::Txt_Connexion_etablie_avec, "Perso");
        b.releve.AffInfos = [&](const QString& x) {
            b.infos << x;
            if (x == texte) etablie = t.elapsed();
        };
        s.surLigne = [&](const QByteArray& l) {
            if (l.startsWith("PASS")) pass = t.elapsed();
            if (l.startsWith("STAT")) stat = t.elapsed();
        };
        t.start();
        b.relever(1);
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(b.State.Liste.rowCount(), 3);
        QVERIFY(pass >= 0 && etablie > pass && stat > etablie);
        QVERIFY2(etablie - pass >= 195, qPrintable(QString::number(etablie - pass)));
        QVERIFY2(stat - etablie >= 195, qPrintable(QString::number(stat - etablie)));
        QVERIFY(b.creq.questions.isEmpty());
    }

    // A link whose encryption differs from the account's setting is our own fault: the user is told,
    // and no credential goes over a link that should be encrypted and is not.
    void tls_etatDifferent_data() {
        QTest::addColumn<bool>("compteTls");
        QTest::addColumn<bool>("lienChiffre");
        QTest::addColumn<int>("lignes");
        QTest::newRow("plain account, encrypted link") << false << true << 3;
        QTest::newRow("TLS account, plain link") << true << false << 0;
    }
    void tls_etatDifferent() {
        QFETCH(bool, compteTls);
        QFETCH(bool, lienChiffre);
        QFETCH(int, lignes);
        Serveur s;
        s.chiffre = lienChiffre;
        bool identifiants = false;
        s.surLigne = [&](const QByteArray& l) {
            identifiants |= l.startsWith("USER") || l.startsWith("PASS");
        };
        Banc b;
        const int i = b.compte(QStringLiteral("Perso"), QStringLiteral("h"), 110, QStringLiteral("u"),
                               QStringLiteral("p"));
        b.State.Comptes[i].SecureSLin = compteTls;
        platform::Dialogs::takeRecords();
        b.relever(1);
        QVERIFY(b.attendreRepos(30000));
        const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
        QCOMPARE(boites.size(), 1);
        QCOMPARE(boites[0].text, QStringLiteral("Error ! Please contact the authors.\n"
                                                "ConnectionEstablished, should be the same value :\n"
                                                "Me.SSLConnected : %1\nSecureSL(CpteActuel)) : %2")
                                     .arg(lienChiffre ? "True" : "False", compteTls ? "True" : "False"));
        QCOMPARE(b.State.Liste.rowCount(), lignes);
        QCOMPARE(identifiants, lignes > 0);
    }

    // The user is asked while the status line names the error, and before the connection is ended: the
    // QUIT goes out only after the answer.
    void erreur_questionAvantQuit_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::newRow("-ERR USER") << int(Serveur::Mode::ErrUser) << 2;
        QTest::newRow("-ERR PASS") << int(Serveur::Mode::ErrPass) << 1;
        QTest::newRow("-ERR STAT") << int(Serveur::Mode::ErrStat) << 0;
        QTest::newRow("-ERR TOP") << int(Serveur::Mode::ErrTop) << 5;
    }
    void erreur_questionAvantQuit() {
        QFETCH(int, mode);
        QFETCH(int, code);
        Serveur s;
        s.mode = Serveur::Mode(mode);
        Banc b;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        QString statutPendant;
        int quitsPendant = -1;
        b.creq.surQuestion = [&] {
            statutPendant = b.infos.value(b.infos.size() - 1);
            quitsPendant = s.quits;
        };
        b.relever(1);
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(b.creq.questions.size(), 1);
        QCOMPARE(statutPendant, Localisation::StatusError(code, QStringLiteral("Un")));
        QCOMPARE(quitsPendant, 0);
        QCOMPARE(s.quits, 1);
        const qsizetype erreur = b.infos.indexOf(statutPendant);
        QVERIFY(b.infos.indexOf(Localisation::StatusPhase(Localisation::Txt_Deconnexion_de, "Un"), erreur) >
                erreur);
    }

    // An automatic run asks nothing, but says why an account failed: on the status line it leaves at its
    // end and in the fetch-details window; a manual run gives the reason in its question.
    void erreur_automatiqueDitPourquoi_data() {
        QTest::addColumn<bool>("automatique");
        QTest::newRow("automatic") << true;
        QTest::newRow("manual") << false;
    }
    void erreur_automatiqueDitPourquoi() {
        QFETCH(bool, automatique);
        Serveur s;
        s.mode = Serveur::Mode::RefusTls;
        Banc b;
        b.compte(QStringLiteral("Perso"), QStringLiteral("h"), 995, QStringLiteral("u"), QStringLiteral("p"));
        b.relever(1, automatique);
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(s.tentatives, 1);
        const QString raison = QStringLiteral("The certificate is self-signed, and untrusted");
        const int code = platform::Pop3Socket::ErrFluxBase + int(QAbstractSocket::SslHandshakeFailedError);
        const QString pourquoi =
            Localisation::StatusError(code, QStringLiteral("Perso")) + QStringLiteral(" : ") + raison;
        if (automatique) {
            QVERIFY(b.creq.questions.isEmpty());
            // The line keeps the error and its account; the reason is in the help tag.
            QVERIFY2(b.infos.last().endsWith(Localisation::StatusError(code, QStringLiteral("Perso"))),
                     qPrintable(b.infos.join(QLatin1Char('\n'))));
            QCOMPARE(b.cible.raisons.last(), pourquoi);
            QCOMPARE(b.creq.comptes.last(), pourquoi);
        } else {
            QCOMPARE(b.creq.questions.size(), 1);
            QVERIFY(b.creq.questions[0].endsWith(Localisation::Txt_Code_erreur() + QString::number(code) +
                                                 QStringLiteral(" : ") + raison));
            QVERIFY(!b.infos.last().contains(raison));
            QCOMPARE(b.creq.comptes.last(), QString());
        }
    }

    // Each message listed is shown in the source pane as it comes, in the view the keys held ask for,
    // and the list follows it; the verdict is the same whatever the keys.
    void listage_paneauEtListeSuivent_data() {
        QTest::addColumn<int>("touches");
        QTest::addColumn<QString>("montre");
        QTest::newRow("no key: the summary")
            << int(Qt::NoModifier) << QString(Localisation::StText_Objet() + "m3");
        QTest::newRow("Alt: the source") << int(Qt::AltModifier) << QStringLiteral("Subject: m3");
    }
    void listage_paneauEtListeSuivent() {
        QFETCH(int, touches);
        QFETCH(QString, montre);
        Serveur s;
        Banc b;
        b.State.MotsBloquer << QStringLiteral("m2");
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        QList<int> suivies;
        QStringList panneaux;
        b.releve.SuivreLigne = [&](int row) {
            suivies << row;
            panneaux << b.State.TxtAreaSource;
        };
        Fncts::ModificateursPourTests(Qt::KeyboardModifiers(touches));
        b.relever(1);
        const bool repos = b.attendreRepos(30000);
        Fncts::ModificateursPourTests(std::nullopt);
        QVERIFY(repos);
        QCOMPARE(suivies, (QList<int>{0, 1, 2}));
        QVERIFY2(panneaux[0].contains(montre.chopped(1) + "1"), qPrintable(panneaux[0]));
        QVERIFY2(b.State.TxtAreaSource.contains(montre), qPrintable(b.State.TxtAreaSource));
        QCOMPARE(b.State.Liste.record(1)->Decision, Verdict::Spam);
        QCOMPARE(b.State.NbSpam(), 1);
    }

    // A message's status line and asked number come before its row, and before anything the server or
    // the user does next; a server slow to answer has them shown while its answer is waited for.
    void statut_avantLaLigne_data() {
        QTest::addColumn<int>("cas");
        QTest::newRow("quick server") << 0;
        QTest::newRow("TOP 2 answered late") << 1;
        QTest::newRow("stop while TOP 2 is waited for") << 2;
        QTest::newRow("a stray line right after the TOP 2 answer") << 3;
    }
    void statut_avantLaLigne() {
        QFETCH(int, cas);
        Serveur s;
        Banc b;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        const auto statut = [](int i) {
            return Localisation::StatusFetchProgress(i, i, 3, QStringLiteral("Un"));
        };
        QStringList journal;
        b.creq.espion = [&](CodeRequete code, const QString& t) {
            if (code == CodeRequete::Infos && t.startsWith(Localisation::Txt_Recept_message()))
                journal << t;
            else if (code == CodeRequete::DetailsIDs && !t.startsWith(QLatin1Char('\t')))
                journal << QStringLiteral("ids ") + t;
        };
        b.releve.SuivreLigne = [&](int row) { journal << QStringLiteral("row %1").arg(row); };
        bool vuPendantAttente = false;
        bool repondu = false;
        if (cas == 1) {
            s.muetSur = "TOP 2";
            s.surLigne = [&](const QByteArray& l) {
                if (!l.startsWith("TOP 2") || repondu) return;
                QTimer::singleShot(200, &s, [&] {
                    vuPendantAttente = b.vu(statut(2));
                    repondu = true;
                    s.muetSur.clear();
                    s.repondre("TOP 2 20");
                });
            };
        } else if (cas == 2) {
            s.mode = Serveur::Mode::SilenceTop;
            s.surLigne = [&](const QByteArray& l) {
                if (l.startsWith("TOP 2")) QTimer::singleShot(0, &b.runs, [&] { b.runs.TraitArretUrg(); });
            };
        } else if (cas == 3) {
            // Read with the answer, in the same event: the session's error is written at once.
            s.muetSur = "TOP 2";
            s.surLigne = [&](const QByteArray& l) {
                if (l.startsWith("TOP 2"))
                    s.flux->envoyer(
                        "+OK\r\nFrom: a@example.com\r\nSubject: m2\r\n\r\nbody\r\n.\r\nstray\r\n");
            };
        }
        QString statutPendant;
        b.creq.surQuestion = [&] { statutPendant = b.infos.value(b.infos.size() - 1); };
        b.relever(1);
        QVERIFY(b.attendreRepos(20000));
        QStringList attendu;
        for (int i = 1; i <= 3; ++i) {
            attendu << statut(i) << QStringLiteral("ids %1\t").arg(i);
            if (cas == 2 && i == 2) break;
            attendu << QStringLiteral("row %1").arg(i - 1);
            if (cas == 3 && i == 2) break;
        }
        QCOMPARE(journal, attendu);
        if (cas == 1) QVERIFY(vuPendantAttente);
        if (cas == 2) {
            const qsizetype annule = b.infos.indexOf(Localisation::Txt_Releve_a_ete_annule());
            QVERIFY(annule > b.infos.indexOf(statut(2)));
        }
        // The question about the error is asked with the error on the status line.
        if (cas == 3)
            QCOMPARE(statutPendant,
                     Localisation::StatusError(platform::Pop3Socket::ErrReponse, QStringLiteral("Un")));
        else
            QVERIFY(statutPendant.isEmpty());
    }

    void erreur_arreterSauteLesComptesSuivants() {
        Serveur s;
        s.mode = Serveur::Mode::ErrPass;
        Banc b;
        b.creq.reponse = Fncts::ReponseAnnuler;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.compte(QStringLiteral("Deux"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.relever(1);
        QVERIFY(b.attendreRepos(20000));
        QCOMPARE(b.creq.questions.size(), 1);
        QCOMPARE(s.tentatives, 1);
        QCOMPARE(b.State.Comptes[1].NbMessage, -1);
    }

    // Each session talks through a stream of its own and starts with no error of the one before: the
    // second account, whose server answers, is fetched whole after the first one's refusal.
    void sessionNeuveParCompte() {
        Serveur s;
        s.mode = Serveur::Mode::ErrPass;
        int passes = 0;
        s.surLigne = [&](const QByteArray& l) {
            if (l.startsWith("PASS") && ++passes == 2) s.mode = Serveur::Mode::Normal;
        };
        Banc b;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.compte(QStringLiteral("Deux"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.relever(1, true);
        QVERIFY(b.attendreRepos(20000));
        QCOMPARE(s.fluxFaits, 2);
        QCOMPARE(b.State.Comptes[0].NbMessage, -1);
        QCOMPARE(b.State.Comptes[1].NbMessage, 3);
        QCOMPARE(b.State.Liste.rowCount(), 3);
        QVERIFY(b.releve.Session() != nullptr);
        QCOMPARE(b.releve.Session()->CodeErrNo, 0);
        QCOMPARE(b.releve.Session()->TexteErrMess, QString());
        QCOMPARE(b.releve.IssueFermeture(), platform::Pop3Socket::IssueQuit::Acceptee);
    }

    void erreur_automatiqueNeDemandeRien() {
        Serveur s;
        s.mode = Serveur::Mode::ErrPass;
        Banc b;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.compte(QStringLiteral("Deux"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.relever(1, true);
        QVERIFY(b.attendreRepos(20000));
        QVERIFY(b.creq.questions.isEmpty());
        QCOMPARE(s.tentatives, 2); // the run went on with the second account
        QVERIFY(b.vu(Localisation::StatusError(1, QStringLiteral("Deux"))));
    }

    // The user's stop at each point of a session: the run ends after one attempt, the interface is idle, the
    // messages whose answer came are listed, no TOP goes out after the stop and the next account is
    // never opened. The stop comes when the server reads the given command; with muet, the server
    // leaves that command unanswered (after the first bytes of its answer, when given), so the stop
    // finds the client waiting.
    void arret_data() {
        QTest::addColumn<QByteArray>("ligne");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("muet");
        QTest::addColumn<QByteArray>("partiel");
        QTest::addColumn<int>("recus");
        QTest::addColumn<int>("tops");
        const int normal = int(Serveur::Mode::Normal);
        QTest::newRow("while connecting")
            << QByteArray() << int(Serveur::Mode::Silence) << false << QByteArray() << -1 << 0;
        QTest::newRow("at login") << QByteArray("PASS") << normal << false << QByteArray() << -1 << 0;
        QTest::newRow("waiting for the login")
            << QByteArray("PASS") << normal << true << QByteArray() << -1 << 0;
        QTest::newRow("after login, before the count")
            << QByteArray("STAT") << normal << true << QByteArray() << -1 << 0;
        QTest::newRow("during UIDL") << QByteArray("UIDL") << normal << true
                                     << QByteArray("+OK\r\n1 uid-1\r\n") << -1 << 0;
        QTest::newRow("between TOPs") << QByteArray("TOP 1 ") << normal << false << QByteArray() << 1 << 1;
        QTest::newRow("waiting for TOP 2")
            << QByteArray("TOP 2") << int(Serveur::Mode::SilenceTop) << false << QByteArray() << 1 << 2;
        QTest::newRow("during the TOP 2 answer")
            << QByteArray("TOP 2 ") << normal << true << QByteArray("+OK\r\nFrom: a@example.com\r\nSubj") << 1
            << 2;
        QTest::newRow("at QUIT") << QByteArray("QUIT") << normal << false << QByteArray() << 3 << 3;
        QTest::newRow("QUIT unanswered") << QByteArray("QUIT") << normal << true << QByteArray() << 3 << 3;
    }
    void arret() {
        QFETCH(QByteArray, ligne);
        QFETCH(int, mode);
        QFETCH(bool, muet);
        QFETCH(QByteArray, partiel);
        QFETCH(int, recus);
        QFETCH(int, tops);
        Serveur s;
        s.mode = Serveur::Mode(mode);
        if (muet) {
            s.muetSur = ligne;
            s.partiel = partiel;
        }
        Banc b;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        b.compte(QStringLiteral("Deux"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        bool arrete = false;
        auto arreter = [&] {
            if (arrete) return;
            arrete = true;
            QTimer::singleShot(0, &b.runs, [&] { b.runs.TraitArretUrg(); });
        };
        if (!ligne.isEmpty())
            s.surLigne = [&](const QByteArray& l) {
                if (l.startsWith(ligne)) arreter();
            };
        else
            QTimer::singleShot(100, [&] { arreter(); });
        b.relever(1);
        QVERIFY(b.attendreRepos(60000));
        QVERIFY(arrete);
        QCOMPARE(b.State.Comptes[0].NbMessage, recus);
        QCOMPARE(b.State.Liste.rowCount(), std::max(0, recus));
        QCOMPARE(b.State.Comptes[1].NbMessage, -1); // never opened
        QCOMPARE(s.tops, tops);
        QCOMPARE(s.tentatives, 1);
        QVERIFY(b.creq.questions.isEmpty());

        // Nothing of the stop is left for the next run: it takes both accounts whole.
        s.surLigne = nullptr;
        s.muetSur.clear();
        s.mode = Serveur::Mode::Normal;
        b.relever(1);
        QVERIFY(b.attendreRepos(20000));
        QCOMPARE(b.State.Comptes[0].NbMessage, 3);
        QCOMPARE(b.State.Comptes[1].NbMessage, 3);
        QCOMPARE(b.State.Liste.rowCount(), 6);
        QVERIFY(b.creq.questions.isEmpty());
    }

    // What a server sends is bounded: a greeting line over the client's bound, or a TOP answer over it,
    // ends the session with the error reported, and the run goes idle; a 1 MB line inside a message is
    // mail (under the answer's bound) and is listed, decoded in bounded time.
    void lignesGeantes_data() {
        QTest::addColumn<QByteArray>("accueil");
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<int>("recus");
        QTest::addColumn<int>("erreur");    // the error asked about; 0: none
        QTest::addColumn<QString>("debut"); // how the bodies of the big messages begin
        const QByteArray mega(1024 * 1024, 'a');
        QTest::newRow("1 MB greeting line")
            << "+OK " + mega + "\r\n"
            << QByteArray() << -1 << platform::Pop3Socket::ErrTropLong << QString();
        QTest::newRow("1 MB line in a TOP answer") << QByteArray("+OK ready\r\n") << "x" + mega + "\r\n"
                                                   << 3 << 0 << QLatin1Char('x') + QString(1000, u'a');
        // Codes, entities and tags all the way: every decoding step has work on each byte. In fewer lines
        // than TOP asks, so that all of it is listed.
        QByteArray ligneCodes;
        while (ligneCodes.size() < mega.size() / 19)
            ligneCodes += "a&amp;b=3Dc<b>d</b>&#233;";
        QByteArray codes;
        for (int i = 0; i < 19; ++i)
            codes += ligneCodes + "=\r\n";
        QTest::newRow("1 MB of codes and tags in a TOP answer")
            << QByteArray("+OK ready\r\n") << "x" + codes << 3 << 0 << u"xa&b=cdéa&b=cdé"_qs;
        QByteArray trop;
        const QByteArray ligne = QByteArray(1000, 'b') + "\r\n";
        while (trop.size() <= platform::Pop3Socket::kReponseMax)
            trop += ligne;
        QTest::newRow("TOP answer over its bound")
            << QByteArray("+OK ready\r\n") << trop << 1 << platform::Pop3Socket::ErrTropLong << QString();
    }
    void lignesGeantes() {
        QFETCH(QByteArray, accueil);
        QFETCH(QByteArray, corps);
        QFETCH(int, recus);
        QFETCH(int, erreur);
        QFETCH(QString, debut);
        Serveur s;
        s.accueil = accueil;
        s.corpsTop = corps;
        Banc b;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        // The processor time the fetch takes, not the wall-clock time, which the other tests running
        // beside this one stretch: a decoding that grew with the square of the size would use minutes.
        const std::clock_t debutCpu = std::clock();
        b.relever(1);
        QVERIFY(b.attendreRepos(120000));
        const double cpu = double(std::clock() - debutCpu) / CLOCKS_PER_SEC;
        QVERIFY2(cpu < 20.0, qPrintable(QString::number(cpu)));
        QCOMPARE(b.State.Comptes[0].NbMessage, recus);
        QCOMPARE(b.State.Liste.rowCount(), std::max(0, recus));
        QCOMPARE(s.tentatives, 1);
        if (erreur) {
            QCOMPARE(b.creq.questions.size(), 1);
            QVERIFY2(b.creq.questions[0].contains(QString::number(erreur) + QStringLiteral(" : ")),
                     qPrintable(b.creq.questions[0]));
            QVERIFY(b.vu(Localisation::StatusError(erreur, QStringLiteral("Un"))));
        } else {
            QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.creq.questions.join(QLatin1Char('\n'))));
            QVERIFY(b.State.Liste.record(1)->EmailPText.texte().startsWith(debut));
            QVERIFY(
                b.State.Liste.cell(1, ColTaille).remove(QLatin1Char('>')).startsWith(QStringLiteral("1 0")));
        }
        QVERIFY(!b.State.BtnReleverMessOn);
        QVERIFY(!b.rel.isRunning());
    }

    // A long answer is made into its record, judged and its pane made on the pool, not where the window
    // waits: only the short ones' records, verdicts and panes are worked out on the interface thread. The
    // answers are listed in the order they came, each record as CreerTabEmail makes it, each verdict as the
    // test gives it. A list changed while a long one is judged has it judged again, by the lists of now.
    void listage_longuesSurLeCalcul() {
        Serveur s;
        s.nb = 5;
        QByteArray longue;
        for (int i = 0; i < 10; ++i)
            longue += "offer " + QByteArray(100 * 1024, char('a' + i)) + "\r\n";
        s.corpsPour = {{2, longue}, {3, longue + "more\r\n"}, {5, "short\r\n"}};
        Dessins dessins; // outlives the state that calls it
        Banc b;
        b.compte(QStringLiteral("Un"), QStringLiteral("h"), 110, QStringLiteral("u"), QStringLiteral("p"));
        dessins.etat = &b.State;
        b.State.Hooks = &dessins;
        etapesIci().clear();
        // As the second long one's verdict has gone to the pool, the user blocks its subject.
        static MainState* etat = nullptr;
        etat = &b.State;
        platform::g_ecouteEtapes = [](const char* e) {
            static bool envoi = false;
            static int envois = 0;
            if (envoi && ++envois == 2) filter::SetMotsBloquer(*etat, {QStringLiteral("m3")});
            envoi = e && qstrcmp(e, "fetch: the verdict sent to the pool") == 0;
            if (e) etapesIci() << QString::fromLatin1(e);
        };
        b.relever(1);
        const bool repos = b.attendreRepos(120000);
        platform::g_ecouteEtapes = nullptr;
        QVERIFY(repos);
        QCOMPARE(b.State.Liste.rowCount(), 5);
        QCOMPARE(b.State.MotsBloquer, QStringList{QStringLiteral("m3")});
        const QList<Verdict> verdicts{Verdict::Inco, Verdict::Inco, Verdict::Spam, Verdict::Inco,
                                      Verdict::Inco};
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(b.State.Liste.record(row)->Decision, verdicts[row]);
            QCOMPARE(b.State.Liste.record(row)->Test, verdicts[row]);
        }
        // The short ones, and the long one judged again.
        QCOMPARE(etapesIci().count(QStringLiteral("spam test: the verdict")), 4);
        QCOMPARE(etapesIci().count(QStringLiteral("fetch: the verdict sent to the pool")), 2);
        // Each shown as it was listed, a long one's pane made on the pool and drawn at a turn of its own; the
        // last stays.
        QCOMPARE(etapesIci().count(QStringLiteral("spam test: the pane's text")), 3);
        QCOMPARE(etapesIci().count(QStringLiteral("fetch: the pane sent to the pool")), 2);
        QCOMPARE(etapesIci().count(QStringLiteral("spam test: the pane's text taken from the pool")), 2);
        QCOMPARE(etapesIci().count(QStringLiteral("spam test: the pane shown")), 5);
        QVERIFY(b.State.TxtAreaSource.contains(QStringLiteral("m5")));
        // Each drawn, in its turn, with its own text and marks: a long one's pane is drawn once they are
        // made, before the next message is listed. What each redraw showed: 0, the pane emptied as the
        // fetch clears the list; n, message n's pane.
        b.State.Hooks = nullptr;
        QList<Panneau> panneaux{Panneau{}};
        for (int row = 0; row < 5; ++row) {
            filter::MontrerDansPanneau(b.State, row, filter::Vue::Resume, false, /*dessiner=*/false);
            panneaux << panneauDe(b.State);
        }
        QStringList dessines;
        QStringList lignes;
        for (qsizetype i = 0; i < dessins.vus.size(); ++i) {
            dessines << QString::number(panneaux.indexOf(dessins.vus[i]));
            lignes << QString::number(dessins.lignes[i]);
        }
        QCOMPARE(dessines.join(QLatin1Char(' ')), QStringLiteral("0 1 2 3 4 5"));
        QCOMPARE(lignes.join(QLatin1Char(' ')), QStringLiteral("0 1 2 3 4 5"));
        // What a long one's pane draws of its text (its lines found over megabytes) came with it from the
        // pool, as the window would have made it.
        QCOMPARE(dessins.bornes.join(QLatin1Char(' ')), QStringLiteral("- - = = - -"));
        const QList<decode::Encodage> encod;
        const decode::CodeTable codes;
        for (int row = 0; row < 5; ++row) {
            const MessageRecord* r = b.State.Liste.record(row);
            QVERIFY(r);
            QCOMPARE(r->ID, row + 1);
            QCOMPARE(r->No, row + 1);
            const MessageRecord attendu = fetch::CreerTabEmail(
                fetch::couperCorps(s.texteTop(row + 1), fetch::LignesTop(b.runs.NbLignChargees)), row + 1,
                r->CompteId, b.runs.NbLignChargees, fetch::ContexteMessage{encod, codes, b.State});
            QCOMPARE(r->Objet, attendu.Objet);
            QCOMPARE(r->De, attendu.De);
            QCOMPARE(r->EmailPText.texte(), attendu.EmailPText.texte());
            QCOMPARE(r->EmailTaille, attendu.EmailTaille);
            QCOMPARE(r->EmailDate, attendu.EmailDate);
            QCOMPARE(r->EmailNo->rawBytes(), attendu.EmailNo->rawBytes());
            QCOMPARE(r->Uidl, QStringLiteral("uid-%1").arg(row + 1));
        }
        QCOMPARE(etapesIci().count(QStringLiteral("record: the source")), 3);
    }

    // ------------------------------------------------------------ real server

    void dovecot_comptes() {
        QM_START_DOVECOT(m_server);
        accelerer(1);
        platform::Pop3FluxSsl::setCaCertificatesForTests({m_server.caCertificate()});
        m_server.clear(QString::fromLatin1(test::Dovecot::kAlice));
        m_server.clear(QString::fromLatin1(test::Dovecot::kBob));
        m_server.clear(QString::fromLatin1(test::Dovecot::kCarol));
        m_server.addMessage(QString::fromLatin1(test::Dovecot::kBob), mail(1, "viagra offer"));
        for (int i = 1; i <= 20; ++i)
            m_server.addMessage(QString::fromLatin1(test::Dovecot::kCarol), mail(i));

        Banc b;
        b.State.MotsBloquer << QStringLiteral("viagra");
        const QString h = m_server.host();
        auto pass = [&](const char* u) { return m_server.password(QString::fromLatin1(u)); };
        const int a = b.compte(QStringLiteral("Vide"), h, m_server.pop3Port(),
                               QString::fromLatin1(test::Dovecot::kAlice), pass(test::Dovecot::kAlice));
        const int bo = b.compte(QStringLiteral("Un TLS"), h, m_server.pop3sPort(),
                                QString::fromLatin1(test::Dovecot::kBob), pass(test::Dovecot::kBob));
        b.State.Comptes[bo].SecureSLin = true;
        const int c = b.compte(QStringLiteral("Vingt APOP"), h, m_server.pop3Port(),
                               QString::fromLatin1(test::Dovecot::kCarol), pass(test::Dovecot::kCarol));
        b.State.Comptes[c].PassCrypt = true;
        b.relever(1);
        QVERIFY(b.attendreRepos(90000));
        QVERIFY2(b.creq.questions.isEmpty(), qPrintable(b.creq.questions.join(QLatin1Char('\n'))));
        QCOMPARE(b.State.Comptes[a].NbMessage, 0);
        QCOMPARE(b.State.Comptes[bo].NbMessage, 1);
        QCOMPARE(b.State.Comptes[c].NbMessage, 20);
        QCOMPARE(b.State.Liste.rowCount(), 21);
        QCOMPARE(b.State.Liste.record(0)->Decision, Verdict::Spam);
        QCOMPARE(b.State.Liste.record(20)->Objet, QStringLiteral("hello 20"));
        QCOMPARE(b.State.Liste.record(20)->ID, 20);
        QVERIFY(!b.State.Liste.record(20)->Uidl.isEmpty());
        QCOMPARE(b.State.NbSpam(), 1);
    }

    // A real server whose certificate is not trusted: an automatic run asks nothing, sends no credential,
    // and its last status line and the fetch-details window give the TLS reason.
    void dovecot_tlsRefuseEnAutomatique() {
        QM_START_DOVECOT(m_server);
        accelerer(1);
        platform::Pop3FluxSsl::setCaCertificatesForTests({m_server.untrustedCaCertificate()});
        Banc b;
        const int i = b.compte(QStringLiteral("Perso"), m_server.host(), m_server.pop3sPort(),
                               QString::fromLatin1(test::Dovecot::kAlice),
                               m_server.password(QString::fromLatin1(test::Dovecot::kAlice)));
        b.State.Comptes[i].SecureSLin = true;
        const qsizetype journal = m_server.log().size();
        b.relever(1, true);
        const bool repos = b.attendreRepos(30000);
        platform::Pop3FluxSsl::setCaCertificatesForTests({m_server.caCertificate()});
        QVERIFY(repos);
        QVERIFY(b.creq.questions.isEmpty());
        QCOMPARE(b.State.Comptes[i].NbMessage, -1);
        QVERIFY(!m_server.log().mid(journal).contains(QStringLiteral("user=<alice>")));
        const QString debut = Localisation::StatusError(
            platform::Pop3Socket::ErrFluxBase + int(QAbstractSocket::SslHandshakeFailedError), "Perso");
        const QString pourquoi = b.creq.comptes.last();
        QVERIFY2(pourquoi.startsWith(debut + QStringLiteral(" : ")) && pourquoi.size() > debut.size() + 3,
                 qPrintable(pourquoi));
        QVERIFY2(b.infos.last().endsWith(debut), qPrintable(b.infos.join(QLatin1Char('\n'))));
        QCOMPARE(b.cible.raisons.last(), pourquoi);
    }

    void dovecot_mauvaisMotDePasse() {
        QM_START_DOVECOT(m_server);
        accelerer(1);
        Banc b;
        b.compte(QStringLiteral("Faux"), m_server.host(), m_server.pop3Port(),
                 QString::fromLatin1(test::Dovecot::kAlice), QStringLiteral("wrong"));
        b.relever(1);
        QVERIFY(b.attendreRepos(30000));
        QCOMPARE(b.State.Comptes[0].NbMessage, -1);
        QVERIFY(b.vu(Localisation::StatusError(1, QStringLiteral("Faux"))));
        QCOMPARE(b.creq.questions.size(), 1);
        QVERIFY(!b.State.BtnReleverMessOn);
    }
};

QTEST_MAIN(TestReleve)
#include "tst_releve.moc"
