// Leaving the preferences window: OK writes the global options back (or stops when the shown account's
// check keeps the user there), the option handlers, and the closing that applies the count window, the
// folder place, the satellite memo and the save.
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "prefs/WinPrefs.h"
#include "store/AccountRecord.h"
#include "store/Settings.h"
#include "support/ServicesPrefsFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_prefsfolder.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

using namespace qm;
using platform::DialogButton;
using platform::Dialogs::Record;
using prefs::WinPrefs;

namespace {

AccountRecord compte(const QString& nom) {
    AccountRecord a;
    a.UserCpte = nom;
    a.UserEmail = nom + QStringLiteral("@example.com");
    a.UserNameIn = nom;
    a.UserPassIn = QStringLiteral("pass ") + nom;
    a.ServerPOP = QStringLiteral("pop.example.com");
    a.PortIn = 995;
    a.SecureSLin = true;
    a.SSLTypeIn = 4;
    a.UserNameOut = nom;
    a.UserPassOut = QStringLiteral("out ") + nom;
    a.ServerSMTP = QStringLiteral("smtp.example.com");
    a.PortOut = 465;
    a.SignaturEm = QStringLiteral("--\n") + nom;
    return a;
}

QString portable() {
    return QDir(Fncts::RetDossCetApp()).filePath(Fncts::kNomDossPortable);
}

} // namespace

class TestWinPrefsOk : public QObject {
    Q_OBJECT

    test::ServicesPrefsFaux m_services;
    QString m_dossierAvant;

    WinPrefs& ouvrir() {
        WinPrefs::Detruire();
        WinPrefs& w = WinPrefs::instance();
        w.show();
        return w;
    }
    // What an OK press showed: the dialogs and plain boxes, in order.
    static QList<Record> montres() { return platform::Dialogs::takeRecords(); }

private Q_SLOTS:
    void initTestCase() {
        platform::Dialogs::enableTestMode();
        m_dossierAvant = Fncts::DossierPref;
    }
    void init() {
        m_services = test::ServicesPrefsFaux();
        m_services.comptes.liste = {compte("anne"), compte("bruno")};
        m_services.reglages.MotsGras = false;
        Fncts::AffHelpTag = true;
        Fncts::DrapMenu = true;
        Fncts::DossierPref = QStringLiteral("/tmp/qm-appdata/ Datas");
        WinPrefs::SetServices(&m_services);
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
    }
    void cleanup() {
        WinPrefs::Detruire();
        WinPrefs::SetServices(nullptr);
        Fncts::DossierPref = m_dossierAvant;
    }

    // Every option reaches the program, the window closes, and no file is written without a change of
    // accounts or launch password.
    void ok_writesEveryOptionWithoutSaving() {
        m_services.reglages.PasQuitQdClose = true;
        m_services.reglages.VolSon = 40;
        WinPrefs& w = ouvrir();
        w.CheckBoxMotsGras->setChecked(true);
        w.CheckBoxAutoActivWin->setChecked(true);
        w.CheckBoxAutoHideWin->setChecked(true);
        // The sub-options are written even when their box is disabled.
        w.CheckBoxPasQuitQdClose->setChecked(false);
        QVERIFY(!w.CheckBoxAutoActivWin->isEnabled());
        w.CheckBoxBounceDock->setChecked(true);
        w.CheckBoxQueSiNouvMess->setChecked(true);
        w.PopupMenuTriCol->setCurrentIndex(7);
        QTest::mouseClick(w.PushButtLBsortDir, Qt::LeftButton);
        w.SliderVol->setValue(85);
        w.CheckBoxAutoUpdt->setChecked(true);
        w.CheckBoxMessCpteG->setChecked(true);
        // Nothing reaches the program before OK.
        QCOMPARE(m_services.reglages.VolSon, qint16(40));
        QVERIFY(m_services.journal.isEmpty());

        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        const AppSettings& r = m_services.reglages;
        QVERIFY(r.MotsGras);
        QVERIFY(!r.PasQuitQdClose);
        QVERIFY(r.AutoActivWin);
        QVERIFY(r.AutoHideWin);
        QVERIFY(!r.DrBadgeIcon);
        QVERIFY(r.BounceDock);
        QVERIFY(r.QueSiNouvMess);
        QCOMPARE(m_services.sortCol, 7);
        QVERIFY(!m_services.sortAsc);
        QCOMPARE(r.VolSon, qint16(85));
        QVERIFY(r.AutoCheckUpdt);
        QVERIFY(r.WinCptMessGlobal);
        QCOMPARE(m_services.journal,
                 (QStringList{"sort", "son", "cptemess 1 0"})); // main visible: not shown again; no save
        QCOMPARE(r.MemParamSauv, (QStringList{"False", "812,64,292,134", "10,20,300,40"}));
        QVERIFY(!w.isVisible());
        QVERIFY(!w.DrapMovableModal);
        QVERIFY(Fncts::DrapMenu);
        QVERIFY(montres().isEmpty());
    }

    // The shown account's check keeps the user: nothing written, nothing closed, and the next OK runs
    // everything again.
    void ok_stopsWhenTheAccountCheckKeepsTheUser() {
        WinPrefs& w = ouvrir();
        w.CheckBoxMotsGras->setChecked(true);
        w.EditFieldServerPOP->setText(QStringLiteral("pop.other.example.com"));
        platform::Dialogs::queueButton(DialogButton::Cancel); // "Annuler"
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QCOMPARE(montres().size(), 1);
        QVERIFY(w.isVisible());
        QVERIFY(w.DrapMovableModal);
        QVERIFY(!w.DrapCptesChgt);
        QVERIFY(!m_services.reglages.MotsGras);
        QVERIFY(m_services.journal.isEmpty());
        QCOMPARE(m_services.comptes.liste[0].ServerPOP, QStringLiteral("pop.example.com"));
        QVERIFY(!Fncts::DrapMenu);

        platform::Dialogs::queueButton(DialogButton::Action); // "Enregistrer"
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(m_services.reglages.MotsGras);
        QCOMPARE(m_services.comptes.liste[0].ServerPOP, QStringLiteral("pop.other.example.com"));
        QCOMPARE(m_services.comptes.liste[1].ServerPOP, QStringLiteral("pop.example.com"));
        QCOMPARE(m_services.journal.count(QStringLiteral("sauver")), 1); // a saved account is written
    }

    // Fields that show another account than the popup are never checked as the popup's account.
    void ok_mismatchedAccountStops() {
        WinPrefs& w = ouvrir();
        w.EditFieldServerPOP->setText(QStringLiteral("edited.example.com"));
        // The popup moved without the fields following (a fault elsewhere).
        const int garde = w.TampIndex;
        w.TampIndex = -1;
        w.PopupMenuCompte->setCurrentIndex(1);
        w.TampIndex = garde;
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        const QList<Record> shown = montres();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Record::Kind::Plain);
        QVERIFY(shown[0].text.contains(QStringLiteral("TampIndex = 0")));
        QVERIFY(shown[0].text.contains(QStringLiteral("PopupMenuCompte.SelectedRowIndex = 1")));
        QVERIFY(w.isVisible());
        QCOMPARE(w.PopupMenuCompte->currentIndex(), 0);
        QCOMPARE(w.EditFieldServerPOP->text(), QStringLiteral("edited.example.com"));
        QCOMPARE(m_services.comptes.liste[0].ServerPOP, QStringLiteral("pop.example.com"));
        QCOMPARE(m_services.comptes.liste[1].ServerPOP, QStringLiteral("pop.example.com"));
        QVERIFY(m_services.journal.isEmpty());
    }

    // The launch password: any change (letter case too, and to empty) goes to the store and makes the
    // closing write the file; the same text changes nothing.
    void ok_launchPassword_data() {
        QTest::addColumn<QString>("avant");
        QTest::addColumn<QString>("tape");
        QTest::addColumn<bool>("change");
        QTest::newRow("none, left empty") << ""
                                          << "" << false;
        QTest::newRow("set") << ""
                             << "sésame ouvre-toi" << true;
        QTest::newRow("unchanged") << "sésame"
                                   << "sésame" << false;
        QTest::newRow("changed") << "sésame"
                                 << "sesame" << true;
        QTest::newRow("letter case only") << "sésame"
                                          << "Sésame" << true;
        QTest::newRow("cleared") << "sésame"
                                 << "" << true;
    }
    void ok_launchPassword() {
        QFETCH(QString, avant);
        QFETCH(QString, tape);
        QFETCH(bool, change);
        m_services.passLancement = avant;
        WinPrefs& w = ouvrir();
        QCOMPARE(w.EditFieldAppPassW->text(), avant);
        w.EditFieldAppPassW->setText(tape);
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // A change of launch password is a change of the accounts' file: no consistency box comes up.
        QCOMPARE(montres().size(), 0);
        QCOMPARE(m_services.passLancement, tape);
        QCOMPARE(w.DrapCptesChgt, change);
        QCOMPARE(w.DrapPassChgt, change);
        QCOMPARE(m_services.journal.count(QStringLiteral("pass")), change ? 1 : 0);
        QCOMPARE(m_services.journal.count(QStringLiteral("sauver")), change ? 1 : 0);
        if (change) QCOMPARE(m_services.journal.last(), QStringLiteral("sauver"));
    }

    // A launch password the store could not make is reported, and nothing else is written.
    void ok_launchPasswordFailureKeepsTheWindow() {
        m_services.passChangeable = false;
        WinPrefs& w = ouvrir();
        w.CheckBoxMotsGras->setChecked(true);
        w.EditFieldAppPassW->setText(QStringLiteral("nouveau"));
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QCOMPARE(montres().size(), 1);
        QVERIFY(w.isVisible());
        QVERIFY(!w.DrapCptesChgt);
        QVERIFY(!m_services.reglages.MotsGras);
        QCOMPARE(m_services.journal, QStringList{"pass"});
    }

    // The main window comes back only when the option that hid it is turned off while it is hidden.
    void ok_showsTheHiddenMainWindow_data() {
        QTest::addColumn<bool>("avant");
        QTest::addColumn<bool>("apres");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("montre");
        QTest::newRow("turned off, hidden") << true << false << false << true;
        QTest::newRow("turned off, visible") << true << false << true << false;
        QTest::newRow("left on, hidden") << true << true << false << false;
        QTest::newRow("off before, hidden") << false << false << false << false;
    }
    void ok_showsTheHiddenMainWindow() {
        QFETCH(bool, avant);
        QFETCH(bool, apres);
        QFETCH(bool, visible);
        QFETCH(bool, montre);
        m_services.reglages.PasQuitQdClose = avant;
        m_services.mainVisible = visible;
        WinPrefs& w = ouvrir();
        w.CheckBoxPasQuitQdClose->setChecked(apres);
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QCOMPARE(m_services.journal.count(QStringLiteral("main")), montre ? 1 : 0);
        QCOMPARE(m_services.reglages.PasQuitQdClose, apres);
    }

    // The help-tag box previews on this window only; the other windows follow at OK, and only when the
    // option really changed.
    void helpTags_previewThenOk_data() {
        QTest::addColumn<int>("clics");
        QTest::newRow("changed") << 1;
        QTest::newRow("changed and back") << 2;
    }
    void helpTags_previewThenOk() {
        QFETCH(int, clics);
        WinPrefs& w = ouvrir();
        QVERIFY(!w.PushButtLBsortDir->toolTip().isEmpty());
        w.CheckBoxAffHlpTg->setChecked(false);
        QVERIFY(w.PushButtLBsortDir->toolTip().isEmpty());
        QVERIFY(Fncts::AffHelpTag); // restored after the preview
        if (clics == 2) {
            w.CheckBoxAffHlpTg->setChecked(true);
            QVERIFY(!w.PushButtLBsortDir->toolTip().isEmpty());
        }
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QCOMPARE(Fncts::AffHelpTag, clics == 2);
        QCOMPARE(m_services.journal.count(QStringLiteral("aide")), clics == 2 ? 0 : 1);
    }

    // The direction button toggles between its two glyphs; anything else is reported and kept.
    void sortDirection() {
        WinPrefs& w = ouvrir();
        const QString debut = w.PushButtLBsortDir->text();
        QCOMPARE(debut, QStringLiteral("\u2227"));
        QTest::mouseClick(w.PushButtLBsortDir, Qt::LeftButton);
        QCOMPARE(w.PushButtLBsortDir->text(), QStringLiteral("\u2228"));
        QTest::mouseClick(w.PushButtLBsortDir, Qt::LeftButton);
        QCOMPARE(w.PushButtLBsortDir->text(), debut);
        QVERIFY(montres().isEmpty());
        w.PushButtLBsortDir->setText(QStringLiteral("^"));
        QTest::mouseClick(w.PushButtLBsortDir, Qt::LeftButton);
        QCOMPARE(w.PushButtLBsortDir->text(), QStringLiteral("^"));
        const QList<Record> shown = montres();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(QStringLiteral("PushButtLBsortDir = ^")));
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QVERIFY(!m_services.sortAsc); // any caption but the ascending glyph
    }

    void keychainButtonOnlyTells() {
        WinPrefs& w = ouvrir();
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(w.PushButtIntKey, Qt::LeftButton);
            QCOMPARE(platform::takeBeepCount(), 1);
            const QList<Record> shown = montres();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].message.message, Localisation::Txt_ImposSsWin());
            QCOMPARE(shown[0].message.action, Localisation::Btn_Ok());
        }
        QVERIFY(m_services.journal.isEmpty());
        QVERIFY(w.isVisible());
    }

    // While the window is open every close is refused with one beep and changes nothing.
    void closeRefusedWhileOpen() {
        m_services.reglages.MemParamSauv = {"x", "y", "z"};
        WinPrefs& w = ouvrir();
        QVERIFY(!w.close());
        QCOMPARE(platform::takeBeepCount(), 1);
        QVERIFY(w.isVisible());
        QVERIFY(!Fncts::DrapMenu);
        QVERIFY(m_services.journal.isEmpty());
        QCOMPARE(m_services.reglages.MemParamSauv, (QStringList{"x", "y", "z"}));
    }

    // The count window keeps or changes its kind with the interface idle around the call.
    void closing_countWindow_data() {
        QTest::addColumn<bool>("affiche");
        QTest::addColumn<bool>("globale");
        QTest::newRow("shown, kind changed") << true << true;
        QTest::newRow("shown, kind kept") << true << false;
        QTest::newRow("hidden, kind changed") << false << true;
    }
    void closing_countWindow() {
        QFETCH(bool, affiche);
        QFETCH(bool, globale);
        m_services.cpteMessAffiche = affiche;
        WinPrefs& w = ouvrir();
        w.CheckBoxMessCpteG->setChecked(globale);
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QVERIFY(m_services.journal.contains(QStringLiteral("cptemess %1 %2").arg(globale).arg(affiche)));
        QCOMPARE(m_services.reglages.MemParamSauv.value(0),
                 affiche ? QStringLiteral("True") : QStringLiteral("False"));
    }

    // The folder is carried only when the box no longer matches the folder in use.
    void closing_folder_data() {
        QTest::addColumn<bool>("enUsagePortable");
        QTest::addColumn<bool>("coche");
        QTest::addColumn<QString>("appel");
        QTest::newRow("ticked, in app data") << false << true << "dossier 1";
        QTest::newRow("ticked, already portable") << true << true << "";
        QTest::newRow("cleared, portable") << true << false << "dossier 0";
        QTest::newRow("cleared, in app data") << false << false << "";
    }
    void closing_folder() {
        QFETCH(bool, enUsagePortable);
        QFETCH(bool, coche);
        QFETCH(QString, appel);
        if (enUsagePortable) Fncts::DossierPref = portable();
        WinPrefs& w = ouvrir();
        QCOMPARE(w.CheckBoxMobPref->isChecked(), enUsagePortable);
        w.CheckBoxMobPref->setChecked(coche);
        w.EditFieldAppPassW->setText(QStringLiteral("change")); // a save, after the folder
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        const int dossier = int(m_services.journal.indexOf(QRegularExpression(QStringLiteral("dossier.*"))));
        if (appel.isEmpty()) {
            QCOMPARE(dossier, -1);
        } else {
            QCOMPARE(m_services.journal.value(dossier), appel);
            QVERIFY(dossier < m_services.journal.indexOf(QStringLiteral("sauver")));
        }
    }

    // Bounds are plain decimals, negative ones included.
    void closing_memoOfTheSatellites() {
        m_services.bornesDetails = QRect(-1200, 64, 292, 134);
        m_services.bornesSocket = QRect(0, -5, 1, 2);
        WinPrefs& w = ouvrir();
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QCOMPARE(m_services.reglages.MemParamSauv, (QStringList{"False", "-1200,64,292,134", "0,-5,1,2"}));
    }

    // A password change without an accounts change is reported and saved as one.
    void closing_flagsRepaired() {
        WinPrefs& w = ouvrir();
        w.DrapPassChgt = true;
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        const QList<Record> shown = montres();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].text.contains(QStringLiteral("DrapPassChgt is True and DrapCptesChgt is False!")));
        QVERIFY(w.DrapCptesChgt);
        QCOMPARE(m_services.journal.count(QStringLiteral("sauver")), 1);
    }

    // The menus come back as they were when the window opened.
    void closing_givesTheMenusBack() {
        Fncts::DrapMenu = false;
        WinPrefs& w = ouvrir();
        QTest::mouseClick(w.PushButtonOk, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(!Fncts::DrapMenu);
    }
};

QTEST_MAIN(TestWinPrefsOk)
#include "tst_winprefsok.moc"
