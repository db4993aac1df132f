// The history's size cut against entries a hostile message can make: one entry larger than the cap, a
// subject as long as the history, a row of asterisks in a body. The cut must never empty the history,
// never drop the entries of the purge that just ran, and drop the oldest entries first.
#include "platform/Dialogs.h"
#include "purge/Historique.h"
#include "store/HistoryFile.h"
#include "store/MainState.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace qm;

namespace {

const QString kEtoiles(89, QLatin1Char('*'));
const QString& kFin = purge::kFinDeLigne;
constexpr qint64 kCapDefaut = 200; // thousands of bytes

qint64 octets(const QString& texte) {
    return texte.toUtf8().size();
}

MessageRecord record(const QString& de, const QString& objet, const QString& corps) {
    MessageRecord e;
    e.EmailDate = QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7), QTimeZone::utc());
    e.De = de;
    e.EmailDestA = QStringLiteral("moi@example.org");
    e.EmailTaille = {qint64(corps.size()), true};
    e.Objet = objet;
    e.EmailPText = corps;
    return e;
}

// The fetched text of the spam that emptied the history: 190 lines of 1,500 characters, about 290 KB.
QString corpsSpam() {
    QStringList lignes;
    for (int i = 0; i < 190; ++i)
        lignes << QString(1500, QLatin1Char(char('a' + i % 26)));
    return lignes.join(kFin);
}

QStringList lignesDe(const QString& texte) {
    return texte.split(kFin);
}

// The labelled lines of an entry without Cc: the six lines before its body.
QString tete(const QString& entree) {
    qsizetype pos = 0;
    for (int i = 0; i < 6; ++i)
        pos = entree.indexOf(kFin, pos) + kFin.size();
    return entree.left(pos);
}

const QRegularExpression kMarque(QStringLiteral("\\[… texte coupé : (\\d+) caractères de plus …\\]"));

// `garde` is `entree` with its body shortened: the same labelled lines, the body's beginning, one mark
// line counting exactly the characters left out, then the closing row.
void verifierCorpsCoupe(const QString& garde, const QString& entree) {
    const QString t = tete(entree);
    QVERIFY(garde.startsWith(t));
    const QString fin = kFin + kEtoiles + kFin;
    QVERIFY(garde.endsWith(fin));
    QVERIFY(octets(garde) < octets(entree));
    // The original body, without the line end that comes before its row.
    const QString corps = entree.mid(t.size(), entree.size() - t.size() - fin.size());
    const QString reste = garde.mid(t.size(), garde.size() - t.size() - fin.size());
    const qsizetype ligneMarque = reste.lastIndexOf(kFin) < 0 ? 0 : reste.lastIndexOf(kFin) + kFin.size();
    const QRegularExpressionMatch m = kMarque.match(reste.mid(ligneMarque));
    QVERIFY2(m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == reste.size() - ligneMarque,
             qPrintable(reste.right(200)));
    QVERIFY(ligneMarque >= kFin.size());
    const QString debut = reste.left(ligneMarque - kFin.size());
    QVERIFY(corps.startsWith(debut));
    QCOMPARE(m.captured(1).toLongLong(), corps.size() - debut.size());
}

qsizetype nbRangees(const QString& texte) {
    return lignesDe(texte).count(kEtoiles);
}

} // namespace

class TestCoupeHistorique : public QObject {
    Q_OBJECT

    MainState m_state;
    const QLocale m_fr{QLocale::French, QLocale::France};

    QString faire(const MessageRecord& e) const { return purge::FaireHist(e, m_state, m_fr); }

    // n entries of about 446 bytes each, oldest first, each with its own sender.
    QStringList anciennes(int n) const {
        QStringList entrees;
        for (int i = 0; i < n; ++i)
            entrees << faire(record(QStringLiteral("Ancien %1 <a%1@example.net>").arg(i),
                                    QStringLiteral("Offre %1").arg(i), QString(200, QLatin1Char('o'))));
        return entrees;
    }

    // The earlier entries kept are the newest ones, as many as the room left allows.
    static void verifierPlusRecentes(const QString& debut, const QStringList& avant, qint64 reste) {
        qsizetype k = 0;
        while (k < avant.size() && debut.endsWith(avant.mid(avant.size() - k - 1).join(QString())))
            ++k;
        QCOMPARE(debut, avant.mid(avant.size() - k).join(QString()));
        if (k < avant.size()) QVERIFY(octets(debut) + octets(avant.at(avant.size() - k - 1)) > reste);
    }

private Q_SLOTS:
    void init() { platform::Dialogs::takeRecords(); }
    void cleanup() { QVERIFY(platform::Dialogs::takeRecords().isEmpty()); }

    // The attack: the spam's entry alone is over the default cap. Its entry stays, body shortened and
    // marked, with the newest earlier entries as room allows, whether or not it is marked protected.
    void grosSpam_data() {
        QTest::addColumn<int>("nbAvant");
        QTest::addColumn<bool>("protege");
        QTest::newRow("alone") << 0 << false;
        QTest::newRow("alone, protected") << 0 << true;
        QTest::newRow("after 330 entries") << 330 << false;
        QTest::newRow("after 330 entries, protected") << 330 << true;
    }
    void grosSpam() {
        QFETCH(int, nbAvant);
        QFETCH(bool, protege);
        const QString spam =
            faire(record(QStringLiteral("Promo <x@spam.example>"), QStringLiteral("Gagnez"), corpsSpam()));
        QVERIFY(octets(spam) > 285000);
        const QStringList avant = anciennes(nbAvant);
        const QString ancien = avant.join(QString());
        QVERIFY(nbAvant == 0 || (octets(ancien) > 140000 && octets(ancien) < 150000));

        QString hist = ancien + spam;
        store::CouperHistorique(hist, kCapDefaut, protege ? spam.size() : 0);

        QVERIFY(!hist.isEmpty());
        QVERIFY(octets(hist) <= kCapDefaut * 1000);
        const qsizetype debutSpam = hist.lastIndexOf(tete(spam));
        QVERIFY(debutSpam >= 0);
        verifierCorpsCoupe(hist.mid(debutSpam), spam);
        verifierPlusRecentes(hist.left(debutSpam), avant, kCapDefaut * 1000 - octets(hist.mid(debutSpam)));
        if (nbAvant > 0) QVERIFY(debutSpam > 0);
    }

    // A subject folded over 300,000 lines is unfolded into one line longer than the cap: the entry
    // keeps every labelled line, the subject shortened with its mark, and its whole short body.
    void sujetReplie() {
        QString objet = QStringLiteral("Gagnez");
        for (int i = 0; i < 300000; ++i)
            objet += QStringLiteral(" abc");
        const MessageRecord e =
            record(QStringLiteral("Promo <x@spam.example>"), objet, QStringLiteral("Corps court"));
        QVERIFY(octets(e.Objet) > kCapDefaut * 1000);
        const QString entree = faire(e);
        const QStringList avant = anciennes(20);

        QString hist = avant.join(QString()) + entree;
        store::CouperHistorique(hist, kCapDefaut, entree.size());

        QVERIFY(octets(hist) <= kCapDefaut * 1000);
        const QStringList original = lignesDe(entree);
        const qsizetype debut = hist.lastIndexOf(original.at(0) + kFin + original.at(1) + kFin);
        QVERIFY(debut >= 0);
        const QStringList garde = lignesDe(hist.mid(debut));
        QCOMPARE(garde.size(), original.size());
        for (int i : {0, 1, 2, 4, 5, 6, 7, 8})
            QCOMPARE(garde.at(i), original.at(i));
        QCOMPARE(garde.at(6), QStringLiteral("Corps court"));
        QCOMPARE(garde.at(7), kEtoiles);
        // The subject line: its label, the subject's beginning, the mark counting what was left out.
        const QString ligneObjet = garde.at(3);
        const QRegularExpressionMatch m = kMarque.match(ligneObjet);
        QVERIFY(m.hasMatch());
        QCOMPARE(m.capturedEnd(), ligneObjet.size());
        const QString debutObjet = ligneObjet.left(m.capturedStart());
        QVERIFY(debutObjet.startsWith(QStringLiteral("Objet : Gagnez abc")));
        QVERIFY(original.at(3).startsWith(debutObjet));
        QCOMPARE(m.captured(1).toLongLong(), original.at(3).size() - debutObjet.size());
        verifierPlusRecentes(hist.left(debut), avant, kCapDefaut * 1000 - octets(hist.mid(debut)));
    }

    // The entries of the purge that just ran are never dropped, even when together they are over the
    // cap: the older entries go, the small ones of the purge stay whole, the large ones are shortened.
    void finProtegee_data() {
        QTest::addColumn<int>("nbAvant");
        QTest::addColumn<QList<int>>("corps"); // body lengths of the protected entries
        QTest::newRow("five of 40 KB after 50 entries")
            << 50 << QList<int>{40000, 40000, 40000, 40000, 40000};
        QTest::newRow("one of 300 KB among small ones") << 50 << QList<int>{300, 300000, 300, 300, 20000};
        QTest::newRow("only the purge's entries") << 0 << QList<int>{90000, 30000, 90000};
        QTest::newRow("many of 2 KB") << 10 << QList<int>{QList<int>(80, 2000)};
    }
    void finProtegee() {
        QFETCH(int, nbAvant);
        QFETCH(QList<int>, corps);
        const qint64 cap = 100;
        QStringList purge;
        for (int i = 0; i < corps.size(); ++i)
            purge << faire(record(QStringLiteral("Purge %1 <p%1@spam.example>").arg(i),
                                  QStringLiteral("Spam"), QString(corps.at(i), QLatin1Char('s'))));
        const QString tail = purge.join(QString());
        QVERIFY(octets(tail) > cap * 1000);

        const QStringList avant = anciennes(nbAvant);
        QString hist = avant.join(QString()) + tail;
        // Through the save, which hands the protected length to the cut.
        QTemporaryDir dir;
        const QString path = dir.filePath(store::kNomFichierHist);
        QVERIFY(store::HistSauver(path, "UTF-8", hist, cap, tail.size()));
        QString lu;
        QCOMPARE(store::HistCharger(path, "UTF-8", lu), store::HistLoad::Read);
        QCOMPARE(lu, hist);

        QVERIFY(octets(hist) <= cap * 1000);
        qsizetype pos = hist.indexOf(tete(purge.first()));
        QVERIFY(pos >= 0);
        verifierPlusRecentes(hist.left(pos), avant, cap * 1000 - octets(hist.mid(pos)));
        QCOMPARE(nbRangees(hist.mid(pos)), purge.size());
        for (const QString& entree : std::as_const(purge)) {
            QCOMPARE(hist.indexOf(tete(entree), pos), pos);
            const qsizetype fin =
                hist.indexOf(kFin + kEtoiles + kFin, pos) + kFin.size() + kEtoiles.size() + kFin.size();
            const QString garde = hist.mid(pos, fin - pos);
            // An entry that fits its share stays as it was.
            if (garde != entree) verifierCorpsCoupe(garde, entree);
            if (octets(entree) < 2000) QCOMPARE(garde, entree);
            pos = fin;
        }
        QCOMPARE(pos, hist.size());
    }

    // A row of 89 asterisks inside a body looks like the end of an entry. The purge's entry is kept
    // all the same, its real labelled lines first, and the cut still leaves the file under the cap.
    void rangeeDansUnCorps_data() {
        QTest::addColumn<bool>("protege");
        QTest::newRow("protected") << true;
        QTest::newRow("not protected") << false;
    }
    void rangeeDansUnCorps() {
        QFETCH(bool, protege);
        const QString faux = QStringLiteral("Date : lundi 1 janvier 2024 00:00:00") + kFin +
                             QStringLiteral("De : Banque <service@banque.example>") + kFin;
        const QString corps = QStringLiteral("avant") + kFin + kEtoiles + kFin + faux + corpsSpam();
        const QString entree =
            faire(record(QStringLiteral("Promo <x@spam.example>"), QStringLiteral("Piège"), corps));
        const QStringList avant = anciennes(100);
        QString hist = avant.join(QString()) + entree;
        store::CouperHistorique(hist, kCapDefaut, protege ? entree.size() : 0);

        QVERIFY(octets(hist) <= kCapDefaut * 1000);
        // The part before the inner row is whole, labelled lines first, and the rest follows it, shortened.
        const QString premiere = tete(entree) + QStringLiteral("avant") + kFin + kEtoiles + kFin;
        const qsizetype debut = hist.indexOf(premiere);
        QVERIFY(debut >= 0);
        const QString suite = hist.mid(debut + premiere.size());
        QVERIFY(suite.startsWith(faux));
        QVERIFY(kMarque.match(suite).hasMatch());
        QVERIFY(suite.endsWith(kFin + kEtoiles + kFin));
        QCOMPARE(nbRangees(suite), 1);
        verifierPlusRecentes(hist.left(debut), avant, kCapDefaut * 1000 - octets(hist.mid(debut)));
    }

    // Wherever the shortened body ends, the cut itself never makes a row of asterisks: the only row of
    // a shortened entry is its closing one.
    void laCoupeNeFaitPasDeRangee() {
        for (int k = 0; k <= 400; ++k) {
            const QString corps = QString(k, QLatin1Char('a')) + kFin + QString(3000, QLatin1Char('*'));
            const QString entree = faire(record(QStringLiteral("x"), QStringLiteral("y"), corps));
            QString hist = entree;
            store::CouperHistorique(hist, 1, hist.size());
            QVERIFY2(nbRangees(hist) == 1, qPrintable(QString::number(k)));
            verifierCorpsCoupe(hist, entree);
            if (QTest::currentTestFailed()) return;
        }
    }

    // At or under the cap, nothing changes, whatever is protected.
    void sousLeCapRienNeChange_data() {
        QTest::addColumn<qsizetype>("protege");
        QTest::newRow("nothing protected") << qsizetype(0);
        QTest::newRow("the last entry") << qsizetype(1);
        QTest::newRow("everything") << qsizetype(-1);
        QTest::newRow("more than the text") << qsizetype(10'000'000);
    }
    void sousLeCapRienNeChange() {
        QFETCH(qsizetype, protege);
        QStringList avant = anciennes(460);
        while (octets(avant.join(QString())) > 200000)
            avant.removeFirst();
        QString hist = avant.join(QString());
        QVERIFY(octets(hist) > 199000);
        const QString copie = hist;
        const qsizetype p = protege == 1 ? avant.last().size() : protege < 0 ? hist.size() : protege;
        store::CouperHistorique(hist, 200, p);
        QCOMPARE(hist, copie);
    }
};

QM_TEST_MAIN(TestCoupeHistorique)
#include "tst_coupehistorique.moc"
