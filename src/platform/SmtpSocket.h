#pragma once
// The SMTP client (RFC 5321, with STARTTLS per RFC 3207 and AUTH PLAIN or LOGIN per RFC 4954) over the
// shared byte stream, so that its protocol can be tested against a scripted server byte for byte.
//
// One send() is one session that delivers every queued message, one command at a time. Events:
// - messageSent for each message the server accepted (every recipient and the data);
// - serverError when the server refuses something; the session goes on with the next message, or ends
//   with QUIT when what was refused concerns the whole session (greeting, EHLO, STARTTLS, AUTH);
// - mailSent when the session is over; the queue is then empty;
// - error when the client gives up: a fault it found, a broken or lost link. The link is dropped and
//   nothing follows; the messages not dealt with stay in the queue.
// Every event is raised from the stream's own signals or from the event loop, never from inside one of
// the client's calls. There is no time limit here: the caller keeps its own, restarted on `progress`.

#include "platform/EmailMessage.h"
#include "platform/Flux.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace qm::platform {

class SmtpSocket : public QObject {
    Q_OBJECT
public:
    // The account's SMTP modes, used when Tls is set.
    static constexpr int ModeStartTls = 0; // plain connection turned TLS before anything else
    static constexpr int ModeTls = 1;      // TLS from the first byte

    // Codes of `error`. The link is dropped before the event.
    static constexpr int ErrReponse = 200;        // a reply that does not parse, or nobody asked for
    static constexpr int ErrTropLong = 201;       // a reply line or a whole reply over its bound
    static constexpr int ErrTlsAbsent = 203;      // TLS asked, the session is not encrypted
    static constexpr int ErrIdentite = 204;       // user name or password holding CR, LF or NUL
    static constexpr int ErrEtat = 205;           // port out of range, empty queue
    static constexpr int ErrStartTlsAbsent = 206; // STARTTLS asked, the server does not offer it
    static constexpr int ErrAuthAbsente = 207;    // authentication asked, no PLAIN or LOGIN offered
    static constexpr int ErrAdresse = 208;        // a message without sender or recipient, or a bad address
    static constexpr int ErrLienPerdu = 209;      // the server closed the link in the middle of the session
    static constexpr int ErrFluxBase = Flux::ErrBase; // + QAbstractSocket::SocketError: the stream failed

    static constexpr qsizetype kLigneMax = 64 * 1024;     // one reply line
    static constexpr qsizetype kReponseMax = 1024 * 1024; // a whole multi-line reply
    static constexpr qsizetype kTexteMax = 4000;          // the server's text given in events

    // The real stream.
    explicit SmtpSocket(QObject* parent = nullptr);
    // Over the given stream, which the client takes over.
    explicit SmtpSocket(Flux* flux, QObject* parent = nullptr);
    ~SmtpSocket() override;

    // Settings, read at send().
    QString Address() const { return m_address; }
    void setAddress(const QString& address) { m_address = address; }
    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    // Off: a plain session, by the user's choice. On: TLS as Mode says, and nothing goes out unencrypted
    // past the greeting (EHLO and STARTTLS apart).
    bool Tls() const { return m_tls; }
    void setTls(bool tls) { m_tls = tls; }
    // Kept for the accounts' records; every stored type means TLS 1.2 or later, verified.
    int ConnectionType() const { return m_connectionType; }
    void setConnectionType(int type) { m_connectionType = type; }
    // ModeStartTls or ModeTls; any other value means ModeTls.
    int Mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode == ModeStartTls ? ModeStartTls : ModeTls; }
    bool Authentication() const { return m_auth; }
    void setAuthentication(bool auth) { m_auth = auth; }
    QString Username() const { return m_username; }
    void setUsername(const QString& username) { m_username = username; }
    QString Password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }
    // Bounds of server replies, lowered by tests.
    void setLimites(qsizetype ligneMax, qsizetype reponseMax);

    // The queue: messages wait here until the session deals with them (sent or refused).
    const QList<EmailMessage>& messages() const { return m_file; }
    void appendMessage(const EmailMessage& message) { m_file.append(message); }
    void clearMessages() { m_file.clear(); }

    // Opens a session and sends every queued message. False, with no event, when a send is already
    // under way. Settings or messages that cannot be sent give `error` before anything is sent.
    bool send();
    // Drops the link without QUIT; no event follows, and none still on its way is delivered.
    void close();
    bool isSending() const { return m_etape != Etape::Ferme; }
    bool isEncrypted() const;

Q_SIGNALS:
    void mailSent();
    void messageSent(const qm::platform::EmailMessage& message);
    // code: the server's reply code; text: its reply as plain text, lines joined by LF; message: the
    // message concerned (the first of the queue for a refusal of the whole session).
    void serverError(int code, const QString& text, const qm::platform::EmailMessage& message);
    void error(int code, const QString& text);
    // Bytes of this session that went out to the link since the last progress.
    void progress(qint64 bytes);

private:
    enum class Etape {
        Ferme,
        Connexion,
        Accueil,
        Ehlo,
        Helo,
        StartTls,
        Poignee, // the STARTTLS handshake
        Ehlo2,
        AuthPlain,
        AuthLogin,
        AuthLoginUser,
        AuthLoginPass,
        MailFrom,
        RcptTo,
        Data,
        Corps, // the data went, its reply awaited
        Rset,
        Quit,
        Fin // QUIT answered, link closing
    };

    void brancher();
    void surConnecte();
    void surChiffre();
    void surLecture();
    void surErreurFlux(int code, const QString& reason);
    void surDeconnecte();
    // Handles one complete reply; False when the client must stop reading (link dropped, or this deleted).
    bool traiterReponse(int code, const QByteArrayList& lignes);
    bool apresEhlo();
    bool authentifier();
    bool commencerMessage();
    void commande(Etape etape, const QByteArray& ligne);
    // A refusal of the whole session: the queue is dropped, then QUIT.
    bool refusSession(int code, const QByteArrayList& lignes);
    // A refusal of the message under way: it leaves the queue, the session goes on with RSET.
    bool refusMessage(int code, const QByteArrayList& lignes, bool rset);
    void quitter();
    void finir();
    // Drops the link and reports a fault; False, for the readers' return.
    bool faute(int code, const QString& text);
    void differer(int code, const QString& text);
    void fermerLien();
    QByteArray donnees(const EmailMessage& message) const;

    Flux* m_flux;
    QString m_address;
    int m_port = 25;
    bool m_tls = false;
    int m_connectionType = 1;
    int m_mode = ModeTls;
    bool m_auth = false;
    QString m_username;
    QString m_password;
    qsizetype m_ligneMax = kLigneMax;
    qsizetype m_reponseMax = kReponseMax;

    QList<EmailMessage> m_file;
    Etape m_etape = Etape::Ferme;
    QSet<QByteArray> m_extensions; // EHLO keywords, upper case
    QSet<QByteArray> m_mecanismes; // AUTH mechanisms offered, upper case
    QStringList m_destinataires;   // of the message under way, next first
    QByteArray m_donnees;          // the data of the message under way, dot-stuffed and ended
    QByteArrayList m_lignes;       // the reply being read
    int m_code = 0;                // its code
    qsizetype m_tailleReponse = 0;
    QByteArray m_tampon;
    qsizetype m_debut = 0; // first unread byte of m_tampon
    qsizetype m_scan = 0;  // m_tampon holds no line end before this
    quint64 m_generation = 0;
};

} // namespace qm::platform
