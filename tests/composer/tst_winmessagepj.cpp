// The composer's attachments: the list rebuilt from the program's files, adding through the open
// dialog and by dropping, removing the selected rows, the 101-file bound and the buttons that follow
// it, the drop highlight, and showing or opening a file from the list.
#include "composer/WinMessage.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "support/ServicesComposeurFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

using namespace qm;
using composer::WinMessage;
using platform::Dialogs::Record;

namespace {

AccountRecord compte() {
    AccountRecord a = DefaultAccount();
    a.UserCpte = QStringLiteral("A");
    a.UserEmail = QStringLiteral("a@example.org");
    return a;
}

QStringList lignes(const QTreeWidget* l) {
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(0) + QLatin1Char('|') + l->topLevelItem(i)->text(1);
    return out;
}

} // namespace

class TestWinMessagePJ : public QObject {
    Q_OBJECT

    test::ServicesComposeurFaux m_s;
    QTemporaryDir m_dir;

    QString chemin(const QString& nom) const { return m_dir.filePath(nom); }
    // Names of the fixture's items as full paths; "" stays "".
    QStringList chemins(const QStringList& noms) const {
        QStringList out;
        for (const QString& n : noms)
            out << (n.isEmpty() ? QString() : chemin(n));
        return out;
    }
    WinMessage& ouvrir() {
        WinMessage& w = WinMessage::instance();
        w.show();
        platform::takeBeepCount();
        platform::Dialogs::takeRecords();
        return w;
    }
    // Files dropped on the list, as the platform hands them over.
    static void deposer(WinMessage& w, const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        const QPointF pos(10, 10);
        QDragEnterEvent entree(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.ListboxPJ->viewport(), &entree);
        QVERIFY(entree.isAccepted());
        QVERIFY(w.CanvDrag->isVisible());
        QDropEvent depot(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.ListboxPJ->viewport(), &depot);
        QVERIFY(!w.CanvDrag->isVisible());
    }

private Q_SLOTS:
    void initTestCase() {
        for (const char* nom : {"a.txt", "b.pdf", "c.bin"}) {
            QFile f(chemin(QLatin1String(nom)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("data");
        }
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("dossier")));
        QVERIFY(QFile::link(chemin(QStringLiteral("b.pdf")), chemin(QStringLiteral("lien"))));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("beaucoup")));
        for (int i = 0; i < 102; ++i) {
            QFile f(chemin(QStringLiteral("beaucoup/f%1").arg(i, 3, 10, QLatin1Char('0'))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        platform::Desktop::enableTestMode();
    }
    void init() {
        m_s = test::ServicesComposeurFaux();
        m_s.comptes = {compte()};
        Fncts::DrapMenu = true;
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::Desktop::takeOpened();
        platform::takeBeepCount();
        WinMessage::SetServices(&m_s);
    }
    void cleanup() {
        WinMessage::Detruire();
        WinMessage::SetServices(nullptr);
    }

    // The open dialog: its title, filter and starting place; the chosen file appended (a link by its
    // target); a folder chosen is dropped with a word; a cancel changes nothing.
    void ajoutParDialogue_data() {
        QTest::addColumn<QStringList>("avant");
        QTest::addColumn<QString>("choisi");
        QTest::addColumn<QStringList>("apres");
        QTest::addColumn<bool>("avertissement");
        QTest::newRow("first") << QStringList{} << "a.txt" << QStringList{"a.txt"} << false;
        QTest::newRow("second") << QStringList{"a.txt"} << "c.bin" << QStringList{"a.txt", "c.bin"} << false;
        QTest::newRow("the same again")
            << QStringList{"a.txt"} << "a.txt" << QStringList{"a.txt", "a.txt"} << false;
        QTest::newRow("a link") << QStringList{"a.txt"} << "lien" << QStringList{"a.txt", "b.pdf"} << false;
        QTest::newRow("a folder") << QStringList{"a.txt"} << "dossier" << QStringList{"a.txt"} << true;
        QTest::newRow("cancelled") << QStringList{"a.txt"} << "" << QStringList{"a.txt"} << false;
    }
    void ajoutParDialogue() {
        QFETCH(QStringList, avant);
        QFETCH(QString, choisi);
        QFETCH(QStringList, apres);
        QFETCH(bool, avertissement);
        m_s.pj = chemins(avant);
        WinMessage& w = ouvrir();
        platform::Dialogs::queueFile(choisi.isEmpty() ? QString() : chemin(choisi));
        if (avertissement) platform::Dialogs::queueButton(platform::DialogButton::Action);
        w.PushButtAddPJ->click();
        const QList<Record> r = platform::Dialogs::takeRecords();
        QCOMPARE(r.size(), avertissement ? 2 : 1);
        QCOMPARE(r[0].kind, Record::Kind::File);
        QCOMPARE(r[0].file.title, Localisation::Txt_SelectFichier());
        QCOMPARE(r[0].file.filter, m_s.FiltreFichiers());
        if (!avant.isEmpty())
            QCOMPARE(QDir(r[0].file.startFolder).canonicalPath(), QDir(m_dir.path()).canonicalPath());
        if (avertissement) {
            QCOMPARE(r[1].message.message, Localisation::Txt_PJqueFich());
            QCOMPARE(r[1].message.action, Localisation::Btn_Ok());
            QVERIFY(r[1].message.cancel.isEmpty());
        }
        QCOMPARE(platform::takeBeepCount(), avertissement ? 1 : 0);
        QCOMPARE(m_s.pj, chemins(apres));
        QCOMPARE(w.ListboxPJ->topLevelItemCount(), apres.size());
        if (!apres.isEmpty())
            QCOMPARE(w.ListboxPJ->topLevelItem(int(apres.size()) - 1)->text(0), apres.last());
    }

    // A file whose name carries a bidirectional override ("fdp.exe" drawn as "exe.pdf") is listed with
    // the override in sight; the file kept is the one chosen.
    void nomDeguise() {
        const QString nom = u"Facture \u202Efdp.exe"_qs;
        QFile f(chemin(nom));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        WinMessage& w = ouvrir();
        platform::Dialogs::queueFile(chemin(nom));
        w.PushButtAddPJ->click();
        QCOMPARE(lignes(w.ListboxPJ), QStringList{u"Facture <U+202E>fdp.exe|00"_qs});
        QCOMPARE(m_s.pj, QStringList{chemin(nom)});
        QVERIFY(QFile::remove(chemin(nom)));
    }

    // "-" removes the selected rows' files, whatever the order of the rows, with "Whit"; with none
    // selected, a beep and nothing else. The indexes of the rows follow the files that stay.
    void retrait_data() {
        QTest::addColumn<QList<int>>("choisies");
        QTest::addColumn<QStringList>("restent");
        QTest::addColumn<QStringList>("sons");
        QTest::newRow("first and last") << QList<int>{0, 2} << QStringList{"b.pdf|00"} << QStringList{"Whit"};
        QTest::newRow("middle") << QList<int>{1} << QStringList{"a.txt|00", "c.bin|01"}
                                << QStringList{"Whit"};
        QTest::newRow("all") << QList<int>{2, 1, 0} << QStringList{} << QStringList{"Whit"};
        QTest::newRow("none") << QList<int>{} << QStringList{"a.txt|00", "b.pdf|01", "c.bin|02"}
                              << QStringList{};
    }
    void retrait() {
        QFETCH(QList<int>, choisies);
        QFETCH(QStringList, restent);
        QFETCH(QStringList, sons);
        m_s.pj = chemins({"a.txt", "b.pdf", "c.bin"});
        WinMessage& w = ouvrir();
        QCOMPARE(lignes(w.ListboxPJ), (QStringList{"a.txt|00", "b.pdf|01", "c.bin|02"}));
        for (int i : choisies)
            w.ListboxPJ->topLevelItem(i)->setSelected(true);
        w.PushButtSuppPJ->click();
        QCOMPARE(lignes(w.ListboxPJ), restent);
        QCOMPARE(m_s.sons, sons);
        QCOMPARE(platform::takeBeepCount(), choisies.isEmpty() ? 1 : 0);
        QCOMPARE(m_s.pj.size(), restent.size());
        QCOMPARE(w.PushButtSuppPJ->isEnabled(), !restent.isEmpty());
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }

    // Dropped items: files (a link by its target) are appended; folders, missing files and what is not
    // a local file are dropped with one beep and the word that only files are taken.
    void depot_data() {
        QTest::addColumn<QStringList>("deposes"); // "" a remote item
        QTest::addColumn<QStringList>("apres");
        QTest::addColumn<bool>("avertissement");
        QTest::newRow("two files") << QStringList{"a.txt", "c.bin"} << QStringList{"a.txt", "c.bin"} << false;
        QTest::newRow("a link") << QStringList{"lien"} << QStringList{"b.pdf"} << false;
        QTest::newRow("a folder among files")
            << QStringList{"a.txt", "dossier", "c.bin"} << QStringList{"a.txt", "c.bin"} << true;
        QTest::newRow("a missing file") << QStringList{"gone.txt"} << QStringList{} << true;
        QTest::newRow("a remote item") << QStringList{""} << QStringList{} << true;
    }
    void depot() {
        QFETCH(QStringList, deposes);
        QFETCH(QStringList, apres);
        QFETCH(bool, avertissement);
        WinMessage& w = ouvrir();
        QList<QUrl> urls;
        for (const QString& d : deposes)
            urls << (d.isEmpty() ? QUrl(QStringLiteral("https://example.org/x.txt"))
                                 : QUrl::fromLocalFile(chemin(d)));
        if (avertissement) platform::Dialogs::queueButton(platform::DialogButton::Action);
        deposer(w, urls);
        QCOMPARE(m_s.pj, chemins(apres));
        QCOMPARE(w.ListboxPJ->topLevelItemCount(), apres.size());
        const QList<Record> r = platform::Dialogs::takeRecords();
        QCOMPARE(r.size(), avertissement ? 1 : 0);
        if (avertissement) QCOMPARE(r[0].message.message, Localisation::Txt_PJqueFich());
        QCOMPARE(platform::takeBeepCount(), avertissement ? 1 : 0);
    }

    // The highlight lies over the list while a drag is over it, above it, and goes when the drag leaves.
    void surlignage() {
        WinMessage& w = ouvrir();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(chemin(QStringLiteral("a.txt")))});
        QDragEnterEvent entree(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.ListboxPJ->viewport(), &entree);
        QVERIFY(w.CanvDrag->isVisible());
        QCOMPARE(w.CanvDrag->geometry(), w.ListboxPJ->geometry());
        QVERIFY(w.childAt(w.ListboxPJ->geometry().center()) != w.CanvDrag); // transparent to the pointer
        QDragLeaveEvent sortie;
        QCoreApplication::sendEvent(w.ListboxPJ->viewport(), &sortie);
        QVERIFY(!w.CanvDrag->isVisible());
        QVERIFY(m_s.pj.isEmpty());
    }

    // The list holds at most 101 files: those beyond are dropped (with a word when the user added them),
    // and the buttons follow the count.
    void borne_data() {
        QTest::addColumn<int>("nombre");
        QTest::addColumn<int>("gardes");
        QTest::addColumn<bool>("ajout");
        QTest::addColumn<bool>("retrait");
        QTest::newRow("none") << 0 << 0 << true << false;
        QTest::newRow("one") << 1 << 1 << true << true;
        QTest::newRow("100") << 100 << 100 << true << true;
        QTest::newRow("101") << 101 << 101 << false << true;
        QTest::newRow("102") << 102 << 101 << false << true;
    }
    void borne() {
        QFETCH(int, nombre);
        QFETCH(int, gardes);
        QFETCH(bool, ajout);
        QFETCH(bool, retrait);
        for (int i = 0; i < nombre; ++i)
            m_s.pj << chemin(QStringLiteral("beaucoup/f%1").arg(i, 3, 10, QLatin1Char('0')));
        WinMessage& w = ouvrir();
        QCOMPARE(w.ListboxPJ->topLevelItemCount(), gardes);
        QCOMPARE(m_s.pj.size(), gardes);
        QCOMPARE(w.PushButtAddPJ->isEnabled(), ajout);
        QCOMPARE(w.PushButtSuppPJ->isEnabled(), retrait);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty()); // no word at opening
        if (gardes > 0)
            QCOMPARE(w.ListboxPJ->topLevelItem(gardes - 1)->text(1),
                     QString::number(gardes - 1).rightJustified(2, '0'));
        // A drop while "+" is disabled takes nothing: one beep.
        deposer(w, {QUrl::fromLocalFile(chemin(QStringLiteral("a.txt")))});
        QCOMPARE(m_s.pj.size(), ajout ? gardes + 1 : gardes);
        QCOMPARE(platform::takeBeepCount(), ajout ? 0 : 1);
    }

    // Alt-click on a row shows its file in the file browser (a link's target), or beeps when it is gone;
    // a plain click only selects. A double-click opens the selected file.
    void afficherEtOuvrir() {
        m_s.pj = chemins({"a.txt", "lien", "c.bin"});
        WinMessage& w = ouvrir();
        const QRect r1 = w.ListboxPJ->visualItemRect(w.ListboxPJ->topLevelItem(1));
        QTest::mouseClick(w.ListboxPJ->viewport(), Qt::LeftButton, Qt::AltModifier, r1.center());
        QCOMPARE(platform::Desktop::takeOpened(), QList<QUrl>{QUrl::fromLocalFile(m_dir.path())});
        QVERIFY(!w.ListboxPJ->topLevelItem(1)->isSelected()); // the click is taken
        QTest::mouseClick(w.ListboxPJ->viewport(), Qt::LeftButton, Qt::NoModifier, r1.center());
        QVERIFY(platform::Desktop::takeOpened().isEmpty());
        QVERIFY(w.ListboxPJ->topLevelItem(1)->isSelected());
        QTest::mouseDClick(w.ListboxPJ->viewport(), Qt::LeftButton, Qt::NoModifier, r1.center());
        QCOMPARE(platform::Desktop::takeOpened(),
                 QList<QUrl>{QUrl::fromLocalFile(chemin(QStringLiteral("b.pdf")))});
        QCOMPARE(platform::takeBeepCount(), 0);

        // A file gone since it was attached.
        QVERIFY(QFile::rename(chemin(QStringLiteral("c.bin")), chemin(QStringLiteral("c.old"))));
        const QRect r2 = w.ListboxPJ->visualItemRect(w.ListboxPJ->topLevelItem(2));
        QTest::mouseClick(w.ListboxPJ->viewport(), Qt::LeftButton, Qt::AltModifier, r2.center());
        QCOMPARE(platform::takeBeepCount(), 1);
        QTest::mouseClick(w.ListboxPJ->viewport(), Qt::LeftButton, Qt::NoModifier, r2.center());
        QTest::mouseDClick(w.ListboxPJ->viewport(), Qt::LeftButton, Qt::NoModifier, r2.center());
        QCOMPARE(platform::takeBeepCount(), 1);
        QVERIFY(platform::Desktop::takeOpened().isEmpty());
        QVERIFY(QFile::rename(chemin(QStringLiteral("c.old")), chemin(QStringLiteral("c.bin"))));

        // Without files ("-" disabled) nothing is shown or opened.
        m_s.pj.clear();
        w.UpdtListPJ(false);
        QVERIFY(!w.PushButtSuppPJ->isEnabled());
        QVERIFY(!w.ListboxPJ_CellPressed(0, Qt::AltModifier));
    }

    // The files stay with the program when the window closes: the next composer shows them again.
    void gardesPourLeSuivant() {
        m_s.pj = chemins({"a.txt"});
        QPointer<WinMessage> w = &ouvrir();
        w->PushButtonCancel->click();
        QTRY_VERIFY(!w->isVisible());
        WinMessage::Detruire();
        QCOMPARE(m_s.pj, chemins({"a.txt"}));
        QCOMPARE(lignes(ouvrir().ListboxPJ), QStringList{"a.txt|00"});
    }
};

QM_TEST_MAIN(TestWinMessagePJ)
#include "tst_winmessagepj.moc"
