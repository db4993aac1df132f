#include "run/ControleRuns.h"

#include "filter/ListOps.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"

#include <algorithm>
#include <exception>

namespace qm::run {
namespace {

constexpr int kPeriodeFin = 100;       // the end timers' period
constexpr int kPeriodeAttente = 1000;  // while a dialog is up
constexpr qint64 kTempsMort = 10;      // ticks a press is ignored after a start
constexpr qint64 kTempsMortArret = 50; // further ticks after a stop request
constexpr quint16 kPauseArret = 10;
constexpr int kLignesMax = 999999;

} // namespace

bool NouveauCourrier(int nbTousMess, bool queSiNouvMess, int nbTsMessMem) {
    // A remembered count below 0 (a purge that deleted more than was counted) would make an empty
    // fetch look like new mail.
    return (nbTousMess > 0 && !queSiNouvMess) || std::max(0, nbTsMessMem) < nbTousMess;
}

int NbTsMessMemApresSuppr(int nbTsMessMem, int deleted) {
    return std::max(0, nbTsMessMem - std::max(0, deleted));
}

ControleRuns::ControleRuns(CibleRuns& cible, Moyens moyens) : m_cible(cible), m_m(moyens) {
    m_m.TimerFinRelMess.setSingleShot(true);
    m_m.TimerFinRelMess.setInterval(kPeriodeFin);
    m_m.TimerFinSuppMess.setSingleShot(true);
    m_m.TimerFinSuppMess.setInterval(kPeriodeFin);
    m_m.TimerThr.setSingleShot(true);
    connect(&m_m.TimerFinRelMess, &QTimer::timeout, this, &ControleRuns::TimerFinRelMess_Action);
    connect(&m_m.TimerFinSuppMess, &QTimer::timeout, this, &ControleRuns::TimerFinSuppMess_Action);
    connect(&m_m.TimerThr, &QTimer::timeout, this, &ControleRuns::TimerThr_Action);
    m_timerDepart.setSingleShot(true);
    m_timerDepart.setInterval(kPeriodeAttente);
    connect(&m_timerDepart, &QTimer::timeout, this, &ControleRuns::DepartDiffere_Action);

    // Each body's end hands the run to its finisher, on every path out of the body; a body that fails
    // is reported to the user as well.
    m_m.ThreadRelMess.setBody([this]() -> QCoro::Task<> {
        try {
            if (RelMessTsCptes) co_await RelMessTsCptes();
        } catch (const std::exception& e) {
            SignalerEchec(QStringLiteral("ThreadRelMess"), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            SignalerEchec(QStringLiteral("ThreadRelMess"), QString());
        }
        m_m.TimerFinRelMess.start();
    });
    m_m.ThreadSuppMess.setBody([this]() -> QCoro::Task<> {
        try {
            if (SuppMessTsCptes) co_await SuppMessTsCptes();
        } catch (const std::exception& e) {
            SignalerEchec(QStringLiteral("ThreadSuppMess"), QString::fromLocal8Bit(e.what()));
        } catch (...) {
            SignalerEchec(QStringLiteral("ThreadSuppMess"), QString());
        }
        m_m.TimerFinSuppMess.start();
    });

    m_m.Req.WorkerRunning = [this] { return ThreadActif().isRunning(); };
    m_m.Req.PauseWorker = [this] {
        ThreadActif().Pause();
        m_m.TimerThr.start();
        // Performed at the next turn of the event loop, once the poster has returned and the worker has
        // given way, rather than a timer period later: a fetch posts several requests per message.
        // The timer stays as the backstop.
        if (!m_executionPrevue) {
            m_executionPrevue = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_executionPrevue = false;
                    if (!m_m.Req.EnAttente()) return;
                    m_m.TimerThr.stop();
                    TimerThr_Action();
                },
                Qt::QueuedConnection);
        }
    };
}

ControleRuns::~ControleRuns() {
    m_m.Req.WorkerRunning = nullptr;
    m_m.Req.PauseWorker = nullptr;
}

void ControleRuns::SignalerEchec(const QString& worker, const QString& cause) {
    const QString texte = cause.isEmpty() ? QStringLiteral("Unknown error.") : cause;
    qWarning("%s ended on an error: %s", qPrintable(worker), qPrintable(texte));
    // Shown from the event loop, once the worker has unwound: its run ends on its usual path meanwhile.
    QTimer::singleShot(0, this, [worker, texte] { Fncts::ErreurInterne({texte}, worker); });
}

platform::CoopThread& ControleRuns::ThreadActif() const {
    return SupprOn ? m_m.ThreadSuppMess : m_m.ThreadRelMess;
}

// ---------------------------------------------------------------- buttons

void ControleRuns::BevBtnRelAct(int code, bool automatique) {
    if (m_m.State.BtnReleverMessOn) {
        if (MarqueAppuiRel + kTempsMort < platform::ticks()) {
            TraitArretUrg();
            MarqueAppuiRel = platform::ticks() + kTempsMortArret;
        }
        return;
    }
    if (Differer([this, code, automatique] { BevBtnRelAct(code, automatique); })) return;
    CpteArelever = qint16(m_m.State.CpteAreleverPour(code));
    DrapRelAuto = automatique;
    L_ThreadRelMess();
    MarqueAppuiRel = platform::ticks();
}

void ControleRuns::BevBtnPurgAct(bool automatique) {
    if (m_m.State.BtnSupprMessOn) {
        if (MarqueAppuiPurg + kTempsMort < platform::ticks()) {
            TraitArretUrg();
            MarqueAppuiPurg = platform::ticks() + kTempsMortArret;
        }
        return;
    }
    if (Differer([this, automatique] { BevBtnPurgAct(automatique); })) return;
    DrapRelAuto = automatique;
    L_ThreadSuppMess();
    MarqueAppuiPurg = platform::ticks();
}

bool ControleRuns::BoiteOuverte() const {
    return platform::Dialogs::boxUp() || Fncts::DrapDiagBox || m_cible.FenetreModale();
}

bool ControleRuns::Differer(std::function<void()> depart) {
    // A run started behind a box would act while the user reads it (a start-up box about a file that
    // could not be read, above all): the start waits until no box is up. One start waits, the last asked.
    if (!BoiteOuverte()) return false;
    m_departDiffere = std::move(depart);
    m_timerDepart.start();
    return true;
}

void ControleRuns::DepartDiffere_Action() {
    if (!m_departDiffere) return;
    if (BoiteOuverte()) {
        m_timerDepart.start();
        return;
    }
    const std::function<void()> depart = std::exchange(m_departDiffere, {});
    // A run started meanwhile by other means: this start has no more reason to be.
    if (m_m.State.BtnReleverMessOn || m_m.State.BtnSupprMessOn) return;
    depart();
}

void ControleRuns::AnnulerDepartDiffere() {
    m_departDiffere = {};
    m_timerDepart.stop();
}

void ControleRuns::InitBevButtRel(bool idle) {
    if (idle) CpteArelever = -3;
    m_cible.LookRelever(idle);
}

// ---------------------------------------------------------------- starts and stop

void ControleRuns::L_ThreadRelMess() {
    // The run's end plays a sound.
    platform::prechargerModuleSon();
    InitBevButtRel(false);
    m_m.State.BtnReleverMessOn = true;
    Fncts::ArretUrg = false;
    ArretUrg2 = false;
    Fncts::DrapMenu = false;
    m_cible.EnableMenuBoutons();
    filter::ResetListe(m_m.State, CpteArelever != -3);
    ErreurID = false;
    m_cible.AffInfos(Localisation::Txt_Pause());
    m_cible.DetailsFin(Localisation::Txt_Recept_en_cours());
    m_cible.DetailsNbSpam(Localisation::LabelNbSpam(m_m.State.NbSpam()),
                          Localisation::AideNbSpam(m_m.State.NbInconnu(), m_m.State.NbConnu()));
    const QString champ = m_cible.TexteNbLignes();
    const int lignes = std::clamp(m_m.State.LignesAcharger(champ), 20, kLignesMax);
    // A field below the least or above the most shows the count taken.
    if ((lignes == 20 || lignes == kLignesMax) && champ.trimmed() != QString::number(lignes))
        m_cible.SetTexteNbLignes(QString::number(lignes));
    NbLignChargees = lignes;
    m_cible.AffRoue(true);
    // A body still ending the previous run is let finish first; the new one starts after it.
    if (!m_m.ThreadRelMess.Run() && m_m.ThreadRelMess.isRunning())
        connect(
            &m_m.ThreadRelMess, &platform::CoopThread::finished, this,
            [this] {
                m_m.TimerFinRelMess.stop(); // that run's end is this run's to make
                m_m.ThreadRelMess.Run();
            },
            Qt::SingleShotConnection);
}

void ControleRuns::L_ThreadSuppMess() {
    // Verdicts drawn without a list that could not be read must not delete anything.
    if (!m_m.State.DicosIllisibles.isEmpty()) {
        platform::beep();
        Fncts::MyDialogBox(Localisation::Txt_PurgeRefuseeDicos(), m_m.State.DicosIllisibles.join(u'\n'),
                           Localisation::Btn_Ok(), QString(), QString(), Fncts::IconeAttention);
        return;
    }
    if (m_m.State.NbSpam() == 0) {
        platform::beep();
        Fncts::MyDialogBox(Localisation::Txt_PasDeMessASupp(), QString(), Localisation::Btn_Ok(), QString(),
                           QString(), Fncts::IconeNote);
        return;
    }
    platform::prechargerModuleSon();
    ErreurID = false;
    m_cible.CaptionPurger(Localisation::Btn_Arreter());
    m_m.State.BtnSupprMessOn = true;
    Fncts::DrapMenu = false;
    Fncts::ArretUrg = false;
    ArretUrg2 = false;
    m_cible.EnableMenuBoutons();
    TampAlerte.clear();
    SuppNonConfirmees.clear();
    HistNonInscrit.clear();
    // Busy: the rows go back to fetch order, which the purge walks.
    m_m.State.TrierListe(ColNo, true);
    m_cible.AffInfos(Localisation::Txt_Pause());
    m_cible.DetailsFin(Localisation::Txt_Supp_en_cours());
    SupprOn = true;
    m_cible.AffRoue(true);
    // A body still ending the previous run is let finish first; the new one starts after it.
    if (!m_m.ThreadSuppMess.Run() && m_m.ThreadSuppMess.isRunning())
        connect(
            &m_m.ThreadSuppMess, &platform::CoopThread::finished, this,
            [this] {
                m_m.TimerFinSuppMess.stop(); // that run's end is this run's to make
                m_m.ThreadSuppMess.Run();
            },
            Qt::SingleShotConnection);
}

void ControleRuns::TraitArretUrg() {
    if (!m_m.State.BtnReleverMessOn && !m_m.State.BtnSupprMessOn) {
        platform::beep();
        Fncts::ErreurInterne({QStringLiteral("TraitArretUrg, nothing to stop!"),
                              QStringLiteral("DrapMenu = ") +
                                  (Fncts::DrapMenu ? QStringLiteral("True") : QStringLiteral("False"))});
        return;
    }
    if (Fncts::ArretUrg && ArretUrg2) return;
    if (!Fncts::ArretUrg) {
        Fncts::ArretUrg = true;
        ArretUrg2 = false;
    } else {
        ArretUrg2 = true;
    }
    // Wakes the worker now from any wait, and makes a pause it takes later end at once, so that a stop
    // never waits for a server or a time limit.
    platform::CoopThread& worker = ThreadActif();
    worker.Stop();
    // Heard to its end before the worker goes on; a sound that cannot play ends at once.
    m_cible.JouerSon(QStringLiteral("Zoum"), true);
    Fncts::Pause(kPauseArret);
    if (worker.state() == platform::CoopThread::State::Paused) worker.Resume();
}

// ---------------------------------------------------------------- requests

void ControleRuns::TimerThr_Action() {
    if (m_dansTimerThr) {
        // Reached from a dialog of the request being performed: the outer call takes the new request
        // once that one is done, keeping the order.
        return;
    }
    m_dansTimerThr = true;
    while (std::optional<Requetes::EnFile> r = m_m.Req.Prendre()) {
        m_m.Req.Executer(*r);
    }
    m_dansTimerThr = false;
    DrapAttThread = false;
    // Wakes the paused worker; one whose wake is already on its way (a socket event resumed it) has its
    // pause, asked with the requests now done, called off, or its next sleep would wait for nothing.
    ThreadActif().Resume();
}

QCoro::Task<> ControleRuns::Demander(MainThreadRequest request) {
    platform::CoopThread& worker = ThreadActif();
    const bool queued = worker.isRunning();
    m_m.Req.Poster(std::move(request));
    if (!queued) co_return;
    const quint64 mine = m_m.Req.DernierPoste();
    // Each wait is time-limited; the worker goes on once its request is done or a stop came.
    while (m_m.Req.DernierFait() < mine && !Fncts::ArretUrg) {
        if (co_await worker.PauseSelf() == platform::WaitResult::Stopped) break;
    }
}

// ---------------------------------------------------------------- ends of the runs

void ControleRuns::AffLigneStatut() {
    QString ligne;
    // What a purge could not do is said once, on the first idle line after it, at its very start.
    const auto avis = [&ligne](const QString& texte, QStringList& comptes) {
        if (comptes.isEmpty()) return;
        ligne += texte + std::exchange(comptes, {}).join(QStringLiteral(", ")) + Localisation::Txt_TiretEsp();
    };
    avis(Localisation::Txt_HistNonInscritSur(), HistNonInscrit);
    avis(Localisation::Txt_SuppNonConfirmees(), SuppNonConfirmees);
    ligne += Localisation::Txt_Deconnecte();
    // Then, before what comes back every time: nobody was asked about these failures.
    const QList<ErreurAuto> erreurs = std::exchange(ErreursAuto, {});
    QStringList raisons;
    for (const ErreurAuto& erreur : erreurs)
        raisons.append(erreur.complet);
    // One failure is named; several are counted, their names and reasons are in the help tag.
    if (erreurs.size() == 1)
        ligne += Localisation::Txt_TiretEsp() + erreurs.front().court;
    else if (erreurs.size() > 1)
        ligne += Localisation::Txt_TiretEsp() + QString::number(erreurs.size()) +
                 Localisation::Txt_ComptesEnErreur();
    if (m_cible.ReleveAutoRepete())
        ligne +=
            Localisation::Txt_TiretEsp() + Localisation::Txt_Prochain_releve_a() + m_cible.RetDateRelev();
    m_cible.AffInfos(ligne);
    m_cible.RaisonsErreurs(raisons.join(QLatin1Char('\n')));
}

bool ControleRuns::PurgeSuit() const {
    return m_cible.Coche(CibleRuns::Case::AutoPurg) && m_m.State.NbSpam() > 0 && DrapRelAuto &&
           m_m.State.DicosIllisibles.isEmpty() && !Fncts::ArretUrg && m_cible.Coche(CibleRuns::Case::AutoRel);
}

bool ControleRuns::PasDeReleve() const {
    return Fncts::ArretUrg || !m_cible.Coche(CibleRuns::Case::RelApPurge);
}

bool ControleRuns::AttendreDialogue(QTimer& timer) {
    // A run ends once no dialog or modal window is up: till then its timer tries again every second.
    // Ended under one, the interface would be idle behind it, and its closing would then give back the
    // busy state it found when it opened.
    if (BoiteOuverte()) {
        timer.setInterval(kPeriodeAttente);
        timer.setSingleShot(true);
        timer.start();
        return true;
    }
    if (timer.interval() != kPeriodeFin) {
        timer.setInterval(kPeriodeFin);
        timer.stop();
    }
    return false;
}

void ControleRuns::TimerFinRelMess_Action() {
    if (AttendreDialogue(m_m.TimerFinRelMess)) return;
    MainState& st = m_m.State;
    m_cible.AffRoue(false);
    m_cible.DetailsTest(ErreurID);
    if (Fncts::ArretUrg) {
        platform::beep();
        m_cible.AffInfos(Localisation::Txt_Releve_a_ete_annule());
        Fncts::Pause(quint16(std::max(0, m_cible.ValSlidPause()) + 1));
    }
    AffLigneStatut();
    filter::CompterMessages(st, true);
    m_cible.DetailsFin(QString::number(st.NbTousMess()) + Localisation::Txt_message());

    if (NouveauCourrier(st.NbTousMess(), m_cible.QueSiNouvMess(), st.NbTsMessMem)) {
        if (m_cible.BounceDock() && !m_cible.AppIsFront()) {
            if (m_cible.CompteMessAffiche()) m_cible.ClignoterCpteMess();
            m_cible.MontrerFenetre();
        }
        if (!Fncts::ArretUrg)
            m_cible.JouerSon(QStringLiteral("Glass_t"), true);
        else
            Fncts::Pause(kPauseArret);
    } else if (DrapRelAuto || Fncts::ArretUrg) {
        Fncts::Pause(kPauseArret);
    } else {
        m_cible.JouerSon(QStringLiteral("Bop"), true);
    }
    if (CpteArelever == -3) st.NbTsMessMem = st.NbTousMess();

    const int nb = st.NbTousMess();
    if (nb > 0) {
        st.Liste.setAllSelected(false);
        st.Liste.setSelected(nb - 1, true);
        m_cible.FocusListe();
    }
    InitBevButtRel(true);
    st.BtnReleverMessOn = false;

    if (PurgeSuit()) {
        BevBtnPurgAct(true);
    } else {
        DrapRelAuto = false;
        Fncts::ArretUrg = false;
        Fncts::DrapMenu = true;
        m_cible.EnableMenuBoutons();
        st.TrierListe(st.LBmessSortCol, st.LBmessSortDirAsc);
        m_cible.IndicateurTri(st.LBmessSortCol, st.LBmessSortDirAsc);
        // The sort moved the row just selected, out of sight in a long list.
        m_cible.MontrerSelection();
    }
    m_cible.RefreshPtitRond();
}

void ControleRuns::TimerFinSuppMess_Action() {
    if (AttendreDialogue(m_m.TimerFinSuppMess)) return;
    // First, before anything below can keep the user waiting.
    m_cible.SauverHistorique();
    MainState& st = m_m.State;
    m_cible.AffRoue(false);
    m_cible.DetailsTest(ErreurID);

    if (PasDeReleve()) {
        filter::ResetListe(st, false);
        m_cible.DetailsFin(Localisation::Txt_Attente_Releve());
        m_cible.DetailsNbSpam(Localisation::LabelNbSpam(st.NbSpam()),
                              Localisation::AideNbSpam(st.NbInconnu(), st.NbConnu()));
        if (!Fncts::ArretUrg) {
            m_cible.JouerSon(QStringLiteral("Msg"), true);
        } else {
            platform::beep();
            m_cible.AffInfos(Localisation::Txt_SuppMess_a_ete_annulee());
            Fncts::Pause(quint16(std::max(0, m_cible.ValSlidPause()) + 1));
        }
    }

    if (!TampAlerte.isEmpty()) {
        Fncts::BeepNbT(3);
        // An automatic purge only beeps: nobody may be there to answer.
        if (!DrapRelAuto)
            Fncts::MyDialogBox(TampAlerte.value(0), TampAlerte.value(1), Localisation::Btn_Arreter(),
                               QString(), QString(), Fncts::IconeAttention);
    }

    SupprOn = false;
    if (PasDeReleve()) {
        AffLigneStatut();
        m_cible.CaptionPurger(Localisation::Btn_Purger());
        st.BtnSupprMessOn = false;
        Fncts::ArretUrg = false;
        Fncts::DrapMenu = true;
        m_cible.EnableMenuBoutons();
    } else {
        m_cible.CaptionPurger(Localisation::Btn_Purger());
        st.BtnSupprMessOn = false;
        // CpteArelever is -3 here: the fetch covers the included accounts, automatic as the purge was.
        BevBtnRelAct(CpteArelever + 3, DrapRelAuto);
    }

    if (m_cible.Coche(CibleRuns::Case::LappApPurge) && !m_cible.LancerMailApp()) {
        platform::beep();
        Fncts::MyDialogBox(Localisation::Txt_ImpoTrouvAppli(), m_cible.MailAppPath(), Localisation::Btn_Ok(),
                           QString(), QString(), Fncts::IconeNote);
        m_cible.Cocher(CibleRuns::Case::LappApPurge, false);
    }
    m_cible.RefreshPtitRond();
}

} // namespace qm::run
