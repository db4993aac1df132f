// The composer's fields: what the address and subject filters take and refuse, the reply taken from the
// queue, the signature that follows the sender account, and the check that stops a send before anything
// goes out.
#include "composer/WinMessage.h"
#include "platform/Dialogs.h"
#include "platform/SmtpSocket.h"
#include "platform/Sound.h"
#include "support/ServicesComposeurFaux.h"
#include "support/TestSupport.h"
#include "texts/Localisation.h"
#include "util/fncts_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

using namespace qm;
using composer::WinMessage;

namespace {

AccountRecord compte(const QString& nom, const QString& email, const QString& signature) {
    AccountRecord a = DefaultAccount();
    a.UserCpte = nom;
    a.UserEmail = email;
    a.SignaturEm = signature;
    a.ServerSMTP = QStringLiteral("smtp.example.org");
    return a;
}

// A list of addresses exactly n characters long.
QString liste(int n) {
    QString s;
    while (s.size() + 12 <= n)
        s += QStringLiteral("ab@cd.org , ").left(std::min<qsizetype>(12, n - s.size()));
    s += QString(n - s.size(), QLatin1Char('x'));
    return s;
}

} // namespace

class TestWinMessageChamps : public QObject {
    Q_OBJECT

    test::ServicesComposeurFaux m_s;

    WinMessage& ouvrir() {
        WinMessage& w = WinMessage::instance();
        platform::takeBeepCount();
        return w;
    }
    static QLineEdit* champ(WinMessage& w, const QString& nom) {
        return w.findChild<QLineEdit*>(nom, Qt::FindDirectChildrenOnly);
    }

private Q_SLOTS:
    void init() {
        m_s = test::ServicesComposeurFaux();
        m_s.comptes = {compte("A", "a@example.org", "--\nAnne"), compte("B", "b@example.org", "Bruno"),
                       compte("C", "c@example.org", QString())};
        Fncts::DrapMenu = true;
        platform::Dialogs::clearQueue();
        platform::Dialogs::takeRecords();
        platform::takeBeepCount();
        WinMessage::SetServices(&m_s);
    }
    void cleanup() {
        WinMessage::Detruire();
        WinMessage::SetServices(nullptr);
    }

    // Each field's filter: the characters it removes (one beep); for the address fields, the bound that a
    // typed or pasted change may not cross (refused whole, one beep: a cut list could name someone else)
    // and text set by code, cleaned but never cut; the subject cut at 55 however it changes (one beep).
    void filtres_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("avant"); // set by code first
        QTest::addColumn<QString>("mode");  // "paste", "type", "code" or "backspace"
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<QString>("attendu");
        QTest::addColumn<int>("bips");
        const QString l300 = liste(300);
        const QString l400 = liste(400);
        const QString o55(55, QLatin1Char('s'));
        // clang-format off
        QTest::newRow("To: tab and quote pasted")  << "EditFieldDestEmail" << "" << "paste" << "a\t\"b@x.org" << "ab@x.org" << 1;
        QTest::newRow("To: line ends pasted")      << "EditFieldDestEmail" << "" << "paste" << "a@x.org\r\n,b@y.org\n" << "a@x.org,b@y.org" << 1;
        QTest::newRow("Cc: quote typed")           << "EditFieldDestEmCc"  << "a@x.org" << "type" << "\"" << "a@x.org" << 1;
        QTest::newRow("Bcc: capitals kept")        << "EditFieldDestEmBcc" << "" << "type" << "Jean.Dupont@Exemple.FR" << "Jean.Dupont@Exemple.FR" << 0;
        QTest::newRow("To: paste up to 300")       << "EditFieldDestEmail" << "" << "paste" << l300 << l300 << 0;
        QTest::newRow("Cc: paste over 300")        << "EditFieldDestEmCc"  << "x@y.org" << "paste" << l300 << "x@y.org" << 1;
        QTest::newRow("Bcc: 301st typed")          << "EditFieldDestEmBcc" << l300 << "type" << "a" << l300 << 1;
        QTest::newRow("To: over 300 with a tab")   << "EditFieldDestEmail" << "" << "paste" << "\t" + liste(301) << "" << 1;
        QTest::newRow("To: 300 once the tab goes") << "EditFieldDestEmail" << "" << "paste" << "\t" + l300 << l300 << 1;
        QTest::newRow("To: code sets 400")         << "EditFieldDestEmail" << "" << "code" << l400 << l400 << 0;
        QTest::newRow("Cc: code sets 400, quote")  << "EditFieldDestEmCc"  << "" << "code" << "\"" + l400 << l400 << 1;
        QTest::newRow("To: shortening 400")        << "EditFieldDestEmail" << l400 << "backspace" << "" << l400.chopped(1) << 0;
        QTest::newRow("Subject: tab pasted")       << "EditFieldObjet" << "" << "paste" << "Re:\tlunch" << "Re:lunch" << 1;
        QTest::newRow("Subject: quotes kept")      << "EditFieldObjet" << "" << "type" << "\"hi\"" << "\"hi\"" << 0;
        QTest::newRow("Subject: line end pasted")  << "EditFieldObjet" << "" << "paste" << "a\nb" << "ab" << 1;
        QTest::newRow("Subject: 56th typed")       << "EditFieldObjet" << o55 << "type" << "z" << o55 << 1;
        QTest::newRow("Subject: paste over 55")    << "EditFieldObjet" << "Re: " << "paste" << o55 << "Re: " + o55.left(51) << 1;
        QTest::newRow("Subject: tab, then over 55") << "EditFieldObjet" << "" << "paste" << "\t" + o55 + "zz" << o55 << 1;
        QTest::newRow("Subject: code sets 80")     << "EditFieldObjet" << "" << "code" << QString(80, 'r') << QString(55, 'r') << 1;
        QTest::newRow("Subject: 55 set by code")   << "EditFieldObjet" << "" << "code" << o55 << o55 << 0;
        QTest::newRow("Subject: cut between a pair") << "EditFieldObjet" << "" << "code" << QString(54, 's') + u"\U0001F600"_qs << QString(54, 's') << 1;
        // clang-format on
    }
    void filtres() {
        QFETCH(QString, nom);
        QFETCH(QString, avant);
        QFETCH(QString, mode);
        QFETCH(QString, saisie);
        QFETCH(QString, attendu);
        QFETCH(int, bips);
        WinMessage& w = ouvrir();
        w.show();
        QLineEdit* e = champ(w, nom);
        QVERIFY(e != nullptr);
        e->setText(avant);
        QCOMPARE(platform::takeBeepCount(), 0);
        e->end(false);
        if (mode == QLatin1String("paste"))
            e->insert(saisie);
        else if (mode == QLatin1String("type"))
            QTest::keyClicks(e, saisie);
        else if (mode == QLatin1String("backspace"))
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            e->setText(saisie);
        QCOMPARE(e->text(), attendu);
        QCOMPARE(platform::takeBeepCount(), bips);
        // What the field holds stays: a further change of nothing changes nothing.
        e->setText(e->text());
        QCOMPARE(e->text(), attendu);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // The reply action's part: the last reply of the queue into the fields, removed from the queue;
    // the body's caret at its start; an empty queue leaves the fields alone.
    void repriseDeLaFile() {
        run::EntreeComposeur premier;
        premier.DestEmail = QStringLiteral("old@example.org");
        run::EntreeComposeur e;
        e.DestEmail = QStringLiteral("bob@example.net");
        e.DestEmCc = QStringLiteral("ann@example.net , cy@example.net");
        e.DestEmBcc = QStringLiteral("dan@example.net");
        e.Objet = QStringLiteral("Re: lunch");
        e.CorpsM = QStringLiteral("\n--\nAnne");
        m_s.file = {premier, e};
        WinMessage& w = ouvrir();
        w.UpdtMeFenetr();
        QCOMPARE(m_s.file, QList<run::EntreeComposeur>{premier});
        QCOMPARE(w.EditFieldDestEmail->text(), e.DestEmail);
        QCOMPARE(w.EditFieldDestEmCc->text(), e.DestEmCc);
        QCOMPARE(w.EditFieldDestEmBcc->text(), e.DestEmBcc);
        QCOMPARE(w.EditFieldObjet->text(), e.Objet);
        QCOMPARE(w.TxtAreaMessage->toPlainText(), e.CorpsM);
        QCOMPARE(w.TxtAreaMessage->textCursor().position(), 0);
        QCOMPARE(platform::takeBeepCount(), 0);
        m_s.file.clear();
        w.UpdtMeFenetr();
        QCOMPARE(w.EditFieldDestEmail->text(), e.DestEmail);
    }

    // A reply to a disguised message shows its bidirectional controls as code points in the fields it
    // fills, so the user sees, and sends, what the sender really wrote.
    void repriseBidiVisible() {
        run::EntreeComposeur e;
        e.DestEmail = u"bob@example.net\u202E"_qs;
        e.DestEmCc = u"\u2066ann@example.net\u2069"_qs;
        e.Objet = u"Re: Facture \u202Efdp.exe"_qs;
        m_s.file = {e};
        WinMessage& w = ouvrir();
        w.UpdtMeFenetr();
        QCOMPARE(w.EditFieldDestEmail->text(), u"bob@example.net<U+202E>"_qs);
        QCOMPARE(w.EditFieldDestEmCc->text(), u"<U+2066>ann@example.net<U+2069>"_qs);
        QCOMPARE(w.EditFieldObjet->text(), u"Re: Facture <U+202E>fdp.exe"_qs);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // Changing the sender replaces the signature that ends the body by the new account's, whatever the
    // way back and forth; only a body that still ends with the old signature loses it.
    void signature_data() {
        QTest::addColumn<QString>("corps");
        QTest::addColumn<QList<int>>("lignes");
        QTest::addColumn<QString>("sigA"); // account A's signature, when not the fixture's
        QTest::addColumn<QString>("attendu");
        QTest::newRow("A to B") << "Hello\n--\nAnne" << QList<int>{1} << ""
                                << "Hello\nBruno";
        QTest::newRow("A, B, A: one signature") << "Hello\n--\nAnne" << QList<int>{1, 0} << ""
                                                << "Hello\n--\nAnne";
        QTest::newRow("A, B, A, B, A") << "Hello\n--\nAnne" << QList<int>{1, 0, 1, 0} << ""
                                       << "Hello\n--\nAnne";
        QTest::newRow("to an empty signature and back") << "Hello\n--\nAnne" << QList<int>{2, 0} << ""
                                                        << "Hello\n--\nAnne";
        QTest::newRow("to an empty signature") << "Hello\n--\nAnne" << QList<int>{2} << ""
                                               << "Hello";
        QTest::newRow("body changed after it") << "Hello\n--\nAnne\nPS" << QList<int>{1} << ""
                                               << "Hello\n--\nAnne\nPS\nBruno";
        QTest::newRow("stored with CR LF") << "Hello\n--\nAnne" << QList<int>{1, 0} << "--\r\nAnne"
                                           << "Hello\n--\nAnne";
        QTest::newRow("empty body") << "" << QList<int>{1} << ""
                                    << "\nBruno";
    }
    void signature() {
        QFETCH(QString, corps);
        QFETCH(QList<int>, lignes);
        QFETCH(QString, sigA);
        QFETCH(QString, attendu);
        if (!sigA.isEmpty()) m_s.comptes[0].SignaturEm = sigA;
        WinMessage& w = ouvrir();
        QCOMPARE(w.TampIndex, 0);
        w.TxtAreaMessage->setPlainText(corps);
        for (int l : lignes) {
            w.PopupMenuCompte->setCurrentIndex(l);
            QCOMPARE(w.TampIndex, l);
        }
        QCOMPARE(w.TxtAreaMessage->toPlainText(), attendu);
        QCOMPARE(platform::takeBeepCount(), 0);
    }

    // The reply action sets TampIndex before it selects the same row: the body, which already ends with
    // that account's signature, is left as it is.
    void ligneEgaleTampIndex() {
        WinMessage& w = ouvrir();
        w.TxtAreaMessage->setPlainText(QStringLiteral("Hi\nBruno"));
        w.TampIndex = 1;
        w.PopupMenuCompte->setCurrentIndex(1);
        QCOMPARE(w.TxtAreaMessage->toPlainText(), QStringLiteral("Hi\nBruno"));
        w.PopupMenuCompte->setCurrentIndex(2);
        QCOMPARE(w.TxtAreaMessage->toPlainText(), QStringLiteral("Hi"));
        QCOMPARE(w.TxtAreaMessage->textCursor().position(), 0);
    }

    // A field that fails the check: one beep, a dialog naming it, the address fields written back
    // normalised, and nothing sent: the window stays as it was, ready.
    void verificationRefusee_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("champs"); // To, Cc, Bcc, subject
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("explication");
        const QString ok = QStringLiteral("bob@example.net");
        const QString mauvais = Localisation::Txt_EmailPasValide();
        QTest::newRow("no To") << "a@example.org" << QStringList{"", "", "", "Re"}
                               << Localisation::Compose(&Localisation::Txt_EmailPasValide,
                                                        {Localisation::StText_Destinat()})
                               << "";
        QTest::newRow("bad Cc") << "a@example.org" << QStringList{ok, "ann@", "", "Re"}
                                << Localisation::Compose(&Localisation::Txt_EmailPasValide,
                                                         {Localisation::StText_DestCc() + "ann@"})
                                << "";
        QTest::newRow("bad Bcc") << "a@example.org" << QStringList{ok, "", "x y", "Re"}
                                 << Localisation::Compose(&Localisation::Txt_EmailPasValide,
                                                          {Localisation::StText_DestBcc() + "x , y"})
                                 << "";
        QTest::newRow("no subject") << "a@example.org" << QStringList{ok, "", "", "  "}
                                    << Localisation::Txt_Pas_EmObjet() << "";
        QTest::newRow("bad sender") << "not-an-address" << QStringList{ok, "", "", "Re"}
                                    << Localisation::Compose(
                                           &Localisation::Txt_EmailPasValide,
                                           {Localisation::StText_Exped() + "not-an-address"})
                                    << "";
        QTest::newRow("To over 300") << "a@example.org" << QStringList{liste(301), "", "", "Re"}
                                     << Localisation::Compose(&Localisation::Txt_EmailPasValide,
                                                              {Localisation::StText_Destinat() + liste(301)})
                                     << Localisation::Txt_ListeTropLongue();
    }
    void verificationRefusee() {
        QFETCH(QString, email);
        QFETCH(QStringList, champs);
        QFETCH(QString, message);
        QFETCH(QString, explication);
        m_s.comptes[0].UserEmail = email;
        WinMessage& w = ouvrir();
        w.show();
        w.EditFieldDestEmail->setText(champs[0]);
        w.EditFieldDestEmCc->setText(champs[1]);
        w.EditFieldDestEmBcc->setText(champs[2]);
        w.EditFieldObjet->setText(champs[3]);
        platform::takeBeepCount();
        // Return in a field presses Send.
        QTest::keyClick(w.EditFieldDestEmail, Qt::Key_Return);
        const QList<platform::Dialogs::Record> r = platform::Dialogs::takeRecords();
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].message.message, message);
        QCOMPARE(r[0].message.explanation, explication);
        QCOMPARE(platform::takeBeepCount(), 1);
        QVERIFY(!w.DrapEnvMail);
        QVERIFY(w.TabDestEmlErr.isEmpty());
        QVERIFY(w.WM_SocketSMTP->messages().isEmpty());
        QVERIFY(!w.WM_SocketSMTP->isSending());
        QCOMPARE(m_s.flux->tentatives(), 0);
        QVERIFY(!w.TimerTimeOut->isActive());
        QVERIFY(w.ProgBarSend->isHidden());
        QVERIFY(w.PushButtonSend->isEnabled());
        QVERIFY(w.EditFieldDestEmail->isEnabled());
        QCOMPARE(w.PushButtonCancel->text(), Localisation::Btn_Annuler());
    }

    // A good check (capitals are valid in addresses) writes the address fields back as lists joined by
    // " , ".
    void normalisation() {
        WinMessage& w = ouvrir();
        w.EditFieldDestEmail->setText(QStringLiteral("Bob <bob@example.net>  Ann.Lee@Example.NET"));
        w.EditFieldDestEmCc->setText(QStringLiteral("cy@example.net,dan@example.net"));
        w.EditFieldObjet->setText(QStringLiteral("Re"));
        QCOMPARE(w.FormatTxtFields(), 0);
        QCOMPARE(w.EditFieldDestEmail->text(), QStringLiteral("bob@example.net , Ann.Lee@Example.NET"));
        QCOMPARE(w.EditFieldDestEmCc->text(), QStringLiteral("cy@example.net , dan@example.net"));
        QVERIFY(platform::Dialogs::takeRecords().isEmpty());
    }
};

QM_TEST_MAIN(TestWinMessageChamps)
#include "tst_winmessagechamps.moc"
