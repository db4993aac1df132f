/*
 * Checks Dialogs, whose state is shared through static calls: answers queued with queueButton and
 * queueFile are handed out in order, and each request is kept as a record read back with
 * takeRecords. stopShowing makes every request go unanswered and boxes write their text on
 * standard error, until resumeShowing. The builders return a QMessageBox that the test inspects
 * without running it, checking that its labels show text as written and that its buttons have the
 * right roles.
 */
#include "platform/Dialogs.h"
#include "support/SortieErreur.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace qm::platform;

namespace {

// A bold tag and a link, so a label that rendered rich text or made links would not show this
// string as written.
const QString kMarkup = QStringLiteral("<b>bold</b> <a href=\"http://x\">link</a>");

// Prefixes a word so each field's text differs and can be told apart in the comparisons.
QString withMarkup(const char* word) {
    return QLatin1String(word) + QLatin1Char(' ') + kMarkup;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queuedAnswersAreTakenInOrder() {
        // The queue outlives each call, so it is emptied before queuing Cancel then Alternate; the
        // third call finds it empty and gets None, and all three calls are recorded, the message
        // keeping its tags as given.
        Dialogs::clearQueue();
        Dialogs::queueButton(DialogButton::Cancel);
        Dialogs::queueButton(DialogButton::Alternate);
        MessageDialog d;
        d.message = QStringLiteral("<b>not markup</b>");
        QCOMPARE(Dialogs::showMessage(d), DialogButton::Cancel);
        QCOMPARE(Dialogs::showMessage(d), DialogButton::Alternate);
        QCOMPARE(Dialogs::showMessage(d), DialogButton::None);
        const auto records = Dialogs::takeRecords();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].message.message, QStringLiteral("<b>not markup</b>"));
    }

    // Once the session ends nobody answers: no dialog is shown, a box's text is written on standard error
    // instead, and none gives an answer, a queued one included; a dialog up when the end came gives none
    // either, and a box's text is written there too. A program started anew shows them again.
    void afterAStopNoDialogIsShown_data() {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<bool>("pendant");
        QTest::addColumn<QByteArray>("ecrit");
        // Each kind appears once with the stop before the request and once with it during: plain
        // writes its line, message writes its text and explanation a line each, and the file
        // dialog writes nothing.
        for (bool pendant : {false, true}) {
            const char* quand = pendant ? ", up when it came" : "";
            QTest::addRow("plain box%s", quand) << "plain" << pendant << QByteArray("Le disque est plein.\n");
            QTest::addRow("message box%s", quand)
                << "message" << pendant << QByteArray("Question ?\nDétail\n");
            QTest::addRow("file dialog%s", quand) << "file" << pendant << QByteArray();
        }
    }
    void afterAStopNoDialogIsShown() {
        QFETCH(QString, genre);
        QFETCH(bool, pendant);
        QFETCH(QByteArray, ecrit);
        Dialogs::clearQueue();
        // Answers are queued so that getting none shows they were not used.
        Dialogs::queueButton(DialogButton::Action);
        Dialogs::queueFile(QStringLiteral("/tmp/choisi.txt"));
        // When pendant, the observer, called with the record of the dialog being shown, stops
        // showing from inside it; that request leaves one record, while a stop made before leaves
        // none.
        if (pendant)
            Dialogs::setObserver([](const Dialogs::Record&) { Dialogs::stopShowing(); });
        else
            Dialogs::stopShowing();
        bool repondu = false;
        QByteArray sortie;
        {
            // Standard error is captured within this scope.
            qm::test::SortieErreur erreurs;
            QVERIFY(erreurs.active());
            if (genre == QLatin1String("plain")) {
                Dialogs::messageBox(QStringLiteral("Le disque est plein."));
            } else if (genre == QLatin1String("message")) {
                MessageDialog d;
                d.message = QStringLiteral("Question ?");
                d.explanation = QStringLiteral("Détail");
                d.cancel = QStringLiteral("Annuler");
                repondu = Dialogs::showMessage(d) != DialogButton::None;
            } else {
                repondu = !Dialogs::chooseFile(FileDialog{}).isEmpty();
            }
            sortie = erreurs.lire();
        }
        // Showing and the observer are restored before the comparisons, since a failing QCOMPARE
        // returns and would leave them stopped for the tests after.
        QVERIFY(Dialogs::showingStopped());
        Dialogs::resumeShowing();
        Dialogs::setObserver(nullptr);
        QVERIFY(!repondu);
        QCOMPARE(sortie, ecrit);
        QCOMPARE(Dialogs::takeRecords().size(), pendant ? 1 : 0);

        // After resumeShowing a box is recorded again.
        Dialogs::messageBox(QStringLiteral("encore"));
        QCOMPARE(Dialogs::takeRecords().size(), 1);
    }

    // Outside text (a server's release notes in the explanation, say) shows as written in every label of
    // the real box, before and while it is on screen, and no label opens a link.
    void everyLabelShowsPlainText_data() {
        QTest::addColumn<bool>("plainBox");
        QTest::addColumn<int>("icon");
        QTest::newRow("message dialog, three buttons") << false << int(DialogIcon::Caution);
        QTest::newRow("message dialog, no icon") << false << int(DialogIcon::None);
        QTest::newRow("plain message box") << true << int(DialogIcon::None);
    }
    // The box is built, not run, and its labels are checked hidden and then shown: plain text, no
    // opened links, no link interaction by mouse or keyboard; non-empty labels visible to the box
    // must read exactly the message, plus the explanation for a message dialog.
    void everyLabelShowsPlainText() {
        QFETCH(bool, plainBox);
        QFETCH(int, icon);
        MessageDialog d;
        d.icon = DialogIcon(icon);
        d.title = withMarkup("title");
        d.message = withMarkup("message");
        d.explanation = withMarkup("explanation");
        d.action = withMarkup("action");
        d.cancel = withMarkup("cancel");
        d.alternate = withMarkup("alternate");
        const std::unique_ptr<QMessageBox> box =
            plainBox ? Dialogs::buildPlainBox(d.message) : Dialogs::buildMessageBox(d);

        QStringList expected{d.message};
        if (!plainBox) expected << d.explanation;
        for (const bool shown : {false, true}) {
            if (shown) {
                box->show();
                QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            }
            QStringList texts;
            for (const QLabel* label : box->findChildren<QLabel*>()) {
                // Names the failing label in the message, together with whether the box was shown.
                const QByteArray which = label->objectName().toLatin1() + (shown ? " (shown)" : "");
                QVERIFY2(label->textFormat() == Qt::PlainText, which);
                QVERIFY2(!label->openExternalLinks(), which);
                QVERIFY2(!(label->textInteractionFlags() &
                           (Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard)),
                         which);
                if (!label->text().isEmpty() && label->isVisibleTo(box.get())) texts << label->text();
            }
            QCOMPARE(texts, expected);
        }
        box->hide();
        // A plain box has no title or captions to check.
        if (plainBox) return;

        QCOMPARE(box->windowTitle(), d.title);
        // Each caption as written, and the role that gives its answer.
        QStringList buttons;
        // Role and caption are joined and then sorted, so button order doesn't matter: action
        // takes the accept role, cancel the reject role, alternate the destructive role.
        for (QAbstractButton* b : box->buttons())
            buttons << QString::number(box->buttonRole(b)) + QLatin1Char('|') + b->text();
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QString::number(QMessageBox::AcceptRole) + "|" + d.action,
                                       QString::number(QMessageBox::RejectRole) + "|" + d.cancel,
                                       QString::number(QMessageBox::DestructiveRole) + "|" + d.alternate}));
        // The action button is the default.
        QCOMPARE(box->defaultButton()->text(), d.action);
    }

    // With every caption empty, only one button is made, in the accept role, with a caption of its
    // own.
    void emptyCaptionsLeaveOneButton() {
        MessageDialog d;
        d.message = QStringLiteral("m");
        const std::unique_ptr<QMessageBox> box = Dialogs::buildMessageBox(d);
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttonRole(box->buttons().first()), QMessageBox::AcceptRole);
        QVERIFY(!box->buttons().first()->text().isEmpty());
    }
};

QM_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
