// The composer's send work without its window: the field check and the lists it writes back, the type of
// an attachment, the message a send builds and the client it sets up.
#include "composer/Envoi.h"
#include "platform/SmtpSocket.h"
#include "store/AccountRecord.h"
#include "texts/Localisation.h"
#include "util/fncts_email.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qm::composer;

namespace {

// Two addresses in UserEmail, the first with capitals, so the tests can see that only the first
// one is taken as the sender and that its letter case is kept.
AccountRecord compte() {
    AccountRecord a;
    a.UserCpte = QStringLiteral("Travail");
    a.UserEmail = QStringLiteral("Moi@Travail.example alias@travail.example");
    a.ServerSMTP = QStringLiteral("smtp.travail.example");
    a.PortOut = 587;
    a.SecureSLout = true;
    // socketFromTheAccount expects this value back unchanged from ConnectionType().
    a.SSLTypeOut = 5;
    // socketFromTheAccount expects ModeSMTP 0 to give SmtpSocket::ModeStartTls.
    a.ModeSMTP = 0;
    a.AuthentifOut = true;
    a.UserNameOut = QStringLiteral("moi");
    a.UserPassOut = QStringLiteral("Pw-9ü");
    return a;
}

// Cc and Bcc default to empty and the subject to a valid one, so each row only states the fields
// it exercises.
Champs champs(const QString& a, const QString& cc = {}, const QString& cci = {},
              const QString& objet = QStringLiteral("Re: bonjour")) {
    // The sender here is a single lowercase address, so it never causes a fault unless a test
    // replaces it.
    return Champs{QStringLiteral("moi@travail.example"), a, cc, cci, objet};
}

// Keeps only the address of each entry, in order, so list comparisons ignore anything else an
// EmailAddress holds.
QStringList adresses(const QList<platform::EmailAddress>& l) {
    QStringList out;
    for (const auto& a : l)
        out << a.address;
    return out;
}

} // namespace

// Declared before the tables use them: an optimised build refuses a declaration after the first use.
Q_DECLARE_METATYPE(qm::composer::Champ)
Q_DECLARE_METATYPE(qm::composer::Champs)

class TstEnvoi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Which field fails first, and what each address field becomes.
    void verification_data() {
        // The failing field is stored and compared as an int, so rows and results compare by the
        // enum's value.
        QTest::addColumn<Champs>("entree");
        QTest::addColumn<int>("fautif");
        QTest::addColumn<QString>("aNormalise");
        QTest::addColumn<QString>("ccNormalise");

        QTest::newRow("one address") << champs("bob@example.net") << int(Champ::Aucun) << "bob@example.net"
                                     << "";
        QTest::newRow("capitals are valid")
            << champs("Jean.Dupont@Exemple.FR") << int(Champ::Aucun) << "Jean.Dupont@Exemple.FR"
            << "";
        QTest::newRow("labels out, blanks made commas")
            << champs("Bob <bob@example.net>  ann@example.org", "\"Dupont, Jean\" <jd@example.fr>")
            << int(Champ::Aucun) << "bob@example.net , ann@example.org"
            << "jd@example.fr";
        // Leading, trailing and doubled commas, with their blanks, leave no empty entry between
        // the two addresses.
        QTest::newRow("stray separators") << champs(" , bob@example.net ,, ann@example.org , ")
                                          << int(Champ::Aucun) << "bob@example.net , ann@example.org"
                                          << "";
        // A tab and a line end separate addresses just as a blank does.
        QTest::newRow("tab and line end") << champs("bob@example.net\t\nann@example.org") << int(Champ::Aucun)
                                          << "bob@example.net , ann@example.org"
                                          << "";
        QTest::newRow("empty To") << champs("") << int(Champ::A) << ""
                                  << "";
        // A domain with no dot is refused here, and the text is still returned as typed.
        QTest::newRow("bad To") << champs("bob@example") << int(Champ::A) << "bob@example"
                                << "";
        // The failing Cc comes back normalised too, so the fault message can quote it.
        QTest::newRow("bad Cc after a good To")
            << champs("bob@example.net", "jean@@x.fr") << int(Champ::Cc) << "bob@example.net"
            << "jean@@x.fr";
        QTest::newRow("bad Bcc") << champs("bob@example.net", "", "pas une adresse") << int(Champ::Cci)
                                 << "bob@example.net"
                                 << "";
        // Both fields are invalid, yet To is reported. Cc is still normalised, which shows that
        // every list is rewritten whatever fails.
        QTest::newRow("To checked before Cc") << champs("x", "y") << int(Champ::A) << "x"
                                              << "y";
        QTest::newRow("empty subject")
            << champs("bob@example.net", {}, {}, "") << int(Champ::Objet) << "bob@example.net"
            << "";
        // A subject made only of blanks fails like an empty one. The subject is checked after all
        // address fields pass.
        QTest::newRow("blank subject")
            << champs("bob@example.net", {}, {}, "   ") << int(Champ::Objet) << "bob@example.net"
            << "";
    }
    void verification() {
        QFETCH(Champs, entree);
        QFETCH(int, fautif);
        // VerifierChamps returns the first failing field and the rewritten lists together, so the
        // window can put the lists back even on failure.
        const Verification v = VerifierChamps(entree);
        QCOMPARE(int(v.fautif), fautif);
        QTEST(v.normalises.a, "aNormalise");
        QTEST(v.normalises.cc, "ccNormalise");
        // None of these rows comes near the length limit, so tropLong stays false for each of
        // them.
        QVERIFY(!v.tropLong);
    }

    // The sender is one address: an account's second address never goes along with it.
    void sender() {
        Champs c = champs("bob@example.net");
        c.expediteur = QStringLiteral("moi@travail.example alias@travail.example");
        // A sender field holding two addresses fails as Expediteur, even though every recipient is
        // valid.
        QCOMPARE(VerifierChamps(c).fautif, Champ::Expediteur);
        // AdresseExpediteur picks the first address of UserEmail with its capitals as stored.
        QCOMPARE(AdresseExpediteur(compte()), QStringLiteral("Moi@Travail.example"));
        c.expediteur = AdresseExpediteur(compte());
        QVERIFY(VerifierChamps(c).ok());
        AccountRecord vide = compte();
        vide.UserEmail = QStringLiteral("   ");
        // A UserEmail of blanks only gives a sender that fails the check.
        c.expediteur = AdresseExpediteur(vide);
        QCOMPARE(VerifierChamps(c).fautif, Champ::Expediteur);
    }

    // A list over 300 characters is refused whole, never cut: cutting "…@example.com" can leave another
    // valid address ("…@example.c").
    void tooLongIsRefusedNotCut() {
        // Valid addresses up to exactly 300 characters, the last one's local part filling the rest.
        QString liste;
        while (liste.size() < kAdressesMax - 60)
            liste += QStringLiteral("u%1@example.com, ").arg(liste.size(), 3, 10, QLatin1Char('0'));
        // 300 − 252 − 12 = 36 x's, followed by the 12 characters of "@example.com", give exactly
        // 300.
        liste += QString(kAdressesMax - liste.size() - 12, QLatin1Char('x')) + QStringLiteral("@example.com");
        QCOMPARE(liste.size(), kAdressesMax);
        QVERIFY(VerifierChamps(champs("ann@example.org", liste)).ok());
        // One more character makes 301, one over the limit. Taking the first 300 would drop the
        // final "m".
        liste.insert(0, QLatin1Char('y'));
        // Cut back to 300, this would still be a valid list, to "...@example.co".
        QVERIFY(Fncts::ValidEmails(liste.left(kAdressesMax)));
        // Cc is refused and marked tropLong rather than cut down to a still-valid list.
        const Verification v = VerifierChamps(champs("ann@example.org", liste));
        QCOMPARE(v.fautif, Champ::Cc);
        QVERIFY(v.tropLong);
        // The rewritten Cc keeps its whole last address, so nothing was truncated.
        QVERIFY(v.normalises.cc.endsWith(QLatin1String("@example.com")));
        QCOMPARE(ExplicationFaute(v), Localisation::Txt_ListeTropLongue());
        // The same limit applies to the To field.
        QVERIFY(VerifierChamps(champs(liste)).tropLong);
    }

    // The dialog names the field by its label followed by its text.
    void faultMessages() {
        QCOMPARE(MessageFaute(VerifierChamps(champs("bob@example.net", "jean@@x.fr"))),
                 QStringLiteral("L'adresse email “Cc : jean@@x.fr” n'est pas valide."));
        // The message quotes the rewritten text: "x y" appears as "x , y".
        QCOMPARE(MessageFaute(VerifierChamps(champs("x y"))),
                 QStringLiteral("L'adresse email “À : x , y” n'est pas valide."));
        QCOMPARE(MessageFaute(VerifierChamps(champs("bob@example.net", {}, {}, ""))),
                 QStringLiteral("Il n'y a pas d'objet."));
        // With no failing field, the message is empty.
        QCOMPARE(MessageFaute(VerifierChamps(champs("bob@example.net"))), QString());
        // An ordinary invalid address gets no extra explanation; only the too-long case produced
        // one above.
        QCOMPARE(ExplicationFaute(VerifierChamps(champs("x"))), QString());
    }

    // Never an empty type: what the database does not know goes as application/octet-stream.
    void mimeTypes_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QString>("type");
        QTest::newRow("pdf") << "devis.pdf" << QByteArray("%PDF-1.4\n") << "application/pdf";
        // An upper-case extension still gives the same type.
        QTest::newRow("png by name") << "photo.PNG" << QByteArray("\x89PNG\r\n\x1a\n", 8) << "image/png";
        QTest::newRow("plain text") << "notes.txt" << QByteArray("bonjour\n") << "text/plain";
        QTest::newRow("unknown extension")
            << "donnees.qmzz" << QByteArray("\x01\x02\x03\x00", 4) << "application/octet-stream";
        // Neither a known extension nor recognisable content: the fallback type, never an empty
        // string.
        QTest::newRow("no extension, binary")
            << "blob" << QByteArray("\x00\xff\x10\x80", 4) << "application/octet-stream";
    }
    void mimeTypes() {
        QFETCH(QString, nom);
        QFETCH(QByteArray, contenu);
        // The folder and its file are removed when dir leaves scope, after RetTypeMimePJ has read
        // the file.
        QTemporaryDir dir;
        const QString chemin = dir.filePath(nom);
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenu);
        f.close();
        QTEST(RetTypeMimePJ(chemin), "type");
    }

    // Copy to me: the sender goes to Cc only when no field holds it yet, whatever its letter case.
    void copyToMe_data() {
        QTest::addColumn<bool>("copieMoi");
        QTest::addColumn<Champs>("entree");
        QTest::addColumn<QStringList>("cc");
        QTest::newRow("off") << false << champs("bob@example.net") << QStringList();
        // The copy uses the account's first address in its stored case, not the lowercase sender
        // field.
        QTest::newRow("on") << true << champs("bob@example.net") << QStringList{"Moi@Travail.example"};
        // The sender is appended after the Cc already typed.
        QTest::newRow("on, after the Cc") << true << champs("bob@example.net", "ann@example.org")
                                          << QStringList{"ann@example.org", "Moi@Travail.example"};
        QTest::newRow("already in To")
            << true << champs("bob@example.net , moi@travail.example") << QStringList();
        // A match in Bcc, differing only in letter case, is enough to add nothing.
        QTest::newRow("already in Bcc")
            << true << champs("bob@example.net", {}, "MOI@travail.example") << QStringList();
    }
    void copyToMe() {
        QFETCH(bool, copieMoi);
        QFETCH(Champs, entree);
        const Verification v = VerifierChamps(entree);
        QVERIFY(v.ok());
        // Empty body and no attachments: only the Cc list is of interest here.
        const platform::EmailMessage m = ConstruireMessage(compte(), v.normalises, QString(), {}, copieMoi);
        QTEST(adresses(m.ccAddresses()), "cc");
    }

    // The message: the account's first address as sender, every recipient in the envelope, the blind
    // copies in no header, the attachment byte for byte with its type.
    void message() {
        QTemporaryDir dir;
        QByteArray octets;
        // Every byte value from 0 to 255, so the round trip through encoding and parsing covers
        // all of them.
        for (int i = 0; i < 256; ++i)
            octets.append(char(i));
        const QString piece = dir.filePath(QStringLiteral("données.bin"));
        QFile f(piece);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(octets);
        f.close();
        // This path is never written, so ConstruireMessage cannot read it.
        const QString absent = dir.filePath(QStringLiteral("parti.pdf"));

        const Verification v = VerifierChamps(
            champs("Bob <bob@example.net>", "ann@example.org", "cache@example.com, cache2@example.com"));
        QVERIFY(v.ok());
        QStringList illisibles;
        const platform::EmailMessage m =
            ConstruireMessage(compte(), v.normalises, QStringLiteral("Bonjour\n\n--\nMoi"), {piece, absent},
                              false, &illisibles);
        // The unreadable attachment is reported by its file name alone, and the message is still
        // built without it.
        QCOMPARE(illisibles, QStringList{"parti.pdf"});
        QCOMPARE(m.envelopeSender(), QStringLiteral("Moi@Travail.example"));
        // The envelope lists To, then Cc, then Bcc, with the label of "Bob <…>" gone.
        QCOMPARE(m.envelopeRecipients(), (QStringList{"bob@example.net", "ann@example.org",
                                                      "cache@example.com", "cache2@example.com"}));
        const QByteArray data = m.toSmtpData();
        // Bcc addresses reach only the envelope, never the data sent.
        QVERIFY(!data.contains("cache@example.com"));
        QVERIFY(!data.toLower().contains("\r\nbcc:"));
        const platform::EmailMessage relu = platform::EmailMessage::parse(data);
        QCOMPARE(relu.Attachments().size(), 1);
        QCOMPARE(relu.Attachments()[0].data, octets);
        // A ".bin" file goes with the fallback type, and its non-ASCII name survives the round
        // trip below.
        QCOMPARE(relu.Attachments()[0].mimeType, QStringLiteral("application/octet-stream"));
        QCOMPARE(relu.Attachments()[0].Name, QStringLiteral("données.bin"));
        QCOMPARE(relu.subjectDecoded(), QStringLiteral("Re: bonjour"));
        QVERIFY(relu.BodyPlainText().startsWith(QLatin1String("Bonjour")));
        // The key a refusal or an acceptance is matched by.
        QCOMPARE(CleMessage(m), QStringLiteral("bob@example.net\tann@example.org\tcache@example.com, "
                                               "cache2@example.com"));
        // The re-read message carries no Bcc in its data, so only the To and Cc parts of the key
        // are compared.
        QCOMPARE(CleMessage(relu).section(QLatin1Char('\t'), 0, 1),
                 CleMessage(m).section(QLatin1Char('\t'), 0, 1));
    }

    void socketFromTheAccount() {
        platform::SmtpSocket s;
        // ConfigurerSocket copies the account's outgoing server settings onto the socket, checked
        // one by one below.
        ConfigurerSocket(s, compte());
        QCOMPARE(s.Address(), QStringLiteral("smtp.travail.example"));
        QCOMPARE(s.Port(), 587);
        QVERIFY(s.Tls());
        QCOMPARE(s.ConnectionType(), 5);
        QCOMPARE(s.Mode(), platform::SmtpSocket::ModeStartTls);
        QVERIFY(s.Authentication());
        QCOMPARE(s.Username(), QStringLiteral("moi"));
        QCOMPARE(s.Password(), QStringLiteral("Pw-9ü"));
    }
};

// Runs without a GUI application, since nothing here opens a window.
QTEST_GUILESS_MAIN(TstEnvoi)
#include "tst_envoi.moc"
