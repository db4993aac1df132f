#pragma once
// A plain rectangle control: a fill, a border of some thickness and rounded corners. It takes no input,
// so what lies under it stays usable, and a translucent fill lets it show through.

#include <QColor>
#include <QWidget>

namespace qm::platform {

// A design colour &hAARRGGBB, whose alpha byte counts transparency (00 opaque, the usual case of a plain
// &hRRGGBB), as a Qt colour, whose alpha counts opacity.
QColor CouleurDesign(quint32 aarrggbb);

class Rectangle : public QWidget {
    Q_OBJECT
public:
    explicit Rectangle(QWidget* parent = nullptr);

    QColor FillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    QColor BorderColor() const { return m_border; }
    void setBorderColor(const QColor& color);
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    // The width (and height) of each corner's arc; 0 for square corners.
    int CornerSize() const { return m_corner; }
    void setCornerSize(int size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill{Qt::white};
    QColor m_border{Qt::black};
    int m_borderWidth = 1;
    int m_corner = 0;
};

} // namespace qm::platform
