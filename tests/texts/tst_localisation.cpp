/*
 * Checks the named texts and their French defaults. It covers the table's size, its name groups
 * and which defaults hold a tab, CR, LF or the ¿% value mark. It checks that the getters and the
 * lookup by name give the defaults when no catalogue is installed, and it covers catalogue lookup
 * by language and region, Compose, the status line builders, the column titles and the about text.
 * Catalogues and the current language are set through the platform functions. cleanup removes them
 * and drains the dialog queue and records, so each test starts with French and no pending answers.
 */
#include "support/TestSupport.h"

#include "platform/Dialogs.h"
#include "platform/LocalizedStrings.h"
#include "texts/Localisation.h"
#include "util/fncts_prefsfolder.h"

#include <QRegularExpression>
#include <QSet>

using namespace qm;
namespace L = qm::Localisation;

namespace {

// Defaults are stored as UTF-8 bytes, so accents and symbols decode correctly only through
// fromUtf8.
QString def(const L::NamedText& t) {
    return QString::fromUtf8(t.defaultText);
}

// Suffixes are tested before prefixes, so a name both starting with Txt_ and ending in _HT counts
// under _HT. A name that matches no rule forms a group of its own, which is why BevBtn_Smtp and
// Messages_Liste_TitreCol appear below with 1 each.
QString group(const QString& name) {
    if (name.endsWith(QLatin1String("_HT"))) return QStringLiteral("_HT");
    if (name.endsWith(QLatin1String("_Title"))) return QStringLiteral("_Title");
    for (const char* prefix : {"Txt_", "Btn_", "Menu_", "Panel_", "StText", "ChBox", "Infos_"})
        if (name.startsWith(QLatin1String(prefix))) return QLatin1String(prefix);
    return name;
}

// Sorted so that the comparisons below do not depend on table order.
QStringList namesHolding(const QString& what) {
    QStringList names;
    for (const L::NamedText& t : L::Table())
        if (def(t).contains(what)) names.append(QLatin1String(t.name));
    names.sort();
    return names;
}

} // namespace

class TestLocalisation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        platform::removeCatalogues();
        platform::setCurrentLanguage(QString());
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
    }

    // The whole table: names, groups, and the characters that callers rely on.
    void tableShape() {
        const auto table = L::Table();
        QCOMPARE(table.size(), size_t(216));
        QSet<QString> names;
        QHash<QString, int> groups;
        for (const L::NamedText& t : table) {
            const QString name = QLatin1String(t.name);
            // Names hold only ASCII letters and underscores, and no name may repeat.
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z_]+$")).match(name).hasMatch(), t.name);
            QVERIFY2(!names.contains(name), t.name);
            names.insert(name);
            ++groups[group(name)];
            // Infos_StTextCopRight is the one name allowed an empty default; aboutText checks that
            // it stays empty.
            QVERIFY2(!def(t).isEmpty() || name == QLatin1String("Infos_StTextCopRight"), t.name);
            QVERIFY2(!def(t).contains(QChar(0x2021)), t.name); // the stored marker never shows
            // Lines break with a lone \r or \n, never with the pair.
            QVERIFY2(!def(t).contains(QLatin1String("\r\n")), t.name);
        }
        // The counts add up to 69+29+16+2+3+1+33+21+2+1+39 = 216, the table size, so every name
        // falls into exactly one group.
        const QHash<QString, int> expected{
            {"Txt_", 69},       {"Btn_", 29},   {"Menu_", 16}, {"Panel_", 2}, {"_Title", 3},
            {"BevBtn_Smtp", 1}, {"StText", 33}, {"ChBox", 21}, {"Infos_", 2}, {"Messages_Liste_TitreCol", 1},
            {"_HT", 39}};
        QCOMPARE(groups, expected);

        QCOMPARE(namesHolding(QStringLiteral("\t")), QStringList{"Messages_Liste_TitreCol"});
        // Defaults that break lines with \r are listed apart from those that use \n, so callers
        // that handle one form are pinned to their texts.
        QCOMPARE(namesHolding(QStringLiteral("\r")),
                 (QStringList{"BevBtn_Add_HT", "BevBtn_CpteMess_HT", "SliderHistMaxTaille_HT",
                              "Txt_AideNonDispo", "Txt_AppPassWpasBon", "Txt_Etes_vous_sur_supprimer_cpte",
                              "Txt_LireCeci", "Txt_Params_changes_Annul_modif"}));
        QCOMPARE(namesHolding(QStringLiteral("\n")),
                 (QStringList{"BevBtn_IntKey_HT", "BevBtn_RepInApp_HT", "Infos_Texte", "StText_CtrlFiltInv",
                              "Txt_EmailChamps_pas_valides"}));
        QCOMPARE(namesHolding(QStringLiteral("¿%")),
                 (QStringList{"Txt_AideNonDispo", "Txt_EmailPasValide", "Txt_ErrorOnLoad",
                              "Txt_Etes_vous_sur_supprimer_cpte", "Txt_LireCeci",
                              "Txt_Message_erreur_serveur_sur_cpte", "Txt_Params_changes_Annul_modif",
                              "Txt_Params_changes_Enreg_modif"}));
        // Three marks in one text; compose_data fills them with three values in order.
        QCOMPARE(L::Txt_AideNonDispo().count(QStringLiteral("¿%")), 3);
    }

    // With no catalogue, every getter and the lookup by name give the default as it stands.
    void gettersGiveTheirDefaults() {
        for (const L::NamedText& t : L::Table()) {
            // An empty language gives the default. Texte finds the same text by name.
            QCOMPARE(t.getter(QString()), def(t));
            QCOMPARE(L::Texte(QLatin1String(t.name)), def(t));
        }
        // An unknown name gives an empty string, not an error.
        QCOMPARE(L::Texte(QStringLiteral("Txt_NoSuchText")), QString());
    }

    // Defaults whose exact form callers depend on: spaces at the ends, single characters, ellipses.
    void exactDefaults_data() {
        // Trailing and leading blanks matter here because callers join these texts to other
        // strings without adding spaces. The ellipsis rows use the single character "…", not three
        // dots.
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("separator") << L::Txt_TiretEsp() << " - ";
        QTest::newRow("of") << L::Txt_de_exped() << " de ";
        QTest::newRow("count") << L::Txt_message_sur_le_cpte() << " message(s) sur le compte ";
        QTest::newRow("new account") << L::Txt_Nouv_Cpte() << "Nouveau Compte ";
        QTest::newRow("reply") << L::Txt_Re() << "Re: ";
        QTest::newRow("sender label") << L::StText_Exped() << "De : ";
        QTest::newRow("account label") << L::StText_Cpte() << "Cpte :";
        QTest::newRow("bcc label") << L::StText_DestBcc() << "Cci : ";
        QTest::newRow("hash") << L::ChBoxPassCrypt() << "#";
        QTest::newRow("ssl") << L::ChBoxSSL() << "SSL";
        QTest::newRow("prefs") << L::Menu_Preferences_ItemText() << "Préférences…";
        QTest::newRow("update") << L::Menu_AppleVMaJ() << "Vérifier les mises à jour…";
        QTest::newRow("save as") << L::Btn_EnregSs() << "Enregistrer sous…";
        QTest::newRow("wait") << L::Txt_Attente() << "…";
        QTest::newRow("attachments") << L::StText_PJ() << "Ԏ :";
        QTest::newRow("slider") << L::SliderHistMaxTaille_HT()
                                << " ko (≈ caractères)\rTaille maximum de l'historique";
        QTest::newRow("wrong password")
            << L::Txt_AppPassWpasBon()
            << "Ce n'est pas le bon mot de passe, veuillez réessayer.\rAu 3ème essai, tous les mots de passe "
               "seront effacés.\rProchain essai n° ";
        // The mark ¿% is left in place by the getter; only Compose replaces it.
        QTest::newRow("read this") << L::Txt_LireCeci()
                                   << "ATTENTION !\r \rVeuillez bien noter que si vous cliquez le bouton "
                                      "Purger, \r \r¿%.\r \rIl en sera "
                                      "de même si la purge automatique est activée.";
    }
    void exactDefaults() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // A catalogue answers for its language and its regional variants; anything else falls back to French.
    void lookupByLanguage() {
        // Catalogue keys carry the "Localisation." prefix before the text's name. en_GB overrides
        // Btn_Ok only.
        platform::installCatalogue(QStringLiteral("en"),
                                   {{QStringLiteral("Localisation.Txt_Pause"), "Pause..."},
                                    {QStringLiteral("Localisation.Btn_Ok"), "OK"}});
        platform::installCatalogue(QStringLiteral("en_GB"),
                                   {{QStringLiteral("Localisation.Btn_Ok"), "Right"}});
        QCOMPARE(L::Txt_Pause(QStringLiteral("en")), QStringLiteral("Pause..."));
        // A regional code with no entry of its own falls back to the bare language, whether it is
        // written with an underscore or a hyphen.
        QCOMPARE(L::Txt_Pause(QStringLiteral("en_US")), QStringLiteral("Pause..."));
        QCOMPARE(L::Txt_Pause(QStringLiteral("en-GB")), QStringLiteral("Pause..."));
        QCOMPARE(L::Btn_Ok(QStringLiteral("en_GB")), QStringLiteral("Right"));
        // en_US has no catalogue of its own, so its Btn_Ok comes from en and not from en_GB.
        QCOMPARE(L::Btn_Ok(QStringLiteral("en_US")), QStringLiteral("OK"));
        QCOMPARE(L::Txt_Slash(QStringLiteral("en")), QStringLiteral("/")); // not translated: the default
        // An unknown language and French both give the default, which is how "Pause…" with one
        // ellipsis character differs from the English "Pause...".
        QCOMPARE(L::Txt_Pause(QStringLiteral("xx_YY")), QStringLiteral("Pause…"));
        QCOMPARE(L::Txt_Pause(QStringLiteral("fr")), QStringLiteral("Pause…"));

        // Getters called without a language and Texte use the current language.
        platform::setCurrentLanguage(QStringLiteral("en_US"));
        QCOMPARE(L::Txt_Pause(), QStringLiteral("Pause..."));
        QCOMPARE(L::Texte(QStringLiteral("Btn_Ok")), QStringLiteral("OK"));
        // German has no catalogue here, so the defaults come back.
        platform::setCurrentLanguage(QStringLiteral("de_DE"));
        QCOMPARE(L::Txt_Pause(), QStringLiteral("Pause…"));
    }

    void compose_data() {
        QTest::addColumn<L::Getter>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        // Values go into the marks in order. A value holding ¿% is not scanned again. A missing
        // value leaves the mark empty, extra values are dropped, and a text without marks comes
        // back unchanged.
        QTest::newRow("account name on line two")
            << L::Getter(&L::Txt_Etes_vous_sur_supprimer_cpte) << QStringList{"Perso"}
            << "Êtes vous sûr de vouloir supprimer le compte\r“Perso” ?";
        QTest::newRow("three values in order")
            << L::Getter(&L::Txt_AideNonDispo) << QStringList{"Quillmoat", "À propos de Quillmoat", "Linux"}
            << "L'aide n'est pas disponible pour Quillmoat.\rVeuillez lire “À propos de Quillmoat”.\r "
               "\rCette "
               "version a été compilée pour Linux.";
        QTest::newRow("value holding the mark stays whole")
            << L::Getter(&L::Txt_ErrorOnLoad) << QStringList{"a¿%b.txt"}
            << "Erreur pendant le chargement de “a¿%b.txt”.";
        QTest::newRow("missing value is empty")
            << L::Getter(&L::Txt_EmailPasValide) << QStringList{} << "L'adresse email “” n'est pas valide.";
        QTest::newRow("extra values ignored")
            << L::Getter(&L::Txt_Params_changes_Enreg_modif) << QStringList{"A", "B"}
            << "Les paramètres du compte “A” ont été changés, voulez-vous enregistrer les modifications ?";
        QTest::newRow("no mark") << L::Getter(&L::Txt_Pause) << QStringList{"x"} << "Pause…";
        // A text from another getter can serve as a value: StText_DestCc gives "Cc : ", so the
        // whole "Cc : bad@" lands between the quotes.
        QTest::newRow("cc field in the address check")
            << L::Getter(&L::Txt_EmailPasValide) << QStringList{L::StText_DestCc() + "bad@"}
            << "L'adresse email “Cc : bad@” n'est pas valide.";
    }
    void compose() {
        QFETCH(L::Getter, text);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(L::Compose(text, values), expected);
        QVERIFY(platform::Dialogs::takeRecords().isEmpty()); // no developer message on the way
    }

    // A translation places the values where its own marks stand, in the default's order.
    void composeTranslated() {
        // The translated text has its own single mark, so the value goes where the translation
        // puts it, not where the French default does.
        platform::installCatalogue(QStringLiteral("en"),
                                   {{QStringLiteral("Localisation.Txt_Message_erreur_serveur_sur_cpte"),
                                     "Server error on “¿%”: go on?"}});
        platform::setCurrentLanguage(QStringLiteral("en"));
        QCOMPARE(L::Compose(&L::Txt_Message_erreur_serveur_sur_cpte, {"Work"}),
                 QStringLiteral("Server error on “Work”: go on?"));
    }

    void statusLines_data() {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        // The time is shown only when the flag is true; with false, "12:30" is ignored.
        QTest::newRow("idle, automatic fetch off") << L::StatusIdle(false, "12:30") << "Déconnecté";
        QTest::newRow("idle, automatic fetch on")
            << L::StatusIdle(true, "12:30") << "Déconnecté - Prochain relevé à 12:30";
        // The phase text and the account name are joined with a space: "Connexion…" plus " à
        // Perso" here.
        QTest::newRow("connecting") << L::StatusPhase(&L::Txt_Connexion_a, "Perso") << "Connexion… à Perso";
        QTest::newRow("no answer") << L::StatusPhase(&L::Txt_PasDeReponse, "Perso")
                                   << "Pas de réponse de Perso";
        QTest::newRow("count") << L::StatusMessageCount(12, "Perso") << "12 message(s) sur le compte Perso";
        QTest::newRow("fetch progress")
            << L::StatusFetchProgress(5, 2, 10, "Perso") << "Récept. Message(s) 5 - 2/10 de Perso";
        QTest::newRow("purge progress")
            << L::StatusPurgeProgress(3, 12, 7, 20, "Perso") << "Supp. Message 3/12 - 7/20 de Perso";
        // The error code is printed as given, sign included.
        QTest::newRow("time-out") << L::StatusError(-23016, "Perso") << "Erreur -23016 sur Perso";
    }
    void statusLines() {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void columnTitles() {
        const QStringList titles = L::ColumnTitles();
        // Thirteen titles; past the ninth, the defaults are plain numbers.
        QCOMPARE(titles, (QStringList{"•", "No", "ID", "Cpte", "De", "Objet", "Date", "Taille", "Ԏ", "9",
                                      "10", "11", "12"}));
        // ColumnTitle counts from 1, so 1 is the first title and 13 the last. 0 and 14 fall
        // outside the range and give an empty string.
        QCOMPARE(L::ColumnTitle(1), QStringLiteral("•"));
        QCOMPARE(L::ColumnTitle(13), QStringLiteral("12"));
        QCOMPARE(L::ColumnTitle(0), QString());
        QCOMPARE(L::ColumnTitle(14), QString());
    }

    // The about text: 30 lines, the blank ones where the layout wants them, no final line end, and the
    // data folder it names is the one the program really creates.
    void aboutText() {
        const QString text = L::Infos_Texte();
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        QVERIFY(!text.contains(QLatin1Char('\r')));
        // Lines are split on \n only, which works because the check above rules out \r.
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 30);
        for (int n : {5, 9, 11, 12, 14, 17, 20, 23, 24})
            QCOMPARE(lines[n - 1], QStringLiteral(" "));
        QCOMPARE(lines[12], QString());
        QCOMPARE(lines[1], QStringLiteral("Point Rouge : Message indésirable"));
        QCOMPARE(lines[14], QStringLiteral("Cordialement,"));
        // The trailing space after "savoir." is part of the expected text.
        QVERIFY(lines[18].endsWith(QLatin1String("savoir. ")));
        // The folder name comes from NomDossAppData, so the text and the folder the program
        // creates cannot drift apart.
        QCOMPARE(lines[20], QStringLiteral("Ce programme crée un dossier nommé “") + Fncts::NomDossAppData() +
                                QStringLiteral("” dans le dossier “Application Support”."));
        const QStringList prefixes{"Localisation Anglaise : ", "Localisation Allemande : ",
                                   "Localisation Italienne : ", "Localisation Portugaise Brésilienne : "};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(lines[25 + i].startsWith(prefixes[i]), qPrintable(lines[25 + i]));
        QCOMPARE(lines[26].count(QStringLiteral(", ")), 1);
        QCOMPARE(L::Infos_StTextCopRight(), QString());
    }
};

QM_TEST_MAIN(TestLocalisation)
#include "tst_localisation.moc"
