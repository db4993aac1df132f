/*
 * Sends the update check's GET and writes the outcome into Fncts::TexteVerMaJ before calling done.
 * A non-https address gets a failure notice and done queued on the event loop. Otherwise the
 * reply's finished signal writes the answer or failure notice. Certificates from
 * AutoritesPourTests join the default authorities on every later request.
 */
#include "run/VerMaJ.h"

#include "util/fncts_state.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace qm::run {
namespace {

QList<QSslCertificate>& autoritesTests() {
    static QList<QSslCertificate> certificates;
    return certificates;
}

} // namespace

QString NoticeReponse(const QUrl& address, const QByteArray& content) {
    return address.toString() + QLatin1Char('\n') + QString::fromUtf8(content);
}

QString NoticeErreur(int number, const QString& message) {
    QString text = QString::number(number) + QLatin1Char(' ') + message;
    // Error code 3 with "Host\nnot found" gives "3 Hostnot found", one line.
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return text;
}

QNetworkReply* EnvoyerVerMaJ(QNetworkAccessManager& manager, const QUrl& address, int timeoutSeconds,
                             std::function<void()> done) {
    if (address.scheme() != QLatin1String("https")) {
        // Handed over later, as a network failure would be.
        Fncts::TexteVerMaJ =
            NoticeErreur(int(QNetworkReply::ProtocolUnknownError), QStringLiteral("Not an https address"));
        // With the manager as context, done runs after this returns, and not at all if the manager
        // is destroyed first.
        QTimer::singleShot(0, &manager, std::move(done));
        return nullptr;
    }
    QNetworkRequest request(address);
    // Seconds become milliseconds: 10 gives a 10000 ms limit without data.
    request.setTransferTimeout(timeoutSeconds * 1000);
    // Redirects may not leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (!autoritesTests().isEmpty()) tls.addCaCertificates(autoritesTests());
    request.setSslConfiguration(tls);
    QNetworkReply* reply = manager.get(request);
    // A certificate that fails verification ends the request with an error: nothing here ignores it.
    QObject::connect(reply, &QNetworkReply::finished, &manager, [reply, address, done = std::move(done)] {
        // Deleted later, not now: the slot still reads the reply below.
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError)
            Fncts::TexteVerMaJ = NoticeReponse(address, reply->readAll());
        else
            Fncts::TexteVerMaJ = NoticeErreur(int(reply->error()), reply->errorString());
        done();
    });
    return reply;
}

void AutoritesPourTests(const QList<QSslCertificate>& certificates) {
    autoritesTests() = certificates;
}

} // namespace qm::run
