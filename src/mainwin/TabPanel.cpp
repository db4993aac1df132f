/*
 * Builds a tab strip that sits over a stack of plain pages, each covering the whole panel. The
 * constructor makes one page per caption line. setSelectedPanelIndex shows only the chosen page,
 * keeps the bar in step and emits PanelChange when the index really changes. The bar's
 * currentChanged is routed into setSelectedPanelIndex, so a click and a call from code take the
 * same path. On each resize, placer centres the bar at the top and stretches every page over the
 * full panel.
 */
#include "mainwin/TabPanel.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace qm::mainwin {

TabPanel::TabPanel(const QString& tabs, QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this)) {
    m_bar->setObjectName(QStringLiteral("qt_tabpanel_bar"));
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    // split keeps empty parts, so an empty line between captions, or a trailing line break, still
    // gives a tab and a page of its own.
    const QStringList captions = tabs.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    for (const QString& caption : captions) {
        m_bar->addTab(caption);
        auto* page = new QWidget(this);
        // Pages are named by their position: the first is qt_tabpanel_page0, the second
        // qt_tabpanel_page1.
        page->setObjectName(QStringLiteral("qt_tabpanel_page%1").arg(m_pages.size()));
        m_pages.append(page);
    }
    // The pages sit under the tabs, which are raised above them.
    m_bar->raise();
    connect(m_bar, &QTabBar::currentChanged, this, &TabPanel::setSelectedPanelIndex);
    // m_index already starts at 0, so this first call emits no PanelChange; it only hides every
    // page but the first.
    setSelectedPanelIndex(0);
}

int TabPanel::pageOf(const QWidget* widget) const {
    // Walks up from the widget through its parents, so a control nested anywhere inside a page
    // still reports that page's index.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (const qsizetype i = m_pages.indexOf(const_cast<QWidget*>(w)); i >= 0) return int(i);
    return -1;
}

void TabPanel::setSelectedPanelIndex(int index) {
    if (index < 0 || index >= m_pages.size()) return;
    // Worked out before m_index is overwritten; PanelChange is emitted only for a real move.
    const bool changed = index != m_index;
    m_index = index;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
    // The guard matters because setCurrentIndex emits currentChanged, which calls back here; the
    // re-entry finds the index unchanged and emits nothing.
    if (m_bar->currentIndex() != index) m_bar->setCurrentIndex(index);
    if (changed) Q_EMIT PanelChange(index);
}

void TabPanel::placer() {
    const QSize hint = m_bar->sizeHint();
    // The bar's width is capped at the panel's width. Example: a hint of 300 in a panel 782 wide
    // puts the bar at x (782-300)/2 = 241.
    const int width = qMin(hint.width(), this->width());
    m_bar->setGeometry((this->width() - width) / 2, 0, width, hint.height());
    for (QWidget* page : std::as_const(m_pages))
        page->setGeometry(rect());
}

void TabPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placer();
}

void TabPanel::paintEvent(QPaintEvent*) {
    // The panel's frame, from just under the middle of the tabs to the bottom.
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts half a bar height down, so the tabs straddle its top edge.
    const int top = m_bar->height() / 2;
    frame.rect = rect().adjusted(0, top, 0, 0);
    frame.tabBarSize = m_bar->size();
    frame.shape = QTabBar::RoundedNorth;
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

} // namespace qm::mainwin
