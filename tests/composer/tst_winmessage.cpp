// The composer's window: its design before the opening, its layout at the designed and the minimum
// size, its tab order, where it opens and what a close saves, the closing guard, and the idle flag given
// back on every way out.
#include "composer/WinMessage.h"
#include "platform/AnchorLayout.h"
#include "platform/Dialogs.h"
#include "platform/SmtpSocket.h"
#include "platform/Sound.h"
#include "support/OrthographeTest.h"
#include "support/ServicesComposeurFaux.h"
#include "support/TestSupport.h"
#include "texts/HelpTags.h"
#include "util/fncts_state.h"
#include "util/fncts_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace qm;
using composer::WinMessage;

namespace {

AccountRecord compte(const QString& nom, const QString& email, const QString& signature) {
    AccountRecord a = DefaultAccount();
    a.UserCpte = nom;
    a.UserEmail = email;
    a.SignaturEm = signature;
    a.ServerSMTP = QStringLiteral("smtp.example.org");
    return a;
}

QString ancres(const platform::Anchors& a) {
    QString s;
    if (a.left) s += QLatin1Char('l');
    if (a.top) s += QLatin1Char('t');
    if (a.right) s += QLatin1Char('r');
    if (a.bottom) s += QLatin1Char('b');
    return s;
}

// The visible controls of the window, by name.
QList<QWidget*> visibles(WinMessage& w) {
    QList<QWidget*> out;
    for (QWidget* c : Fncts::ControlsOf(&w))
        if (c->parentWidget() == &w && c->isVisible()) out << c;
    return out;
}

QString chevauchements(WinMessage& w) {
    const QList<QWidget*> c = visibles(w);
    QStringList out;
    for (qsizetype i = 0; i < c.size(); ++i)
        for (qsizetype j = i + 1; j < c.size(); ++j)
            if (c[i]->geometry().intersects(c[j]->geometry()))
                out << c[i]->objectName() + QLatin1Char('/') + c[j]->objectName();
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestWinMessage : public QObject {
    Q_OBJECT

    test::ServicesComposeurFaux m_s;
    QTemporaryDir m_dossier;
    QString m_fichier;

    WinMessage& ouvrir() {
        WinMessage& w = WinMessage::instance();
        platform::takeBeepCount();
        return w;
    }

private Q_SLOTS:
    void initTestCase() {
        m_fichier = m_dossier.filePath(QStringLiteral("note.txt"));
        QFile f(m_fichier);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    void init() {
        m_s = test::ServicesComposeurFaux();
        m_s.comptes = {compte("Perso", "jean@example.org", "--\nJean"),
                       compte("Travail", "j.dupont@example.com", "JD")};
        Fncts::DrapMenu = true;
        Fncts::AffHelpTag = false;
        Localisation::ResetHelpTagRecords();
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        WinMessage::SetServices(&m_s);
    }
    void cleanup() {
        WinMessage::Detruire();
        WinMessage::SetServices(nullptr);
    }

    // The body is checked in French: the misspelt word is marked, the rest not, and its menu offers the
    // program's texts.
    void orthographeDuCorps() {
        test::orthographeFrancaise();
        if (!platform::Orthographe::instance().disponible())
            QSKIP("no French dictionary (tools/setup installs it)");
        WinMessage& w = ouvrir();
        QVERIFY(platform::orthographeActive(w.TxtAreaMessage));
        w.TxtAreaMessage->setPlainText(QStringLiteral("Bonjour,\nvoici le mesage promis."));
        QTRY_COMPARE(test::motsSoulignes(w.TxtAreaMessage), QStringList{"mesage"});
        const QStringList menu = test::menuContextuel(w.TxtAreaMessage, QStringLiteral("mesage"));
        QVERIFY2(menu.contains(QStringLiteral("Ajouter au dictionnaire")) &&
                     menu.contains(QStringLiteral("Ignorer")),
                 qPrintable(menu.join(u'|')));
    }

    // Built but not opened: the design's placeholders, nothing visible that should not be, both timers
    // off, no member 1 of the blocking set, and nothing of the program touched or handled.
    void avantOuverture() {
        m_s.pj = {m_fichier};
        m_s.emCcMoi = true;
        WinMessage w;
        QCOMPARE(platform::takeBeepCount(), 0);
        QCOMPARE(Fncts::DrapMenu, true);
        QCOMPARE(w.windowTitle(), QStringLiteral("Envoyer Message"));
        QCOMPARE(w.size(), WinMessage::kTaille);
        QCOMPARE(w.minimumSize(), WinMessage::kTailleMin);
        QCOMPARE(w.PopupMenuCompte->count(), 1);
        QCOMPARE(w.PopupMenuCompte->currentText(), QStringLiteral("Compte par défaut"));
        QCOMPARE(w.PopupMenuCompte->currentIndex(), 0);
        QVERIFY(!w.CheckBoxExpCc->isChecked());
        for (QLineEdit* e :
             {w.EditFieldDestEmail, w.EditFieldDestEmCc, w.EditFieldDestEmBcc, w.EditFieldObjet})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(w.TxtAreaMessage->toPlainText(), QStringLiteral("Bla bla bla\nEt gna gna gna\nGroowwww"));
        QCOMPARE(w.ListboxPJ->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(w.ListboxPJ->topLevelItem(i)->text(0), QStringLiteral("Pièce jointe %1").arg(i + 1));
        QVERIFY(w.ProgBarSend->isHidden());
        QVERIFY(w.CanvDrag->isHidden());
        QVERIFY(w.LabBlockUI(0) != nullptr);
        QVERIFY(w.LabBlockUI(0)->isHidden());
        QCOMPARE(w.LabBlockUI(0)->text(), QStringLiteral("UI"));
        QVERIFY(w.LabBlockUI(1) == nullptr);
        QVERIFY(!w.TimerClose->isActive());
        QVERIFY(!w.TimerTimeOut->isActive());
        QCOMPARE(w.TimerClose->interval(), 100);
        QCOMPARE(w.TimerTimeOut->interval(), 10000);
        QCOMPARE(w.PushButtonCancel->text(), QStringLiteral("Annuler"));
        QCOMPARE(w.PushButtonSend->text(), QStringLiteral("Envoyer"));
        QVERIFY(w.PushButtonSend->isDefault());
        QCOMPARE(w.CheckBoxExpCc->text(), QStringLiteral("Cc : "));
        QCOMPARE(w.ListboxPJ->toolTip(), Localisation::ListboxPJ_HT());
        QCOMPARE(w.WM_SocketSMTP->ConnectionType(), 3);
        QVERIFY(!w.DrapEnvMail);
        QCOMPARE(w.TampIndex, 0);
        QVERIFY(w.TabDestEmlErr.isEmpty());
        // The program's data is the opening's business.
        QCOMPARE(m_s.pj, QStringList{m_fichier});
        QCOMPARE(m_s.winMessC.rect(), QRect(-1, -1, 500, 540));
        QVERIFY(m_s.sons.isEmpty());
        // The handlers are in place once built: a field set by code now is cleaned.
        w.EditFieldDestEmail->setText(QStringLiteral("a\"b"));
        QCOMPARE(w.EditFieldDestEmail->text(), QStringLiteral("ab"));
        QCOMPARE(platform::takeBeepCount(), 1);
    }

    // The opening replaces every placeholder: the accounts' rows, the kept files, the copy box, the
    // time-out, the blocking pair; and it holds the menus.
    void ouverture() {
        m_s.pj = {m_fichier, m_dossier.path()};
        m_s.emCcMoi = true;
        m_s.delaiMs = 2500;
        WinMessage& w = ouvrir();
        QCOMPARE(Fncts::DrapMenu, false);
        QVERIFY(w.DrapMovableModal);
        QCOMPARE(w.PopupMenuCompte->count(), 2);
        QCOMPARE(w.PopupMenuCompte->itemText(1), QStringLiteral("Travail"));
        QCOMPARE(w.PopupMenuCompte->currentIndex(), 0);
        QVERIFY(w.CheckBoxExpCc->isChecked());
        QCOMPARE(w.TimerTimeOut->interval(), 2500);
        QVERIFY(!w.TimerTimeOut->isActive());
        QCOMPARE(w.ListboxPJ->topLevelItemCount(), 1);
        QCOMPARE(w.ListboxPJ->topLevelItem(0)->text(0), QStringLiteral("note.txt"));
        QCOMPARE(m_s.pj, QStringList{m_fichier}); // the folder is dropped, without a word at opening
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QVERIFY(w.LabBlockUI(1) != nullptr);
        QVERIFY(w.LabBlockUI(2) == nullptr);
        QVERIFY(w.ListboxPJ->viewport()->acceptDrops());
        QVERIFY(w.PushButtSuppPJ->isEnabled());
        QVERIFY(w.PushButtAddPJ->isEnabled());
    }

    // The opening applies the help-tag option to every control: on, each control of the help-tag table
    // carries its own text and the others none; off, none carries one. The saved help tags serve every
    // composer of the run, so a second one follows the option as it is when it opens.
    void bullesALOuverture_data() {
        QTest::addColumn<int>("avant"); // the option at an earlier composer of the run: -1 none
        QTest::addColumn<bool>("option");
        QTest::newRow("first, on") << -1 << true;
        QTest::newRow("first, off") << -1 << false;
        QTest::newRow("second, off then on") << 0 << true;
        QTest::newRow("second, on then off") << 1 << false;
        QTest::newRow("second, on then on") << 1 << true;
    }
    void bullesALOuverture() {
        QFETCH(int, avant);
        QFETCH(bool, option);
        if (avant >= 0) {
            Fncts::AffHelpTag = avant == 1;
            ouvrir();
            WinMessage::Detruire();
        }
        Fncts::AffHelpTag = option;
        WinMessage& w = ouvrir();
        QHash<QString, QString> textes;
        for (const Localisation::HelpTagOf& t : Localisation::HelpTagTable())
            if (QLatin1String(t.window) == QLatin1String("WinMessage"))
                textes.insert(QLatin1String(t.control), t.text(QString()));
        QCOMPARE(textes.keys(), QStringList{"ListboxPJ"});
        QVERIFY(!textes.value(QStringLiteral("ListboxPJ")).isEmpty());
        int vus = 0;
        for (QWidget* c : Fncts::ControlsOf(&w)) {
            QCOMPARE(c->toolTip(), option ? textes.value(c->objectName()) : QString());
            ++vus;
        }
        QVERIFY(vus >= 20);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // Every control at its designed place with its anchors (the progress bar 3 lower once opened).
    void dessin_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("classe");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("ancrage");
        QTest::addColumn<QString>("texte");
        auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom) << QString::fromLatin1(nom); };
        // clang-format off
        r("TxtAreaMessage")     << "QPlainTextEdit" << QRect(19, 153, 550, 240) << "ltrb" << "";
        r("PushButtonCancel")   << "QPushButton"    << QRect(378, 460, 90, 20)  << "rb"   << "Annuler";
        r("PushButtonSend")     << "QPushButton"    << QRect(480, 460, 90, 20)  << "rb"   << "Envoyer";
        r("StaticTextDestinat") << "QLabel"         << QRect(20, 37, 80, 20)    << "lt"   << "À : ";
        r("EditFieldDestEmail") << "QLineEdit"      << QRect(102, 36, 468, 22)  << "ltr"  << "";
        r("StaticTextObj")      << "QLabel"         << QRect(20, 121, 80, 20)   << "lt"   << "Objet : ";
        r("EditFieldObjet")     << "QLineEdit"      << QRect(102, 120, 468, 22) << "ltr"  << "";
        r("ProgBarSend")        << "QProgressBar"   << QRect(20, 463, 346, 16)  << "lrb"  << "";
        r("StaticTextDestCc")   << "QLabel"         << QRect(20, 65, 80, 20)    << "lt"   << "Cc : ";
        r("EditFieldDestEmCc")  << "QLineEdit"      << QRect(102, 64, 468, 22)  << "ltr"  << "";
        r("StaticTextExped")    << "QLabel"         << QRect(20, 9, 80, 20)     << "lt"   << "De : ";
        r("PopupMenuCompte")    << "QComboBox"      << QRect(104, 9, 340, 20)   << "ltr"  << "";
        r("CheckBoxExpCc")      << "QCheckBox"      << QRect(510, 9, 60, 20)    << "tr"   << "Cc : ";
        r("StaticTextDestBcc")  << "QLabel"         << QRect(20, 93, 80, 20)    << "lt"   << "Cci : ";
        r("EditFieldDestEmBcc") << "QLineEdit"      << QRect(102, 92, 468, 22)  << "ltr"  << "";
        r("LabBlockUI")         << "QLabel"         << QRect(0, 0, 16, 16)      << "lt"   << " ";
        r("StaticTextPJ")       << "QLabel"         << QRect(20, 404, 25, 20)   << "lb"   << "Ԏ :";
        r("PushButtSuppPJ")     << "QPushButton"    << QRect(45, 428, 26, 20)   << "lb"   << "-";
        r("PushButtAddPJ")      << "QPushButton"    << QRect(45, 404, 26, 20)   << "lb"   << "+";
        r("ListboxPJ")          << "QTreeWidget"    << QRect(77, 404, 492, 44)  << "lrb"  << "";
        r("CanvDrag")           << ""               << QRect(20, 428, 20, 20)   << ""     << "";
        // clang-format on
    }
    void dessin() {
        QFETCH(QString, nom);
        QFETCH(QString, classe);
        QFETCH(QRect, place);
        QFETCH(QString, ancrage);
        QFETCH(QString, texte);
        WinMessage& w = ouvrir();
        w.show();
        QWidget* c = nullptr;
        for (QWidget* x : Fncts::ControlsOf(&w))
            if (x->objectName() == nom && Fncts::NameKey(x) != QStringLiteral("LabBlockUI1")) c = x;
        QVERIFY(c != nullptr);
        if (!classe.isEmpty()) QCOMPARE(QString::fromLatin1(c->metaObject()->className()), classe);
        auto* l = qobject_cast<platform::AnchorLayout*>(w.layout());
        QCOMPARE(l->designRect(c), place);
        QCOMPARE(ancres(l->anchors(c)), ancrage);
        QCOMPARE(c->geometry(), place);
        if (auto* b = qobject_cast<QAbstractButton*>(c)) QCOMPARE(b->text(), texte);
        if (auto* b = qobject_cast<QLabel*>(c)) QCOMPARE(b->text(), texte);
        if (auto* t = qobject_cast<QLabel*>(c); t && nom.startsWith(QLatin1String("StaticText")))
            QCOMPARE(t->palette().color(QPalette::WindowText), QColor(0, 0, 0));
        if (auto* e = qobject_cast<QLineEdit*>(c)) {
            QCOMPARE(e->palette().color(QPalette::Active, QPalette::Base), QColor(255, 255, 255));
            QCOMPARE(e->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 0));
        }
    }

    // At the designed size and at the minimum size, where the design says; no two visible controls
    // overlap at either.
    void tailles_data() {
        QTest::addColumn<QSize>("taille");
        QTest::addColumn<QList<QRect>>("places");
        // Body, To, popup, copy box, Cancel, Send, "+", list, progress bar.
        QTest::newRow("designed") << QSize(590, 500) << QList<QRect>{{19, 153, 550, 240}, {102, 36, 468, 22},
                                                                     {104, 9, 340, 20},   {510, 9, 60, 20},
                                                                     {378, 460, 90, 20},  {480, 460, 90, 20},
                                                                     {45, 404, 26, 20},   {77, 404, 492, 44},
                                                                     {20, 463, 346, 16}};
        QTest::newRow("minimum") << QSize(450, 360)
                                 << QList<QRect>{{19, 153, 410, 100}, {102, 36, 328, 22}, {104, 9, 200, 20},
                                                 {370, 9, 60, 20},    {238, 320, 90, 20}, {340, 320, 90, 20},
                                                 {45, 264, 26, 20},   {77, 264, 352, 44}, {20, 323, 206, 16}};
        QTest::newRow("below minimum")
            << QSize(300, 200) << QList<QRect>{{19, 153, 410, 100}, {102, 36, 328, 22}, {104, 9, 200, 20},
                                               {370, 9, 60, 20},    {238, 320, 90, 20}, {340, 320, 90, 20},
                                               {45, 264, 26, 20},   {77, 264, 352, 44}, {20, 323, 206, 16}};
    }
    void tailles() {
        QFETCH(QSize, taille);
        QFETCH(QList<QRect>, places);
        m_s.pj = {m_fichier};
        WinMessage& w = ouvrir();
        w.show();
        w.ProgBarSend->show(); // as during a send
        w.resize(taille);
        QTRY_VERIFY(w.size() == taille.expandedTo(WinMessage::kTailleMin));
        QTRY_COMPARE(w.TxtAreaMessage->geometry(), places[0]);
        const QList<QWidget*> c{w.TxtAreaMessage, w.EditFieldDestEmail, w.PopupMenuCompte,
                                w.CheckBoxExpCc,  w.PushButtonCancel,   w.PushButtonSend,
                                w.PushButtAddPJ,  w.ListboxPJ,          w.ProgBarSend};
        for (qsizetype i = 0; i < c.size(); ++i)
            QCOMPARE(c[i]->geometry(), places[i]);
        for (QLineEdit* e : {w.EditFieldDestEmCc, w.EditFieldDestEmBcc, w.EditFieldObjet})
            QCOMPARE(e->width(), places[1].width());
        QCOMPARE(chevauchements(w), QString());
    }

    // Tab goes To, Cc, Bcc, subject, body, popup, copy box, Cancel, Send, "-", "+", list and round again;
    // in the body it types nothing.
    void ordreTabulation() {
        m_s.pj = {m_fichier};
        WinMessage& w = ouvrir();
        w.show();
        const QList<QWidget*> attendu{w.EditFieldDestEmail, w.EditFieldDestEmCc, w.EditFieldDestEmBcc,
                                      w.EditFieldObjet,     w.TxtAreaMessage,    w.PopupMenuCompte,
                                      w.CheckBoxExpCc,      w.PushButtonCancel,  w.PushButtonSend,
                                      w.PushButtSuppPJ,     w.PushButtAddPJ,     w.ListboxPJ};
        const QList<QWidget*> controles = Fncts::ControlsOf(&w);
        QList<QWidget*> ordre;
        QWidget* c = w.EditFieldDestEmail;
        do {
            if (controles.contains(c) && (c->focusPolicy() & Qt::TabFocus) && c->isVisible() &&
                c->isEnabled())
                ordre << c;
            c = c->nextInFocusChain();
        } while (c != w.EditFieldDestEmail && ordre.size() <= attendu.size());
        QCOMPARE(ordre, attendu);
        QVERIFY(!(w.ProgBarSend->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(w.CanvDrag->focusPolicy() & Qt::TabFocus));
        w.TxtAreaMessage->setPlainText(QStringLiteral("abc"));
        QTest::keyClick(w.TxtAreaMessage, Qt::Key_Tab);
        QCOMPARE(w.TxtAreaMessage->toPlainText(), QStringLiteral("abc"));
    }

    // Where the window opens for a saved place, on a 1000 x 800 screen unless said.
    void placement_data() {
        QTest::addColumn<QRect>("sauvee");
        QTest::addColumn<QSize>("ecran");
        QTest::addColumn<QRect>("attendue");
        const QSize e(1000, 800);
        const QRect defaut(205, 150, 590, 500);
        QTest::newRow("first run") << QRect(-1, -1, 500, 540) << e << defaut;
        QTest::newRow("top 29") << QRect(10, 29, 600, 400) << e << defaut;
        QTest::newRow("top 30") << QRect(10, 30, 600, 400) << e << QRect(10, 30, 600, 400);
        QTest::newRow("left -1") << QRect(-1, 30, 600, 400) << e << defaut;
        QTest::newRow("left 0") << QRect(0, 30, 600, 400) << e << QRect(0, 30, 600, 400);
        QTest::newRow("width 449") << QRect(10, 40, 449, 400) << e << defaut;
        QTest::newRow("width 450") << QRect(10, 40, 450, 400) << e << QRect(10, 40, 450, 400);
        QTest::newRow("height 359") << QRect(10, 40, 600, 359) << e << defaut;
        QTest::newRow("height 360") << QRect(10, 40, 600, 360) << e << QRect(10, 40, 600, 360);
        QTest::newRow("right at the edge") << QRect(400, 40, 600, 400) << e << QRect(400, 40, 600, 400);
        QTest::newRow("right one over") << QRect(401, 40, 600, 400) << e << defaut;
        QTest::newRow("bottom at the edge") << QRect(10, 300, 600, 500) << e << QRect(10, 300, 600, 500);
        QTest::newRow("bottom one over") << QRect(10, 301, 600, 500) << e << defaut;
        QTest::newRow("narrow screen")
            << QRect(-1, -1, 500, 540) << QSize(500, 800) << QRect(-45, 150, 590, 500);
        QTest::newRow("odd width") << QRect(-1, -1, 500, 540) << QSize(1001, 800) << defaut;
    }
    void placement() {
        QFETCH(QRect, sauvee);
        QFETCH(QSize, ecran);
        QFETCH(QRect, attendue);
        QCOMPARE(WinMessage::Placement(Place::of(sauvee), ecran).rect(), attendue);
    }

    // The window opens where the saved place says (or at the fallback, which is then saved), and a
    // close saves its place and its copy box, for the next composer.
    void placeEtCopieSauvees() {
        const QSize ecran = QGuiApplication::primaryScreen()->geometry().size();
        WinMessage& w = ouvrir();
        const QRect defaut((ecran.width() - 590) / 2, 150, 590, 500);
        QCOMPARE(w.geometry(), defaut);
        QCOMPARE(m_s.winMessC.rect(), defaut);
        WinMessage::Detruire();

        m_s.winMessC = Place{10, 40, 600, 450};
        QPointer<WinMessage> p = &ouvrir();
        QCOMPARE(p->geometry(), QRect(10, 40, 600, 450));
        p->show();
        p->setGeometry(30, 50, 500, 400);
        p->CheckBoxExpCc->setChecked(true);
        p->PushButtonCancel->click();
        QTRY_VERIFY(!p->isVisible());
        QCOMPARE(m_s.winMessC.rect(), QRect(30, 50, 500, 400));
        QVERIFY(m_s.emCcMoi);
        WinMessage::Detruire();

        QCOMPARE(ouvrir().geometry(), QRect(30, 50, 500, 400));
        QVERIFY(WinMessage::instance().CheckBoxExpCc->isChecked());
    }

    // Only the window's own buttons close it: a close from the system is refused with one beep, whatever
    // the application does; Escape presses Cancel, which closes it some 100 ms later.
    void fermeture() {
        QPointer<WinMessage> w = &ouvrir();
        m_s.file = {run::EntreeComposeur{}};
        w->show();
        QVERIFY(!w->close());
        QCOMPARE(platform::takeBeepCount(), 1);
        QVERIFY(w->isVisible());
        QCOMPARE(m_s.winMessC.rect(), w->geometry()); // nothing saved by a refused close
        QCOMPARE(m_s.file.size(), 1);
        QElapsedTimer t;
        t.start();
        QTest::keyClick(w.data(), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(!w->PushButtonCancel->isEnabled());
        QVERIFY(!w->PushButtonSend->isEnabled());
        QVERIFY(w->TimerClose->isActive());
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(t.elapsed() >= 90);
        QCOMPARE(platform::takeBeepCount(), 0);
        QVERIFY(m_s.file.isEmpty()); // the queue is emptied at the close
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // The idle flag after the close: as it was at opening, unless a run started or ended meanwhile,
    // in which case the menus are idle exactly when no run is active. A window discarded while open
    // (the program ending) gives back the value it found.
    void menusALaFermeture_data() {
        QTest::addColumn<bool>("menuAvant");
        QTest::addColumn<bool>("runOuverture");
        QTest::addColumn<bool>("runFermeture");
        QTest::addColumn<bool>("detruite");
        QTest::addColumn<bool>("attendu");
        for (const bool detruite : {false, true}) {
            const char* s = detruite ? " (discarded)" : "";
            QTest::addRow("idle%s", s) << true << false << false << detruite << true;
            QTest::addRow("run started meanwhile%s", s) << true << false << true << detruite << detruite;
            QTest::addRow("run ended meanwhile%s", s) << false << true << false << detruite << !detruite;
            QTest::addRow("run throughout%s", s) << false << true << true << detruite << false;
            QTest::addRow("held by another window%s", s) << false << false << false << detruite << false;
        }
    }
    void menusALaFermeture() {
        QFETCH(bool, menuAvant);
        QFETCH(bool, runOuverture);
        QFETCH(bool, runFermeture);
        QFETCH(bool, detruite);
        QFETCH(bool, attendu);
        Fncts::DrapMenu = menuAvant;
        m_s.runActive = runOuverture;
        QPointer<WinMessage> w = &ouvrir();
        QCOMPARE(Fncts::DrapMenu, false);
        // A run's own end sets the flag while the window is up; the window's close must not undo it.
        Fncts::DrapMenu = !runFermeture;
        m_s.runActive = runFermeture;
        if (detruite) {
            WinMessage::Detruire();
        } else {
            w->show();
            w->PushButtonCancel->click();
            QTRY_VERIFY(!w->isVisible());
        }
        QCOMPARE(Fncts::DrapMenu, attendu);
    }

    // The window it opened over is discarded while the composer is up (the program ending): the
    // composer goes with it, asks nothing of what is being destroyed, and gives the menus back.
    void parentDetruit() {
        struct Principale : QWidget {
            bool run = false;
        };
        auto* principale = new Principale;
        m_s.parent = principale;
        m_s.lireRun = [principale] { return static_cast<Principale*>(principale)->run; };
        QPointer<WinMessage> w = &ouvrir();
        QCOMPARE(w->parentWidget(), principale);
        QCOMPARE(Fncts::DrapMenu, false);
        delete principale;
        QVERIFY(w.isNull());
        QVERIFY(!WinMessage::exists());
        QCOMPARE(Fncts::DrapMenu, true);
    }
};

QM_TEST_MAIN(TestWinMessage)
#include "tst_winmessage.moc"
