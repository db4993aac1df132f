/*
 * Re-tests the message list, answers a click on a row, applies a user's mark to rows, and checks
 * the list against the accounts' message counts. VerifierMessages and RevertMessages both write
 * into the rows' Test or Decision. They then set the dot (PtitRond) from the one row on show,
 * re-sort the list and call CompterMessages. CompterMessages falls back to ResetListe when the
 * accounts count messages that an empty list does not hold.
 */
#include "filter/ListOps.h"

#include "filter/SpamTest.h"
#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_sound.h"
#include "util/fncts_state.h"

#include <QCoreApplication>

namespace qm::filter {
namespace {

// Rows tested between two turns of the event loop: the interface stays drawn during a long re-test.
constexpr int kLignesParTour = 256;

// Only reports the inconsistency to the interface; the caller goes on.
void interne(MainState& state, const QStringList& detail) {
    state.Ui().MessageInterne(Fncts::TexteErreurInterne(detail));
}

// The new decision of one row.
Verdict transition(Marque marque, Verdict decision, Verdict test) {
    // Spam always gives Spam; Connu keeps Connu only when the test says so, else Inco; Vrif takes
    // the test as it is. Insp gives Connu or Spam. Inco toggles: a Spam row returns to Connu or
    // Inco by its test, and any other row becomes Spam.
    const Verdict connuOuInco = test == Verdict::Connu ? Verdict::Connu : Verdict::Inco;
    switch (marque) {
    case Marque::Spam:
        return Verdict::Spam;
    case Marque::Connu:
        return connuOuInco;
    case Marque::Vrif:
        return test;
    case Marque::Insp:
        return test == Verdict::Connu ? Verdict::Connu : Verdict::Spam;
    case Marque::Inco:
        return decision == Verdict::Spam ? connuOuInco : Verdict::Spam;
    }
    return decision;
}

void viderSource(MainState& state) {
    ViderPanneau(state);
    state.SourceCurseur = 0;
    state.Ui().SourceChanged();
}

} // namespace

void VerifierMessages(MainState& state, bool verifDest) {
    {
        // The guard lasts to the end of this block, so the second EnableMenuBoutons after it runs
        // once it is gone.
        const Fncts::DrapMenuGuard busy;
        state.Ui().EnableMenuBoutons();

        const int rows = state.NbTousMess();
        const QList<int> selected = state.Liste.selectedRows();
        // The last selected row is the one on show; -1 when nothing is selected.
        const int shown = selected.isEmpty() ? -1 : selected.last();

        std::optional<Verdict> shownVerdict;
        for (int r = 0; r < rows; ++r) {
            // With 600 rows, the loop yields before rows 256 and 512. User input is excluded, so
            // the list cannot change under the loop.
            if (r > 0 && r % kLignesParTour == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const std::optional<Verdict> v =
                isSpam(state, r, r == shown ? Vue::Resume : Vue::Aucune, verifDest);
            if (r == shown) shownVerdict = v;
            // A row with no verdict keeps its earlier test.
            if (v) state.Liste.setTest(r, *v);
        }
        // The selection is narrowed to the shown row alone.
        for (const int r : selected)
            state.Liste.setSelected(r, r == shown);
        if (shown >= 0 && shownVerdict) {
            state.PtitRond = *shownVerdict;
            state.Liste.setDecision(shown, *shownVerdict);
        } else {
            state.PtitRond = Verdict::Inco;
            viderSource(state);
        }
        state.Ui().RefreshPtitRond();
    }
    state.RetrierListe();
    CompterMessages(state, true);
    state.Ui().EnableMenuBoutons();
}

void ClicMessage(MainState& state, int row, Vue vue, bool verifDest) {
    if (row == -1) {
        for (const int r : state.Liste.selectedRows())
            state.Liste.setSelected(r, false);
        state.PtitRond = Verdict::Inco;
        viderSource(state);
    } else if (state.Liste.record(row) != nullptr) {
        // The result is unused here; the dot comes from the stored Decision.
        isSpam(state, row, vue, verifDest);
        // The dot shows what will be done with the message, which the user may have changed by hand.
        state.PtitRond = state.Liste.record(row)->Decision;
    }
    state.Ui().RefreshPtitRond();
}

void RevertMessages(MainState& state, int lignes, Marque marque) {
    const int rows = state.NbTousMess();
    // For lignes < 0, shown starts at -1, takes the first selected row, and a second one makes it
    // -2. With rows 3 and 7 selected it ends at -2, so the panel is cleared.
    int shown = lignes >= 0 ? lignes : -1;
    for (int r = 0; r < rows; ++r) {
        const bool chosen = lignes == kToutesLignes || r == lignes ||
                            (lignes == kLignesChoisies && state.Liste.isSelected(r));
        if (chosen) {
            const MessageRecord& m = *state.Liste.record(r);
            state.Liste.setDecision(r, transition(marque, m.Decision, m.Test));
        }
        if (state.Liste.isSelected(r)) {
            if (lignes < 0) {
                shown = shown == -1 ? r : -2;
            } else if (r != lignes) {
                interne(state, {QStringLiteral("RevertMessages, should be equal"),
                                QStringLiteral("nNbre = ") + QString::number(r),
                                QStringLiteral("LignesAfaire = ") + QString::number(lignes),
                                QStringLiteral("LigneSelect = ") + QString::number(shown)});
            }
        }
    }
    if (const MessageRecord* m = shown >= 0 ? state.Liste.record(shown) : nullptr) {
        state.PtitRond = m->Decision;
    } else {
        viderSource(state);
        state.PtitRond = Verdict::Inco;
    }
    state.Ui().RefreshPtitRond();
    state.RetrierListe();
    CompterMessages(state, true);
    state.Ui().SetPurgeEnabled(state.NbSpam() > 0);
}

void CompterMessages(MainState& state, bool recount) {
    int sum = 0;
    // A count of -1, which ResetListe sets, is left out of the sum.
    for (const AccountRecord& a : state.Comptes.list())
        if (a.NbMessage > 0) sum += a.NbMessage;
    const int rows = state.NbTousMess();
    // Three beeps, a report, then a full reset that also clears the remembered count; nothing is
    // displayed.
    if (rows == 0 && sum != 0) {
        // The accounts count messages that the list does not hold: start again from nothing.
        Fncts::BeepNbT(3);
        interne(state,
                {QStringLiteral("CompterMessages"), QStringLiteral("NbTotalMess = ") + QString::number(sum),
                 QStringLiteral("ListBoxMessages.RowCount = 0")});
        ResetListe(state, true);
        return;
    }
    // Any other mismatch is only reported; the list is kept.
    if (rows != sum)
        interne(state,
                {QStringLiteral("CompterMessages"), QStringLiteral("NbTousMess = ") + QString::number(rows),
                 QStringLiteral("TampNbre = ") + QString::number(sum)});
    if (!recount) return;
    state.Ui().AfficherNbSpam(state.NbSpam(), state.NbInconnu(), state.NbConnu());
}

void ResetListe(MainState& state, bool alsoRemembered) {
    if (alsoRemembered) state.NbTsMessMem = 0;
    for (int i = 0; i < state.Comptes.size(); ++i) {
        // Each account's count becomes -1; its window refreshes only when the count windows are
        // shown.
        state.Comptes.setMessageCount(i, -1);
        if (state.Ui().CountWindowsShown()) state.Ui().RefreshCpteMess(i, -1);
    }
    state.Liste.clear();
    state.ListSortCol = ColNo;
    state.ListSortAsc = true;
    state.PtitRond = Verdict::Inco;
    viderSource(state);
    state.Ui().RefreshPtitRond();
}

} // namespace qm::filter
