// The windows that hold the interface: while one is up no other window takes input and no run starts,
// whatever control is used; the count window's fetch button is offered exactly while the interface is idle.
#include "about/WinInfos.h"
#include "accounts/WinNomCpte.h"
#include "accounts/WinReordCpte.h"
#include "accounts/WinSMTP.h"
#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "composer/WinMessage.h"
#include "mainwin/Vues.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "purge/WinLog.h"
#include "status/WinCpteMess.h"
#include "status/WinDetails.h"
#include "store/PrefsFile.h"
#include "support/Attentes.h"
#include "support/Programme.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace qm;

namespace {

// A click as the window system delivers it, through the button's window: the window that holds the
// interface stops it before the button sees it.
void cliquer(QAbstractButton* bouton) {
    QWidget* fenetre = bouton->window();
    QVERIFY(QTest::qWaitForWindowExposed(fenetre));
    QSignalSpy appuis(bouton, &QAbstractButton::pressed);
    QTest::mouseClick(fenetre->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      bouton->mapTo(fenetre, bouton->rect().center()));
    QCOMPARE(appuis.count(), 0);
}

// A shortcut typed into a window, as the keyboard sends it.
void taper(QWidget* fenetre, Qt::Key key) {
    QVERIFY(QTest::qWaitForWindowExposed(fenetre));
    QTest::keyClick(fenetre->windowHandle(), key, Qt::ControlModifier);
}

QStringList itemsActifs() {
    QStringList out;
    for (const QString& name : MenuBar1::NomsCommandes())
        if (MenuBar1::instance().Item(name)->isEnabled()) out << name;
    return out;
}

} // namespace

class TestModalite : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<App> m_app;
    // The count window's fetch button while the first run's notice was up.
    std::optional<bool> m_releverPendantNotice;

    WinMain& w() { return WinMain::instance(); }
    WinCpteMess& cpte() { return m_app->WinCpteMessEnUsage(); }
    bool runEnCours() {
        return w().State.BtnReleverMessOn || w().State.BtnSupprMessOn || w().ThreadRelMess.isRunning() ||
               w().ThreadSuppMess.isRunning() || w().TimerFinRelMess.isActive() ||
               w().TimerFinSuppMess.isActive();
    }

    // The preferences window as the Preferences command opens it.
    prefs::WinPrefs& ouvrirPrefs() {
        m_app->Event_MenuBarSelected();
        m_app->_ApplePrefs_Action();
        [&] { QVERIFY(prefs::WinPrefs::exists() && prefs::WinPrefs::instance().isVisible()); }();
        return prefs::WinPrefs::instance();
    }
    void fermerPrefs() {
        if (!prefs::WinPrefs::exists()) return;
        prefs::WinPrefs::instance().PushButtonOk->click();
        QTRY_VERIFY(!prefs::WinPrefs::exists());
    }

private Q_SLOTS:
    void initTestCase() {
        test::useScratchFolders(m_home.path());
        // A preferences file without an account, the count window shown: a first run with that window up.
        const QString dossier = QDir(Fncts::DossAppData()).filePath(Fncts::NomDossAppData());
        QVERIFY(QDir().mkpath(dossier));
        test::ecrire(QDir(dossier).filePath(store::kNomFichierPrefs),
                     (QStringLiteral("Aff CpteMess") + store::kSepPrefs + QStringLiteral("True\n")).toUtf8());
        platform::Dialogs::setObserver([this](const platform::Dialogs::Record& r) {
            if (r.message.message.contains(Localisation::Btn_Purger_HT()))
                m_releverPendantNotice = cpte().PushButtRel->isEnabled();
        });
        m_app = Demarrer();
        // The first run: the about box, then the preferences window, where the user picks the other kind
        // of count window.
        QVERIFY(QTest::qWaitFor(
            [] {
                if (about::WinInfos::exists() && about::WinInfos::instance().isVisible())
                    about::WinInfos::instance().BoutonOk->click();
                return prefs::WinPrefs::exists() || Fncts::AinitProg;
            },
            5000));
        QVERIFY(prefs::WinPrefs::exists());
        QVERIFY(w().SegButtCpteMess->isChecked());
        prefs::WinPrefs::instance().CheckBoxMessCpteG->toggle();
        QVERIFY(test::waitForStartupEnd());
        platform::Dialogs::setObserver({});
        QVERIFY(m_releverPendantNotice.has_value());
        platform::Dialogs::takeRecords();
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(w().SegButtCpteMess->isChecked());
        // A list with spam, so that the purge is offered while idle.
        for (int i = 0; i < 2; ++i) {
            MessageRecord r;
            r.Decision = Verdict::Spam;
            w().State.Liste.append(r);
        }
        m_app->EnableMenuBoutons();
        QVERIFY(w().PushButtPurger->isEnabled());
        QVERIFY(cpte().PushButtRel->isEnabled());
    }

    void cleanupTestCase() {
        fermerPrefs();
        w().State.Liste.clear();
        Terminer(m_app);
    }

    void init() {
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
        QVERIFY(Fncts::DrapMenu);
    }

    void cleanup() {
        fermerPrefs();
        if (about::WinInfos::exists() && about::WinInfos::instance().isVisible())
            about::WinInfos::instance().BoutonOk->click();
        QTRY_VERIFY_WITH_TIMEOUT(!runEnCours() && Fncts::DrapMenu, 30000);
        platform::Dialogs::takeRecords();
    }

    // With the preferences window up, every control that starts a run starts none; the window stays in
    // front and the menus stay off.
    void noRunUnderThePreferences_data() {
        QTest::addColumn<QString>("controle");
        for (const char* c : {"clic Relever", "clic Purger", "clic Relever du compteur", "Ctrl+N", "Ctrl+K",
                              "Ctrl+N dans les préférences", "Ctrl+K dans les préférences", "Fich_Relever",
                              "Fich_Purger", "bouton Relever", "bouton Purger", "menu du bouton Relever",
                              "bouton Relever du compteur", "relevé automatique"})
            QTest::newRow(c) << QString::fromUtf8(c);
    }
    void noRunUnderThePreferences() {
        QFETCH(QString, controle);
        prefs::WinPrefs& p = ouvrirPrefs();
        QCOMPARE(QApplication::activeModalWidget(), &p);
        QSignalSpy releves(&w(), &WinMain::ReleveDemande);
        QSignalSpy purges(&w(), &WinMain::PurgeDemandee);

        if (controle == "clic Relever") cliquer(w().PushButtRelever);
        if (controle == "clic Purger") cliquer(w().PushButtPurger);
        if (controle == "clic Relever du compteur") cliquer(cpte().PushButtRel);
        if (controle == "Ctrl+N") taper(&w(), Qt::Key_N);
        if (controle == "Ctrl+K") taper(&w(), Qt::Key_K);
        if (controle == "Ctrl+N dans les préférences") taper(&p, Qt::Key_N);
        if (controle == "Ctrl+K dans les préférences") taper(&p, Qt::Key_K);
        if (controle == "Fich_Relever") MenuBar1::Fich_Relever()->trigger();
        if (controle == "Fich_Purger") MenuBar1::Fich_Purger()->trigger();
        if (controle == "bouton Relever") w().PushButtRelever_Pressed();
        if (controle == "bouton Purger") w().PushButtPurger_Pressed();
        if (controle == "menu du bouton Relever") w().PushButtRelever_ContextualMenuItemSelected(QVariant(1));
        if (controle == "bouton Relever du compteur") cpte().PushButtRel->click();
        if (controle == "relevé automatique") w().TimerRelAuto_Action();
        test::laisserPasser(50);

        QVERIFY(!runEnCours());
        QCOMPARE(releves.count() + purges.count(), 0);
        QVERIFY(!Fncts::DrapMenu);
        QCOMPARE(itemsActifs(), QStringList{});
        QVERIFY(p.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), &p);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        if (controle == "relevé automatique")
            QVERIFY(w().Infos->text().startsWith(Localisation::Txt_Deconnecte() +
                                                 Localisation::Txt_TiretEsp() +
                                                 Localisation::Txt_Prochain_releve_a()));

        // Left with OK, the interface is idle again and its commands come back.
        fermerPrefs();
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(itemsActifs().contains("Fich_Relever"));
        QVERIFY(cpte().PushButtRel->isEnabled());
    }

    // Every window that holds the interface, opened the way the program opens it, blocks the clicks on the
    // other windows' run controls.
    void everyModalWindowBlocksTheOthers_data() {
        QTest::addColumn<QString>("fenetre");
        for (const char* f : {"WinPrefs", "WinInfos", "WinMessage", "WinSMTP", "WinNomCpte", "WinReordCpte"})
            QTest::newRow(f) << QString::fromUtf8(f);
    }
    void everyModalWindowBlocksTheOthers() {
        QFETCH(QString, fenetre);
        QSignalSpy releves(&w(), &WinMain::ReleveDemande);
        QSignalSpy purges(&w(), &WinMain::PurgeDemandee);
        bool verifie = false;
        const auto verifier = [&](QWidget* modale) {
            QVERIFY(modale && modale->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), modale);
            QVERIFY(!Fncts::DrapMenu);
            for (QAbstractButton* c : std::initializer_list<QAbstractButton*>{
                     w().PushButtRelever, w().PushButtPurger, cpte().PushButtRel}) {
                cliquer(c);
                test::laisserPasser(20);
            }
            QVERIFY(!runEnCours());
            QCOMPARE(releves.count() + purges.count(), 0);
            QCOMPARE(itemsActifs(), QStringList{});
            verifie = true;
        };

        if (fenetre == "WinInfos") {
            m_app->Event_MenuBarSelected();
            m_app->_AppleAPropos_Action();
            verifier(&about::WinInfos::instance());
            about::WinInfos::instance().BoutonOk->click();
        } else if (fenetre == "WinMessage") {
            w().State.Liste.setAllSelected(false);
            w().State.Liste.setSelected(0, true);
            w().PushButtRepInApp_Pressed();
            QVERIFY(composer::WinMessage::exists());
            verifier(&composer::WinMessage::instance());
            composer::WinMessage::instance().FermeFentr();
            QTRY_VERIFY(!composer::WinMessage::exists());
        } else {
            prefs::WinPrefs& p = ouvrirPrefs();
            if (fenetre == "WinPrefs") verifier(&p);
            if (fenetre == "WinSMTP") {
                p.PushButtWsmtp->click();
                QVERIFY(accounts::WinSMTP::exists());
                verifier(&accounts::WinSMTP::instance());
                accounts::WinSMTP::instance().PushButtonFermer->click();
                QTRY_VERIFY(!accounts::WinSMTP::exists());
            }
            // The sheets run their own event loop: the check runs inside it, then the sheet is cancelled.
            if (fenetre == "WinNomCpte") {
                QTimer::singleShot(0, this, [&] {
                    verifier(accounts::WinNomCpte::instance());
                    accounts::WinNomCpte::instance()->PushButtonAnnul->click();
                });
                p.PushButtRenom->click();
            }
            if (fenetre == "WinReordCpte") {
                QTimer::singleShot(0, this, [&] {
                    verifier(accounts::WinReordCpte::instance());
                    accounts::WinReordCpte::instance()->PushButtonAnnul->click();
                });
                p.PushButtReord->click();
            }
            QCOMPARE(QApplication::activeModalWidget(), &p);
        }
        QVERIFY(verifie);
    }

    // The satellite windows take no click either while the preferences window is up.
    void satelliteWindowsTakeNoInputUnderThePreferences() {
        m_app->AffWinDetails(true);
        m_app->AffWinLog(true);
        QTRY_VERIFY(WinDetails::exists() && WinDetails::instance().isVisible());
        QTRY_VERIFY(purge::WinLog::exists() && purge::WinLog::instance().isVisible());
        WinDetails& details = WinDetails::instance();
        purge::WinLog& log = purge::WinLog::instance();
        const bool garde = details.CheckBoxPasSupp->isChecked();
        const int pause = details.SliderPause->value();

        prefs::WinPrefs& p = ouvrirPrefs();
        for (QAbstractButton* b :
             std::initializer_list<QAbstractButton*>{details.CheckBoxPasSupp, log.BoutonEffacer,
                                                     log.BoutonEnreg, log.BoutonFermer, cpte().PushButtShow})
            cliquer(b);
        QTest::keyClick(details.SliderPause->window()->windowHandle(), Qt::Key_Right);
        test::laisserPasser(20);
        QCOMPARE(details.CheckBoxPasSupp->isChecked(), garde);
        QCOMPARE(details.SliderPause->value(), pause);
        QVERIFY(log.isVisible());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QCOMPARE(QApplication::activeModalWidget(), &p);

        fermerPrefs();
        m_app->AffWinLog(false);
        m_app->AffWinDetails(false);
    }

    // A run that ends while a modal window is up waits for it: nothing becomes usable behind it, and once
    // it has closed the interface is idle again.
    void aRunEndingUnderTheModalWindowWaitsForIt_data() {
        QTest::addColumn<QString>("fenetre");
        QTest::newRow("preferences") << "WinPrefs";
        QTest::newRow("about box") << "WinInfos";
    }
    void aRunEndingUnderTheModalWindowWaitsForIt() {
        QFETCH(QString, fenetre);
        // A run whose body ends when told, the fetch engine's body put back whatever happens.
        const auto finir = std::make_shared<bool>(false);
        const auto remettre = qScopeGuard([finir, corps = w().Runs.RelMessTsCptes, this] {
            *finir = true;
            w().Runs.RelMessTsCptes = corps;
        });
        w().Runs.RelMessTsCptes = [finir, this]() -> QCoro::Task<> {
            while (!*finir)
                co_await w().ThreadRelMess.Sleep(10);
        };
        w().BevBtnRelAct(WinMain::kRelComptesInclus, false);
        QVERIFY(w().State.BtnReleverMessOn);
        // Put up directly: the commands that open it are off during a run, yet a window up when the run
        // ends must hold its end all the same.
        QWidget* modale = nullptr;
        if (fenetre == "WinPrefs") {
            m_app->AfficherWinPrefs();
            modale = &prefs::WinPrefs::instance();
        } else {
            m_app->AfficherWinInfos();
            modale = &about::WinInfos::instance();
        }
        QVERIFY(modale->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), modale);

        *finir = true;
        QTRY_VERIFY(!w().ThreadRelMess.isRunning());
        test::laisserPasser(400); // past the run's end timer
        QVERIFY(!Fncts::DrapMenu);
        for (const char* idle : {"Fich_Relever", "Fich_Purger", "ApplePrefs", "AppleAPropos", "AideAide"})
            QVERIFY2(!itemsActifs().contains(idle), idle);
        QVERIFY(!cpte().PushButtRel->isEnabled());
        QCOMPARE(QApplication::activeModalWidget(), modale);

        if (fenetre == "WinPrefs")
            fermerPrefs();
        else
            about::WinInfos::instance().BoutonOk->click();
        QTRY_VERIFY_WITH_TIMEOUT(!runEnCours() && Fncts::DrapMenu, 60000);
        QVERIFY(itemsActifs().contains("Fich_Relever"));
        QVERIFY(cpte().PushButtRel->isEnabled());
        QVERIFY(w().PushButtRelever->isEnabled());
    }

    // The count window's fetch button is offered exactly while the interface is idle.
    void countWindowFetchFollowsIdle_data() {
        QTest::addColumn<QString>("etat");
        QTest::addColumn<bool>("offert");
        QTest::newRow("idle") << "idle" << true;
        QTest::newRow("fetch run") << "run" << false;
        QTest::newRow("dialog up") << "dialogue" << false;
        QTest::newRow("preferences up") << "prefs" << false;
        QTest::newRow("first run's notice") << "notice" << false;
    }
    void countWindowFetchFollowsIdle() {
        QFETCH(QString, etat);
        QFETCH(bool, offert);
        std::optional<bool> vu;
        if (etat == "idle") vu = cpte().PushButtRel->isEnabled();
        if (etat == "run") {
            // What a fetch's start does to the interface.
            w().State.BtnReleverMessOn = true;
            Fncts::DrapMenu = false;
            m_app->EnableMenuBoutons();
            vu = cpte().PushButtRel->isEnabled();
            w().State.BtnReleverMessOn = false;
            Fncts::DrapMenu = true;
            m_app->EnableMenuBoutons();
        }
        if (etat == "dialogue") {
            platform::Dialogs::setObserver(
                [&](const platform::Dialogs::Record&) { vu = cpte().PushButtRel->isEnabled(); });
            platform::Dialogs::queueButton(platform::DialogButton::Cancel);
            m_app->Event_MenuBarSelected();
            m_app->_AideAide_Action();
            platform::Dialogs::setObserver({});
            QCOMPARE(platform::Dialogs::takeRecords().size(), 1);
        }
        if (etat == "prefs") {
            ouvrirPrefs();
            vu = cpte().PushButtRel->isEnabled();
        }
        if (etat == "notice") vu = m_releverPendantNotice;
        QVERIFY(vu.has_value());
        QCOMPARE(*vu, offert);
        // Idle once more, the button is offered again.
        fermerPrefs();
        QVERIFY(cpte().PushButtRel->isEnabled());
    }
};

QM_TEST_MAIN(TestModalite)
#include "tst_modalite.moc"
