#pragma once
// Fixed window designs: every control has a designed rectangle in a window of a designed size, plus the
// window edges it is attached to. When the window is resized, each control follows its anchors:
//   left and right: stretches with the width;  right only: moves with the right edge;
//   left only: stays;  neither: keeps its place relative to the window's centre.
// The same holds vertically with top and bottom.

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

namespace qm::platform {

// Which window edges a control is attached to. All off means "centred" on both axes.
struct Anchors {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;

    friend bool operator==(const Anchors&, const Anchors&) = default;
};

class AnchorLayout : public QLayout {
    Q_OBJECT
public:
    // window: the widget whose controls are laid out (it takes the layout); designSize: its designed size.
    explicit AnchorLayout(QWidget* window, QSize designSize);
    ~AnchorLayout() override;

    QSize designSize() const { return m_designSize; }

    // Places a control (made a child of the window when it is not one) with its designed rectangle and
    // anchors; for a control already placed, replaces both.
    void place(QWidget* control, const QRect& design, Anchors anchors);
    bool contains(const QWidget* control) const { return find(control) >= 0; }
    // The designed rectangle and anchors of a placed control (an empty rectangle and no anchors otherwise).
    QRect designRect(const QWidget* control) const;
    Anchors anchors(const QWidget* control) const;

    // Shifts a placed control's design and the control with it, so that later resizes keep the shift.
    // Returns false (and does nothing) for a control that is not placed here.
    bool moveDesign(QWidget* control, int dx, int dy);

    // The smallest size the window may take; also set on the window itself.
    void setMinimumWindowSize(QSize size);

    // QLayout
    void addItem(QLayoutItem* item) override; // a plain addWidget: the current geometry is the design
    int count() const override { return int(m_entries.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override { return m_designSize; }
    QSize minimumSize() const override { return m_minimumSize; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item = nullptr;
        QRect design;
        Anchors anchors;
    };
    qsizetype find(const QWidget* control) const;

    QList<Entry> m_entries;
    QSize m_designSize;
    QSize m_minimumSize{0, 0};
};

} // namespace qm::platform
