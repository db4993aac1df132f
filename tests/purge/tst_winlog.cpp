// The history window in the running program: opened and closed with the main window's toggle and the
// Window menu, its design, the history it shows and the entries a purge hands it, the copy saved in a
// chosen encoding, the clear, the size limit, and a history file that could not be read.
#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "decode/EncodingChoice.h"
#include "mainwin/WinMain.h"
#include "platform/AnchorLayout.h"
#include "platform/CoopThread.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "purge/Historique.h"
#include "purge/WinLog.h"
#include "store/HistoryFile.h"
#include "support/Attentes.h"
#include "support/EcrituresRetenues.h"
#include "support/FailDevice.h"
#include "support/OrthographeTest.h"
#include "support/ServeurPop3Script.h"
#include "support/TestSupport.h"
#include "texts/HelpTags.h"
#include "texts/Localisation.h"
#include "util/Fabrique.h"
#include "util/fncts_state.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace qm;
using platform::DialogButton;
using platform::Dialogs::Record;
using purge::WinLog;

namespace {

const QString kEtoiles(89, QLatin1Char('*'));

// One entry as a purge writes it, about `bytes` long.
QString entree(int n, const QString& body = QString()) {
    const QString eol = purge::kFinDeLigne;
    return QStringLiteral("Date : jeudi 14 mars 2024 09:05:0%1").arg(n % 10) + eol +
           QStringLiteral("De : Expéditeur %1").arg(n) + eol + QStringLiteral("Objet : Sujet n°%1").arg(n) +
           eol + (body.isEmpty() ? QStringLiteral("Corps du message %1, accentué : éèàç").arg(n) : body) +
           eol + kEtoiles + eol;
}

QByteArray lire(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void ecrire(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QStringList boites(const QList<Record>& records) {
    QStringList out;
    for (const Record& r : records)
        out << (r.kind == Record::Kind::Plain ? r.text : r.message.message);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(qm::Place)
Q_DECLARE_METATYPE(qm::platform::Anchors)
Q_DECLARE_METATYPE(qm::platform::DialogButton)

class TestWinLog : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_sorties;
    std::unique_ptr<App> m_app;

    WinMain& w() { return WinMain::instance(); }
    AppSettings& reglages() { return m_app->Settings; }
    QToolButton* bascule() { return w().SegButtAffLog; }
    static bool ouverte() { return WinLog::exists() && WinLog::instance().isVisible(); }
    WinLog& ouvrir() {
        if (!bascule()->isChecked()) bascule()->click();
        return WinLog::instance();
    }
    QString sortie(const QString& name) const { return QDir(m_sorties.path()).filePath(name); }
    // Selects the popup row that names this encoding.
    static void choisir(WinLog& win, const QString& name) {
        const int row = win.PopupEncodSrc->findText(name);
        QVERIFY2(row >= 0, qPrintable(name));
        win.PopupEncodSrc->setCurrentIndex(row);
    }

private Q_SLOTS:
    void initTestCase() {
        test::useScratchFolders(m_home.path());
        m_app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        platform::Dialogs::takeRecords(); // the first run's notice
    }

    void cleanupTestCase() {
        Terminer(m_app);
        QVERIFY(!WinLog::exists());
    }

    void init() {
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
        Fncts::DrapMenu = true;
        Fncts::AffHelpTag = true;
        w().State.BtnReleverMessOn = false;
        w().State.BtnSupprMessOn = false;
        m_app->WlogEcrEnCours = false;
        m_app->DrapOkQuit = false;
        reglages().HistMessSupp.clear();
        reglages().HistMaxTaille = 200;
        reglages().HistEncIndex = 0;
        reglages().FichLog.clear();
    }

    void cleanup() {
        Fncts::DrapMenu = true;
        if (WinLog::exists()) WinLog::instance().close();
        QVERIFY(!WinLog::exists());
        bascule()->setChecked(false);
        QCOMPARE(boites(platform::Dialogs::takeRecords()), QStringList());
    }

    // --- opening and closing ---

    void toggleOpensAndClosesTheWindow() {
        bascule()->click();
        QVERIFY(ouverte());
        WinLog& win = WinLog::instance();
        QCOMPARE(&WinLog::instance(), &win); // one window
        QCOMPARE(win.windowTitle(), QStringLiteral("Messages supprimés"));
        QCOMPARE(win.objectName(), QStringLiteral("WinLog"));
        QVERIFY(win.InitLog);
        QVERIFY(!win.TampClose);
        // It shares the program's one menu bar.
        QCOMPARE(win.menuBar()->actions(), MenuBar1::instance().actions());
        bascule()->click();
        QVERIFY(!WinLog::exists());
        QVERIFY(!bascule()->isChecked());
        // A new use makes a new window with the design values.
        bascule()->click();
        QVERIFY(ouverte());
        QVERIFY(!WinLog::instance().TampClose);
    }

    void menuOpensAndCloseButtonCloses() {
        QVERIFY(!bascule()->isChecked());
        m_app->_WinLogMenu_Action();
        QVERIFY(ouverte());
        QVERIFY(bascule()->isChecked()); // the toggle follows the window
        // Asked again: the same window.
        WinLog* first = &WinLog::instance();
        m_app->_WinLogMenu_Action();
        QCOMPARE(&WinLog::instance(), first);
        first->BoutonFermer->click();
        QVERIFY(!WinLog::exists());
        QVERIFY(!bascule()->isChecked());
    }

    // While a dialog is up and no run is active the close is refused with a beep, and the toggle still
    // says the window is open; during a run it closes.
    void closeRefusedOnlyWhileADialogIsUpOutsideARun() {
        WinLog& win = ouvrir();
        Fncts::DrapMenu = false;
        bascule()->click();
        QVERIFY(ouverte());
        QVERIFY(bascule()->isChecked());
        win.BoutonFermer->click();
        QVERIFY(ouverte());
        test::expectBeeps(2);
        w().State.BtnSupprMessOn = true;
        win.BoutonFermer->click();
        QVERIFY(!WinLog::exists());
        QVERIFY(!bascule()->isChecked());
    }

    // At quit the window only gives back its place: the encoding chosen since it opened is not kept and
    // the toggle stays as it is.
    void closingAtQuitKeepsOnlyThePlace() {
        reglages().HistEncIndex = decode::PositionLatin1(m_app->EncodFich);
        WinLog& win = ouvrir();
        choisir(win, QStringLiteral("UTF8"));
        win.setGeometry(QRect(QPoint(50, 90), win.geometry().size() + QSize(30, 20)));
        const QRect avant = win.geometry();
        m_app->DrapOkQuit = true;
        bascule()->click(); // the main window's quit sequence closes it through its toggle
        m_app->DrapOkQuit = false;
        QVERIFY(!WinLog::exists());
        QCOMPARE(reglages().HistEncIndex, decode::PositionLatin1(m_app->EncodFich));
        QCOMPARE(reglages().WLog.L, avant.x());
        QCOMPARE(reglages().WLog.T, avant.y());
        QCOMPARE(reglages().WLog.W, avant.width());
    }

    // Minimising clears the Window menu's check mark; asking for the window again brings it back.
    void minimisingClearsTheMenuMark() {
        WinLog& win = ouvrir();
        MenuBar1::WinLogMenu()->setChecked(true);
        win.showMinimized();
        QTRY_VERIFY(!MenuBar1::WinLogMenu()->isChecked());
        m_app->_WinLogMenu_Action();
        QCOMPARE(&WinLog::instance(), &win);
        QVERIFY(!win.isMinimized());
    }

    // --- design ---

    void design_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<platform::Anchors>("anchors");
        using A = platform::Anchors;
        QTest::newRow("CanvFocus") << "CanvFocus" << QRect(754, 0, 16, 20) << A{.top = true, .right = true};
        QTest::newRow("EditFieldLog") << "EditFieldLog" << QRect(20, 14, 730, 439)
                                      << A{.left = true, .top = true, .right = true, .bottom = true};
        QTest::newRow("BoutonFermer")
            << "BoutonFermer" << QRect(650, 465, 100, 20) << A{.right = true, .bottom = true};
        QTest::newRow("BoutonEnreg") << "BoutonEnreg" << QRect(488, 465, 150, 20)
                                     << A{.right = true, .bottom = true};
        QTest::newRow("BoutonEffacer")
            << "BoutonEffacer" << QRect(376, 465, 100, 20) << A{.right = true, .bottom = true};
        // Sliders sit 2 lower on this platform.
        QTest::newRow("SliderHistMaxTaille")
            << "SliderHistMaxTaille" << QRect(20, 467, 118, 23) << A{.left = true, .bottom = true};
        QTest::newRow("PopupEncodSrc")
            << "PopupEncodSrc" << QRect(164, 465, 200, 20) << A{.right = true, .bottom = true};
        QTest::newRow("LabBlockUI") << "LabBlockUI" << QRect(0, 0, 16, 16) << A{.left = true, .top = true};
    }
    void design() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(platform::Anchors, anchors);
        WinLog& win = ouvrir();
        QWidget* c = win.findChild<QWidget*>(name);
        QVERIFY(c != nullptr);
        auto* layout = qobject_cast<platform::AnchorLayout*>(c->parentWidget()->layout());
        QVERIFY(layout != nullptr);
        QCOMPARE(layout->designSize(), WinLog::kTailleDesign);
        QCOMPARE(layout->designRect(c), rect);
        QCOMPARE(layout->anchors(c), anchors);
    }

    void captionsAndSettings() {
        WinLog& win = ouvrir();
        QCOMPARE(win.BoutonFermer->text(), QStringLiteral("Fermer"));
        QCOMPARE(win.BoutonEnreg->text(), QStringLiteral("Enregistrer sous…"));
        QCOMPARE(win.BoutonEffacer->text(), QStringLiteral("Effacer"));
        QVERIFY(win.EditFieldLog->isReadOnly());
        QCOMPARE(win.SliderHistMaxTaille->minimum(), 1);
        QCOMPARE(win.SliderHistMaxTaille->maximum(), 99);
        QVERIFY(win.SliderHistMaxTaille->hasTracking());
        // Two blocking labels, both hidden, the second named for the blocking function.
        QVERIFY(win.LabBlockUI(0) && win.LabBlockUI(1));
        QVERIFY(win.LabBlockUI(0)->isHidden() && win.LabBlockUI(1)->isHidden());
        QCOMPARE(win.LabBlockUI(1)->objectName(), QStringLiteral("LabBlockUI1"));
        QVERIFY(!win.TimerFocus.isActive() || win.TimerFocus.isSingleShot());
        // Tab goes from the focus canvas to the text, the buttons right to left, the slider, the popup.
        QWidget* c = win.CanvFocus;
        QStringList chain;
        for (int i = 0; i < 7; ++i) {
            chain << c->objectName();
            c = c->nextInFocusChain();
            while (c->focusPolicy() == Qt::NoFocus || c->objectName().isEmpty())
                c = c->nextInFocusChain();
        }
        QCOMPARE(chain, (QStringList{"CanvFocus", "EditFieldLog", "BoutonFermer", "BoutonEnreg",
                                     "BoutonEffacer", "SliderHistMaxTaille", "PopupEncodSrc"}));
        QTRY_COMPARE(QApplication::focusWidget(), win.CanvFocus);
    }

    void resizingFollowsTheAnchors() {
        WinLog& win = ouvrir();
        QWidget* contenu = win.centralWidget();
        win.resize(100, 100); // below the minimum
        QTRY_COMPARE(contenu->size(), WinLog::kTailleMini);
        QCOMPARE(win.EditFieldLog->size(), QSize(730, 339));
        QCOMPARE(win.BoutonFermer->y(), 365);
        win.resize(1000, win.height());
        QTRY_COMPARE(contenu->width(), 1000);
        QCOMPARE(win.EditFieldLog->width(), 960);
        QCOMPARE(win.BoutonFermer->x(), 880);
        QCOMPARE(win.PopupEncodSrc->x(), 394);
        QCOMPARE(win.SliderHistMaxTaille->x(), 20);
        QCOMPARE(win.CanvFocus->x(), 984);
    }

    // Saved places that do not fit on the first screen give way to the default place, which is kept.
    void placeAtOpening_data() {
        QTest::addColumn<Place>("saved");
        QTest::addColumn<Place>("expected");
        const Place fallback{20, 60, 770, 400};
        QTest::newRow("fits") << Place{0, 30, 770, 400} << Place{0, 30, 770, 400};
        QTest::newRow("top 29") << Place{0, 29, 770, 400} << fallback;
        QTest::newRow("left -1") << Place{-1, 60, 770, 400} << fallback;
        QTest::newRow("width 769") << Place{20, 60, 769, 400} << fallback;
        QTest::newRow("never saved") << Place{-1, -1, 0, 0} << fallback;
    }
    void placeAtOpening() {
        QFETCH(Place, saved);
        QFETCH(Place, expected);
        reglages().WLog = saved;
        WinLog& win = ouvrir();
        QCOMPARE(reglages().WLog, expected);
        QCOMPARE(win.geometry().topLeft(), QPoint(expected.L, expected.T));
        QCOMPARE(win.centralWidget()->size(), QSize(expected.W, expected.H));
    }

    // --- what it shows ---

    void showsTheHistoryAsPlainTextScrolledToTheEnd() {
        QString hist;
        for (int i = 0; i < 60; ++i)
            hist += entree(i);
        hist += entree(60, QStringLiteral("<b>gras</b> &amp; <a href=\"http://x\">lien</a>"));
        reglages().HistMessSupp = hist;
        WinLog& win = ouvrir();
        QCOMPARE(win.EditFieldLog->toPlainText(), hist);
        QVERIFY(win.EditFieldLog->toPlainText().contains(QStringLiteral("<b>gras</b> &amp;")));
        QScrollBar* bar = win.EditFieldLog->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The history cannot be edited, so nothing of it is marked, misspelt or not.
    void historyMarksNoSpelling() {
        test::orthographeFrancaise();
        if (!platform::Orthographe::instance().disponible())
            QSKIP("no French dictionary (tools/setup installs it)");
        reglages().HistMessSupp = entree(1, QStringLiteral("Le mesage promis"));
        // Its words known already, the area's first pass checks them all in one turn.
        for (const platform::MotTexte& m : platform::motsAVerifier(reglages().HistMessSupp))
            platform::Orthographe::instance().correct(reglages().HistMessSupp.mid(m.debut, m.longueur));
        WinLog& win = ouvrir();
        QVERIFY(platform::orthographeActive(win.EditFieldLog));
        QVERIFY(win.EditFieldLog->isReadOnly());
        test::laisserPasser();
        QCOMPARE(test::motsSoulignes(win.EditFieldLog), QStringList{});
        QVERIFY(!test::menuContextuel(win.EditFieldLog, QStringLiteral("mesage"))
                     .contains(QStringLiteral("Ajouter au dictionnaire")));
    }

    // A purge's AjoutHist request appends while the window is open and its toggle on; a closing window
    // takes nothing, and the next opening shows everything from the history.
    void followsThePurgesEntries() {
        reglages().HistMessSupp = entree(1);
        WinLog& win = ouvrir();
        const QString bloc = entree(2) + entree(3);
        reglages().HistMessSupp += bloc;
        w().Requetes.Poster(run::req::AjoutHist{bloc});
        QCOMPARE(win.EditFieldLog->toPlainText(), entree(1) + bloc);
        QScrollBar* bar = win.EditFieldLog->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        win.TampClose = true;
        w().Requetes.Poster(run::req::AjoutHist{entree(4)});
        QCOMPARE(win.EditFieldLog->toPlainText(), entree(1) + bloc);
        win.TampClose = false;
        bascule()->click();
        reglages().HistMessSupp += entree(4);
        w().Requetes.Poster(run::req::AjoutHist{entree(4)}); // toggle off: not made
        QVERIFY(!WinLog::exists());
        QCOMPARE(ouvrir().EditFieldLog->toPlainText(), reglages().HistMessSupp);
    }

    // A disguised sender or subject shows its bidirectional controls as code points, at the opening and
    // as entries come; the history itself keeps the text as it came.
    void bidiShownVisibly() {
        const QString premiere = entree(1, u"Facture \u202Efdp.exe"_qs);
        reglages().HistMessSupp = premiere;
        WinLog& win = ouvrir();
        QCOMPARE(win.EditFieldLog->toPlainText(), entree(1, u"Facture <U+202E>fdp.exe"_qs));
        const QString suivante = entree(2, u"Banque \u2067moc.knab\u2069"_qs);
        reglages().HistMessSupp += suivante;
        w().Requetes.Poster(run::req::AjoutHist{suivante});
        QCOMPARE(win.EditFieldLog->toPlainText(),
                 entree(1, u"Facture <U+202E>fdp.exe"_qs) + entree(2, u"Banque <U+2067>moc.knab<U+2069>"_qs));
        QCOMPARE(reglages().HistMessSupp, premiere + suivante);
    }

    // Opening or closing while a purge is handing entries over never waits in place for it (the
    // hand-over is served by this same thread): the history is loaded once the hand-over is done, and
    // each entry shows once.
    void openingDuringAHandOverNeverWaitsOnItself() {
        reglages().HistMessSupp = entree(1);
        const QString bloc = entree(2);
        // The purge: flag, append, its AjoutHist request queued behind a paused worker.
        m_app->WlogEcrEnCours = true;
        reglages().HistMessSupp += bloc;
        const test::TemoinBoucle ouverture;
        WinLog& win = ouvrir();
        // Back without a turn of the event loop, which alone could serve the hand-over, and not loaded.
        QVERIFY(!ouverture.aTourne());
        QVERIFY(!win.HistoireChargee());
        // The request is served from the event loop, then the worker clears the flag.
        QTimer::singleShot(30, this, [this, bloc] {
            w().Requetes.Poster(run::req::AjoutHist{bloc});
            m_app->WlogEcrEnCours = false;
        });
        QTRY_VERIFY(!m_app->WlogEcrEnCours && win.HistoireChargee());
        QCOMPARE(win.EditFieldLog->toPlainText(), entree(1) + bloc);
        // Closing with the flag set goes at once too.
        m_app->WlogEcrEnCours = true;
        const test::TemoinBoucle fermeture;
        bascule()->click();
        QVERIFY(!fermeture.aTourne());
        QVERIFY(!WinLog::exists());
    }

    // A hand-over that never ends does not keep the history out of the window for ever.
    void aStuckHandOverIsWaitedForAtMostALimit() {
        reglages().HistMessSupp = entree(1);
        m_app->WlogEcrEnCours = true;
        WinLog& win = ouvrir();
        QVERIFY(!win.HistoireChargee());
        QTRY_VERIFY_WITH_TIMEOUT(win.HistoireChargee(), WinLog::kAttenteMaxMs + 60000);
        QCOMPARE(win.EditFieldLog->toPlainText(), entree(1));
    }

    // A purge against a scripted server (m1 and m3 of three marked), the window opened between the
    // purge's first write of the history (its entries on disk, marked, before the first DELE) and the
    // confirmation after QUIT, or while the confirmation is written or handed over for longer than the
    // window waits, or before the purge for comparison. At the opening it shows what the history holds then,
    // the entries marked; once the purge is done each entry shows once, as the history holds it: kept, taken
    // out, or still marked, as the session's end says.
    void aPurgesEntriesShowOnceWhenTheWindowOpensMeanwhile_data() {
        using Fin = test::ServeurPop3Script::Fin;
        QTest::addColumn<int>("fin");      // how the scripted session ends
        QTest::addColumn<int>("moment");   // the opening: 0 before the purge, 1 between its two writes,
                                           // 2 while the confirmation is written, past the window's wait,
                                           // 3 once it is taken in, its hand-over past the window's wait
        QTest::addColumn<bool>("panne");   // the confirmation's write fails
        QTest::addColumn<bool>("effacer"); // Effacer pressed at the opening
        QTest::addColumn<int>("reste");    // the purge's entries left: 0 none, 1 confirmed, 2 marked
        QTest::newRow("committed") << int(Fin::Normale) << 1 << false << false << 1;
        QTest::newRow("nothing committed (its DELE refused)")
            << int(Fin::DeleRefuse) << 1 << false << false << 0;
        QTest::newRow("unknown (QUIT refused)") << int(Fin::QuitRefuse) << 1 << false << false << 2;
        QTest::newRow("unknown (link lost at QUIT)") << int(Fin::CoupeAvantQuit) << 1 << false << false << 2;
        QTest::newRow("committed, the confirmation not written")
            << int(Fin::Normale) << 1 << true << false << 2;
        QTest::newRow("unknown, cleared at the opening") << int(Fin::QuitRefuse) << 1 << false << true << 2;
        QTest::newRow("committed, opened while the confirmation is written")
            << int(Fin::Normale) << 2 << false << false << 1;
        QTest::newRow("committed, opened before the confirmation's hand-over")
            << int(Fin::Normale) << 3 << false << false << 1;
        QTest::newRow("committed, opened before the purge") << int(Fin::Normale) << 0 << false << false << 1;
        QTest::newRow("nothing committed, opened before the purge")
            << int(Fin::DeleRefuse) << 0 << false << false << 0;
        QTest::newRow("unknown, opened before the purge") << int(Fin::QuitRefuse) << 0 << false << false << 2;
    }
    void aPurgesEntriesShowOnceWhenTheWindowOpensMeanwhile() {
        QFETCH(int, fin);
        QFETCH(int, moment);
        QFETCH(bool, panne);
        QFETCH(bool, effacer);
        QFETCH(int, reste);
        platform::CoopThread::setEchelleSommeilsPourTests(10);
        test::ServeurPop3Script serveur(3);
        serveur.fin = test::ServeurPop3Script::Fin(fin);
        // The scripted account alone is fetched.
        QList<bool> inclus;
        for (int i = 0; i < w().State.Comptes.size(); ++i)
            inclus << std::exchange(w().State.Comptes[i].Include, false);
        AccountRecord a;
        a.UserCpte = QStringLiteral("Faux");
        a.ServerPOP = QStringLiteral("h");
        a.UserNameIn = a.UserPassIn = QStringLiteral("u");
        const int compte = w().State.Comptes.append(a);
        const auto inscrire = w().Purge->InscrireHistorique;
        const auto confirmer = w().Purge->ConfirmerHistorique;
        const auto ecriture = w().Purge->EcritureHistorique;
        const auto remettre = qScopeGuard([&] {
            w().Purge->InscrireHistorique = inscrire;
            w().Purge->ConfirmerHistorique = confirmer;
            w().Purge->EcritureHistorique = ecriture;
            w().State.Liste.clear();
            w().State.Comptes.remove(compte);
            for (int i = 0; i < inclus.size(); ++i)
                w().State.Comptes[i].Include = inclus[i];
            platform::CoopThread::setEchelleSommeilsPourTests(100);
        });
        const auto auRepos = [this] {
            return Fncts::DrapMenu && !w().State.BtnReleverMessOn && !w().State.BtnSupprMessOn &&
                   !w().TimerFinRelMess.isActive() && !w().TimerFinSuppMess.isActive();
        };
        w().BevBtnRelAct(WinMain::kRelComptesInclus, false);
        QTRY_VERIFY_WITH_TIMEOUT(auRepos(), 60000);
        QCOMPARE(w().State.Liste.rowCount(), 3);
        QList<QString> blocs;
        for (const int row : {0, 1, 2}) {
            w().State.Liste.setDecision(row, row == 1 ? Verdict::Connu : Verdict::Spam);
            if (row != 1)
                blocs << purge::FaireHist(purge::PreparerHist(*w().State.Liste.record(row), w().State));
        }
        const QString marque = Localisation::Txt_HistMarqueNonConfirmee();
        const QString ancien = entree(1) + entree(2);
        reglages().HistMessSupp = ancien;
        if (moment == 0) QCOMPARE(ouvrir().EditFieldLog->toPlainText(), ancien);

        // The purge's own calls, watched: the second write is the confirmation, after the deletions.
        QString inscrites;
        QString aLOuverture;
        int ecritures = 0;
        std::optional<test::FailingFiles> echec;
        std::optional<test::EcrituresRetenues> retenues;
        // Held until the window, done waiting, has loaded the history.
        QTimer relache;
        relache.setInterval(10);
        connect(&relache, &QTimer::timeout, this, [&] {
            if (!WinLog::exists() || !WinLog::instance().HistoireChargee()) return;
            relache.stop();
            aLOuverture = WinLog::instance().EditFieldLog->toPlainText();
            retenues->relacherTout();
        });
        w().Purge->InscrireHistorique = [&inscrites, inscrire](const QString& texte) {
            inscrites = texte;
            return inscrire(texte);
        };
        // The purge hands the entries over once the confirmation is taken in: the window, opened then,
        // waits for it until it gives up.
        w().Purge->ConfirmerHistorique = [&, confirmer](const QString& texte) {
            purge::EcritureHist e = confirmer(texte);
            if (moment == 3)
                e.fin = [&, fin = e.fin](bool ecrit) {
                    fin(ecrit);
                    ouvrir();
                    QTRY_VERIFY_WITH_TIMEOUT(WinLog::instance().HistoireChargee(),
                                             WinLog::kAttenteMaxMs + 60000);
                    aLOuverture = WinLog::instance().EditFieldLog->toPlainText();
                };
            return e;
        };
        w().Purge->EcritureHistorique = [&, ecriture](bool enCours) {
            const bool confirmation = enCours && ++ecritures == 2;
            if (confirmation && moment == 1) {
                WinLog& win = ouvrir();
                aLOuverture = win.EditFieldLog->toPlainText();
                if (effacer) {
                    platform::Dialogs::queueButton(DialogButton::Action);
                    win.BoutonEffacer->click();
                }
            }
            if (confirmation && panne)
                echec.emplace(test::FailDevice::Fault::Write, 0, store::kNomFichierHist);
            if (confirmation && moment == 2) retenues.emplace(store::kNomFichierHist);
            if (!enCours && ecritures == 2) echec.reset();
            ecriture(enCours);
            if (confirmation && moment == 2) {
                ouvrir();
                relache.start();
            }
        };
        w().BevBtnPurgAct(false);
        QTRY_VERIFY_WITH_TIMEOUT(auRepos(), WinLog::kAttenteMaxMs + 60000);
        retenues.reset();
        QCOMPARE(ecritures, 2);
        QCOMPARE(inscrites, purge::JoindreEntrees(blocs, marque));
        const QString entrees =
            reste == 0 ? QString() : purge::JoindreEntrees(blocs, reste == 2 ? marque : QString());
        if (moment == 1 || moment == 2) QCOMPARE(aLOuverture, ancien + inscrites);
        if (moment == 3) QCOMPARE(aLOuverture, ancien + entrees);
        // The refused DELE is reported, the user asked whether to go on.
        const QStringList boitesVues = boites(platform::Dialogs::takeRecords());
        QCOMPARE(boitesVues.size(), int(effacer) + int(fin == int(test::ServeurPop3Script::Fin::DeleRefuse)));
        if (effacer) test::expectBeeps(1);
        QCOMPARE(reglages().HistMessSupp, (effacer ? QString() : ancien) + entrees);
        QVERIFY(WinLog::exists());
        const QString montre = WinLog::instance().EditFieldLog->toPlainText();
        for (const QString& objet : {QStringLiteral("m1"), QStringLiteral("m3")})
            QCOMPARE(montre.count(QStringLiteral("Objet : ") + objet + purge::kFinDeLigne),
                     reste == 0 ? 0 : 1);
        QCOMPARE(montre.count(marque), reste == 2 ? 2 : 0);
        QCOMPARE(montre, reglages().HistMessSupp);
        QCOMPARE(QString::fromUtf8(lire(m_app->FichierHistorique())), reglages().HistMessSupp);
    }

    void textSizeFollowsTheMainWindow() {
        w().PopupTailleTextEdField->setCurrentIndex(5); // 14
        WinLog& win = ouvrir();
        QCOMPARE(win.EditFieldLog->font().pointSize(), 14);
        w().PopupTailleTextEdField->setCurrentIndex(1); // 10
        QCOMPARE(win.EditFieldLog->font().pointSize(), 10);
        w().PopupTailleTextEdField->setCurrentIndex(2);
    }

    // Escape is a stop request during a run only; Return presses "Fermer".
    void keys() {
        WinLog& win = ouvrir();
        QSignalSpy arret(&w(), &WinMain::ArretDemande);
        QTest::keyClick(&win, Qt::Key_Escape);
        QCOMPARE(arret.size(), 0);
        w().State.BtnReleverMessOn = true;
        QTest::keyClick(&win, Qt::Key_Escape);
        QCOMPARE(arret.size(), 1);
        w().State.BtnReleverMessOn = false;
        QVERIFY(win.Event_KeyDown('a'));
        QVERIFY(!win.Event_KeyDown(9));
        QTest::keyClick(&win, Qt::Key_Return);
        QVERIFY(!WinLog::exists());
    }

    // --- the size limit ---

    void sliderSetsTheLimit() {
        reglages().HistMaxTaille = 200;
        WinLog& win = ouvrir();
        QCOMPARE(win.SliderHistMaxTaille->value(), 2);
        QCOMPARE(reglages().HistMaxTaille, 200); // the opening's own setting writes nothing
        QCOMPARE(win.SliderHistMaxTaille->toolTip(),
                 Fncts::AideAffichee(Localisation::SliderHistHelpTag(200)));
        win.SliderHistMaxTaille->setValue(25);
        QCOMPARE(reglages().HistMaxTaille, 2500);
        QCOMPARE(win.SliderHistMaxTaille->toolTip(),
                 Fncts::AideAffichee(QStringLiteral("2 500") + Localisation::SliderHistMaxTaille_HT()));
        // Help tags off: none shows, the limit is still set.
        Fncts::AffHelpTag = false;
        win.AffMasqHelpTag(QString(), QString());
        QVERIFY(win.SliderHistMaxTaille->toolTip().isEmpty());
        win.SliderHistMaxTaille->setValue(3);
        QCOMPARE(reglages().HistMaxTaille, 300);
    }

    // A limit between the slider's steps or beyond its end is valid: shown as near as the slider goes,
    // kept as it is, and closing the window says nothing.
    void limitsOffTheSlidersStepsAreNoError_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("slider");
        QTest::newRow("150") << 150 << 1;
        QTest::newRow("2 550") << 2550 << 25;
        QTest::newRow("beyond 9 900") << 20000 << 99;
    }
    void limitsOffTheSlidersStepsAreNoError() {
        QFETCH(int, limit);
        QFETCH(int, slider);
        reglages().HistMaxTaille = limit;
        WinLog& win = ouvrir();
        QCOMPARE(win.SliderHistMaxTaille->value(), slider);
        QCOMPARE(win.SliderHistMaxTaille->toolTip(),
                 Fncts::AideAffichee(Localisation::SliderHistHelpTag(limit)));
        bascule()->click();
        QVERIFY(!WinLog::exists());
        QCOMPARE(reglages().HistMaxTaille, limit);
        QCOMPARE(boites(platform::Dialogs::takeRecords()), QStringList());
    }

    // --- the encoding list ---

    // The stored encoding is selected, an ordinary close stores the choice; the list itself never
    // changes, so Latin-1 stays where charset detection finds it by name.
    void encodingChoiceIsKept() {
        const QList<decode::Encodage> avant = m_app->EncodFich;
        const qsizetype latin1 = decode::PositionLatin1(m_app->EncodFich);
        reglages().HistEncIndex = int(decode::PositionCharset(m_app->EncodFich, u"windows-1252"));
        WinLog& win = ouvrir();
        QCOMPARE(win.PopupEncodSrc->currentText(), QStringLiteral("WindowsLatin1"));
        QVERIFY(win.PopupEncodSrc->count() > 20);
        choisir(win, QStringLiteral("UTF8"));
        bascule()->click();
        QCOMPARE(reglages().HistEncIndex, int(decode::PositionCharset(m_app->EncodFich, u"UTF-8")));
        QCOMPARE(m_app->EncodFich, avant);
        QCOMPARE(decode::PositionLatin1(m_app->EncodFich), latin1);
        QCOMPARE(decode::EncodageLatin1().InternetName, QStringLiteral("ISO-8859-1"));
    }

    // A stored position with no row (an entry the list leaves out) falls back to Latin-1, found by its name.
    void encodingWithoutARowFallsBackToLatin1() {
        qsizetype sansLigne = -1;
        const QList<decode::LigneEncod> lignes = decode::CreerEncodPopup(m_app->EncodFich);
        for (qsizetype i = 0; i < m_app->EncodFich.size() && sansLigne < 0; ++i)
            if (decode::LigneDePosition(lignes, i) < 0) sansLigne = i;
        QVERIFY(sansLigne >= 0);
        reglages().HistEncIndex = int(sansLigne);
        WinLog& win = ouvrir();
        QCOMPARE(win.PositionEncodage(), decode::PositionLatin1(m_app->EncodFich));
    }

    // --- saving a copy ---

    void savesInTheChosenEncoding_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("body");
        QTest::newRow("UTF-8") << "UTF8" << QByteArray("UTF-8") << QStringLiteral("Accents éèàçù, € et ☂");
        QTest::newRow("Latin-1") << "ISOLatin1" << QByteArray("ISO-8859-1")
                                 << QStringLiteral("Accents éèàçù ÿ");
        QTest::newRow("Windows-1252")
            << "WindowsLatin1" << QByteArray("windows-1252") << QStringLiteral("Accents éèàçù, € et œ");
    }
    void savesInTheChosenEncoding() {
        QFETCH(QString, row);
        QFETCH(QByteArray, codec);
        QFETCH(QString, body);
        const QString hist = entree(1, body) + entree(2, body);
        reglages().HistMessSupp = hist;
        WinLog& win = ouvrir();
        choisir(win, row);
        const QString file = sortie(QStringLiteral("copie-%1.txt").arg(row));
        platform::Dialogs::queueFile(file);
        win.BoutonEnreg->click();
        const QList<Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Record::Kind::File);
        QCOMPARE(shown[0].file.kind, platform::FileDialog::Kind::Save);
        QCOMPARE(shown[0].file.title, QStringLiteral("Sélectionner le dossier de sauvegarde :"));
        QCOMPARE(shown[0].file.suggestedName, QStringLiteral("Log Quillmoat.txt"));
        QCOMPARE(reglages().FichLog, file);
        const QByteArray bytes = lire(file);
        QStringEncoder encoder(codec.constData());
        QCOMPARE(bytes, QByteArray(encoder.encode(hist)));
        QStringDecoder decoder(codec.constData());
        QCOMPARE(QString(decoder.decode(bytes)), hist);
        QVERIFY(!decoder.hasError());
        // The next save dialog starts at the last copy.
        platform::Dialogs::queueFile(QString());
        win.BoutonEnreg->click();
        QCOMPARE(platform::Dialogs::takeRecords().value(0).file.startFolder.isEmpty(), false);
    }

    void cancelledSaveWritesNothing() {
        reglages().HistMessSupp = entree(1);
        WinLog& win = ouvrir();
        platform::Dialogs::queueFile(QString());
        win.BoutonEnreg->click();
        QCOMPARE(platform::Dialogs::takeRecords().size(), 1);
        QVERIFY(reglages().FichLog.isEmpty());
        QCOMPARE(QDir(m_sorties.path()).entryList(QDir::Files).filter(QStringLiteral("Log")), QStringList());
    }

    // The old copy is replaced only by a wholly written new one: a write that fails half-way leaves it
    // as it was, and the user is told.
    void aFailedSaveLeavesTheOldFileWhole() {
        const QString file = sortie(QStringLiteral("ancienne.txt"));
        const QByteArray ancienne("ancienne copie\n");
        ecrire(file, ancienne);
        QString hist;
        for (int i = 0; i < 40; ++i)
            hist += entree(i);
        reglages().HistMessSupp = hist;
        WinLog& win = ouvrir();
        choisir(win, QStringLiteral("UTF8"));
        {
            test::FailingFiles panne(test::FailDevice::Fault::Write, 100, QStringLiteral("ancienne.txt"));
            platform::Dialogs::queueFile(file);
            win.BoutonEnreg->click();
            QVERIFY(panne.failed() >= 1);
        }
        QCOMPARE(lire(file), ancienne);
        const QStringList shown = boites(platform::Dialogs::takeRecords());
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[1].contains(QStringLiteral("HistSauver, problem while writing file!")));
        test::expectBeeps(3);
        // Once it can be written, it is replaced.
        platform::Dialogs::queueFile(file);
        win.BoutonEnreg->click();
        platform::Dialogs::takeRecords();
        QCOMPARE(lire(file), hist.toUtf8());
        QCOMPARE(QDir(m_sorties.path()).entryList(QDir::Files).filter(QStringLiteral("ancienne")),
                 QStringList{"ancienne.txt"});
    }

    // What cannot be replaced at all is said at once; nothing is written and the last copy stays the same.
    void aTargetThatCannotBeReplacedIsRefused() {
        const QString dossier = sortie(QStringLiteral("un dossier.txt"));
        QVERIFY(QDir().mkpath(dossier));
        reglages().HistMessSupp = entree(1);
        reglages().FichLog = sortie(QStringLiteral("precedente.txt"));
        WinLog& win = ouvrir();
        platform::Dialogs::queueFile(dossier);
        win.BoutonEnreg->click();
        const QList<Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].message.message, QStringLiteral("Remplacement impossible !"));
        QCOMPARE(shown[1].message.action, QStringLiteral("Annuler"));
        QVERIFY(shown[1].message.cancel.isEmpty() && shown[1].message.alternate.isEmpty());
        test::expectBeeps(1);
        QCOMPARE(reglages().FichLog, sortie(QStringLiteral("precedente.txt")));
        QVERIFY(QFileInfo(dossier).isDir());
    }

    // A history over its limit is cut at an entry's end when it is saved: the copy and the history both
    // keep the newest whole entries, under the limit; the window still shows the uncut text.
    void saveCutsAtAnEntryBoundary() {
        QString hist;
        QStringList entries;
        for (int i = 0; i < 150; ++i) {
            entries << entree(i, QString(900, QLatin1Char('a' + i % 26)));
            hist += entries.last();
        }
        QVERIFY(hist.toUtf8().size() > 100000);
        reglages().HistMessSupp = hist;
        reglages().HistMaxTaille = 100;
        WinLog& win = ouvrir();
        choisir(win, QStringLiteral("UTF8"));
        const QString file = sortie(QStringLiteral("coupee.txt"));
        platform::Dialogs::queueFile(file);
        win.BoutonEnreg->click();
        platform::Dialogs::takeRecords();
        const QString copie = QString::fromUtf8(lire(file));
        QVERIFY(copie.toUtf8().size() <= 100000);
        const qsizetype kept = copie.count(kEtoiles);
        QVERIFY(kept > 0 && kept < entries.size());
        QCOMPARE(copie, entries.mid(entries.size() - kept).join(QString()));
        QCOMPARE(reglages().HistMessSupp, copie);
        QCOMPARE(win.EditFieldLog->toPlainText(), hist);
    }

    // --- clearing ---

    void clear_data() {
        QTest::addColumn<DialogButton>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("Supprimer") << DialogButton::Action << true;
        QTest::newRow("Annuler") << DialogButton::Cancel << false;
    }
    void clear() {
        QFETCH(DialogButton, answer);
        QFETCH(bool, cleared);
        const QString hist = entree(1) + entree(2);
        reglages().HistMessSupp = hist;
        WinLog& win = ouvrir();
        platform::Dialogs::queueButton(answer);
        win.BoutonEffacer->click();
        const QList<Record> shown = platform::Dialogs::takeRecords();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].message.message,
                 QStringLiteral("Êtes vous sûr de vouloir supprimer l'historique ?"));
        QCOMPARE(shown[0].message.action, QStringLiteral("Supprimer"));
        QCOMPARE(shown[0].message.cancel, QStringLiteral("Annuler"));
        test::expectBeeps(1);
        QCOMPARE(reglages().HistMessSupp, cleared ? QString() : hist);
        QCOMPARE(win.EditFieldLog->toPlainText(), cleared ? QString() : hist);
    }

    // "Effacer" pressed while a purge is between its first write of the history and its confirmation,
    // through the calls the purge makes: the clear stands, the purge's own entries are kept after it (they
    // may be all that tells of deletions done), settled as the confirmation settles them, or as first
    // written when the confirmation is not written. The window shows what the purge hands it.
    void clearWhileAPurgeSettlesItsEntries_data() {
        QTest::addColumn<int>("moment"); // 0: while its entries are written, 1: between, 2: while confirmed
        QTest::addColumn<bool>("panne"); // the confirmation's write fails
        QTest::newRow("while its entries are written") << 0 << false;
        QTest::newRow("between its two writes") << 1 << false;
        QTest::newRow("while the confirmation is written") << 2 << false;
        QTest::newRow("between its two writes, the confirmation not written") << 1 << true;
    }
    void clearWhileAPurgeSettlesItsEntries() {
        QFETCH(int, moment);
        QFETCH(bool, panne);
        const QString path = m_app->FichierHistorique();
        QVERIFY(!path.isEmpty());
        const auto texteFichier = [&path] { return QString::fromUtf8(lire(path)); };
        const QString ancien = entree(1) + entree(2);
        static_cast<ServicesApp&>(*m_app).HistSauver(); // takes in what an earlier row left under way
        reglages().HistMessSupp = ancien;
        static_cast<ServicesApp&>(*m_app).HistSauver();
        QCOMPARE(texteFichier(), ancien);
        // m3 and m4 written ahead, m3 alone deleted.
        const QString marquees =
            purge::MarquerNonConfirmee(entree(3)) + purge::MarquerNonConfirmee(entree(4));
        const QString confirmees = entree(3);
        WinLog& win = ouvrir();
        QCOMPARE(win.EditFieldLog->toPlainText(), ancien);
        const auto effacer = [&win] {
            platform::Dialogs::queueButton(DialogButton::Action);
            win.BoutonEffacer->click();
            QCOMPARE(platform::Dialogs::takeRecords().size(), 1);
            test::expectBeeps(1);
            QVERIFY(win.EditFieldLog->toPlainText().isEmpty());
        };

        std::optional<test::EcrituresRetenues> retenues;
        if (moment == 0) retenues.emplace(store::kNomFichierHist);
        purge::EcritureHist inscription = w().Purge->InscrireHistorique(marquees);
        if (moment == 0) {
            QTRY_COMPARE(retenues->arrivees(), 1);
            effacer();
            retenues.reset();
        }
        QVERIFY(inscription.terminer());
        QCOMPARE(texteFichier(), ancien + marquees);
        if (moment == 1) effacer();
        QCOMPARE(reglages().HistMessSupp, moment == 2 ? ancien + marquees : marquees);

        std::optional<test::FailingFiles> echec;
        if (panne) echec.emplace(test::FailDevice::Fault::Write, 0, store::kNomFichierHist);
        if (moment == 2) retenues.emplace(store::kNomFichierHist);
        purge::EcritureHist confirmation = w().Purge->ConfirmerHistorique(confirmees);
        if (moment == 2) {
            QTRY_COMPARE(retenues->arrivees(), 1);
            effacer();
            QCOMPARE(reglages().HistMessSupp, marquees);
            retenues.reset();
        }
        QCOMPARE(confirmation.terminer(), !panne);
        echec.reset();
        const QString reste = panne ? marquees : confirmees;
        QCOMPARE(reglages().HistMessSupp, reste);
        if (!panne) {
            w().Requetes.Poster(run::req::AjoutHist{confirmees});
            QCOMPARE(win.EditFieldLog->toPlainText(), reste);
        }
        // The next save writes what the clear left.
        static_cast<ServicesApp&>(*m_app).HistSauver();
        QCOMPARE(texteFichier(), reste);
        QCOMPARE(reglages().HistMessSupp, reste);
    }

    // --- an unreadable history file ---

    // The user is told at start, the window says why it is empty, and the file stays as it was through
    // a clear and the quit's save; copies elsewhere can still be saved.
    void unreadableHistoryFileIsKept() {
        const QString path = m_app->FichierHistorique();
        QVERIFY(!path.isEmpty());
        const QByteArray abime("entrée abîmée\n");
        ecrire(path, abime);
        {
            test::FailingFiles illisible(test::FailDevice::Fault::Read, 0, store::kNomFichierHist);
            m_app->HistCharger(path, "UTF-8");
        }
        const QStringList shown = boites(platform::Dialogs::takeRecords());
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(QStringLiteral("HistCharger, problem while reading file!")));
        platform::takeBeepCount();
        QVERIFY(m_app->HistIllisible());

        reglages().HistMessSupp = entree(7);
        WinLog& win = ouvrir();
        QCOMPARE(win.EditFieldLog->placeholderText(), Localisation::Txt_HistIllisible());
        platform::Dialogs::queueButton(DialogButton::Action);
        win.BoutonEffacer->click();
        platform::Dialogs::takeRecords();
        QVERIFY(win.EditFieldLog->toPlainText().isEmpty());
        static_cast<ServicesApp&>(*m_app).HistSauver();
        QCOMPARE(lire(path), abime);

        reglages().HistMessSupp = entree(8);
        const QString copie = sortie(QStringLiteral("copie illisible.txt"));
        platform::Dialogs::queueFile(copie);
        win.BoutonEnreg->click();
        platform::Dialogs::takeRecords();
        QCOMPARE(QString::fromUtf8(lire(copie)).contains(QStringLiteral("Expéditeur 8")), true);
        QCOMPARE(lire(path), abime);

        // A readable file again: the window no longer says so.
        bascule()->click();
        ecrire(path, entree(9).toUtf8());
        m_app->HistCharger(path, "UTF-8");
        QVERIFY(!m_app->HistIllisible());
        QVERIFY(ouvrir().EditFieldLog->placeholderText().isEmpty());
    }
};

QM_TEST_MAIN(TestWinLog)
#include "tst_winlog.moc"
