/*
 * Checks MyDialogBox, MyDialogLoad and MyDialogSave against platform::Dialogs, which answers each
 * request from a queued button or file and records it. The observer set in init runs while a
 * dialog is up and copies DrapDiagBox, DrapMenu and the override cursor into m_seen. Tests can
 * then compare the state during a dialog with the state after it returns. The tests cover each
 * button's return number, the icon codes, empty texts, an empty action caption, flag and cursor
 * restoration, nested dialogs, and the start folder and suggested name of file dialogs.
 */
#include "platform/Dialogs.h"
#include "support/TestSupport.h"
#include "util/fncts_dialogs.h"
#include "util/fncts_state.h"

#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace qm;
using platform::DialogButton;
using platform::DialogIcon;
using Record = platform::Dialogs::Record;

namespace {
// What the frame looked like while the dialog was up.
struct Seen {
    // Each default is the opposite of what a running dialog must show, so an observer that never
    // ran fails the checks in theFrameIsUpDuringTheDialogAndUndoneAfter.
    bool drapDiagBox = false;
    bool drapMenu = true;
    bool arrow = false;
};
} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
    Seen m_seen;

private Q_SLOTS:
    void init() {
        platform::Dialogs::clearQueue();
        // Replaces any earlier observer, including the one that
        // aNestedDialogKeepsTheOuterOneFlagged installs with references to its own locals.
        platform::Dialogs::setObserver([this](const Record&) {
            m_seen.drapDiagBox = Fncts::DrapDiagBox;
            m_seen.drapMenu = Fncts::DrapMenu;
            // The cursor counts as the arrow only when an override cursor exists and its shape is
            // the arrow.
            m_seen.arrow = QGuiApplication::overrideCursor() &&
                           QGuiApplication::overrideCursor()->shape() == Qt::ArrowCursor;
        });
        m_seen = {};
    }

    void buttonsGiveTheirNumbers_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("action") << int(DialogButton::Action) << 1;
        QTest::newRow("cancel") << int(DialogButton::Cancel) << 2;
        QTest::newRow("alternate") << int(DialogButton::Alternate) << 3;
        // Answering with None gives 0, a number that no button gives.
        QTest::newRow("none") << int(DialogButton::None) << 0;
    }
    void buttonsGiveTheirNumbers() {
        QFETCH(int, button);
        QFETCH(int, result);
        platform::Dialogs::queueButton(DialogButton(button));
        // Each caption must appear in the record under the role it was passed for.
        QCOMPARE(int(Fncts::MyDialogBox("m", "e", "Ok", "Annuler", "Autre", 0)), result);
        const auto records = platform::Dialogs::takeRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].message.action, QStringLiteral("Ok"));
        QCOMPARE(records[0].message.cancel, QStringLiteral("Annuler"));
        QCOMPARE(records[0].message.alternate, QStringLiteral("Autre"));
    }

    void iconCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("icon");
        QTest::newRow("note") << 0 << int(DialogIcon::Note);
        QTest::newRow("caution") << 1 << int(DialogIcon::Caution);
        QTest::newRow("question") << 2 << int(DialogIcon::Question);
        QTest::newRow("stop") << 3 << int(DialogIcon::Stop);
        // Codes outside 0 to 3 show no icon.
        QTest::newRow("four") << 4 << int(DialogIcon::None);
        QTest::newRow("minus one") << -1 << int(DialogIcon::None);
    }
    void iconCodes() {
        QFETCH(int, code);
        QFETCH(int, icon);
        // No button is queued, yet the dialog is still recorded, so at(0) exists.
        Fncts::MyDialogBox("m", "", "Ok", "", "", qint16(code));
        QCOMPARE(int(platform::Dialogs::takeRecords().at(0).message.icon), icon);
    }

    void emptyTextsAndOnlyOneButton() {
        platform::Dialogs::queueButton(DialogButton::Action);
        QCOMPARE(Fncts::MyDialogBox("", "", "Ok", "", "", 0), qint16(1));
        const Record r = platform::Dialogs::takeRecords().at(0);
        // An empty message is shown as a single space, while the empty explanation and captions
        // stay empty.
        QCOMPARE(r.message.message, QStringLiteral(" "));
        QVERIFY(r.message.explanation.isEmpty());
        QVERIFY(r.message.cancel.isEmpty());
        QVERIFY(r.message.alternate.isEmpty());
    }

    void anEmptyActionCaptionIsReportedThenShown() {
        platform::Dialogs::queueButton(DialogButton::Action);
        // An empty action caption first raises a plain developer message and then still shows the
        // dialog. The queued Action answers the dialog and gives 1.
        QCOMPARE(Fncts::MyDialogBox("m", "", "", "", "", 0), qint16(1));
        const auto records = platform::Dialogs::takeRecords();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].kind, Record::Kind::Plain);
        QCOMPARE(records[0].text,
                 QStringLiteral("Error ! Please contact the authors.\nMy DialogBox, BtnAct = ''"));
        QCOMPARE(records[1].kind, Record::Kind::Message);
    }

    void theFrameIsUpDuringTheDialogAndUndoneAfter_data() {
        QTest::addColumn<bool>("idle");
        QTest::newRow("called while idle") << true;
        QTest::newRow("called while busy") << false;
    }
    void theFrameIsUpDuringTheDialogAndUndoneAfter() {
        QFETCH(bool, idle);
        // Runs all three dialog functions with the same checks: 0 is a message, 1 an open dialog,
        // 2 a save dialog.
        for (int kind = 0; kind < 3; ++kind) {
            // DrapMenu must come back to the value it had before the call, not be forced to true,
            // so both starting values are tried.
            Fncts::DrapMenu = idle;
            m_seen = {};
            if (kind == 0) Fncts::MyDialogBox("m", "", "Ok", "", "", 0);
            // No file is queued, so the dialog answers as cancelled and returns an empty path.
            if (kind == 1) QVERIFY(Fncts::MyDialogLoad({}, "t", "").isEmpty()); // cancelled
            if (kind == 2) QVERIFY(Fncts::MyDialogSave({}, "t", "", "n").isEmpty());
            QVERIFY(m_seen.drapDiagBox);
            QVERIFY(!m_seen.drapMenu);
            QVERIFY(m_seen.arrow);
            QCOMPARE(Fncts::DrapMenu, idle);
            QVERIFY(!Fncts::DrapDiagBox);
            QVERIFY(!QGuiApplication::overrideCursor());
        }
    }

    // The observer runs for the inner dialog too, so innerDone keeps it from opening a third.
    // Right after the inner dialog returns, DrapDiagBox must still be set because the outer one is
    // up, and it is cleared only when the outer dialog ends.
    void aNestedDialogKeepsTheOuterOneFlagged() {
        bool innerDone = false;
        bool flagAfterInner = false;
        platform::Dialogs::setObserver([&](const Record&) {
            if (innerDone) return;
            innerDone = true;
            Fncts::MyDialogBox("inner", "", "Ok", "", "", 0); // e.g. a timer action during the outer one
            flagAfterInner = Fncts::DrapDiagBox;
        });
        Fncts::MyDialogBox("outer", "", "Ok", "", "", 0);
        QVERIFY(flagAfterInner);
        QVERIFY(!Fncts::DrapDiagBox);
    }

    void fileDialogsStartWhereTheInitialItemSays() {
        QTemporaryDir dir;
        // A real file is made, so the initial item can be an existing file and not only a folder.
        const QString file = dir.filePath("Historic Removed Mess.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        platform::Dialogs::queueFile(dir.filePath("chosen.txt"));
        // The queued file answers only this dialog. The five calls after it get no file.
        QCOMPARE(Fncts::MyDialogLoad(dir.path(), "t", "Text (*.txt)"), dir.filePath("chosen.txt"));
        Fncts::MyDialogLoad(file, "t", "");
        Fncts::MyDialogLoad({}, "t", "");
        Fncts::MyDialogSave(file, "t", "", "");
        Fncts::MyDialogSave(file, "t", "", "Given");
        Fncts::MyDialogSave(dir.path(), "t", "", "");
        const auto r = platform::Dialogs::takeRecords();
        QCOMPARE(r.size(), 6);
        // A folder as initial item starts there. A file starts in its folder (r[1], r[3]). An
        // empty item starts in the Documents folder (r[2]).
        QCOMPARE(r[0].file.startFolder, dir.path());
        QCOMPARE(r[0].file.filter, QStringLiteral("Text (*.txt)"));
        QCOMPARE(r[0].file.kind, platform::FileDialog::Kind::Open);
        QCOMPARE(r[1].file.startFolder, dir.path());
        QCOMPARE(r[2].file.startFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(r[3].file.kind, platform::FileDialog::Kind::Save);
        QCOMPARE(r[3].file.startFolder, dir.path());
        // With no name given, a save dialog suggests the initial file's name without its
        // extension. A given name takes precedence (r[4]), and a folder as initial item gives no
        // suggestion (r[5]).
        QCOMPARE(r[3].file.suggestedName, QStringLiteral("Historic Removed Mess"));
        QCOMPARE(r[4].file.suggestedName, QStringLiteral("Given"));
        QCOMPARE(r[5].file.startFolder, dir.path());
        QVERIFY(r[5].file.suggestedName.isEmpty());
    }
};

QM_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
