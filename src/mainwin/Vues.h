#pragma once
// The main window's list and canvas controls: Qt views with the window's handlers hooked in before and
// after their own handling of keys and clicks.

#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QTreeView>
#include <functional>

class QFontMetrics;
class QPainter;

namespace qm::mainwin {

// A key as the handlers see it: the arrows, backspace and forward delete as their Fncts::kFleche... and
// kTouche... codes, anything else its first character (0 when it has none).
int CodeTouche(const QKeyEvent* event);

class ListeMessagesVue : public QTreeView {
    Q_OBJECT
public:
    // While rows keep coming (a fetch lists one per turn of the event loop), the list is drawn at most
    // once per pause of this many milliseconds rather than once per row.
    static constexpr int kPauseDessin = 50;

    explicit ListeMessagesVue(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    std::function<void(int key)> AvantTouche;
    std::function<void(int key)> ApresTouche;
    std::function<void(int row, bool contextuel)> AvantClic;
    std::function<void()> DoubleClic;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTimer m_pause;
    bool m_retenu = false;
    QMetaObject::Connection m_ajouts;
    void lignesAjoutees();
    void finPause();
    void retenir(bool retenu);
};

class ListeMotsVue : public QListWidget {
    Q_OBJECT
public:
    explicit ListeMotsVue(QWidget* parent = nullptr);
    std::function<void(int key)> AvantTouche;
    std::function<void(int row)> AvantClic;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// A line too long for its width, cut in its middle: from the last `queue` on it stays whole (the time
// that ends it), and what comes before keeps its start and its end.
QString CouperLigne(const QString& texte, const QString& queue, const QFontMetrics& fm, int largeur);

// The status line: one line of plain text, cut as above to its width; text() stays whole.
class LigneStatut : public QLabel {
    Q_OBJECT
public:
    explicit LigneStatut(QWidget* parent = nullptr);
    QString Queue;
    // The text as the line shows it at its width.
    QString TexteAffiche() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The status dot: painted by the window, transparent to the mouse so that the button under it is pressed.
class PtitRondCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PtitRondCanvas(QWidget* parent = nullptr);
    std::function<void(QPainter&)> Peindre;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qm::mainwin
