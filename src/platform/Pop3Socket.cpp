#include "platform/Pop3Socket.h"

#include "platform/Trace.h"

#include <QCryptographicHash>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <limits>

namespace qm::platform {

namespace {

bool blanc(char c) {
    return c == ' ' || c == '\t';
}

// "+OK", "+OK text", "-ERR", "-ERR text": the text after the indicator, or null when ligne is neither.
bool statut(const QByteArray& ligne, const QByteArray& indicateur, QByteArray* texte) {
    if (!ligne.startsWith(indicateur)) return false;
    if (ligne.size() == indicateur.size()) {
        *texte = QByteArray();
        return true;
    }
    if (!blanc(ligne.at(indicateur.size()))) return false;
    *texte = ligne.mid(indicateur.size() + 1);
    return true;
}

// A decimal number without sign, as the server writes message numbers and counts.
bool nombre(const QByteArray& texte, int* n) {
    if (texte.isEmpty() || texte.size() > 10) return false;
    qint64 v = 0;
    for (char c : texte) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > std::numeric_limits<int>::max()) return false;
    *n = int(v);
    return true;
}

// "n word", the form of each line of a UIDL or LIST answer: a number, then a word that holds no blank;
// what follows the word after a blank is the server's own note. Blanks are taken as RFC 1939's one space,
// however many and of whichever kind, the one after "+OK" too.
bool nombreEtMot(const QByteArray& texte, int* n, QByteArray* mot) {
    qsizetype i = 0;
    while (i < texte.size() && blanc(texte.at(i)))
        ++i;
    const qsizetype chiffres = i;
    while (i < texte.size() && !blanc(texte.at(i)))
        ++i;
    if (!nombre(texte.mid(chiffres, i - chiffres), n)) return false;
    while (i < texte.size() && blanc(texte.at(i)))
        ++i;
    const qsizetype debut = i;
    while (i < texte.size() && !blanc(texte.at(i)))
        ++i;
    *mot = texte.mid(debut, i - debut);
    return true;
}

// "n uid", the form of each UIDL answer: a number from 1, then the id, 1 to kIdMax printable characters.
bool ligneUidl(const QByteArray& texte, int* n, QString* uid) {
    QByteArray u;
    if (!nombreEtMot(texte, n, &u) || *n < 1) return false;
    if (u.isEmpty() || u.size() > Pop3Socket::kIdMax) return false;
    for (char c : u)
        if (c < 0x21 || c > 0x7e) return false;
    *uid = QString::fromLatin1(u);
    return true;
}

// "n size", the form of each LIST answer: a size is digits only, so that no answer reads as a size it
// does not say (a sign, "123x", nothing).
bool ligneList(const QByteArray& texte, int* n, qint64* taille) {
    QByteArray t;
    if (!nombreEtMot(texte, n, &t) || t.isEmpty() || t.size() > 18) return false;
    qint64 v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *taille = v;
    return true;
}

// The greeting's time stamp for APOP: "<...@...>" of printable characters only, so that a server cannot
// choose arbitrary bytes for the digest to sign.
QByteArray horodatage(const QByteArray& accueil) {
    const qsizetype debut = accueil.indexOf('<');
    if (debut < 0) return {};
    const qsizetype fin = accueil.indexOf('>', debut);
    if (fin < 0) return {};
    const QByteArray ts = accueil.mid(debut, fin - debut + 1);
    if (ts.size() < 5 || !ts.contains('@')) return {};
    for (qsizetype i = 1; i < ts.size() - 1; ++i) {
        const char c = ts.at(i);
        if (c < 0x21 || c > 0x7e || c == '<') return {};
    }
    return ts;
}

bool lisible(const QString& s) {
    return !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n')) && !s.contains(QChar(0));
}

QString texteServeur(const QByteArray& texte) {
    return QString::fromUtf8(texte);
}

} // namespace

// ---- Pop3Socket

Pop3Socket::Pop3Socket(QObject* parent) : Pop3Socket(new Pop3FluxSsl, parent) {}

Pop3Socket::Pop3Socket(Pop3Flux* flux, QObject* parent) : QObject(parent), m_flux(flux) {
    m_flux->setParent(this);
    m_attenteJointure.setInterval(1);
    connect(&m_attenteJointure, &QTimer::timeout, this, [this] { finirJointure(false); });
    brancher();
}

Pop3Socket::~Pop3Socket() {
    // The stream may signal while it closes; nothing of that reaches a half-destroyed client.
    m_flux->disconnect(this);
}

void Pop3Socket::brancher() {
    connect(m_flux, &Pop3Flux::connected, this, &Pop3Socket::surConnecte);
    connect(m_flux, &Pop3Flux::readyRead, this, &Pop3Socket::surLecture);
    connect(m_flux, &Pop3Flux::errorOccurred, this, &Pop3Socket::surErreurFlux);
    connect(m_flux, &Pop3Flux::disconnected, this, &Pop3Socket::surDeconnecte);
}

void Pop3Socket::setLimites(qsizetype ligneMax, qsizetype reponseMax) {
    m_ligneMax = ligneMax;
    m_reponseMax = reponseMax;
}

void Pop3Socket::Connect() {
    if (m_etat != Etat::Ferme) fermerLien();
    ++m_generation;
    m_quitAccepte = m_quitEnvoye = m_quitRepondu = false;
    if (m_port < 1 || m_port > 65535) {
        differer(ErrEtat, QStringLiteral("Port %1 is out of range").arg(m_port));
        return;
    }
    m_etat = Etat::Connexion;
    m_flux->connectToHost(m_address, quint16(m_port), m_tls);
}

void Pop3Socket::CountMessages() {
    ajouter(Cmd::Stat, "STAT");
}

void Pop3Socket::RetrieveLines(int n, int lines) {
    if (n < 1 || lines < 0) {
        differer(ErrEtat, QStringLiteral("Invalid TOP %1 %2").arg(n).arg(lines));
        return;
    }
    ajouter(Cmd::Top, "TOP " + QByteArray::number(n) + ' ' + QByteArray::number(lines), n);
}

void Pop3Socket::ajouterNumero(Cmd cmd, const QByteArray& word, int n) {
    if (n < 1) {
        differer(ErrEtat, QStringLiteral("Invalid %1 %2").arg(QString::fromLatin1(word)).arg(n));
        return;
    }
    ajouter(cmd, word + ' ' + QByteArray::number(n), n);
}

void Pop3Socket::Uidl(int n) {
    ajouterNumero(Cmd::Uidl, "UIDL", n);
}

void Pop3Socket::UidlAll() {
    ajouter(Cmd::UidlAll, "UIDL");
}

void Pop3Socket::List(int n) {
    ajouterNumero(Cmd::List, "LIST", n);
}

void Pop3Socket::ListAll() {
    ajouter(Cmd::ListAll, "LIST");
}

void Pop3Socket::DeleteMessage(int n) {
    ajouterNumero(Cmd::Dele, "DELE", n);
}

void Pop3Socket::Disconnect() {
    if (m_etat == Etat::Ferme || m_etat == Etat::Quitte) return;
    if (m_etat == Etat::Connexion) {
        // No server to say QUIT to yet.
        fermerLien();
        const quint64 gen = m_generation;
        QMetaObject::invokeMethod(
            this,
            [this, gen] {
                if (gen == m_generation) Q_EMIT Disconnected();
            },
            Qt::QueuedConnection);
        return;
    }
    for (const Commande& c : std::as_const(m_file))
        if (c.cmd == Cmd::Quit) return;
    ajouter(Cmd::Quit, "QUIT");
}

void Pop3Socket::Close() {
    if (m_etat != Etat::Ferme) fermerLien();
    ++m_generation;
}

bool Pop3Socket::IsConnected() const {
    return m_etat == Etat::Accueil || m_etat == Etat::Session;
}

Pop3Socket::IssueQuit Pop3Socket::issueQuit() const {
    if (!m_quitEnvoye) return IssueQuit::NonEnvoye;
    if (!m_quitRepondu) return IssueQuit::SansReponse;
    return m_quitAccepte ? IssueQuit::Acceptee : IssueQuit::Refusee;
}

bool Pop3Socket::IsEncrypted() const {
    return IsConnected() && m_flux->isEncrypted();
}

void Pop3Socket::ajouter(Cmd cmd, const QByteArray& ligne, int n) {
    if (m_etat == Etat::Ferme || m_etat == Etat::Quitte) {
        differer(ErrEtat, QStringLiteral("No POP3 session is open"));
        return;
    }
    m_file.append(Commande{cmd, ligne, n});
    envoyerSuivante();
}

void Pop3Socket::envoyerSuivante() {
    if (m_etat != Etat::Session || m_enVol || m_file.isEmpty()) return;
    m_enVol = true;
    if (m_file.constFirst().cmd == Cmd::Quit) m_quitEnvoye = true;
    m_flux->write(m_file.constFirst().ligne + "\r\n");
}

void Pop3Socket::differer(int code, const QString& text) {
    const quint64 gen = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, gen, code, text] {
            if (gen == m_generation) Q_EMIT ServerError(code, text);
        },
        Qt::QueuedConnection);
}

void Pop3Socket::fermerLien() {
    // State first: the stream may signal its disconnection from inside abort().
    m_etat = Etat::Ferme;
    ++m_generation;
    m_jointure.reset();
    m_attenteJointure.stop();
    m_file.clear();
    m_enVol = false;
    m_multiLigne = false;
    m_corps.clear();
    m_tailleCorps = 0;
    m_tampon.clear();
    m_debut = m_scan = 0;
    m_ligneDebutee.clear();
    m_tailleDebutee = 0;
    m_flux->abort();
}

bool Pop3Socket::faute(int code, const QString& text) {
    fermerLien();
    Q_EMIT ServerError(code, text);
    return false;
}

void Pop3Socket::surConnecte() {
    // The link (and its TLS) is up; the session is not until the server greets.
    if (m_etat != Etat::Connexion) return;
    m_etat = Etat::Accueil;
}

void Pop3Socket::surErreurFlux(int code, const QString& reason) {
    if (m_etat == Etat::Ferme) return;
    // An answer read whole before the link failed is handed over first, as it came.
    if (m_jointure) {
        QPointer<Pop3Socket> garde(this);
        const quint64 gen = m_generation;
        finirJointure(true);
        if (!garde || gen != m_generation || m_etat == Etat::Ferme) return;
    }
    faute(code, reason);
}

void Pop3Socket::surDeconnecte() {
    if (m_etat == Etat::Ferme) return;
    if (m_jointure) {
        QPointer<Pop3Socket> garde(this);
        const quint64 gen = m_generation;
        finirJointure(true);
        if (!garde || gen != m_generation || m_etat == Etat::Ferme) return;
    }
    m_etat = Etat::Ferme;
    ++m_generation;
    m_file.clear();
    m_enVol = false;
    m_multiLigne = false;
    m_corps.clear();
    m_tailleCorps = 0;
    m_tampon.clear();
    m_debut = m_scan = 0;
    m_ligneDebutee.clear();
    m_tailleDebutee = 0;
    Q_EMIT Disconnected();
}

void Pop3Socket::surLecture() {
    // Left where they are while an answer is joined: read once it is handed over.
    if (m_jointure) return;
    const EtapeTracee trace("POP3: the bytes read");
    QByteArray recu = m_flux->readAll();
    if (m_etat != Etat::Accueil && m_etat != Etat::Session) return;
    if (recu.isEmpty()) return;
    QPointer<Pop3Socket> garde(this);
    const quint64 gen = m_generation;
    // Told before the lines are read: a server slow to end its answer is still alive.
    Q_EMIT DonneesRecues();
    if (!garde || gen != m_generation) return;
    // A line of an answer begun in earlier reads, held as they came: these go to it up to its end.
    if (!m_ligneDebutee.isEmpty()) {
        const qsizetype lf = recu.indexOf('\n');
        if (lf < 0) {
            const qsizetype n = recu.size();
            m_tailleDebutee += n;
            m_ligneDebutee.append({std::move(recu), 0, n});
            const qsizetype borne = m_reponseMax - m_tailleCorps;
            if (m_tailleDebutee > borne)
                faute(ErrTropLong, QStringLiteral("Server line over %1 bytes").arg(borne));
            return;
        }
        if (!finirLigneDebutee(recu, lf)) return;
        m_tampon = std::move(recu);
        m_debut = m_scan = lf + 1;
        (void)lireLignes();
        return;
    }
    // The bytes are read where they came, never added to: the answer under way may hold them. A short line
    // begun in the last bytes is completed on its own, with the first line of these.
    if (!m_tampon.isEmpty()) {
        const qsizetype lf = recu.indexOf('\n');
        m_tampon.append(lf < 0 ? QByteArrayView(recu) : QByteArrayView(recu).first(lf + 1));
        if (lf < 0) {
            (void)lireLignes();
            return;
        }
        if (!lireLignes()) {
            // An answer is being joined: the rest of these bytes is read once it is handed over.
            if (garde && gen == m_generation && m_jointure) {
                m_tampon = std::move(recu);
                m_debut = m_scan = lf + 1;
            }
            return;
        }
        m_tampon = std::move(recu);
        m_debut = m_scan = lf + 1;
    } else {
        m_tampon = std::move(recu);
        m_debut = m_scan = 0;
    }
    (void)lireLignes();
}

bool Pop3Socket::lireLignes() {
    QPointer<Pop3Socket> garde(this);
    const quint64 gen = m_generation;
    for (;;) {
        const qsizetype fin = m_tampon.indexOf('\n', m_scan);
        if (fin < 0) {
            m_scan = m_tampon.size();
            const qsizetype borne = m_multiLigne ? m_reponseMax - m_tailleCorps : m_ligneMax;
            // A "." or ".\r" may be the terminator cut by the reads: it adds nothing to an answer at its
            // bound.
            const QByteArrayView debutLigne = QByteArrayView(m_tampon).sliced(m_debut);
            const bool fin = m_multiLigne && (debutLigne == "." || debutLigne == ".\r");
            if (!fin && debutLigne.size() > borne) {
                faute(ErrTropLong, QStringLiteral("Server line over %1 bytes").arg(borne));
                return false;
            }
            break;
        }
        const qsizetype debut = m_debut;
        const bool cr = fin > debut && m_tampon.at(fin - 1) == '\r';
        const qsizetype taille = fin - debut - (cr ? 1 : 0);
        m_debut = m_scan = fin + 1;
        // A line of a multi-line answer goes to it from where it lies: a TOP answer of megabytes is
        // thousands of lines, and nothing but its end changes what is under way.
        if (m_multiLigne && m_etat == Etat::Session && !(taille == 1 && m_tampon.at(debut) == '.')) {
            if (!ajouterAuCorps(m_tampon, debut, taille, cr)) return false;
            continue;
        }
        if (!traiterLigne(QByteArray(m_tampon.constData() + debut, taille))) return false;
        if (!garde || gen != m_generation) return false;
        envoyerSuivante();
    }
    // A line begun of a multi-line answer is held where it lies, and the reads that follow as they come:
    // added to, a line of megabytes would be copied again at each read. Its first bytes may be the
    // terminator, which is read as any line begun.
    if (m_multiLigne && m_etat == Etat::Session && m_tampon.size() - m_debut > 2) {
        m_tailleDebutee = m_tampon.size() - m_debut;
        m_ligneDebutee = {Morceau{std::exchange(m_tampon, {}), m_debut, m_tailleDebutee}};
        m_debut = m_scan = 0;
        return true;
    }
    // Consumed bytes go in one step, so that many short lines cost no more than one pass; the line begun
    // stays alone, copied out of bytes the answer may hold (so that it is added to freely), and only it:
    // a removal from shared bytes would copy them all first.
    if (m_tampon.isDetached())
        m_tampon.remove(0, m_debut);
    else
        m_tampon = QByteArrayView(m_tampon).sliced(m_debut).toByteArray();
    m_scan -= m_debut;
    m_debut = 0;
    return true;
}

bool Pop3Socket::finirLigneDebutee(const QByteArray& recu, qsizetype lf) {
    QList<Morceau> morceaux = std::exchange(m_ligneDebutee, {});
    // Its bytes before the LF, which ends it in these.
    qsizetype taille = std::exchange(m_tailleDebutee, 0) + lf;
    const Morceau& dernier = morceaux.last();
    const bool cr =
        lf > 0 ? recu.at(lf - 1) == '\r' : dernier.octets.at(dernier.debut + dernier.taille - 1) == '\r';
    if (cr) --taille;
    Morceau& premier = morceaux.first();
    // A line that begins with the terminator's dot was sent with one more.
    if (premier.octets.at(premier.debut) == '.') {
        ++premier.debut;
        --premier.taille;
        --taille;
    }
    if (m_tailleCorps + taille + 2 > m_reponseMax)
        return faute(ErrTropLong, QStringLiteral("Server answer over %1 bytes").arg(m_reponseMax));
    m_tailleCorps += taille + 2;
    // With its CR LF as they lie; a bare LF is left out for a CR LF.
    morceaux.append({recu, 0, cr ? lf + 1 : lf});
    for (const Morceau& m : std::as_const(morceaux))
        if (m.taille > 0) ajouterMorceau(m.octets, m.debut, m.taille);
    static const QByteArray kCrLf = QByteArrayLiteral("\r\n");
    if (!cr) ajouterMorceau(kCrLf, 0, 2);
    return true;
}

bool Pop3Socket::traiterLigne(const QByteArray& ligne) {
    if (!m_multiLigne && ligne.size() > m_ligneMax)
        return faute(ErrTropLong, QStringLiteral("Server line over %1 bytes").arg(m_ligneMax));
    if (m_etat == Etat::Accueil) return traiterAccueil(ligne);
    if (m_multiLigne) return traiterCorps(ligne);
    return traiterReponse(ligne);
}

bool Pop3Socket::traiterAccueil(const QByteArray& ligne) {
    QByteArray texte;
    const bool ok = statut(ligne, "+OK", &texte);
    if (!ok && !statut(ligne, "-ERR", &texte))
        return faute(ErrReponse, QStringLiteral("Invalid greeting: %1").arg(texteServeur(ligne.left(200))));
    m_etat = Etat::Session;
    if (ok) {
        QPointer<Pop3Socket> garde(this);
        const quint64 gen = m_generation;
        Q_EMIT ConnectionEstablished();
        if (!garde || gen != m_generation) return false;
    }
    const bool quitte =
        std::any_of(m_file.cbegin(), m_file.cend(), [](const Commande& c) { return c.cmd == Cmd::Quit; });
    if (!ok || quitte) {
        // No login: only a QUIT already asked goes on.
        m_file.removeIf([](const Commande& c) { return c.cmd != Cmd::Quit; });
        if (!ok) Q_EMIT ServerError(ErrAccueil, texteServeur(texte));
        return true;
    }
    if (m_tls && !m_flux->isEncrypted())
        return faute(ErrTlsAbsent, QStringLiteral("TLS was asked but the session is not encrypted; "
                                                  "no credentials were sent"));
    // An empty password is never a right one: sent, it would only earn a refusal, or a lock-out from
    // a server that counts failed logins.
    if (m_password.isEmpty())
        return faute(ErrSansMdp, QStringLiteral("The account has no password; no credentials were sent"));
    if (!lisible(m_username) || !lisible(m_password))
        return faute(ErrIdentite, QStringLiteral("The user name or password holds a line end"));
    QList<Commande> login;
    if (m_apop) {
        const QByteArray ts = horodatage(texte);
        if (ts.isEmpty())
            return faute(ErrApop,
                         QStringLiteral("APOP was asked but the server's greeting has no time stamp"));
        const QByteArray digest =
            QCryptographicHash::hash(ts + m_password.toUtf8(), QCryptographicHash::Md5).toHex();
        login.append(Commande{Cmd::Apop, "APOP " + m_username.toUtf8() + ' ' + digest});
    } else {
        login.append(Commande{Cmd::User, "USER " + m_username.toUtf8()});
        login.append(Commande{Cmd::Pass, "PASS " + m_password.toUtf8()});
    }
    m_file = login + m_file;
    return true;
}

bool Pop3Socket::traiterReponse(const QByteArray& ligne) {
    if (!m_enVol || m_file.isEmpty())
        return faute(ErrReponse,
                     QStringLiteral("Unexpected server line: %1").arg(texteServeur(ligne.left(200))));
    QByteArray texte;
    const bool ok = statut(ligne, "+OK", &texte);
    if (!ok && !statut(ligne, "-ERR", &texte))
        return faute(ErrReponse,
                     QStringLiteral("Invalid server reply: %1").arg(texteServeur(ligne.left(200))));
    const Commande c = m_file.constFirst();
    if (c.cmd == Cmd::Quit) {
        // Whatever the answer, the session ends; Disconnected comes from the stream. Only a +OK
        // commits the session's deletions.
        m_quitAccepte = ok;
        m_quitRepondu = true;
        m_etat = Etat::Quitte;
        m_file.clear();
        m_enVol = false;
        m_flux->disconnectFromHost();
        return true;
    }
    if (!ok) {
        m_file.removeFirst();
        m_enVol = false;
        int code = ErrAutre;
        switch (c.cmd) {
        case Cmd::User:
            code = ErrUser;
            break;
        case Cmd::Pass:
        case Cmd::Apop:
            code = ErrPass;
            break;
        case Cmd::Dele:
            code = ErrDele;
            break;
        case Cmd::Top:
            code = ErrTop;
            break;
        default:
            break;
        }
        // Commands asked for a logged-in session must not reach a server that refused the login.
        if (c.cmd == Cmd::User || c.cmd == Cmd::Pass || c.cmd == Cmd::Apop)
            m_file.removeIf([](const Commande& k) { return k.cmd != Cmd::Quit; });
        Q_EMIT ServerError(code, texteServeur(texte));
        return true;
    }
    if (c.cmd == Cmd::Top || c.cmd == Cmd::UidlAll || c.cmd == Cmd::ListAll) {
        m_multiLigne = true;
        m_corps.clear();
        m_tailleCorps = 0;
        return true;
    }
    int n = 0;
    QString uid;
    qint64 taille = -1;
    if (c.cmd == Cmd::Stat && !nombre(texte.split(' ').constFirst(), &n))
        return faute(ErrReponse, QStringLiteral("Invalid STAT reply: %1").arg(texteServeur(ligne.left(200))));
    if (c.cmd == Cmd::Uidl && !(ligneUidl(texte, &n, &uid) && n == c.n))
        return faute(ErrReponse, QStringLiteral("Invalid UIDL reply: %1").arg(texteServeur(ligne.left(200))));
    m_file.removeFirst();
    m_enVol = false;
    if (c.cmd == Cmd::List && !(ligneList(texte, &n, &taille) && n == c.n)) {
        // One line read whole: the session stays in step, and only that size is unknown.
        Q_EMIT ServerError(ErrTaillesIllisibles,
                           QStringLiteral("Invalid LIST reply: %1").arg(texteServeur(ligne.left(200))));
        return true;
    }
    switch (c.cmd) {
    case Cmd::Pass:
    case Cmd::Apop:
        Q_EMIT LoginSuccessful();
        break;
    case Cmd::Stat:
        Q_EMIT MessageCount(n);
        break;
    case Cmd::Uidl:
        Q_EMIT UidlReceived(n, uid);
        break;
    case Cmd::List:
        Q_EMIT SizeReceived(n, taille);
        break;
    case Cmd::Dele:
        Q_EMIT MessageDeleted(c.n);
        break;
    default: // USER: PASS follows
        break;
    }
    return true;
}

bool Pop3Socket::traiterCorps(const QByteArray& ligne) {
    if (ligne != ".") return ajouterAuCorps(ligne, 0, ligne.size(), false);
    if (m_file.constFirst().cmd == Cmd::Top && m_corps.size() > 1 && m_tailleCorps > kCalculSurPlace) {
        joindreAuCalcul();
        return false;
    }
    {
        const Commande c = m_file.takeFirst();
        m_enVol = false;
        m_multiLigne = false;
        const QByteArray corps = joindreCorps();
        if (c.cmd == Cmd::Top) {
            Q_EMIT TopLinesRetrieved(c.n, corps);
            return true;
        }
        if (c.cmd == Cmd::ListAll) {
            QMap<int, qint64> tailles;
            for (const QByteArray& l : corps.split('\n')) {
                const QByteArray t = l.trimmed();
                if (t.isEmpty()) continue;
                int n = 0;
                qint64 taille = -1;
                // A number listed twice leaves its size in doubt. The answer was read to its end: the
                // session goes on, without sizes.
                if (!ligneList(t, &n, &taille) || tailles.contains(n)) {
                    Q_EMIT ServerError(
                        ErrTaillesIllisibles,
                        QStringLiteral("Invalid LIST line: %1").arg(texteServeur(t.left(200))));
                    return true;
                }
                tailles.insert(n, taille);
            }
            Q_EMIT SizeListReceived(tailles);
            return true;
        }
        QMap<int, QString> uids;
        for (const QByteArray& l : corps.split('\n')) {
            const QByteArray t = l.trimmed();
            if (t.isEmpty()) continue;
            int n = 0;
            QString uid;
            // A list that cannot be read is no list, as if refused: the session goes on without ids.
            // A number listed twice leaves its id in doubt.
            if (!ligneUidl(t, &n, &uid) || uids.contains(n)) {
                Q_EMIT ServerError(ErrIdsIllisibles,
                                   QStringLiteral("Invalid UIDL line: %1").arg(texteServeur(t.left(200))));
                return true;
            }
            uids.insert(n, uid);
        }
        Q_EMIT UidlListReceived(uids);
        return true;
    }
}

bool Pop3Socket::ajouterAuCorps(const QByteArray& octets, qsizetype debut, qsizetype taille, bool crlf) {
    // A line that begins with the terminator's dot was sent with one more.
    if (taille > 0 && octets.at(debut) == '.') {
        ++debut;
        --taille;
    }
    if (m_tailleCorps + taille + 2 > m_reponseMax)
        return faute(ErrTropLong, QStringLiteral("Server answer over %1 bytes").arg(m_reponseMax));
    m_tailleCorps += taille + 2;
    // The line and its CR LF as they lie, with the lines before it when it follows them; a line that came
    // with another line end is given CR LF.
    static const QByteArray kCrLf = QByteArrayLiteral("\r\n");
    if (crlf) {
        ajouterMorceau(octets, debut, taille + 2);
    } else {
        ajouterMorceau(octets, debut, taille);
        ajouterMorceau(kCrLf, 0, 2);
    }
    return true;
}

void Pop3Socket::ajouterMorceau(const QByteArray& octets, qsizetype debut, qsizetype taille) {
    if (!m_corps.isEmpty()) {
        Morceau& dernier = m_corps.last();
        if (dernier.octets.constData() == octets.constData() && dernier.debut + dernier.taille == debut) {
            dernier.taille += taille;
            return;
        }
    }
    m_corps.append({octets, debut, taille});
}

void Pop3Socket::joindreAuCalcul() {
    m_multiLigne = false;
    // The command stays at the head, in flight: nothing is sent, and no line read, until it is answered.
    m_jointure = std::make_unique<Calcul<QByteArray>>(
        [morceaux = std::exchange(m_corps, {}), taille = std::exchange(m_tailleCorps, 0)]() mutable {
            QByteArray corps(taille, Qt::Uninitialized);
            char* d = corps.data();
            for (const Morceau& m : std::as_const(morceaux)) {
                std::memcpy(d, m.octets.constData() + m.debut, size_t(m.taille));
                d += m.taille;
            }
            // The reads' bytes are let go here too.
            morceaux.clear();
            return corps;
        });
    m_attenteJointure.start();
}

void Pop3Socket::finirJointure(bool attendre) {
    if (!m_jointure) {
        m_attenteJointure.stop();
        return;
    }
    if (!attendre && !m_jointure->attendre(0)) return;
    m_attenteJointure.stop();
    QByteArray corps = std::exchange(m_jointure, nullptr)->prendre();
    const Commande c = m_file.takeFirst();
    m_enVol = false;
    QPointer<Pop3Socket> garde(this);
    const quint64 gen = m_generation;
    {
        const EtapeTracee trace("POP3: the answer joined on the pool");
        Q_EMIT TopLinesRetrieved(c.n, corps);
    }
    if (!garde || gen != m_generation || attendre) return;
    envoyerSuivante();
    // What came after it: the lines already read, then the bytes left in the stream.
    if (!lireLignes() || !garde || gen != m_generation || m_jointure) return;
    surLecture();
}

QByteArray Pop3Socket::joindreCorps() {
    QList<Morceau> morceaux = std::exchange(m_corps, {});
    const qsizetype taille = std::exchange(m_tailleCorps, 0);
    if (morceaux.size() == 1) {
        // The answer lies whole in the bytes of one read: it is those bytes, not a copy, once what follows
        // it there (the start of another answer) is taken out of them.
        Morceau m = morceaux.takeFirst();
        if (m.octets.constData() == m_tampon.constData()) {
            m_tampon = m_tampon.sliced(m_debut);
            m_scan -= m_debut;
            m_debut = 0;
        }
        if (m.octets.isDetached()) {
            // Moved to the front of those bytes and the room past it given back: a read's buffer has
            // tens of kilobytes of room, and a listed message keeps its answer for the whole run. Both
            // are done in place, so a read of megabytes is not copied.
            char* const d = m.octets.data();
            if (m.debut > 0) std::memmove(d, d + m.debut, size_t(m.taille));
            m.octets.truncate(m.taille);
            m.octets.squeeze();
            return std::move(m.octets);
        }
        morceaux = {m};
    }
    // Copied once, into room of its size.
    QByteArray corps(taille, Qt::Uninitialized);
    char* d = corps.data();
    for (const Morceau& m : morceaux) {
        std::memcpy(d, m.octets.constData() + m.debut, size_t(m.taille));
        d += m.taille;
    }
    return corps;
}

} // namespace qm::platform
