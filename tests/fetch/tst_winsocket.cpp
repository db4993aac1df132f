// The connection window as a window: docked beside the main window (user drops, Alt, the main window's
// moves, the saved place), its re-creation after a session, its closing rule, its label pair, its
// activation, its keys and its indicator.
#include "support/Programme.h"
#include "support/TestSupport.h"

#include "app/App.h"
#include "fetch/WinSocket.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "store/PrefsFile.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace qm;
using fetch::WinSocket;
using platform::MemoAncrage;

Q_DECLARE_METATYPE(qm::platform::MemoAncrage)

namespace {

const QRect kMain(100, 100, 400, 300);

// Lets posted events (moves, paints) through: a short event loop, never a sleep.
void pomper(int ms = 30) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QRect ecran() {
    return QGuiApplication::primaryScreen()->geometry();
}

// The user drops the window with its Left and Top there (the window's own measure, without the frame).
void lacher(QWidget& w, QPoint place) {
    w.setGeometry(QRect(place, w.size()));
}

// A picture of one colour, at one size per resolution given.
QIcon image(const QList<std::pair<QSize, QColor>>& variantes) {
    QIcon icon;
    for (const auto& [taille, couleur] : variantes) {
        QPixmap p(taille);
        p.fill(couleur);
        icon.addPixmap(p);
    }
    return icon;
}

} // namespace

class TestWinSocket : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // What the window reaches of the program, played by the test.
    QWidget m_main;
    bool m_appQuitte = false;
    bool m_quitAccepte = false;
    int m_quitArme = 0;
    int m_frontOublie = 0;
    int m_echaps = 0;
    QIcon m_image;

    void lier() {
        WinSocket::SetLiens({
            .winMain = [this] { return &m_main; },
            .appQuitte = [this] { return m_appQuitte; },
            .quitAccepte = [this] { return m_quitAccepte; },
            .armerQuit = [this] { ++m_quitArme; },
            .oublierFenetrFront = [this] { ++m_frontOublie; },
            .imgConnect = [this] { return m_image; },
            .echap = [this] { ++m_echaps; },
        });
    }

    // A visible window, dropped where the test says (after start-up unless told).
    WinSocket& montree(QPoint place) {
        WinSocket& w = WinSocket::instance();
        w.setGeometry(QRect(place, w.size()));
        w.show();
        pomper();
        return w;
    }

private Q_SLOTS:
    void initTestCase() { test::useScratchFolders(m_home.path()); }

    void init() {
        Fncts::InitModule();
        m_main.setGeometry(kMain);
        m_appQuitte = m_quitAccepte = false;
        m_quitArme = m_frontOublie = m_echaps = 0;
        m_image = QIcon();
        lier();
        WinSocket::SetAncrage({});
        Fncts::ModificateursPourTests(std::nullopt);
        platform::Dialogs::takeRecords();
    }

    void cleanup() {
        WinSocket::Detruire();
        WinSocket::SetLiens({});
        WinSocket::SetAncrage({});
        Fncts::ModificateursPourTests(std::nullopt);
        Fncts::InitModule();
    }

    // ------------------------------------------------------------------ re-creation

    void recreerGardeLaPlace_data() {
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QPoint>("attendu");
        QTest::newRow("on the screen") << QPoint(300, 200) << QPoint(300, 200);
        QTest::newRow("above 30") << QPoint(-40, 10) << QPoint(0, 60);
        QTest::newRow("past the right edge")
            << QPoint(ecran().width() - 10, 200) << QPoint(ecran().width() - 64, 200);
    }
    void recreerGardeLaPlace() {
        QFETCH(QPoint, place);
        QFETCH(QPoint, attendu);
        WinSocket& w = WinSocket::instance();
        w.setGeometry(QRect(place, w.size()));
        w.show();
        const QPointer<WinSocket> ancien = &w;

        WinSocket::Recreer();

        QVERIFY(ancien.isNull());
        WinSocket& n = WinSocket::instance();
        QVERIFY(n.isHidden());
        QCOMPARE(n.geometry().topLeft(), attendu);
        QVERIFY(!WinSocket::ResetSocket);
        // The place is recorded beside the main window; the close went through without a word.
        QCOMPARE(WinSocket::Ancrage(),
                 (MemoAncrage{qint16(attendu.x() - kMain.x()), qint16(attendu.y() - kMain.y()), 400, 300}));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QCOMPARE(m_quitArme, 0);
    }

    // The remembered offset is the process's: a new window follows the main window from it.
    void lAncrageSurvitALaRecreation() {
        Fncts::AinitProg = true;
        montree(QPoint(450, 200));
        WinSocket::Recreer();
        m_main.setGeometry(kMain.translated(-30, 40));
        WinSocket::SuivreWinMain();
        QCOMPARE(WinSocket::instance().geometry().topLeft(), QPoint(420, 240));
    }

    // ------------------------------------------------------------------ moves

    void deplacerAvantLeDemarrage() {
        const MemoAncrage avant{11, 22, 333, 444};
        WinSocket::SetAncrage(avant);
        WinSocket& w = montree(QPoint(300, 200));
        Fncts::ModificateursPourTests(Qt::AltModifier);
        lacher(w, QPoint(250, 10));
        pomper();
        QCOMPARE(w.geometry().topLeft(), QPoint(250, 10));
        QCOMPARE(WinSocket::Ancrage(), avant);
    }

    void deplacerParLUtilisateur_data() {
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QPoint>("attendu");
        // Under the main window, right edges lined up: 100 + 400 - 64, 100 + 300 + 26.
        QTest::newRow("dropped") << false << QPoint(250, 150) << QPoint(250, 150);
        QTest::newRow("dropped above 30") << false << QPoint(250, 29) << QPoint(250, 60);
        QTest::newRow("dropped at 30") << false << QPoint(250, 30) << QPoint(250, 30);
        QTest::newRow("dropped past the right edge")
            << false << QPoint(ecran().width() - 20, 150) << QPoint(ecran().width() - 64, 150);
        QTest::newRow("dropped past the bottom")
            << false << QPoint(250, ecran().height() - 20) << QPoint(250, ecran().height() - 64);
        QTest::newRow("Alt held") << true << QPoint(250, 150) << QPoint(436, 426);
        QTest::newRow("Alt held, off the screen") << true << QPoint(-40, 10) << QPoint(436, 426);
    }
    void deplacerParLUtilisateur() {
        QFETCH(bool, alt);
        QFETCH(QPoint, place);
        QFETCH(QPoint, attendu);
        WinSocket& w = montree(QPoint(300, 300));
        Fncts::AinitProg = true;
        Fncts::ModificateursPourTests(alt ? Qt::KeyboardModifiers(Qt::AltModifier) : Qt::NoModifier);
        lacher(w, place);
        pomper();
        QCOMPARE(w.geometry().topLeft(), attendu);
        QCOMPARE(WinSocket::Ancrage(),
                 (MemoAncrage{qint16(attendu.x() - kMain.x()), qint16(attendu.y() - kMain.y()), 400, 300}));
    }

    // The docking's own moves take no snapshot: the right-edge anchoring holds over several resizes.
    void suivreSansReprendreLaPhoto() {
        Fncts::AinitProg = true;
        WinSocket& w = montree(QPoint(300, 300));
        lacher(w, QPoint(450, 200)); // right of the centre, 50 from the right edge
        pomper();
        const MemoAncrage pris = WinSocket::Ancrage();
        for (int largeur : {450, 500, 380}) {
            m_main.setGeometry(QRect(kMain.topLeft(), QSize(largeur, kMain.height())));
            WinSocket::SuivreWinMain();
            pomper();
            QCOMPARE(w.geometry().x(), kMain.x() + largeur - 50);
            QCOMPARE(WinSocket::Ancrage(), pris);
        }
    }

    // ------------------------------------------------------------------ closing rule

    void fermeture_data() {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("appQuitte");
        QTest::addColumn<bool>("quitAccepte");
        QTest::addColumn<bool>("ferme");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("quitArme");
        QTest::newRow("re-creation") << true << false << false << true << false << false;
        QTest::newRow("quit after the save") << false << true << true << true << false << false;
        QTest::newRow("quit before the save") << false << true << false << false << false << true;
        QTest::newRow("platform close") << false << false << false << false << true << true;
        QTest::newRow("platform close after the save") << false << false << true << true << true << false;
    }
    void fermeture() {
        QFETCH(bool, reset);
        QFETCH(bool, appQuitte);
        QFETCH(bool, quitAccepte);
        QFETCH(bool, ferme);
        QFETCH(bool, message);
        QFETCH(bool, quitArme);
        WinSocket& w = montree(QPoint(300, 200));
        m_appQuitte = appQuitte;
        m_quitAccepte = quitAccepte;
        WinSocket::ResetSocket = reset;
        const bool accepte = w.close();
        WinSocket::ResetSocket = false;
        QCOMPARE(accepte, ferme);
        QCOMPARE(w.isVisible(), !ferme);
        const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
        if (message) {
            QCOMPARE(boites.size(), 1);
            QCOMPARE(boites[0].kind, platform::Dialogs::Record::Kind::Plain);
            QCOMPARE(boites[0].text, QStringLiteral("Error ! Please contact the authors.\n"
                                                    "WinBatch.Close : appQuitting should be True !"));
        } else {
            QVERIFY(boites.isEmpty());
        }
        QCOMPARE(m_quitArme, quitArme ? 1 : 0);
    }

    // ------------------------------------------------------------------ label pair, activation, keys

    void pairedeLabels() {
        WinSocket& w = WinSocket::instance();
        for (int i : {0, 1}) {
            QLabel* l = w.LabBlockUI(i);
            QVERIFY(l != nullptr);
            QVERIFY(l->isHidden());
            QCOMPARE(l->geometry(), QRect(0, 0, 16, 16));
            QCOMPARE(l->property(Fncts::ControlIndexProperty).toInt(), i);
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        }
        QVERIFY(w.LabBlockUI(2) == nullptr);
        // A second set-up on a complete pair adds nothing and says nothing.
        Fncts::LabBlockUI_Installer(&w);
        QCOMPARE(w.findChildren<QLabel*>().size(), 2);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    void activation_data() {
        QTest::addColumn<bool>("quitAccepte");
        QTest::addColumn<int>("oublis");
        QTest::newRow("running") << false << 1;
        QTest::newRow("quitting") << true << 0;
    }
    void activation() {
        QFETCH(bool, quitAccepte);
        QFETCH(int, oublis);
        m_quitAccepte = quitAccepte;
        WinSocket& w = montree(QPoint(300, 200));
        m_frontOublie = 0;
        w.Event_Activated();
        QCOMPARE(m_frontOublie, oublis);
    }

    void touches_data() {
        QTest::addColumn<int>("touche");
        QTest::addColumn<int>("arrets");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 1;
        QTest::newRow("letter") << int(Qt::Key_A) << 0;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0;
    }
    void touches() {
        QFETCH(int, touche);
        QFETCH(int, arrets);
        WinSocket& w = WinSocket::instance();
        QKeyEvent e(QEvent::KeyPress, touche, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
        QVERIFY(e.isAccepted()); // taken, never passed on
        QCOMPARE(m_echaps, arrets);
    }

    // ------------------------------------------------------------------ indicator

    // The picture at its own size (the base resolution), from the canvas's corner at (7, 9).
    void indicateurALaTailleDeLImage() {
        m_image = image({{QSize(32, 32), Qt::red}, {QSize(64, 64), Qt::blue}});
        WinSocket& w = WinSocket::instance();
        QCOMPARE(w.CanvasConnect()->geometry(), QRect(7, 9, 50, 50));
        const QImage vu = w.grab().toImage();
        QCOMPARE(vu.pixelColor(7, 9), QColor(Qt::red));
        QCOMPARE(vu.pixelColor(7 + 31, 9 + 31), QColor(Qt::red));
        QVERIFY(vu.pixelColor(7 + 32, 9 + 32) != QColor(Qt::red));
        QVERIFY(vu.pixelColor(6, 9) != QColor(Qt::red));
        QVERIFY(vu.pixelColor(7, 8) != QColor(Qt::red));
        for (int x = 0; x < vu.width(); ++x)
            for (int y = 0; y < vu.height(); ++y)
                QVERIFY(vu.pixelColor(x, y) != QColor(Qt::blue));
    }

    // A picture larger than the canvas is cut at the canvas's edges.
    void indicateurCoupeParLeCanvas() {
        m_image = image({{QSize(80, 80), Qt::red}});
        const QImage vu = WinSocket::instance().grab().toImage();
        QCOMPARE(vu.pixelColor(7 + 49, 9 + 49), QColor(Qt::red));
        QVERIFY(vu.pixelColor(7 + 50, 9 + 20) != QColor(Qt::red));
        QVERIFY(vu.pixelColor(7 + 20, 9 + 50) != QColor(Qt::red));
    }

    // Without an installed picture the glyph stands in: something is drawn on the canvas.
    void indicateurSansImage() {
        WinSocket& w = WinSocket::instance();
        const QImage vu = w.grab().toImage();
        const QColor fond = vu.pixelColor(1, 1);
        bool dessine = false;
        for (int x = 7; x < 57 && !dessine; ++x)
            for (int y = 9; y < 59 && !dessine; ++y)
                dessine = vu.pixelColor(x, y) != fond;
        QVERIFY(dessine);
    }

    // ------------------------------------------------------------------ with the whole program

    // The saved place goes through the docking at load and comes back, corrected, at the next save;
    // moving the main window carries the window along; a platform close leads into the quit timer.
    void avecLeProgramme() {
        WinSocket::SetLiens({});
        test::runProgramOnce([](App&, WinMain&) {});
        const QString chemin = QDir(Fncts::DossierPref).filePath(store::kNomFichierPrefs);
        auto lirePrefs = [&] {
            QFile f(chemin);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const QRegularExpression ligne(QStringLiteral("^Fenetre Socket :@: (.*)$"),
                                       QRegularExpression::MultilineOption);
        // The first run had no entry: the window went under the main window, right edges lined up.
        QString prefs = lirePrefs();
        QRegularExpressionMatch m = ligne.match(prefs);
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1).split(QLatin1Char(',')).mid(2), QStringList({"64", "64"}));

        prefs.replace(ligne, QStringLiteral("Fenetre Socket :@: -40,10,64,64"));
        {
            QFile f(chemin);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(prefs.toUtf8());
        }
        test::runProgramOnce([](App& app, WinMain& w) {
            QVERIFY(WinSocket::exists());
            WinSocket& s = WinSocket::instance();
            QCOMPARE(s.geometry().topLeft(), QPoint(0, 60));
            QCOMPARE(app.BornesWinSocket(), QRect(0, 60, 64, 64));
            const QRect main = w.geometry();
            QCOMPARE(WinSocket::Ancrage(), (MemoAncrage{qint16(-main.x()), qint16(60 - main.y()),
                                                        qint16(main.width()), qint16(main.height())}));

            // The main window moves: the window moves by as much.
            w.move(w.pos() + QPoint(40, 30));
            pomper();
            QCOMPARE(s.geometry().topLeft(), QPoint(40, 90));
            w.move(w.pos() - QPoint(40, 30));
            pomper();
            QCOMPARE(s.geometry().topLeft(), QPoint(0, 60));

            // Closed by the platform outside a quit: the message, then the main window's quit timer.
            QVERIFY(!w.TimerQuit.isActive());
            s.show();
            platform::Dialogs::takeRecords();
            QVERIFY(!s.close());
            QVERIFY(s.isVisible());
            QVERIFY(w.TimerQuit.isActive());
            QVERIFY(w.TimerQuit.isSingleShot());
            const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
            QCOMPARE(boites.size(), 1);
            QVERIFY(boites[0].text.endsWith(QLatin1String("WinBatch.Close : appQuitting should be True !")));
        });
        // The program quit through that timer, and saved the corrected place.
        m = ligne.match(lirePrefs());
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1), QStringLiteral("0,60,64,64"));
        QVERIFY(!WinSocket::exists());
    }
};

QM_TEST_MAIN(TestWinSocket)
#include "tst_winsocket.moc"
