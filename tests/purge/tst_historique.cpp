// The history entry of a deleted message: its exact lines, and entries that the history's size cut
// keeps or drops whole.
#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/EnregistrementMessage.h"
#include "filter/FilterFixture.h"
#include "platform/Dialogs.h"
#include "purge/Historique.h"
#include "store/HistoryFile.h"
#include "store/MainState.h"
#include "support/FailDevice.h"
#include "support/TestSupport.h"

#include "platform/Calcul.h"
#include "texts/Localisation.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace qm;

namespace {

const QString kEtoiles(89, QLatin1Char('*'));

MessageRecord record(const QString& to, const QString& cc, TailleMessage taille, const QStringList& pj,
                     const QString& html, const QString& plain) {
    MessageRecord e;
    e.EmailDate = QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7), QTimeZone::utc());
    e.EmailDestA = to;
    e.EmailDestCC = cc;
    e.EmailTaille = taille;
    e.EmailPJ = pj;
    e.EmailTHtml = html;
    e.EmailPText = plain;
    return e;
}

// The expected entry, its lines joined by the platform's line end.
QString lignes(const QStringList& l) {
    QString out;
    for (const QString& line : l)
        out += line + purge::kFinDeLigne;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(qm::MessageRecord)

class TestHistorique : public QObject {
    Q_OBJECT

    MainState m_state;
    const QLocale m_fr{QLocale::French, QLocale::France};
    const QString m_date = QStringLiteral("Date : jeudi 14 mars 2024 09:05:07");

private Q_SLOTS:
    void entries_data() {
        QTest::addColumn<MessageRecord>("e0");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("objet");
        QTest::addColumn<QString>("expected");
        const QString eol = purge::kFinDeLigne;

        QTest::newRow("no Cc, no attachment: seven fixed lines, Aucune")
            << record("moi@example.org", "", {1234, false}, {}, "", "Bonjour") << "Alice <alice@example.net>"
            << "Réunion"
            << lignes({m_date, "De : Alice <alice@example.net>", "À : moi@example.org", "Objet : Réunion",
                       "Taille : 1 234 octets", "Pièces jointes : Aucune", "Bonjour", kEtoiles});
        QTest::newRow("Cc and attachments: eight fixed lines")
            << record("a@x.org, b@x.org", "c@x.org", {12345678, true}, QStringList{"devis.pdf", "photo.jpg"},
                      "", "Ci-joint.")
            << "Bob"
            << "Devis"
            << lignes({m_date, "De : Bob", "À : a@x.org, b@x.org", "Cc : c@x.org", "Objet : Devis",
                       "Taille : >12 345 678 octets", "Pièces jointes : devis.pdf, photo.jpg", "Ci-joint.",
                       kEtoiles});
        QTest::newRow("HTML text wins over the plain part")
            << record("moi@example.org", "", {900, false}, {}, "from html", "from plain") << "Carol"
            << "Promo"
            << lignes({m_date, "De : Carol", "À : moi@example.org", "Objet : Promo", "Taille : 900 octets",
                       "Pièces jointes : Aucune", "from html", kEtoiles});
        QTest::newRow("multi-line body kept as it is")
            << record("moi@example.org", "", {2000, false}, {}, "", "ligne 1" + eol + eol + "ligne 3")
            << "Dan"
            << "Nouvelles"
            << lignes({m_date, "De : Dan", "À : moi@example.org", "Objet : Nouvelles",
                       "Taille : 2 000 octets", "Pièces jointes : Aucune", "ligne 1", "", "ligne 3",
                       kEtoiles});
        QTest::newRow("both bodies empty: an empty line before the row")
            << record("", "", {0, false}, {}, "", "") << ""
            << ""
            << lignes({m_date, "De : ", "À : ", "Objet : ", "Taille : 0 octets", "Pièces jointes : Aucune",
                       "", kEtoiles});
        QTest::newRow("body ending with its own line end: an empty line before the row")
            << record("moi@example.org", "", {10, false}, {}, "", "fin" + eol) << "Eve"
            << "Objet"
            << lignes({m_date, "De : Eve", "À : moi@example.org", "Objet : Objet", "Taille : 10 octets",
                       "Pièces jointes : Aucune", "fin", "", kEtoiles});
    }
    void entries() {
        QFETCH(MessageRecord, e0);
        QFETCH(QString, de);
        QFETCH(QString, objet);
        QFETCH(QString, expected);
        MessageRecord e = e0;
        e.De = de;
        e.Objet = objet;
        const QString entry = purge::FaireHist(e, m_state, m_fr);
        QCOMPARE(entry, expected);
        // The row is always the last line, exactly 89 asterisks, with one line end after it.
        QVERIFY(entry.endsWith(purge::kFinDeLigne + kEtoiles + purge::kFinDeLigne));
    }

    // The entry opens with the very lines the source pane's summary shows of the same message.
    void theEntryOpensWithTheSummaryLines() {
        MainState state;
        test::addAccount(state);
        test::Message m;
        m.cc = QStringLiteral("cc@example.org");
        m.size = {1234567, true};
        m.attachments = QStringList{"a.pdf", "b.png"};
        const int row = test::addMessage(state, m);
        const QString resume = filter::TexteMessage(state, row, filter::Vue::Resume);
        const QString lignesResume = resume.left(resume.indexOf(QStringLiteral("\n\n")) + 1);
        QVERIFY(lignesResume.contains(
            QStringLiteral("Taille : >1 234 567 octets\nPièces jointes : a.pdf, b.png\n")));
        QString entree = purge::FaireHist(*state.Liste.record(row), state);
        entree.replace(purge::kFinDeLigne, QStringLiteral("\n"));
        QVERIFY2(entree.startsWith(lignesResume + m.plain + QLatin1Char('\n')), qPrintable(entree));
    }

    // The date follows the locale it is built in.
    void dateInTheGivenLocale() {
        const MessageRecord e = record("x@y.z", "", {1, false}, {}, "", "b");
        const QString entry = purge::FaireHist(e, m_state, QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(
            entry.startsWith(QStringLiteral("Date : Thursday, March 14, 2024 09:05:07") + purge::kFinDeLigne),
            qPrintable(entry));
    }

    // Entries built here are what the history's size cut finds: a history over its cap loses whole
    // entries from its start, and what stays begins with an entry's date line.
    void theSizeCutKeepsWholeEntries() {
        QString hist;
        QStringList entries;
        for (int i = 0; i < 6; ++i) {
            const QString body = QString(300, QLatin1Char('a' + i));
            MessageRecord e = record("moi@example.org", "", {300, false}, {}, "", body);
            e.De = QStringLiteral("Expéditeur %1").arg(i);
            e.Objet = QStringLiteral("Objet %1").arg(i);
            entries << purge::FaireHist(e, m_state, m_fr);
            hist += entries.last();
        }
        QVERIFY(hist.toUtf8().size() > 2000);
        store::CouperHistorique(hist, 1); // 1000 bytes
        QVERIFY(hist.toUtf8().size() <= 1000);
        QVERIFY(!hist.isEmpty());
        QVERIFY(hist.startsWith(m_date));
        // Exactly a run of the newest entries.
        const qsizetype kept = hist.count(kEtoiles);
        QCOMPARE(hist, entries.mid(entries.size() - kept).join(QString()));
    }

    // A spam whose sender, subject and body decode from UTF-16 with a lone surrogate: its entry is saved
    // with the history before it and reads back whole.
    void anEntryDecodedFromLoneSurrogatesSavesAndReadsBack() {
        QList<decode::Encodage> encod;
        decode::CreerEncodTab(encod);
        const decode::CodeTable codes = decode::CreerTabCodes();
        const QByteArray corps = QByteArray("\xd8\x00\x00"
                                            "A\xdc\x00\x00"
                                            "B",
                                            8)
                                     .toBase64();
        const QByteArray top = "From: =?UTF-16BE?B?2ABBAEI=?=\r\n"
                               "To: moi@example.org\r\n"
                               "Subject: =?UTF-16BE?B?2ABBAEI=?=\r\n"
                               "Date: Thu, 14 Mar 2024 09:05:07 +0000\r\n"
                               "MIME-Version: 1.0\r\n"
                               "Content-Type: text/plain; charset=utf-16be\r\n"
                               "Content-Transfer-Encoding: base64\r\n\r\n" +
                               corps + "\r\n";
        const MessageRecord e =
            fetch::CreerTabEmail(top, 1, 1, 20, fetch::ContexteMessage{encod, codes, m_state});
        for (const QString& texte : {e.De, e.Objet, e.EmailPText.texte()})
            QVERIFY2(texte.startsWith(QChar(QChar::ReplacementCharacter)), qPrintable(texte));
        const QString entree = purge::FaireHist(e, m_state, m_fr);

        QTemporaryDir dir;
        const QString path = dir.filePath(store::kNomFichierHist);
        QString hist = QStringLiteral("Objet : avant") + purge::kFinDeLigne + kEtoiles + purge::kFinDeLigne;
        QVERIFY(store::HistSauver(path, "UTF-8", hist, 100));
        hist += entree;
        const QString attendu = hist;
        QVERIFY(store::HistSauver(path, "UTF-8", hist, 100));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
        QString lu;
        QCOMPARE(store::HistCharger(path, "UTF-8", lu), store::HistLoad::Read);
        QCOMPARE(lu, attendu);
    }

    // What an entry is made from is taken at once: made later on the pool, the entry is the record's as
    // it was, whatever became of the record meanwhile.
    void entreeFaiteSurLePoolDeCeQuiEtaitPris() {
        MessageRecord e = record("moi@example.org", "c@x.org", {1234, false}, {"a.pdf"}, "", "Bonjour");
        e.De = QStringLiteral("Alice");
        e.Objet = QString(200000, QLatin1Char('s')); // a stranger's subject, past what is made in place
        const QString attendue = purge::FaireHist(e, m_state, m_fr);
        const purge::SourceHist source = purge::PreparerHist(e, m_state, m_fr);
        e.De = QStringLiteral("Bob");
        e.Objet[0] = QLatin1Char('x');
        e.EmailPText = QStringLiteral("changé");
        e.EmailDestCC.clear();
        platform::Calcul<QString> calcul([source] { return purge::FaireHist(source); });
        QCOMPARE(calcul.prendre(), attendue);
        QVERIFY(attendue.startsWith(lignes({m_date, "De : Alice", "À : moi@example.org", "Cc : c@x.org"})));
    }

    // The entries joined are each entry in turn, marked as MarquerNonConfirmee marks it when asked;
    // empty ones leave nothing.
    void entreesJointes_data() {
        QTest::addColumn<bool>("marquer");
        QTest::newRow("marked") << true;
        QTest::newRow("plain") << false;
    }
    void entreesJointes() {
        QFETCH(bool, marquer);
        const QList<QString> entrees{QStringLiteral("A\n"), QString(), QStringLiteral("B\n")};
        const QString marque = marquer ? Localisation::Txt_HistMarqueNonConfirmee() : QString();
        const QString attendu = marquer ? purge::MarquerNonConfirmee(QStringLiteral("A\n")) +
                                              purge::MarquerNonConfirmee(QStringLiteral("B\n"))
                                        : QStringLiteral("A\nB\n");
        QCOMPARE(purge::JoindreEntrees(entrees, marque), attendu);
        QVERIFY(purge::JoindreEntrees({}, marque).isEmpty());
    }

    // The history saved on the pool: the history before and the new entries joined there, cut to the cap
    // with the new entries kept, written whole; what was cut comes back whether or not it was written, and
    // a failed write leaves the file as it was.
    void sauvegardeSurLePool_data() {
        QTest::addColumn<int>("cap"); // thousand bytes
        QTest::addColumn<bool>("panne");
        QTest::addColumn<int>("nouvelles"); // the purge's entries, about 450 bytes each
        QTest::newRow("under the cap") << 100 << false << 1;
        QTest::newRow("over the cap: the oldest go") << 1 << false << 1;
        QTest::newRow("the write fails") << 100 << true << 1;
        QTest::newRow("over the cap, the write fails") << 1 << true << 1;
        // Each under the cap, together over it: every one of them stays, the older ones all go.
        QTest::newRow("the purge's entries together over the cap") << 1 << false << 3;
    }
    void sauvegardeSurLePool() {
        QFETCH(int, cap);
        QFETCH(bool, panne);
        QFETCH(int, nouvelles);
        const auto entree = [this](int i) {
            MessageRecord e =
                record("moi@example.org", "", {300, false}, {}, "", QString(300, QLatin1Char('a' + i)));
            e.De = QStringLiteral("Expéditeur %1").arg(i);
            e.Objet = QStringLiteral("Objet %1").arg(i);
            return purge::FaireHist(e, m_state, m_fr);
        };
        const QString base = entree(0) + entree(1) + entree(2);
        QString ajout;
        for (int i = 3; i < 3 + nouvelles; ++i)
            ajout += entree(i);
        QVERIFY(nouvelles == 1 || ajout.toUtf8().size() > cap * 1000);
        QTemporaryDir dir;
        const QString path = dir.filePath(store::kNomFichierHist);
        QString ancien = entree(9);
        QVERIFY(store::HistSauver(path, "UTF-8", ancien, 100));
        std::optional<test::FailingFiles> echec;
        if (panne) echec.emplace(test::FailDevice::Fault::Write, 10, store::kNomFichierHist);

        const auto texte = std::make_shared<QString>();
        platform::Calcul<bool> calcul = store::HistSauverAuCalcul(path, "UTF-8", base, ajout, cap, texte);
        QCOMPARE(calcul.prendre(), !panne);
        QString attendu = base + ajout;
        store::CouperHistorique(attendu, cap, ajout.size());
        QCOMPARE(*texte, attendu);
        QVERIFY(texte->toUtf8().size() <= cap * 1000);
        // Every new entry, with its labelled lines; none of the older ones while the new ones fill it.
        for (int i = 3; i < 3 + nouvelles; ++i)
            QVERIFY(texte->contains(QStringLiteral("De : Expéditeur %1").arg(i) + purge::kFinDeLigne));
        if (nouvelles > 1) QCOMPARE(texte->count(kEtoiles), nouvelles);
        if (nouvelles == 1) QVERIFY(texte->endsWith(ajout));
        QCOMPARE(texte->size() < base.size() + ajout.size(), cap == 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), panne ? ancien : attendu);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }
};

QM_TEST_MAIN(TestHistorique)
#include "tst_historique.moc"
