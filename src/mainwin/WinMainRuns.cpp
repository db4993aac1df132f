// The main window's side of run control: the run commands and what the ends of the runs change on screen.

#include "mainwin/Vues.h"
#include "mainwin/WinMain.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace qm {

// ---------------------------------------------------------------- run commands

void WinMain::BevBtnRelAct(int code, bool automatique) {
    // The signal goes out before run control acts, so listeners see the request even if the run
    // then does nothing.
    Q_EMIT ReleveDemande(code, automatique);
    Runs.BevBtnRelAct(code, automatique);
}

void WinMain::BevBtnPurgAct(bool automatique) {
    Q_EMIT PurgeDemandee(automatique);
    Runs.BevBtnPurgAct(automatique);
}

void WinMain::CommandeRelever(int code) {
    // A menu or shortcut command starts a fetch only while Fncts::DrapMenu is set or the fetch
    // button is on; otherwise it is dropped without feedback.
    if (Fncts::DrapMenu || State.BtnReleverMessOn) BevBtnRelAct(code, false);
}

void WinMain::CommandePurger() {
    // Same gate as fetching, with the delete button's state in place of the fetch button's.
    if (Fncts::DrapMenu || State.BtnSupprMessOn) BevBtnPurgAct(false);
}

void WinMain::TraitArretUrg() {
    Q_EMIT ArretDemande();
    Runs.TraitArretUrg();
}

void WinMain::InitBevButtRel(bool idle) {
    Runs.InitBevButtRel(idle);
}

// ---------------------------------------------------------------- CibleRuns

void WinMain::AffInfos(const QString& text) {
    Infos->setText(text);
    AideInfos();
}

// Called both when the line's text changes and when the failure reasons change, so the help tag
// always combines the latest of the two.
void WinMain::AideInfos() {
    // The line may be cut to its width: its help tag holds it whole, then the failures' whole reasons.
    QString aide = Infos->text();
    // With the text "3 errors" and reasons "timeout", the tag becomes "3 errors\ntimeout"; with no
    // reasons it is the text alone.
    if (!m_raisonsInfos.isEmpty()) aide += QLatin1Char('\n') + m_raisonsInfos;
    // Before the window's help tags are first taken in, the line has none to keep.
    if (aide == m_aideInfos || m_bulles.isEmpty()) return;
    m_aideInfos = aide;
    AffMasqHelpTag(Infos->objectName(), aide);
}

bool WinMain::FenetreModale() const {
    return QApplication::activeModalWidget() != nullptr;
}

void WinMain::AffRoue(bool visible) {
    ProgWheelCpte->setVisible(visible);
}

void WinMain::LookRelever(bool idle) {
    PushButtRelever->setText(idle ? Localisation::Btn_Relever() : Localisation::Btn_Arreter());
    LabPopArwRelever->setVisible(idle);
}

void WinMain::CaptionPurger(const QString& caption) {
    PushButtPurger->setText(caption);
}

namespace {
// Maps each of the four run-control checkbox identifiers to this window's matching checkbox.
QCheckBox* caseDe(const WinMain& w, run::CibleRuns::Case box) {
    switch (box) {
    case run::CibleRuns::Case::AutoRel:
        return w.CheckBoxAutoRel;
    case run::CibleRuns::Case::AutoPurg:
        return w.CheckBoxAutoPurg;
    case run::CibleRuns::Case::RelApPurge:
        return w.CheckBoxRelApPurge;
    case run::CibleRuns::Case::LappApPurge:
        return w.CheckBoxLappApPurge;
    }
    return nullptr;
}
} // namespace

bool WinMain::Coche(Case box) const {
    return caseDe(*this, box)->isChecked();
}

void WinMain::Cocher(Case box, bool ticked) {
    caseDe(*this, box)->setChecked(ticked);
}

// A pending single-shot timer counts as not repeating; only an active interval timer returns true.
bool WinMain::ReleveAutoRepete() const {
    return TimerRelAuto.isActive() && !TimerRelAuto.isSingleShot();
}

QString WinMain::TexteNbLignes() const {
    return EditFieldNbLignCharg->text();
}

void WinMain::FocusListe() {
    ListBoxMessages->setFocus();
}

void WinMain::IndicateurTri(int column, bool ascending) {
    // Column numbers outside the message columns are ignored, so neither the indicator nor the
    // stored direction changes.
    if (column < 0 || column >= kMessageColumns) return;
    ListBoxMessages->header()->setSortIndicatorShown(true);
    SuivreTri(column, ascending);
}

void WinMain::MontrerSelection() {
    // Only the last selected row is brought into sight, scrolled as little as needed; with no
    // selection nothing moves.
    const QList<int> rows = State.Liste.selectedRows();
    if (!rows.isEmpty())
        ListBoxMessages->scrollTo(State.Liste.index(rows.constLast(), ColNo),
                                  QAbstractItemView::EnsureVisible);
}

void WinMain::SuivreTri(int column, bool ascending) {
    if (column < 0 || column >= kMessageColumns) return;
    // The next press on that column turns the direction shown.
    m_sensColonnes[size_t(column)] = !ascending;
    // Shows the current direction, while the stored value holds the opposite one for the next
    // press.
    ListBoxMessages->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void WinMain::MontrerFenetre() {
    show();
    raise();
}

void WinMain::JouerSon(const QString& name, bool wait) {
    m_app.JouerSon(name, wait);
}

QString WinMain::MailAppPath() const {
    return m_app.Reglages().MailAppPath;
}

bool WinMain::CompteMessAffiche() const {
    return SegButtCpteMess->isChecked();
}

void WinMain::ClignoterCpteMess() {
    m_app.ClignoterCpteMess();
}

bool WinMain::QueSiNouvMess() const {
    return m_app.Reglages().QueSiNouvMess;
}

bool WinMain::BounceDock() const {
    return m_app.Reglages().BounceDock;
}

bool WinMain::AppIsFront() const {
    return m_app.AppAuPremierPlan();
}

int WinMain::ValSlidPause() const {
    return m_app.ValSlidPause();
}

void WinMain::DetailsTest(bool erreurID) {
    m_app.DetailsTest(erreurID);
}

void WinMain::DetailsFin(const QString& text) {
    m_app.DetailsFin(text);
}

void WinMain::RaisonsErreurs(const QString& raisons) {
    // Kept until the next call replaces it, so every later AffInfos keeps these reasons in the
    // help tag.
    m_raisonsInfos = raisons;
    AideInfos();
    // The fetch-details window gets the same reasons.
    m_app.DetailsRaisons(raisons);
}

void WinMain::DetailsNbSpam(const QString& text, const QString& helpTag) {
    m_app.DetailsNbSpam(text, helpTag);
}

void WinMain::SauverHistorique() {
    // As at the quit: only a run whose start-up completed writes the file.
    if (Fncts::AinitProg) m_app.HistSauver();
}

// ---------------------------------------------------------------- requests

void WinMain::CibleRequetesFenetre::Infos(const QString& text) {
    w.AffInfos(text);
}

// Counts the rows of the message list model, not the accounts.
int WinMain::CibleRequetesFenetre::NbLignesListe() const {
    return w.State.Liste.rowCount();
}

void WinMain::CibleRequetesFenetre::OuvrirFenetrSocket() {
    // The connection window is opened only while its toggle button is checked; otherwise the
    // request does nothing.
    if (w.SegButtConnect->isChecked()) w.m_app.AffWinSocket(true);
}

// The fetch-details, connection and history windows are built by their own parts of the program: the
// requests reach them through the application.
void WinMain::CibleRequetesFenetre::DetailsCompte(const QString& text) {
    w.m_app.DetailsCompte(text);
}

void WinMain::CibleRequetesFenetre::DetailsIDs(const QString& asked, const QString& received) {
    w.m_app.DetailsIDs(asked, received);
}

void WinMain::CibleRequetesFenetre::AfficherNbSpam(int spam, int inconnus, int connus) {
    w.m_app.DetailsNbSpam(Localisation::LabelNbSpam(spam), Localisation::AideNbSpam(inconnus, connus));
}

void WinMain::CibleRequetesFenetre::RecreerFenetrSocket() {
    w.m_app.RecreerWinSocket();
}

void WinMain::CibleRequetesFenetre::AjoutHist(const QString& text) {
    // History lines reach the log window only while its toggle is checked; lines sent while it is
    // off are not shown there.
    if (w.SegButtAffLog->isChecked()) w.m_app.AjoutWinLog(text);
}

// The flag passed in is not used; the window's own FinWMopen runs either way.
void WinMain::CibleRequetesFenetre::FinWMopen(bool) {
    w.FinWMopen();
}

void WinMain::CibleRequetesFenetre::LigneCpteMess(int account) {
    if (!w.SegButtCpteMess->isChecked()) return;
    // Ignored when the per-account count is hidden or the index is outside the accounts, for
    // example an index equal to the number of accounts.
    if (account < 0 || account >= w.State.Comptes.size()) return;
    w.m_app.RefreshCpteMessLigne(account, w.State.Comptes[account].NbMessage);
}

} // namespace qm
