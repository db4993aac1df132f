/*
 * Tests the window helpers in Fncts against real Qt widgets, with platform dialog records,
 * AnchorLayout and WindowStack as observers. The tests cover the pair of blocking labels installed
 * into a window, the recording and showing or hiding of help tags kept in a caller's list, fixed
 * offsets given to some control kinds, the report of windows opened too early, and bringing every
 * window to the front. init calls InitModule and drains the records so that each test starts from
 * fresh module state. helpTagWindow and the two key lists fix one window shape whose expected list
 * contents the help-tag tests share.
 */
#include "support/Attentes.h"
#include "support/TestSupport.h"

#include "platform/AnchorLayout.h"
#include "platform/Dialogs.h"
#include "platform/WindowStack.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <memory>

using namespace qm;
using platform::Dialogs::Record;

namespace {

// Drains every record and keeps only plain-message texts, so each call covers the boxes raised
// since the previous drain.
QStringList plainMessages() {
    QStringList texts;
    const QList<Record> records = platform::Dialogs::takeRecords();
    for (const Record& r : records)
        if (r.kind == Record::Kind::Plain) texts.append(r.text);
    return texts;
}

// An index of 0 or more sets the array index property, making the control a member of a control
// array; the default -1 leaves it a single control.
template <class W> W* addControl(QWidget* parent, const QString& name, const QString& tip, int index = -1) {
    auto* w = new W(parent);
    w->setObjectName(name);
    w->setToolTip(tip);
    if (index >= 0) w->setProperty(Fncts::ControlIndexProperty, index);
    return w;
}

// A window designed with help tags: a button, a label whose help tag reads like the button's key, a
// slider without a help tag, a spin box (Qt's own inner line edit is not a control), an unnamed widget,
// a two-member label array, and a dialog of its own that must not count as part of it.
std::unique_ptr<QWidget> helpTagWindow() {
    auto w = std::make_unique<QWidget>();
    addControl<QPushButton>(w.get(), QStringLiteral("BtnA"), QStringLiteral("tip A"));
    addControl<QLabel>(w.get(), QStringLiteral("LabB"), QStringLiteral("BtnA"));
    addControl<QSlider>(w.get(), QStringLiteral("SliderC"), QString());
    addControl<QSpinBox>(w.get(), QStringLiteral("Spin"), QStringLiteral("tip spin"));
    new QWidget(w.get());
    addControl<QLabel>(w.get(), QStringLiteral("Arr"), QStringLiteral("tip arr 0"), 0);
    addControl<QLabel>(w.get(), QStringLiteral("Arr"), QStringLiteral("tip arr 1"), 1);
    auto* dialog = new QDialog(w.get());
    addControl<QPushButton>(dialog, QStringLiteral("DlgBtn"), QStringLiteral("tip dialog"));
    return w;
}

// Finds the control whose NameKey equals key (array members carry their index, as in "Arr1") and
// returns its tip. A marker text is returned when nothing matches, so a missing control fails the
// comparison visibly.
QString tipOf(QWidget* window, const QString& key) {
    const QList<QWidget*> controls = Fncts::ControlsOf(window);
    for (QWidget* c : controls)
        if (Fncts::NameKey(c) == key) return c->toolTip();
    return QStringLiteral("<no such control>");
}

// Designed tips in the order ControlsOf lists the six controls, with the slider's empty tip as a
// null entry. A first call stores these followed by kKeys, which gives 12 list entries.
const QStringList kDesignedTips{
    QStringLiteral("tip A"),    QStringLiteral("BtnA"),      QString(),
    QStringLiteral("tip spin"), QStringLiteral("tip arr 0"), QStringLiteral("tip arr 1")};
const QStringList kKeys{QStringLiteral("BtnA"), QStringLiteral("LabB"), QStringLiteral("SliderC"),
                        QStringLiteral("Spin"), QStringLiteral("Arr0"), QStringLiteral("Arr1")};

const QString kHelpTagError = QStringLiteral("Error ! Please contact the authors, AffMasqHelpTag :");

} // namespace

class TestWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // Resets module state left by an earlier test before its records are drained.
        Fncts::InitModule();
        platform::Dialogs::takeRecords();
    }

    // --- blocking labels ---

    void labelPairAfterSetUp() {
        QWidget window;
        auto* layout = new platform::AnchorLayout(&window, QSize(300, 200));
        // The installer creates the pair LabBlockUI and LabBlockUI1; calling it again finds both
        // and adds nothing.
        Fncts::LabBlockUI_Installer(&window);
        Fncts::LabBlockUI_Installer(&window); // a second opening makes no third member
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QList<QLabel*> labels = window.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->objectName(), QStringLiteral("LabBlockUI"));
        QCOMPARE(labels[1]->objectName(), QStringLiteral("LabBlockUI1"));
        for (QLabel* label : labels) {
            QVERIFY(!label->isVisible());
            QCOMPARE(label->text(), QStringLiteral(" "));
            // Each label is 16 by 16 at the top-left corner and anchored left and top, so growing
            // the window does not move it.
            QCOMPARE(label->geometry(), QRect(0, 0, 16, 16));
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            QCOMPARE(label->alignment(), Qt::AlignCenter);
            QVERIFY(layout->contains(label));
            QCOMPARE(layout->anchors(label), (platform::Anchors{.left = true, .top = true}));
        }
        QVERIFY(plainMessages().isEmpty());

        // Both stay at the top left when the window grows.
        window.resize(400, 300);
        QTRY_COMPARE(window.size(), QSize(400, 300));
        QCOMPARE(labels[1]->geometry(), QRect(0, 0, 16, 16));
    }

    void labelPairContractErrors() {
        // Member 0 inside a container: reported, and the pair is completed all the same.
        QWidget window;
        auto* box = new QGroupBox(&window);
        auto* first = new QLabel(QStringLiteral("UI"), box);
        first->setObjectName(QStringLiteral("LabBlockUI"));
        first->setGeometry(4, 6, 16, 16);
        auto* second = new QLabel(QStringLiteral("UI"), box);
        second->setObjectName(QStringLiteral("LabBlockUI"));
        // With member 0 inside a container the error is reported and the call still returns true.
        // Member 1 is renamed, given member 0's geometry (4, 6, 16, 16), and member 0's text
        // becomes one blank.
        QVERIFY(Fncts::CmLabBlockUI(0, &window, first, second));
        QCOMPARE(plainMessages(),
                 QStringList{QStringLiteral(
                     "Error ! Please contact the authors.\nLabBlockUI, LabBlockUI(0).Parent is not Nil")});
        QCOMPARE(second->objectName(), QStringLiteral("LabBlockUI1"));
        QCOMPARE(second->geometry(), QRect(4, 6, 16, 16));
        QCOMPARE(first->text(), QStringLiteral(" "));

        // A third member of the array.
        QWidget other;
        Fncts::LabBlockUI_Installer(&other);
        auto* third = new QLabel(&other);
        third->setObjectName(QStringLiteral("LabBlockUI"));
        third->setProperty(Fncts::ControlIndexProperty, 2);
        // The second installer call finds a member with index 2 and reports it.
        Fncts::LabBlockUI_Installer(&other);
        QCOMPARE(plainMessages(),
                 QStringList{QStringLiteral(
                     "Error ! Please contact the authors.\nLabBlockUI, LabBlockUI(2) is not Nil")});
    }

    // Only case 2 is accepted as activation. Any other value, including 1 and negatives, is
    // reported with the value in the message, and the call still returns true.
    void activationCheck_data() {
        QTest::addColumn<int>("cas");
        QTest::addColumn<QString>("message");
        QTest::newRow("activation") << 2 << QString();
        QTest::newRow("unknown 7")
            << 7
            << QStringLiteral("Error ! Please contact the authors.\nCmLabBlockUI, Which case ? TampNbre = 7");
        QTest::newRow("unknown 1")
            << 1
            << QStringLiteral("Error ! Please contact the authors.\nCmLabBlockUI, Which case ? TampNbre = 1");
        QTest::newRow("negative")
            << -3
            << QStringLiteral(
                   "Error ! Please contact the authors.\nCmLabBlockUI, Which case ? TampNbre = -3");
    }
    void activationCheck() {
        QFETCH(int, cas);
        QFETCH(QString, message);
        QWidget window;
        // Null labels are passed because these cases only check the case value.
        QVERIFY(Fncts::CmLabBlockUI(cas, &window, nullptr, nullptr));
        QCOMPARE(plainMessages(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // --- help tags ---

    void firstCallRecords_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("help tags on") << true;
        QTest::newRow("help tags off") << false;
    }
    void firstCallRecords() {
        QFETCH(bool, shown);
        Fncts::AffHelpTag = shown;
        auto window = helpTagWindow();
        QStringList list;
        // Name and text of a first call are ignored.
        QStringList& result =
            Fncts::CmAffMasqHelpTag(window.get(), list, QStringLiteral("BtnA"), QStringLiteral("x"));
        QCOMPARE(&result, &list);
        QCOMPARE(list, kDesignedTips + kKeys);
        for (qsizetype i = 0; i < kKeys.size(); ++i)
            QCOMPARE(tipOf(window.get(), kKeys[i]), shown ? kDesignedTips[i] : QString());
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("DlgBtn"))->toolTip(),
                 QStringLiteral("tip dialog"));
        QVERIFY(plainMessages().isEmpty());

        // Turning them on shows the designed texts.
        Fncts::AffHelpTag = true;
        // A call with an empty name only applies the current on/off state; the list stays at 12
        // entries, so nothing is recorded twice.
        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        for (qsizetype i = 0; i < kKeys.size(); ++i)
            QCOMPARE(tipOf(window.get(), kKeys[i]), kDesignedTips[i]);
        QCOMPARE(list.size(), 2 * kKeys.size());
    }

    void offOnRestoresDesignedAndNamedTexts() {
        Fncts::AffHelpTag = true;
        auto window = helpTagWindow();
        QStringList list;
        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        // A name with a text replaces the recorded tip and, with help tags on, the control's tip.
        Fncts::CmAffMasqHelpTag(window.get(), list, QStringLiteral("BtnA"), QStringLiteral("new A"));
        QCOMPARE(tipOf(window.get(), QStringLiteral("BtnA")), QStringLiteral("new A"));

        Fncts::AffHelpTag = false;
        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        for (const QString& key : kKeys)
            QCOMPARE(tipOf(window.get(), key), QString());

        // Set while off: recorded, not shown, no complaint.
        Fncts::CmAffMasqHelpTag(window.get(), list, QStringLiteral("LabB"), QStringLiteral("3 spam"));
        QCOMPARE(tipOf(window.get(), QStringLiteral("LabB")), QString());
        QVERIFY(plainMessages().isEmpty());

        Fncts::AffHelpTag = true;
        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        QCOMPARE(tipOf(window.get(), QStringLiteral("BtnA")), QStringLiteral("new A"));
        QCOMPARE(tipOf(window.get(), QStringLiteral("LabB")), QStringLiteral("3 spam"));
        QCOMPARE(tipOf(window.get(), QStringLiteral("Spin")), QStringLiteral("tip spin"));
        QCOMPARE(tipOf(window.get(), QStringLiteral("Arr1")), QStringLiteral("tip arr 1"));

        // The same window opened again finds the texts of its earlier opening and records nothing new.
        auto reopened = helpTagWindow();
        Fncts::CmAffMasqHelpTag(reopened.get(), list, QString(), QString());
        QCOMPARE(list.size(), 2 * kKeys.size());
        QCOMPARE(tipOf(reopened.get(), QStringLiteral("BtnA")), QStringLiteral("new A"));
        QCOMPARE(tipOf(reopened.get(), QStringLiteral("LabB")), QStringLiteral("3 spam"));
    }

    void arrayMembersAreSeparate() {
        Fncts::AffHelpTag = true;
        auto window = helpTagWindow();
        QStringList list;
        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        Fncts::CmAffMasqHelpTag(window.get(), list, QStringLiteral("Arr1"), QStringLiteral("member one"));
        QCOMPARE(tipOf(window.get(), QStringLiteral("Arr0")), QStringLiteral("tip arr 0"));
        QCOMPARE(tipOf(window.get(), QStringLiteral("Arr1")), QStringLiteral("member one"));
        // Index 5 is the tip slot of Arr1, the sixth control in kKeys order.
        QCOMPARE(list[5], QStringLiteral("member one"));

        // A name matching no control changes nothing and says nothing; nor does the bare array name.
        const QStringList before = list;
        Fncts::CmAffMasqHelpTag(window.get(), list, QStringLiteral("Nobody"), QStringLiteral("x"));
        // The bare array name is not a key, because array members are keyed with their index.
        Fncts::CmAffMasqHelpTag(window.get(), list, QStringLiteral("Arr"), QStringLiteral("x"));
        QCOMPARE(list, before);
        QVERIFY(plainMessages().isEmpty());
    }

    void controlAddedAfterFirstCall() {
        Fncts::AffHelpTag = true;
        auto window = helpTagWindow();
        QStringList list;
        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        // This control was not recorded by the first call, so later calls find no slot for it.
        auto* late = addControl<QPushButton>(window.get(), QStringLiteral("Late"), QStringLiteral("own tip"));

        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        QCOMPARE(late->toolTip(), QStringLiteral("own tip"));

        Fncts::CmAffMasqHelpTag(window.get(), list, QStringLiteral("Late"), QStringLiteral("other"));
        // The unknown control is reported with iNbre = -1, its tip is left alone and the list does
        // not grow; turning help tags off still clears its tip.
        QCOMPARE(plainMessages(), QStringList{kHelpTagError + QStringLiteral("\nLate\niNbre = -1")});
        QCOMPARE(late->toolTip(), QStringLiteral("own tip"));
        QCOMPARE(list.size(), 2 * kKeys.size());

        Fncts::AffHelpTag = false;
        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        QCOMPARE(late->toolTip(), QString());
    }

    void nonEmptyHelpTagWhileOffIsReported() {
        Fncts::AffHelpTag = false;
        auto window = helpTagWindow();
        QStringList list;
        Fncts::CmAffMasqHelpTag(window.get(), list, QString(), QString());
        // A tip set from outside while help tags are off is reported with its text. The recorded
        // text at list[0] is still updated, and the control keeps the stray tip.
        window->findChild<QPushButton*>(QStringLiteral("BtnA"))->setToolTip(QStringLiteral("stray"));
        Fncts::CmAffMasqHelpTag(window.get(), list, QStringLiteral("BtnA"), QStringLiteral("new A"));
        QCOMPARE(
            plainMessages(),
            QStringList{kHelpTagError + QStringLiteral("\nBtnA' helptag should be empty '' :\n'stray'")});
        QCOMPARE(list[0], QStringLiteral("new A"));
        QCOMPARE(tipOf(window.get(), QStringLiteral("BtnA")), QStringLiteral("stray"));
    }

    void windowWithoutControlsStaysUnrecorded() {
        QWidget window;
        QStringList list;
        // A window with no controls leaves the list empty, so a later call on it records its
        // controls then.
        Fncts::CmAffMasqHelpTag(&window, list, QString(), QString());
        QVERIFY(list.isEmpty());
        addControl<QPushButton>(&window, QStringLiteral("Btn"), QStringLiteral("tip"));
        Fncts::CmAffMasqHelpTag(&window, list, QString(), QString());
        QCOMPARE(list, (QStringList{QStringLiteral("tip"), QStringLiteral("Btn")}));
    }

    // --- control offsets ---

    void controlOffsets_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expectedTop");
        // DecPosCtrl moves sliders down by 2 and progress bars by 3; every other kind tested stays
        // at 50.
        QTest::newRow("slider") << "slider" << 52;
        QTest::newRow("progress bar") << "progress" << 53;
        QTest::newRow("push button") << "button" << 50;
        QTest::newRow("check box") << "check" << 50;
        QTest::newRow("line edit") << "line" << 50;
        QTest::newRow("text edit") << "text" << 50;
        QTest::newRow("label") << "label" << 50;
        QTest::newRow("spin box") << "spin" << 50;
    }
    void controlOffsets() {
        QFETCH(QString, kind);
        QFETCH(int, expectedTop);
        QWidget window;
        QWidget* c = nullptr;
        if (kind == "slider")
            c = new QSlider(Qt::Horizontal, &window);
        else if (kind == "progress")
            c = new QProgressBar(&window);
        else if (kind == "button")
            c = new QPushButton(&window);
        else if (kind == "check")
            c = new QCheckBox(&window);
        else if (kind == "line")
            c = new QLineEdit(&window);
        else if (kind == "text")
            c = new QTextEdit(&window);
        else if (kind == "label")
            c = new QLabel(&window);
        else if (kind == "spin")
            c = new QSpinBox(&window);
        QVERIFY(c);
        c->setObjectName(QStringLiteral("Ctrl"));
        c->setGeometry(10, 50, 100, 20);
        Fncts::DecPosCtrl(&window);
        QCOMPARE(c->geometry(), QRect(10, expectedTop, 100, 20));
    }

    void controlOffsetsKeptThroughResize() {
        QWidget window;
        auto* layout = new platform::AnchorLayout(&window, QSize(300, 200));
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("SliderPause"));
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("ProgressBar1"));
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("BtnOK"));
        // Anchors decide the resize: the slider stretches and follows the bottom, the bar stays
        // put, and the button follows the right and bottom edges.
        layout->place(slider, QRect(10, 50, 200, 20), {.left = true, .right = true, .bottom = true});
        layout->place(bar, QRect(10, 80, 200, 10), {.left = true, .top = true});
        layout->place(button, QRect(220, 160, 70, 30), {.right = true, .bottom = true});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Fncts::DecPosCtrl(&window);
        QCOMPARE(slider->geometry(), QRect(10, 52, 200, 20));
        QCOMPARE(bar->geometry(), QRect(10, 83, 200, 10));
        QCOMPARE(button->geometry(), QRect(220, 160, 70, 30));

        window.resize(400, 240);
        // Growing by 100 by 40 widens the slider from 200 to 300 and moves its top from 52 to 92,
        // keeping the 2-unit offset. The button moves to 320, 200.
        QTRY_COMPARE(slider->geometry(), QRect(10, 92, 300, 20));
        QCOMPARE(bar->geometry(), QRect(10, 83, 200, 10));
        QCOMPARE(button->geometry(), QRect(320, 200, 70, 30));
    }

    // --- windows ---

    void tooEarlyWindowsAreReported_data() {
        QTest::addColumn<QStringList>("others"); // shown after the main window, back-most first
        QTest::addColumn<QString>("report");
        QTest::newRow("main window alone") << QStringList() << QString();
        QTest::newRow("fetch details open")
            << QStringList{QStringLiteral("Fetch details")} << QStringLiteral("\n \u2022 'Fetch details'");
        QTest::newRow("two windows, front-most first")
            << QStringList{QStringLiteral("Fetch details"), QStringLiteral("History")}
            << QStringLiteral("\n \u2022 'History'\n \u2022 'Fetch details'");
    }
    void tooEarlyWindowsAreReported() {
        QFETCH(QStringList, others);
        QFETCH(QString, report);
        // Installs the window stack so that shown windows are tracked in stacking order.
        platform::WindowStack::install();
        QWidget main;
        main.setWindowTitle(QStringLiteral("Quillmoat"));
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        std::vector<std::unique_ptr<QWidget>> windows;
        for (const QString& title : others) {
            windows.push_back(std::make_unique<QWidget>());
            windows.back()->setWindowTitle(title);
            windows.back()->show();
            QVERIFY(QTest::qWaitForWindowActive(windows.back().get()));
        }
        // A window that is gone is not reported.
        {
            QWidget gone;
            gone.setWindowTitle(QStringLiteral("Gone"));
            gone.show();
            QVERIFY(QTest::qWaitForWindowActive(&gone));
        }
        platform::Dialogs::takeRecords();

        // Only the main window is allowed. Each other open window is listed by quoted title,
        // front-most first, after the fixed message; a destroyed window is not listed.
        Fncts::CtrlFenetrOuv({&main});
        const QStringList expected =
            report.isEmpty()
                ? QStringList()
                : QStringList{QStringLiteral(
                                  "Error ! Please contact the authors, PrefsCharger, Windows launched before "
                                  "read AffHelpTag !") +
                              report};
        QCOMPARE(plainMessages(), expected);
    }

    void bringAllToFrontKeepsOrderAndHiddenWindows() {
        platform::WindowStack::install();
        std::vector<std::unique_ptr<QWidget>> w;
        for (const char* title : {"C", "B", "A", "D"}) {
            w.push_back(std::make_unique<QWidget>());
            w.back()->setWindowTitle(QString::fromLatin1(title));
            w.back()->show();
            QVERIFY(QTest::qWaitForWindowActive(w.back().get()));
        }
        QWidget* c = w[0].get();
        QWidget* b = w[1].get();
        QWidget* a = w[2].get();
        QWidget* d = w[3].get();
        d->hide();
        test::laisserPasser();

        // Brings every window forward with a in front. The order list must read a, b, c, d as
        // WindowStack::windows() gives it, the hidden d must stay hidden, and a must become
        // active.
        Fncts::TteFenPplan(a);
        QList<QWidget*> order;
        const QList<QWidget*> all = platform::WindowStack::windows();
        for (QWidget* x : all)
            if (x == a || x == b || x == c || x == d) order.append(x);
        QCOMPARE(order, (QList<QWidget*>{a, b, c, d}));
        QVERIFY(a->isVisible() && b->isVisible() && c->isVisible());
        QVERIFY(!d->isVisible());
        QTRY_VERIFY(a->isActiveWindow());
    }
};

QM_TEST_MAIN(TestWindows)
#include "tst_windows.moc"
