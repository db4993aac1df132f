// The main window's handlers: the message list and its marking, the source view and splitter, the options,
// the run and reply buttons, the text sizes and the satellite-window toggles.

#include "filter/ListOps.h"
#include "filter/SpamTest.h"
#include "mainwin/AideFenetre.h"
#include "mainwin/TabPanel.h"
#include "mainwin/Vues.h"
#include "mainwin/WinMain.h"
#include "platform/AnchorLayout.h"
#include "platform/Desktop.h"
#include "platform/Sound.h"
#include "run/ProchainReleve.h"
#include "texts/Localisation.h"
#include "util/fncts_borne.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QtMath>

namespace qm {
namespace {

// Offset of the tab pages' origin in window coordinates. Page design rectangles are translated by
// it to be compared with window positions, and by its negation before they are placed back on the
// page.
constexpr QPoint kOrigineOnglets{9, 4};

// Sets a flag for the length of a scope, and puts back what it found on every way out.
class DrapeauTemporaire {
public:
    // m_old is initialised from the flag before the body overwrites it, so the destructor restores
    // the value the guard found, even when guards on the same flag are nested.
    DrapeauTemporaire(bool& flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~DrapeauTemporaire() { m_flag = m_old; }
    DrapeauTemporaire(const DrapeauTemporaire&) = delete;
    DrapeauTemporaire& operator=(const DrapeauTemporaire&) = delete;

private:
    // Bound by reference, so the flag must outlive the guard.
    bool& m_flag;
    bool m_old;
};

} // namespace

// ---------------------------------------------------------------- message list

void WinMain::ListBoxMessages_Opening() {
    // The shown columns keep at least 10 pixels; the hidden ones carry data only and cannot be dragged open.
    ListBoxMessages->header()->setMinimumSectionSize(10);
    // Hides every column from ColCpteIdx up to kMessageColumns - 1.
    for (int c = ColCpteIdx; c < kMessageColumns; ++c)
        ListBoxMessages->header()->hideSection(c);
}

// Gives the first selected row, or -1 when nothing is selected.
int WinMain::SelectedRowIndex() const {
    return State.Liste.selectedRows().value(0, -1);
}

// Has two modes. With single false it only checks that row lies in [0, NbTousMess()). With single
// true it ignores row and is true only when exactly one row is selected. The count stops at 2:
// with rows 3 and 7 selected, n reaches 2 and the loop ends with false.
bool WinMain::SiLignesSel(int row, bool single) const {
    if (!single) return row >= 0 && row < State.NbTousMess();
    int n = 0;
    for (int r = 0; r < State.NbTousMess() && n < 2; ++r)
        if (State.Liste.isSelected(r)) ++n;
    return n == 1;
}

// Returns false on every path. Space, left, right or delete, V and B each pick a mark, while up
// and down only arm the deferred display. The arm flag is cleared first, so a previous arrow is
// never shown late. Outside DrapMenu every key beeps.
bool WinMain::ListBoxMessages_KeyDown(int key) {
    m_flecheAMontrer = false;
    if (!Fncts::DrapMenu) {
        platform::beep();
        return false;
    }
    std::optional<filter::Marque> marque;
    const bool fleche = key == Fncts::kFlecheHaut || key == Fncts::kFlecheBas;
    switch (key) {
    case ' ':
        marque = filter::Marque::Inco;
        break;
    case Fncts::kFlecheGauche:
        marque = filter::Marque::Connu;
        break;
    case Fncts::kFlecheDroite:
    case Fncts::kToucheEffacer:
    case Fncts::kToucheSuppr:
        marque = filter::Marque::Spam;
        break;
    case 'V':
    case 'v':
        marque = filter::Marque::Vrif;
        break;
    case 'B':
    case 'b':
        marque = filter::Marque::Insp;
        break;
    default:
        break;
    }
    // Keys that neither move nor mark are left alone.
    if (!fleche && !marque) return false;
    // Nothing is done while the shortcut key is held or when the list is empty.
    if (Fncts::KbAsyncShCutKey() || State.NbTousMess() < 1) return false;
    if (fleche) {
        // The message is shown once the list has moved, so that it is the row the list selects.
        m_flecheAMontrer = true;
        return false;
    }
    // Shift applies the mark to every row; otherwise it applies only to the chosen rows.
    filter::RevertMessages(State, Fncts::ShiftAsync() ? filter::kToutesLignes : filter::kLignesChoisies,
                           *marque);
    return false;
}

// Only acts when the last key armed it, and disarms it at once. An invalid current index falls
// back to row 0.
void WinMain::ListBoxMessages_ApresFleche() {
    if (!m_flecheAMontrer) return;
    m_flecheAMontrer = false;
    const QModelIndex current = ListBoxMessages->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    ClicMessage(row, Fncts::AltAsync(), Fncts::KbAsyncShCutKey());
}

// The application's event flag stops this from re-entering while another event is being handled. A
// context click is treated as if the shortcut key were held.
bool WinMain::ListBoxMessages_CellPressed(int row, bool contextuel) {
    bool& enCours = m_app.DrapEventEnCours();
    if (enCours) return false;
    // Cleared on every way out, so that a failed click never blocks the next ones.
    DrapeauTemporaire guard(enCours, true);
    if (!Fncts::DrapMenu) {
        platform::beep();
        return false;
    }
    ClicMessage(row, Fncts::AltAsync(), Fncts::KbAsyncShCutKey() || contextuel);
    return false;
}

// Marks the single selected row as unknown. With none, or with several selected, it beeps. The 0
// passed to SiLignesSel is ignored in single mode.
void WinMain::ListBoxMessages_DoublePressed() {
    if (!Fncts::DrapMenu) {
        platform::beep();
        return;
    }
    if (SiLignesSel(0, true))
        filter::RevertMessages(State, SelectedRowIndex(), filter::Marque::Inco);
    else
        platform::beep();
}

// Worked example: if column 2 is already sorted and its flag is false, pressing it flips the flag
// to true and calls TrierListe(2, false). Pressing column 4 instead keeps column 4's stored
// direction. The indicator is drawn from State.ListSortAsc, not from the flag.
void WinMain::ListBoxMessages_HeaderPressed(int column) {
    if (column < 0 || column >= kMessageColumns) return;
    // A second press on the sorted column turns its direction; each column keeps its own.
    if (column == State.ListSortCol) m_sensColonnes[size_t(column)] = !m_sensColonnes[size_t(column)];
    State.TrierListe(column, !m_sensColonnes[size_t(column)]);
    ListBoxMessages->header()->setSortIndicatorShown(true);
    ListBoxMessages->header()->setSortIndicator(column,
                                                State.ListSortAsc ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The checkbox state is passed so that the click's handling follows the recipient check option.
void WinMain::ClicMessage(int row, bool alt, bool ctrl) {
    filter::ClicMessage(State, row, filter::VueDeTouches(alt, ctrl), CheckBoxVerifDest->isChecked());
}

// Copies the view's selection into State.Liste row by row. m_selectionParCode stops the two sync
// methods from feeding each other: each one's changes trigger the other's notification.
void WinMain::SynchroniserSelectionModele() {
    if (m_selectionParCode) return;
    DrapeauTemporaire guard(m_selectionParCode, true);
    const QItemSelectionModel* sel = ListBoxMessages->selectionModel();
    for (int r = 0; r < State.NbTousMess(); ++r)
        State.Liste.setSelected(r, sel->isRowSelected(r, QModelIndex()));
}

// Builds a single selection of whole rows from the model and replaces the view's selection with
// it. The current index moves to the last selected row with NoUpdate, so the selection is not
// altered by that move.
void WinMain::SynchroniserSelectionVue() {
    if (m_selectionParCode) return;
    DrapeauTemporaire guard(m_selectionParCode, true);
    QItemSelection selection;
    int last = -1;
    for (const int r : State.Liste.selectedRows()) {
        selection.select(State.Liste.index(r, 0), State.Liste.index(r, kMessageColumns - 1));
        last = r;
    }
    QItemSelectionModel* sel = ListBoxMessages->selectionModel();
    sel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (last >= 0) sel->setCurrentIndex(State.Liste.index(last, 0), QItemSelectionModel::NoUpdate);
}

// ---------------------------------------------------------------- marking buttons

void WinMain::Marquer(int lignes, filter::Marque marque) {
    // lignes is either one of the kToutesLignes or kLignesChoisies sentinels, or a row index.
    filter::RevertMessages(State, lignes, marque);
}

// With Shift, every row is marked as long as the list is not empty. Otherwise at least one row
// must be selected: SelectedRowIndex gives -1 when none is, and -1 fails the range check.
void WinMain::MarquerBouton(filter::Marque marque) {
    if (Fncts::ShiftAsync()) {
        if (State.NbTousMess() > 0)
            Marquer(filter::kToutesLignes, marque);
        else
            platform::beep();
        return;
    }
    if (SiLignesSel(SelectedRowIndex(), false))
        Marquer(filter::kLignesChoisies, marque);
    else
        platform::beep();
}

void WinMain::PushButtTouchFd_Pressed() {
    MarquerBouton(filter::Marque::Spam);
}

void WinMain::PushButtTouchFg_Pressed() {
    MarquerBouton(filter::Marque::Connu);
}

void WinMain::PushButtTouchV_Pressed() {
    MarquerBouton(filter::Marque::Vrif);
}

void WinMain::PushButtTouchB_Pressed() {
    MarquerBouton(filter::Marque::Insp);
}

// Like MarquerBouton, but without Shift exactly one row must be selected. That row's index is
// passed rather than the chosen-rows sentinel. On refusal CanvPtitRond is redrawn before the beep.
void WinMain::BevButtTouchEsp_Pressed() {
    int lignes = filter::kToutesLignes;
    bool accepte = false;
    if (Fncts::ShiftAsync()) {
        accepte = State.NbTousMess() > 0;
    } else {
        lignes = SelectedRowIndex();
        accepte = SiLignesSel(lignes, true);
    }
    if (accepte) {
        Marquer(lignes, filter::Marque::Inco);
    } else {
        RefreshPtitRond();
        platform::beep();
    }
}

// ---------------------------------------------------------------- source view and splitter

int WinMain::SeparTop() const {
    // The separator's top in window coordinates: its page design top plus the page origin's y.
    return m_layoutPages[0]->designRect(StaticTextSep).top() + kOrigineOnglets.y();
}

// Collects the separator, list, source and space button in window coordinates.
// mainwin::SeparFenetres computes the new layout for target y, bounded by the content height. When
// the separator would not move, nothing is placed.
void WinMain::SeparFenetres(int y) {
    platform::AnchorLayout* page = m_layoutPages[0];
    const auto fenetre = [page](const QWidget* c) { return page->designRect(c).translated(kOrigineOnglets); };
    const mainwin::Separ now{SeparTop(), fenetre(ListBoxMessages), fenetre(TxtAreaSource),
                             fenetre(BevButtTouchEsp).top()};
    const mainwin::Separ next = mainwin::SeparFenetres(now, y, TailleContenu().height());
    if (next.sepTop == now.sepTop) return;
    // Converts back to page coordinates and keeps each widget's anchors.
    const auto placer = [page](QWidget* c, const QRect& windowRect) {
        page->place(c, windowRect.translated(-kOrigineOnglets), page->anchors(c));
    };
    QRect sep = fenetre(StaticTextSep);
    sep.moveTop(next.sepTop);
    placer(StaticTextSep, sep);
    placer(ListBoxMessages, next.liste);
    placer(TxtAreaSource, next.source);
    QRect esp = fenetre(BevButtTouchEsp);
    esp.moveTop(next.boutonTop);
    placer(BevButtTouchEsp, esp);
    // CanvPtitRond belongs to the window layout, so its rectangle is used without the page offset.
    QRect dot = m_layoutFenetre->designRect(CanvPtitRond);
    dot.moveTop(next.boutonTop);
    m_layoutFenetre->place(CanvPtitRond, dot, m_layoutFenetre->anchors(CanvPtitRond));
    // Placed at once from the widgets' sizes, which are right even before the first layout pass.
    for (platform::AnchorLayout* l : {page, m_layoutFenetre})
        if (QWidget* owner = l->parentWidget()) l->setGeometry(owner->contentsRect());
}

// Takes the word around position and opens it when LienAOuvrir gives a URL. Otherwise it beeps.
void WinMain::SuivreLien(const QString& text, int position) {
    const std::optional<QUrl> url = mainwin::LienAOuvrir(mainwin::MotAutour(text, position));
    if (url)
        platform::Desktop::openUrl(*url);
    else
        platform::beep();
}

// ClicX and ClicY are the last press point on the source viewport, recorded in eventFilter.
void WinMain::TxtAreaSource_SuivreLienAuClic() {
    // The whole position is used: a text longer than a 16-bit position still finds the right word.
    const int position = TxtAreaSource->cursorForPosition(QPoint(ClicX, ClicY)).position();
    SuivreLien(TxtAreaSource->toPlainText(), position);
}

void WinMain::SourceChanged() {
    // Scrolled to the top before the text is replaced.
    TxtAreaSource->verticalScrollBar()->setValue(0);
    // What is shown is bounded (long lines and a long text cut, marked): a stranger's line of megabytes
    // would hold the window while it is laid out. The marks are places in the whole text, moved onto
    // what is shown; what of them was cut away is not drawn.
    // Worked out with the text when that was made off the thread.
    const Fncts::TexteBorne shown =
        State.SourceBornee ? *State.SourceBornee : Fncts::BornerTexte(State.TxtAreaSource);
    // The new text takes the caret's format: left after a coloured letter, it would colour it all.
    TxtAreaSource->setCurrentCharFormat(QTextCharFormat());
    TxtAreaSource->setPlainText(shown.texte);
    // With neither marks nor text there is nothing to colour or place the caret in.
    if (State.SourceMarks.isEmpty() && State.TxtAreaSource.isEmpty()) return;
    const bool gras = m_app.Reglages().MotsGras;
    QTextDocument* document = TxtAreaSource->document();
    // Read only: the colours need no undo, and drawn in one edit the text is laid out once, not per mark.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // The last valid cursor position: characterCount counts the closing paragraph separator.
    const qsizetype fin = document->characterCount() - 1;
    // Past the last stretch shown, a mark has nothing to draw: a huge text's many marks are passed by.
    const qsizetype finMontree =
        shown.morceaux.isEmpty() ? 0 : shown.morceaux.last().source + shown.morceaux.last().longueur;
    for (const MainState::Mark& m : std::as_const(State.SourceMarks)) {
        if (m.pos >= finMontree) continue;
        for (const auto& [at, len] : shown.etendues(m.pos, m.len)) {
            // Each shown stretch is clamped into the document. Example with fin 100: at 98 and len
            // 5 gives from 98 and to 100, and a stretch starting past fin collapses and is
            // skipped.
            const int from = int(qBound<qsizetype>(0, at, fin));
            const int to = int(qBound<qsizetype>(from, at + len, fin));
            if (to <= from) continue;
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setForeground(filter::couleurMarque(m.genre));
            if (gras) format.setFontWeight(QFont::Bold);
            cursor.mergeCharFormat(format);
        }
    }
    cursor.endEditBlock();
    QTextCursor caret(document);
    // The caret's position in the whole text is mapped onto the shown text, then clamped.
    caret.setPosition(int(qBound<qsizetype>(0, shown.position(State.SourceCurseur), fin)));
    TxtAreaSource->setTextCursor(caret);
    // Reset once more, since setting the caret can scroll the view to it.
    TxtAreaSource->verticalScrollBar()->setValue(0);
}

// ---------------------------------------------------------------- options

void WinMain::CheckBoxVerifDest_ValueChanged() {
    // Changes made before AinitProg is set are ignored.
    if (!Fncts::AinitProg) return;
    filter::VerifierMessages(State, CheckBoxVerifDest->isChecked());
}

void WinMain::CheckBoxAutoRel_ValueChanged() {
    if (!Fncts::AinitProg) return;
    // The purge option can only be changed while automatic runs are on.
    CheckBoxAutoPurg->setEnabled(CheckBoxAutoRel->isChecked());
    ChgTimerRelAuto();
}

void WinMain::EdFieldAutoRelDelai_TextChanged() {
    if (!Fncts::AinitProg) return;
    ChgTimerRelAuto();
}

// PeriodeAuto reads the field against the current interval. When it flags the text, the field is
// rewritten with the accepted minutes. The timer takes minutes times 60000: 5 minutes gives 300000
// ms. Starting or stopping the timer also rewrites the status line.
void WinMain::ChgTimerRelAuto() {
    const mainwin::Periode p = mainwin::PeriodeAuto(EdFieldAutoRelDelai->text(), TimerRelAuto.interval());
    if (p.bip) {
        platform::beep();
        // The corrected text comes back here through the field's change and applies the period once more.
        EdFieldAutoRelDelai->setText(QString::number(p.minutes));
    }
    TimerRelAuto.setInterval(p.minutes * 60000);
    if (CheckBoxAutoRel->isChecked()) {
        TimerRelAuto.start();
        AffInfos(Localisation::Txt_Deconnecte() + Localisation::Txt_TiretEsp() +
                 Localisation::Txt_Prochain_releve_a() + RetDateRelev());
    } else {
        TimerRelAuto.stop();
        AffInfos(Localisation::Txt_Deconnecte());
    }
}

// The next run's time, computed from now plus the timer's interval.
QString WinMain::RetDateRelev() const {
    return run::DateProchainReleve(QDateTime::currentDateTime(), TimerRelAuto.interval());
}

// While DrapMenu is set, the tick starts a run with the included accounts. Otherwise it only
// refreshes the status line, and only when no run or deletion is active, neither by its button
// state nor by its thread.
void WinMain::TimerRelAuto_Action() {
    if (Fncts::DrapMenu) {
        BevBtnRelAct(kRelComptesInclus, true);
    } else if (!State.BtnReleverMessOn && !ThreadRelMess.isRunning() && !State.BtnSupprMessOn &&
               !ThreadSuppMess.isRunning()) {
        AffInfos(Localisation::Txt_Deconnecte() + Localisation::Txt_TiretEsp() +
                 Localisation::Txt_Prochain_releve_a() + RetDateRelev());
    }
}

void WinMain::PushButtSelLapp_Pressed() {
    const QString chosen = Fncts::MyDialogLoad(m_app.DossierApps(), Localisation::Txt_SelectApplic(),
                                               m_app.FiltreApplications(), nullptr, true);
    // An empty result means the dialog was cancelled, and the settings stay as they were.
    if (chosen.isEmpty()) return;
    // Kept with the platform's separators, so that the path resolves again after a purge.
    const QString full = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    // The stored path is what FaireMailAppPath makes of the absolute path. The field shows it, and
    // the purge-launch box is checked.
    m_app.Reglages().MailAppPath = m_app.FaireMailAppPath(full);
    EditFieldLapp->setText(m_app.Reglages().MailAppPath);
    CheckBoxLappApPurge->setChecked(true);
}

// Returns false when no launchable program is found. Names ending in .desktop are launched through
// gio launch; any other program is started directly with no arguments.
bool WinMain::LancerMailApp() {
    const std::optional<QString> program = mainwin::ProgrammeLancable(m_app.FaireMailAppPath(QString()));
    if (!program) return false;
    if (program->endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return platform::Desktop::startProgram(QStringLiteral("gio"), {QStringLiteral("launch"), *program});
    return platform::Desktop::startProgram(*program, {});
}

// ---------------------------------------------------------------- run and reply buttons

void WinMain::PushButtRelever_ConstructContextualMenu(QMenu* menu) {
    using namespace Localisation;
    // While a run is active the button must read Stop and the arrow must be hidden; the menu stays
    // empty, so eventFilter shows nothing. Otherwise the entries are tagged 0 for included
    // accounts, 1 for all, 2 for the separator and i + 3 for account i, checked when that account
    // is included.
    const QString where = QStringLiteral("ConstrucContextualMenu");
    if (State.BtnReleverMessOn) {
        if (PushButtRelever->text() != Btn_Arreter())
            Fncts::ErreurInterne({QStringLiteral("Should be : ") + Btn_Arreter(),
                                  QStringLiteral("Me.Caption = ") + PushButtRelever->text()},
                                 where);
        if (!LabPopArwRelever->isHidden())
            Fncts::ErreurInterne({QStringLiteral("LabPopArwRelever should be not Visible !")}, where);
        return;
    }
    if (PushButtRelever->text() != Btn_Relever())
        Fncts::ErreurInterne({QStringLiteral("Should be : ") + Btn_Relever(),
                              QStringLiteral("Me.Caption = ") + PushButtRelever->text()},
                             where);
    menu->addAction(Txt_CpteInclus())->setData(0);
    menu->addAction(Txt_CpteTous())->setData(1);
    menu->addSeparator()->setData(2);
    for (int i = 0; i < State.Comptes.size(); ++i) {
        QAction* a = menu->addAction(QStringLiteral("  ") + State.Comptes[i].UserCpte);
        a->setData(i + 3);
        a->setCheckable(true);
        a->setChecked(State.Comptes[i].Include);
    }
}

// An invalid tag means no entry was chosen. The tag reaches CommandeRelever as a 16-bit number.
void WinMain::PushButtRelever_ContextualMenuItemSelected(const QVariant& tag) {
    if (!tag.isValid()) return;
    CommandeRelever(qint16(tag.toInt()));
}

void WinMain::PushButtRepOutApp_Pressed() {
    RepEnvEmail(false);
}

void WinMain::PushButtRepInApp_Pressed() {
    // Shortcut key plus Alt resets the column widths instead of replying.
    if (Fncts::KbAsyncShCutKey() && Fncts::AltAsync()) {
        ReinitLargeurs();
        return;
    }
    RepEnvEmail(true);
}

void WinMain::ReinitLargeurs() {
    AppliquerLargeurs(DefLargeColListMessages);
}

// Hidden columns are written as width 0.
QString WinMain::LargeursColonnes() const {
    QList<int> widths;
    for (int c = 0; c < kMessageColumns; ++c)
        widths.append(
            ListBoxMessages->header()->isSectionHidden(c) ? 0 : ListBoxMessages->header()->sectionSize(c));
    return mainwin::TexteLargeurs(widths);
}

QList<int> WinMain::LargeursMinimales() {
    QHeaderView* header = ListBoxMessages->header();
    // The header measures a title with its sort mark only while marks are shown; the room is kept
    // before any sort, so that a sort never squeezes a title.
    const bool marque = header->isSortIndicatorShown();
    // Forced on only for measuring, then put back as it was.
    header->setSortIndicatorShown(true);
    // Only the narrow columns; the others are wide enough by design, or as the user dragged them.
    QList<int> minimales(kMessageColumns, 0);
    for (const int c : {int(ColDot), int(ColNo), int(ColID)})
        minimales[c] = std::max(0, header->sectionSizeHint(c));
    header->setSortIndicatorShown(marque);
    // The item view's text margin, each side.
    const int marge =
        ListBoxMessages->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBoxMessages) + 1;
    // Rounded up: a rounded-down advance leaves the cell a fraction short, and the text is elided.
    const QFontMetricsF fm(ListBoxMessages->font());
    // Five digits' advance plus the margin on both sides.
    const int chiffres = qCeil(fm.horizontalAdvance(QStringLiteral("88888"))) + 2 * marge;
    for (const int c : {int(ColNo), int(ColID)})
        minimales[c] = std::max(minimales[c], chiffres);
    // A size in megabytes, cut at the lines read (TOP answers rarely come larger).
    minimales[ColTaille] = qCeil(fm.horizontalAdvance(TexteTaille(8888888, true))) + 2 * marge;
    return minimales;
}

// The text is parsed against the viewport width. When it does not give one value per column,
// nothing changes and m_largeurs keeps its old text. m_largeursParCode stays true for the whole
// call. Columns from ColCpteIdx on are always hidden.
void WinMain::AppliquerLargeurs(const QString& widths) {
    QHeaderView* header = ListBoxMessages->header();
    const int total = ListBoxMessages->viewport()->width();
    const QList<int> demandees = mainwin::LargeursColonnes(widths, total);
    if (demandees.size() != kMessageColumns) return;
    m_largeurs = widths;
    DrapeauTemporaire guard(m_largeursParCode, true);
    // Shown first: a hidden section measures nothing.
    for (int c = 0; c < kMessageColumns; ++c)
        header->setSectionHidden(c, demandees[c] <= 0 || c >= ColCpteIdx);
    // Parsed a second time with the minimum widths, now that the shown sections can be measured.
    const QList<int> px = mainwin::LargeursColonnes(widths, total, LargeursMinimales());
    for (int c = 0; c < kMessageColumns; ++c) {
        if (px[c] <= 0 || c >= ColCpteIdx) {
            header->hideSection(c);
        } else {
            header->showSection(c);
            header->resizeSection(c, px[c]);
        }
    }
}

// ---------------------------------------------------------------- text sizes

void WinMain::PopupTailleTextEdField_SelectionChanged() {
    // The old size is read before the fonts change. Text that is not a positive number, where
    // toInt gives 0, is ignored. The scroll position is rescaled from the old size to the new one,
    // and the log window follows only while it is shown.
    const int ancienne = TxtAreaSource->font().pointSize();
    const int nouvelle = PopupTailleTextEdField->currentText().toInt();
    if (nouvelle <= 0) return;
    for (QWidget* w : std::initializer_list<QWidget*>{TxtAreaSource, EditFieldBloquer, EditFieldPasser}) {
        QFont f = w->font();
        f.setPointSize(nouvelle);
        w->setFont(f);
    }
    QScrollBar* bar = TxtAreaSource->verticalScrollBar();
    bar->setValue(int(mainwin::Reechelle(bar->value(), nouvelle, ancienne)));
    if (SegButtAffLog->isChecked()) m_app.TailleTexteWinLog(nouvelle, ancienne);
}

// Same as for the source text, applied to the three lists, each keeping its rescaled scroll
// position.
void WinMain::PopupTailleTextListes_SelectionChanged() {
    const int ancienne = ListBoxMessages->font().pointSize();
    const int nouvelle = PopupTailleTextListes->currentText().toInt();
    if (nouvelle <= 0) return;
    for (QAbstractItemView* list :
         std::initializer_list<QAbstractItemView*>{ListBoxMessages, ListBoxMotsBloquer, ListBoxMotsPasser}) {
        QFont f = list->font();
        f.setPointSize(nouvelle);
        list->setFont(f);
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(int(mainwin::Reechelle(bar->value(), nouvelle, ancienne)));
    }
    // The numbers' and titles' room follows the font.
    AppliquerLargeurs(m_largeurs);
}

// ---------------------------------------------------------------- satellite-window toggles

void WinMain::SegButtDetails_Pressed() {
    m_app.AffWinDetails(SegButtDetails->isChecked());
}

void WinMain::SegButtCpteMess_Pressed() {
    const bool now = SegButtCpteMess->isChecked();
    // The toggle has already flipped when this runs, so the state before is the opposite of the
    // current one.
    m_app.AffCpteMess({.avant = !now, .apres = now});
}

void WinMain::SegButtAffLog_Pressed() {
    m_app.AffWinLog(SegButtAffLog->isChecked());
}

void WinMain::SegButtConnect_Pressed() {
    // Outside a connection only the choice is kept, for the next one.
    if (Connecte) m_app.AffWinSocket(SegButtConnect->isChecked());
}

bool WinMain::CpteMessAffiche() const {
    return SegButtCpteMess->isChecked();
}

bool WinMain::LogAffiche() const {
    return SegButtAffLog->isChecked();
}

void WinMain::CocherDetails(bool on) {
    SegButtDetails->setChecked(on);
}

void WinMain::CocherCpteMess(bool on) {
    SegButtCpteMess->setChecked(on);
}

void WinMain::CocherLog(bool on) {
    SegButtAffLog->setChecked(on);
}

// ---------------------------------------------------------------- enabling

int WinMain::TailleTexteSource() const {
    return PopupTailleTextEdField->currentText().toInt();
}

bool WinMain::AutoRelCoche() const {
    return CheckBoxAutoRel->isChecked();
}

// Controls are found by object name; a missing name fails the assertion in debug builds.
// LabPopArwRelever is also shown or hidden with its enabled state.
void WinMain::ActiverControles(const QList<std::pair<QString, bool>>& etats) {
    for (const auto& [name, enabled] : etats) {
        QWidget* control = findChild<QWidget*>(name);
        Q_ASSERT_X(control, "ActiverControles", qPrintable(name));
        control->setEnabled(enabled);
        if (control == LabPopArwRelever) control->setVisible(enabled);
    }
}

// ---------------------------------------------------------------- window events

void WinMain::AffMasqHelpTag(const QString& name, const QString& text) {
    // The helper returns the new tip state, which replaces m_bulles.
    m_bulles = Fncts::CmAffMasqHelpTag(this, m_bulles, name, text);
}

// Only named direct children of the filter page are toggled; Qt's internal "qt_" children are
// skipped. StTextCtrlFiltInv always takes the opposite visibility.
void WinMain::AffMasqFiltCtrl(bool show) {
    for (QWidget* c :
         TabPanelMessFiltr->page(1)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_")))
            c->setVisible(show);
    StTextCtrlFiltInv->setVisible(!show);
}

// The content counts as small when it is under kTailleConfort in either dimension. With the
// shortcut key held, the window grows so that the content reaches that size, frame included.
// Example: content 700x500 in a 720x540 window with a comfort size of 800x600 resizes to 820x640.
void WinMain::Event_Resized() {
    QSize size = TailleContenu();
    bool petite = size.width() < kTailleConfort.width() || size.height() < kTailleConfort.height();
    if (petite && Fncts::KbAsyncShCutKey()) {
        resize(kTailleConfort + (this->size() - size));
        petite = false;
    }
    // The filter controls are toggled only when the small state differs from what is shown.
    if (petite != !StTextCtrlFiltInv->isHidden()) AffMasqFiltCtrl(!petite);
    // The separator is kept at least 160 pixels above the content's bottom edge and is moved up
    // when it lies lower.
    const int limite = TailleContenu().height() - 160;
    if (limite < SeparTop()) {
        SeparFenetres(limite);
        TabPanelMessFiltr->update();
    }
    // Satellite windows are repositioned only once initialisation has finished.
    if (Fncts::AinitProg) m_app.RePosSatellites();
}

bool WinMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Until LabPopArwRelever exists, every event goes straight to the base class.
    if (LabPopArwRelever == nullptr) return QMainWindow::eventFilter(watched, event); // still being built
    if (watched == m_contenu && type == QEvent::Resize) {
        Event_Resized();
    } else if (watched == StaticTextSep) {
        switch (type) {
        case QEvent::Enter:
            setCursor(Qt::SplitVCursor);
            break;
        case QEvent::Leave:
            setCursor(Qt::ArrowCursor);
            break;
        case QEvent::MouseButtonPress:
            // The press's y inside the separator is kept. Each drag step then moves the
            // separator's top by the pointer's offset from that point: a press at 3 followed by a
            // move at 13 moves it down 10.
            SepOrgY = int(static_cast<QMouseEvent*>(event)->position().y());
            // The separator's press, move and release events are consumed.
            return true;
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
                SeparFenetres(SeparTop() + int(static_cast<QMouseEvent*>(event)->position().y()) - SepOrgY);
            return true;
        case QEvent::MouseButtonRelease:
            TabPanelMessFiltr->update();
            return true;
        default:
            break;
        }
    } else if (TxtAreaSource != nullptr && watched == TxtAreaSource->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            ClicX = p.x();
            ClicY = p.y();
        } else if (type == QEvent::ContextMenu) {
            // A one-entry menu; choosing it follows the link at the last press point.
            QMenu menu;
            menu.addAction(QStringLiteral("www @"));
            if (const QAction* chosen = menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
                chosen != nullptr && chosen->text() == QLatin1String("www @"))
                TxtAreaSource_SuivreLienAuClic();
            return true;
        }
    } else if (ListBoxMessages != nullptr && watched == ListBoxMessages->viewport() &&
               type == QEvent::Resize) {
        // Shares ("*") follow the list's width until the user drags a column.
        if (m_largeurs.contains(QLatin1Char('*'))) AppliquerLargeurs(m_largeurs);
    } else if (watched == PushButtRelever) {
        if (type == QEvent::ContextMenu) {
            QMenu menu;
            PushButtRelever_ConstructContextualMenu(&menu);
            // An empty menu, as built while a run is active, is not shown.
            if (!menu.isEmpty()) {
                if (const QAction* chosen = menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos()))
                    PushButtRelever_ContextualMenuItemSelected(chosen->data());
            }
            return true;
        }
        // The arrow lies over the button. Its geometry is in content coordinates, so the pointer
        // is mapped into the same coordinates.
        if (type == QEvent::MouseMove || type == QEvent::Leave) {
            // The arrow hides while the pointer is over it, and comes back only while it is enabled.
            bool dessus = false;
            if (type == QEvent::MouseMove) {
                const QPoint p =
                    PushButtRelever->mapTo(m_contenu, static_cast<QMouseEvent*>(event)->position().toPoint());
                dessus = LabPopArwRelever->geometry().contains(p);
            }
            if (dessus)
                LabPopArwRelever->setVisible(false);
            else
                LabPopArwRelever->setVisible(LabPopArwRelever->isEnabled());
        }
    } else if (watched == BevButtTouchEsp && type == QEvent::Leave) {
        RefreshPtitRond();
    } else if (type == QEvent::FocusIn && !m_focusGarde &&
               (watched == EditFieldBloquer || watched == EditFieldPasser)) {
        (watched == EditFieldBloquer ? ListBoxMotsBloquer : ListBoxMotsPasser)->clearSelection();
    }
    // Every event that was not consumed above still reaches the base class.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qm
