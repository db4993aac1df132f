/*
 * Checks how the encoding popup is drawn from the encoding list. CreerEncodPopup picks which
 * entries become rows, LigneDePosition maps a list position back to its row, and RemplirPopup
 * loads the rows into a combo box. Small lists written by fixture isolate each pruning rule, and
 * the list from CreerEncodTab checks the real rows. Rows carry list positions, so the tests also
 * check that leaving entries out never shifts the list that other code reads by index. init clears
 * the dialog record, so each test starts with none.
 */
#include "support/TestSupport.h"

#include "decode/Charset.h"
#include "decode/EncodingChoice.h"
#include "decode/Encodings.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QSet>

using namespace qm;
using namespace qm::decode;
namespace Dialogs = platform::Dialogs;

namespace {

// Fills a fresh, empty list with every entry, so each call gets a first build.
QList<Encodage> construite() {
    QList<Encodage> l;
    CreerEncodTab(l);
    return l;
}

// "display|internet name|code"; a leading "!" marks an entry without a converter.
QList<Encodage> fixture(const QStringList& lignes) {
    QList<Encodage> l;
    for (QString ligne : lignes) {
        const bool sansConvertisseur = ligne.startsWith(QLatin1Char('!'));
        if (sansConvertisseur) ligne.remove(0, 1);
        // Each line must hold three fields, as c[0] to c[2] are read. An empty middle field, as in
        // "X||9", gives an entry with no internet name.
        const QStringList c = ligne.split(QLatin1Char('|'));
        // Every entry with a converter gets the same placeholder converter, so converter names
        // never decide a row here.
        l.append({c[0], sansConvertisseur ? QByteArray() : QByteArrayLiteral("conv"), c[1], c[2].toLatin1()});
    }
    return l;
}

// Reduces rows to their list positions, the form in which the data rows state what they expect.
QList<int> positions(const QList<LigneEncod>& lignes) {
    QList<int> p;
    for (const LigneEncod& l : lignes)
        p.append(int(l.Position));
    return p;
}

// Empties the converter, internet name and code, as an entry without a converter has them in the
// built list. The popup must then leave the entry out while the list keeps its length.
void rendreInutilisable(Encodage& e) {
    e.Convertisseur.clear();
    e.InternetName.clear();
    e.Code.clear();
}

} // namespace

class TestEncodingChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Drains dialogs recorded by earlier tests, so each test sees only its own reports.
    void init() { Dialogs::takeRecords(); }

    void pruning_data() {
        QTest::addColumn<QStringList>("liste");
        QTest::addColumn<QList<int>>("attendues");
        QTest::newRow("distinct entries all stay")
            << QStringList{"A|a|1", "B|b|2", "C|c|3"} << QList<int>{0, 1, 2};
        QTest::newRow("same code, other internet name: the later goes")
            << QStringList{"A|a|1", "B|b|1"} << QList<int>{0};
        QTest::newRow("other code, same internet name in another case: the later goes")
            << QStringList{"A|utf-8|1", "B|UTF-8|2"} << QList<int>{0};
        QTest::newRow("same display name in another case: the later goes")
            << QStringList{"Abc|a|1", "ABC|b|2"} << QList<int>{0};
        // X has no internet name, so A at index 1 is judged as the first entry; B then repeats its
        // name "a" and goes.
        QTest::newRow("no internet name at the start: the next is judged as the first")
            << QStringList{"X||9", "A|a|1", "B|a|2", "C|c|3"} << QList<int>{1, 3};
        QTest::newRow("no converter") << QStringList{"!A|a|1", "B|b|2"} << QList<int>{1};
        // B goes for repeating A's code; C shares only B's internet name, and B is not shown, so C
        // stays.
        QTest::newRow("a repeat of a left-out entry is judged against shown entries only")
            << QStringList{"A|a|1", "B|b|1", "C|b|2"} << QList<int>{0, 2};
        QTest::newRow("a left-out entry without name does not hide its code")
            << QStringList{"X||1", "A|a|1"} << QList<int>{1};
        // X and Y have no internet name and go; B repeats A's name and goes; C keeps 4, its list
        // index, although it is row 1.
        QTest::newRow("removals before an entry keep its position")
            << QStringList{"X||1", "Y||2", "A|a|3", "B|a|4", "C|c|5"} << QList<int>{2, 4};
        QTest::newRow("no entry has a name") << QStringList{"X||1", "Y||2"} << QList<int>{};
        QTest::newRow("empty list") << QStringList{} << QList<int>{};
    }
    void pruning() {
        QFETCH(QStringList, liste);
        QFETCH(QList<int>, attendues);
        const QList<Encodage> l = fixture(liste);
        const QList<LigneEncod> lignes = CreerEncodPopup(l);
        QCOMPARE(positions(lignes), attendues);
        // Each row's text must be the display name of the entry its position points at.
        for (const LigneEncod& ligne : lignes)
            QCOMPARE(ligne.Texte, l[ligne.Position].NomAffiche);
        // Asking again gives the same rows: nothing is consumed or remembered.
        QCOMPARE(CreerEncodPopup(l), lignes);
    }

    void rowsOfTheBuiltList() {
        const QList<Encodage> liste = construite();
        const QList<LigneEncod> lignes = CreerEncodPopup(liste);
        QVERIFY(!lignes.isEmpty());
        // UTF8 heads the built list and is kept as row 0.
        QCOMPARE(lignes.first(), (LigneEncod{QStringLiteral("UTF8"), 0}));

        QSet<QByteArray> codes;
        QSet<QString> noms;
        qsizetype precedente = -1;
        for (const LigneEncod& l : lignes) {
            // Positions strictly rise, so rows keep list order and no entry appears twice.
            QVERIFY(l.Position > precedente);
            precedente = l.Position;
            const Encodage& e = liste[l.Position];
            QCOMPARE(l.Texte, e.NomAffiche);
            QVERIFY2(e.utilisable(), qPrintable(l.Texte));
            // Codes compare exactly but internet names after lowering, matching the case rules
            // that pruning_data sets out.
            QVERIFY2(!codes.contains(e.Code), qPrintable(l.Texte));
            QVERIFY2(!noms.contains(e.InternetName.toLower()), qPrintable(l.Texte));
            codes.insert(e.Code);
            noms.insert(e.InternetName.toLower());
        }
        // Every usable entry that is not offered repeats one that is.
        for (qsizetype i = 0; i < liste.size(); ++i) {
            // Rows that are shown are skipped through LigneDePosition; a usable entry that is
            // hidden must repeat a shown code or lower-cased name.
            if (!liste[i].utilisable() || LigneDePosition(lignes, i) != -1) continue;
            QVERIFY2(codes.contains(liste[i].Code) || noms.contains(liste[i].InternetName.toLower()),
                     qPrintable(liste[i].NomAffiche));
        }

        QCOMPARE(lignes[LigneDePosition(lignes, 25)].Texte, QStringLiteral("ISOLatin1"));
        QCOMPARE(LigneDePosition(lignes, 89), -1); // the same converter as UTF16
        QCOMPARE(LigneDePosition(lignes, 39), -1); // no converter here
    }

    // Leaving entries out of the popup must not move anything in the list that the rest of the program
    // reads by position.
    void entriesLeftOutBeforeLatin1MoveItsRowOnly() {
        QList<Encodage> liste = construite();
        // Indices 3 and 10 both lie before Latin1 at 25, so its row drops by two, to 23, while its
        // position stays 25.
        rendreInutilisable(liste[3]);
        rendreInutilisable(liste[10]);
        const QList<Encodage> avant = liste;

        const QList<LigneEncod> lignes = CreerEncodPopup(liste);
        QCOMPARE(lignes[23], (LigneEncod{QStringLiteral("ISOLatin1"), 25}));
        QCOMPARE(LigneDePosition(lignes, 25), 23);
        // Building the rows must leave the list it reads unchanged.
        QCOMPARE(liste, avant);
        QCOMPARE(PositionLatin1(liste), 25);
        // Given a text with no charset parameter, ChercheEncod is expected to land on index 25,
        // the same entry PositionLatin1 finds.
        QCOMPARE(ChercheEncod(liste, false, QStringLiteral("no parameter"), {}), liste[25]);
    }

    void ligneDePosition_data() {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("ligne");
        QTest::newRow("shown") << qsizetype(2) << qsizetype(1);
        QTest::newRow("left out") << qsizetype(1) << qsizetype(-1);
        QTest::newRow("past the end") << qsizetype(3) << qsizetype(-1);
        QTest::newRow("negative") << qsizetype(-1) << qsizetype(-1);
    }
    void ligneDePosition() {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, ligne);
        // This list gives rows for positions 0 and 2 only, since B repeats A's internet name;
        // position 2 is therefore row 1.
        const QList<LigneEncod> lignes = CreerEncodPopup(fixture({"A|a|1", "B|a|2", "C|c|3"}));
        QCOMPARE(LigneDePosition(lignes, position), ligne);
    }

    void fillReplacesEveryRow() {
        const QList<LigneEncod> lignes = CreerEncodPopup(construite());
        QComboBox popup;
        popup.addItems({QStringLiteral("old 1"), QStringLiteral("old 2")});
        // Two fills in a row show that RemplirPopup clears before adding: neither the two old
        // items nor the first fill's rows may remain.
        for (int fois = 0; fois < 2; ++fois) {
            RemplirPopup(popup, lignes);
            QCOMPARE(popup.count(), lignes.size());
            for (int r = 0; r < popup.count(); ++r) {
                QCOMPARE(popup.itemText(r), lignes[r].Texte);
                // Item data holds each row's list position, so the list index can be read back
                // from the combo item.
                QCOMPARE(popup.itemData(r).toLongLong(), qlonglong(lignes[r].Position));
            }
        }
        // An empty row list leaves an empty popup, and no report is recorded.
        RemplirPopup(popup, {});
        QCOMPARE(popup.count(), 0);
        QVERIFY(Dialogs::takeRecords().isEmpty());
    }

    void popupThatCannotHoldTheRowsIsReported() {
        const QList<LigneEncod> lignes = CreerEncodPopup(construite());
        QComboBox popup;
        // The combo box holds 5 items at most, so it keeps the first 5 rows, and one plain report
        // gives both counts.
        popup.setMaxCount(5);
        RemplirPopup(popup, lignes);
        QCOMPARE(popup.count(), 5);
        const auto records = Dialogs::takeRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0].kind, Dialogs::Record::Kind::Plain);
        QCOMPARE(records[0].text, QStringLiteral("Error ! Please contact the authors.\nCreerEncodTab\n"
                                                 "CePopUp.RowCount = 5\n"
                                                 "Fin_iNbre + 1 = %1")
                                      .arg(lignes.size()));
    }
};

QM_TEST_MAIN(TestEncodingChoice)
#include "tst_encodingchoice.moc"
