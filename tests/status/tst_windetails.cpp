// The fetch-details panel: its controls at their design places with whole texts, the sign between the
// asked and received numbers, the delete guard and its question, the pause slider, the keys, the closing
// rule, the docking (on the screen the main window is on), and with the whole program: the saved place
// and guard across a restart, the toggle, and a real fetch from Dovecot shown as it goes.
#include "support/Attentes.h"
#include "support/Dovecot.h"
#include "support/Programme.h"
#include "support/TestSupport.h"

#include "app/App.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "status/WinDetails.h"
#include "store/PrefsFile.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace qm;
using platform::DialogButton;
using platform::MemoAncrage;

Q_DECLARE_METATYPE(qm::platform::DialogButton)

namespace {

const QRect kMain(100, 100, 400, 300);
// The second screen of this test program, right of the first (800 x 600).
const QRect kEcran2(800, 0, 1024, 768);

// Lets posted events (moves, paints) through, in order. Not a nested event loop: after an earlier
// program's quit one would return at once.
void pomper(int ms = 30) {
    test::laisserPasser(ms);
}

QColor couleurTexte(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

// What the panel reaches of the program, played by the test.
struct Faux : ServicesDetails {
    QWidget main;
    bool runActive = false;
    bool appQuitte = false;
    bool quitAccepte = false;
    int arrets = 0;
    int quitArme = 0;
    int masquee = 0;
    int frontOublie = 0;
    QList<bool> gardes;
    QWidget* WinMain() const override { return const_cast<QWidget*>(&main); }
    bool RunActive() const override { return runActive; }
    void ArretUrgence() override { ++arrets; }
    bool AppQuitte() const override { return appQuitte; }
    bool QuitAccepte() const override { return quitAccepte; }
    void ArmerQuit() override { ++quitArme; }
    void Masquee() override { ++masquee; }
    void OublierFenetrFront() override { ++frontOublie; }
    void GardeChangee(bool on) override { gardes << on; }
};

QString lirePrefs() {
    QFile f(QDir(Fncts::DossierPref).filePath(store::kNomFichierPrefs));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void ecrirePrefs(const QString& texte) {
    QFile f(QDir(Fncts::DossierPref).filePath(store::kNomFichierPrefs));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texte.toUtf8());
}

QString valeurPrefs(const QString& cle) {
    const QRegularExpression ligne(QStringLiteral("^") + QRegularExpression::escape(cle) +
                                       QStringLiteral(" :@: (.*)$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = ligne.match(lirePrefs());
    return m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("<none>");
}

QByteArray mail(const QByteArray& subject) {
    return "From: Sender <s@example.com>\r\nTo: me@example.com\r\nSubject: " + subject +
           "\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nBody line\r\n";
}

} // namespace

class TestWinDetails : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    Faux* m_faux = nullptr;
    test::Dovecot m_server;

    WinDetails& d() { return WinDetails::instance(); }

    WinDetails& montree(QPoint place) {
        WinDetails& w = d();
        w.setGeometry(QRect(place, w.size()));
        w.show();
        pomper();
        return w;
    }

private Q_SLOTS:
    void initTestCase() {
        test::useScratchFolders(m_home.path());
        QList<QRect> ecrans;
        for (const QScreen* e : QGuiApplication::screens())
            ecrans << e->geometry();
        QCOMPARE(ecrans.size(), 2);
        QVERIFY(ecrans.contains(kEcran2));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(QGuiApplication::screens().first(), QGuiApplication::primaryScreen());
    }

    void init() {
        Fncts::InitModule();
        m_faux = new Faux;
        m_faux->main.setGeometry(kMain);
        WinDetails::SetServices(m_faux);
        WinDetails::SetAncrage({});
        Fncts::ModificateursPourTests(std::nullopt);
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
    }

    void cleanup() {
        WinDetails::Detruire();
        WinDetails::SetServices(nullptr);
        WinDetails::SetAncrage({});
        delete m_faux;
        m_faux = nullptr;
        Fncts::ModificateursPourTests(std::nullopt);
        platform::Dialogs::setObserver({});
        Fncts::InitModule();
    }

    // ------------------------------------------------------------------ frame and controls

    void controlesALeurPlace_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QRect>("place");
        QTest::newRow("StaticTextIDenv") << "StaticTextIDenv" << QRect(143, 67, 60, 18);
        QTest::newRow("EditFieldCpte") << "EditFieldCpte" << QRect(59, 16, 221, 22);
        QTest::newRow("StaticTextIDrecu") << "StaticTextIDrecu" << QRect(225, 67, 60, 18);
        QTest::newRow("EditFieldIDenv") << "EditFieldIDenv" << QRect(148, 45, 50, 22);
        QTest::newRow("EditFieldIDrecu") << "EditFieldIDrecu" << QRect(230, 45, 50, 22);
        QTest::newRow("StaticTextCpte") << "StaticTextCpte" << QRect(12, 17, 43, 20);
        QTest::newRow("StaticTextTest") << "StaticTextTest" << QRect(198, 46, 32, 17);
        QTest::newRow("CheckBoxPasSupp") << "CheckBoxPasSupp" << QRect(12, 88, 268, 20);
        QTest::newRow("StaticTextFin") << "StaticTextFin" << QRect(12, 44, 112, 20);
        QTest::newRow("StaticTextNbSpam") << "StaticTextNbSpam" << QRect(12, 62, 90, 20);
        // The shared opening offset moves sliders down; the panel keeps its slider at the design place.
        QTest::newRow("SliderPause") << "SliderPause" << QRect(122, 109, 158, 23);
        QTest::newRow("StaticTextPause") << "StaticTextPause" << QRect(12, 109, 108, 16);
        QTest::newRow("LabBlockUI") << "LabBlockUI" << QRect(0, 0, 16, 16);
        QTest::newRow("LabBlockUI1") << "LabBlockUI1" << QRect(0, 0, 16, 16);
    }
    void controlesALeurPlace() {
        QFETCH(QString, nom);
        QFETCH(QRect, place);
        WinDetails& w = montree(QPoint(300, 200));
        QWidget* c = w.findChild<QWidget*>(nom, Qt::FindDirectChildrenOnly);
        QVERIFY(c != nullptr);
        QCOMPARE(c->geometry(), place);
        // Labels, fields, box and slider are shown; only the blocking pair is hidden.
        QCOMPARE(c->isVisible(), !nom.startsWith(QLatin1String("LabBlockUI")));
    }

    void aLaCreation() {
        WinDetails& w = d();
        QVERIFY(w.isHidden());
        QCOMPARE(w.size(), QSize(292, 134));
        QCOMPARE(w.minimumSize(), QSize(292, 134));
        QCOMPARE(w.maximumSize(), QSize(292, 134));
        QCOMPARE(w.windowTitle(), QStringLiteral("✓"));
        QVERIFY(!(w.windowFlags() &
                  (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(w.windowFlags() & Qt::Tool);
        QVERIFY(w.CheckBoxPasSupp->isChecked());
        QVERIFY(w.GardeSuppression());
        QCOMPARE(w.CheckBoxPasSupp->text(), QStringLiteral("Ne pas supprimer message si ID ≠"));
        QCOMPARE(w.SliderPause->value(), 0);
        QCOMPARE(w.SliderPause->minimum(), 0);
        QCOMPARE(w.SliderPause->maximum(), 138);
        QCOMPARE(w.SliderPause->singleStep(), 1);
        QCOMPARE(w.SliderPause->pageStep(), 20);
        QVERIFY(!w.SliderPause->hasTracking());
        for (QLineEdit* e : {w.EditFieldCpte, w.EditFieldIDenv, w.EditFieldIDrecu}) {
            QVERIFY(e->text().isEmpty());
            QVERIFY(e->isReadOnly());
            QCOMPARE(e->palette().color(QPalette::Base), QColor(Qt::white));
            QCOMPARE(e->palette().color(QPalette::Text), QColor(Qt::black));
        }
        QVERIFY(w.EditFieldCpte->alignment() & Qt::AlignLeft);
        QVERIFY(w.EditFieldIDenv->alignment() & Qt::AlignRight);
        QVERIFY(w.EditFieldIDrecu->alignment() & Qt::AlignRight);
        QCOMPARE(w.StaticTextTest->text(), QStringLiteral("…"));
        QCOMPARE(w.StaticTextFin->text(), QStringLiteral("Attente Relevé"));
        QCOMPARE(w.StaticTextNbSpam->text(), QStringLiteral(" spam(s)"));
        QCOMPARE(w.StaticTextIDenv->text(), QStringLiteral("ID envoyé"));
        QCOMPARE(w.StaticTextIDrecu->text(), QStringLiteral("ID reçu"));
        QCOMPARE(w.StaticTextCpte->text(), QStringLiteral("Cpte :"));
        QCOMPARE(w.StaticTextPause->text(), QStringLiteral("Délai de pause :"));
        // Neither handler ran for the initial values.
        QCOMPARE(w.ValSlidPause(), 0);
        QVERIFY(m_faux->gardes.isEmpty());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        // The blocking pair: two hidden red labels, no third.
        for (int i : {0, 1}) {
            QLabel* l = w.LabBlockUI(i);
            QVERIFY(l != nullptr);
            QVERIFY(l->isHidden());
            QCOMPARE(couleurTexte(l), QColor(255, 0, 0));
        }
        QVERIFY(w.LabBlockUI(2) == nullptr);
    }

    // Every caption shows whole in the room the design gives it, the guard's caption included.
    void textesEntiers() {
        WinDetails& w = montree(QPoint(300, 200));
        w.StaticTextFin->setText(QStringLiteral("Récept. en cours…"));
        w.StaticTextNbSpam->setText(QStringLiteral("999 spam(s)"));
        for (QLabel* l : {w.StaticTextIDenv, w.StaticTextIDrecu, w.StaticTextCpte, w.StaticTextTest,
                          w.StaticTextFin, w.StaticTextNbSpam, w.StaticTextPause})
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                     qPrintable(l->objectName()));
        QVERIFY(w.CheckBoxPasSupp->sizeHint().width() <= w.CheckBoxPasSupp->width());
        QVERIFY(QFontMetrics(w.StaticTextTest->font()).inFont(QChar(0x2260))); // ≠
    }

    // ------------------------------------------------------------------ the sign

    void affIDs_data() {
        QTest::addColumn<QString>("envoye");
        QTest::addColumn<QString>("recu");
        QTest::addColumn<QString>("signe");
        QTest::addColumn<QColor>("couleur");
        const QColor vert(0x00, 0xC8, 0x00);
        const QColor rouge(0xFF, 0x00, 0x00);
        // Before each case the sign is a red "≠", so a sign left alone shows as such.
        QTest::newRow("equal") << "12"
                               << "12"
                               << "=" << vert;
        QTest::newRow("unequal") << "12"
                                 << "13"
                                 << "≠" << rouge;
        QTest::newRow("leading zeros") << "007"
                                       << "7"
                                       << "=" << vert;
        QTest::newRow("a fraction") << "12"
                                    << "12.0"
                                    << "=" << vert;
        QTest::newRow("no number is 0") << "abc"
                                        << "0"
                                        << "=" << vert;
        QTest::newRow("a blank before") << " 5"
                                        << "5"
                                        << "=" << vert;
        QTest::newRow("a sign") << "-3"
                                << "3"
                                << "≠" << rouge;
        QTest::newRow("received empty") << "12"
                                        << ""
                                        << "≠" << rouge;
        QTest::newRow("sent empty") << ""
                                    << "12"
                                    << "≠" << rouge;
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "≠" << rouge;
    }
    void affIDs() {
        QFETCH(QString, envoye);
        QFETCH(QString, recu);
        QFETCH(QString, signe);
        QFETCH(QColor, couleur);
        WinDetails& w = d();
        w.EditFieldIDenv->setText(QStringLiteral("old"));
        w.EditFieldIDrecu->setText(QStringLiteral("old"));
        w.AffTest(false);
        w.AffIDs(envoye, recu);
        QCOMPARE(w.EditFieldIDenv->text(), envoye);
        QCOMPARE(w.EditFieldIDrecu->text(), recu);
        QCOMPARE(w.StaticTextTest->text(), signe);
        QCOMPARE(couleurTexte(w.StaticTextTest), couleur);
        // An equal pair after an unequal one turns the sign back.
        if (signe == QLatin1String("≠") && !envoye.isEmpty() && !recu.isEmpty()) {
            w.AffIDs(recu, recu);
            QCOMPARE(w.StaticTextTest->text(), QStringLiteral("="));
        }
    }

    // ------------------------------------------------------------------ the delete guard

    void garde_data() {
        QTest::addColumn<bool>("demarre");
        QTest::addColumn<DialogButton>("reponse");
        QTest::addColumn<bool>("coche");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QList<bool>>("gardes");
        // During start-up the stored state is restored without a word.
        QTest::newRow("start-up") << false << DialogButton::None << false << 0 << QList<bool>{false};
        QTest::newRow("confirmed") << true << DialogButton::Action << false << 1 << QList<bool>{false};
        QTest::newRow("cancelled") << true << DialogButton::Cancel << true << 1 << QList<bool>{};
        // A question left without an answer unchecks nothing.
        QTest::newRow("no answer") << true << DialogButton::None << true << 1 << QList<bool>{};
    }
    void garde() {
        QFETCH(bool, demarre);
        QFETCH(DialogButton, reponse);
        QFETCH(bool, coche);
        QFETCH(int, questions);
        QFETCH(QList<bool>, gardes);
        WinDetails& w = d();
        Fncts::AinitProg = demarre;
        if (reponse != DialogButton::None) platform::Dialogs::queueButton(reponse);
        // While the question is up, the guard is still in force for a purge going on.
        QList<bool> pendant;
        platform::Dialogs::setObserver([&](const platform::Dialogs::Record&) {
            pendant << w.GardeSuppression();
            pendant << m_faux->gardes.isEmpty();
        });
        w.CheckBoxPasSupp->click();
        QCOMPARE(w.CheckBoxPasSupp->isChecked(), coche);
        QCOMPARE(w.GardeSuppression(), coche);
        QCOMPARE(m_faux->gardes, gardes);
        const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
        QCOMPARE(boites.size(), questions);
        QCOMPARE(pendant, questions ? QList<bool>({true, true}) : QList<bool>());
        if (questions) {
            QCOMPARE(boites[0].message.message,
                     QStringLiteral("Il est recommandé de laisser cette checkbox cochée."));
            QCOMPARE(boites[0].message.action, QStringLiteral("Décocher"));
            QCOMPARE(boites[0].message.cancel, QStringLiteral("Annuler"));
            QVERIFY(boites[0].message.alternate.isEmpty());
        }
        test::expectBeeps(questions);
        // Checking it again asks nothing and is in force at once.
        if (!coche) {
            m_faux->gardes.clear();
            w.CheckBoxPasSupp->click();
            QVERIFY(w.GardeSuppression());
            QCOMPARE(m_faux->gardes, QList<bool>{true});
            QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        }
    }

    // The settings store's restore: no question, no report, whether start-up completed or not.
    void gardeRestauree() {
        WinDetails& w = d();
        Fncts::AinitProg = true;
        w.SetGarde(false);
        QVERIFY(!w.CheckBoxPasSupp->isChecked());
        QVERIFY(!w.GardeSuppression());
        w.SetGarde(true);
        QVERIFY(w.GardeSuppression());
        QVERIFY(m_faux->gardes.isEmpty());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // ------------------------------------------------------------------ pause slider

    void pause() {
        WinDetails& w = montree(QPoint(300, 200));
        w.SliderPause->setValue(57);
        QCOMPARE(w.ValSlidPause(), 57);
        w.SliderPause->setFocus();
        QTest::keyClick(w.SliderPause, Qt::Key_Right);
        QCOMPARE(w.ValSlidPause(), 58);
        w.SliderPause->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(w.ValSlidPause(), 78);
        w.SliderPause->setValue(500);
        QCOMPARE(w.ValSlidPause(), 138);
        // While the thumb is dragged the pause stays; it is taken when the thumb is let go.
        w.SliderPause->setSliderDown(true);
        w.SliderPause->setSliderPosition(30);
        QCOMPARE(w.ValSlidPause(), 138);
        w.SliderPause->setSliderDown(false);
        QCOMPARE(w.ValSlidPause(), 30);
        // At the quit the close goes through, and the check of the value finds nothing to report.
        m_faux->quitAccepte = true;
        m_faux->appQuitte = true;
        QVERIFY(w.close());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // ------------------------------------------------------------------ keys

    void touches_data() {
        QTest::addColumn<bool>("run");
        QTest::addColumn<int>("touche");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("arrets");
        QTest::addColumn<bool>("prise");
        QTest::newRow("Esc in a run") << true << int(Qt::Key_Escape) << 27 << 1 << true;
        QTest::newRow("Esc idle") << false << int(Qt::Key_Escape) << 27 << 0 << true;
        QTest::newRow("letter in a run") << true << int(Qt::Key_A) << int('a') << 0 << true;
        QTest::newRow("Tab") << true << int(Qt::Key_Tab) << 9 << 0 << false;
    }
    void touches() {
        QFETCH(bool, run);
        QFETCH(int, touche);
        QFETCH(int, code);
        QFETCH(int, arrets);
        QFETCH(bool, prise);
        m_faux->runActive = run;
        WinDetails& w = d();
        const QString texte = touche == Qt::Key_A ? QStringLiteral("a") : QString();
        QKeyEvent e(QEvent::KeyPress, touche, Qt::NoModifier, texte);
        QCoreApplication::sendEvent(&w, &e);
        QCOMPARE(m_faux->arrets, arrets);
        if (code != 9) QVERIFY(e.isAccepted());
        QCOMPARE(w.Event_KeyDown(code), prise);
        QCOMPARE(m_faux->arrets, 2 * arrets);
    }

    // ------------------------------------------------------------------ closing rule

    void fermeture_data() {
        QTest::addColumn<bool>("appQuitte");
        QTest::addColumn<bool>("quitAccepte");
        QTest::addColumn<bool>("ferme");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("quitArme");
        QTest::addColumn<int>("masquee");
        QTest::newRow("quit after the save") << true << true << true << false << 0 << 0;
        QTest::newRow("quit before the save") << true << false << false << true << 1 << 0;
        // Alt+F4 or the window manager's menu: the user hides the panel; nothing quits, nothing is reported.
        QTest::newRow("window manager") << false << false << false << false << 0 << 1;
        QTest::newRow("window manager after the save") << false << true << true << false << 0 << 0;
    }
    void fermeture() {
        QFETCH(bool, appQuitte);
        QFETCH(bool, quitAccepte);
        QFETCH(bool, ferme);
        QFETCH(bool, visible);
        QFETCH(int, quitArme);
        QFETCH(int, masquee);
        WinDetails& w = montree(QPoint(300, 200));
        m_faux->appQuitte = appQuitte;
        m_faux->quitAccepte = quitAccepte;
        QCOMPARE(w.close(), ferme);
        QCOMPARE(w.isVisible(), visible);
        QCOMPARE(m_faux->quitArme, quitArme);
        QCOMPARE(m_faux->masquee, masquee);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QVERIFY(WinDetails::exists());
    }

    // ------------------------------------------------------------------ activation, help tags

    void activation() {
        WinDetails& w = d();
        w.Event_Activated();
        QCOMPARE(m_faux->frontOublie, 1);
        m_faux->quitAccepte = true;
        w.Event_Activated();
        QCOMPARE(m_faux->frontOublie, 1);
    }

    void bulleDuLabelSpam() {
        Fncts::AffHelpTag = false;
        WinDetails& w = d();
        w.AffNbSpam(QStringLiteral("3 spam(s)"), QStringLiteral("? : 4\n• : 5"));
        QCOMPARE(w.StaticTextNbSpam->text(), QStringLiteral("3 spam(s)"));
        QVERIFY(w.StaticTextNbSpam->toolTip().isEmpty());
        Fncts::AffHelpTag = true;
        w.AffMasqHelpTag(QString(), QString());
        QCOMPARE(w.StaticTextNbSpam->toolTip(), QStringLiteral("? : 4\n• : 5"));
        w.AffNbSpam(QStringLiteral("0 spam(s)"), QStringLiteral("? : 0\n• : 9"));
        QCOMPARE(w.StaticTextNbSpam->toolTip(), QStringLiteral("? : 0\n• : 9"));
        Fncts::AffHelpTag = false;
        w.AffMasqHelpTag(QString(), QString());
        QVERIFY(w.StaticTextNbSpam->toolTip().isEmpty());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // ------------------------------------------------------------------ docking

    void deplacer_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QPoint>("attendu");
        const QRect m2(900, 100, 400, 300); // the main window on the second screen
        QTest::newRow("dropped") << kMain << false << QPoint(250, 150) << QPoint(250, 150);
        QTest::newRow("dropped above 30") << kMain << false << QPoint(250, 29) << QPoint(250, 60);
        QTest::newRow("dropped at 30") << kMain << false << QPoint(250, 30) << QPoint(250, 30);
        QTest::newRow("dropped past the right edge")
            << kMain << false << QPoint(700, 150) << QPoint(508, 150);
        QTest::newRow("dropped past the bottom") << kMain << false << QPoint(250, 580) << QPoint(250, 466);
        // Under the main window, Left on its Left: 100, 100 + 300 + 26.
        QTest::newRow("Alt held") << kMain << true << QPoint(250, 150) << QPoint(100, 426);
        QTest::newRow("Alt held, bottom overflows")
            << QRect(100, 300, 400, 250) << true << QPoint(250, 150) << QPoint(100, 466);
        // On the second screen the panel is kept on that screen, not pulled back to the first.
        QTest::newRow("second screen") << m2 << false << QPoint(1000, 150) << QPoint(1000, 150);
        QTest::newRow("second screen, above 30") << m2 << false << QPoint(1000, 10) << QPoint(1000, 60);
        QTest::newRow("second screen, past its right edge")
            << m2 << false << QPoint(1800, 150) << QPoint(1824 - 292, 150);
        QTest::newRow("second screen, dropped onto the first")
            << m2 << false << QPoint(700, 150) << QPoint(800, 150);
        QTest::newRow("second screen, Alt held") << m2 << true << QPoint(1000, 150) << QPoint(900, 426);
    }
    void deplacer() {
        QFETCH(QRect, main);
        QFETCH(bool, alt);
        QFETCH(QPoint, place);
        QFETCH(QPoint, attendu);
        m_faux->main.setGeometry(main);
        WinDetails& w = montree(main.topLeft() + QPoint(20, 20));
        Fncts::AinitProg = true;
        Fncts::ModificateursPourTests(alt ? Qt::KeyboardModifiers(Qt::AltModifier) : Qt::NoModifier);
        w.setGeometry(QRect(place, w.size()));
        pomper();
        QCOMPARE(w.geometry().topLeft(), attendu);
        QCOMPARE(WinDetails::Ancrage(),
                 (MemoAncrage{qint16(attendu.x() - main.x()), qint16(attendu.y() - main.y()),
                              qint16(main.width()), qint16(main.height())}));
    }

    // Before start-up completed a move is not docked and takes no snapshot.
    void deplacerAvantLeDemarrage() {
        const MemoAncrage avant{11, 22, 333, 444};
        WinDetails::SetAncrage(avant);
        WinDetails& w = montree(QPoint(300, 200));
        Fncts::ModificateursPourTests(Qt::AltModifier);
        w.setGeometry(QRect(QPoint(250, 10), w.size()));
        pomper();
        QCOMPARE(w.geometry().topLeft(), QPoint(250, 10));
        QCOMPARE(WinDetails::Ancrage(), avant);
    }

    // The panel follows the main window; right of the remembered centre it keeps its distance to the
    // right edge over several resizes, and the following takes no snapshot.
    void suivre() {
        WinDetails& w = montree(QPoint(300, 300));
        Fncts::AinitProg = true;
        w.setGeometry(QRect(QPoint(150, 200), w.size())); // left of the centre (300)
        pomper();
        m_faux->main.setGeometry(kMain.translated(-30, 40));
        WinDetails::SuivreWinMain();
        pomper();
        QCOMPARE(w.geometry().topLeft(), QPoint(120, 240));
        m_faux->main.setGeometry(kMain);
        WinDetails::SuivreWinMain();
        QCOMPARE(w.geometry().topLeft(), QPoint(150, 200));

        w.setGeometry(QRect(QPoint(450, 150), w.size())); // 50 from the main window's right edge
        pomper();
        const MemoAncrage pris = WinDetails::Ancrage();
        for (int largeur : {350, 300, 380}) {
            m_faux->main.setGeometry(QRect(kMain.topLeft(), QSize(largeur, kMain.height())));
            WinDetails::SuivreWinMain();
            pomper();
            QCOMPARE(w.geometry().x(), kMain.x() + largeur - 50);
            QCOMPARE(WinDetails::Ancrage(), pris);
        }
    }

    // ------------------------------------------------------------------ with the whole program

    // The saved place goes through the docking at load and comes back, corrected, at the next save; the
    // main window's moves carry the panel; the toggle shows it, and a window-manager close hides it and
    // clears the toggle without a word and without quitting; the pause is the slider's.
    void avecLeProgramme() {
        WinDetails::SetServices(nullptr);
        test::runProgramOnce([](App& app, WinMain& w) {
            // No saved place yet: under the main window, Left on its Left.
            QVERIFY(WinDetails::exists());
            QCOMPARE(WinDetails::instance().geometry().x(), w.geometry().x());
            QCOMPARE(app.BornesWinDetails(), WinDetails::instance().geometry());
        });
        QCOMPARE(valeurPrefs(QStringLiteral("Fenetre Details")).split(QLatin1Char(',')).mid(2),
                 QStringList({"292", "134"}));
        QString prefs = lirePrefs();
        prefs.replace(QRegularExpression(QStringLiteral("^Fenetre Details :@: .*$"),
                                         QRegularExpression::MultilineOption),
                      QStringLiteral("Fenetre Details :@: -40,10,292,134"));
        ecrirePrefs(prefs);

        test::runProgramOnce([](App& app, WinMain& w) {
            platform::Dialogs::takeRecords();
            WinDetails& d = WinDetails::instance();
            QVERIFY(d.isHidden());
            QCOMPARE(d.geometry().topLeft(), QPoint(0, 60));
            QCOMPARE(app.BornesWinDetails(), QRect(0, 60, 292, 134));
            const QRect main = w.geometry();
            QCOMPARE(WinDetails::Ancrage(), (MemoAncrage{qint16(-main.x()), qint16(60 - main.y()),
                                                         qint16(main.width()), qint16(main.height())}));
            w.move(w.pos() + QPoint(40, 30));
            pomper();
            QCOMPARE(d.geometry().topLeft(), QPoint(40, 90));
            w.move(w.pos() - QPoint(40, 30));
            pomper();
            QCOMPARE(d.geometry().topLeft(), QPoint(0, 60));

            // The toggle shows it; the slider is the pause the runs read.
            w.SegButtDetails->click();
            QVERIFY(d.isVisible());
            QCOMPARE(app.ValSlidPause(), 0);
            d.SliderPause->setValue(57);
            QCOMPARE(app.ValSlidPause(), 57);
            QCOMPARE(w.ValSlidPause(), 57);

            // Closed by the window manager: hidden, toggle off, no box, no quit on the way.
            QVERIFY(!d.close());
            QVERIFY(d.isHidden());
            QVERIFY(!w.SegButtDetails->isChecked());
            QVERIFY(!w.TimerQuit.isActive());
            QVERIFY(platform::Dialogs::takeRecords().isEmpty());
            w.SegButtDetails->click();
            QVERIFY(d.isVisible());
        });
        QCOMPARE(valeurPrefs(QStringLiteral("Fenetre Details")), QStringLiteral("0,60,292,134"));
        QVERIFY(!WinDetails::exists());
    }

    // The guard as the purge reads it: still on while the question is up, on after "Annuler", off only
    // after "Décocher"; the stored setting follows, is saved, and is restored silently at the next start.
    void gardeAvecLeProgramme() {
        WinDetails::SetServices(nullptr);
        test::runProgramOnce([](App& app, WinMain& w) {
            platform::Dialogs::takeRecords();
            WinDetails& d = WinDetails::instance();
            QVERIFY(w.Session->PasSuppSiIdDiff());
            QList<bool> pendant;
            platform::Dialogs::setObserver([&](const platform::Dialogs::Record&) {
                pendant << w.Session->PasSuppSiIdDiff() << app.Fenetres.PasSuppSiIdDiff;
            });
            platform::Dialogs::queueButton(DialogButton::Cancel);
            d.CheckBoxPasSupp->click();
            QVERIFY(d.CheckBoxPasSupp->isChecked());
            QVERIFY(w.Session->PasSuppSiIdDiff());
            QVERIFY(app.Fenetres.PasSuppSiIdDiff);
            platform::Dialogs::queueButton(DialogButton::Action);
            d.CheckBoxPasSupp->click();
            platform::Dialogs::setObserver({});
            QCOMPARE(pendant, QList<bool>({true, true, true, true}));
            QVERIFY(!d.CheckBoxPasSupp->isChecked());
            QVERIFY(!w.Session->PasSuppSiIdDiff());
            QVERIFY(!app.Fenetres.PasSuppSiIdDiff);
            QCOMPARE(platform::Dialogs::takeRecords().size(), 2);
        });
        QCOMPARE(valeurPrefs(QStringLiteral("Pas Supp si ID diff")), QStringLiteral("False"));
        test::runProgramOnce([](App&, WinMain& w) {
            QVERIFY(platform::Dialogs::takeRecords().isEmpty());
            QVERIFY(!WinDetails::instance().CheckBoxPasSupp->isChecked());
            QVERIFY(!w.Session->PasSuppSiIdDiff());
            WinDetails::instance().CheckBoxPasSupp->click();
            QVERIFY(w.Session->PasSuppSiIdDiff());
        });
        QCOMPARE(valeurPrefs(QStringLiteral("Pas Supp si ID diff")), QStringLiteral("True"));
        platform::takeBeepCount();
    }

    // A real fetch of two accounts: the panel names each account while it is served and shows each
    // number asked for beside the one that came back, with the run state and the sign.
    void pendantUnReleve() {
        QM_START_DOVECOT(m_server);
        const QString alice = QString::fromLatin1(test::Dovecot::kAlice);
        const QString bob = QString::fromLatin1(test::Dovecot::kBob);
        m_server.clear(alice);
        m_server.clear(bob);
        for (const QByteArray s : {"a1", "a2"})
            m_server.addMessage(alice, mail(s));
        for (const QByteArray s : {"b1", "b2", "b3"})
            m_server.addMessage(bob, mail(s));
        WinDetails::SetServices(nullptr);
        test::runProgramOnce([&](App&, WinMain& w) {
            w.State.Comptes.clear();
            for (const QString& user : {alice, bob}) {
                AccountRecord a;
                a.UserCpte = QStringLiteral("Chez ") + user;
                a.ServerPOP = m_server.host();
                a.PortIn = m_server.pop3Port();
                a.UserNameIn = user;
                a.UserPassIn = m_server.password(user);
                w.State.Comptes.append(a);
            }
            WinDetails& d = WinDetails::instance();
            w.SegButtDetails->click();
            QStringList comptes, ids, etats;
            QObject espion; // the connections end with this test's lists
            connect(d.EditFieldCpte, &QLineEdit::textChanged, &espion,
                    [&](const QString& t) { comptes << t; });
            connect(d.EditFieldIDrecu, &QLineEdit::textChanged, &espion, [&](const QString& t) {
                if (!t.isEmpty()) ids << d.EditFieldIDenv->text() + QLatin1Char('/') + t;
            });
            auto etat = [&] { etats << d.StaticTextFin->text(); };
            QTimer regard;
            connect(&regard, &QTimer::timeout, [&] {
                if (etats.isEmpty() || etats.constLast() != d.StaticTextFin->text()) etat();
            });
            regard.start(1);
            w.BevBtnRelAct(1, false);
            // Waited for without a nested event loop: one started after an earlier program's quit would
            // return at once.
            QVERIFY(QTest::qWaitFor(
                [&] { return Fncts::DrapMenu && !w.State.BtnReleverMessOn && !w.ThreadRelMess.isRunning(); },
                30000));
            regard.stop();
            QCOMPARE(comptes, QStringList({"Chez alice", "", "Chez bob", ""}));
            QCOMPARE(ids, QStringList({"1/1", "2/2", "1/1", "2/2", "3/3"}));
            QVERIFY(d.EditFieldIDenv->text().isEmpty() && d.EditFieldIDrecu->text().isEmpty());
            QVERIFY(etats.contains(QStringLiteral("Récept. en cours…")));
            QCOMPARE(d.StaticTextFin->text(), QStringLiteral("5 message(s)"));
            QCOMPARE(d.StaticTextTest->text(), QStringLiteral("="));
            QCOMPARE(couleurTexte(d.StaticTextTest), QColor(0x00, 0xC8, 0x00));
            QVERIFY(d.StaticTextNbSpam->text().endsWith(QLatin1String(" spam(s)")));
            w.State.Comptes.clear();
            w.State.Comptes.append(DefaultAccount());
        });
    }
};

// Two screens side by side, the first one primary, so the docking can show which screen it keeps the
// panel on.
int main(int argc, char** argv) {
    QTemporaryDir dossier;
    const QString config = dossier.filePath(QStringLiteral("ecrans.json"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return 2;
        f.write(R"({"screens": [
            {"name": "ecran 1", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "ecran 2", "x": 800, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})");
    }
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    test::setUp();
    TestWinDetails tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windetails.moc"
