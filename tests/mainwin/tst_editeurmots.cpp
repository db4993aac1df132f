/*
 * Data-driven Qt tests for the word-list editor's pure functions: adding a word, removing the
 * selected rows, removing redundant rows, and picking the row the arrow keys bring up. Each test
 * row builds a ListeMots from its words and selected indices with liste, calls one function, and
 * then compares the words, the selection read back by choisis, and the ResultatMots flags. Every
 * test also checks that the selection list stays as long as the word list. Nothing is shared
 * between test rows, since each row builds its own list.
 */
#include "support/TestSupport.h"

#include "mainwin/EditeurMots.h"

#include <algorithm>
#include <functional>
#include <numeric>

using namespace qm::mainwin;
using Rows = QList<int>;

namespace {

// Starts every word unselected and then sets only the given indices, so each index in choisis must
// be a valid row of mots.
ListeMots liste(const QStringList& mots, const Rows& choisis = {}) {
    ListeMots l{mots, QList<bool>(mots.size(), false)};
    for (int i : choisis)
        l.choisis[i] = true;
    return l;
}

// Returns the selected indices in ascending order, so the expected Rows in the data tables are
// written ascending too.
Rows choisis(const ListeMots& l) {
    Rows out;
    for (int i = 0; i < l.choisis.size(); ++i)
        if (l.choisis[i]) out.append(i);
    return out;
}

// Ten one-letter rows that the removal and arrow tests index into.
const QStringList kDix{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};

} // namespace

class TestEditeurMots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The "+" button: what is added, what is selected, and what the window is asked to do.
    void ajouter_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<Rows>("before");
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("modifie");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::addColumn<Rows>("selAfter");
        QTest::addColumn<bool>("bip");
        QTest::addColumn<int>("son");
        QTest::addColumn<int>("defiler");
        QTest::addColumn<bool>("ajoute"); // re-test, empty the field, collapse the source selection

        const QStringList pills{"pill", "spam", "cheap", "money"};
        const int aucun = int(Son::Aucun);
        const int bop = int(Son::Bop);
        const int tuut = int(Son::TuutTuut);
        const QString vide;

        // Equality ignores case: "Viagra" finds row 1, so the selection moves from row 0 to row 1,
        // the list stays as it is, and the result beeps with no sound.
        QTest::newRow("equal word in another case")
            << QStringList{"cheap", "viagra", "pill"} << Rows{0} << "Viagra" << vide << false
            << QStringList{"cheap", "viagra", "pill"} << Rows{1} << true << aucun << 1 << false;
        // An equal word also selects the rows that contain it, and defiler is the last of those
        // rows (2), not the equal row (0).
        QTest::newRow("equal word scrolls to the last similar row")
            << QStringList{"viagra", "pill", "viagra pills"} << Rows{} << "viagra" << vide << false
            << QStringList{"viagra", "pill", "viagra pills"} << Rows{0, 2} << true << aucun << 2 << false;
        // "cheap pill" contains rows 0 and 2, so it is appended at 4 and selected with them, the
        // old selection is dropped, and defiler points at the last similar old row (2).
        QTest::newRow("word containing rows")
            << pills << Rows{1} << "cheap pill" << vide << false << pills + QStringList{"cheap pill"}
            << Rows{0, 2, 4} << false << tuut << 2 << true;
        // Here the new word sits inside an existing row rather than containing one; the row still
        // counts as similar, so defiler is 0.
        QTest::newRow("row containing the word")
            << QStringList{"free money", "spam"} << Rows{} << "money" << vide << false
            << QStringList{"free money", "spam", "money"} << Rows{0, 2} << false << tuut << 0 << true;
        // A word with no similar row is appended and selected alone, and defiler is the new size
        // (5), one past the last old index.
        QTest::newRow("new word") << pills << Rows{1} << "lottery" << vide << false
                                  << pills + QStringList{"lottery"} << Rows{4} << false << bop << 5 << true;
        QTest::newRow("new word in an empty list")
            << QStringList{} << Rows{} << "spam" << vide << false << QStringList{"spam"} << Rows{0} << false
            << bop << 1 << true;
        // The source selection is lowercased before it is added: "Lottery" becomes "lottery".
        QTest::newRow("empty field takes the source selection")
            << pills << Rows{} << vide << "Lottery" << false << pills + QStringList{"lottery"} << Rows{4}
            << false << bop << 5 << true;
        // A non-empty field is used as typed, and the source selection is then ignored.
        QTest::newRow("the field wins over the source selection")
            << pills << Rows{} << "xxx"
            << "lottery" << false << pills + QStringList{"xxx"} << Rows{4} << false << bop << 5 << true;
        // With nothing to add, the list and the selection stay as they were, the result beeps, and
        // defiler is -1.
        QTest::newRow("field and selection empty")
            << pills << Rows{2} << vide << vide << false << pills << Rows{2} << true << aucun << -1 << false;
        // Leading blanks are not trimmed: "  free" is a new row, but it contains "free", so both
        // rows are selected.
        QTest::newRow("blanks around a word stay part of it")
            << QStringList{"free"} << Rows{} << "  free" << vide << false << QStringList{"free", "  free"}
            << Rows{0, 1} << false << tuut << 0 << true;

        // Words that would match every message, or be saved as several entries.
        const QStringList refused{" ", "   ", "\t ", "a\nb", "a\rb", "a\r\n", "a\u2029b", "a\u2028b"};
        // Each refused text is tried both as the field and as the source selection; the row name
        // percent-encodes it so that whitespace and line breaks stay printable.
        for (const QString& word : refused) {
            QTest::addRow("refused field %s", qPrintable(word.toUtf8().toPercentEncoding()))
                << pills << Rows{2} << word << vide << false << pills << Rows{2} << true << aucun << -1
                << false;
            QTest::addRow("refused selection %s", qPrintable(word.toUtf8().toPercentEncoding()))
                << pills << Rows{2} << vide << word << false << pills << Rows{2} << true << aucun << -1
                << false;
        }
        // A blank field is refused rather than passed over for the selection.
        QTest::newRow("blank field with a selection")
            << pills << Rows{} << " "
            << "lottery" << false << pills << Rows{} << true << aucun << -1 << false;

        // Rows that are no word (left in old files) are inside every text: they must not pass as similar.
        QTest::newRow("empty row is not inside the word")
            << QStringList{"", "spam"} << Rows{} << "free" << vide << false << QStringList{"", "spam", "free"}
            << Rows{2} << false << bop << 3 << true;
        // The blank row at 0 was selected, but only the new row is selected afterwards, because
        // the blank row does not count as similar.
        QTest::newRow("blank row is not inside the word")
            << QStringList{" ", "spam"} << Rows{0} << "free money" << vide << false
            << QStringList{" ", "spam", "free money"} << Rows{2} << false << bop << 3 << true;

        // When modifie is set, the field is not added: the list is only sorted, and the selected
        // word "spam" keeps its selection at its new index 2.
        QTest::newRow("modified sorts, selection follows its words")
            << QStringList{"spam", "cheap", "money"} << Rows{0} << "lottery" << vide << true
            << QStringList{"cheap", "money", "spam"} << Rows{2} << false << aucun << -1 << false;
        // Sorting by text puts leading blanks before letters, and a shorter prefix before a longer
        // word ("a" before "aa").
        QTest::newRow("modified sorts by text, blanks first")
            << QStringList{"zz", "  free", "aa", "a"} << Rows{} << vide << vide << true
            << QStringList{"  free", "a", "aa", "zz"} << Rows{} << false << aucun << -1 << false;
    }
    // One ajoute column is checked against all three follow-up flags, so a successful add always
    // sets them together and a refusal sets none of them.
    void ajouter() {
        QFETCH(QStringList, rows);
        QFETCH(Rows, before);
        QFETCH(QString, champ);
        QFETCH(QString, source);
        QFETCH(bool, modifie);
        QFETCH(QStringList, rowsAfter);
        QFETCH(Rows, selAfter);
        QFETCH(bool, bip);
        QFETCH(int, son);
        QFETCH(int, defiler);
        QFETCH(bool, ajoute);

        ListeMots l = liste(rows, before);
        const ResultatMots r = AjouterMot(l, champ, source, modifie);
        QCOMPARE(l.mots, rowsAfter);
        QCOMPARE(choisis(l), selAfter);
        // The selection flags must stay one per word after every add, refusal or sort.
        QCOMPARE(l.choisis.size(), l.mots.size());
        QCOMPARE(r.bip, bip);
        QCOMPARE(int(r.son), son);
        QCOMPARE(r.defiler, defiler);
        QCOMPARE(r.reverifier, ajoute);
        QCOMPARE(r.viderChamp, ajoute);
        QCOMPARE(r.replierSelectionSource, ajoute);
    }

    // Counts are signed 16-bit: a full list takes no more words, but still finds the ones it holds.
    void ajouterListePleine_data() {
        QTest::addColumn<int>("taille");
        QTest::addColumn<QString>("champ");
        QTest::addColumn<bool>("ajoute");
        QTest::addColumn<int>("defiler");
        // One free place: the word is appended, and defiler is the new size, kMaxMots.
        QTest::newRow("one place left") << kMaxMots - 1 << "fresh" << true << kMaxMots;
        // A full list refuses a new word with a beep and leaves the selection at row 3.
        QTest::newRow("full") << kMaxMots << "fresh" << false << -1;
        // The word is still found when the list is full: defiler is its row 7, nothing is
        // appended, and the result beeps.
        QTest::newRow("full, word already there") << kMaxMots << "row 00007" << false << 7;
    }
    void ajouterListePleine() {
        QFETCH(int, taille);
        QFETCH(QString, champ);
        QFETCH(bool, ajoute);
        QFETCH(int, defiler);
        QStringList rows;
        for (int i = 0; i < taille; ++i)
            rows.append(QStringLiteral("row %1").arg(i, 5, 10, QChar(u'0')));
        ListeMots l = liste(rows, {3});
        const ResultatMots r = AjouterMot(l, champ, {}, false);
        QCOMPARE(l.mots.size(), taille + (ajoute ? 1 : 0));
        QCOMPARE(r.bip, !ajoute);
        QCOMPARE(r.viderChamp, ajoute);
        QCOMPARE(r.defiler, defiler);
        // The selection is only checked when nothing was found, because a found word moves the
        // selection.
        if (!ajoute && defiler < 0) QCOMPARE(choisis(l), Rows{3});
    }

    // The "-" button.
    void retirer_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<Rows>("before");
        QTest::addColumn<bool>("modifie");
        QTest::addColumn<QStringList>("rowsAfter");
        QTest::addColumn<Rows>("selAfter");
        QTest::addColumn<bool>("bip");
        QTest::addColumn<int>("son");
        QTest::addColumn<int>("defiler");
        QTest::addColumn<bool>("reverifier");

        // Removes the indices from kDix in descending order, so that each removal leaves the lower
        // indices still to be removed in place.
        const auto sans = [](QList<int> rows) {
            QStringList out = kDix;
            std::sort(rows.begin(), rows.end(), std::greater<>());
            for (int i : rows)
                out.removeAt(i);
            return out;
        };
        const int whit = int(Son::Whit);

        // With no selection, nothing is removed and the result beeps.
        QTest::newRow("none selected")
            << kDix << Rows{} << false << kDix << Rows{} << true << int(Son::Aucun) << -1 << false;
        QTest::newRow("empty list") << QStringList{} << Rows{} << false << QStringList{} << Rows{} << true
                                    << int(Son::Aucun) << -1 << false;
        // The old row 6 stands at 4 now.
        QTest::newRow("two apart") << kDix << Rows{2, 5} << false << sans({2, 5}) << Rows{4} << false << whit
                                   << -1 << true;
        // The selection moves to the row after the run: old row 6 is now at 3.
        QTest::newRow("a run") << kDix << Rows{3, 4, 5} << false << sans({3, 4, 5}) << Rows{3} << false
                               << whit << -1 << true;
        // Old row 1 slides down to 0 and becomes the selection.
        QTest::newRow("first row") << kDix << Rows{0} << false << sans({0}) << Rows{0} << false << whit << -1
                                   << true;
        // Nothing follows the removed last row, so the new last row, 8, is selected.
        QTest::newRow("last row") << kDix << Rows{9} << false << sans({9}) << Rows{8} << false << whit << -1
                                  << true;
        // Nothing follows row 9, so the selection falls back to the new last row, 6.
        QTest::newRow("last rows") << kDix << Rows{1, 8, 9} << false << sans({1, 8, 9}) << Rows{6} << false
                                   << whit << -1 << true;
        // Removing every row still plays Whit and asks for a re-test, and it leaves no selection.
        QTest::newRow("all rows") << kDix << Rows{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << false << QStringList{}
                                  << Rows{} << false << whit << -1 << true;
        QTest::newRow("only row") << QStringList{"spam"} << Rows{0} << false << QStringList{} << Rows{}
                                  << false << whit << -1 << true;
        // When modifie is set, the selection is ignored and the redundant rows are removed
        // instead: "free spam" contains "spam". The selection is cleared, and defiler is the new
        // size, 2.
        QTest::newRow("modified removes the redundant rows instead")
            << QStringList{"spam", "money", "free spam"} << Rows{1} << true << QStringList{"spam", "money"}
            << Rows{} << false << int(Son::Aucun) << 2 << true;
    }
    void retirer() {
        QFETCH(QStringList, rows);
        QFETCH(Rows, before);
        QFETCH(bool, modifie);
        QFETCH(QStringList, rowsAfter);
        QFETCH(Rows, selAfter);
        QFETCH(bool, bip);
        QFETCH(int, son);
        QFETCH(int, defiler);
        QFETCH(bool, reverifier);

        ListeMots l = liste(rows, before);
        const ResultatMots r = RetirerChoisis(l, modifie);
        QCOMPARE(l.mots, rowsAfter);
        QCOMPARE(choisis(l), selAfter);
        QCOMPARE(l.choisis.size(), l.mots.size());
        QCOMPARE(r.bip, bip);
        QCOMPARE(int(r.son), son);
        QCOMPARE(r.defiler, defiler);
        QCOMPARE(r.reverifier, reverifier);
        // Removing rows never asks to empty the entry field.
        QVERIFY(!r.viderChamp);
    }

    // Removing the rows that contain another row; every row starts selected.
    void redondants_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("rowsAfter");

        // The duplicate "spam" goes, and so do "free spam" and "spammer", which both contain it.
        QTest::newRow("repeats and longer rows")
            << QStringList{"spam", "spam", "free spam", "money", "spammer"} << QStringList{"spam", "money"};
        QTest::newRow("a later row inside an earlier one")
            << QStringList{"free money", "money"} << QStringList{"money"};
        // "free money" goes for "money"; the pass starts again with "cheap", so "free" stays too.
        QTest::newRow("the pass starts again at the same index")
            << QStringList{"free money", "cheap", "money", "free"} << QStringList{"cheap", "money", "free"};
        // "spam" moves up into the removed row's place and must still take "spammer" with it.
        QTest::newRow("the row moved up is compared too")
            << QStringList{"free money", "spam", "money", "spammer"} << QStringList{"spam", "money"};
        QTest::newRow("nothing redundant") << QStringList{"spam", "money"} << QStringList{"spam", "money"};
        // "  free" contains "free", so blanks do not protect a row.
        QTest::newRow("blanks around a word") << QStringList{"free", "  free"} << QStringList{"free"};
        QTest::newRow("empty list") << QStringList{} << QStringList{};
        // Rows that are no word are inside every row: they go, and take nothing with them.
        QTest::newRow("empty row first") << QStringList{"", "a", "b"} << QStringList{"a", "b"};
        // An empty row in the middle is removed like a leading one and leaves its neighbours
        // alone.
        QTest::newRow("empty row between") << QStringList{"a", "", "b"} << QStringList{"a", "b"};
        QTest::newRow("blank rows") << QStringList{"a", " ", "b", "\t"} << QStringList{"a", "b"};
        // A list made only of rows that are no word ends up empty.
        QTest::newRow("only empty rows") << QStringList{"", " "} << QStringList{};
    }
    void redondants() {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, rowsAfter);

        // Every row starts selected so that the test shows the selection is cleared afterwards.
        Rows tous(rows.size());
        std::iota(tous.begin(), tous.end(), 0);
        ListeMots l = liste(rows, tous);
        const ResultatMots r = RetirerRedondants(l);
        QCOMPARE(l.mots, rowsAfter);
        QCOMPARE(l.choisis.size(), l.mots.size());
        QCOMPARE(choisis(l), Rows{});
        // The end is shown and the messages tested again, even when nothing went.
        QCOMPARE(r.defiler, int(l.mots.size()));
        QVERIFY(r.reverifier);
        QVERIFY(!r.bip);
        QCOMPARE(r.son, Son::Aucun);
    }

    // The row the up and down arrows bring into the entry field.
    void fleche_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<Rows>("sel");
        QTest::addColumn<int>("pas");
        QTest::addColumn<int>("ligne");

        const QStringList abc{"a", "b", "c"};
        // One selected row moves by pas: row 1 plus 1 gives 2.
        QTest::newRow("down from the middle") << abc << Rows{1} << 1 << 2;
        QTest::newRow("up from the middle") << abc << Rows{1} << -1 << 0;
        // Moving is clamped to the list: down from the last row stays at 2.
        QTest::newRow("down from the last row") << abc << Rows{2} << 1 << 2;
        QTest::newRow("up from the first row") << abc << Rows{0} << -1 << 0;
        // With several rows selected, up returns the first selected row (3) and does not move past
        // it.
        QTest::newRow("several, up") << kDix << Rows{3, 5, 7} << -1 << 3;
        // Down returns the last selected row (7), again without moving.
        QTest::newRow("several, down") << kDix << Rows{3, 5, 7} << 1 << 7;
        // With no selection, either direction gives row 0.
        QTest::newRow("none, down") << abc << Rows{} << 1 << 0;
        QTest::newRow("none, up") << abc << Rows{} << -1 << 0;
        // An empty list has no row to bring, so the result is -1.
        QTest::newRow("empty list") << QStringList{} << Rows{} << 1 << -1;
    }
    void fleche() {
        QFETCH(QStringList, rows);
        QFETCH(Rows, sel);
        QFETCH(int, pas);
        QFETCH(int, ligne);
        QCOMPARE(LigneFleche(liste(rows, sel), pas), ligne);
    }
};

QM_TEST_MAIN(TestEditeurMots)
#include "tst_editeurmots.moc"
