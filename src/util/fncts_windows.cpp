/*
 * Finds a window's own named controls, keeps the pair of "LabBlockUI" labels, stores and restores
 * help tags, moves some kinds of control down, restacks windows, reads the keyboard modifiers and
 * maps keys to codes. A control is named by its object name plus an optional index property
 * (NameKey), and only controls drawn in the window itself count, not those of a dialog parented to
 * it. CmAffMasqHelpTag works on a list the caller keeps between calls: the first call fills it,
 * and later calls apply it or change one entry. ModificateursPourTests replaces the real modifiers
 * until it is given nullopt.
 */
#include "util/fncts_windows.h"

#include "platform/AnchorLayout.h"
#include "platform/Dialogs.h"
#include "platform/WindowStack.h"
#include "util/Fabrique.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"

#include <QAbstractSpinBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSlider>
#include <QTextEdit>
#include <QWidget>

namespace qm::Fncts {
namespace {

// Prefix of the blocking labels' object names; LabBlockMembre matches by prefix, so the renamed
// second label ("LabBlockUI1") is still found and told apart by its index.
const QString kLabBlockUI = QStringLiteral("LabBlockUI");

// True when control is drawn in window itself, not in a window of its own (a dialog parented to it).
bool inWindow(const QWidget* control, const QWidget* window) {
    // Walks up from the control to the window; any widget on the way, the control itself included,
    // that is a window means the control belongs to that other window. A control that is the
    // window itself returns true.
    for (const QWidget* w = control; w != nullptr && w != window; w = w->parentWidget())
        if (w->isWindow()) return false;
    return true;
}

int controlIndex(const QWidget* control) {
    bool ok = false;
    // With no index property, or one that is not an integer, the result is -1: the control is not
    // part of an indexed group.
    const int index = control->property(ControlIndexProperty).toInt(&ok);
    return ok ? index : -1;
}

// The AnchorLayout that places control, if any.
platform::AnchorLayout* anchorLayoutOf(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (parent == nullptr) return nullptr;
    auto* layout = qobject_cast<platform::AnchorLayout*>(parent->layout());
    // Only an AnchorLayout of the parent that actually holds the control counts; otherwise callers
    // move the widget directly.
    return layout != nullptr && layout->contains(control) ? layout : nullptr;
}

} // namespace

QLabel* LabBlockMembre(const QWidget* window, int k) {
    // findChildren searches the whole tree, dialogs parented to the window included, which is why
    // inWindow is also required.
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QLabel* label : labels)
        if (label->objectName().startsWith(kLabBlockUI) && controlIndex(label) == k &&
            inWindow(label, window))
            return label;
    return nullptr;
}

namespace {

// Offset of the kinds of control that sit too high at their designed place; kinds tested in order.
int verticalOffset(const QWidget* control) {
    // Text controls and labels stay put; a slider goes 2 down, a progress bar 3.
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
        qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QLabel*>(control))
        return 0;
    if (qobject_cast<const QSlider*>(control)) return 2;
    if (qobject_cast<const QProgressBar*>(control)) return 3;
    return 0; // spin boxes and every other kind stay where they are
}

// A stable copy of the window list: windows may go away while it is walked.
QList<QPointer<QWidget>> windowListCopy() {
    QList<QPointer<QWidget>> copy;
    // The QPointer copies become null when a window is deleted during the walk; callers test each
    // one before using it.
    const QList<QWidget*> windows = platform::WindowStack::windows();
    for (QWidget* w : windows)
        copy.append(w);
    return copy;
}

} // namespace

QList<QWidget*> ControlsOf(QWidget* window) {
    QList<QWidget*> controls;
    if (window == nullptr) return controls;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        const QString name = w->objectName();
        // Unnamed widgets and Qt's internal "qt_" children are skipped, like those drawn in a
        // window of their own.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !inWindow(w, window)) continue;
        controls.append(w);
    }
    return controls;
}

QString NameKey(const QWidget* control) {
    const int index = controlIndex(control);
    // "LabBlockUI" with index 1 gives "LabBlockUI1", index 0 gives "LabBlockUI0", and no index
    // gives the bare name.
    return index >= 0 ? control->objectName() + QString::number(index) : control->objectName();
}

// --- blocking labels ---

bool CmLabBlockUI(int cas, QWidget* window, QLabel* first, QLabel* second) {
    switch (cas) {
    case kLabBlockPaire: {
        // Every case returns true, this one included.
        if (first == nullptr || second == nullptr) return true; // nothing to pair
        if (first->parentWidget() != window)
            ErreurInterne({QStringLiteral("LabBlockUI, LabBlockUI(0).Parent is not Nil")});
        // The second label takes the first's name plus "1" ("LabBlockUI" becomes "LabBlockUI1"),
        // which still matches the prefix searched for.
        second->setObjectName(first->objectName() + QLatin1Char('1'));
        second->setText(QStringLiteral(" "));
        second->setGeometry(first->geometry());
        // Under an AnchorLayout the second label gets the first's design rectangle and anchors, so
        // both keep the same place when the window is resized.
        if (platform::AnchorLayout* layout = anchorLayoutOf(first))
            layout->place(second, layout->designRect(first), layout->anchors(first));
        // Both labels end up with a single-space text.
        first->setText(QStringLiteral(" "));
        return true;
    }
    case kLabBlockActivation:
        return true;
    default:
        ErreurInterne({QStringLiteral("CmLabBlockUI, Which case ? TampNbre = ") + QString::number(cas)});
        return true;
    }
}

void TaillePolicePixels(QWidget* control, int taille) {
    // A size of zero or less leaves the font as it is.
    if (taille <= 0) return;
    QFont f = control->font();
    f.setPixelSize(taille);
    control->setFont(f);
}

// Makes sure labels 0 and 1 exist. When missing, label 0 is created as a hidden red "UI" label of
// 16 by 16 at the top left, and label 1 as a copy of it that is then paired, which blanks both
// texts. When both already exist, a third label (index 2) is reported instead.
void LabBlockUI_Installer(QWidget* window) {
    if (window == nullptr) return;
    QLabel* first = LabBlockMembre(window, 0);
    if (first == nullptr) {
        first = new QLabel(window);
        first->setObjectName(kLabBlockUI);
        first->setProperty(ControlIndexProperty, 0);
        first->setTextFormat(Qt::PlainText);
        first->setText(QStringLiteral("UI"));
        first->setAlignment(Qt::AlignCenter);
        QPalette palette = first->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        first->setPalette(palette);
        first->setAutoFillBackground(true); // not transparent
        first->hide();
        const QRect design(0, 0, 16, 16);
        if (auto* layout = qobject_cast<platform::AnchorLayout*>(window->layout()))
            layout->place(first, design, {.left = true, .top = true});
        else
            first->setGeometry(design);
    }
    if (LabBlockMembre(window, 1) == nullptr) {
        // Created in label 0's parent, which may lie deeper than the window when label 0 was found
        // there; CmLabBlockUI reports that case.
        auto* second = new QLabel(first->parentWidget());
        second->setObjectName(first->objectName());
        second->setProperty(ControlIndexProperty, 1);
        second->setTextFormat(first->textFormat());
        second->setText(first->text());
        second->setAlignment(first->alignment());
        second->setPalette(first->palette());
        second->setFont(first->font());
        second->setAutoFillBackground(first->autoFillBackground());
        second->setToolTip(first->toolTip());
        second->setEnabled(first->isEnabled());
        second->setGeometry(first->geometry());
        // Visibility follows label 0, which is hidden when it has just been created.
        second->setVisible(!first->isHidden());
        CmLabBlockUI(kLabBlockPaire, window, first, second);
        // Returns here, so the index-2 test runs only when both labels already existed.
        return;
    }
    if (LabBlockMembre(window, 2) != nullptr)
        ErreurInterne({QStringLiteral("LabBlockUI, LabBlockUI(2) is not Nil")});
}

// --- help tags ---

QStringList& CmAffMasqHelpTag(QWidget* window, QStringList& list, const QString& name, const QString& text) {
    const QList<QWidget*> controls = ControlsOf(window);

    // First call: the list gets each control's help tag and then the keys, in the same order:
    // controls A and B give [tipA, tipB, keyA, keyB]. When help tags are off, the controls' own
    // tags are cleared.
    if (list.isEmpty()) {
        QStringList keys;
        for (QWidget* c : controls) {
            keys.append(NameKey(c));
            list.append(c->toolTip());
            if (!AffHelpTag) c->setToolTip(QString());
        }
        list.append(keys);
        return list;
    }

    // The list holds n texts followed by their n keys.
    const qsizetype n = list.size() / 2;
    // Keys are looked for in the second half only, so a help tag that reads like a key is never one.
    auto textIndex = [&](const QString& key) -> qsizetype {
        // The returned index points into the first half: with n = 2, keyB at 3 gives 1.
        for (qsizetype i = n; i < 2 * n; ++i)
            if (list[i] == key) return i - n;
        return -1;
    };

    // With no name, every control is brought in line with AffHelpTag; a control missing from the
    // list keeps its current tag.
    if (name.isEmpty()) {
        for (QWidget* c : controls) {
            if (!AffHelpTag) {
                c->setToolTip(QString());
                continue;
            }
            const qsizetype i = textIndex(NameKey(c));
            if (i >= 0) c->setToolTip(list[i]);
        }
        return list;
    }

    for (QWidget* c : controls) {
        // Every control whose key matches gets the new text, so duplicate keys are all updated.
        if (NameKey(c) != name) continue;
        const qsizetype i = textIndex(name);
        if (i < 0) {
            ErreurInterne({name, QStringLiteral("iNbre = -1")}, QStringLiteral("AffMasqHelpTag :"));
            continue;
        }
        // Stored even while help tags are hidden, so a later call with no name shows the new text.
        list[i] = text;
        if (AffHelpTag)
            c->setToolTip(AideAffichee(text));
        else if (!c->toolTip().isEmpty())
            ErreurInterne({name + QStringLiteral("' helptag should be empty '' :"),
                           QLatin1Char('\'') + c->toolTip() + QLatin1Char('\'')},
                          QStringLiteral("AffMasqHelpTag :"));
    }
    return list;
}

// --- window functions ---

void DecPosCtrl(QWidget* window) {
    const QList<QWidget*> controls = ControlsOf(window);
    // Not idempotent: each call moves the controls down again. Under an AnchorLayout the design
    // rectangle moves, so later resizes keep the offset.
    for (QWidget* c : controls) {
        const int offset = verticalOffset(c);
        if (offset == 0) continue;
        if (platform::AnchorLayout* layout = anchorLayoutOf(c))
            layout->moveDesign(c, 0, offset);
        else
            c->move(c->x(), c->y() + offset);
    }
}

void TteFenPplan(QWidget* front) {
    Q_UNUSED(front); // the order comes from the stacking list alone
    QList<QPointer<QWidget>> windows = windowListCopy();
    // Back-most first, so that the front-most ends up in front and the order is kept.
    while (!windows.isEmpty()) {
        // takeLast walks the stacking list from its end; each visible window is raised in turn,
        // the front-most last.
        QPointer<QWidget> w = windows.takeLast();
        if (w && w->isVisible()) platform::WindowStack::bringToFront(w);
    }
}

void CtrlFenetrOuv(const QList<QWidget*>& allowed) {
    QList<QPointer<QWidget>> windows = windowListCopy();
    QStringList report;
    while (!windows.isEmpty()) {
        // Walking from the end while prepending keeps the report in the stacking list's order.
        QPointer<QWidget> w = windows.takeLast();
        if (w && !allowed.contains(w.data()))
            report.prepend(QStringLiteral(" \u2022 '") + w->windowTitle() + QLatin1Char('\''));
    }
    if (!report.isEmpty())
        ErreurInterne(report, QStringLiteral("PrefsCharger, Windows launched before read AffHelpTag !"));
}

namespace {
// When set, tests read this value instead of the real keyboard.
std::optional<Qt::KeyboardModifiers> g_modifiersForTests;
} // namespace

Qt::KeyboardModifiers ModificateursAsync() {
    if (g_modifiersForTests) return *g_modifiersForTests;
    // Reads the modifier state at this moment, not the state recorded with an event.
    return QGuiApplication::queryKeyboardModifiers();
}

void ModificateursPourTests(std::optional<Qt::KeyboardModifiers> keys) {
    // nullopt goes back to the real keyboard.
    g_modifiersForTests = keys;
}

bool KbAsyncShCutKey() {
    return ModificateursAsync().testFlag(Qt::ControlModifier);
}

bool AltAsync() {
    return ModificateursAsync().testFlag(Qt::AltModifier);
}

bool ShiftAsync() {
    return ModificateursAsync().testFlag(Qt::ShiftModifier);
}

void WAcrashWinClose(QWidget* window) {
    Q_UNUSED(window);
}

void AppliAuPplan() {}

int CodeTouche(const QKeyEvent* event) {
    // Tab and Backtab share one code; Return and Enter differ. Any other key gives the first
    // UTF-16 unit of its text ('a' gives 97), or 0 when it has no text, as for arrow keys.
    switch (event->key()) {
    case Qt::Key_Escape:
        return kToucheEchap;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return kToucheTab;
    case Qt::Key_Return:
        return kToucheRetour;
    case Qt::Key_Enter:
        return kToucheEntree;
    default:
        return event->text().isEmpty() ? 0 : event->text().at(0).unicode();
    }
}

} // namespace qm::Fncts
