#include "platform/Dialogs.h"
#include "support/TestSupport.h"

using namespace qm::platform;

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
};

QM_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
