#pragma once
// Certificates made at test time with openssl, for local TLS servers.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace qm::test {

struct Certificat {
    QSslCertificate cert;
    QSslKey key;
};

// A self-signed EC certificate for host, written into dir; null when openssl failed.
Certificat fabriquerCertificat(const QString& dir, const QString& host);

} // namespace qm::test
