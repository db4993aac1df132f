// Qt's own texts (standard buttons, file dialogs, the text fields' menus) speak the language of the
// program's texts from start-up on, while the texts the program sets itself stay as they are.
//
// The process runs as a French user would start it: the locale variables are set before the application
// object reads them.

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "mainwin/WinMain.h"
#include "platform/Dialogs.h"
#include "platform/LocalizedStrings.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace qm;

namespace {

QString annuler() {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// The first and last items of a text field's own menu ("Undo", "Select All"), without their shortcuts.
QStringList premierEtDernier(QMenu* menu) {
    std::unique_ptr<QMenu> owned(menu);
    const QList<QAction*> items = menu->actions();
    if (items.isEmpty()) return {};
    return {items.first()->text().section(QLatin1Char('\t'), 0, 0),
            items.last()->text().section(QLatin1Char('\t'), 0, 0)};
}

} // namespace

class TestTraductionQt : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase() {
        // tools/setup installs Qt's translations; without them this machine cannot show French dialogs.
        const QString fr =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm");
        if (!QFile::exists(fr)) QFAIL(qPrintable(fr + QStringLiteral(" missing: run tools/setup")));
        QCOMPARE(platform::currentLanguage(), QStringLiteral("fr_FR"));
        test::useScratchFolders(m_home.path());
    }

    void cleanup() {
        platform::removeCatalogues();
        platform::setCurrentLanguage(QString());
    }

    // The program's start-up loads Qt's French before its first window; Qt's widgets then speak French
    // and the program's own texts, English ones included, are left as they are.
    void startUpSpeaksFrench() {
        QCOMPARE(annuler(), QStringLiteral("Cancel"));
        QStringList steps;
        QString annulerAvantFenetre;
        Demarrage::SetObservateur([&](const QString& step) {
            steps << step;
            if (step == QLatin1String("App")) annulerAvantFenetre = annuler();
        });
        std::unique_ptr<App> app = Demarrer();
        Demarrage::SetObservateur({});
        QVERIFY(test::waitForStartupEnd());
        platform::Dialogs::takeRecords();
        QCOMPARE(annulerAvantFenetre, QStringLiteral("Annuler"));
        QCOMPARE(steps.indexOf(QStringLiteral("TraductionQt")), 1);

        QCOMPARE(annuler(), QStringLiteral("Annuler"));
        QLineEdit ligne;
        const QStringList menuFrancais{QStringLiteral("&Annuler"), QStringLiteral("Tout sélectionner")};
        QCOMPARE(premierEtDernier(ligne.createStandardContextMenu()), menuFrancais);
        QPlainTextEdit zone;
        QCOMPARE(premierEtDernier(zone.createStandardContextMenu()), menuFrancais);
        QFileDialog dialogue;
        dialogue.setOption(QFileDialog::DontUseNativeDialog);
        const auto* nom = dialogue.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        QVERIFY(nom);
        QCOMPARE(nom->text(), QStringLiteral("&Nom de fichier :"));
        // The dialog's type column for a folder: Qt asks it under a context its French catalogue files
        // elsewhere.
        const QFileIconProvider types;
        QCOMPARE(types.type(QFileInfo(m_home.path())), QStringLiteral("Dossier"));

        // The program's own texts: the two fixed English items and a French one.
        QCOMPARE(MenuBar1::instance().Item(QStringLiteral("FichierQuitter"))->text(),
                 QStringLiteral("E&xit"));
        QCOMPARE(MenuBar1::instance().Item(QStringLiteral("EditUndo"))->text(), QStringLiteral("&Undo"));
        QCOMPARE(MenuBar1::instance().Item(QStringLiteral("EditSelectAll"))->text(),
                 Localisation::Menu_EditSelectAll());

        QTimer::singleShot(0, &WinMain::instance(), [] { WinMain::instance().close(); });
        QCOMPARE(QCoreApplication::exec(), 0);
        Terminer(app);
    }

    // Qt speaks the language the program's texts are shown in: a catalogue's language when one serves the
    // user's, else French, the language of the program's own texts.
    void languageOfTheTexts_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("French") << "fr_FR"
                                << ""
                                << "Annuler";
        QTest::newRow("Canadian French") << "fr_CA"
                                         << ""
                                         << "Annuler";
        QTest::newRow("German, no catalogue") << "de_DE"
                                              << ""
                                              << "Annuler";
        QTest::newRow("English, no catalogue") << "en_US"
                                               << ""
                                               << "Annuler";
        QTest::newRow("C locale") << "C"
                                  << ""
                                  << "Annuler";
        QTest::newRow("English catalogue") << "en_US"
                                           << "en"
                                           << "Cancel";
        QTest::newRow("German catalogue") << "de-CH"
                                          << "de"
                                          << "Abbrechen";
        QTest::newRow("catalogue of another language") << "en_US"
                                                       << "de"
                                                       << "Annuler";
        QTest::newRow("a catalogue Qt has no texts for") << "tlh"
                                                         << "tlh"
                                                         << "Annuler";
    }
    void languageOfTheTexts() {
        QFETCH(QString, user);
        QFETCH(QString, catalogue);
        QFETCH(QString, cancel);
        platform::setCurrentLanguage(user);
        if (!catalogue.isEmpty())
            platform::installCatalogue(catalogue, {{QStringLiteral("Localisation.Btn_Annuler"), cancel}});
        Demarrage::TraductionQt();
        QCOMPARE(annuler(), cancel);
        QCOMPARE(Localisation::Btn_Annuler(), cancel);
    }
};

int main(int argc, char** argv) {
    // As a French user's session has it; read by the locale when the application object starts.
    qputenv("LANG", "fr_FR.UTF-8");
    qputenv("LC_ALL", "fr_FR.UTF-8");
    qunsetenv("LANGUAGE");
    qunsetenv("LC_MESSAGES");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    qm::test::setUp();
    TestTraductionQt tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_traductionqt.moc"
