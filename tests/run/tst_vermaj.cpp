// The update request against a local HTTPS server with a certificate made for the test: read only over
// a verified connection; any TLS failure is a failed check, reported as such.
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "run/VerMaJ.h"
#include "support/Certificats.h"
#include "support/TestSupport.h"
#include "util/fncts_state.h"
#include "util/fncts_update.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

using namespace qm;

namespace {

using test::Certificat;

// Answers every GET with body.
class Serveur : public QSslServer {
public:
    // Serves with the given certificate and key; VerifyNone keeps the server from asking the
    // client for a certificate, so only the client's check of the server's certificate decides
    // whether a row reads the file.
    Serveur(const Certificat& c, const QByteArray& body) : m_body(body) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(c.cert);
        tls.setPrivateKey(c.key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(tls);
        // QSslServer queues a connection only once its handshake has finished, so a client that
        // rejects the certificate never reaches this loop and requests stays at 0; the loop drains
        // every socket queued at that moment.
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto* s = qobject_cast<QSslSocket*>(nextPendingConnection())) {
                connect(s, &QSslSocket::readyRead, s, [this, s] {
                    // The request is gathered across reads in one buffer for the whole server, and
                    // is answered once the blank line ending its headers has arrived.
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n")) return;
                    ++requests;
                    // Content-Length with Connection: close gives the client the whole body and
                    // the end of the exchange; disconnectFromHost waits until the queued answer is
                    // written before closing.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: "
                             "close\r\nContent-Length: " +
                             QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    s->disconnectFromHost();
                });
                connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // Complete requests seen: 1 after a verified read, 0 after any TLS failure.
    int requests = 0;

private:
    QByteArray m_body;
    QByteArray m_request;
};

// The third line is "v." followed by version, the part the silent-check rows vary.
QByteArray fichier(const QString& version) {
    return "Release Notes for Quillmoat\nhttps://www.quillmoat.net/quillmoat.html\nv." + version.toUtf8() +
           "\n-- Faster fetch -- Fewer beeps\n";
}

// Sends the request and waits for its hand-over.
bool envoyer(const QUrl& url) {
    // The manager lives only for this call; qWaitFor keeps the event loop turning until the
    // hand-over callback sets done, and false means it did not come within 20 s.
    QNetworkAccessManager manager;
    bool done = false;
    run::EnvoyerVerMaJ(manager, url, 10, [&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 20000);
}

// Runs the menu check against "3.2.3", with one string per dialog label, so a record's message
// tells which outcome was shown.
bool verifier() {
    return Fncts::VrfVerMaJ("3.2.3", "A jour", "Nouvelle", "Impossible", "Ok", "Historique", "Site Web",
                            "Fermer");
}

} // namespace

class TestVerMaJ : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made once per run into m_dir: one for localhost, the host of every URL here, and one for
    // another name, which must fail the host check even when trusted.
    Certificat m_local;
    Certificat m_autre;

private Q_SLOTS:
    void initTestCase() {
        if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
        m_local = test::fabriquerCertificat(m_dir.path(), QStringLiteral("localhost"));
        m_autre = test::fabriquerCertificat(m_dir.path(), QStringLiteral("other.example"));
        QVERIFY(!m_local.cert.isNull() && !m_local.key.isNull());
        QVERIFY(!m_autre.cert.isNull());
    }

    // Clears what a previous test left: dialog records and queued answers, beeps, the update text
    // and the trusted authorities, so a certificate trusted by one row is not trusted by the next.
    void init() {
        platform::Dialogs::takeRecords();
        platform::Dialogs::clearQueue();
        platform::takeBeepCount();
        Fncts::DrapMenu = true;
        Fncts::AlertVerAjour = true;
        Fncts::TexteVerMaJ.clear();
        run::AutoritesPourTests({});
    }

    void cleanupTestCase() { run::AutoritesPourTests({}); }

    // A file is read only when the certificate is both trusted and made for the host asked for;
    // missing either gives the failure path.
    void onlyAVerifiedServerIsRead_data() {
        QTest::addColumn<bool>("autreHote");
        QTest::addColumn<bool>("confiance");
        QTest::addColumn<bool>("lu");
        QTest::newRow("trusted certificate") << false << true << true;
        QTest::newRow("untrusted certificate") << false << false << false;
        QTest::newRow("trusted, for another host") << true << true << false;
    }
    void onlyAVerifiedServerIsRead() {
        QFETCH(bool, autreHote);
        QFETCH(bool, confiance);
        QFETCH(bool, lu);
        const Certificat& c = autreHote ? m_autre : m_local;
        if (confiance) run::AutoritesPourTests({c.cert});
        Serveur serveur(c, fichier("3.2.3"));
        QVERIFY(serveur.listen(QHostAddress::LocalHost));
        const QUrl url(
            QStringLiteral("https://localhost:%1/prg/Zelvo/Quillmoat_V.txt").arg(serveur.serverPort()));
        QVERIFY(envoyer(url));
        if (lu) {
            // A read leaves the URL, a line end, then the body exactly as served.
            QCOMPARE(Fncts::TexteVerMaJ, url.toString() + "\n" + QString::fromUtf8(fichier("3.2.3")));
            QCOMPARE(serveur.requests, 1);
        } else {
            // A failure notice: no line end, so the check reads it as one; nothing was asked of the server.
            QVERIFY(!Fncts::TexteVerMaJ.contains(QLatin1Char('\n')));
            QVERIFY(Fncts::TexteVerMaJ.startsWith(QStringLiteral("6 ")));
            QCOMPARE(serveur.requests, 0);
        }
        // From the menu every outcome is told.
        QVERIFY(!verifier());
        const auto records = platform::Dialogs::takeRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().message.message,
                 lu ? QStringLiteral("A jour") : QStringLiteral("Impossible"));
        if (!lu) QVERIFY(records.first().message.explanation.startsWith(QStringLiteral("Server Error 6 ")));
    }

    // Versions compare part by part as numbers: "3.10" is newer than "3.2.3" because 10 > 2,
    // though it sorts lower as text, and "3.1.12" is older though its text is longer.
    void silentCheckAnnouncesOnlyANewerVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("annonce");
        QTest::newRow("newer") << "3.10" << true;
        QTest::newRow("same") << "3.2.3" << false;
        QTest::newRow("older") << "3.2.2" << false;
        QTest::newRow("older, longer text") << "3.1.12" << false;
    }
    void silentCheckAnnouncesOnlyANewerVersion() {
        QFETCH(QString, version);
        QFETCH(bool, annonce);
        run::AutoritesPourTests({m_local.cert});
        Serveur serveur(m_local, fichier(version));
        QVERIFY(serveur.listen(QHostAddress::LocalHost));
        // With the alert off the check is silent: only a newer version leaves a dialog and one
        // beep.
        Fncts::AlertVerAjour = false;
        QVERIFY(envoyer(QUrl(
            QStringLiteral("https://localhost:%1/prg/Zelvo/Quillmoat_V.txt").arg(serveur.serverPort()))));
        QVERIFY(!verifier());
        const auto records = platform::Dialogs::takeRecords();
        QCOMPARE(records.size(), annonce ? 1 : 0);
        if (annonce) QCOMPARE(records.first().message.message, QStringLiteral("Nouvelle"));
        QCOMPARE(platform::takeBeepCount(), annonce ? 1 : 0);
    }

    // An http URL gets a failure notice with no line end; since nothing here takes pending
    // connections, any connection made to the plain server would still be pending.
    void plainHttpIsNeverAsked() {
        QTcpServer serveur;
        QVERIFY(serveur.listen(QHostAddress::LocalHost));
        QVERIFY(envoyer(
            QUrl(QStringLiteral("http://localhost:%1/prg/Zelvo/Quillmoat_V.txt").arg(serveur.serverPort()))));
        QVERIFY(!Fncts::TexteVerMaJ.contains(QLatin1Char('\n')));
        QVERIFY(!serveur.hasPendingConnections());
    }
};

QM_TEST_MAIN(TestVerMaJ)
#include "tst_vermaj.moc"
