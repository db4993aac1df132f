// The account-name sheet: its design, the filter of its field, what it hands back for each way of leaving
// it, the empty-name question, the refused close and the menus flag.
#include "accounts/WinNomCpte.h"
#include "platform/AnchorLayout.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "support/FeuillesTest.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace qm;
using accounts::WinNomCpte;
using Feuilles = test::Feuilles<WinNomCpte>;

namespace {

// One user step in the sheet: "type:x" (keys), "set:x" (a paste over the whole text), "end", "clear",
// "ok", "cancel", "return", "esc", "close".
void faire(WinNomCpte& w, const QString& pas) {
    // Keys go through QTest::keyClicks as real key events, so the field's per-key filter and the
    // replacing of a selected proposal both apply; "set:" uses setText, a paste over the whole
    // text at once.
    QLineEdit* f = w.EditFieldUserCpte;
    // Prefixed steps are tested before the exact words; the offsets 5 and 4 are the lengths of
    // "type:" and "set:", so "type:Perso" types "Perso".
    if (pas.startsWith(QLatin1String("type:")))
        QTest::keyClicks(f, pas.mid(5));
    else if (pas.startsWith(QLatin1String("set:")))
        f->setText(pas.mid(4));
    else if (pas == QLatin1String("end"))
        QTest::keyClick(f, Qt::Key_End);
    else if (pas == QLatin1String("clear"))
        f->clear();
    else if (pas == QLatin1String("ok"))
        w.PushButtonOk->click();
    else if (pas == QLatin1String("cancel"))
        w.PushButtonAnnul->click();
    else if (pas == QLatin1String("return"))
        QTest::keyClick(f, Qt::Key_Return);
    else if (pas == QLatin1String("esc"))
        QTest::keyClick(f, Qt::Key_Escape);
    else if (pas == QLatin1String("close"))
        w.close();
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + pas));
}

// The next control that takes the focus with Tab.
QWidget* suivant(QWidget* w) {
    // The walk starts at the widget's successor and skips every widget whose policy lacks Tab
    // focus, such as the labels, so from OK it reaches Annuler.
    QWidget* n = w->nextInFocusChain();
    // If no other widget in the chain takes Tab, the loop comes back to w and stops, so w itself
    // is returned.
    while (n != w && !(n->focusPolicy() & Qt::TabFocus))
        n = n->nextInFocusChain();
    return n;
}

} // namespace

// Each slot registers a handler with Feuilles::quandOuvert that acts on the open sheet as the user
// would and closes it; the WinNomCpte::Demander call that follows is what shows the sheet, and its
// return value is checked.
class TestWinNomCpte : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The answer queue, the dialog records and the beep count are emptied so that every count a
    // test compares starts from zero.
    void init() {
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        // DrapMenu starts true because drapMenu checks that the sheet puts the flag back as it
        // found it.
        Fncts::DrapMenu = true;
        Feuilles::demarrer();
    }
    // A test fails here when either Feuilles count is not zero, or a WinNomCpte instance is still
    // alive after Demander returned.
    void cleanup() {
        QCOMPARE(Feuilles::nonUtilisees(), 0);
        QCOMPARE(Feuilles::ouvertesSansAction(), 0);
        QVERIFY(WinNomCpte::instance() == nullptr);
    }

    void design();
    void filtre_data();
    void filtre();
    void rendu_data();
    void rendu();
    void ouverture();
    void fermetureRefusee();
    void drapMenu_data();
    void drapMenu();
    void deuxUsages();
};

void TestWinNomCpte::design() {
    Feuilles::quandOuvert([](WinNomCpte& w) {
        // The sheet has a fixed size, is modal, has no title and has neither close nor min/max
        // buttons.
        QCOMPARE(w.size(), WinNomCpte::kTaille);
        QVERIFY(w.isModal());
        QVERIFY(w.windowTitle().isEmpty());
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMinMaxButtonsHint));
        const auto* l = qobject_cast<platform::AnchorLayout*>(w.layout());
        QVERIFY(l != nullptr);
        using A = platform::Anchors;
        const struct {
            QWidget* control;
            QRect place;
            A ancres;
        } attendus[] = {
            {w.PushButtonOk, QRect(127, 83, 160, 20), A{.right = true, .bottom = true}},
            {w.PushButtonAnnul, QRect(20, 83, 95, 20), A{.right = true, .bottom = true}},
            {w.StaticTextSaisirNomCpte, QRect(20, 14, 260, 14), A{.left = true, .top = true, .right = true}},
            {w.EditFieldUserCpte, QRect(20, 40, 260, 22), A{.left = true, .top = true, .right = true}},
            {w.LabBlockUI(0), QRect(0, 0, 16, 16), A{.left = true, .top = true}},
        };
        // Each control's design rectangle and anchors are compared; QVERIFY2 prints the control's
        // object name when the anchors differ.
        for (const auto& a : attendus) {
            QVERIFY(a.control != nullptr);
            QCOMPARE(l->designRect(a.control), a.place);
            QVERIFY2(l->anchors(a.control) == a.ancres, qPrintable(a.control->objectName()));
        }
        QVERIFY(w.LabBlockUI(1) != nullptr);
        QVERIFY(w.LabBlockUI(0)->isHidden());
        QCOMPARE(w.PushButtonOk->text(), QStringLiteral("Légende"));
        // OK is the default button, which is why Return in the field confirms in rendu.
        QVERIFY(w.PushButtonOk->isDefault());
        QCOMPARE(w.PushButtonAnnul->text(), Localisation::Btn_Annuler());
        QVERIFY(!w.PushButtonAnnul->isDefault());
        QCOMPARE(w.StaticTextSaisirNomCpte->text(), Localisation::StText_SaisirNomCpte());
        QCOMPARE(w.StaticTextSaisirNomCpte->textFormat(), Qt::PlainText);
        // Focus order of the design: OK, Annuler, the field.
        QCOMPARE(suivant(w.PushButtonOk), w.PushButtonAnnul);
        QCOMPARE(suivant(w.PushButtonAnnul), w.EditFieldUserCpte);
        // Leaving with Annuler makes Demander return an empty string, whatever the proposal "x".
        w.PushButtonAnnul->click();
    });
    QCOMPARE(WinNomCpte::Demander(nullptr, QStringLiteral("x"), QStringLiteral("Légende")), QString());
}

// Columns: the text pasted over the field, the text the field must hold afterwards, and the beeps
// expected.
void TestWinNomCpte::filtre_data() {
    QTest::addColumn<QString>("colle");
    QTest::addColumn<QString>("champ");
    QTest::addColumn<int>("bips");
    const QString a40(40, QLatin1Char('a'));
    // U+00E9 takes two bytes in UTF-8 but counts as one character, so all 40 are kept and only the
    // "b" is cut.
    const QString e40(40, QChar(0x00E9));
    QTest::newRow("plain name") << "Perso"
                                << "Perso" << 0;
    QTest::newRow("blanks kept, ends included") << "  Per so  "
                                                << "  Per so  " << 0;
    QTest::newRow("only blanks") << "   "
                                 << "   " << 0;
    QTest::newRow("40 characters") << a40 << a40 << 0;
    QTest::newRow("41 characters cut") << a40 + "b" << a40 << 1;
    QTest::newRow("characters, not bytes") << e40 + "b" << e40 << 1;
    QTest::newRow("tabs removed, pieces joined") << "Per\tso\t"
                                                 << "Perso" << 1;
    // CR, LF and CRLF are all removed rather than turned into spaces; the whole paste gives one
    // beep, not one per removed character.
    QTest::newRow("lines joined without separator") << "un\r\ndeux\ntrois\rquatre"
                                                    << "undeuxtroisquatre" << 1;
    // Removing the newline comes first: a40 + "b" is 41 characters, which the cut brings back to
    // a40.
    QTest::newRow("lines joined, then cut") << a40 + "\n" + "b" << a40 << 1;
    QTest::newRow("control characters removed") << QString("a") + QChar(1) + "b" + QChar(0x1F) << "ab" << 1;
    // Nothing is left, so the field is empty and OK is disabled, as the check at 579 expects.
    QTest::newRow("nothing survives") << "\t\r\n"
                                      << "" << 1;
}

// A paste over the whole text: one beep when the field corrects it, never a second for its put-back; OK
// follows the corrected text.
void TestWinNomCpte::filtre() {
    QFETCH(QString, colle);
    QFETCH(QString, champ);
    QFETCH(int, bips);
    Feuilles::quandOuvert([&](WinNomCpte& w) {
        w.EditFieldUserCpte->setText(colle);
        QCOMPARE(w.EditFieldUserCpte->text(), champ);
        QCOMPARE(platform::takeBeepCount(), bips);
        // OK is enabled exactly when the corrected text is not empty.
        QCOMPARE(w.PushButtonOk->isEnabled(), !champ.isEmpty());
        w.PushButtonAnnul->click();
    });
    // Demander is called only so that the handler runs; its result is not checked here.
    WinNomCpte::Demander(nullptr, QStringLiteral("Proposé"), Localisation::Btn_Creer_Cpte());
}

void TestWinNomCpte::rendu_data() {
    QTest::addColumn<QString>("proposition");
    QTest::addColumn<QStringList>("pas");
    // The answers are queued in order, one for each time the question comes up; 0 means the
    // question was closed without an answer.
    QTest::addColumn<QList<int>>("reponses"); // of the empty-name question: 1 Recommencer, 2 Annuler
    QTest::addColumn<QString>("rendu");
    QTest::addColumn<int>("bips");
    QTest::addColumn<int>("questions");

    const QList<int> aucune;
    // r only shortens QTest::newRow so that each row fits on one line.
    auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom); };
    // clang-format off
    r("proposal confirmed untouched") << "Nouveau Compte 3" << QStringList{"ok"} << aucune << "Nouveau Compte 3" << 0 << 0;
    r("Return confirms") << "Nouveau Compte 3" << QStringList{"return"} << aucune << "Nouveau Compte 3" << 0 << 0;
    r("first key replaces the proposal") << "Nouveau Compte 3" << QStringList{"type:Perso", "ok"} << aucune << "Perso" << 0 << 0;
    // "end" removes the selection, so the typed " 2" is appended to the proposal instead of
    // replacing it.
    r("typed after the proposal") << "Perso" << QStringList{"end", "type: 2", "ok"} << aucune << "Perso 2" << 0 << 0;
    r("blanks handed back as typed") << "x" << QStringList{"set:  Perso  ", "ok"} << aucune << "  Perso  " << 0 << 0;
    r("41st character refused") << QString(40, 'a') << QStringList{"end", "type:b", "ok"} << aucune << QString(40, 'a') << 1 << 0;
    r("cleaned paste confirmed") << "x" << QStringList{"set:Per\tso", "ok"} << aucune << "Perso" << 1 << 0;
    r("Annuler after typing") << "Perso" << QStringList{"type:Autre", "cancel"} << aucune << "" << 0 << 0;
    r("Escape cancels") << "Perso" << QStringList{"type:Autre", "esc"} << aucune << "" << 0 << 0;
    // With the field emptied, the OK click and Return do nothing, and Escape then returns "".
    r("erased: OK and Return do nothing, Escape cancels") << "Perso" << QStringList{"clear", "ok", "return", "esc"} << aucune << "" << 0 << 0;
    // The paste leaves the field empty (one beep) and the OK click does nothing; typing "B"
    // enables OK again.
    r("nothing survives the paste, then typed") << "x" << QStringList{"set:\t\n", "ok", "type:B", "ok"} << aucune << "B" << 1 << 0;
    // With an empty proposal OK reaches the empty-name question (one beep, one question); answer
    // 2, Annuler, cancels and returns "".
    r("empty proposal: OK asks, Annuler") << "" << QStringList{"ok"} << QList<int>{2} << "" << 1 << 1;
    r("empty proposal: Recommencer keeps it open") << "" << QStringList{"ok", "type:Club", "ok"} << QList<int>{1} << "Club" << 1 << 1;
    // The unanswered first question leaves the sheet open; the second OK asks again and Annuler
    // cancels, giving two beeps and two questions.
    r("empty proposal: question closed without answer") << "" << QStringList{"ok", "ok"} << QList<int>{0, 2} << "" << 2 << 2;
    r("empty proposal: Escape cancels without asking") << "" << QStringList{"esc"} << aucune << "" << 0 << 0;
    // clang-format on
}

// A confirmed sheet never hands back "": "" always means cancelled.
void TestWinNomCpte::rendu() {
    QFETCH(QString, proposition);
    QFETCH(QStringList, pas);
    QFETCH(QList<int>, reponses);
    QFETCH(QString, rendu);
    QFETCH(int, bips);
    QFETCH(int, questions);
    // The answers must be queued before Demander, because the question comes up while the sheet is
    // running.
    for (const int r : reponses)
        platform::Dialogs::queueButton(platform::DialogButton(r));
    Feuilles::quandOuvert([&](WinNomCpte& w) {
        for (const QString& p : pas) {
            // Every step needs the sheet still open, so a row whose sheet closes early fails and
            // names that step.
            QVERIFY2(w.isVisible(), qPrintable(QStringLiteral("closed before ") + p));
            faire(w, p);
        }
        // The last step of each row must have closed the sheet.
        QVERIFY(!w.isVisible());
    });
    QCOMPARE(WinNomCpte::Demander(nullptr, proposition, Localisation::Btn_Renomm_Cpte()), rendu);
    QCOMPARE(platform::takeBeepCount(), bips);
    const QList<platform::Dialogs::Record> vues = platform::Dialogs::takeRecords();
    QCOMPARE(vues.size(), questions);
    // Every question shown must be the empty-name question, with Recommencer as action, Annuler as
    // cancel and no alternate.
    for (const auto& q : vues) {
        QCOMPARE(q.message.message, Localisation::Txt_Vous_avez_entre_aucun_nom());
        QCOMPARE(q.message.action, Localisation::Btn_Recommencer());
        QCOMPARE(q.message.cancel, Localisation::Btn_Annuler());
        QVERIFY(q.message.alternate.isEmpty());
    }
}

// The proposal is in the field, wholly selected, with the keyboard focus; a proposal the filter keeps
// does not beep.
void TestWinNomCpte::ouverture() {
    Feuilles::quandOuvert([](WinNomCpte& w) {
        QCOMPARE(w.EditFieldUserCpte->text(), QStringLiteral("Nouveau Compte 4"));
        // The whole proposal is selected, so the first key typed replaces it.
        QCOMPARE(w.EditFieldUserCpte->selectedText(), QStringLiteral("Nouveau Compte 4"));
        QCOMPARE(w.focusWidget(), w.EditFieldUserCpte);
        QVERIFY(w.PushButtonOk->isEnabled());
        QVERIFY(w.DrapMovableModal);
        w.PushButtonAnnul->click();
    });
    WinNomCpte::Demander(nullptr, QStringLiteral("Nouveau Compte 4"), Localisation::Btn_Creer_Cpte());
    QCOMPARE(platform::takeBeepCount(), 0);
}

// A close request other than OK or Annuler is refused with a beep, the sheet as it was.
void TestWinNomCpte::fermetureRefusee() {
    Feuilles::quandOuvert([](WinNomCpte& w) {
        QTest::keyClicks(w.EditFieldUserCpte, QStringLiteral("Club"));
        // close() returns false when the sheet refuses, and the typed "Club" stays in the field.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(platform::takeBeepCount(), 1);
        QCOMPARE(w.EditFieldUserCpte->text(), QStringLiteral("Club"));
        // OK still works afterwards and hands back "Club" in place of the proposal "Perso".
        w.PushButtonOk->click();
    });
    QCOMPARE(WinNomCpte::Demander(nullptr, QStringLiteral("Perso"), Localisation::Btn_Creer_Cpte()),
             QStringLiteral("Club"));
}

void TestWinNomCpte::drapMenu_data() {
    // avant is DrapMenu before the sheet opens; false stands for a sheet opened while the
    // preferences window already holds the flag down.
    QTest::addColumn<bool>("avant");
    QTest::addColumn<bool>("ok");
    QTest::newRow("idle, OK") << true << true;
    QTest::newRow("idle, Annuler") << true << false;
    QTest::newRow("busy (over the preferences window), OK") << false << true;
}

// Cleared while the sheet is up, given back as it was when the sheet closes.
void TestWinNomCpte::drapMenu() {
    QFETCH(bool, avant);
    QFETCH(bool, ok);
    Fncts::DrapMenu = avant;
    // pendant starts true, so the check at 691 also fails if the handler never ran.
    bool pendant = true;
    Feuilles::quandOuvert([&](WinNomCpte& w) {
        pendant = Fncts::DrapMenu;
        (ok ? w.PushButtonOk : w.PushButtonAnnul)->click();
    });
    WinNomCpte::Demander(nullptr, QStringLiteral("Perso"), Localisation::Btn_Creer_Cpte());
    QVERIFY(!pendant);
    QCOMPARE(Fncts::DrapMenu, avant);
}

// Every use starts from its caller's proposal and caption, whatever the last one left.
void TestWinNomCpte::deuxUsages() {
    // The two handlers serve the two Demander calls in turn, as the expected results at 706 and
    // 708 show.
    Feuilles::quandOuvert([](WinNomCpte& w) {
        QTest::keyClicks(w.EditFieldUserCpte, QStringLiteral("Tape"));
        w.PushButtonAnnul->click();
    });
    Feuilles::quandOuvert([](WinNomCpte& w) {
        // The text typed in the first sheet is gone; the field holds only the second caller's
        // proposal, with its caption on OK.
        QCOMPARE(w.EditFieldUserCpte->text(), QStringLiteral("Second"));
        QCOMPARE(w.PushButtonOk->text(), Localisation::Btn_Renomm_Cpte());
        w.PushButtonOk->click();
    });
    QCOMPARE(WinNomCpte::Demander(nullptr, QStringLiteral("Premier"), Localisation::Btn_Creer_Cpte()),
             QString());
    QCOMPARE(WinNomCpte::Demander(nullptr, QStringLiteral("Second"), Localisation::Btn_Renomm_Cpte()),
             QStringLiteral("Second"));
}

QM_TEST_MAIN(TestWinNomCpte)
#include "tst_winnomcpte.moc"
