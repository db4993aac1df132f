#pragma once
// A tab panel whose pages are plain areas the size of the panel itself: controls on a page keep the
// window's design coordinates shifted by the panel's place, and the tabs are drawn over the pages' top.

#include <QStringList>
#include <QWidget>

class QTabBar;

namespace qm::mainwin {

class TabPanel : public QWidget {
    Q_OBJECT
public:
    // tabs: one caption per line (CR LF, LF or CR between them).
    TabPanel(const QString& tabs, QWidget* parent = nullptr);

    int count() const { return int(m_pages.size()); }
    QWidget* page(int index) const { return m_pages.value(index); }
    // The page a widget lies on; -1 when it lies on none.
    int pageOf(const QWidget* widget) const;

    int SelectedPanelIndex() const { return m_index; }
    // Out-of-range indexes are ignored.
    void setSelectedPanelIndex(int index);
    QTabBar* tabBar() const { return m_bar; }

Q_SIGNALS:
    void PanelChange(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTabBar* m_bar;
    QList<QWidget*> m_pages;
    int m_index = 0;
    void placer();
};

} // namespace qm::mainwin
