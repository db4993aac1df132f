#include "filter/ListOps.h"

#include "filter/SpamTest.h"
#include "platform/Dialogs.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"

#include <QApplication>

namespace qm::filter {
namespace {

const QString kEol = QStringLiteral("\n");

void box(const QStringList& lines) {
    platform::Dialogs::messageBox(lines.join(kEol));
}

// Interface updates of the counters: at once, or queued while the fetch worker runs.
void handOver(MainState& state, int code, const QString& text) {
    if (!state.Ui().FetchWorkerRunning()) {
        PerformCounterRequest(state, code, text);
        return;
    }
    state.PostRequest({code, text, QString()});
    state.Ui().PauseFetchWorker();
}

// Sets the interface idle when it goes, however the operation ends.
struct IdleOnExit {
    ~IdleOnExit() { Fncts::DrapMenu = true; }
};

// The new decision of one row for a code; empty for an error.
QString transition(const QString& code, const QString& decision, const QString& test) {
    const QString spam = TexteVerdict(VerdictSpam);
    const QString inco = TexteVerdict(VerdictInco);
    const QString connu = TexteVerdict(VerdictConnu);
    if (code == spam) return spam;
    if (code == connu) return test == connu ? connu : inco;
    if (code == QLatin1String("vrif")) return VerdictDeTexte(test) >= 0 ? test : QString();
    if (code == QLatin1String("insp")) return test == connu ? connu : spam;
    if (code == inco) {
        if (decision == spam) return test == connu ? connu : inco;
        return spam;
    }
    return {};
}

} // namespace

void PerformCounterRequest(MainState& state, int code, const QString& text) {
    switch (code) {
    case kReqMessageBox:
        platform::Dialogs::messageBox(text);
        break;
    case kReqSpamLabel:
        state.Ui().SetSpamLabel(text);
        break;
    case kReqSpamLabelHelp:
        state.Ui().SetSpamLabelHelpTag(text);
        break;
    default:
        break;
    }
}

void VerifierMessages(MainState& state, bool verifDest) {
    IdleOnExit idle;
    Fncts::DrapMenu = false;
    state.Ui().EnableMenuBoutons();

    const int rows = state.NbTousMess;
    int shown = -1;
    for (int r = 0; r < rows; ++r)
        if (state.Liste.isSelected(r)) shown = r;

    int shownVerdict = VerdictInco;
    for (int r = 0; r < rows; ++r) {
        const int v = isSpam(state, r, r == shown, false, false, verifDest);
        if (r == shown) shownVerdict = v;
        if (v < 0 || v > 2) {
            box({QStringLiteral("Error ! Please contact the authors."),
                 QStringLiteral("VerifierMessages Which case ? spam or connu or inconnu ?")});
            continue;
        }
        state.Liste.setCell(r, ColTest, TexteVerdict(v));
    }
    for (int r = 0; r < rows; ++r)
        state.Liste.setSelected(r, false);
    if (shown >= 0) {
        state.Liste.setSelected(shown, true);
        if (shownVerdict >= 0 && shownVerdict <= 2) {
            state.PtitRond = shownVerdict;
            state.Liste.setCell(shown, ColDecision, TexteVerdict(shownVerdict));
        } else {
            box({QStringLiteral("Error ! Please contact the authors."),
                 QStringLiteral("VerifierMessages Which Case CoulPtitRond ?"),
                 QStringLiteral("r_lignSel = ") + QString::number(shownVerdict)});
        }
    } else {
        state.PtitRond = VerdictInco;
        state.TxtAreaSource.clear();
        state.SourceMarks.clear();
        state.Ui().SourceChanged();
    }
    state.Ui().RefreshPtitRond();
    Fncts::DrapMenu = true;
    state.RetrierListe();
    CompterMessages(state, true);
    state.Ui().EnableMenuBoutons();
}

void RevertMessages(MainState& state, int selector, const QString& code) {
    const int rows = state.NbTousMess;
    int shown = selector >= 0 ? selector : -1;
    bool stop = false;
    for (int r = 0; r < rows && !stop; ++r) {
        const bool chosen = selector == -1 || r == selector || (selector == -2 && state.Liste.isSelected(r));
        if (chosen) {
            const QString test = state.Liste.cell(r, ColTest);
            const QString next = transition(code, state.Liste.cell(r, ColDecision), test);
            if (next.isEmpty()) {
                const bool badCode = transition(code, QString(), TexteVerdict(VerdictInco)).isEmpty();
                box({QStringLiteral("Error !"), QStringLiteral("Please contact the authors."), QString(),
                     badCode ? QStringLiteral("RevertMessages Ftm = ") + code
                             : QStringLiteral("RevertMessages Cell(nNbre, 11) = ") + test});
                stop = true; // later rows keep their decisions
            } else {
                state.Liste.setCell(r, ColDecision, next);
            }
        }
        if (state.Liste.isSelected(r)) {
            if (selector < 0) {
                shown = shown == -1 ? r : -2;
            } else if (r != selector) {
                box({QStringLiteral("Error !"), QStringLiteral("Please contact the authors."),
                     QStringLiteral("RevertMessages, should be equal"),
                     QStringLiteral("nNbre = ") + QString::number(r),
                     QStringLiteral("LignesAfaire = ") + QString::number(selector),
                     QStringLiteral("LigneSelect = ") + QString::number(shown)});
            }
        }
    }
    if (shown >= 0) {
        const QString decision = state.Liste.cell(shown, ColDecision);
        const int v = VerdictDeTexte(decision);
        if (v >= 0)
            state.PtitRond = v;
        else
            box({QStringLiteral("Error ! Please contact the authors."),
                 QStringLiteral("RevertMessages Which Case CoulPtitRond ? = ") + decision});
    } else {
        state.TxtAreaSource.clear();
        state.SourceMarks.clear();
        state.Ui().SourceChanged();
        state.PtitRond = VerdictInco;
    }
    state.Ui().RefreshPtitRond();
    state.RetrierListe();
    CompterMessages(state, true);
    state.Ui().SetPurgeEnabled(state.NbSpam > 0);
}

void CompterMessages(MainState& state, bool recount) {
    int sum = 0;
    for (const AccountRecord& a : state.Comptes.list())
        if (a.NbMessage > 0) sum += a.NbMessage;
    if (state.NbTousMess == 0) {
        state.NbTousMess = sum;
    } else if (state.NbTousMess != sum) {
        handOver(state, kReqMessageBox,
                 QStringList{QStringLiteral("Error ! Please contact the authors."),
                             QStringLiteral("CompterMessages"),
                             QStringLiteral("NbTousMess = ") + QString::number(state.NbTousMess),
                             QStringLiteral("TampNbre = ") + QString::number(sum)}
                     .join(kEol));
    }
    const int rowCount = state.Liste.rowCount();
    if (state.NbTousMess != rowCount) {
        Fncts::BeepNbT(3);
        handOver(state, kReqMessageBox,
                 QStringList{QStringLiteral("Error ! Please contact the authors."),
                             QStringLiteral("CompterMessages"),
                             QStringLiteral("NbTotalMess = ") + QString::number(state.NbTousMess),
                             QStringLiteral("ListBoxMessages.RowCount = ") + QString::number(rowCount)}
                     .join(kEol));
        ResetListe(state, true);
        return;
    }
    if (!recount) return;
    state.NbSpam = state.NbInconnu = state.NbConnu = 0;
    for (int i = 0; i < state.NbTousMess; ++i) {
        const QString decision = state.Liste.cell(i, ColDecision);
        switch (VerdictDeTexte(decision)) {
        case VerdictSpam:
            ++state.NbSpam;
            break;
        case VerdictInco:
            ++state.NbInconnu;
            break;
        case VerdictConnu:
            ++state.NbConnu;
            break;
        default:
            QApplication::beep();
            handOver(state, kReqMessageBox,
                     QStringList{QStringLiteral("Error ! Please contact the authors."),
                                 QStringLiteral("CompterMessages"),
                                 QStringLiteral("Which case ? = ") + decision +
                                     QStringLiteral(" ≠ spam or connu or inco ?")}
                         .join(kEol));
        }
    }
    handOver(state, kReqSpamLabel, QString::number(state.NbSpam) + Localisation::Txt_spam());
    handOver(state, kReqSpamLabelHelp,
             QStringLiteral("? : ") + QString::number(state.NbInconnu) + kEol + QStringLiteral("• : ") +
                 QString::number(state.NbConnu));
}

void ResetListe(MainState& state, bool alsoRemembered) {
    if (alsoRemembered) state.NbTsMessMem = 0;
    state.NbTousMess = state.NbSpam = state.NbInconnu = state.NbConnu = 0;
    for (int i = 0; i < state.Comptes.size(); ++i) {
        state.Comptes.setMessageCount(i, -1);
        if (state.Ui().CountWindowsShown()) state.Ui().RefreshCpteMess(i, -1);
    }
    state.NoMessage = 0;
    state.Liste.clear();
    state.ListSortCol = ColNo;
    state.ListSortAsc = true;
    state.PtitRond = VerdictInco;
    state.TxtAreaSource.clear();
    state.SourceMarks.clear();
    state.Ui().SourceChanged();
    state.Ui().RefreshPtitRond();
}

} // namespace qm::filter
