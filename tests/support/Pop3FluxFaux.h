#pragma once
// A POP3 server scripted byte for byte: the test opens the link, feeds the server's bytes, reads exactly
// what the client wrote, drops the link or stays silent. Every signal is raised from the test's own
// call, so a script runs without an event loop.

#include "platform/Pop3Socket.h"

#include <QByteArrayList>

namespace qm::test {

class Pop3FluxFaux : public platform::Pop3Flux {
    Q_OBJECT
public:
    using Pop3Flux::Pop3Flux;

    // Client side.
    void connectToHost(const QString& host, quint16 port, bool tls) override;
    void write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    bool isEncrypted() const override { return m_chiffre; }
    void disconnectFromHost() override;
    void abort() override;

    // Server side.
    // The link comes up, encrypted or not (a TLS attempt may be made to come up plain).
    void accepter(bool chiffre);
    void envoyer(const QByteArray& octets);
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
    QByteArray m_recu;  // server bytes not read yet
    QByteArray m_ecrit; // client bytes not looked at yet
};

} // namespace qm::test
