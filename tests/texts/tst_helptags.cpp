/*
 * Checks the help tag table and the functions that apply it: the table against the named texts,
 * setting a window's tooltips, grouped numbers, the history slider's tag, and the record that
 * keeps help tags across the show-help-tags option and across reopened windows. Each test window
 * is a plain QWidget named after a window class, holding push buttons named after the table's
 * controls, so every lookup goes by object name. init empties the help tag records and turns the
 * option on before each test. cleanup drains the dialog records so one test's dialogs never reach
 * the next.
 */
#include "support/TestSupport.h"

#include "platform/Dialogs.h"
#include "texts/HelpTags.h"
#include "util/fncts_state.h"

#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <limits>
#include <memory>

using namespace qm;
namespace L = qm::Localisation;

namespace {

// A window holding a push button for each of the given control names.
std::unique_ptr<QWidget> windowWith(const QString& windowClass, const QStringList& controls) {
    // The window's object name is the class the table is keyed by. The buttons have the window as
    // parent, so dropping the unique_ptr deletes them with it.
    auto window = std::make_unique<QWidget>();
    window->setObjectName(windowClass);
    for (const QString& name : controls) {
        auto* b = new QPushButton(window.get());
        b->setObjectName(name);
    }
    return window;
}

// Gives the controls the table lists for windowClass, in table order. A class the table does not
// know gives an empty list.
QStringList controlsOf(const QString& windowClass) {
    QStringList names;
    for (const L::HelpTagOf& t : L::HelpTagTable())
        if (windowClass == QLatin1String(t.window)) names.append(QLatin1String(t.control));
    return names;
}

// findChild returns null when no child has that name, so only names that were given to windowWith
// may be passed.
QString tipOf(QWidget* window, const QString& control) {
    return window->findChild<QWidget*>(control)->toolTip();
}

} // namespace

class TestHelpTags : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The records are reset first so that recordAcrossOptionAndWindows starts with nothing
    // recorded. With the option on, SetHelpTags in setHelpTags shows its tags.
    void init() {
        L::ResetHelpTagRecords();
        Fncts::AffHelpTag = true;
    }
    void cleanup() { platform::Dialogs::takeRecords(); }

    // Each window's controls, each help tag a text of the table, none naming a control twice.
    void tableShape() {
        // Holds the address of every getter whose name ends in _HT, written as a number string, so
        // each table entry's text pointer can be matched against it.
        QSet<QString> getters;
        for (const L::NamedText& t : L::Table())
            if (QLatin1String(t.name).endsWith(QLatin1String("_HT")))
                getters.insert(QString::number(quintptr(t.getter)));
        QHash<QString, QSet<QString>> seen;
        QHash<QString, QSet<quintptr>> textsPerWindow;
        for (const L::HelpTagOf& t : L::HelpTagTable()) {
            QVERIFY2(getters.contains(QString::number(quintptr(t.text))), t.control);
            // Tested before the insert below, so a control named twice within one window fails.
            // The same name in two windows is allowed, as PushButtIntKey in WinPrefs and WinSMTP
            // shows.
            QVERIFY2(!seen[QLatin1String(t.window)].contains(QLatin1String(t.control)), t.control);
            seen[QLatin1String(t.window)].insert(QLatin1String(t.control));
            textsPerWindow[QLatin1String(t.window)].insert(quintptr(t.text));
        }
        QCOMPARE(seen.value("WinMain").size(), 27);
        // 27 controls but 21 distinct texts: several WinMain controls share a text, like the five
        // touch buttons below.
        QCOMPARE(textsPerWindow.value("WinMain").size(), 21);
        QCOMPARE(seen.value("WinPrefs").size(), 14);
        QCOMPARE(seen.value("WinSMTP"), QSet<QString>{"PushButtIntKey"});
        QCOMPARE(seen.value("WinMessage"), QSet<QString>{"ListboxPJ"});
    }

    // Setting a window's help tags: each control its text, shared texts on every control, absent ones named.
    void setHelpTags() {
        QStringList controls = controlsOf("WinMain");
        // SegButtConnect is left out of the window so that the table has an entry with no control,
        // and SetHelpTags must return that name.
        controls.removeAll("SegButtConnect");
        auto window = windowWith("WinMain", controls);
        QCOMPARE(L::SetHelpTags(window.get(), "WinMain"), QStringList{"SegButtConnect"});
        // These five controls share one text, so it must be set on each of them and not only on
        // the first.
        for (const char* key :
             {"PushButtTouchFd", "PushButtTouchFg", "PushButtTouchV", "PushButtTouchB", "BevButtTouchEsp"})
            QCOMPARE(tipOf(window.get(), key), QStringLiteral("(⇧ pour tous)"));
        QCOMPARE(tipOf(window.get(), "PushButtPurger"),
                 QStringLiteral("Tous les messages ayant un point rouge seront effacés du serveur"));
        QCOMPARE(tipOf(window.get(), "PushButtRepInApp"), L::BevBtn_RepInApp_HT());
        // A multi-line help tag keeps its line break once set as a tooltip.
        QVERIFY(tipOf(window.get(), "PushButtRepInApp").contains(QLatin1Char('\n')));

        // Another window's table leaves these controls alone.
        auto prefs = windowWith("WinPrefs", {"PushButtIntKey"});
        auto smtp = windowWith("WinSMTP", {"PushButtIntKey"});
        // WinPrefs lists 14 controls and only one is present, so 14 − 1 = 13 names come back as
        // absent.
        QVERIFY(L::SetHelpTags(prefs.get(), "WinPrefs").size() == 13);
        QVERIFY(L::SetHelpTags(smtp.get(), "WinSMTP").isEmpty());
        QCOMPARE(tipOf(prefs.get(), "PushButtIntKey"), L::BevBtn_IntKey_HT());
        // The same control name gets a different text in each window, so the lookup is keyed by
        // window and control together.
        QCOMPARE(tipOf(smtp.get(), "PushButtIntKey"), L::BevBtn_CopiFprec_HT());
    }

    // Digits are grouped in threes with a space, and the minus sign stays outside the groups:
    // -1234 gives "-1 234". The last row is the one qint64 value whose negation does not fit in a
    // qint64.
    void groupedNumber_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("three digits") << qint64(999) << "999";
        QTest::newRow("four digits") << qint64(1000) << "1 000";
        QTest::newRow("history default") << qint64(200000) << "200 000";
        QTest::newRow("seven digits") << qint64(1234567) << "1 234 567";
        QTest::newRow("negative") << qint64(-1234) << "-1 234";
        QTest::newRow("negative short") << qint64(-999) << "-999";
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-9 223 372 036 854 775 808";
    }
    void groupedNumber() {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(L::GroupedNumber(value), expected);
    }

    void sliderHelpTag() {
        // The value is grouped and the slider's _HT default is appended: 5000 gives "5 000"
        // followed by " ko (≈ caractères)\rTaille maximum de l'historique".
        QCOMPARE(L::SliderHistHelpTag(5000),
                 QStringLiteral("5 000 ko (≈ caractères)\rTaille maximum de l'historique"));
    }

    // The option hides and shows every recorded help tag; the record outlives the window and keeps a
    // composed help tag set while hidden, so turning the option on shows the last one.
    void recordAcrossOptionAndWindows() {
        auto window = windowWith("WinLog", {"SliderHistMaxTaille", "BoutonFermer"});
        auto* slider = window->findChild<QWidget*>("SliderHistMaxTaille");
        // This tooltip is set directly and never recorded, so the hide step must clear tooltips it
        // did not set itself.
        slider->setToolTip(L::SliderHistHelpTag(5000));

        Fncts::AffHelpTag = false;
        // An empty control and text mean that no new tag is composed, and the option's current
        // state is applied to the whole window.
        L::AffMasqHelpTag(window.get(), "WinLog", QString(), QString());
        QCOMPARE(slider->toolTip(), QString());

        // While the option is off, a tag composed for a control is recorded but not shown.
        L::AffMasqHelpTag(window.get(), "WinLog", "SliderHistMaxTaille", L::SliderHistHelpTag(1000));
        QCOMPARE(slider->toolTip(), QString());

        Fncts::AffHelpTag = true;
        L::AffMasqHelpTag(window.get(), "WinLog", QString(), QString());
        // Turning the option back on shows the recorded 1000 tag, not the 5000 one that was set
        // directly.
        QCOMPARE(slider->toolTip(), L::SliderHistHelpTag(1000));

        // Closed and opened again: the new instance gets its help tags from the record of the first.
        window = windowWith("WinLog", {"SliderHistMaxTaille", "BoutonFermer"});
        L::AffMasqHelpTag(window.get(), "WinLog", QString(), QString());
        QCOMPARE(tipOf(window.get(), "SliderHistMaxTaille"), L::SliderHistHelpTag(1000));
        // No developer message was raised at any step.
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }
};

QM_TEST_MAIN(TestHelpTags)
#include "tst_helptags.moc"
