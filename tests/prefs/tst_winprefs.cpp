// The preferences window: every control at its design place with its caption and anchors, the opening
// that fills the window from the settings and the first account, the masked and validated fields, and
// the frame (one window at a time, closed only through OK).
#include "platform/AnchorLayout.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "store/Settings.h"
#include "support/ServicesPrefsFaux.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <vector>

using namespace qm;
using prefs::WinPrefs;

namespace {

using FauxServices = test::ServicesPrefsFaux;

// Every field is set away from its default, and the outgoing half differs from the incoming one
// (user "out.user" against nom + ".user", port 465 against 995, SSL type 5 against 4), so a
// control wired to the wrong field shows a wrong value.
AccountRecord compte(const QString& nom) {
    AccountRecord a;
    a.UserCpte = nom;
    a.UserEmail = QStringLiteral("me@example.com alias@example.com");
    a.UserNameIn = nom + QStringLiteral(".user");
    a.UserPassIn = QStringLiteral("s3cret pass");
    a.PassCrypt = true;
    a.ServerPOP = QStringLiteral("pop.example.com");
    a.PortIn = 995;
    a.SecureSLin = true;
    a.SSLTypeIn = 4;
    a.Include = false;
    a.UserNameOut = QStringLiteral("out.user");
    a.UserPassOut = QStringLiteral("outpass");
    a.ServerSMTP = QStringLiteral("smtp.example.com");
    a.PortOut = 465;
    a.SecureSLout = true;
    a.SSLTypeOut = 5;
    a.ModeSMTP = 0;
    a.AuthentifOut = true;
    a.SignaturEm = QStringLiteral("--\nme");
    return a;
}

// Each of the letters L, T, R and B sets its own side, in any order, and other characters are
// ignored; "RB", for example, gives right and bottom only, so the control moves with the lower
// right corner.
platform::Anchors ancres(const QString& s) {
    return {.left = s.contains(QLatin1Char('L')),
            .top = s.contains(QLatin1Char('T')),
            .right = s.contains(QLatin1Char('R')),
            .bottom = s.contains(QLatin1Char('B'))};
}

// Returns what a control shows for its kind: a label's or a button's text (check boxes included),
// a combo box's current item, or a line edit's text. Any other widget, such as the slider or the
// focus canvas, gives an empty string, which is why their design rows expect one.
QString legende(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return QString();
}

} // namespace

// The fake services are a member whose address is handed to the window in init, so each test fills
// m_services before opening and the window reads what the test set.
class TestWinPrefs : public QObject {
    Q_OBJECT

    FauxServices m_services;

    // Any window left from an earlier call is destroyed first, so the one returned is built from
    // the current m_services and flags, not from the state of an earlier opening.
    WinPrefs& ouvrir() {
        WinPrefs::Detruire();
        return WinPrefs::instance();
    }

private Q_SLOTS:
    // m_services is reset to a fresh fake on each test, and the help tags and the menu flag are
    // put back to true, the state the opening tests compare against.
    void init() {
        m_services = FauxServices();
        Fncts::AffHelpTag = true;
        Fncts::DrapMenu = true;
        WinPrefs::SetServices(&m_services);
    }
    // The window is destroyed while its services are still set; only then is the pointer to
    // m_services cleared.
    void cleanup() {
        WinPrefs::Detruire();
        WinPrefs::SetServices(nullptr);
    }

    void design_data();
    void design();
    void frame();
    void opening_fillsAccountAndOptions();
    void opening_optionsFollowSettings_data();
    void opening_optionsFollowSettings();
    void opening_emptyListGivesDefaultRow();
    void sslTypeOffLooksDisabled();
    void place_data();
    void place();
    void typedInput_data();
    void typedInput();
    void passwordsMaskedAndWhole();
    void closeOnlyThroughOk();
};

// One row per control: its object name, its rectangle at the design size kTaille, its anchor
// letters and the caption it shows.
void TestWinPrefs::design_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("ancres");
    QTest::addColumn<QString>("texte");
    namespace L = Localisation;
    // The row's name doubles as the object name that design() searches for.
    auto r = [](const char* nom, QRect place, const char* a, const QString& texte) {
        QTest::newRow(nom) << QString::fromLatin1(nom) << place << QString::fromLatin1(a) << texte;
    };
    r("StaticTextNomUser", {20, 113, 121, 20}, "LT", L::StText_NomUser());
    r("StaticTextMotPass", {20, 145, 121, 20}, "LT", L::StText_MotPass());
    r("StaticTextServer", {20, 177, 121, 20}, "LT", L::StText_ServerIn());
    r("StaticTextPort", {20, 209, 121, 20}, "LT", L::StText_Port());
    r("EditFieldUserNameIn", {148, 112, 392, 22}, "LTR", QString());
    r("EditFieldUserPassIn", {146, 144, 329, 22}, "LTR", QString());
    r("EditFieldServerPOP", {148, 176, 392, 22}, "LTR", QString());
    // The port field shows 110 and the SSL type field 1 when no account fills them, as in the
    // empty-list opening.
    r("EditFieldPortIn", {148, 208, 70, 22}, "LT", QStringLiteral("110"));
    r("CheckBoxSSLin", {435, 209, 60, 21}, "TR", L::ChBoxSSL());
    r("EditFieldSSLTypeIn", {500, 208, 40, 22}, "TR", QStringLiteral("1"));
    r("CheckBoxBounceDock", {20, 452, 295, 20}, "LT", L::ChBoxBounceDock());
    r("SliderVol", {400, 517, 140, 23}, "TR", QString()); // one below its design place once opened
    r("CheckBoxMobPref", {20, 592, 224, 20}, "LB", L::ChBoxMobPref());
    r("PushButtonOk", {460, 592, 80, 20}, "RB", L::Btn_Ok());
    r("StaticTextParamMessag", {20, 14, 520, 14}, "LTR", L::StText_ParamMessag());
    r("StaticTextCompte", {72, 40, 69, 20}, "LT", L::StText_Compte());
    r("PopupMenuCompte", {148, 40, 333, 20}, "LTR", L::Txt_Compte_par_defaut());
    r("CheckBoxInclude", {148, 242, 242, 21}, "LT", L::ChBoxInclude());
    r("PushButtAdd", {20, 40, 26, 20}, "LT", QStringLiteral("+"));
    r("PushButtSupp", {49, 40, 26, 20}, "LT", QStringLiteral("-"));
    r("PushButtRenom", {485, 40, 26, 20}, "TR", QStringLiteral("\\"));
    r("StaticTextVolume", {310, 516, 80, 20}, "TR", L::StText_Volume());
    r("PushButtReord", {514, 40, 26, 20}, "TR", QStringLiteral("⇅"));
    r("CheckBoxPassCrypt", {506, 145, 34, 20}, "TR", L::ChBoxPassCrypt());
    r("EditFieldUserEmail", {148, 80, 392, 22}, "LTR", QString());
    r("StaticTextEmailAdr", {20, 81, 121, 20}, "LT", L::StText_EmailAdr());
    r("CheckBoxMotsGras", {20, 276, 365, 20}, "LT", L::ChBoxMotsGras());
    // Takes the hidden badge box's room, so that its caption shows whole.
    r("CheckBoxMessCpteG", {20, 420, 520, 20}, "LT", L::ChBoxMessCpteG());
    r("CheckBoxPasQuitQdClose", {20, 308, 456, 20}, "LT", L::ChBoxPasQuitQdClose());
    r("CheckBoxAutoActivWin", {40, 332, 345, 20}, "LT", L::ChBoxAutoActivWin());
    r("CheckBoxAutoHideWin", {40, 356, 345, 20}, "LT", L::ChBoxAutoHideWin());
    r("CheckBoxQueSiNouvMess", {320, 452, 220, 20}, "TR", L::ChBoxQueSiNouvMess());
    r("CheckBoxAutoUpdt", {20, 548, 286, 20}, "LT", L::ChBoxAutoUpdt());
    r("StaticTextTriCol", {20, 483, 295, 20}, "LTR", L::StTextTriCol());
    r("PopupMenuTriCol", {320, 483, 190, 20}, "TR", QStringLiteral("No"));
    r("CheckBoxAffHlpTg", {20, 516, 286, 20}, "LT", L::ChBoxAffHlpTg());
    r("PushButtIntKey", {479, 144, 26, 20}, "TR", QStringLiteral("§"));
    r("StTextAppPassW", {20, 388, 293, 20}, "LTR", L::StText_AppPassW());
    r("EditFieldAppPassW", {320, 387, 220, 22}, "TR", QString());
    r("CanvFocus", {530, 0, 30, 20}, "TR", QString());
    r("PushButtLBsortDir", {514, 483, 26, 20}, "TR", QStringLiteral("∧"));
    r("PushButtWsmtp", {422, 242, 118, 20}, "TR", L::BevBtn_Smtp());
    r("CheckBoxBadgeIcon", {320, 420, 220, 20}, "LTR", L::ChBoxBadgeIcon());
    // Made with "UI"; pairing it blanks both members until a window blocks.
    r("LabBlockUI", {0, 0, 16, 16}, "LT", QStringLiteral(" "));
}

// Each control at its design place with its caption; at a larger size it follows its anchors.
void TestWinPrefs::design() {
    QFETCH(QString, nom);
    QFETCH(QRect, place);
    QFETCH(QString, ancres);
    QFETCH(QString, texte);
    WinPrefs& w = ouvrir();
    auto* c = w.findChild<QWidget*>(nom, Qt::FindDirectChildrenOnly);
    QVERIFY2(c != nullptr, qPrintable(nom));
    auto* layout = qobject_cast<platform::AnchorLayout*>(w.layout());
    QVERIFY(layout != nullptr);
    // The layout is set to exactly kTaille first, so that every control sits at its design
    // rectangle before the comparison.
    layout->setGeometry(QRect(QPoint(0, 0), WinPrefs::kTaille));
    QCOMPARE(c->geometry(), place);
    QCOMPARE(layout->anchors(c), ::ancres(ancres));
    QCOMPARE(legende(c), texte);

    // Worked: the window grows by 100 across and 60 down. EditFieldUserNameIn, anchored LTR at
    // {148,112,392,22}, becomes 492 wide in place. PushButtonOk, anchored RB at {460,592,80,20},
    // moves to (560,652). A control anchored L or T only stays put.
    const int dx = 100, dy = 60;
    layout->setGeometry(QRect(0, 0, WinPrefs::kTaille.width() + dx, WinPrefs::kTaille.height() + dy));
    const platform::Anchors a = ::ancres(ancres);
    QRect attendu = place;
    // Anchors on both sides stretch the control; on the right or bottom side alone, they move it
    // by the growth.
    if (a.left && a.right)
        attendu.setWidth(place.width() + dx);
    else if (a.right)
        attendu.translate(dx, 0);
    if (a.top && a.bottom)
        attendu.setHeight(place.height() + dy);
    else if (a.bottom)
        attendu.translate(0, dy);
    QCOMPARE(c->geometry(), attendu);
}

// The window is modal and fixed at kTaille, since its minimum and maximum sizes are equal, with
// neither a close box nor min/max buttons.
void TestWinPrefs::frame() {
    WinPrefs& w = ouvrir();
    QCOMPARE(&WinPrefs::instance(), &w); // asking again gives the open window
    QCOMPARE(w.windowTitle(), Localisation::Prefs_Title());
    QCOMPARE(w.minimumSize(), WinPrefs::kTaille);
    QCOMPARE(w.maximumSize(), WinPrefs::kTaille);
    QVERIFY(w.isModal());
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(w.PushButtonOk->isDefault());
    QCOMPARE(w.SliderVol->minimum(), 0);
    QCOMPARE(w.SliderVol->maximum(), 100);
    QCOMPARE(w.SliderVol->pageStep(), 20);
    QVERIFY(w.SliderVol->hasTracking());
    // Exactly two members exist, indices 0 and 1; asking for index 2 gives null.
    QVERIFY(w.LabBlockUI(0) && w.LabBlockUI(1) && !w.LabBlockUI(2));
    QVERIFY(w.LabBlockUI(0)->isHidden());
    // The focus timer fires once after 10 ms; the opening starts it, as
    // opening_fillsAccountAndOptions checks.
    QCOMPARE(w.TimerFocus->interval(), 10);
    QVERIFY(w.TimerFocus->isSingleShot());
    // The two-line help tags show on two lines: drawn, each is as tall as two lines of text.
    for (QWidget* c : {static_cast<QWidget*>(w.PushButtAdd), static_cast<QWidget*>(w.PushButtIntKey)}) {
        const QString tip = c->toolTip();
        QLabel dessin(tip);
        QLabel uneLigne(QStringLiteral("x"));
        QVERIFY2(dessin.sizeHint().height() >= 2 * uneLigne.sizeHint().height(), qPrintable(tip));
    }
    QCOMPARE(w.PushButtAdd->toolTip(), QStringLiteral("Ajouter un compte\nPresser la touche ⌘ ou ⌥ tout en "
                                                      "cliquant pour dupliquer les réglages actuels"));
    // The focus order begins on the canvas and runs through the account fields in the design's order.
    QCOMPARE(w.CanvFocus->nextInFocusChain(), w.EditFieldUserEmail);
    QCOMPARE(w.EditFieldUserEmail->nextInFocusChain(), w.EditFieldUserNameIn);
    QCOMPARE(w.EditFieldUserPassIn->nextInFocusChain(), w.PushButtIntKey);
}

// Two accounts are given, and the second has its own user name, so that showing account 1 instead
// of account 0 would fail the check on the name field.
void TestWinPrefs::opening_fillsAccountAndOptions() {
    m_services.comptes.liste = {compte(QStringLiteral("Perso")), compte(QStringLiteral("Travail"))};
    m_services.comptes.liste[1].UserNameIn = QStringLiteral("other");
    WinPrefs& w = ouvrir();

    QCOMPARE(w.PopupMenuCompte->count(), 2);
    QCOMPARE(w.PopupMenuCompte->itemText(1), QStringLiteral("Travail"));
    QCOMPARE(w.PopupMenuCompte->currentIndex(), 0);
    // TampIndex holds the index of the account on show, which matches the popup's selection.
    QCOMPARE(w.TampIndex, 0);
    // Account 0, never the other one.
    QCOMPARE(w.EditFieldUserNameIn->text(), QStringLiteral("Perso.user"));
    QCOMPARE(w.EditFieldUserEmail->text(), QStringLiteral("me@example.com alias@example.com"));
    QCOMPARE(w.EditFieldUserPassIn->text(), QStringLiteral("s3cret pass"));
    QCOMPARE(w.EditFieldServerPOP->text(), QStringLiteral("pop.example.com"));
    QCOMPARE(w.EditFieldPortIn->text(), QStringLiteral("995"));
    QVERIFY(w.CheckBoxPassCrypt->isChecked());
    QVERIFY(w.CheckBoxSSLin->isChecked());
    QCOMPARE(w.EditFieldSSLTypeIn->text(), QStringLiteral("4"));
    QVERIFY(w.EditFieldSSLTypeIn->isEnabled());
    QVERIFY(!w.CheckBoxInclude->isChecked());
    // The outgoing half waits in the buffer.
    QCOMPARE(w.WsmtpUserName, QStringLiteral("out.user"));
    QCOMPARE(w.WsmtpUserPass, QStringLiteral("outpass"));
    QCOMPARE(w.WsmtpServer, QStringLiteral("smtp.example.com"));
    QCOMPARE(w.WsmtpPort, 465);
    QVERIFY(w.WsmtpSecureSL);
    QCOMPARE(w.WsmtpSSLType, 5);
    QCOMPARE(w.WsmtpMode, 0);
    QVERIFY(w.WsmtpAuthentif);
    QCOMPARE(w.WsmtpSignatur, QStringLiteral("--\nme"));

    // The column popup has one row per list column, hidden ones included.
    QCOMPARE(w.PopupMenuTriCol->count(), kNbColonnesListe);
    QCOMPARE(w.PopupMenuTriCol->itemText(5), QStringLiteral("Objet"));
    // Row 12 of the column popup shows only its digits.
    QCOMPARE(w.PopupMenuTriCol->itemText(12), QStringLiteral("12"));
    QVERIFY(w.CheckBoxBadgeIcon->isHidden());
    // At opening the window is marked movable-modal, no account or password change is flagged yet,
    // and DrapMenuTemp keeps the value DrapMenu had before opening (true here, from init).
    QVERIFY(w.DrapMovableModal);
    QVERIFY(!w.DrapCptesChgt && !w.DrapPassChgt);
    QVERIFY(w.DrapMenuTemp);
    QVERIFY(!Fncts::DrapMenu); // busy while the window is open
    QVERIFY(w.TimerFocus->isActive());
}

void TestWinPrefs::opening_optionsFollowSettings_data() {
    QTest::addColumn<bool>("on");
    QTest::newRow("all on") << true;
    QTest::newRow("all off") << false;
}

// Every option shows its own setting: each set opposite to its neighbours' would catch a cross-wiring.
void TestWinPrefs::opening_optionsFollowSettings() {
    QFETCH(bool, on);
    AppSettings& r = m_services.reglages;
    r.MotsGras = on;
    r.PasQuitQdClose = !on;
    r.AutoActivWin = on;
    r.AutoHideWin = !on;
    r.WinCptMessGlobal = on;
    r.DrBadgeIcon = !on;
    r.BounceDock = on;
    r.QueSiNouvMess = !on;
    r.AutoCheckUpdt = on;
    // The volume 35 and the sort column 9 are values far from the other row's 100 and 0.
    r.VolSon = on ? 35 : 100;
    m_services.sortCol = on ? 9 : 0;
    m_services.sortAsc = on;
    m_services.passLancement = on ? QStringLiteral("lancement") : QString();
    Fncts::AffHelpTag = on;
    Fncts::DrapMenu = on;

    WinPrefs& w = ouvrir();
    QCOMPARE(w.CheckBoxMotsGras->isChecked(), on);
    QCOMPARE(w.CheckBoxPasQuitQdClose->isChecked(), !on);
    QCOMPARE(w.CheckBoxAutoActivWin->isChecked(), on);
    QCOMPARE(w.CheckBoxAutoHideWin->isChecked(), !on);
    QCOMPARE(w.CheckBoxMessCpteG->isChecked(), on);
    QCOMPARE(w.CheckBoxBadgeIcon->isChecked(), !on);
    QCOMPARE(w.CheckBoxBounceDock->isChecked(), on);
    QCOMPARE(w.CheckBoxQueSiNouvMess->isChecked(), !on);
    QCOMPARE(w.CheckBoxAutoUpdt->isChecked(), on);
    QCOMPARE(w.CheckBoxAffHlpTg->isChecked(), on);
    QCOMPARE(w.SliderVol->value(), on ? 35 : 100);
    QCOMPARE(w.PopupMenuTriCol->currentIndex(), on ? 9 : 0);
    // An ascending sort shows ∧, a descending one ∨.
    QCOMPARE(w.PushButtLBsortDir->text(), on ? QStringLiteral("∧") : QStringLiteral("∨"));
    // The launch-password field shows the stored launch password, or stays empty when there is
    // none.
    QCOMPARE(w.EditFieldAppPassW->text(), m_services.passLancement);
    // The indented boxes are usable only while their box is ticked.
    QCOMPARE(w.CheckBoxAutoActivWin->isEnabled(), !on);
    QCOMPARE(w.CheckBoxAutoHideWin->isEnabled(), !on);
    // Help tags follow the option.
    QCOMPARE(w.PushButtAdd->toolTip().isEmpty(), !on);
    // DrapMenuTemp mirrors DrapMenu as it was before the opening: true in the "all on" row, false
    // in the "all off" row.
    QCOMPARE(w.DrapMenuTemp, on);
}

// m_services was reset in init, so the account list is empty.
void TestWinPrefs::opening_emptyListGivesDefaultRow() {
    WinPrefs& w = ouvrir();
    QCOMPARE(w.PopupMenuCompte->count(), 1);
    QCOMPARE(w.PopupMenuCompte->currentText(), Localisation::Txt_Compte_par_defaut());
    QCOMPARE(w.EditFieldPortIn->text(), QStringLiteral("110"));
    // With no account the SSL box is off, so the SSL type field is disabled.
    QVERIFY(!w.EditFieldSSLTypeIn->isEnabled());
}

// The SSL type turned off with SSL takes the platform's disabled colours; on again, it is black on white.
void TestWinPrefs::sslTypeOffLooksDisabled() {
    m_services.comptes.liste = {compte(QStringLiteral("Perso"))};
    WinPrefs& w = ouvrir();
    QLineEdit* type = w.EditFieldSSLTypeIn;
    // The application's palette for this widget is read before the toggle and serves as the
    // reference for the disabled colours.
    const QPalette plateforme = QApplication::palette(type);
    w.CheckBoxSSLin->setChecked(false);
    QVERIFY(!type->isEnabled());
    QCOMPARE(type->palette().color(QPalette::Disabled, QPalette::Text),
             plateforme.color(QPalette::Disabled, QPalette::Text));
    QCOMPARE(type->palette().color(QPalette::Disabled, QPalette::Base),
             plateforme.color(QPalette::Disabled, QPalette::Base));
    // The image drawn: the field's inside shows the platform's disabled base, not white.
    const QImage image = type->grab().toImage();
    // The point tested is half way across and three pixels down, inside the field's frame, where
    // the base colour is drawn.
    QCOMPARE(image.pixelColor(image.width() / 2, 3), plateforme.color(QPalette::Disabled, QPalette::Base));
    w.CheckBoxSSLin->setChecked(true);
    QVERIFY(type->isEnabled());
    QCOMPARE(type->palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    QCOMPARE(type->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
}

// The rows fit a window 560 wide, as the design rectangles reach x 560. It is centred: 100 + (801
// − 560) / 2 = 220.5, giving 220. It is kept at x ≥ 0 and then at x ≤ screen − 560 (1920 − 560 =
// 1360), the right limit winning: 500 − 560 = −60. It is always placed 30 below the main window's
// top, with no lower limit.
void TestWinPrefs::place_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<int>("ecran");
    QTest::addColumn<QPoint>("attendu");
    QTest::newRow("centred, fraction dropped") << QRect(100, 50, 801, 600) << 1920 << QPoint(220, 80);
    QTest::newRow("narrow at left edge") << QRect(0, 10, 300, 300) << 1920 << QPoint(0, 40);
    QTest::newRow("past the right edge") << QRect(1700, 0, 400, 300) << 1920 << QPoint(1360, 30);
    QTest::newRow("screen narrower: right wins") << QRect(0, 0, 300, 200) << 500 << QPoint(-60, 30);
    QTest::newRow("top not limited") << QRect(100, 1000, 560, 100) << 1920 << QPoint(100, 1030);
}

void TestWinPrefs::place() {
    QFETCH(QRect, main);
    QFETCH(int, ecran);
    QFETCH(QPoint, attendu);
    QCOMPARE(WinPrefs::Place(main, ecran), attendu);
}

// The port field refuses a keystroke that would pass 65535 or a sixth digit, so "65536" stops at
// "6553" and "123456" at "12345". A leading zero goes once another digit follows, while a lone "0"
// stays. The SSL type takes a single digit.
void TestWinPrefs::typedInput_data() {
    QTest::addColumn<QString>("champ");
    QTest::addColumn<QString>("tape");
    QTest::addColumn<QString>("attendu");
    const QString port = QStringLiteral("EditFieldPortIn");
    QTest::newRow("port 0") << port << "0"
                            << "0";
    QTest::newRow("port 1") << port << "1"
                            << "1";
    QTest::newRow("port 40000") << port << "40000"
                                << "40000";
    QTest::newRow("port 65535") << port << "65535"
                                << "65535";
    QTest::newRow("port 65536") << port << "65536"
                                << "6553";
    QTest::newRow("port 70000") << port << "70000"
                                << "7000";
    QTest::newRow("port letters, refused") << port << "ab-c"
                                           << "110";
    QTest::newRow("port six digits") << port << "123456"
                                     << "12345";
    QTest::newRow("port 0995") << port << "0995"
                               << "995";
    const QString type = QStringLiteral("EditFieldSSLTypeIn");
    QTest::newRow("type 3") << type << "3"
                            << "3";
    QTest::newRow("type two digits") << type << "35"
                                     << "3";
    QTest::newRow("type letter, refused") << type << "x"
                                          << "1";
}

// The SSL box is ticked first because the type field is disabled while it is off. findChild
// searches the whole tree, not only the direct children.
void TestWinPrefs::typedInput() {
    QFETCH(QString, champ);
    QFETCH(QString, tape);
    QFETCH(QString, attendu);
    WinPrefs& w = ouvrir();
    w.CheckBoxSSLin->setChecked(true);
    auto* e = w.findChild<QLineEdit*>(champ);
    QVERIFY(e != nullptr && e->isEnabled());
    // Typed over what the field holds (110, 1): an emptied field would show its rule's value.
    e->selectAll();
    QTest::keyClicks(e, tape);
    QCOMPARE(e->text(), attendu);
}

// Both password fields are checked: the account's incoming password and the launch password.
void TestWinPrefs::passwordsMaskedAndWhole() {
    WinPrefs& w = ouvrir();
    // Long, with tabs, blanks and accents: taken whole, never shown.
    const QString secret = QString(QStringLiteral("pä ss\twörd-")).repeated(12);
    for (QLineEdit* e : {w.EditFieldUserPassIn, w.EditFieldAppPassW}) {
        QCOMPARE(e->echoMode(), QLineEdit::Password);
        e->clear();
        e->insert(secret);
        QCOMPARE(e->text(), secret);
        // The shown text must not hold any part of the secret, so the echo really masks it.
        QVERIFY(!e->displayText().contains(QStringLiteral("ss")));
        // A line end cannot enter a one-line secret.
        e->clear();
        e->insert(QStringLiteral("ab\ncd"));
        QVERIFY(!e->text().contains(QLatin1Char('\n')));
    }
}

// close() is refused and returns false, Escape does nothing, and while the window is open DrapMenu
// stays false. Clicking OK hides the window, clears DrapMovableModal and gives DrapMenu back.
void TestWinPrefs::closeOnlyThroughOk() {
    Fncts::DrapMenu = true;
    WinPrefs& w = ouvrir();
    w.show();
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(!Fncts::DrapMenu);
    QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.DrapMovableModal);
    QVERIFY(Fncts::DrapMenu); // given back as it was
    // The next opening is a new window, its flags fresh.
    WinPrefs::Detruire();
    // After Detruire no window exists, so instance() builds a new one with DrapMovableModal set
    // again.
    QVERIFY(!WinPrefs::exists());
    QVERIFY(WinPrefs::instance().DrapMovableModal);
}

// Creates the application and runs this single test class.
QTEST_MAIN(TestWinPrefs)
#include "tst_winprefs.moc"
