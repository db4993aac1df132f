#include "platform/SmtpSocket.h"

#include <QPointer>
#include <QUrl>

namespace qm::platform {

namespace {

// The server's reply codes the session acts on (RFC 5321 4.2).
constexpr int kPret = 220;           // greeting; STARTTLS accepted
constexpr int kAuthAcceptee = 235;   // authentication succeeded
constexpr int kOk = 250;             // command done
constexpr int kRelaye = 251;         // recipient not local, forwarded
constexpr int kSuite = 334;          // AUTH LOGIN: send the next value
constexpr int kDonnees = 354;        // DATA: send the message
constexpr int kFermeture = 421;      // the server is closing the session
constexpr int kClasseTemporaire = 4; // code / 100 of a transient refusal
constexpr int kClasseDefinitive = 5; // code / 100 of a permanent refusal

bool lisible(const QString& s) {
    return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')) && !s.contains(QChar(0));
}

// An envelope address as MAIL FROM and RCPT TO carry it: printable ASCII, no blank, no angle bracket, with
// its '@', anything else could end the command early or start another; a domain in other letters goes in
// its ASCII form (IDNA). Empty when the address cannot be sent so.
QByteArray enveloppe(const QString& a) {
    const qsizetype at = a.lastIndexOf(QLatin1Char('@'));
    if (at < 1 || at == a.size() - 1) return {};
    const QByteArray domaine = QUrl::toAce(a.mid(at + 1));
    const QByteArray out = a.left(at).toUtf8() + '@' + domaine;
    if (domaine.isEmpty() || out.size() > 254) return {};
    for (char c : out)
        if (c < 0x21 || c > 0x7e || c == '<' || c == '>') return {};
    return out;
}

// The server's reply as plain text: its lines joined by LF, control characters dropped, bounded.
QString texteServeur(const QByteArrayList& lignes) {
    QString out;
    for (const QByteArray& l : lignes) {
        if (!out.isEmpty()) out += QLatin1Char('\n');
        for (QChar c : QString::fromUtf8(l))
            if (c.unicode() >= 0x20 && c.unicode() != 0x7f) out += c;
        if (out.size() > SmtpSocket::kTexteMax) return out.left(SmtpSocket::kTexteMax);
    }
    return out;
}

// EHLO's argument: this side's address as an address literal (RFC 5321 4.1.3), which names the client
// without giving away the machine's name.
QByteArray litteral(QString adresse) {
    adresse = adresse.section(QLatin1Char('%'), 0, 0); // an IPv6 scope is local to this machine
    if (adresse.startsWith(QLatin1String("::ffff:")) && adresse.contains(QLatin1Char('.')))
        adresse = adresse.mid(7);
    if (adresse.isEmpty()) adresse = QStringLiteral("127.0.0.1");
    if (adresse.contains(QLatin1Char(':'))) adresse = QStringLiteral("IPv6:") + adresse;
    return '[' + adresse.toLatin1() + ']';
}

} // namespace

SmtpSocket::SmtpSocket(QObject* parent) : SmtpSocket(new FluxSsl, parent) {}

SmtpSocket::SmtpSocket(Flux* flux, QObject* parent) : QObject(parent), m_flux(flux) {
    m_flux->setParent(this);
    brancher();
}

SmtpSocket::~SmtpSocket() {
    // The stream may signal while it closes; nothing of that reaches a half-destroyed client.
    m_flux->disconnect(this);
}

void SmtpSocket::brancher() {
    connect(m_flux, &Flux::connected, this, &SmtpSocket::surConnecte);
    connect(m_flux, &Flux::encrypted, this, &SmtpSocket::surChiffre);
    connect(m_flux, &Flux::readyRead, this, &SmtpSocket::surLecture);
    connect(m_flux, &Flux::errorOccurred, this, &SmtpSocket::surErreurFlux);
    connect(m_flux, &Flux::disconnected, this, &SmtpSocket::surDeconnecte);
    connect(m_flux, &Flux::bytesWritten, this, [this](qint64 n) {
        if (m_etape != Etape::Ferme) Q_EMIT progress(n);
    });
}

void SmtpSocket::setLimites(qsizetype ligneMax, qsizetype reponseMax) {
    m_ligneMax = ligneMax;
    m_reponseMax = reponseMax;
}

bool SmtpSocket::isEncrypted() const {
    return m_etape != Etape::Ferme && m_flux->isEncrypted();
}

bool SmtpSocket::send() {
    if (m_etape != Etape::Ferme) return false;
    ++m_generation;
    if (m_port < 1 || m_port > 65535) {
        differer(ErrEtat, QStringLiteral("Port %1 is out of range").arg(m_port));
        return true;
    }
    if (m_file.isEmpty()) {
        differer(ErrEtat, QStringLiteral("No message to send"));
        return true;
    }
    if (m_auth && (!lisible(m_username) || !lisible(m_password))) {
        differer(ErrIdentite, QStringLiteral("The user name or password holds a line end or NUL"));
        return true;
    }
    for (const EmailMessage& m : std::as_const(m_file)) {
        const QStringList destinataires = m.envelopeRecipients();
        if (enveloppe(m.envelopeSender()).isEmpty() || destinataires.isEmpty() ||
            std::any_of(destinataires.cbegin(), destinataires.cend(),
                        [](const QString& d) { return enveloppe(d).isEmpty(); })) {
            differer(ErrAdresse,
                     QStringLiteral("A message has no sender, no recipient, or an address that cannot be "
                                    "sent: %1 to %2")
                         .arg(m.envelopeSender(), destinataires.join(QStringLiteral(", "))));
            return true;
        }
    }
    m_etape = Etape::Connexion;
    m_extensions.clear();
    m_mecanismes.clear();
    m_flux->connectToHost(m_address, quint16(m_port), m_tls && m_mode == ModeTls);
    return true;
}

void SmtpSocket::close() {
    if (m_etape != Etape::Ferme) fermerLien();
    ++m_generation;
}

void SmtpSocket::differer(int code, const QString& text) {
    const quint64 gen = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, gen, code, text] {
            if (gen == m_generation) Q_EMIT error(code, text);
        },
        Qt::QueuedConnection);
}

void SmtpSocket::fermerLien() {
    // State first: the stream may signal its disconnection from inside abort().
    m_etape = Etape::Ferme;
    ++m_generation;
    m_lignes.clear();
    m_tailleReponse = 0;
    m_donnees.clear();
    m_destinataires.clear();
    m_tampon.clear();
    m_debut = m_scan = 0;
    m_flux->abort();
}

bool SmtpSocket::faute(int code, const QString& text) {
    fermerLien();
    Q_EMIT error(code, text);
    return false;
}

void SmtpSocket::finir() {
    fermerLien();
    Q_EMIT mailSent();
}

void SmtpSocket::commande(Etape etape, const QByteArray& ligne) {
    m_etape = etape;
    m_flux->write(ligne + "\r\n");
}

void SmtpSocket::surConnecte() {
    if (m_etape != Etape::Connexion) return;
    if (m_tls && m_mode == ModeTls && !m_flux->isEncrypted()) {
        faute(ErrTlsAbsent,
              QStringLiteral("TLS was asked but the session is not encrypted; nothing was sent"));
        return;
    }
    m_etape = Etape::Accueil;
}

void SmtpSocket::surChiffre() {
    // Only the handshake that STARTTLS began; a TLS connection comes up through surConnecte.
    if (m_etape != Etape::Poignee) return;
    // Nothing learnt before TLS holds after it (RFC 3207 4.2).
    m_extensions.clear();
    m_mecanismes.clear();
    commande(Etape::Ehlo2, "EHLO " + litteral(m_flux->localAddress()));
}

void SmtpSocket::surErreurFlux(int code, const QString& reason) {
    if (m_etape == Etape::Ferme) return;
    // QUIT was answered: every message was dealt with, the link may end as it likes.
    if (m_etape == Etape::Fin) {
        finir();
        return;
    }
    faute(code, reason);
}

void SmtpSocket::surDeconnecte() {
    if (m_etape == Etape::Ferme) return;
    // After QUIT was sent the server may close without its answer; nothing was left to send.
    if (m_etape == Etape::Fin || m_etape == Etape::Quit) {
        finir();
        return;
    }
    faute(ErrLienPerdu, QStringLiteral("The server closed the connection"));
}

void SmtpSocket::surLecture() {
    const QByteArray recu = m_flux->readAll();
    if (m_etape == Etape::Ferme || m_etape == Etape::Connexion || m_etape == Etape::Fin) return;
    if (m_etape == Etape::Poignee) {
        if (!recu.isEmpty())
            faute(ErrReponse, QStringLiteral("The server sent data in the clear during the TLS handshake"));
        return;
    }
    m_tampon.append(recu);
    QPointer<SmtpSocket> garde(this);
    const quint64 gen = m_generation;
    for (;;) {
        const qsizetype fin = m_tampon.indexOf('\n', m_scan);
        if (fin < 0) {
            m_scan = m_tampon.size();
            if (m_tampon.size() - m_debut > m_ligneMax) {
                faute(ErrTropLong, QStringLiteral("Server line over %1 bytes").arg(m_ligneMax));
                return;
            }
            break;
        }
        QByteArray ligne = m_tampon.mid(m_debut, fin - m_debut);
        m_debut = m_scan = fin + 1;
        if (ligne.endsWith('\r')) ligne.chop(1);
        if (ligne.size() > m_ligneMax) {
            faute(ErrTropLong, QStringLiteral("Server line over %1 bytes").arg(m_ligneMax));
            return;
        }
        // "ddd text", "ddd-text" (more lines follow) or "ddd"; every line of a reply has its code.
        bool forme = ligne.size() >= 3 && ligne.at(0) >= '2' && ligne.at(0) <= '5';
        for (int i = 1; forme && i < 3; ++i)
            forme = ligne.at(i) >= '0' && ligne.at(i) <= '9';
        const char sep = ligne.size() > 3 ? ligne.at(3) : ' ';
        forme = forme && (sep == ' ' || sep == '-');
        const int code = forme ? ligne.left(3).toInt() : 0;
        if (!forme || (!m_lignes.isEmpty() && code != m_code)) {
            faute(ErrReponse,
                  QStringLiteral("Invalid server reply: %1").arg(texteServeur({ligne.left(200)})));
            return;
        }
        m_tailleReponse += ligne.size() + 2;
        if (m_tailleReponse > m_reponseMax) {
            faute(ErrTropLong, QStringLiteral("Server reply over %1 bytes").arg(m_reponseMax));
            return;
        }
        m_code = code;
        m_lignes << ligne.mid(4);
        if (sep == '-') continue;
        const QByteArrayList lignes = std::exchange(m_lignes, {});
        m_tailleReponse = 0;
        if (!traiterReponse(code, lignes)) return;
        if (!garde || gen != m_generation || m_etape == Etape::Fin || m_etape == Etape::Ferme) return;
        // One command at a time: a further reply in the same read was sent before the server could see
        // the command it would answer.
        if (m_debut < m_tampon.size()) {
            faute(ErrReponse, QStringLiteral("The server answered a command that was not sent"));
            return;
        }
    }
    // Consumed bytes go in one step, so that many short lines cost no more than one pass.
    m_tampon.remove(0, m_debut);
    m_scan -= m_debut;
    m_debut = 0;
}

bool SmtpSocket::traiterReponse(int code, const QByteArrayList& lignes) {
    const int classe = code / 100;
    // The server is closing the session whatever the command (RFC 5321 3.8).
    if (code == kFermeture && m_etape != Etape::Quit) {
        const EmailMessage tete = m_file.isEmpty() ? EmailMessage() : m_file.constFirst();
        m_file.clear();
        fermerLien();
        QPointer<SmtpSocket> garde(this);
        const quint64 gen = m_generation;
        Q_EMIT serverError(code, texteServeur(lignes), tete);
        if (garde && gen == m_generation) Q_EMIT mailSent();
        return false;
    }
    switch (m_etape) {
    case Etape::Accueil:
        if (code != kPret) return refusSession(code, lignes);
        commande(Etape::Ehlo, "EHLO " + litteral(m_flux->localAddress()));
        return true;
    case Etape::Ehlo:
    case Etape::Ehlo2:
        if (code != kOk) {
            // HELO only where nothing of EHLO is needed: no TLS, no authentication.
            if (m_etape == Etape::Ehlo && classe == kClasseDefinitive && !m_tls && !m_auth) {
                commande(Etape::Helo, "HELO " + litteral(m_flux->localAddress()));
                return true;
            }
            return refusSession(code, lignes);
        }
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const QByteArrayList mots = lignes.at(i).toUpper().simplified().split(' ');
            const QByteArray& mot = mots.constFirst();
            m_extensions.insert(mot);
            // "AUTH PLAIN LOGIN", or the older "AUTH=PLAIN LOGIN".
            if (mot == "AUTH" || mot.startsWith("AUTH=")) {
                if (mot.size() > 5) m_mecanismes.insert(mot.mid(5));
                for (qsizetype k = 1; k < mots.size(); ++k)
                    m_mecanismes.insert(mots.at(k));
            }
        }
        return apresEhlo();
    case Etape::Helo:
        if (code != kOk) return refusSession(code, lignes);
        return commencerMessage();
    case Etape::StartTls:
        if (code != kPret) return refusSession(code, lignes);
        // Bytes after the answer came in the clear and must not be read as if they came over TLS.
        if (m_debut < m_tampon.size())
            return faute(ErrReponse, QStringLiteral("The server sent data after its STARTTLS answer"));
        m_tampon.clear();
        m_debut = m_scan = 0;
        m_etape = Etape::Poignee;
        m_flux->startTls();
        return true;
    case Etape::AuthPlain:
    case Etape::AuthLoginPass:
        if (code == kAuthAcceptee) return commencerMessage();
        if (classe == kClasseTemporaire || classe == kClasseDefinitive) return refusSession(code, lignes);
        break;
    case Etape::AuthLogin:
        if (code == kSuite) {
            commande(Etape::AuthLoginUser, m_username.toUtf8().toBase64());
            return true;
        }
        if (classe == kClasseTemporaire || classe == kClasseDefinitive) return refusSession(code, lignes);
        break;
    case Etape::AuthLoginUser:
        if (code == kSuite) {
            commande(Etape::AuthLoginPass, m_password.toUtf8().toBase64());
            return true;
        }
        if (classe == kClasseTemporaire || classe == kClasseDefinitive) return refusSession(code, lignes);
        break;
    case Etape::MailFrom:
        if (code != kOk) return refusMessage(code, lignes, true);
        commande(Etape::RcptTo, "RCPT TO:<" + enveloppe(m_destinataires.takeFirst()) + '>');
        return true;
    case Etape::RcptTo:
        // Every recipient or none: a retry after a partial delivery would send the message twice.
        if (code != kOk && code != kRelaye) return refusMessage(code, lignes, true);
        if (!m_destinataires.isEmpty()) {
            commande(Etape::RcptTo, "RCPT TO:<" + enveloppe(m_destinataires.takeFirst()) + '>');
            return true;
        }
        commande(Etape::Data, "DATA");
        return true;
    case Etape::Data:
        if (code != kDonnees) return refusMessage(code, lignes, true);
        m_etape = Etape::Corps;
        m_flux->write(std::exchange(m_donnees, {}));
        return true;
    case Etape::Corps: {
        if (code != kOk) return refusMessage(code, lignes, false);
        const EmailMessage envoye = m_file.takeFirst();
        QPointer<SmtpSocket> garde(this);
        const quint64 gen = m_generation;
        Q_EMIT messageSent(envoye);
        if (!garde || gen != m_generation) return false;
        return commencerMessage();
    }
    case Etape::Rset:
        if (code != kOk) {
            quitter();
            return true;
        }
        return commencerMessage();
    case Etape::Quit:
        // Whatever the answer, the session is over; mailSent comes with the end of the link.
        m_etape = Etape::Fin;
        m_flux->disconnectFromHost();
        return true;
    default:
        break;
    }
    return faute(ErrReponse,
                 QStringLiteral("Unexpected server reply: %1 %2").arg(code).arg(texteServeur(lignes)));
}

bool SmtpSocket::apresEhlo() {
    if (m_tls && m_mode == ModeStartTls && !m_flux->isEncrypted()) {
        if (!m_extensions.contains("STARTTLS"))
            return faute(ErrStartTlsAbsent,
                         QStringLiteral("The server does not offer STARTTLS; nothing was sent"));
        commande(Etape::StartTls, "STARTTLS");
        return true;
    }
    return authentifier();
}

bool SmtpSocket::authentifier() {
    // Checked once more here, before credentials or mail can go out.
    if (m_tls && !m_flux->isEncrypted())
        return faute(ErrTlsAbsent, QStringLiteral("TLS was asked but the session is not encrypted; "
                                                  "no credentials were sent"));
    if (!m_auth) return commencerMessage();
    if (m_mecanismes.contains("PLAIN")) {
        const QByteArray jeton = '\0' + m_username.toUtf8() + '\0' + m_password.toUtf8();
        commande(Etape::AuthPlain, "AUTH PLAIN " + jeton.toBase64());
        return true;
    }
    if (m_mecanismes.contains("LOGIN")) {
        commande(Etape::AuthLogin, "AUTH LOGIN");
        return true;
    }
    return faute(ErrAuthAbsente, QStringLiteral("The server offers no authentication this program knows "
                                                "(PLAIN or LOGIN); no credentials were sent"));
}

bool SmtpSocket::commencerMessage() {
    if (m_file.isEmpty()) {
        quitter();
        return true;
    }
    const EmailMessage& m = m_file.constFirst();
    m_destinataires = m.envelopeRecipients();
    m_donnees = donnees(m);
    QByteArray ligne = "MAIL FROM:<" + enveloppe(m.envelopeSender()) + '>';
    const bool huitBits = std::any_of(m_donnees.cbegin(), m_donnees.cend(), [](char c) { return c & 0x80; });
    if (huitBits && m_extensions.contains("8BITMIME")) ligne += " BODY=8BITMIME";
    commande(Etape::MailFrom, ligne);
    return true;
}

bool SmtpSocket::refusSession(int code, const QByteArrayList& lignes) {
    const EmailMessage tete = m_file.isEmpty() ? EmailMessage() : m_file.constFirst();
    m_file.clear();
    QPointer<SmtpSocket> garde(this);
    const quint64 gen = m_generation;
    Q_EMIT serverError(code, texteServeur(lignes), tete);
    if (!garde || gen != m_generation) return false;
    quitter();
    return true;
}

bool SmtpSocket::refusMessage(int code, const QByteArrayList& lignes, bool rset) {
    const EmailMessage refuse = m_file.takeFirst();
    m_donnees.clear();
    m_destinataires.clear();
    QPointer<SmtpSocket> garde(this);
    const quint64 gen = m_generation;
    Q_EMIT serverError(code, texteServeur(lignes), refuse);
    if (!garde || gen != m_generation) return false;
    if (!rset) return commencerMessage();
    commande(Etape::Rset, "RSET");
    return true;
}

void SmtpSocket::quitter() {
    commande(Etape::Quit, "QUIT");
}

QByteArray SmtpSocket::donnees(const EmailMessage& message) const {
    const QByteArray brut = message.toSmtpData();
    QByteArray out;
    out.reserve(brut.size() + brut.size() / 64 + 8);
    bool debutLigne = true;
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const char c = brut.at(i);
        // Every line end goes out as CR LF: a lone LF or CR could let the server see an end of data
        // where this client sees none.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < brut.size() && brut.at(i + 1) == '\n') ++i;
            out += "\r\n";
            debutLigne = true;
            continue;
        }
        // A line that begins with the terminator's dot goes with one more (RFC 5321 4.5.2).
        if (debutLigne && c == '.') out += '.';
        out += c;
        debutLigne = false;
    }
    if (!debutLigne) out += "\r\n";
    out += ".\r\n";
    return out;
}

} // namespace qm::platform
