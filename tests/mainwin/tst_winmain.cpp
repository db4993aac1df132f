// The main window as the user works it: its design and anchors, the message list's keys and clicks, the
// marking buttons, the splitter, the word-list editors, the options, the text sizes, the toggles, and the
// layout kept across a save and a restart.
#include "app/App.h"
#include "app/Startup.h"
#include "fetch/EnregistrementMessage.h"
#include "filter/SpamTest.h"
#include "mainwin/TabPanel.h"
#include "mainwin/Vues.h"
#include "mainwin/WinMain.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "support/Attentes.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_borne.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qm;

namespace {

// Gives the single window that the whole application shares. Every test here reaches the window
// through it, so state left by one test is still there in the next one. init() puts back what the
// tests change.
WinMain& w() {
    return WinMain::instance();
}

// A control's rectangle in the content area's coordinates.
QRect enFenetre(const QWidget* c) {
    // Maps the control's top-left corner into the central widget, so the menu bar's height never
    // enters the expected rectangles. A control at the top-left of the content area reads (0, 0)
    // whatever menu sits above it.
    return QRect(c->mapTo(w().centralWidget(), QPoint(0, 0)), c->size());
}

QWidget* nomme(const QString& name) {
    // Looks the control up by object name anywhere below the window. This is how the design tables
    // name their controls without knowing the window's members.
    auto* c = w().findChild<QWidget*>(name);
    // The assertion carries the searched name, so a control renamed in the window shows which name
    // is missing.
    Q_ASSERT_X(c, "nomme", qPrintable(name));
    return c;
}

// Resizes the window so that its content area is size, and lets the layouts follow.
void contenu(QSize size) {
    // resize() takes the whole window, menu included, while TailleContenu() measures only the area
    // below the menu. The menu's height is therefore added so that the content ends up exactly at
    // size.
    w().resize(size + QSize(0, w().HauteurMenu()));
    // Delivers the queued resize and layout events now, so the anchors have moved before anything
    // is compared.
    QCoreApplication::sendPostedEvents();
    // Polls until the content area reaches the size, because the platform may apply the resize
    // after the call returns.
    QTRY_COMPARE(w().TailleContenu(), size);
}

void modificateurs(Qt::KeyboardModifiers keys) {
    // Sets the modifiers that the window's own code reads through Fncts, in place of the real
    // keyboard. cleanupTestCase passes nullopt to give the real keyboard back.
    Fncts::ModificateursPourTests(keys);
}

QStringList decisions() {
    // Each row's decision as text, in the list's current row order. A sort therefore shows up as a
    // reordering of the returned words.
    QStringList out;
    for (int r = 0; r < w().State.NbTousMess(); ++r)
        out << TexteVerdict(w().State.Liste.record(r)->Decision);
    return out;
}

void selectionner(const QList<int>& rows) {
    QItemSelection sel;
    for (int r : rows)
        sel.select(w().State.Liste.index(r, 0), w().State.Liste.index(r, kMessageColumns - 1));
    auto* model = w().ListBoxMessages->selectionModel();
    // ClearAndSelect replaces any earlier selection. An empty list thus clears the selection and
    // leaves nothing selected.
    model->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current index moves to the last row given, with NoUpdate so that moving it does not
    // change the selection. With no rows, the current index stays where it was.
    if (!rows.isEmpty())
        model->setCurrentIndex(w().State.Liste.index(rows.last(), 0), QItemSelectionModel::NoUpdate);
}

// Counts the paint events a widget receives.
class CompteurPeintures : public QObject {
public:
    // Installs itself as an event filter on the widget from construction, so counting starts at
    // once.
    explicit CompteurPeintures(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    // Removes the filter when the counter goes out of scope. Paints after the test are then
    // neither counted nor seen by a dead object.
    ~CompteurPeintures() override { m_widget->removeEventFilter(this); }
    // Number of paint events seen since construction. Tests read it before and after the work they
    // measure.
    int peintures = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Returning false lets every event, paints included, go on to the widget. The counter only
        // watches and never stops a drawing.
        if (event->type() == QEvent::Paint) ++peintures;
        return false;
    }

private:
    QWidget* m_widget;
};

} // namespace

// Qt Test fixture for the main window. It starts the application once, and each test slot works
// the one shared window. init() resets that window before every slot: size, tab, splitter, sort,
// list, modifiers and recorded dialogs. The saved-layout test runs last because it stops and
// restarts the application, replacing m_app.
class TestWinMain : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // The running application, created in initTestCase, ended in cleanupTestCase, and replaced
    // once by the restart in the saved-layout test.
    std::unique_ptr<App> m_app;

    // Rows with these decisions and test results; each sender names its row unless senders are given.
    void liste(const QStringList& decisionsEtTests, const QStringList& senders = {}) {
        w().State.Liste.clear();
        // With no account, the list is left empty, since every record takes the first account's Id
        // and address.
        if (w().State.Comptes.size() == 0) return;
        for (const QString& pair : decisionsEtTests) {
            MessageRecord r;
            r.CompteId = w().State.Comptes[0].Id;
            // IDs count from 1 in append order. Row r therefore has ID r+1, sender
            // "sender<r+1>@example.net" unless senders name it, and body "Body of message <r+1>".
            // Other tests rely on that to find a row's text.
            r.ID = int(w().State.Liste.rowCount()) + 1;
            // QStringList::value returns the default past the end, so senders may be shorter than
            // the rows. The missing ones take the numbered default.
            r.De = senders.value(r.ID - 1, QStringLiteral("sender%1@example.net").arg(r.ID));
            r.Objet = QStringLiteral("Subject %1").arg(r.ID);
            r.EmailDestA = w().State.Comptes[0].UserEmail;
            r.EmailPText = QStringLiteral("Body of message %1").arg(r.ID);
            r.EmailTaille = {1200, false};
            r.EmailDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
            // "spam/connu" gives decision spam and test connu. A word with no slash, such as
            // "inco", falls back to the same word for both, since p.value(1, p.value(0)) repeats
            // the first part.
            const QStringList p = pair.split(QLatin1Char('/'));
            r.Decision = VerdictDeTexte(p.value(0)).value();
            r.Test = VerdictDeTexte(p.value(1, p.value(0))).value();
            w().State.Liste.append(r);
        }
        // Lets the window's buttons follow the new rows. For example, PushButtTtBloquer turns off
        // once the list is empty, as wholeListButtons checks.
        m_app->EnableMenuBoutons();
    }

private Q_SLOTS:
    void initTestCase() {
        // Points the program's folders into the temporary directory before startup, so settings
        // written by the tests, the restart's included, stay there.
        test::useScratchFolders(m_home.path());
        m_app = Demarrer();
        // Waits for the startup sequence to finish before any test touches the window.
        QVERIFY(test::waitForStartupEnd());
    }

    void cleanupTestCase() {
        // Ends whichever App is current, the one the restart test started included.
        Terminer(m_app);
        // nullopt stops the injected modifiers, so the window reads the real keyboard again.
        Fncts::ModificateursPourTests(std::nullopt);
    }

    void init() {
        // Drops the dialogs recorded and the answers queued by an earlier test, so each test
        // counts only its own.
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        // Empties the record of opened links and the beep count, which tests compare to exact
        // numbers.
        platform::Desktop::takeOpened();
        platform::takeBeepCount();
        modificateurs(Qt::NoModifier);
        // DrapMenu true is the idle state. Tests set it false to act as if a run were in progress,
        // where the window beeps or refuses.
        Fncts::DrapMenu = true;
        // Back to the design size, where designPlaces' rectangles hold.
        contenu(WinMain::kTailleDesign);
        w().TabPanelMessFiltr->setSelectedPanelIndex(0);
        // 249 is the splitter's design top, the StaticTextSep row of designPlaces and the base
        // splitterClamp measures its offset d from.
        w().SeparFenetres(249);
        // Sorting by No ascending puts the rows back in the order liste appends them.
        w().State.TrierListe(ColNo, true);
        liste({});
    }

    // --- design ---

    void designPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        // Rectangles in the content area at the design size, as enFenetre gives them. The dot and
        // the space button share one rectangle, the dot lying over the button.
        QTest::newRow("tab panel") << "TabPanelMessFiltr" << QRect(9, 4, 782, 620);
        QTest::newRow("list") << "ListBoxMessages" << QRect(22, 40, 756, 215);
        QTest::newRow("splitter") << "StaticTextSep" << QRect(20, 249, 760, 20);
        QTest::newRow("source") << "TxtAreaSource" << QRect(22, 266, 756, 326);
        QTest::newRow("V") << "PushButtTouchV" << QRect(607, 597, 26, 20);
        QTest::newRow("reply") << "PushButtRepInApp" << QRect(752, 597, 26, 20);
        QTest::newRow("field size") << "PopupTailleTextEdField" << QRect(22, 596, 60, 20);
        QTest::newRow("fetch") << "PushButtRelever" << QRect(635, 632, 90, 20);
        QTest::newRow("purge") << "PushButtPurger" << QRect(538, 632, 85, 20);
        QTest::newRow("status") << "Infos" << QRect(76, 632, 425, 20);
        QTest::newRow("details") << "SegButtDetails" << QRect(15, 631, 24, 24);
        QTest::newRow("connect") << "SegButtConnect" << QRect(758, 631, 24, 24);
        QTest::newRow("arrow") << "LabPopArwRelever" << QRect(716, 641, 8, 12);
        QTest::newRow("dot over the space button") << "CanvPtitRond" << QRect(12, 268, 10, 10);
        QTest::newRow("space button") << "BevButtTouchEsp" << QRect(12, 268, 10, 10);
    }
    void designPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        // Each row fails on its own name, so a moved control shows which one moved.
        QCOMPARE(enFenetre(nomme(name)), rect);
    }

    void filtersDesign() {
        // Panel index 1 is the filter tab, where the word lists and options live.
        w().TabPanelMessFiltr->setSelectedPanelIndex(1);
        QCOMPARE(enFenetre(w().ListBoxMotsBloquer), QRect(29, 60, 212, 520));
        QCOMPARE(enFenetre(w().EditFieldNbLignCharg), QRect(715, 54, 55, 22));
        QCOMPARE(enFenetre(w().CheckBoxAutoPurg), QRect(580, 580, 190, 20));
        // At the design size the too-small notice stays hidden. tooSmallShowsTheNotice shows when
        // it appears.
        QVERIFY(w().StTextCtrlFiltInv->isHidden());
        // Masks: digits only, six and three at most.
        QLineEdit* lines = w().EditFieldNbLignCharg;
        lines->clear();
        // The letter is dropped and the field stops at six digits. "12a34567" therefore gives
        // "123456": the 'a' is refused and the final '7' does not fit.
        QTest::keyClicks(lines, QStringLiteral("12a34567"));
        QCOMPARE(lines->text(), QStringLiteral("123456"));
        // The program path field is shown only. It is filled by the chooser button in
        // chosenProgramIsStartedWithoutShell, not typed.
        QVERIFY(w().EditFieldLapp->isReadOnly());
    }

    void frame() {
        QCOMPARE(w().windowTitle(), QStringLiteral("Quillmoat"));
        // The content area cannot be made smaller than kTailleMini.
        QCOMPARE(w().centralWidget()->minimumSize(), WinMain::kTailleMini);
        QVERIFY(!w().windowFlags().testFlag(Qt::WindowFullscreenButtonHint));
        QCOMPARE(w().LabBlockUI(0)->objectName(), QStringLiteral("LabBlockUI"));
        QCOMPARE(w().LabBlockUI(1)->objectName(), QStringLiteral("LabBlockUI1"));
        // LabBlockUI takes an index, and only 0 and 1 exist. Any other index gives null.
        QVERIFY(w().LabBlockUI(2) == nullptr);
        QVERIFY(w().LabBlockUI(0)->isHidden() && w().LabBlockUI(1)->isHidden());
        // 300000 ms is five minutes, the period automaticPeriod finds after an empty or zero
        // entry, where the field shows "5".
        QCOMPARE(w().TimerRelAuto.interval(), 300000);
        QCOMPARE(w().TimerFinRelMess.interval(), 100);
        QCOMPARE(w().TimerQuit.interval(), 10);
        QStringList titles;
        for (int c = 0; c < kMessageColumns; ++c)
            titles << w().State.Liste.headerData(c, Qt::Horizontal).toString();
        // Column titles in model order, read from the list model's header data.
        QCOMPARE(titles, (QStringList{"•", "No", "ID", "Cpte", "De", "Objet", "Date", "Taille", "Ԏ", "9",
                                      "10", "11", "12"}));
        // Every column from ColCpteIdx to the end starts hidden in the view.
        for (int c = ColCpteIdx; c < kMessageColumns; ++c)
            QVERIFY(w().ListBoxMessages->header()->isSectionHidden(c));
    }

    void anchorsFollowTheEdges() {
        // Grows the content from the 800 × 660 design by 200 across and 140 down. Each control
        // below is compared to its design place moved or stretched by those amounts.
        contenu(QSize(1000, 800));
        // Anchored left, right and top: 756 wide becomes 956, and the height stays 215 because the
        // splitter did not move.
        QCOMPARE(enFenetre(w().ListBoxMessages), QRect(22, 40, 956, 215));
        // Anchored on all four sides, so it grows both ways: 756 × 326 becomes 956 × 466.
        QCOMPARE(enFenetre(w().TxtAreaSource), QRect(22, 266, 956, 466));
        // Anchored bottom-right, so it moves by (200, 140) from (607, 597) with its size
        // unchanged.
        QCOMPARE(enFenetre(w().PushButtTouchV), QRect(807, 737, 26, 20));
        QCOMPARE(enFenetre(w().PopupTailleTextListes), QRect(88, 736, 60, 20));
        // The status line stretches with the width, 425 becomes 625, and follows the bottom, 632
        // becomes 772.
        QCOMPARE(enFenetre(w().Infos), QRect(76, 772, 625, 20));
        // Anchored bottom-left: it only moves down, 631 becomes 771.
        QCOMPARE(enFenetre(w().SegButtDetails), QRect(15, 771, 24, 24));
        w().TabPanelMessFiltr->setSelectedPanelIndex(1);
        // On the filter tab the word list keeps its top and width and takes the extra height: 520
        // becomes 660.
        QCOMPARE(enFenetre(w().ListBoxMotsBloquer), QRect(29, 60, 212, 660));
        QCOMPARE(enFenetre(w().EditFieldBloquer), QRect(29, 730, 154, 22));
        // The option boxes are anchored right. Their left edge moves from 580 to 780 as the width
        // grows by 200.
        QCOMPARE(enFenetre(w().CheckBoxVerifDest), QRect(780, 109, 190, 20));
        QCOMPARE(enFenetre(w().CheckBoxAutoRel), QRect(780, 676, 190, 20));
    }

    void tooSmallShowsTheNotice_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("notice");
        // 700 × 600 is the smallest content that needs no notice. One pixel short on either side,
        // 699 or 599, shows it.
        QTest::newRow("699 wide") << QSize(699, 660) << true;
        QTest::newRow("599 high") << QSize(800, 599) << true;
        QTest::newRow("700 x 600") << QSize(700, 600) << false;
    }
    void tooSmallShowsTheNotice() {
        QFETCH(QSize, size);
        QFETCH(bool, notice);
        contenu(size);
        // Below that size the filter tab swaps its controls for the notice. The word list and the
        // option boxes hide whenever the notice shows.
        QCOMPARE(!w().StTextCtrlFiltInv->isHidden(), notice);
        QCOMPARE(w().ListBoxMotsBloquer->isHidden(), notice);
        QCOMPARE(w().CheckBoxVerifDest->isHidden(), notice);
        // The Messages tab never changes.
        QVERIFY(!w().ListBoxMessages->isHidden());
        // Back to the design size, the notice goes and the controls come back, so hiding is undone
        // and not kept.
        contenu(WinMain::kTailleDesign);
        QVERIFY(w().StTextCtrlFiltInv->isHidden());
        QVERIFY(!w().ListBoxMotsBloquer->isHidden());
    }

    void shortcutSnapsToTheComfortableSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("both too small") << QSize(650, 550);
        QTest::newRow("too narrow, tall") << QSize(650, 900);
        QTest::newRow("too low, wide") << QSize(1000, 550);
    }
    void shortcutSnapsToTheComfortableSize() {
        QFETCH(QSize, size);
        // With Control held, a resize below the minimum is taken as a request for the comfortable
        // size.
        modificateurs(Qt::ControlModifier);
        // Resized directly, not through contenu(), because contenu() would wait for the asked size
        // and not the snapped one.
        w().resize(size + QSize(0, w().HauteurMenu()));
        QCoreApplication::sendPostedEvents();
        // Each row, too narrow, too low or both, ends at exactly kTailleConfort, past the notice's
        // limit.
        QTRY_COMPARE(w().TailleContenu(), WinMain::kTailleConfort);
        QVERIFY(w().StTextCtrlFiltInv->isHidden());
    }

    // --- splitter ---

    void splitterClamp_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("top");
        // The top is kept between 100 and H-160. At 660 high, 50 becomes 100, 600 becomes 500 and
        // 300 stays. At 400 high the limit is 240, so 450 becomes 240.
        QTest::newRow("above 100") << 660 << 50 << 100;
        QTest::newRow("below H-160") << 660 << 600 << 500;
        QTest::newRow("inside") << 660 << 300 << 300;
        QTest::newRow("small window") << 400 << 450 << 240;
    }
    void splitterClamp() {
        QFETCH(int, height);
        QFETCH(int, wanted);
        QFETCH(int, top);
        contenu(QSize(800, height));
        w().SeparFenetres(wanted);
        QCOMPARE(w().SeparTop(), top);
        // How far the splitter moved from its design top, 249. The list's height changes by the
        // same amount.
        const int d = top - 249;
        // The list's bottom, the source's top, the button and the dot keep their offsets.
        QCOMPARE(enFenetre(w().StaticTextSep).top(), top);
        // At the design top 249: the list ends at 255 = 249+6, the source starts at 266 = 249+17,
        // and the space button and dot at 268 = 249+19. Those gaps hold wherever the splitter
        // goes.
        QCOMPARE(enFenetre(w().ListBoxMessages).bottom() + 1, top + 6);
        QCOMPARE(enFenetre(w().TxtAreaSource).top(), top + 17);
        // The source's bottom follows the window's, not the splitter: 592 at 660 high, 332 at 400.
        QCOMPARE(enFenetre(w().TxtAreaSource).bottom() + 1, height - 68);
        QCOMPARE(enFenetre(w().BevButtTouchEsp).top(), top + 19);
        QCOMPARE(enFenetre(w().CanvPtitRond).top(), top + 19);
        // The list's top stays at 40, so its height follows the splitter. A top of 300 gives 215 +
        // 51 = 266.
        QCOMPARE(enFenetre(w().ListBoxMessages).height(), 215 + d);
    }

    void resizeMovesTheSplitterUpOnly() {
        w().SeparFenetres(450);
        // Shrinking to 560 high lowers the limit to 400 = 560-160, so the splitter at 450 is
        // pushed up to 400.
        contenu(QSize(800, 560));
        QCOMPARE(w().SeparTop(), 400);
        w().SeparFenetres(380);
        // Growing back to 600 raises the limit to 440, but the splitter set at 380 does not move
        // down with it.
        contenu(QSize(800, 600));
        QCOMPARE(w().SeparTop(), 380);
    }

    void splitterDrag() {
        QWidget* sep = w().StaticTextSep;
        // Pressed 5 pixels into the splitter.
        QTest::mousePress(sep, Qt::LeftButton, {}, QPoint(100, 5));
        // Built by hand so that the move carries the left button as held in its buttons, as a real
        // drag would.
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 45), sep->mapToGlobal(QPointF(100, 45)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(sep, &move);
        QTest::mouseRelease(sep, Qt::LeftButton, {}, QPoint(100, 45));
        // The drag went 40 pixels down, from y 5 to y 45, so the top moves from 249 to 289.
        QCOMPARE(w().SeparTop(), 289);
    }

    // --- the list's keys, clicks and sort ---

    void keysMark_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("after");
        // Each row is "decision/test". The third column of a case gives the decisions after the
        // key, in row order.
        const QStringList three{"spam/connu", "inco/inco", "connu/connu"};
        // Space on the one selected row: spam goes back to connu. A row that is not spam becomes
        // spam, as the next case shows.
        QTest::newRow("space toggles the selected spam back to known")
            << three << QList<int>{0} << int(Qt::Key_Space) << 0 << QStringList{"connu", "inco", "connu"};
        QTest::newRow("space makes another row spam")
            << three << QList<int>{1} << int(Qt::Key_Space) << 0 << QStringList{"spam", "spam", "connu"};
        // With Shift and nothing selected, space acts on every row: spam becomes connu, and inco
        // and connu become spam.
        QTest::newRow("shift space toggles every row")
            << three << QList<int>{} << int(Qt::Key_Space) << int(Qt::ShiftModifier)
            << QStringList{"connu", "spam", "spam"};
        QTest::newRow("space with nothing selected")
            << three << QList<int>{} << int(Qt::Key_Space) << 0 << QStringList{"spam", "inco", "connu"};
        QTest::newRow("control space does nothing")
            << three << QList<int>{1} << int(Qt::Key_Space) << int(Qt::ControlModifier)
            << QStringList{"spam", "inco", "connu"};
        QTest::newRow("right arrow marks spam")
            << three << QList<int>{1, 2} << int(Qt::Key_Right) << 0 << QStringList{"spam", "spam", "spam"};
        QTest::newRow("delete marks spam")
            << three << QList<int>{2} << int(Qt::Key_Delete) << 0 << QStringList{"spam", "inco", "spam"};
        QTest::newRow("backspace marks spam")
            << three << QList<int>{1} << int(Qt::Key_Backspace) << 0 << QStringList{"spam", "spam", "connu"};
        // Left arrow takes the test into account: test connu gives connu, any other test gives
        // inco. So spam/spam gives inco and spam/connu gives connu.
        QTest::newRow("left arrow: known only when the test says so")
            << QStringList{"spam/spam", "spam/connu"} << QList<int>{0, 1} << int(Qt::Key_Left) << 0
            << QStringList{"inco", "connu"};
        // V sets each row's decision back to its test: spam/inco gives inco and connu/spam gives
        // spam.
        QTest::newRow("V: back to the test") << QStringList{"spam/inco", "connu/spam"} << QList<int>{0, 1}
                                             << int(Qt::Key_V) << 0 << QStringList{"inco", "spam"};
        // Shift B acts on every row: spam unless the test says connu. inco/inco becomes spam;
        // inco/connu becomes connu.
        QTest::newRow("B: spam unless known")
            << QStringList{"inco/inco", "inco/connu"} << QList<int>{} << int(Qt::Key_B)
            << int(Qt::ShiftModifier) << QStringList{"spam", "connu"};
        // An unbound key changes nothing. The test also checks it does not beep.
        QTest::newRow("other keys do nothing")
            << three << QList<int>{0} << int(Qt::Key_X) << 0 << QStringList{"spam", "inco", "connu"};
    }
    void keysMark() {
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, selected);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, after);
        liste(rows);
        selectionner(selected);
        // The modifiers reach the marking code through Fncts. The key event itself is sent without
        // modifiers.
        modificateurs(Qt::KeyboardModifiers(modifiers));
        QTest::keyClick(w().ListBoxMessages, Qt::Key(key));
        QCOMPARE(decisions(), after);
        // Marking keys, and keys that do nothing, make no beep while the program is idle.
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // Qt's own keys (type-ahead, space, Home...) must not move the selection away from the row shown: the
    // next marking key or purge would act on a message the user never saw.
    void keysLeaveTheSelection_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("b on bob") << QList<int>{0} << int(Qt::Key_B) << 0;
        QTest::newRow("shift b on bob") << QList<int>{0} << int(Qt::Key_B) << int(Qt::ShiftModifier);
        QTest::newRow("v on victor") << QList<int>{3} << int(Qt::Key_V) << 0;
        QTest::newRow("a letter that marks nothing") << QList<int>{0} << int(Qt::Key_A) << 0;
        QTest::newRow("space, nothing selected") << QList<int>{} << int(Qt::Key_Space) << 0;
        QTest::newRow("control space") << QList<int>{0} << int(Qt::Key_Space) << int(Qt::ControlModifier);
        QTest::newRow("right arrow, nothing selected") << QList<int>{} << int(Qt::Key_Right) << 0;
        QTest::newRow("left arrow") << QList<int>{2} << int(Qt::Key_Left) << 0;
        QTest::newRow("backspace on two rows") << QList<int>{1, 2} << int(Qt::Key_Backspace) << 0;
        QTest::newRow("delete") << QList<int>{1} << int(Qt::Key_Delete) << 0;
        QTest::newRow("end") << QList<int>{0} << int(Qt::Key_End) << 0;
        QTest::newRow("control a") << QList<int>{0} << int(Qt::Key_A) << int(Qt::ControlModifier);
    }
    void keysLeaveTheSelection() {
        QFETCH(QList<int>, selected);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // The senders begin with b and v so that b, B, v and V would match rows by Qt's
        // type-ahead. For example, "b" from bob could move to bea, and "v" from victor to vera.
        liste({"inco", "inco", "connu", "spam/inco", "inco"}, {"bob", "anna", "bea", "victor", "vera"});
        // Each letter starts a search of its own, whatever the previous row typed.
        const int intervalle = QApplication::keyboardInputInterval();
        // 0 ms between keys makes each letter start a new type-ahead search. Without it, two
        // tests' keys could join into one search string.
        QApplication::setKeyboardInputInterval(0);
        // Puts back the platform's interval on every way out of the test, a failed compare
        // included.
        const auto remettre =
            qScopeGuard([intervalle] { QApplication::setKeyboardInputInterval(intervalle); });
        w().show(); // laid out, so that the click lands on its row
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        // The user's click on the sender: the current cell is in a text column, where type-ahead looks.
        const int first = selected.value(0, 0);
        const QRect r = w().ListBoxMessages->visualRect(w().State.Liste.index(first, ColDe));
        QTest::mouseClick(w().ListBoxMessages->viewport(), Qt::LeftButton, {}, r.center());
        // When more rows, or none, are wanted than the one clicked, the selection is replaced
        // without touching the current index the click set.
        if (selected != QList<int>{first}) {
            // Other rows selected as the user would, the current cell staying where the click put it.
            QItemSelection sel;
            for (int row : selected)
                sel.select(w().State.Liste.index(row, 0), w().State.Liste.index(row, kMessageColumns - 1));
            w().ListBoxMessages->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        }
        // The current cell must lie in the sender column for type-ahead to have text to match, or
        // the case would not test it.
        QCOMPARE(w().ListBoxMessages->currentIndex().column(), int(ColDe));
        const int current = w().ListBoxMessages->currentIndex().row();
        const QString shown = w().TxtAreaSource->toPlainText();
        modificateurs(Qt::KeyboardModifiers(modifiers));
        // Here the key event carries the modifiers too, so Qt's own key handling sees exactly what
        // the window's code sees.
        QTest::keyClick(w().ListBoxMessages, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The selection and the current row are unchanged after the key, whatever it was.
        QCOMPARE(w().State.Liste.selectedRows(), selected);
        QCOMPARE(w().ListBoxMessages->currentIndex().row(), current);
        // With one row, the source pane still shows the text it showed before the key. With
        // several rows, the pane's content is not compared.
        if (selected.size() == 1) QCOMPARE(w().TxtAreaSource->toPlainText(), shown);
    }

    void keysDuringARunBeep() {
        liste({"spam", "inco"});
        selectionner({1});
        // Acts as if a run were going on: marking keys must beep and change nothing.
        Fncts::DrapMenu = false;
        QTest::keyClick(w().ListBoxMessages, Qt::Key_Right);
        // Row 1 stays inco though Right marks spam when idle, as keysMark shows.
        QCOMPARE(decisions(), (QStringList{"spam", "inco"}));
        QCOMPARE(platform::takeBeepCount(), 1);
        // Empty list and idle again: Right with nothing to act on gives no beep.
        liste({});
        Fncts::DrapMenu = true;
        QTest::keyClick(w().ListBoxMessages, Qt::Key_Right);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    void arrowsShowTheRowTheListMovesTo_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shown");
        // The row reached is the one shown. Down from 1 shows 2. Up at the top and Down at the
        // bottom stay where they are.
        QTest::newRow("down from row 1") << QList<int>{1} << int(Qt::Key_Down) << 2;
        QTest::newRow("up from row 0") << QList<int>{0} << int(Qt::Key_Up) << 0;
        QTest::newRow("down on the last row") << QList<int>{5} << int(Qt::Key_Down) << 5;
        // With nothing selected, Down lands on the first row.
        QTest::newRow("none selected") << QList<int>{} << int(Qt::Key_Down) << 0;
        // Several rows: the list moves from its current row, and that row is the one shown.
        QTest::newRow("3..5 up") << QList<int>{3, 4, 5} << int(Qt::Key_Up) << 4;
        // selectionner makes the last row given the current one. {3, 4, 5} starts from 5, so Up
        // gives 4. {5, 4, 3} starts from 3, so Down gives 4.
        QTest::newRow("5..3 down") << QList<int>{5, 4, 3} << int(Qt::Key_Down) << 4;
    }
    void arrowsShowTheRowTheListMovesTo() {
        QFETCH(QList<int>, selected);
        QFETCH(int, key);
        QFETCH(int, shown);
        liste({"inco", "inco", "spam", "inco", "connu", "inco"});
        selectionner(selected);
        QTest::keyClick(w().ListBoxMessages, Qt::Key(key));
        const QList<int> now = w().State.Liste.selectedRows();
        // After the key, only the row moved to remains selected.
        QCOMPARE(now, QList<int>{shown});
        QVERIFY(
            w().TxtAreaSource->toPlainText().contains(QStringLiteral("Body of message %1").arg(shown + 1)));
        // The dot shows the decision of the row now displayed.
        QCOMPARE(w().State.PtitRond, w().State.Liste.record(shown)->Decision);
    }

    void clickShowsAndDoubleClickToggles() {
        // Row 1 is decision spam with test connu.
        liste({"inco", "spam/connu"});
        const QRect r = w().ListBoxMessages->visualRect(w().State.Liste.index(1, ColDe));
        QTest::mouseClick(w().ListBoxMessages->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w().State.Liste.selectedRows(), QList<int>{1});
        QVERIFY(w().TxtAreaSource->toPlainText().contains(QStringLiteral("Body of message 2")));
        // A single click shows the row and sets the dot to its decision.
        QCOMPARE(w().State.PtitRond, Verdict::Spam);
        // No event is still being handled once the click is done.
        QVERIFY(!m_app->DrapEventEnCours());
        QTest::mouseDClick(w().ListBoxMessages->viewport(), Qt::LeftButton, {}, r.center());
        // The double click toggles row 1: spam becomes connu, the same change space makes.
        QCOMPARE(decisions(), (QStringList{"inco", "connu"}));
        // During a run: a beep, and the list still selects the row.
        Fncts::DrapMenu = false;
        const QRect r0 = w().ListBoxMessages->visualRect(w().State.Liste.index(0, ColDe));
        QTest::mouseClick(w().ListBoxMessages->viewport(), Qt::LeftButton, {}, r0.center());
        // During a run the click beeps once but still selects and moves to row 0.
        QCOMPARE(platform::takeBeepCount(), 1);
        QCOMPARE(w().State.Liste.selectedRows(), QList<int>{0});
    }

    void headerSortsAndKeepsNoOrderDuringARun() {
        liste({"spam", "connu", "inco"});
        // A press on the dot column sorts by decision, ascending first: connu, inco, spam.
        w().ListBoxMessages_HeaderPressed(ColDot);
        QCOMPARE(decisions(), (QStringList{"connu", "inco", "spam"}));
        // A second press on the same column reverses the order.
        w().ListBoxMessages_HeaderPressed(ColDot);
        QCOMPARE(decisions(), (QStringList{"spam", "inco", "connu"}));
        Fncts::DrapMenu = false;
        w().ListBoxMessages_HeaderPressed(ColDot);
        // During a run, the press does not reverse again. The rows come back in the order liste
        // appended them, that is, No order.
        QCOMPARE(decisions(), (QStringList{"spam", "connu", "inco"}));
    }

    // The busy sort back to fetch order (as a purge starts) moves the header's mark to "No" ascending,
    // whether the rows move or already stood in that order.
    void busySortBackMarksNo_data() {
        QTest::addColumn<int>("colonne");
        // A sort by the dot column moves the rows. A sort by subject ("Subject 1", 2, 3) leaves
        // them in No order, so the busy sort has nothing to move.
        QTest::newRow("rows move") << int(ColDot);
        QTest::newRow("rows stay") << int(ColObjet);
    }
    void busySortBackMarksNo() {
        QFETCH(int, colonne);
        liste({"spam", "connu", "inco"});
        w().ListBoxMessages_HeaderPressed(colonne);
        QHeaderView* header = w().ListBoxMessages->header();
        // The user's press marks that column in the header.
        QCOMPARE(header->sortIndicatorSection(), colonne);
        Fncts::DrapMenu = false;
        w().State.TrierListe(ColNo, true);
        // During a run the rows are back in append order, spam, connu, inco.
        QCOMPARE(decisions(), (QStringList{"spam", "connu", "inco"}));
        QCOMPARE(header->sortIndicatorSection(), int(ColNo));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // Once idle, a press on "No" sorts it the other way, as after the user's own sort by it.
        Fncts::DrapMenu = true;
        // The header now marks No ascending, so the next press on No goes descending and reverses
        // the rows.
        w().ListBoxMessages_HeaderPressed(ColNo);
        QCOMPARE(decisions(), (QStringList{"inco", "connu", "spam"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // The fetch selects its last message, which the list showed as it came; the saved sort applied at the
    // fetch's end moves that row, and the list follows it there.
    void savedSortKeepsTheSelectedRowInSight_data() {
        QTest::addColumn<int>("colonne");
        QTest::addColumn<bool>("montant");
        QTest::newRow("De, ascending") << int(ColDe) << true;
        QTest::newRow("Objet, descending") << int(ColObjet) << false;
        QTest::newRow("No, descending") << int(ColNo) << false;
        QTest::newRow("No, ascending") << int(ColNo) << true;
    }
    void savedSortKeepsTheSelectedRowInSight() {
        QFETCH(int, colonne);
        QFETCH(bool, montant);
        // Enough rows to fill the list many times over, so a row left where the fetch put it would
        // be out of sight.
        constexpr int kMessages = 1200;
        w().show();
        // Puts back the fetch body and the saved sort on every way out, since the shared window
        // keeps them for later tests.
        const auto remettre = qScopeGuard([corps = w().Runs.RelMessTsCptes, col = w().State.LBmessSortCol,
                                           asc = w().State.LBmessSortDirAsc] {
            w().Runs.RelMessTsCptes = corps;
            w().State.LBmessSortCol = qint16(col);
            w().State.LBmessSortDirAsc = asc;
        });
        // The sort the window keeps between sessions, which the end of the fetch applies.
        w().State.LBmessSortCol = qint16(colonne);
        w().State.LBmessSortDirAsc = montant;
        // Replaces the real fetch with one that only lists rows, each brought into sight as it
        // comes. Once the loop ends, the last listed row, ID 1200, is in view.
        w().Runs.RelMessTsCptes = []() -> QCoro::Task<> {
            MainState& st = w().State;
            for (int id = 1; id <= kMessages; ++id) {
                MessageRecord r;
                r.CompteId = st.Comptes[0].Id;
                r.ID = id;
                r.De = QStringLiteral("sender%1@example.net").arg(id);
                r.Objet = QStringLiteral("Subject %1").arg(id);
                r.EmailPText = QStringLiteral("Body of message %1").arg(id);
                r.EmailDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
                st.Liste.append(r);
                // As the fetch does: the row just listed is brought into sight.
                w().ListBoxMessages->scrollTo(st.Liste.index(id - 1, ColNo),
                                              QAbstractItemView::EnsureVisible);
            }
            co_return;
        };
        // Starts a fetch of the included accounts. The second argument is the one automatic
        // fetches pass as true.
        w().BevBtnRelAct(WinMain::kRelComptesInclus, false);
        // The fetch is over once its button is off, its thread has stopped and its end timer is no
        // longer pending.
        QTRY_VERIFY(!w().State.BtnReleverMessOn && !w().ThreadRelMess.isRunning() &&
                    !w().TimerFinRelMess.isActive());
        QCOMPARE(w().State.NbTousMess(), kMessages);
        // The sort in force after the fetch is the saved one.
        QCOMPARE(w().State.ListSortCol, colonne);
        QCOMPARE(w().State.ListSortAsc, montant);

        const QList<int> choisies = w().State.Liste.selectedRows();
        QCOMPARE(choisies.size(), 1);
        // The one selected row is the last listed, ID 1200, wherever the sort put it.
        QCOMPARE(w().State.Liste.record(choisies[0])->ID, kMessages);
        const QRect ligne = w().ListBoxMessages->visualRect(w().State.Liste.index(choisies[0], ColNo));
        // The whole row lies inside the viewport. The message gives the row and its y position
        // when it does not.
        QVERIFY2(w().ListBoxMessages->viewport()->rect().contains(ligne),
                 qPrintable(QStringLiteral("row %1 at y %2").arg(choisies[0]).arg(ligne.y())));
    }

    // During a run the fields turned off take the platform's disabled colours, so they read as off;
    // enabled fields stay black on white.
    void fieldsOffDuringARunLookDisabled() {
        // Returns to idle and re-enables the buttons on every way out, so later tests do not start
        // in a run.
        auto relance = qScopeGuard([this] {
            Fncts::DrapMenu = true;
            m_app->EnableMenuBoutons();
        });
        Fncts::DrapMenu = false;
        // Recomputes which controls are on, now as in a run.
        m_app->EnableMenuBoutons();
        int eteints = 0;
        for (QLineEdit* e : w().findChildren<QLineEdit*>()) {
            // Unnamed line edits, such as those inside other widgets, and enabled ones are
            // skipped. Only the window's own fields turned off are checked.
            if (e->objectName().isEmpty() || e->isEnabled()) continue;
            ++eteints;
            const QPalette plateforme = QApplication::palette(e);
            // The disabled colours are the platform's own, taken for the same widget class.
            QCOMPARE(e->palette().color(QPalette::Disabled, QPalette::Text),
                     plateforme.color(QPalette::Disabled, QPalette::Text));
            QCOMPARE(e->palette().color(QPalette::Disabled, QPalette::Base),
                     plateforme.color(QPalette::Disabled, QPalette::Base));
            // The active look is fixed black text on white, whatever the platform draws.
            QCOMPARE(e->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
            QCOMPARE(e->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
        }
        // At least one field must be off during a run, or the loop would have checked nothing.
        QVERIFY(eteints > 0);
        // What is drawn differs from the enabled look as the platform's palette does.
        const QPalette plateforme = QApplication::palette(w().EditFieldNbLignCharg);
        // The check only means something when the platform's disabled colours differ from black on
        // white in text or background.
        QVERIFY(plateforme.color(QPalette::Disabled, QPalette::Text) != QColor(Qt::black) ||
                plateforme.color(QPalette::Disabled, QPalette::Base) != QColor(Qt::white));
    }

    // Numbers of five digits and sizes of seven, cut, read whole at the smallest and the largest text size,
    // and a sorted column's title keeps room for its sort mark.
    void numbersAndTitlesReadWhole_data() {
        QTest::addColumn<bool>("plusGrande");
        QTest::newRow("smallest size") << false;
        QTest::newRow("largest size") << true;
    }
    void numbersAndTitlesReadWhole() {
        QFETCH(bool, plusGrande);
        QComboBox* tailles = w().PopupTailleTextListes;
        const int avant = tailles->currentIndex();
        // Puts the list's text size back on every way out.
        const auto remettre = qScopeGuard([&] { tailles->setCurrentIndex(avant); });
        liste({"inco"});
        MessageRecord r = *w().State.Liste.record(0);
        // Five digits, the widest number the test expects the column to hold.
        r.ID = 99999;
        // The pair {1050217, true} is what the list shows as ">1 050 217", checked below.
        r.EmailTaille = {1050217, true};
        w().State.Liste.append(r);
        // Index 0 is the smallest size in the popup and the last index the largest.
        tailles->setCurrentIndex(plusGrande ? tailles->count() - 1 : 0);
        QTreeView* vue = w().ListBoxMessages;
        QHeaderView* entete = vue->header();
        const QFontMetrics fm(vue->font());
        // The item view's text margin, each side.
        const int marge = vue->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vue) + 1;
        const QList<std::pair<int, QString>> cellules{{ColNo, QStringLiteral("12345")},
                                                      {ColID, w().State.Liste.cell(1, ColID)},
                                                      {ColTaille, w().State.Liste.cell(1, ColTaille)}};
        for (const auto& [colonne, texte] : cellules) {
            // Room for the text: the column's width minus the margin on each side.
            const int place = entete->sectionSize(colonne) - 2 * marge;
            QVERIFY2(fm.horizontalAdvance(texte) <= place, qPrintable(texte));
            // elidedText returns the text unchanged only when it fits in the room, so no "…" means
            // the number reads whole.
            QCOMPARE(fm.elidedText(texte, Qt::ElideRight, place), texte);
        }
        QCOMPARE(w().State.Liste.cell(1, ColID), QStringLiteral("99999"));
        QCOMPARE(w().State.Liste.cell(1, ColTaille), QStringLiteral(">1 050 217"));
        // Shows the sort mark on the No column, so the titles must now leave room for it.
        w().ListBoxMessages_HeaderPressed(ColNo);
        QVERIFY(entete->isSortIndicatorShown());
        for (const int colonne : {int(ColDot), int(ColNo), int(ColID)})
            QVERIFY2(entete->sectionSize(colonne) >= entete->sectionSizeHint(colonne),
                     qPrintable(Localisation::ColumnTitles().value(colonne)));
        // Sorts back to No ascending, the order init() sets, since the guard restores only the
        // text size.
        w().State.TrierListe(ColNo, true);
    }

    // --- marking buttons ---

    // The dot is asked to repaint at once, not only by the timer a moment later: without the first
    // request it would show the old colour until then.
    void dotRepaintsAtOnce() {
        int peintures = 0;
        // The dot's drawing function is wrapped, so each drawing is counted and still made.
        const auto peindre = w().CanvPtitRond->Peindre;
        w().CanvPtitRond->Peindre = [&](QPainter& painter) {
            ++peintures;
            peindre(painter);
        };
        // Put back on every way out: the counter dies with this test.
        const auto remettre = qScopeGuard([&] {
            w().CanvPtitRond->Peindre = peindre;
            w().State.PtitRond = Verdict::Inco;
        });
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        // Waits for the first drawing after the window is shown.
        QTRY_VERIFY(peintures > 0);
        // The pause lets drawings still pending from showing go through before counting starts.
        test::laisserPasser(50);
        peintures = 0;
        test::laisserPasser(50);
        // Any count after this point comes from the change below.
        QCOMPARE(peintures, 0); // nothing else repaints it meanwhile
        w().State.PtitRond = Verdict::Spam;
        // Asks for a repaint of the dot with its new verdict.
        w().RefreshPtitRond();
        // Stopping the timer leaves only the request made at once. Without it, the count could
        // pass through the timer alone.
        w().TimerPtitRond.stop(); // leaves the request made at once
        QTRY_VERIFY(peintures >= 1);
    }

    // Rows listed one per turn of the event loop, as a fetch lists them and brings each into sight: the
    // list is not drawn again for every row, and once they stop it shows them all.
    void listingRowsDoesNotRepaintPerRow() {
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        QTest::qWait(50);
        QWidget* viewport = w().ListBoxMessages->viewport();
        // Counts the list viewport's paint events for the rest of the test.
        const CompteurPeintures compteur(viewport);
        constexpr int kLignes = 150;
        QElapsedTimer duree;
        duree.start();
        for (int i = 0; i < kLignes; ++i) {
            MessageRecord r;
            r.CompteId = w().State.Comptes[0].Id;
            r.ID = i + 1;
            r.De = QStringLiteral("sender%1@example.net").arg(i);
            r.Objet = QStringLiteral("Subject %1").arg(i);
            r.EmailDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
            // Lists the record as the fetch does and gets back the row it went to, which may
            // differ from i once a sort applies.
            const int row = fetch::ListerMessage(w().State, r, filter::Vue::Aucune, false);
            w().ListBoxMessages->scrollTo(w().State.Liste.index(row, ColNo),
                                          QAbstractItemView::EnsureVisible);
            // One turn of the event loop per row, as a fetch that lists a row at a time gives.
            QCoreApplication::processEvents();
        }
        const qint64 ms = duree.elapsed();
        const int pendant = compteur.peintures;
        // At most one drawing per pause, whatever the speed of this machine, and a few to spare.
        const qint64 borne = ms / mainwin::ListeMessagesVue::kPauseDessin + 3;
        QVERIFY2(
            pendant <= borne,
            qPrintable(QStringLiteral("%1 drawings for %2 rows in %3 ms").arg(pendant).arg(kLignes).arg(ms)));
        // A drawing still follows once the rows stop, so the pause delays drawings and never drops
        // them.
        QTRY_VERIFY(compteur.peintures > pendant);
        // Updates are on again once listing is over.
        QTRY_VERIFY(viewport->updatesEnabled());
        // The last row is in sight, drawn.
        const QRect last = w().ListBoxMessages->visualRect(w().State.Liste.index(kLignes - 1, ColNo));
        QVERIFY(viewport->rect().intersects(last));
        // Empties the list so the next test's window starts with none.
        liste({});
    }

    void markingButtons() {
        liste({"inco/inco", "connu/connu", "inco/spam"});
        // Shift makes the marking buttons act on every row, as it does for the keys.
        modificateurs(Qt::ShiftModifier);
        // Marks every row spam. The source pane then shows nothing, and the dot goes back to Inco.
        w().PushButtTouchFd->click();
        QCOMPARE(decisions(), (QStringList{"spam", "spam", "spam"}));
        QVERIFY(w().TxtAreaSource->toPlainText().isEmpty());
        QCOMPARE(w().State.PtitRond, Verdict::Inco);
        // With spam rows present, Purger turns on.
        QVERIFY(w().PushButtPurger->isEnabled());
        modificateurs(Qt::NoModifier);
        selectionner({2});
        // Row 2 is spam with test spam. This button gives inco, like the left arrow, whose rule
        // gives connu only for test connu.
        w().PushButtTouchFg->click();
        QCOMPARE(decisions(), (QStringList{"spam", "spam", "inco"}));
        // Nothing selected: every button beeps and nothing changes.
        selectionner({});
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                 w().PushButtTouchV, w().PushButtTouchB, w().PushButtTouchFg, w().PushButtTouchFd})
            b->click();
        w().BevButtTouchEsp->click();
        QCOMPARE(platform::takeBeepCount(), 5);
        QCOMPARE(decisions(), (QStringList{"spam", "spam", "inco"}));
        // The space button takes one row only.
        selectionner({0, 1});
        w().BevButtTouchEsp->click();
        QCOMPARE(platform::takeBeepCount(), 1);
        selectionner({0});
        // On one row the space button acts: row 0 goes from spam to inco.
        w().BevButtTouchEsp->click();
        QCOMPARE(decisions(), (QStringList{"inco", "spam", "inco"}));
    }

    void wholeListButtons() {
        liste({"inco/spam", "inco/inco", "spam/connu"});
        // Let through all: rows become inco, except where the test says connu. The rows inco/spam
        // and inco/inco give inco; spam/connu gives connu.
        w().PushButtTtPasser->click();
        QCOMPARE(decisions(), (QStringList{"inco", "inco", "connu"}));
        // Block the unknown: every inco becomes spam, and connu stays.
        w().PushButtBloquerInc->click();
        QCOMPARE(decisions(), (QStringList{"spam", "spam", "connu"}));
        // Back to the test for every row: spam, inco, connu.
        w().PushButtVerifListe->click();
        QCOMPARE(decisions(), (QStringList{"spam", "inco", "connu"}));
        // Block all: every row spam, connu included.
        w().PushButtTtBloquer->click();
        QCOMPARE(decisions(), (QStringList{"spam", "spam", "spam"}));
        // With no rows left, the block-all button turns off.
        liste({});
        QVERIFY(!w().PushButtTtBloquer->isEnabled());
    }

    // --- word lists ---

    void wordListEditors() {
        w().TabPanelMessFiltr->setSelectedPanelIndex(1);
        // The block words are saved and put back at the end, since the shared window keeps them.
        const QStringList saved = w().State.MotsBloquer;
        w().State.MotsBloquer = {QStringLiteral("pill"), QStringLiteral("cheap")};
        w().AfficherMots();
        QCOMPARE(w().ListBoxMotsBloquer->count(), 2);
        w().EditFieldBloquer->setText(QStringLiteral("Cheap Pill"));
        // The entered text is stored in lower case and added at the end: "Cheap Pill" becomes
        // "cheap pill".
        w().PushButtBloquerPlus->click();
        QCOMPARE(w().State.MotsBloquer, (QStringList{"pill", "cheap", "cheap pill"}));
        // After the add, three rows are selected, all three words here. The entry field is emptied
        // for the next word.
        QCOMPARE(w().ListBoxMotsBloquer->selectedItems().size(), 3);
        QVERIFY(w().EditFieldBloquer->text().isEmpty());
        // Refused: a blank word and a word already there.
        for (const QString& word : {QStringLiteral("   "), QStringLiteral("PILL")}) {
            w().EditFieldBloquer->setText(word);
            w().PushButtBloquerPlus->click();
            QCOMPARE(platform::takeBeepCount(), 1);
            QCOMPARE(w().State.MotsBloquer.size(), 3);
        }
        // A word selected in the source view.
        w().EditFieldBloquer->clear();
        w().TxtAreaSource->setPlainText(QStringLiteral("buy VIAGRA now"));
        QTextCursor c = w().TxtAreaSource->textCursor();
        // Characters 4 to 10 of "buy VIAGRA now" select "VIAGRA", which the + button takes when
        // the field is empty.
        c.setPosition(4);
        c.setPosition(10, QTextCursor::KeepAnchor);
        w().TxtAreaSource->setTextCursor(c);
        w().PushButtBloquerPlus->click();
        // The selection is stored in lower case and then dropped from the source view.
        QCOMPARE(w().State.MotsBloquer.last(), QStringLiteral("viagra"));
        QVERIFY(!w().TxtAreaSource->textCursor().hasSelection());
        // "-" removes the selected rows.
        w().ListBoxMotsBloquer->clearSelection();
        w().ListBoxMotsBloquer->item(0)->setSelected(true);
        // Removes "pill", the selected row 0. The row that takes its place, "cheap", is then
        // selected.
        w().PushButtBloquerMoins->click();
        QCOMPARE(w().State.MotsBloquer, (QStringList{"cheap", "cheap pill", "viagra"}));
        QVERIFY(w().ListBoxMotsBloquer->item(0)->isSelected());
        // A click copies the word; an arrow key copies the neighbour.
        const QRect r = w().ListBoxMotsBloquer->visualItemRect(w().ListBoxMotsBloquer->item(1));
        // A click on the row "cheap pill" copies it to the entry field.
        QTest::mouseClick(w().ListBoxMotsBloquer->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(w().EditFieldBloquer->text(), QStringLiteral("cheap pill"));
        // Down moves to the next row, "viagra", and copies it.
        QTest::keyClick(w().ListBoxMotsBloquer, Qt::Key_Down);
        QCOMPARE(w().EditFieldBloquer->text(), QStringLiteral("viagra"));
        // The entry field's focus clears the list's selection.
        w().activateWindow();
        w().EditFieldBloquer->setFocus();
        QCoreApplication::processEvents();
        // The selection is cleared when the field does get the focus. Where the window cannot take
        // the focus, the check passes without it.
        QVERIFY(w().ListBoxMotsBloquer->selectedItems().isEmpty() || !w().EditFieldBloquer->hasFocus());
        w().State.MotsBloquer = saved;
        w().AfficherMots();
    }

    // The re-test after an edit disables the editors for a moment; the focus must come back to the entry
    // field, with the rows the edit selected, so that the next word typed goes in.
    void wordEditKeepsTheFocus() {
        liste({"inco/inco"});
        w().TabPanelMessFiltr->setSelectedPanelIndex(1);
        const QStringList saved = w().State.MotsBloquer;
        // Two words, so the one typed next becomes row 2.
        w().State.MotsBloquer = {QStringLiteral("pill"), QStringLiteral("money")};
        w().AfficherMots();
        w().EditFieldBloquer->clear();
        w().show();
        w().activateWindow();
        // The keys below go to the focus widget, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        w().EditFieldBloquer->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w().EditFieldBloquer);
        // Typed into whatever has the focus, which must be the entry field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cheap pill"));
        QTest::mouseClick(w().PushButtBloquerPlus, Qt::LeftButton);
        QCOMPARE(w().State.MotsBloquer, (QStringList{"pill", "money", "cheap pill"}));
        // After the add, the focus is back in the entry field.
        QCOMPARE(QApplication::focusWidget(), w().EditFieldBloquer);
        // Two rows are selected after adding "cheap pill" to "pill" and "money".
        QCOMPARE(w().ListBoxMotsBloquer->selectedItems().size(), 2);
        // The program path field holds no selected text.
        QVERIFY(!w().EditFieldLapp->hasSelectedText());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("free"));
        // The next word goes into the field, which the add had emptied.
        QCOMPARE(w().EditFieldBloquer->text(), QStringLiteral("free"));
        // "-": the row after the removed one stays selected, the focus stays in the field.
        w().ListBoxMotsBloquer->clearSelection();
        w().ListBoxMotsBloquer->item(0)->setSelected(true);
        // Removes "pill". The row after it, "money", now row 0, is the one selected.
        QTest::mouseClick(w().PushButtBloquerMoins, Qt::LeftButton);
        QCOMPARE(w().State.MotsBloquer, (QStringList{"money", "cheap pill"}));
        QCOMPARE(QApplication::focusWidget(), w().EditFieldBloquer);
        QCOMPARE(w().ListBoxMotsBloquer->selectedItems().size(), 1);
        QVERIFY(w().ListBoxMotsBloquer->item(0)->isSelected());
        w().EditFieldBloquer->clear();
        w().State.MotsBloquer = saved;
        w().AfficherMots();
    }

    void wordChangeRetestsTheList() {
        liste({"inco/inco"});
        const QStringList saved = w().State.MotsBloquer;
        const QStringList savedPass = w().State.MotsPasser;
        // With no pass words, a block word alone decides the test.
        w().State.MotsPasser.clear();
        w().AfficherMots();
        w().EditFieldBloquer->setText(QStringLiteral("message 1"));
        // "message 1" is in row 0's body, "Body of message 1", so the re-test marks it spam.
        w().PushButtBloquerPlus->click();
        QCOMPARE(TexteVerdict(w().State.Liste.record(0)->Test), QStringLiteral("spam"));
        // The re-test leaves the program idle again.
        QVERIFY(Fncts::DrapMenu);
        w().State.MotsBloquer = saved;
        w().State.MotsPasser = savedPass;
        w().AfficherMots();
    }

    // --- source view ---

    void linksFromTheSourceView() {
        w().TxtAreaSource->setPlainText(
            QStringLiteral("see https://example.org/a?b=1 or write bob@example.com"));
        // Position 10 lies in the address and 48 in the mail address. Position 0 lies in "see",
        // which is no link: it beeps and opens nothing.
        w().SuivreLien(w().TxtAreaSource->toPlainText(), 10);
        w().SuivreLien(w().TxtAreaSource->toPlainText(), 48);
        w().SuivreLien(w().TxtAreaSource->toPlainText(), 0);
        const QList<QUrl> opened = platform::Desktop::takeOpened();
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0], QUrl(QStringLiteral("https://example.org/a?b=1")));
        // The mail address opens as a mailto link with the address as its path.
        QCOMPARE(opened[1].scheme(), QStringLiteral("mailto"));
        QCOMPARE(opened[1].path(), QStringLiteral("bob@example.com"));
        QCOMPARE(platform::takeBeepCount(), 1);
        // Through a press in the view: the word under the point of the last press.
        QTextCursor at(w().TxtAreaSource->document());
        // Position 12 lies inside the address.
        at.setPosition(12);
        const QPoint p = w().TxtAreaSource->cursorRect(at).center();
        // A right-button press in the view records where it happened.
        QTest::mousePress(w().TxtAreaSource->viewport(), Qt::RightButton, {}, p);
        QTest::mouseRelease(w().TxtAreaSource->viewport(), Qt::RightButton, {}, p);
        // The press point is kept in ClicX and ClicY for the later follow.
        QCOMPARE(QPoint(w().ClicX, w().ClicY), p);
        // Follows the link under the last press point: the address at position 12.
        w().TxtAreaSource_SuivreLienAuClic();
        QCOMPARE(platform::Desktop::takeOpened(),
                 QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=1"))});
    }

    void displayIsPlainWithColouredMarks() {
        liste({"spam/spam"});
        const QStringList saved = w().State.MotsBloquer;
        // "message" is in the row's body, "Body of message 1", so the shown text has a block word
        // to colour.
        w().State.MotsBloquer = {QStringLiteral("message")};
        w().State.Liste.setSelected(0, true);
        w().State.Liste.clear();
        liste({"spam/spam"});
        w().State.MotsPasser.clear();
        // Shows row 0 in the source pane, with its marks.
        w().ClicMessage(0, false, false);
        const QString text = w().TxtAreaSource->toPlainText();
        const int at = int(text.indexOf(QStringLiteral("message")));
        // The word is found somewhere after the start of the shown text.
        QVERIFY(at > 0);
        QTextCursor c(w().TxtAreaSource->document());
        // A cursor's character format is that of the character before its position, so at+1 reads
        // the word's first letter.
        c.setPosition(at + 1);
        // Block words are drawn in pure red.
        QCOMPARE(c.charFormat().foreground().color(), QColor(0xFF, 0, 0));
        // HTML in a message stays text.
        w().State.TxtAreaSource = QStringLiteral("<b>bold</b><img src=\"http://x/y.png\">");
        w().State.SourceMarks.clear();
        w().SourceChanged();
        // The pane shows the markup characters as they are, not rendered.
        QCOMPARE(w().TxtAreaSource->toPlainText(), w().State.TxtAreaSource);
        w().State.MotsBloquer = saved;
    }

    // A stranger's text megabytes long: the spam test reads the whole record (a block word at its very
    // end is found), while the source view holds a bounded text, its cuts marked, and the colours still
    // fall on the words they belong to, after a cut line too; a word cut away is not drawn.
    void hostileTextsBoundedInTheSourceView_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("body");
        using test::repeat;
        const QString end = QStringLiteral(" viagra");
        const QString body = QStringLiteral("Bonjour,\nune promo pour vous");
        QTest::newRow("2 MB subject on one line")
            << repeat(QStringLiteral("Offre speciale "), 2 << 20) + end << QString() << body;
        QTest::newRow("subject folded on 300,000 lines")
            << QStringLiteral("promo") + repeat(QStringLiteral("\r\n pli"), 300000 * 5) + end << QString()
            << QStringLiteral("Bonjour");
        QTest::newRow("3 MB sender name")
            << QStringLiteral("Bonjour")
            << QLatin1Char('"') + repeat(QStringLiteral("Banque "), 3 << 20) + end << body;
        QTest::newRow("body with one 1 MB line")
            << QStringLiteral("Bonjour") << QString()
            << QStringLiteral("promo ") + repeat(QStringLiteral("0123456789"), 1 << 20) + end;
        QTest::newRow("combining marks")
            << u"e"_qs + QString(1 << 20, QChar(0x0301)) + end << QString() << body;
        // 3 << 20 letters with no space for a line break to fall on.
        QTest::newRow("run without a blank") << QString(3 << 20, u'a') + end << QString() << body;
    }
    void hostileTextsBoundedInTheSourceView() {
        QFETCH(QString, subject);
        QFETCH(QString, sender);
        QFETCH(QString, body);
        const QStringList savedBlock = w().State.MotsBloquer;
        const QStringList savedPass = w().State.MotsPasser;
        // Puts back the word lists and empties the list on every way out, since these records are
        // huge.
        const auto restore = qScopeGuard([&] {
            w().State.MotsBloquer = savedBlock;
            w().State.MotsPasser = savedPass;
            w().State.Liste.clear();
        });
        // "viagra" lies at the end of each text, "promo" near its start.
        w().State.MotsBloquer = {QStringLiteral("viagra"), QStringLiteral("promo")};
        w().State.MotsPasser.clear();
        liste({"inco"});
        QVERIFY(w().State.Liste.record(0) != nullptr);
        // A copy of the row liste built, with the account and address filled, so only the three
        // texts change.
        MessageRecord r = *w().State.Liste.record(0);
        r.Objet = subject;
        if (!sender.isEmpty()) r.De = sender;
        r.EmailPText = body;
        w().State.Liste.clear();
        w().State.Liste.append(r);

        // The spam test reads the whole record, so the block words are found and the verdict is
        // Spam.
        QCOMPARE(filter::isSpam(w().State, 0, filter::Vue::Resume, false), std::optional(Verdict::Spam));
        // The record keeps the subject at full length. Only what is shown is cut.
        QCOMPARE(w().State.Liste.record(0)->Objet.size(), subject.size());

        const QString shown = w().TxtAreaSource->toPlainText();
        // The shown text is bounded by the source and line limits, plus one character.
        QVERIFY2(shown.size() <= Fncts::kBorneSource + Fncts::kBorneLignes + 1,
                 qPrintable(QString::number(shown.size())));
        for (const QStringView line : QStringView(shown).split(QLatin1Char('\n')))
            QVERIFY(line.size() <= Fncts::kBorneLigne + 1);
        // The cut mark is present, after at least one character.
        const qsizetype mark = shown.indexOf(Fncts::kMarqueCoupe);
        QVERIFY(mark > 0);
        // The word at the end was cut away: never shown, never drawn on the mark.
        QVERIFY(!shown.contains(QStringLiteral("viagra")));
        QTextCursor c(w().TxtAreaSource->document());
        c.setPosition(int(mark) + 1);
        // The first character of the mark is not drawn red.
        QVERIFY(c.charFormat().foreground().color() != QColor(0xFF, 0, 0));
        // The word kept is red, on its own letters only.
        const int at = int(shown.indexOf(QStringLiteral("promo")));
        QVERIFY(at >= 0);
        // Checks the character before the word, its five letters, and the character after. Only
        // the five letters may be red.
        for (int i = std::max(0, at - 1); i <= at + 5; ++i) {
            if (shown[i] == QLatin1Char('\n')) continue; // a line's start gives its first letter's format
            c.setPosition(i + 1);                        // the format of the character before the position
            const bool red = c.charFormat().foreground().color() == QColor(0xFF, 0, 0);
            QVERIFY2(red == (i >= at && i < at + 5), qPrintable(QString::number(i - at)));
        }
    }

    // The caret left after a coloured letter (the last mark at a line's start) gives its colour to the
    // next text shown, unless the pane forgets it.
    void colourNotCarriedToTheNextText() {
        const QStringList saved = w().State.MotsBloquer;
        w().State.MotsBloquer = {QStringLiteral("promo")};
        w().State.TxtAreaSource = QStringLiteral("Objet : x\npromo du jour");
        // One block mark at offset 10, length 5: "Objet : x\n" is 10 characters, so it covers
        // "promo".
        w().State.SourceMarks = {{10, 5, MainState::Mark::Genre::Bloquer}};
        // The caret is left at 10, the mark's start, at the beginning of a line.
        w().State.SourceCurseur = 10;
        w().SourceChanged();
        QTextCursor c(w().TxtAreaSource->document());
        c.setPosition(11);
        // Position 11 reads the format of offset 10, the 'p', which is red.
        QCOMPARE(c.charFormat().foreground().color(), QColor(0xFF, 0, 0));
        w().State.TxtAreaSource = QStringLiteral("Bonjour");
        w().State.SourceMarks.clear();
        w().State.SourceCurseur = 0;
        // New text with no marks.
        w().SourceChanged();
        c = QTextCursor(w().TxtAreaSource->document());
        c.setPosition(3);
        // The first letters of the new text are not red, though the caret had stood on red.
        QVERIFY(c.charFormat().foreground().color() != QColor(0xFF, 0, 0));
        w().State.MotsBloquer = saved;
    }

    // --- options ---

    void automaticPeriod_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("beeps");
        // An empty or zero period is refused. The field goes back to "5", five minutes, with one
        // beep.
        QTest::newRow("empty") << ""
                               << "5" << 300000 << 1;
        QTest::newRow("zero") << "0"
                              << "5" << 300000 << 1;
        QTest::newRow("one") << "1"
                             << "1" << 60000 << 0;
        // 999 minutes is 59,940,000 ms.
        QTest::newRow("999") << "999"
                             << "999" << 999 * 60000 << 0;
    }
    void automaticPeriod() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, period);
        QFETCH(int, beeps);
        // Each case starts from "5", and the beep count is emptied after it, so only the typed
        // value's beeps are counted.
        w().EdFieldAutoRelDelai->setText(QStringLiteral("5"));
        platform::takeBeepCount();
        w().EdFieldAutoRelDelai->setText(typed);
        // A refused entry is replaced in the field, so the text shown can differ from the text
        // typed.
        QCOMPARE(w().EdFieldAutoRelDelai->text(), shown);
        // The timer's period is the shown number of minutes times 60000 ms.
        QCOMPARE(w().TimerRelAuto.interval(), period);
        QCOMPARE(platform::takeBeepCount(), beeps);
    }

    void automaticFetchOnAndOff() {
        w().EdFieldAutoRelDelai->setText(QStringLiteral("10"));
        w().CheckBoxAutoRel->setChecked(true);
        // Ticking automatic fetch starts the timer and turns on the automatic purge box.
        QVERIFY(w().TimerRelAuto.isActive());
        QVERIFY(w().CheckBoxAutoPurg->isEnabled());
        // While idle, the status line gives the time of the next fetch.
        QVERIFY(w().Infos->text().startsWith(QStringLiteral("Déconnecté - Prochain relevé à ")));
        w().CheckBoxAutoPurg->setChecked(true);
        w().CheckBoxAutoRel->setChecked(false);
        QVERIFY(!w().TimerRelAuto.isActive());
        // Unticking automatic fetch turns the purge box off but keeps its tick.
        QVERIFY(!w().CheckBoxAutoPurg->isEnabled());
        QVERIFY(w().CheckBoxAutoPurg->isChecked());
        QCOMPARE(w().Infos->text(), QStringLiteral("Déconnecté"));
        w().CheckBoxAutoPurg->setChecked(false);
        // A tick while idle fetches the included accounts, marked automatic.
        QSignalSpy spy(&w(), &WinMain::ReleveDemande);
        w().TimerRelAuto_Action();
        // One request, with the arguments 0 and true.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0], (QList<QVariant>{0, true}));
        // With no fetch body yet, the fetch it started ends at once.
        QTRY_VERIFY(!w().State.BtnReleverMessOn && !w().ThreadRelMess.isRunning() &&
                    !w().TimerFinRelMess.isActive());
    }

    // At the smallest comfortable size the status line is about a third of the design's: the end of an
    // automatic run still shows the whole time of the next fetch, the line being cut in its middle, and
    // the help tag holds the whole line.
    void statusLineKeepsTheNextFetchTime_data() {
        // Each named account adds a failure with a long server reply to the automatic run.
        QTest::addColumn<QStringList>("erreurs"); // accounts whose fetch failed
        QTest::addColumn<QString>("nonConfirmees");
        QTest::addColumn<QString>("nonInscrit");
        const QString longNom = QStringLiteral("jean-baptiste.delacroix-montfort@messagerie.example.org");
        QTest::newRow("nothing to say") << QStringList() << QString() << QString();
        QTest::newRow("a server error") << QStringList{"Guard"} << QString() << QString();
        QTest::newRow("a server error, a long name") << QStringList{longNom} << QString() << QString();
        QTest::newRow("three accounts in error")
            << QStringList{"Guard", "Tour", "Porte"} << QString() << QString();
        QTest::newRow("unconfirmed deletions") << QStringList() << "Guard" << QString();
        QTest::newRow("unconfirmed deletions, a long name") << QStringList() << longNom << QString();
        QTest::newRow("history not written") << QStringList() << QString() << "Guard";
        QTest::newRow("all at once") << QStringList{"Guard"} << longNom << "Tour";
    }
    void statusLineKeepsTheNextFetchTime() {
        QFETCH(QStringList, erreurs);
        QFETCH(QString, nonConfirmees);
        QFETCH(QString, nonInscrit);
        contenu(QSize(700, 600));
        w().show();
        // At 700 × 600 the status line is 325 wide, against 425 at the design size.
        QCOMPARE(enFenetre(w().Infos), QRect(76, 572, 325, 20));
        w().EdFieldAutoRelDelai->setText(QStringLiteral("10"));
        w().CheckBoxAutoRel->setChecked(true);
        // Puts back the fetch body and unticks automatic fetch on every way out.
        const auto remettre = qScopeGuard([corps = w().Runs.RelMessTsCptes] {
            w().Runs.RelMessTsCptes = corps;
            w().CheckBoxAutoRel->setChecked(false);
        });
        // The run's lists of unconfirmed deletions and unwritten history name one account each.
        if (!nonConfirmees.isEmpty()) w().Runs.SuppNonConfirmees = {nonConfirmees};
        if (!nonInscrit.isEmpty()) w().Runs.HistNonInscrit = {nonInscrit};
        QStringList raisons;
        // A fetch body that only records a short and a full failure text per account. The full
        // text keeps its 150-letter reply.
        w().Runs.RelMessTsCptes = [&erreurs, &raisons]() -> QCoro::Task<> {
            for (const QString& compte : erreurs) {
                const QString court = Localisation::StatusError(5, compte);
                raisons << court + QStringLiteral(" : -ERR ") + QString(150, QLatin1Char('x'));
                w().Runs.ErreursAuto.append({.court = court, .complet = raisons.constLast()});
            }
            co_return;
        };
        // The true argument runs the fetch as the timer's automatic run does, so its end shows the
        // next fetch time.
        w().BevBtnRelAct(WinMain::kRelComptesInclus, true);
        QTRY_VERIFY(!w().State.BtnReleverMessOn && !w().ThreadRelMess.isRunning() &&
                    !w().TimerFinRelMess.isActive());

        // The time as the line gives it (its seconds may have turned since).
        const QString ligne = w().Infos->text();
        const QString avant = Localisation::Txt_TiretEsp() + Localisation::Txt_Prochain_releve_a();
        // From the last "- Prochain relevé à " to the end: the time part of the line.
        const QString heure = ligne.mid(ligne.lastIndexOf(avant));
        // Its length is the prefix plus the formatted date, even if the seconds changed since.
        QCOMPARE(heure.size(), avant.size() + w().RetDateRelev().size());
        for (const QString& nom : {nonConfirmees, nonInscrit})
            if (!nom.isEmpty()) QVERIFY2(ligne.contains(nom), qPrintable(ligne));

        // What the line shows: within its width, the time whole at its end, its first words at its start.
        const QString vu = w().Infos->TexteAffiche();
        const QFontMetrics fm = w().Infos->fontMetrics();
        // What is drawn fits the line's content width.
        QVERIFY2(fm.horizontalAdvance(vu) <= w().Infos->contentsRect().width(), qPrintable(vu));
        QVERIFY2(vu.endsWith(heure), qPrintable(vu));
        QVERIFY2(vu.startsWith(ligne.left(4)), qPrintable(vu));
        // A line that fits is shown whole. One too long is cut in its middle with an ellipsis,
        // U+2026.
        if (fm.horizontalAdvance(ligne) <= w().Infos->contentsRect().width())
            QCOMPARE(vu, ligne);
        else
            QVERIFY2(vu.contains(QChar(0x2026)), qPrintable(vu));

        // The help tag: the whole line, then each failure's whole reason.
        QStringList aide{ligne};
        aide << raisons;
        // The help tag is the full line, then each failure's full reason, one per line.
        QCOMPARE(w().Infos->toolTip(), aide.join(QLatin1Char('\n')));
    }

    void recipientOptionRetests() {
        // Fills the list with one row and re-enables the buttons for it, before the row is
        // replaced by one with another recipient.
        liste({"inco/inco"});
        w().State.Liste.clear();
        MessageRecord r;
        r.CompteId = w().State.Comptes[0].Id;
        // The record's recipient is an address other than the account's.
        r.EmailDestA = QStringLiteral("somebody-else@example.org");
        r.EmailPText = QStringLiteral("hello");
        w().State.Liste.append(r);
        w().CheckBoxVerifDest->setChecked(false);
        // With the recipient check off, the record tests inco.
        QCOMPARE(TexteVerdict(w().State.Liste.record(0)->Test), QStringLiteral("inco"));
        w().CheckBoxVerifDest->setChecked(true);
        // Ticking the box re-tests the list: the other recipient gives spam.
        QCOMPARE(TexteVerdict(w().State.Liste.record(0)->Test), QStringLiteral("spam"));
        // The dot stays Inco, since no row is shown.
        QCOMPARE(w().State.PtitRond, Verdict::Inco);
    }

    void chosenProgramIsStartedWithoutShell() {
        QTemporaryDir dir;
        // A file name with characters a shell would act on.
        const QString script = dir.filePath(QStringLiteral("mail; rm -rf ~"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // Cancelled: nothing changes.
        w().CheckBoxLappApPurge->setChecked(false);
        // An empty answer acts as cancelling the chooser.
        platform::Dialogs::queueFile(QString());
        w().PushButtSelLapp->click();
        QVERIFY(!w().CheckBoxLappApPurge->isChecked());
        // Chosen: stored, shown, and the launch box ticked.
        platform::Dialogs::queueFile(script);
        w().PushButtSelLapp->click();
        // The setting holds the chosen path as FaireMailAppPath stores it. The field shows the
        // setting.
        QCOMPARE(m_app->Settings.MailAppPath, m_app->FaireMailAppPath(script));
        QCOMPARE(w().EditFieldLapp->text(), m_app->Settings.MailAppPath);
        QVERIFY(w().CheckBoxLappApPurge->isChecked());
        platform::Dialogs::takeRecords();
        // Not executable: nothing is started.
        QVERIFY(!w().LancerMailApp());
        QVERIFY(platform::Desktop::takeStarted().isEmpty());
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        QVERIFY(w().LancerMailApp());
        // The path itself, as one argument-free program: its characters mean nothing to a shell.
        QCOMPARE(platform::Desktop::takeStarted(),
                 QList<QStringList>{QStringList{QFileInfo(script).canonicalFilePath()}});
        // A saved ":Mail.app" path makes the launch return false.
        m_app->Settings.MailAppPath = QStringLiteral(":Mail.app");
        QVERIFY(!w().LancerMailApp());
        // Unticked so that later tests do not launch a program.
        w().CheckBoxLappApPurge->setChecked(false);
    }

    // The chooser opens where the desktop keeps its applications and lists what can be started here:
    // folders, program files and desktop entries.
    void chooserListsProgramsAndDesktopEntries() {
        platform::Dialogs::queueFile(QString());
        w().PushButtSelLapp->click();
        // The cancelled chooser is recorded with its settings.
        const QList<platform::Dialogs::Record> records = platform::Dialogs::takeRecords();
        QCOMPARE(records.size(), 1);
        platform::FileDialog chooser = records[0].file;
        QCOMPARE(chooser.startFolder, QStringLiteral("/usr/share/applications"));
        // The programmes flag is on, so the chooser filters for what can be started.
        QVERIFY(chooser.programmes);

        QTemporaryDir dir;
        const auto fichier = [&](const QString& name, bool executable) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        };
        fichier(QStringLiteral("courrier"), true);
        fichier(QStringLiteral("mail.desktop"), false);
        fichier(QStringLiteral("notes.txt"), false);
        // Mail.app is an ordinary file here, not executable and not a folder.
        fichier(QStringLiteral("Mail.app"), false);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("outils")));
        chooser.startFolder = dir.path();
        // Builds the real dialog from the recorded settings, with its folder moved to the
        // temporary one.
        const std::unique_ptr<QFileDialog> d = platform::Dialogs::buildProgramDialog(chooser);
        QAbstractProxyModel* proxy = d->proxyModel();
        auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
        QVERIFY(files);
        const auto listes = [&] {
            QStringList names;
            // The names listed under the folder as the dialog's filter leaves them, sorted for the
            // comparison.
            const QModelIndex root = proxy->mapFromSource(files->index(dir.path()));
            for (int r = 0; r < proxy->rowCount(root); ++r)
                names << proxy->index(r, 0, root).data().toString();
            names.sort();
            return names;
        };
        // QFileSystemModel reads folders in the background, so the names are polled. Listed: the
        // executable, the .desktop file and the folder. Excluded: notes.txt and the non-executable
        // Mail.app.
        QTRY_COMPARE(listes(), (QStringList{"courrier", "mail.desktop", "outils"}));

        // A chosen desktop entry is handed to the desktop, which reads its command without a shell.
        platform::Dialogs::queueFile(dir.filePath(QStringLiteral("mail.desktop")));
        w().PushButtSelLapp->click();
        QVERIFY(w().LancerMailApp());
        // A desktop entry is started as gio launch with its canonical path.
        QCOMPARE(platform::Desktop::takeStarted(),
                 (QList<QStringList>{
                     {"gio", "launch", QFileInfo(dir.filePath("mail.desktop")).canonicalFilePath()}}));
        // A path saved before keeps its meaning: ":name" is a program of /usr/bin, wherever the chooser
        // opens.
        m_app->Settings.MailAppPath = QStringLiteral(":sh");
        // ":sh" is read as /usr/bin/sh.
        QCOMPARE(m_app->FaireMailAppPath(QString()), QStringLiteral("/usr/bin/sh"));
        m_app->Settings.MailAppPath = QStringLiteral(":Mail.app");
        w().CheckBoxLappApPurge->setChecked(false);
    }

    // --- run and reply buttons ---

    void accountMenu() {
        QMenu menu;
        w().PushButtRelever_ConstructContextualMenu(&menu);
        const QList<QAction*> actions = menu.actions();
        // Two run entries, a separator, then one entry per account.
        QCOMPARE(actions.size(), 3 + w().State.Comptes.size());
        QCOMPARE(actions[0]->text(), QStringLiteral("Comptes inclus"));
        QCOMPARE(actions[1]->text(), QStringLiteral("Tous les comptes"));
        QVERIFY(actions[2]->isSeparator());
        // Account entries are indented by two spaces and ticked when the account is included.
        QCOMPARE(actions[3]->text(), QStringLiteral("  ") + w().State.Comptes[0].UserCpte);
        QCOMPARE(actions[3]->isChecked(), w().State.Comptes[0].Include);
        QSignalSpy spy(&w(), &WinMain::ReleveDemande);
        // Picking the account item emits ReleveDemande with 3 and false. The button's own click
        // emits −1 and false.
        w().PushButtRelever_ContextualMenuItemSelected(actions[3]->data());
        w().PushButtRelever->click();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[0], (QList<QVariant>{3, false}));
        QCOMPARE(spy[1], (QList<QVariant>{-1, false}));
        // The first started a fetch of that account (the second, right after, fell in its dead time): its
        // placeholder server does not exist, so the user is asked once whether to go on, and the run ends.
        QTRY_VERIFY_WITH_TIMEOUT(!w().State.BtnReleverMessOn && !w().ThreadRelMess.isRunning() &&
                                     !w().TimerFinRelMess.isActive(),
                                 20000);
        const QList<platform::Dialogs::Record> asked = platform::Dialogs::takeRecords();
        // One question, naming the account.
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].message.message.contains(w().State.Comptes[0].UserCpte));
        // The reason is Qt's, in French like the rest.
        QVERIFY(asked[0].message.explanation.contains(QStringLiteral("Hôte introuvable")));
        // During a fetch: no entry, and no message while the button reads "Arrêter" with the arrow hidden.
        w().State.BtnReleverMessOn = true;
        w().InitBevButtRel(false);
        QMenu during;
        w().PushButtRelever_ConstructContextualMenu(&during);
        // During a fetch the menu stays empty and no dialog is raised.
        QVERIFY(during.isEmpty());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        // Back to idle, the arrow shown again.
        w().State.BtnReleverMessOn = false;
        w().InitBevButtRel(true);
    }

    void replyButtons() {
        QSignalSpy spy(&w(), &WinMain::ReponseDemandee);
        // Enabled by hand so that its click can emit.
        w().PushButtRepOutApp->setEnabled(true);
        w().PushButtRepOutApp->click();
        w().PushButtRepInApp->click();
        modificateurs(Qt::AltModifier);
        // With Alt the in-app reply still emits, the third signal.
        w().PushButtRepInApp->click();
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy[0][0].toBool(), false);
        QCOMPARE(spy[1][0].toBool(), true);
        // Control and Alt: the column widths go back to the design instead.
        w().ListBoxMessages->header()->resizeSection(ColDe, 333);
        modificateurs(Qt::ControlModifier | Qt::AltModifier);
        // Control and Alt reset the column widths and emit no reply request.
        w().PushButtRepInApp->click();
        QCOMPARE(spy.size(), 3);
        QVERIFY(w().ListBoxMessages->header()->sectionSize(ColDe) != 333);
        // The numbers' columns may be wider than designed, to hold five digits.
        QCOMPARE(w().ListBoxMessages->header()->sectionSize(ColDate), 120);
        // The No column is at least 30 wide.
        QVERIFY(w().ListBoxMessages->header()->sectionSize(ColNo) >= 30);
    }

    // --- text sizes ---

    void textSizes() {
        // 200 rows, enough to scroll.
        liste(QStringList(200, QStringLiteral("inco")));
        QScrollBar* bar = w().ListBoxMessages->verticalScrollBar();
        // Per-pixel scrolling, so the bar's value is a pixel offset that can be scaled.
        w().ListBoxMessages->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        bar->setValue(110);
        w().PopupTailleTextListes->setCurrentIndex(0); // 11 -> 9
        QCOMPARE(w().ListBoxMessages->font().pointSize(), 9);
        QCOMPARE(w().ListBoxMotsPasser->font().pointSize(), 9);
        // The offset scales with the size: 110 × 9 / 11 = 90.
        QCOMPARE(bar->value(), 90);
        // The list popup does not change the source's size.
        QCOMPARE(w().TxtAreaSource->font().pointSize(), 11);
        QStringList lignes;
        for (int i = 0; i < 600; ++i)
            lignes << QStringLiteral("line %1").arg(i);
        w().TxtAreaSource->setPlainText(lignes.join(QLatin1Char('\n')));
        QScrollBar* source = w().TxtAreaSource->verticalScrollBar();
        source->setValue(100);
        QCOMPARE(source->value(), 100);
        w().PopupTailleTextEdField->setCurrentIndex(10); // 19
        QCOMPARE(w().TxtAreaSource->font().pointSize(), 19);
        // Rounded to the nearest pixel.
        QCOMPARE(source->value(), 173); // 100 x 19 / 11 = 172.7
        QCOMPARE(w().EditFieldPasser->font().pointSize(), 19);
        // The field popup does not change the list's size.
        QCOMPARE(w().ListBoxMessages->font().pointSize(), 9);
        // The history window is not asked for while its toggle is off.
        QSignalSpy log(m_app.get(), &App::TailleTexteLog);
        w().PopupTailleTextEdField->setCurrentIndex(2);
        // While the history toggle is off, no size change is sent.
        QCOMPARE(log.size(), 0);
        w().SegButtAffLog->setChecked(true);
        w().PopupTailleTextEdField->setCurrentIndex(3);
        QCOMPARE(log.size(), 1);
        // The values match the field size at index 3, 12, and the one at index 2 set just before,
        // 11. Each popup gives 9 plus its index.
        QCOMPARE(log[0], (QList<QVariant>{12, 11}));
        w().SegButtAffLog->setChecked(false);
        // Index 2 is size 11 for both popups, as used elsewhere.
        w().PopupTailleTextEdField->setCurrentIndex(2);
        w().PopupTailleTextListes->setCurrentIndex(2);
    }

    void helpTagsFollowTheOption() {
        QCOMPARE(w().PushButtPurger->toolTip(),
                 QStringLiteral("Tous les messages ayant un point rouge seront effacés du serveur"));
        Fncts::AffHelpTag = false;
        // Empties every help tag.
        w().AffMasqHelpTag(QString(), QString());
        QVERIFY(w().PushButtPurger->toolTip().isEmpty());
        QVERIFY(w().CheckBoxVerifDest->toolTip().isEmpty());
        Fncts::AffHelpTag = true;
        w().AffMasqHelpTag(QString(), QString());
        // Turning the option back on sets the tags again.
        QCOMPARE(w().PushButtTouchV->toolTip(), QStringLiteral("(⇧ pour tous)"));
        // A tag written on two lines shows on two lines, also once the option brought it back.
        QCOMPARE(w().SegButtCpteMess->toolTip(),
                 QString(Localisation::BevBtn_CpteMess_HT()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        QVERIFY(w().SegButtCpteMess->toolTip().contains(QLatin1Char('\n')));
    }

    // --- toggles ---

    void togglesReactToTheUserOnly() {
        QSignalSpy details(m_app.get(), &App::WinDetailsAffichage);
        QSignalSpy socket(m_app.get(), &App::WinSocketAffichage);
        QSignalSpy log(m_app.get(), &App::WinLogAffichage);
        // A user's click on the toggle emits the new state, true.
        w().SegButtDetails->click();
        QCOMPARE(details.size(), 1);
        QCOMPARE(details[0][0].toBool(), true);
        // Set from code (a window closing itself): nothing is asked.
        w().SegButtDetails->setChecked(false);
        w().SegButtAffLog->setChecked(true);
        w().SegButtAffLog->setChecked(false);
        QCOMPARE(details.size(), 1);
        QCOMPARE(log.size(), 0);
        // The connection toggle acts only during a connection.
        w().Connecte = false;
        // Without a connection the click does nothing and the toggle stays checked.
        w().SegButtConnect->click();
        QCOMPARE(socket.size(), 0);
        QVERIFY(w().SegButtConnect->isChecked());
        w().Connecte = true;
        // With a connection the click emits the new state, false.
        w().SegButtConnect->click();
        QCOMPARE(socket.size(), 1);
        QCOMPARE(socket[0][0].toBool(), false);
        w().Connecte = false;
        // Always usable, also during a run.
        Fncts::DrapMenu = false;
        m_app->EnableMenuBoutons();
        QVERIFY(w().SegButtDetails->isEnabled() && w().SegButtConnect->isEnabled());
        QVERIFY(w().PopupTailleTextListes->isEnabled());
        Fncts::DrapMenu = true;
        m_app->EnableMenuBoutons();
    }

    // --- saved layout (last: it restarts the program) ---

    void layoutKeptAcrossASaveAndARestart() {
        // A place that fits the offscreen screen (800 x 600), else the fallback place is taken.
        contenu(QSize(720, 520));
        // A position inside the screen, kept across the restart.
        w().move(40, 40);
        w().SeparFenetres(300);
        w().TabPanelMessFiltr->setSelectedPanelIndex(1);
        // List size index 4 is 13 points, field size index 6 is 15.
        w().PopupTailleTextListes->setCurrentIndex(4);
        w().PopupTailleTextEdField->setCurrentIndex(6);
        w().ListBoxMessages->header()->resizeSection(ColObjet, 222);
        // The column widths as saved, compared after the restart.
        const QString widths = w().LargeursColonnes();
        w().SegButtDetails->setChecked(true);
        w().CheckBoxVerifDest->setChecked(false);
        w().EditFieldNbLignCharg->setText(QStringLiteral("321"));
        w().close();
        // Stops the 10 ms quit timer that frame() checks, before Terminer ends the app.
        w().TimerQuit.stop();
        Terminer(m_app);
        // A new App reads back what the first one saved.
        m_app = Demarrer();
        QVERIFY(test::waitForStartupEnd());
        QCOMPARE(w().TailleContenu(), QSize(720, 520));
        QCOMPARE(w().SeparTop(), 300);
        QCOMPARE(w().TabPanelMessFiltr->SelectedPanelIndex(), 1);
        QCOMPARE(w().PopupTailleTextListes->currentIndex(), 4);
        // Index 4 is 13 points, index 6 is 15.
        QCOMPARE(w().ListBoxMessages->font().pointSize(), 13);
        QCOMPARE(w().PopupTailleTextEdField->currentIndex(), 6);
        QCOMPARE(w().TxtAreaSource->font().pointSize(), 15);
        QCOMPARE(w().LargeursColonnes(), widths);
        QVERIFY(w().SegButtDetails->isChecked());
        QVERIFY(!w().CheckBoxVerifDest->isChecked());
        QCOMPARE(w().EditFieldNbLignCharg->text(), QStringLiteral("321"));
        // The reset still brings the design back, not the saved widths.
        w().ReinitLargeurs();
        QCOMPARE(w().ListBoxMessages->header()->sectionSize(ColDate), 120);
    }
};

QM_TEST_MAIN(TestWinMain)
#include "tst_winmain.moc"
