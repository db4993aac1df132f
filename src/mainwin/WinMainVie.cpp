// The main window's life: the end of start-up, every close request and the quit, and the window's own
// events (keys, activation, moves, minimising).

#include "decode/Translator.h"
#include "filter/WordLists.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "run/Fermeture.h"
#include "store/PrefsValues.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_update.h"
#include "util/fncts_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qm {

// ---------------------------------------------------------------- end of start-up

void WinMain::FinWMopen() {
    m_app.Etape(QStringLiteral("WinMain.FinWMopen"));
    const bool firstRun = PremierLancement;
    TimerThr.stop();
    TimerThr.setInterval(1);
    InitBevButtRel(true);
    // A list that cannot be read is kept as it is and stays empty; the purge refuses to run without it.
    if (const Fncts::ResultatFichier mots = filter::DicosCharger(State, Fncts::DossierPref); !mots) {
        QApplication::beep();
        Fncts::MyDialogBox(mots.erreur, QString(), Localisation::Btn_Ok(), QString(), QString(),
                           Fncts::IconeAttention);
    }
    AfficherMots();
    AffMasqHelpTag(QString(), QString());
    AppSettings& settings = m_app.Reglages();
    EditFieldLapp->setText(settings.MailAppPath);
    m_app.InitWinDetails(Localisation::Txt_Attente_Releve(), Localisation::LabelNbSpam(State.NbSpam()),
                         Localisation::AideNbSpam(State.NbInconnu(), State.NbConnu()));
    if (SegButtDetails->isChecked()) m_app.AffWinDetails(true);

    settings.WMvisible = settings.WMvisible || firstRun;
    if (settings.WMvisible) {
        update();
        show();
    } else {
        m_app.CocherWinProgMenu(false);
    }
    // Off the interface thread, once the window is up: the first message of a fetch finds it ready.
    decode::PreparerDecodage(m_app.TableCodes());

    if (!firstRun) {
        m_app.ApresWinPrefs(this, [this] { FinWMopenSuite(false); });
        return;
    }
    // The first run: the about box, then once it has closed the preferences window, which in turn holds
    // the rest of the start until the user leaves it.
    m_app.AfficherWinInfos();
    m_app.ApresWinInfos(this, [this] {
        m_app.AfficherWinPrefs();
        m_app.ApresWinPrefs(this, [this] { FinWMopenSuite(true); });
    });
}

void WinMain::FinWMopenSuite(bool firstRun) {
    AppSettings& settings = m_app.Reglages();
    if (firstRun) {
        platform::beep();
        Fncts::MyDialogBox(
            Localisation::Compose(&Localisation::Txt_LireCeci, {Localisation::Btn_Purger_HT()}), QString(),
            Localisation::Btn_Ok(), QString(), QString(), Fncts::IconeAttention);
    }

    if (!m_app.MotDePasseLancement()) {
        EchecDemarrage(QString());
        return;
    }

    ChgTimerRelAuto();
    if (CheckBoxAutoRel->isChecked()) {
        // The run's end makes the interface idle.
        TimerRelAuto.start();
        BevBtnRelAct(kRelComptesInclus, true);
    } else {
        Fncts::DrapMenu = true;
        m_app.EnableMenuBoutons();
        State.TrierListe(ColNo, true);
    }
    EditFieldNbLignCharg->setFocus();
    Fncts::AinitProg = true;

    if (run::VerifMaJDuJour(settings.AutoCheckUpdt, settings.DateDuJour, settings.DateDerLaunch)) {
        Fncts::AlertVerAjour = false;
        URLCnctVerMaJ_Send(QUrl(Fncts::kUrlNoticeMaJ), 10);
    } else {
        Fncts::AlertVerAjour = true;
    }
}

// ---------------------------------------------------------------- closing and quit

bool WinMain::Event_CancelClosing(bool appQuitting) {
    AppSettings& settings = m_app.Reglages();
    const run::Fermeture decision = run::DeciderFermeture({.DrapOkQuit = m_app.QuitAccepte(),
                                                           .appQuitting = appQuitting,
                                                           .PasQuitQdClose = settings.PasQuitQdClose,
                                                           .DrapTimerFVM = DrapTimerFVM,
                                                           .AinitProg = Fncts::AinitProg,
                                                           .DrapMenu = Fncts::DrapMenu});
    DrapTimerFVM = false;
    switch (decision) {
    case run::Fermeture::Fermer:
        return false;
    case run::Fermeture::ErreurEtFermer:
        Fncts::ErreurInterne({QStringLiteral("The application should be quitting!")});
        return false;
    case run::Fermeture::ArmerQuit:
        TimerQuit.start();
        return true;
    case run::Fermeture::Cacher:
        settings.WMvisible = false;
        hide();
        m_app.CocherWinProgMenu(false);
        return true;
    case run::Fermeture::Bip:
        platform::beep();
        return true;
    case run::Fermeture::SauverEtQuitter:
        SauverEtQuitter();
        return true;
    }
    return true;
}

void WinMain::SauverEtQuitter() {
    AppSettings& settings = m_app.Reglages();
    const bool cpteAffiche = SegButtCpteMess->isChecked();
    // Taken before the count window closes, so a window open at quit is recorded as shown.
    settings.MemParamSauv = {store::TexteBool(cpteAffiche), run::TexteBornes(m_app.BornesWinDetails()),
                             run::TexteBornes(m_app.BornesWinSocket())};
    m_app.QuitDecide();
    Runs.AnnulerDepartDiffere();
    // Files are written only by a run whose start-up completed: a failed start never writes over them.
    if (Fncts::AinitProg) {
        Fncts::AinitProg = false;
        if (const Fncts::ResultatFichier mots = filter::DicosSauver(State, Fncts::DossierPref); !mots)
            Fncts::SignalerEchecFichier(mots.erreur);
        if (SegButtAffLog->isChecked()) m_app.AffWinLog(false);
        m_app.AffCpteMess({.avant = cpteAffiche, .apres = false});
        m_app.HistSauver();
        LireReglages();
        m_app.PrefsSauver();
    }
    Fncts::DrapMenu = false;
    TimerQuit.start();
}

namespace {
// The session manager kills a program that is slow to end: a run is given a few seconds to close its
// sessions in order, then its servers are dropped, then the files are saved whatever became of it.
constexpr qint64 kSecondArretMs = 3000;
constexpr qint64 kAttenteRunMs = 8000;
constexpr int kPeriodeArretMs = 100;
} // namespace

void WinMain::ArretSysteme() {
    // The quit is under way and one of its boxes waits for the user: closed, it lets the quit go on.
    if (m_app.QuitAccepte()) platform::Dialogs::closeAll();
    if (m_arretSysteme || m_app.QuitAccepte()) return;
    m_arretSysteme = true;
    TimerRelAuto.stop(); // no run starts from now on
    Runs.AnnulerDepartDiffere();
    m_arretDepuis.start();
    ArretSystemeSuite();
}

void WinMain::ArretSystemeSuite() {
    const qint64 ecoule = m_arretDepuis.elapsed();
    if ((State.BtnReleverMessOn || State.BtnSupprMessOn) && ecoule < kAttenteRunMs) {
        // The first stop ends the sessions with QUIT, so that a purge's deletions are committed and
        // entered in the history; the second lets go of a server that does not answer.
        if (!Fncts::ArretUrg || (ecoule >= kSecondArretMs && !Runs.ArretUrg2)) TraitArretUrg();
        QTimer::singleShot(kPeriodeArretMs, this, [this] { ArretSystemeSuite(); });
        return;
    }
    SauverEtQuitter();
}

void WinMain::TimerQuit_Action() {
    if (m_app.QuitAccepte()) {
        m_app.QuitterAppli();
        return;
    }
    // A pending application quit becomes a close of this window, which the hide option never stops.
    DrapTimerFVM = true;
    close();
    DrapTimerFVM = false;
}

// ---------------------------------------------------------------- window events

bool WinMain::Event_KeyDown(int key) {
    if ((State.BtnReleverMessOn || State.BtnSupprMessOn) && key == Fncts::kToucheEchap) TraitArretUrg();
    return key != Fncts::kToucheTab;
}

void WinMain::keyPressEvent(QKeyEvent* event) {
    const int key = Fncts::CodeTouche(event);
    if (key == 0 || !Event_KeyDown(key)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}

void WinMain::Event_Activated() {
    if (Fncts::CmLabBlockUI(Fncts::kLabBlockActivation, this, nullptr, nullptr)) m_app.FenetreActivee(this);
    if (Fncts::AinitProg) m_app.Reglages().WMvisible = true;
    RefreshPtitRond();
}

void WinMain::Event_Moved() {
    // Before start-up completed the first-run windows or the password prompt are up: nothing follows.
    if (Fncts::AinitProg) m_app.RePosSatellites();
}

void WinMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    Event_Moved();
}

void WinMain::Event_Minimized() {
    m_app.CocherWinProgMenu(false);
}

} // namespace qm
