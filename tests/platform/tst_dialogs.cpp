#include "platform/Dialogs.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace qm::platform;

namespace {

const QString kMarkup = QStringLiteral("<b>bold</b> <a href=\"http://x\">link</a>");

QString withMarkup(const char* word) {
    return QLatin1String(word) + QLatin1Char(' ') + kMarkup;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queuedAnswersAreTakenInOrder() {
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

    // Outside text (a server's release notes in the explanation, say) shows as written in every label of
    // the real box, before and while it is on screen, and no label opens a link.
    void everyLabelShowsPlainText_data() {
        QTest::addColumn<bool>("plainBox");
        QTest::addColumn<int>("icon");
        QTest::newRow("message dialog, three buttons") << false << int(DialogIcon::Caution);
        QTest::newRow("message dialog, no icon") << false << int(DialogIcon::None);
        QTest::newRow("plain message box") << true << int(DialogIcon::None);
    }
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
        if (plainBox) return;

        QCOMPARE(box->windowTitle(), d.title);
        // Each caption as written, and the role that gives its answer.
        QStringList buttons;
        for (QAbstractButton* b : box->buttons())
            buttons << QString::number(box->buttonRole(b)) + QLatin1Char('|') + b->text();
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QString::number(QMessageBox::AcceptRole) + "|" + d.action,
                                       QString::number(QMessageBox::RejectRole) + "|" + d.cancel,
                                       QString::number(QMessageBox::DestructiveRole) + "|" + d.alternate}));
        QCOMPARE(box->defaultButton()->text(), d.action);
    }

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
