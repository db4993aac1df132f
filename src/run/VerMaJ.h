#pragma once
// The update request: one GET of the version file over verified TLS, its answer or its failure turned
// into the notice the update check reads (Fncts::TexteVerMaJ), then handed over through a callback.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qm::run {

// The notice of an answer: the address, a line end, the content as UTF-8.
QString NoticeReponse(const QUrl& address, const QByteArray& content);
// The notice of a failure: number, blank, message, with no line end left (that is how the check tells
// a failure from an answer).
QString NoticeErreur(int number, const QString& message);

// Sends the request; when it has ended (answer, failure, time-out, TLS error alike) the notice is in
// Fncts::TexteVerMaJ and done() runs. The server's certificate and host name are verified; an address
// that is not https is refused at once as a failure.
QNetworkReply* EnvoyerVerMaJ(QNetworkAccessManager& manager, const QUrl& address, int timeoutSeconds,
                             std::function<void()> done);

// Tests only: authorities trusted besides the system's, for a local server.
void AutoritesPourTests(const QList<QSslCertificate>& certificates);

} // namespace qm::run
