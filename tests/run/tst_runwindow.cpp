// Run control's side of the main window: the status dot's painting, the reply buttons and the named
// sounds as the running program uses them.
#include "app/App.h"
#include "app/Startup.h"
#include "fetch/WinSocket.h"
#include "mainwin/TabPanel.h"
#include "mainwin/Vues.h"
#include "mainwin/WinMain.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "purge/WinLog.h"
#include "run/PtitRond.h"
#include "status/WinDetails.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>

using namespace qm;

namespace {

// w() gives the main window of the App started in initTestCase; every test below drives that one
// window.
WinMain& w() {
    return WinMain::instance();
}

// selectionner replaces the selection with whole rows. It then makes the last row current without
// changing the selection, so a reply button sees exactly these rows.
void selectionner(const QList<int>& rows) {
    QItemSelection sel;
    for (int r : rows)
        sel.select(w().State.Liste.index(r, 0), w().State.Liste.index(r, kMessageColumns - 1));
    auto* model = w().ListBoxMessages->selectionModel();
    model->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty())
        model->setCurrentIndex(w().State.Liste.index(rows.last(), 0), QItemSelectionModel::NoUpdate);
}

// The plain boxes shown since the last call.
QStringList boites() {
    // Pending events are processed first, so boxes raised by paints or timers are recorded before
    // takeRecords drains them.
    test::laisserPasser();
    QStringList out;
    for (const auto& r : platform::Dialogs::takeRecords())
        out << r.text;
    return out;
}

} // namespace

class TestRunWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<App> m_app;

private Q_SLOTS:
    // Scratch folders are set before Demarrer so start-up reads and writes only under the
    // temporary home. replyButtons needs at least one account from that start-up, since it uses
    // Comptes[0].
    void initTestCase() {
        test::useScratchFolders(m_home.path());
        m_app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        QVERIFY(Fncts::AinitProg);
        QVERIFY(w().State.Comptes.size() > 0);
    }

    // Passing std::nullopt removes the test override, so modifiers are read from the real keyboard
    // again.
    void cleanupTestCase() {
        Terminer(m_app);
        Fncts::ModificateursPourTests(std::nullopt);
    }

    // Draining dialogs, opened links and beeps means each test counts only its own. The test also
    // starts on the Messages tab (index 0) with no modifier held, DrapMenu set, an empty message
    // list and an empty composer queue.
    void init() {
        platform::Dialogs::takeRecords();
        platform::Desktop::takeOpened();
        platform::takeBeepCount();
        Fncts::ModificateursPourTests(Qt::NoModifier);
        Fncts::DrapMenu = true;
        w().TabPanelMessFiltr->setSelectedPanelIndex(0);
        w().State.Liste.clear();
        m_app->FileComposeur.clear();
    }

    // --- status dot ---

    void dotPainting_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("image"); // -1: nothing drawn
        QTest::addColumn<QString>("erreur");
        const QString e =
            QStringLiteral("Error ! Please contact the authors.\nCoulPtitRond Which Color? PtitRond = ");
        // Codes 0 to 2 give images 0 to 2. Any other code on tab 0 draws nothing and gives the
        // error text ending with that code. On tab 1 nothing is drawn and no error is given,
        // whatever the code.
        QTest::newRow("red") << 0 << 0 << 0 << "";
        QTest::newRow("grey") << 0 << 1 << 1 << "";
        QTest::newRow("green") << 0 << 2 << 2 << "";
        QTest::newRow("code 3") << 0 << 3 << -1 << e + "3";
        QTest::newRow("code -1") << 0 << -1 << -1 << e + "-1";
        QTest::newRow("filters tab") << 1 << 0 << -1 << "";
        QTest::newRow("filters tab, bad code") << 1 << 3 << -1 << "";
    }
    void dotPainting() {
        QFETCH(int, tab);
        QFETCH(int, code);
        QFETCH(int, image);
        QFETCH(QString, erreur);
        const run::PeintureRond p = run::PeindrePtitRond(tab, code);
        QCOMPARE(p.image ? int(*p.image) : -1, image);
        QCOMPARE(p.erreur, erreur);
        // The window: a box per paint while the code stays wrong, none on the Filters tab.
        w().TabPanelMessFiltr->setSelectedPanelIndex(tab);
        w().State.PtitRond = Verdict(code);
        w().show();
        // Two repaints must give two identical boxes: the error is shown on each paint while the
        // code stays wrong, not only once.
        w().CanvPtitRond->repaint();
        w().CanvPtitRond->repaint();
        QCOMPARE(boites(), (erreur.isEmpty() ? QStringList() : QStringList{erreur, erreur}));
        w().State.PtitRond = Verdict::Inco;
    }

    void refreshRepaintsTwice() {
        int peintures = 0;
        // Peindre is wrapped so that each paint is counted and still drawn. The original is put
        // back at the end.
        const auto peindre = w().CanvPtitRond->Peindre;
        w().CanvPtitRond->Peindre = [&](QPainter& painter) {
            ++peintures;
            peindre(painter);
        };
        w().show();
        // The window's first paints are let through and then the count is reset, so only paints
        // caused by RefreshPtitRond are counted.
        test::laisserPasser(20);
        peintures = 0;
        w().RefreshPtitRond();
        // RefreshPtitRond only starts TimerPtitRond. The timer then stops by itself, and at least
        // one paint follows.
        QVERIFY(w().TimerPtitRond.isActive());
        QTRY_VERIFY(!w().TimerPtitRond.isActive());
        QTRY_VERIFY(peintures >= 1);
        w().CanvPtitRond->Peindre = peindre;
    }

    // --- automatic fetch ---

    void automaticTickWhileBusy_data() {
        QTest::addColumn<bool>("fetchRunning");
        QTest::addColumn<bool>("purgeRunning");
        QTest::addColumn<QString>("infos"); // "next": the next-fetch line
        QTest::newRow("dialog open, no run") << false << false << "next";
        QTest::newRow("fetch running") << true << false << "unchanged";
        QTest::newRow("purge running") << false << true << "unchanged";
    }
    void automaticTickWhileBusy() {
        QFETCH(bool, fetchRunning);
        QFETCH(bool, purgeRunning);
        QFETCH(QString, infos);
        // The automatic fetch is on, every 10 minutes, with DrapMenu false. In no row is a fetch
        // requested. With neither run going, Infos shows the next fetch 600 seconds ahead; with a
        // fetch or a purge running, Infos is left as it was.
        w().EdFieldAutoRelDelai->setText(QStringLiteral("10"));
        w().CheckBoxAutoRel->setChecked(true);
        Fncts::DrapMenu = false;
        w().State.BtnReleverMessOn = fetchRunning;
        w().State.BtnSupprMessOn = purgeRunning;
        w().Infos->setText(QStringLiteral("unchanged"));
        QSignalSpy spy(&w(), &WinMain::ReleveDemande);
        // The expected time is computed before and after the tick, so a minute boundary crossed
        // during the call matches either value.
        const auto heure = [] {
            return QLocale().toString(QDateTime::currentDateTime().addSecs(600).time(), QLocale::ShortFormat);
        };
        const QString avant = heure();
        w().TimerRelAuto_Action();
        const QString apres = heure();
        QCOMPARE(spy.size(), 0);
        if (infos == QLatin1String("next")) {
            const QString line = w().Infos->text();
            QVERIFY2(line == QStringLiteral("Déconnecté - Prochain relevé à ") + avant ||
                         line == QStringLiteral("Déconnecté - Prochain relevé à ") + apres,
                     qPrintable(line));
        } else {
            QCOMPARE(w().Infos->text(), infos);
        }
        // The flags, DrapMenu and the check box are restored so the later tests see an idle
        // window.
        w().State.BtnReleverMessOn = false;
        w().State.BtnSupprMessOn = false;
        Fncts::DrapMenu = true;
        w().CheckBoxAutoRel->setChecked(false);
    }

    // --- reply buttons ---

    void replyButtons() {
        // The message belongs to account 0 and has both To and Cc. Its subject holds "&" to check
        // that the link encodes it.
        MessageRecord r;
        r.CompteId = w().State.Comptes[0].Id;
        r.ID = 1;
        r.No = 1;
        r.De = QStringLiteral("Bob <bob@example.net>");
        r.Objet = QStringLiteral("Hi & bye");
        r.EmailDestA = QStringLiteral("me@example.net");
        r.EmailDestCC = QStringLiteral("ann@example.net");
        w().State.Liste.append(r);
        QList<QList<int>> composeur;
        // The composer opener is replaced so that it records account and font size instead of
        // opening a window.
        m_app->Ouvreurs.composeur = [&composeur](int compte, int taillePolice) {
            composeur << QList<int>{compte, taillePolice};
        };

        w().PushButtRepOutApp->setEnabled(true);
        w().PushButtRepInApp->setEnabled(true);
        // Outside, no row: a beep only.
        w().PushButtRepOutApp->click();
        QCOMPARE(platform::takeBeepCount(), 1);
        QVERIFY(platform::Desktop::takeOpened().isEmpty());

        // Outside, one row, Alt: the link with the Cc of all recipients.
        selectionner({0});
        // Holding Alt through ModificateursPourTests makes a reply to all: the cc is To then Cc.
        Fncts::ModificateursPourTests(Qt::AltModifier);
        w().PushButtRepOutApp->click();
        const QList<QUrl> opened = platform::Desktop::takeOpened();
        QCOMPARE(opened.size(), 1);
        const QUrlQuery q(opened.first());
        QCOMPARE(opened.first().path(QUrl::FullyDecoded), r.De);
        QCOMPARE(q.queryItemValue("Subject", QUrl::FullyDecoded), QStringLiteral("Re: Hi & bye"));
        QCOMPARE(q.queryItemValue("cc", QUrl::FullyDecoded),
                 QStringLiteral("me@example.net , ann@example.net"));

        // Inside: one queue entry for the composer, at the text fields' size.
        Fncts::ModificateursPourTests(Qt::NoModifier);
        // Popup index 3 gives font size 12 for the composer. Without Alt the queued entry has the
        // bare sender address and no Cc.
        w().PopupTailleTextEdField->setCurrentIndex(3);
        w().PushButtRepInApp->click();
        QCOMPARE(composeur.size(), 1);
        QCOMPARE(composeur.first(), (QList<int>{0, 12}));
        QCOMPARE(m_app->FileComposeur.size(), 1);
        QCOMPARE(m_app->FileComposeur.first().DestEmail, QStringLiteral("bob@example.net"));
        QCOMPARE(m_app->FileComposeur.first().DestEmCc, QString());
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // --- named sounds ---

    // The workers' requests for the satellite windows reach those windows, the history only while its
    // toggle is on; none is reported as unknown.
    void satelliteRequests() {
        namespace req = run::req;
        // Each Poster takes effect before the next line, as the checks right after it show.
        WinDetails& d = WinDetails::instance();
        w().Requetes.Poster(req::DetailsCompte{QStringLiteral("Compte A")});
        QCOMPARE(d.EditFieldCpte->text(), QStringLiteral("Compte A"));
        w().Requetes.Poster(req::DetailsIDs{7, 9});
        // A DetailsIDs with no second ID sets the sent field to 7 and clears the received one set
        // by the request just before.
        w().Requetes.Poster(req::DetailsIDs{7, std::nullopt});
        QCOMPARE(d.EditFieldIDenv->text(), QStringLiteral("7"));
        QCOMPARE(d.EditFieldIDrecu->text(), QString());
        w().Requetes.Poster(req::NbSpam{3, 4, 5});
        // The spam field shows only the first count, followed by Txt_spam.
        QCOMPARE(d.StaticTextNbSpam->text(), QStringLiteral("3") + Localisation::Txt_spam());

        // The QPointer turns null when the old socket window is deleted, and a new instance exists
        // afterwards.
        const QPointer<fetch::WinSocket> ancienne = &fetch::WinSocket::instance();
        w().Requetes.Poster(req::RecreerFenetrSocket{});
        QVERIFY(ancienne.isNull());
        QVERIFY(fetch::WinSocket::exists());

        purge::WinLog::Afficher(true);
        QVERIFY(purge::WinLog::exists());
        purge::WinLog& log = purge::WinLog::instance();
        // The test waits for the history to load so that the appended text is not mixed with the
        // loaded text.
        QTRY_VERIFY(log.HistoireChargee());
        const QString avant = log.EditFieldLog->toPlainText();
        // With the toggle off, "skipped" is dropped. With it on, "block" is appended with no
        // separator.
        w().SegButtAffLog->setChecked(false);
        w().Requetes.Poster(req::AjoutHist{QStringLiteral("skipped")});
        w().SegButtAffLog->setChecked(true);
        w().Requetes.Poster(req::AjoutHist{QStringLiteral("block")});
        QCOMPARE(log.EditFieldLog->toPlainText(), avant + QStringLiteral("block"));
        purge::WinLog::Afficher(false);
        w().SegButtAffLog->setChecked(false);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    void soundsUseTheWindowsExtensions() {
        // A file in the user's sound folder under a new name plays without a report.
        const QString dossier = QDir(Fncts::DossierPref).filePath(QStringLiteral("QuillmoatSounds"));
        QVERIFY(QDir().mkpath(dossier));
        QFile f(QDir(dossier).filePath(QStringLiteral("Tada.sfil")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        m_app->JouerSon(QStringLiteral("Tada"));
        QCOMPARE(boites(), QStringList());
        QFile::remove(f.fileName());
        m_app->JouerSon(QStringLiteral("Tada"), true);
        QCOMPARE(boites().size(), 1);
    }
};

QM_TEST_MAIN(TestRunWindow)
#include "tst_runwindow.moc"
