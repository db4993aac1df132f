#include "platform/AnchorLayout.h"

#include <QWidget>
#include <QtGlobal>

namespace qm::platform {
namespace {

// One axis: start and length of a designed span in a window that grew by delta along that axis.
void followAxis(int& start, int& length, bool nearEdge, bool farEdge, int delta) {
    if (nearEdge && farEdge)
        length = qMax(0, length + delta);
    else if (farEdge)
        start += delta;
    else if (!nearEdge)
        start += delta / 2;
}

QRect follow(const QRect& design, Anchors anchors, QSize designSize, QSize windowSize) {
    int x = design.x(), w = design.width(), y = design.y(), h = design.height();
    followAxis(x, w, anchors.left, anchors.right, windowSize.width() - designSize.width());
    followAxis(y, h, anchors.top, anchors.bottom, windowSize.height() - designSize.height());
    return {x, y, w, h};
}

} // namespace

AnchorLayout::AnchorLayout(QWidget* window, QSize designSize) : QLayout(window), m_designSize(designSize) {
    // The design covers the whole window.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AnchorLayout::~AnchorLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

qsizetype AnchorLayout::find(const QWidget* control) const {
    if (control == nullptr) return -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].item->widget() == control) return i;
    return -1;
}

void AnchorLayout::place(QWidget* control, const QRect& design, Anchors anchors) {
    if (control == nullptr) return;
    const qsizetype i = find(control);
    if (i >= 0) {
        m_entries[i].design = design;
        m_entries[i].anchors = anchors;
    } else {
        addChildWidget(control);
        m_entries.append({new QWidgetItem(control), design, anchors});
    }
    // Placed at once, so that a control is where its design says even before the layout runs. An
    // invalidated layout (as after an earlier place) has no geometry: a window given a size stands in.
    QRect area = geometry();
    if (!area.isValid()) {
        const QWidget* window = parentWidget();
        area = window != nullptr && window->testAttribute(Qt::WA_Resized) ? window->rect()
                                                                          : QRect(QPoint(0, 0), m_designSize);
    }
    control->setGeometry(follow(design, anchors, m_designSize, area.size()).translated(area.topLeft()));
    invalidate();
}

QRect AnchorLayout::designRect(const QWidget* control) const {
    const qsizetype i = find(control);
    return i >= 0 ? m_entries[i].design : QRect();
}

Anchors AnchorLayout::anchors(const QWidget* control) const {
    const qsizetype i = find(control);
    return i >= 0 ? m_entries[i].anchors : Anchors{};
}

bool AnchorLayout::moveDesign(QWidget* control, int dx, int dy) {
    const qsizetype i = find(control);
    if (i < 0) return false;
    m_entries[i].design.translate(dx, dy);
    // The place is linear in the design's position, so shifting the control by the same amount matches
    // what the next layout pass computes.
    control->move(control->pos() + QPoint(dx, dy));
    return true;
}

void AnchorLayout::setMinimumWindowSize(QSize size) {
    m_minimumSize = size.expandedTo(QSize(0, 0));
    if (QWidget* window = parentWidget()) window->setMinimumSize(m_minimumSize);
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem* item) {
    if (item == nullptr) return;
    const QRect current = item->widget() != nullptr ? item->widget()->geometry() : item->geometry();
    m_entries.append({item, current, Anchors{.left = true, .top = true}});
    invalidate();
}

QLayoutItem* AnchorLayout::itemAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index].item : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index) {
    if (index < 0 || index >= m_entries.size()) return nullptr;
    QLayoutItem* item = m_entries.takeAt(index).item;
    if (QLayout* sub = item->layout(); sub != nullptr && sub->parent() == this) sub->setParent(nullptr);
    invalidate();
    return item;
}

void AnchorLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    for (const Entry& e : std::as_const(m_entries)) {
        const QRect r = follow(e.design, e.anchors, m_designSize, rect.size()).translated(rect.topLeft());
        // Widgets are set directly: a fixed design must not be bent by size hints or policies, and a
        // hidden control must already be in place when it is shown.
        if (QWidget* w = e.item->widget())
            w->setGeometry(r);
        else
            e.item->setGeometry(r);
    }
}

} // namespace qm::platform
