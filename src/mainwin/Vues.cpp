#include "mainwin/Vues.h"

#include "util/fncts_windows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace qm::mainwin {

int CodeTouche(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        return Fncts::kFlecheGauche;
    case Qt::Key_Right:
        return Fncts::kFlecheDroite;
    case Qt::Key_Up:
        return Fncts::kFlecheHaut;
    case Qt::Key_Down:
        return Fncts::kFlecheBas;
    case Qt::Key_Backspace:
        return Fncts::kToucheEffacer;
    case Qt::Key_Delete:
        return Fncts::kToucheSuppr;
    case Qt::Key_Space:
        return ' ';
    default:
        return event->text().isEmpty() ? 0 : event->text().at(0).unicode();
    }
}

ListeMessagesVue::ListeMessagesVue(QWidget* parent) : QTreeView(parent) {
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseDessin);
    connect(&m_pause, &QTimer::timeout, this, &ListeMessagesVue::finPause);
}

void ListeMessagesVue::setModel(QAbstractItemModel* model) {
    disconnect(m_ajouts);
    QTreeView::setModel(model);
    if (model != nullptr)
        m_ajouts = connect(model, &QAbstractItemModel::rowsInserted, this, &ListeMessagesVue::lignesAjoutees);
}

// Each row drawn as it comes would redraw every visible row (and scroll the list) once per message
// fetched. The first rows are drawn at once; those that follow within the pause are drawn together
// when it ends.
void ListeMessagesVue::lignesAjoutees() {
    if (m_pause.isActive())
        retenir(true);
    else
        m_pause.start();
}

void ListeMessagesVue::finPause() {
    if (!m_retenu) return;
    retenir(false); // draws the whole list once
    m_pause.start();
}

void ListeMessagesVue::retenir(bool retenu) {
    if (m_retenu == retenu) return;
    m_retenu = retenu;
    viewport()->setUpdatesEnabled(!retenu);
    verticalScrollBar()->setUpdatesEnabled(!retenu);
}

void ListeMessagesVue::keyPressEvent(QKeyEvent* event) {
    const int key = CodeTouche(event);
    if (AvantTouche) AvantTouche(key);
    // Only the up and down arrows move the selection, and they show the row they reach. Qt's other keys
    // (type-ahead on letters, space, Home, End, Control+A...) would select a row that is not the one shown,
    // and the next marking key or purge would act on it.
    if (key == Fncts::kFlecheHaut || key == Fncts::kFlecheBas || event->matches(QKeySequence::Copy))
        QTreeView::keyPressEvent(event);
    else if (event->matches(QKeySequence::MoveToPreviousPage) || event->matches(QKeySequence::MoveToNextPage))
        QAbstractScrollArea::keyPressEvent(event); // scrolls, the selection stays
    else
        event->ignore();
    if (ApresTouche) ApresTouche(key);
}

void ListeMessagesVue::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && AvantClic) AvantClic(index.row(), event->button() == Qt::RightButton);
    QTreeView::mousePressEvent(event);
}

void ListeMessagesVue::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() && DoubleClic)
        DoubleClic();
}

ListeMotsVue::ListeMotsVue(QWidget* parent) : QListWidget(parent) {}

void ListeMotsVue::keyPressEvent(QKeyEvent* event) {
    if (AvantTouche) AvantTouche(CodeTouche(event));
    QListWidget::keyPressEvent(event);
}

void ListeMotsVue::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && AvantClic) AvantClic(index.row());
    QListWidget::mousePressEvent(event);
}

QString CouperLigne(const QString& texte, const QString& queue, const QFontMetrics& fm, int largeur) {
    if (fm.horizontalAdvance(texte) <= largeur) return texte;
    const qsizetype debutQueue = queue.isEmpty() ? -1 : texte.lastIndexOf(queue);
    if (debutQueue > 0) {
        const QString fin = texte.mid(debutQueue);
        const QString debut = texte.left(debutQueue);
        int place = largeur - fm.horizontalAdvance(fin);
        // Two pieces measured apart may be a pixel wider joined: measured again, once.
        for (int essai = 0; essai < 2 && place > 0; ++essai) {
            const QString ligne = fm.elidedText(debut, Qt::ElideMiddle, place) + fin;
            const int trop = fm.horizontalAdvance(ligne) - largeur;
            if (trop <= 0) return ligne;
            place -= trop;
        }
    }
    return fm.elidedText(texte, Qt::ElideMiddle, largeur);
}

LigneStatut::LigneStatut(QWidget* parent) : QLabel(parent) {}

QString LigneStatut::TexteAffiche() const {
    return CouperLigne(text(), Queue, fontMetrics(), contentsRect().width());
}

void LigneStatut::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), TexteAffiche(), foregroundRole());
}

PtitRondCanvas::PtitRondCanvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PtitRondCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (Peindre) Peindre(painter);
}

} // namespace qm::mainwin
