// Spell checking: the words a text is cut into, the dictionary chosen for a locale, the checker over
// the French dictionary and the personal one (kept in a scratch folder, never the user's), and a text
// area with checking on: what is marked and when, the context menu's suggestion, "add" and "ignore", a
// read-only area, a long text, and a machine without the dictionary.
#include "platform/Orthographe.h"
#include "support/Attentes.h"
#include "support/OrthographeTest.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using platform::MotTexte;
using platform::Orthographe;

namespace {

const platform::TextesOrthographe kTextes{QStringLiteral("Ajouter"), QStringLiteral("Ignorer"),
                                          QStringLiteral("Aucune")};

QStringList mots(const QString& texte) {
    QStringList out;
    for (const MotTexte& m : platform::motsAVerifier(texte))
        out << texte.mid(m.debut, m.longueur);
    return out;
}

QString fichier(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestOrthographe : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        // Before the checker opens its dictionary: the personal word list is read and written there.
        qputenv("ENCHANT_CONFIG_DIR", QFile::encodeName(m_config.path()));
        test::orthographeFrancaise();
        if (!Orthographe::instance().disponible()) QSKIP("no French dictionary (tools/setup installs it)");
    }

    void init() { test::orthographeFrancaise(); }

    void decoupage_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QStringList>("attendus");
        QTest::newRow("prose") << "Bonjour, voici le message."
                               << QStringList{"Bonjour", "voici", "le", "message"};
        QTest::newRow("élisions et composés") << "l'homme d’aujourd’hui, porte-monnaie"
                                              << QStringList{"l'homme", "d’aujourd’hui", "porte-monnaie"};
        QTest::newRow("jointures au bord") << "'cité' -tiret- fin-" << QStringList{"cité", "tiret", "fin"};
        QTest::newRow("chiffres, lettres seules") << "ligne 1, mot2 a b_c x" << QStringList{"ligne"};
        QTest::newRow("adresses et liens")
            << "écrire à jean@exemple.fr ou https://exemple.fr/page ou www.exemple.fr merci"
            << QStringList{"écrire", "ou", "ou", "merci"};
        QTest::newRow("hors du plan de base")
            << QString::fromUtf8("mot\xF0\x9D\x90\x80\xF0\x9D\x90\x81 suite")
            << QStringList{QString::fromUtf8("mot\xF0\x9D\x90\x80\xF0\x9D\x90\x81"), "suite"};
        QTest::newRow("vide") << "" << QStringList{};
    }
    void decoupage() {
        QFETCH(QString, texte);
        QFETCH(QStringList, attendus);
        QCOMPARE(mots(texte), attendus);
    }

    void langue_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("installes");
        QTest::addColumn<QString>("attendue");
        const QStringList deux{"fr_FR", "fr", "en_US"};
        QTest::newRow("la locale a le sien") << "en_US" << deux << "en_US";
        QTest::newRow("nom complet de locale") << "en_US.UTF-8" << deux << "en_US";
        QTest::newRow("sa langue") << "en_NZ" << QStringList{"fr_FR", "en"} << "en";
        QTest::newRow("aucun pour elle: français") << "de_DE" << deux << "fr_FR";
        QTest::newRow("locale C") << "C" << deux << "fr_FR";
        QTest::newRow("français sans région") << "C" << QStringList{"fr"} << "fr";
        QTest::newRow("rien") << "de_DE" << QStringList{} << "";
    }
    void langue() {
        QFETCH(QString, locale);
        QFETCH(QStringList, installes);
        QFETCH(QString, attendue);
        QCOMPARE(
            platform::langueDictionnaire(locale, [&](const QString& l) { return installes.contains(l); }),
            attendue);
    }

    void verificateur() {
        Orthographe& o = Orthographe::instance();
        QCOMPARE(o.langue(), QStringLiteral("fr_FR"));
        for (const char* bon : {"bonjour", "Message", "l'homme", "d’aujourd’hui", "porte-monnaie", "écrit"})
            QVERIFY2(o.correct(QString::fromUtf8(bon)), bon);
        for (const char* faux : {"mesage", "bonjuor", "ecrit"})
            QVERIFY2(!o.correct(QString::fromUtf8(faux)), faux);
        QVERIFY(o.suggestions(QStringLiteral("mesage")).contains(QStringLiteral("message")));
    }

    // Added words land in the scratch folder given to the tests, never in the user's own.
    void ajoutDansLeDictionnairePersonnel() {
        Orthographe& o = Orthographe::instance();
        const QString mot = QStringLiteral("Quillmoatais");
        QVERIFY(!o.correct(mot));
        o.ajouter(mot);
        QVERIFY(o.correct(mot));
        QVERIFY(fichier(m_config.filePath(QStringLiteral("fr_FR.dic"))).contains(mot));
        const QString dossierUtilisateur = QDir::homePath() + QStringLiteral("/.config/enchant/fr_FR.dic");
        QVERIFY(!fichier(dossierUtilisateur).contains(mot));
        // Still there for a checker opened afresh.
        test::orthographeFrancaise();
        QVERIFY(Orthographe::instance().correct(mot));
    }

    void marqueUneFauteEtPasLeReste() {
        QPlainTextEdit zone;
        zone.setPlainText(QStringLiteral("Bonjour, voici le mesage promis.\nAvec mes salutasions."));
        platform::activerOrthographe(&zone, kTextes);
        QVERIFY(platform::orthographeActive(&zone));
        QTRY_COMPARE(test::motsSoulignes(&zone), (QStringList{"mesage", "salutasions"}));
    }

    // The word being typed is left alone until the caret leaves it. Words new to the checker may wait
    // for the next turn of the event loop (each turn has a time budget), hence the waits.
    void motEnCoursDeFrappe() {
        QPlainTextEdit zone;
        platform::activerOrthographe(&zone, kTextes);
        zone.show();
        QTest::keyClicks(&zone, QStringLiteral("Voici le mesage"));
        QCOMPARE(test::motsSoulignes(&zone), QStringList{});
        QTest::keyClick(&zone, Qt::Key_Space);
        QTRY_COMPARE(test::motsSoulignes(&zone), QStringList{"mesage"});
        QTest::keyClicks(&zone, QStringLiteral("clair"));
        QTest::keyClick(&zone, Qt::Key_Backspace);
        QTRY_COMPARE(test::motsSoulignes(&zone), QStringList{"mesage"});
        // "clai", left by a click elsewhere rather than a blank
        zone.moveCursor(QTextCursor::Start);
        QTRY_COMPARE(test::motsSoulignes(&zone), (QStringList{"mesage", "clai"}));
    }

    void suggestionRemplaceEnUneModification() {
        QPlainTextEdit zone;
        zone.setPlainText(QStringLiteral("Voici le mesage promis."));
        platform::activerOrthographe(&zone, kTextes);
        zone.show();
        QTRY_COMPARE(test::motsSoulignes(&zone), QStringList{"mesage"});
        const QStringList menu =
            test::menuContextuel(&zone, QStringLiteral("mesage"), QStringLiteral("message"));
        QVERIFY2(menu.contains(QStringLiteral("message")), qPrintable(menu.join(u'|')));
        const qsizetype ajouter = menu.indexOf(QStringLiteral("Ajouter"));
        QVERIFY(ajouter > 0);
        QCOMPARE(menu.value(ajouter + 1), QStringLiteral("Ignorer"));
        QVERIFY(menu.size() > ajouter + 3); // the editor's own entries follow
        QCOMPARE(zone.toPlainText(), QStringLiteral("Voici le message promis."));
        QCOMPARE(test::motsSoulignes(&zone), QStringList{});
        zone.undo();
        QCOMPARE(zone.toPlainText(), QStringLiteral("Voici le mesage promis."));
    }

    // A correct word's menu is the editor's own; a word without suggestions says so.
    void menusSansFaute() {
        QPlainTextEdit zone;
        zone.setPlainText(QStringLiteral("Voici xqzwvkjq."));
        platform::activerOrthographe(&zone, kTextes);
        zone.show();
        QPlainTextEdit nu;
        nu.setPlainText(zone.toPlainText());
        nu.show();
        const QStringList propre = test::menuContextuel(&nu, QStringLiteral("Voici"));
        QVERIFY(!propre.isEmpty());
        QCOMPARE(test::menuContextuel(&zone, QStringLiteral("Voici")), propre);
        const QStringList faute = test::menuContextuel(&zone, QStringLiteral("xqzwvkjq"));
        QCOMPARE(faute.mid(0, 4), (QStringList{"Aucune", "-", "Ajouter", "Ignorer"}));
    }

    // Accepted words stop being marked, in every area.
    void ajouterEtIgnorer_data() {
        QTest::addColumn<QString>("choix");
        QTest::addColumn<QString>("mot");
        QTest::addColumn<bool>("personnel");
        QTest::newRow("ignorer") << "Ignorer"
                                 << "Grouiktruc" << false;
        QTest::newRow("ajouter") << "Ajouter"
                                 << "Pataflouze" << true;
    }
    void ajouterEtIgnorer() {
        QFETCH(QString, choix);
        QFETCH(QString, mot);
        QFETCH(bool, personnel);
        QPlainTextEdit zone;
        QPlainTextEdit autre;
        for (QPlainTextEdit* z : {&zone, &autre}) {
            z->setPlainText(QStringLiteral("Le %1 et le mesage.").arg(mot));
            platform::activerOrthographe(z, kTextes);
            z->show();
        }
        QTRY_COMPARE(test::motsSoulignes(&autre), (QStringList{mot, "mesage"}));
        test::menuContextuel(&zone, mot, choix);
        // Words past the turn's budget are marked at a later turn.
        QTRY_COMPARE(test::motsSoulignes(&zone), QStringList{"mesage"});
        QTRY_COMPARE(test::motsSoulignes(&autre), QStringList{"mesage"});
        QCOMPARE(fichier(m_config.filePath(QStringLiteral("fr_FR.dic"))).contains(mot), personnel);
    }

    void lectureSeuleNeMarqueRien() {
        QPlainTextEdit zone;
        zone.setReadOnly(true);
        zone.setPlainText(QStringLiteral("Voici le mesage."));
        // Its words known already, the area's first pass checks them all in one turn.
        for (const QString& m : mots(zone.toPlainText()))
            Orthographe::instance().correct(m);
        platform::activerOrthographe(&zone, kTextes);
        zone.show();
        test::laisserPasser();
        QCOMPARE(test::motsSoulignes(&zone), QStringList{});
        QVERIFY(!test::menuContextuel(&zone, QStringLiteral("mesage")).contains(QStringLiteral("Ajouter")));
        zone.setReadOnly(false);
        QTRY_COMPARE(test::motsSoulignes(&zone), QStringList{"mesage"});
        zone.setReadOnly(true);
        QCOMPARE(test::motsSoulignes(&zone), QStringList{});
    }

    // Far more unknown words than one turn of the event loop may check: all are marked in the end.
    void longTexteMarqueJusquauBout() {
        QString texte;
        QRandomGenerator g(7);
        int n = 0;
        while (texte.size() < 100 * 1024) {
            QString mot;
            for (int i = 0; i < 9; ++i)
                mot += QChar(u'a' + char16_t(g.bounded(26)));
            texte += QStringLiteral("Voici zq%1 le message.%2").arg(mot, ++n % 8 ? u" " : u"\n");
        }
        texte += QStringLiteral("Enfin mesage");
        QPlainTextEdit zone;
        platform::activerOrthographe(&zone, kTextes);
        zone.setPlainText(texte);
        QTRY_VERIFY_WITH_TIMEOUT(test::motsSoulignes(&zone).contains(QStringLiteral("mesage")), 30000);
        QCOMPARE(test::motsSoulignes(&zone).size(), n + 1);
    }

    // With no dictionary for the language, the area is a plain editor and nothing is reported.
    void sansDictionnaire() {
        Orthographe::choisirLangue(QStringLiteral("zz_ZZ"));
        Orthographe& o = Orthographe::instance();
        QVERIFY(!o.disponible());
        QVERIFY(o.correct(QStringLiteral("mesage")));
        QVERIFY(o.suggestions(QStringLiteral("mesage")).isEmpty());
        QPlainTextEdit zone;
        zone.setPlainText(QStringLiteral("Voici le mesage."));
        platform::activerOrthographe(&zone, kTextes);
        zone.show();
        QPlainTextEdit nu;
        nu.setPlainText(zone.toPlainText());
        nu.show();
        QTest::keyClicks(&zone, QStringLiteral("bonjuor "));
        test::laisserPasser();
        QCOMPARE(test::motsSoulignes(&zone), QStringList{});
        QCOMPARE(test::menuContextuel(&zone, QStringLiteral("mesage")),
                 test::menuContextuel(&nu, QStringLiteral("mesage")));
        // The dictionary back: the same area checks again.
        test::orthographeFrancaise();
        QTRY_COMPARE(test::motsSoulignes(&zone), (QStringList{"bonjuor", "mesage"}));
    }
};

QTEST_MAIN(TestOrthographe)
#include "tst_orthographe.moc"
