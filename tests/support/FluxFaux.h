#pragma once
// A mail server scripted byte for byte: the test opens the link, feeds the server's bytes, reads exactly
// what the client wrote, completes or fails a STARTTLS handshake, drops the link or stays silent. Every
// signal is raised from the test's own call, so a script runs without an event loop.

#include "platform/Flux.h"

#include <QByteArrayList>

namespace qm::test {

class FluxFaux : public platform::Flux {
    Q_OBJECT
public:
    using Flux::Flux;

    // Client side.
    void connectToHost(const QString& host, quint16 port, bool tls) override;
    void startTls() override;
    void write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    bool isEncrypted() const override { return m_chiffre; }
    QString localAddress() const override { return m_ouvert ? m_adresseLocale : QString(); }
    void disconnectFromHost() override;
    void abort() override;

    // Server side.
    // The link comes up, encrypted or not (a TLS attempt may be made to come up plain).
    void accepter(bool chiffre);
    void envoyer(const QByteArray& octets);
    // The STARTTLS handshake the client asked for succeeds: the link is encrypted from here on.
    void chiffrer();
    // The bytes the client wrote went out: bytesWritten for all of them since the last call.
    void ecouler();
    void setAdresseLocale(const QString& adresse) { m_adresseLocale = adresse; }
    void echouer(int code, const QString& raison);
    // The peer drops the link.
    void couper();
    // What the client wrote since the last call, as it went out.
    QByteArray ecrit();
    // The same, cut into lines at CR LF; a trailing piece without CR LF stays as is.
    QByteArrayList lignes();

    // The client's attempts and closings.
    QString hote() const { return m_hote; }
    quint16 port() const { return m_port; }
    bool tlsDemande() const { return m_tls; }
    int startTlsDemandes() const { return m_startTls; }
    int tentatives() const { return m_tentatives; }
    int abandons() const { return m_abandons; }
    int fermetures() const { return m_fermetures; }
    bool ouvert() const { return m_ouvert; }

private:
    QString m_hote;
    quint16 m_port = 0;
    bool m_tls = false;
    bool m_chiffre = false;
    bool m_ouvert = false;  // link up
    bool m_enCours = false; // attempt made, link not up yet
    int m_tentatives = 0;
    int m_abandons = 0;
    int m_fermetures = 0;
    int m_startTls = 0;
    bool m_poignee = false; // STARTTLS asked, handshake not done
    qint64 m_nonEcoules = 0;
    QString m_adresseLocale = QStringLiteral("192.0.2.7");
    QByteArray m_recu;  // server bytes not read yet
    QByteArray m_ecrit; // client bytes not looked at yet
};

} // namespace qm::test
