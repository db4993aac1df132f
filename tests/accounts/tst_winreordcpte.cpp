// The account-order sheet: its design, its rows, and the order OK gives the accounts, each account moving
// whole; Cancel, Escape and a refused close change nothing; a list that does not match the accounts never
// makes the reordering read or write past the account list.
#include "accounts/WinReordCpte.h"
#include "platform/AnchorLayout.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "store/AccountRecord.h"
#include "support/FeuillesTest.h"
#include "support/ServicesPrefsFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

using namespace qm;
using accounts::WinReordCpte;
using Feuilles = test::Feuilles<WinReordCpte>;

namespace {

// One account per letter, every value tied to its name so that a value left behind by a move shows.
std::vector<AccountRecord> comptes(const QString& noms) {
    std::vector<AccountRecord> out;
    quint64 id = 100;
    for (const QChar c : noms) {
        AccountRecord a;
        a.UserCpte = QString(c);
        a.UserEmail = QString(c).toLower() + QStringLiteral("@example.com");
        a.UserNameIn = QStringLiteral("user") + c;
        a.UserPassIn = QStringLiteral("Pass ") + c;
        a.ServerPOP = QStringLiteral("pop.") + c + QStringLiteral(".example");
        a.PortIn = 900 + c.unicode();
        a.UserPassOut = QStringLiteral("Out ") + c;
        a.SignaturEm = QStringLiteral("--\n") + c;
        a.NbMessage = c.unicode() - 'A';
        a.Id = id++;
        out.push_back(a);
    }
    return out;
}

QString noms(const std::vector<AccountRecord>& liste) {
    QString out;
    for (const AccountRecord& a : liste)
        out += a.UserCpte;
    return out;
}

QStringList lignes(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// What the user (or a broken list) does to the rows: "m a b" moves row a to b as a drag does, "+X" adds a
// row X of no account, "-k" removes row k, "d k" adds a second row for row k's account at the end.
void faire(QListWidget* l, const QString& pas) {
    const QStringList p = pas.split(QLatin1Char(' '));
    if (p[0] == QLatin1String("m")) {
        QListWidgetItem* row = l->takeItem(p[1].toInt());
        l->insertItem(p[2].toInt(), row);
    } else if (pas.startsWith(QLatin1Char('+'))) {
        l->addItem(pas.mid(1));
    } else if (pas.startsWith(QLatin1Char('-'))) {
        delete l->takeItem(pas.mid(1).toInt());
    } else if (p[0] == QLatin1String("d")) {
        l->addItem(l->item(p[1].toInt())->clone());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + pas));
    }
}

} // namespace

class TestWinReordCpte : public QObject {
    Q_OBJECT

    test::ComptesPrefsFaux m_comptes;

private Q_SLOTS:
    void init() {
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        Fncts::DrapMenu = true;
        m_comptes = test::ComptesPrefsFaux();
        Feuilles::demarrer();
    }
    void cleanup() {
        QCOMPARE(Feuilles::nonUtilisees(), 0);
        QCOMPARE(Feuilles::ouvertesSansAction(), 0);
        QVERIFY(WinReordCpte::instance() == nullptr);
    }

    void design();
    void ouverture_data();
    void ouverture();
    void ordre_data();
    void ordre();
    void fermetureRefusee();
    void drapMenu();
};

void TestWinReordCpte::design() {
    m_comptes.liste = comptes(QStringLiteral("AB"));
    Feuilles::quandOuvert([](WinReordCpte& w) {
        QCOMPARE(w.size(), WinReordCpte::kTaille);
        QVERIFY(w.isModal());
        QVERIFY(w.windowTitle().isEmpty());
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        const auto* l = qobject_cast<platform::AnchorLayout*>(w.layout());
        QVERIFY(l != nullptr);
        using A = platform::Anchors;
        const struct {
            QWidget* control;
            QRect place;
            A ancres;
        } attendus[] = {
            {w.PushButtonOk, QRect(197, 243, 80, 20), A{.right = true, .bottom = true}},
            {w.PushButtonAnnul, QRect(90, 243, 95, 20), A{.right = true, .bottom = true}},
            {w.StaticTextGlissCptes, QRect(20, 14, 260, 14), A{.left = true, .top = true, .right = true}},
            {w.ListBoxUserCpte, QRect(20, 40, 260, 191),
             A{.left = true, .top = true, .right = true, .bottom = true}},
            {w.LabBlockUI(0), QRect(0, 0, 16, 16), A{.left = true, .top = true}},
        };
        for (const auto& a : attendus) {
            QVERIFY(a.control != nullptr);
            QCOMPARE(l->designRect(a.control), a.place);
            QVERIFY2(l->anchors(a.control) == a.ancres, qPrintable(a.control->objectName()));
        }
        QVERIFY(w.LabBlockUI(1) != nullptr);
        QCOMPARE(w.PushButtonOk->text(), Localisation::Btn_Ok());
        QVERIFY(w.PushButtonOk->isDefault());
        QCOMPARE(w.PushButtonAnnul->text(), Localisation::Btn_Annuler());
        QCOMPARE(w.StaticTextGlissCptes->text(), Localisation::StText_GlissCptes());
        QListWidget* liste = w.ListBoxUserCpte;
        QCOMPARE(liste->dragDropMode(), QAbstractItemView::InternalMove);
        QCOMPARE(liste->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(liste->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(liste->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!liste->isSortingEnabled());
        // Names of accounts are outside text: rows are never editable.
        QVERIFY(!(liste->item(0)->flags() & Qt::ItemIsEditable));
        QVERIFY(liste->item(0)->flags() & Qt::ItemIsDragEnabled);
        w.PushButtonAnnul->click();
    });
    QVERIFY(!WinReordCpte::Afficher(nullptr, m_comptes));
}

void TestWinReordCpte::ouverture_data() {
    QTest::addColumn<int>("nombre");
    QTest::newRow("one account") << 1;
    QTest::newRow("five accounts") << 5;
    QTest::newRow("1000 accounts") << 1000;
}

// One row per account, in account order, none selected.
void TestWinReordCpte::ouverture() {
    QFETCH(int, nombre);
    QStringList noms;
    for (int i = 0; i < nombre; ++i) {
        AccountRecord a;
        a.UserCpte = QStringLiteral("Compte %1").arg(i);
        a.Id = quint64(i + 1);
        m_comptes.liste.push_back(a);
        noms << a.UserCpte;
    }
    Feuilles::quandOuvert([&](WinReordCpte& w) {
        QCOMPARE(lignes(w.ListBoxUserCpte), noms);
        QVERIFY(w.ListBoxUserCpte->selectedItems().isEmpty());
        QVERIFY(w.DrapMovableModal);
        w.PushButtonOk->click();
    });
    QVERIFY(!WinReordCpte::Afficher(nullptr, m_comptes));
    QVERIFY(m_comptes.operations.isEmpty());
    QVERIFY(platform::Dialogs::takeRecords().isEmpty());
}

void TestWinReordCpte::ordre_data() {
    QTest::addColumn<QString>("avant");
    QTest::addColumn<QStringList>("pas");
    QTest::addColumn<QString>("fin"); // "ok", "cancel" or "esc"
    QTest::addColumn<QString>("apres");
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("erreurs"); // internal-error boxes

    auto r = [](const char* nom) -> QTestData& { return QTest::newRow(nom); };
    // clang-format off
    r("OK without a move") << "ABC" << QStringList{} << "ok" << "ABC" << false << 0;
    r("single account") << "A" << QStringList{} << "ok" << "A" << false << 0;
    r("dragged and dragged back") << "ABCD" << QStringList{"m 0 3", "m 3 0"} << "ok" << "ABCD" << false << 0;
    r("last to the top") << "ABCDE" << QStringList{"m 4 0"} << "ok" << "EABCD" << true << 0;
    r("first to the bottom") << "ABCDE" << QStringList{"m 0 4"} << "ok" << "BCDEA" << true << 0;
    r("two swapped") << "ABCDE" << QStringList{"m 1 3", "m 2 1"} << "ok" << "ADCBE" << true << 0;
    r("reversed") << "ABCDE" << QStringList{"m 4 0", "m 4 1", "m 4 2", "m 4 3"} << "ok" << "EDCBA" << true << 0;
    r("several drags") << "ABCDEF" << QStringList{"m 5 2", "m 0 5", "m 1 0"} << "ok" << "FBCDEA" << true << 0;
    r("Annuler after drags") << "ABC" << QStringList{"m 2 0"} << "cancel" << "ABC" << false << 0;
    r("Escape after drags") << "ABC" << QStringList{"m 2 0"} << "esc" << "ABC" << false << 0;
    // Lists that no drag makes: the accounts keep one list, read and written inside it.
    r("a row of no account") << "ABC" << QStringList{"m 2 0", "+X"} << "ok" << "CAB" << true << 2;
    r("a row missing") << "ABC" << QStringList{"m 2 0", "-1"} << "ok" << "CBA" << true << 1;
    r("an account twice") << "ABC" << QStringList{"m 1 0", "d 0"} << "ok" << "BAC" << true << 2;
    r("no row at all") << "AB" << QStringList{"-0", "-0"} << "ok" << "AB" << false << 1;
    // clang-format on
}

void TestWinReordCpte::ordre() {
    QFETCH(QString, avant);
    QFETCH(QStringList, pas);
    QFETCH(QString, fin);
    QFETCH(QString, apres);
    QFETCH(bool, change);
    QFETCH(int, erreurs);

    m_comptes.liste = comptes(avant);
    const std::vector<AccountRecord> depart = m_comptes.liste;
    Feuilles::quandOuvert([&](WinReordCpte& w) {
        for (const QString& p : pas)
            faire(w.ListBoxUserCpte, p);
        // Nothing outside the sheet changes before OK.
        QCOMPARE(noms(m_comptes.liste), avant);
        if (fin == QLatin1String("ok"))
            w.PushButtonOk->click();
        else if (fin == QLatin1String("cancel"))
            w.PushButtonAnnul->click();
        else
            QTest::keyClick(w.ListBoxUserCpte, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    });
    QCOMPARE(WinReordCpte::Afficher(nullptr, m_comptes), change);
    QCOMPARE(noms(m_comptes.liste), apres);
    // Every account moved whole: its values are still its own.
    QCOMPARE(m_comptes.liste.size(), depart.size());
    for (const AccountRecord& a : m_comptes.liste) {
        const auto it = std::find_if(depart.begin(), depart.end(),
                                     [&](const AccountRecord& d) { return d.UserCpte == a.UserCpte; });
        QVERIFY(it != depart.end());
        QCOMPARE(a.Id, it->Id);
        QCOMPARE(a.UserPassIn, it->UserPassIn);
        QCOMPARE(a.UserPassOut, it->UserPassOut);
        QCOMPARE(a.NbMessage, it->NbMessage);
        QCOMPARE(a.PortIn, it->PortIn);
        QCOMPARE(a.SignaturEm, it->SignaturEm);
    }
    const QList<platform::Dialogs::Record> boites = platform::Dialogs::takeRecords();
    QCOMPARE(boites.size(), erreurs);
    for (const auto& b : boites)
        QVERIFY2(b.text.startsWith(QStringLiteral("Error ! Please contact the authors.")),
                 qPrintable(b.text));
    if (!change) QVERIFY(m_comptes.operations.isEmpty());
}

// Only OK and Annuler close the sheet: another close beeps and leaves the rows as the user left them.
void TestWinReordCpte::fermetureRefusee() {
    m_comptes.liste = comptes(QStringLiteral("ABC"));
    Feuilles::quandOuvert([](WinReordCpte& w) {
        faire(w.ListBoxUserCpte, QStringLiteral("m 2 0"));
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(platform::takeBeepCount(), 1);
        QCOMPARE(lignes(w.ListBoxUserCpte), QStringList({"C", "A", "B"}));
        w.PushButtonOk->click();
    });
    QVERIFY(WinReordCpte::Afficher(nullptr, m_comptes));
    QCOMPARE(noms(m_comptes.liste), QStringLiteral("CAB"));
    // Shown again, the sheet starts from the new order.
    Feuilles::quandOuvert([](WinReordCpte& w) {
        QCOMPARE(lignes(w.ListBoxUserCpte), QStringList({"C", "A", "B"}));
        w.PushButtonAnnul->click();
    });
    QVERIFY(!WinReordCpte::Afficher(nullptr, m_comptes));
}

// Cleared while the sheet is up, given back as it was.
void TestWinReordCpte::drapMenu() {
    m_comptes.liste = comptes(QStringLiteral("AB"));
    for (const bool avant : {true, false}) {
        Fncts::DrapMenu = avant;
        bool pendant = true;
        Feuilles::quandOuvert([&](WinReordCpte& w) {
            pendant = Fncts::DrapMenu;
            w.PushButtonAnnul->click();
        });
        WinReordCpte::Afficher(nullptr, m_comptes);
        QVERIFY(!pendant);
        QCOMPARE(Fncts::DrapMenu, avant);
    }
}

QM_TEST_MAIN(TestWinReordCpte)
#include "tst_winreordcpte.moc"
