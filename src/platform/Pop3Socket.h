#pragma once
// The POP3 client (RFC 1939) over an abstract byte stream, so that its protocol can be tested against a
// scripted server byte for byte, and the real stream is QSslSocket.
//
// Every event is raised from the stream's own signals or from the event loop, never from inside one of
// the client's calls: a worker that issues a command and then pauses always finds the answer after its
// pause.

#include "platform/Calcul.h"
#include "platform/Flux.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace qm::platform {

// The POP3 client's stream is the shared one; these names keep its users as they were.
using Pop3Flux = Flux;
using Pop3FluxSsl = FluxSsl;

class Pop3Socket : public QObject {
    Q_OBJECT
public:
    // Codes of ServerError. A -ERR answer carries the command that failed.
    static constexpr int ErrAutre = 0; // STAT, UIDL, LIST, QUIT
    static constexpr int ErrPass = 1;  // PASS or APOP
    static constexpr int ErrUser = 2;
    static constexpr int ErrDele = 3;
    static constexpr int ErrTop = 5;
    static constexpr int ErrAccueil = 6; // the server greeted with -ERR: no session
    // Faults found by the client; except ErrEtat and the unreadable lists, the link is dropped before the
    // event.
    static constexpr int ErrReponse = 200;   // neither +OK nor -ERR, or an answer that does not parse
    static constexpr int ErrTropLong = 201;  // a line or a TOP answer over its bound
    static constexpr int ErrApop = 202;      // APOP asked, the greeting has no usable time stamp
    static constexpr int ErrTlsAbsent = 203; // TLS asked, the session is not encrypted
    static constexpr int ErrIdentite = 204;  // user name or password holding a line end or NUL
    static constexpr int ErrEtat = 205;      // a command with no open session, or port out of range
    static constexpr int ErrSansMdp = 206;   // no password to log in with: nothing was sent
    // The id list (UIDL) cannot be read; the session goes on, as after a refusal.
    static constexpr int ErrIdsIllisibles = 207;
    // The size list (LIST), or a message's own size (LIST n), cannot be read; the session goes on
    // without them.
    static constexpr int ErrTaillesIllisibles = 208;
    static constexpr int ErrFluxBase = Flux::ErrBase; // + QAbstractSocket::SocketError: the stream failed

    static constexpr qsizetype kLigneMax = 64 * 1024;          // a status line
    static constexpr qsizetype kReponseMax = 16 * 1024 * 1024; // a whole multi-line answer
    // An id: RFC 1939 says at most 70 characters, and servers write longer ones.
    static constexpr qsizetype kIdMax = 512;

    // The real stream.
    explicit Pop3Socket(QObject* parent = nullptr);
    // Over the given stream, which the client takes over.
    explicit Pop3Socket(Pop3Flux* flux, QObject* parent = nullptr);
    ~Pop3Socket() override;

    // Settings, read at Connect.
    QString Address() const { return m_address; }
    void setAddress(const QString& address) { m_address = address; }
    int Port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    QString Username() const { return m_username; }
    void setUsername(const QString& username) { m_username = username; }
    QString Password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }
    bool Apop() const { return m_apop; }
    void setApop(bool apop) { m_apop = apop; }
    bool Tls() const { return m_tls; }
    void setTls(bool tls) { m_tls = tls; }
    // Kept for the accounts' records; every stored type means TLS 1.2 or later, verified.
    int ConnectionType() const { return m_connectionType; }
    void setConnectionType(int type) { m_connectionType = type; }
    // Bounds of server lines, lowered by tests.
    void setLimites(qsizetype ligneMax, qsizetype reponseMax);

    // Opens the link (TLS first when asked), reads the greeting and logs in: ConnectionEstablished once
    // the greeting's +OK is read, then LoginSuccessful or ServerError. Until the greeting nothing is
    // raised, so a server that accepts and never greets is one that does not answer. A link still open
    // or opening is dropped first, without QUIT.
    void Connect();
    // Commands, sent one at a time in the order asked once the login is done; each is answered by its
    // event or by ServerError.
    void CountMessages();                 // STAT: MessageCount
    void RetrieveLines(int n, int lines); // TOP: TopLinesRetrieved
    void Uidl(int n);                     // UIDL n: UidlReceived
    void UidlAll();                       // UIDL: UidlListReceived
    void List(int n);                     // LIST n: SizeReceived
    void ListAll();                       // LIST: SizeListReceived
    void DeleteMessage(int n);            // DELE: MessageDeleted
    // QUIT after the commands already asked, then closes: Disconnected. Nothing when no link is open.
    void Disconnect();
    // Drops the link without QUIT; no event follows, and none still on its way is delivered.
    void Close();
    // The link is up, greeted or not.
    bool IsConnected() const;
    bool IsEncrypted() const;
    // The server answered +OK to this session's QUIT: the deletions it acknowledged are done (a link
    // lost before that deletes nothing).
    bool QuitAccepte() const { return m_quitAccepte; }
    // What this session's QUIT became. Only a QUIT never sent tells for sure that nothing was deleted, and
    // only a +OK that everything acknowledged was: a QUIT sent but unanswered (link lost, or dropped by
    // us) or refused leaves the deletions unknown.
    enum class IssueQuit { NonEnvoye, Acceptee, Refusee, SansReponse };
    IssueQuit issueQuit() const;

Q_SIGNALS:
    // The server greeted with +OK: the session is open.
    void ConnectionEstablished();
    void LoginSuccessful();
    void MessageCount(int count);
    // The answer as received: header and first lines, dot-stuffing undone, each line ending in CR LF.
    void TopLinesRetrieved(int n, const QByteArray& text);
    void UidlReceived(int n, const QString& uid);
    void UidlListReceived(const QMap<int, QString>& uids);
    // A message's size in bytes as the server counts it (LIST), for the number asked.
    void SizeReceived(int n, qint64 size);
    void SizeListReceived(const QMap<int, qint64>& sizes);
    void MessageDeleted(int n);
    void ServerError(int code, const QString& text);
    // The link was closed (after QUIT) or lost.
    void Disconnected();
    // Bytes came from the server, whole lines or not: the session's sign of life for its watchdog.
    void DonneesRecues();

private:
    enum class Etat { Ferme, Connexion, Accueil, Session, Quitte }; // Quitte: QUIT answered, link closing
    enum class Cmd { User, Pass, Apop, Stat, Top, Uidl, UidlAll, List, ListAll, Dele, Quit };
    struct Commande {
        Cmd cmd;
        QByteArray ligne;
        int n = 0;
    };

    void brancher();
    void surConnecte();
    void surLecture();
    void surErreurFlux(int code, const QString& reason);
    void surDeconnecte();
    // Handles one line; False when the client must stop reading (link dropped, or this deleted).
    bool traiterLigne(const QByteArray& ligne);
    bool traiterAccueil(const QByteArray& ligne);
    bool traiterReponse(const QByteArray& ligne);
    bool traiterCorps(const QByteArray& ligne);
    // Reads the whole lines of m_tampon from m_debut; false when the client must stop reading.
    bool lireLignes();
    // A line of a multi-line answer, as it lies in octets (taille bytes from debut, its line end left out;
    // crlf: CR LF follows it there), dot-stuffing undone.
    bool ajouterAuCorps(const QByteArray& octets, qsizetype debut, qsizetype taille, bool crlf);
    // The line begun in earlier reads, ended by the LF at lf in these bytes, added to the answer as
    // ajouterAuCorps adds one.
    bool finirLigneDebutee(const QByteArray& recu, qsizetype lf);
    // Bytes of the answer, joined to the piece before when they follow it where they lie.
    void ajouterMorceau(const QByteArray& octets, qsizetype debut, qsizetype taille);
    // The answer made whole, its pieces let go.
    QByteArray joindreCorps();
    // A TOP answer of megabytes in several pieces is joined on the pool, where copying it holds no window;
    // the client reads nothing more until it is handed over, so every event keeps its order.
    void joindreAuCalcul();
    // Hands over the answer joined on the pool, once it is (or at once, waiting for it: attendre); then reads
    // what came meanwhile.
    void finirJointure(bool attendre);
    void ajouter(Cmd cmd, const QByteArray& ligne, int n = 0);
    // A command on one message number, refused (later, as an error) for a number below 1.
    void ajouterNumero(Cmd cmd, const QByteArray& word, int n);
    void envoyerSuivante();
    // Drops the link and reports a fault; False, for the readers' return.
    bool faute(int code, const QString& text);
    void differer(int code, const QString& text);
    void fermerLien();

    Pop3Flux* m_flux;
    QString m_address;
    int m_port = 110;
    QString m_username;
    QString m_password;
    bool m_apop = false;
    bool m_tls = false;
    int m_connectionType = 1;
    qsizetype m_ligneMax = kLigneMax;
    qsizetype m_reponseMax = kReponseMax;

    Etat m_etat = Etat::Ferme;
    QList<Commande> m_file;
    bool m_quitAccepte = false;
    bool m_quitEnvoye = false;  // QUIT went out on the link
    bool m_quitRepondu = false; // and its answer came
    bool m_enVol = false;       // the head of m_file was sent and awaits its answer
    bool m_multiLigne = false;  // the head's +OK came, its lines follow
    // The answer under way: pieces of the bytes read (held, not copied), joined once at its end.
    struct Morceau {
        QByteArray octets;
        qsizetype debut = 0;
        qsizetype taille = 0;
    };
    QList<Morceau> m_corps;
    std::unique_ptr<Calcul<QByteArray>> m_jointure; // the TOP answer at the head, joined on the pool
    QTimer m_attenteJointure;                       // looks in on it
    qsizetype m_tailleCorps = 0;
    // A line of the answer begun in earlier reads, past its first bytes: pieces of those reads, held.
    QList<Morceau> m_ligneDebutee;
    qsizetype m_tailleDebutee = 0;
    QByteArray m_tampon;
    qsizetype m_debut = 0; // first unread byte of m_tampon
    qsizetype m_scan = 0;  // m_tampon holds no line end before this
    quint64 m_generation = 0;
};

} // namespace qm::platform
