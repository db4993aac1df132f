/*
 * Plays a POP3 server over a fake stream that SessionPop3 builds through the factory installed
 * here, polled by a 2 ms timer. tour() notices each new connection attempt, takes a snapshot of
 * the mailbox into m_vue, resets the per-step counters and sends the greeting. repondre() builds
 * the correct answer to each command line, then lets piege() replace it with the armed fault. DELE
 * only marks session numbers in m_marques, and valider() turns them into "m" numbers and removes
 * those messages from m_boite at QUIT.
 */
#include "support/ServeurPop3Fautif.h"

#include "fetch/EnregistrementMessage.h"
#include "fetch/SessionPop3.h"
#include "platform/Pop3Socket.h"

#include <QCryptographicHash>

#include <algorithm>

namespace qm::test {

// Messages made here have an empty text, so corps() gives them the default one. Each stream the
// factory makes resets m_vus, so tour() treats that stream's first attempt as a new session.
ServeurPop3Fautif::ServeurPop3Fautif(int messages) {
    for (int i = 1; i <= messages; ++i)
        m_boite.append(Message{i, {}});
    fetch::SessionPop3::setFabriqueFlux([this] {
        flux = new Pop3FluxFaux;
        m_vus = 0;
        return flux;
    });
    connect(&m_t, &QTimer::timeout, this, &ServeurPop3Fautif::tour);
    m_t.start(2);
}

// Without this, a session made after this object is gone would call a factory that captures this
// object.
ServeurPop3Fautif::~ServeurPop3Fautif() {
    fetch::SessionPop3::setFabriqueFlux(nullptr);
}

// Only one trap is armed at a time. rang is compared with m_compte, which tour() zeroes at each
// session, so rang 2 of Dele means the second DELE of every session.
void ServeurPop3Fautif::pieger(Etape etape, Faute faute, int rang) {
    m_etape = etape;
    m_faute = faute;
    m_rang = rang;
}

// The queue is read only by piege(), and only when uneFois is set.
void ServeurPop3Fautif::puis(Etape etape, Faute faute, int rang) {
    m_suite.append(Piege{etape, faute, rang});
}

// Subjects come from the numbers, not the texts, so a message added with its own subject is still
// listed as "m" and its number.
QStringList ServeurPop3Fautif::boite() const {
    QStringList sujets;
    for (const Message& m : m_boite)
        sujets << QStringLiteral("m%1").arg(m.no);
    return sujets;
}

void ServeurPop3Fautif::ajouter(const QByteArray& de, const QByteArray& objet, const QByteArray& messageId,
                                const QByteArray& corps) {
    QByteArray t = "From: " + de + "\r\nSubject: " + objet + "\r\n";
    // An empty messageId leaves out the header line. The lone CRLF added next separates the header
    // from the body.
    if (!messageId.isEmpty()) t += "Message-ID: " + messageId + "\r\n";
    ajouterTexte(t + "\r\n" + corps);
}

void ServeurPop3Fautif::ajouterTexte(const QByteArray& texte) {
    QByteArray t = texte;
    if (!t.endsWith("\r\n")) t += "\r\n";
    // The new number is one past the highest. With m1, m2 and m3, removing m2 gives the next
    // message number 4, but removing m3 gives it 3 again.
    int no = 0;
    for (const Message& m : std::as_const(m_boite))
        no = std::max(no, m.no);
    m_boite.append(Message{no + 1, t});
}

void ServeurPop3Fautif::ajouterSosies() {
    QByteArray lues;
    for (int i = 1; i <= 30; ++i)
        lues += "Newsletter line " + QByteArray::number(i) + "\r\n";
    ajouter("Ann <ann@example.org>", "Weekly news", {}, lues + "Buy the block-word pills now\r\n");
    ajouter("Ann <ann@example.org>", "Weekly news", {}, lues + "See you\r\n");
}

void ServeurPop3Fautif::reecrire(int no, const QByteArray& texte) {
    for (Message& m : m_boite)
        if (m.no == no) m.texte = texte;
}

void ServeurPop3Fautif::retirer(int no) {
    m_boite.removeIf([no](const Message& m) { return m.no == no; });
}

// What TOP gives of a text: its header and its first k body lines.
QByteArray ServeurPop3Fautif::premieresLignes(const QByteArray& texte, int k) {
    // The server runs on the interface thread of the benchmarks that time its stalls: a header of megabytes
    // is gone over at memchr's pace.
    qsizetype fin = fetch::FinEnTete(texte);
    if (fin < 0) return texte;
    // The body starts four bytes after the position FinEnTete gives.
    fin += 4;
    // Each pass moves past one more CRLF, so k = 2 on the body "a\r\nb\r\nc\r\n" keeps
    // "a\r\nb\r\n". A k larger than the body stops at the end and gives the whole text.
    for (int i = 0; i < k && fin < texte.size(); ++i)
        fin = texte.indexOf("\r\n", fin) + 2;
    return texte.left(fin);
}

void ServeurPop3Fautif::donnerId(int no, const QByteArray& id) {
    for (Message& m : m_boite)
        if (m.no == no) m.id = id;
}

QByteArray ServeurPop3Fautif::uid(int i) const {
    // i is the 1-based number in the session, so m_vue[i - 1] is that message. An id set by
    // donnerId wins over the kind.
    const QByteArray propre = "u" + QByteArray::number(m_vue[i - 1].no);
    if (!m_vue[i - 1].id.isEmpty()) return m_vue[i - 1].id;
    switch (ids) {
    case Ids::Numeros:
        return QByteArray::number(i);
    case Ids::Paires:
        // Integer halving pairs the numbers: m2 and m3 both give "u1", and m4 and m5 both give
        // "u2".
        return "u" + QByteArray::number(m_vue[i - 1].no / 2);
    case Ids::Places:
        return "msg-" + QByteArray::number(i);
    case Ids::Plus100:
        return QByteArray::number(i + 100);
    case Ids::NumerosEnPartie:
        return i % 2 == 0 ? QByteArray::number(i) : propre;
    case Ids::Zeros:
        return QByteArray::number(i).rightJustified(3, '0');
    case Ids::Hex:
        return QByteArray::number(0xA000 + i, 16);
    case Ids::Hachees:
        return QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Md5).toHex();
    case Ids::Longues:
        // For "u7" the result is two characters, a dash and 197 x's, which makes 200.
        return propre + '-' + QByteArray(200 - propre.size() - 1, 'x');
    case Ids::TropLongues:
        return propre + '-' + QByteArray(10000 - propre.size() - 1, 'x');
    case Ids::Uniques:
        break;
    }
    return propre;
}

QByteArray ServeurPop3Fautif::corps(int no) const {
    // The current mailbox is searched first, then the session's snapshot, which still holds
    // messages removed since the session began. The default text is used last.
    for (const Message& m : m_boite)
        if (m.no == no && !m.texte.isEmpty()) return m.texte;
    for (const Message& m : m_vue)
        if (m.no == no && !m.texte.isEmpty()) return m.texte;
    const QByteArray n = QByteArray::number(no);
    return "From: a@example.com\r\nSubject: m" + n + "\r\n\r\nbody of m" + n + "\r\n";
}

void ServeurPop3Fautif::valider() {
    // What another client added or removed meanwhile stays as it is.
    QList<int> partis;
    for (int i : std::as_const(m_marques))
        partis << m_vue[i - 1].no;
    m_boite.removeIf([&partis](const Message& m) { return partis.contains(m.no); });
    m_marques.clear();
}

void ServeurPop3Fautif::validerTard() {
    m_boite.removeIf([this](const Message& m) { return m_enSuspens.contains(m.no); });
    m_enSuspens.clear();
}

void ServeurPop3Fautif::tour() {
    if (!flux) return;
    // The stream's attempt count only grows. A higher count means a new link, so the counters,
    // snapshot and marks start again.
    if (flux->tentatives() > m_vus) {
        // A new session: the mailbox as it stands now, nothing marked.
        m_vus = flux->tentatives();
        std::fill(std::begin(m_compte), std::end(m_compte), 0);
        m_vue = m_boite;
        m_marques.clear();
        flux->accepter(false);
        ++sessions;
        // After a QUIT with panneApresQuit, every later link drops before any greeting.
        if (m_panne) {
            flux->couper();
            return;
        }
        const QByteArray accueil = apop ? "+OK ready <1896.697170952@pop.example>\r\n" : "+OK ready\r\n";
        // The greeting can itself be trapped, as step Accueil with rang 1.
        if (!piege(Etape::Accueil, accueil, false)) flux->envoyer(accueil);
    }
    if (!flux->ouvert()) return;
    for (const QByteArray& l : flux->lignes())
        repondre(l);
}

bool ServeurPop3Fautif::piege(Etape etape, const QByteArray& reponse, bool multiLigne) {
    // The counter moves for every command of the step, whether or not a fault is armed, so rang
    // counts from the session's start.
    const int rang = ++m_compte[int(etape)];
    if (m_faute == Faute::Aucune || etape != m_etape || rang != m_rang) return false;
    ++fautes;
    const Faute faute = m_faute;
    // With uneFois, the fault is disarmed before it is played, and the next queued trap takes its
    // place.
    if (uneFois) {
        m_faute = Faute::Aucune;
        if (!m_suite.isEmpty()) {
            const Piege p = m_suite.takeFirst();
            pieger(p.etape, p.faute, p.rang);
        }
    }
    switch (faute) {
    case Faute::Aucune:
        return false;
    case Faute::Coupure:
        flux->couper();
        break;
    case Faute::Silence:
        break;
    case Faute::Dechet:
        flux->envoyer("?? what now\r\n");
        break;
    case Faute::Geante:
        flux->envoyer("+OK " + QByteArray(platform::Pop3Socket::kLigneMax + 100, 'x') + "\r\n");
        break;
    case Faute::Binaire:
        flux->envoyer(QByteArray("\x00\xff\xfe\x80\x1b[2J\x07+OK\x00\x01", 14) + "\r\n");
        break;
    case Faute::SansFin:
        // Three bytes is the final ".\r\n" of a multi-line answer, and two is the CRLF of a
        // one-line answer.
        flux->envoyer(reponse.chopped(multiLigne ? 3 : 2));
        break;
    case Faute::LigneFausse:
        // The first line after the status is replaced by one that does not parse, the end is kept.
        flux->envoyer(reponse.left(reponse.indexOf("\r\n") + 2) + "not-a-number \x01\r\n.\r\n");
        break;
    case Faute::Refus:
        flux->envoyer("-ERR not now\r\n");
        break;
    case Faute::LigneAjoutee:
        // The answer's own ".\r\n" is removed, then put back after the added line.
        flux->envoyer(reponse.chopped(3) + ligneAjoutee + "\r\n.\r\n");
        break;
    case Faute::ListeVide:
        flux->envoyer("+OK\r\n.\r\n");
        break;
    case Faute::ListeImpaire:
    case Faute::IdsChanges: {
        // Splitting on '\n' leaves each line's '\r' in place. Once the status line is taken off,
        // index 1 is the second data line, so ListeImpaire drops the 2nd, 4th and so on. Only ids
        // written after " u" change under IdsChanges.
        QList<QByteArray> l = reponse.split('\n');
        QByteArray r = l.takeFirst() + '\n';
        for (int i = 0; i < l.size(); ++i) {
            if (l[i].startsWith('.') || l[i].isEmpty()) continue;
            if (faute == Faute::ListeImpaire && i % 2 == 1) continue;
            r += (faute == Faute::IdsChanges ? QByteArray(l[i]).replace(" u", " changed-") : l[i]) + '\n';
        }
        flux->envoyer(r + ".\r\n");
        break;
    }
    case Faute::TailleFausse: {
        // The size, last on each line, becomes negative; the rest is as answered.
        QByteArray r;
        for (const QByteArray& l : reponse.split('\n')) {
            if (l.isEmpty()) continue;
            // "2 131\r" becomes "2 -131\r". The "+OK scan" status line and the dot line are kept
            // as they are.
            const qsizetype blanc = l.lastIndexOf(' ');
            r += (blanc < 0 || l.startsWith("+OK scan") ? l : l.left(blanc) + " -" + l.mid(blanc + 1)) + '\n';
        }
        flux->envoyer(r);
        break;
    }
    case Faute::TailleTab: {
        QByteArray r;
        for (const QByteArray& l : reponse.split('\n')) {
            if (l.isEmpty()) continue;
            const bool taille = !l.startsWith('.') && !l.startsWith("+OK scan");
            // chopped(1) removes the '\r', which goes back after the note: "1 131\r" becomes "1
            // 131\t(unread)\r".
            r += (taille ? l.chopped(1) + "\t(unread)\r" : l) + '\n';
        }
        flux->envoyer(r);
        break;
    }
    case Faute::TailleX: {
        // This is the end of the second line, the first size line, so "1 131" becomes "1 131x". A
        // one-line answer has no second CRLF and is sent unchanged.
        const qsizetype fin = reponse.indexOf("\r\n", reponse.indexOf("\r\n") + 2);
        flux->envoyer(fin < 0 ? reponse : reponse.left(fin) + "x" + reponse.mid(fin));
        break;
    }
    case Faute::ValideSilence:
    case Faute::ValideCoupure:
    case Faute::ValideRefus:
        valider();
        if (faute == Faute::ValideCoupure) flux->couper();
        if (faute == Faute::ValideRefus) {
            flux->envoyer("-ERR some deleted messages not removed\r\n");
            flux->couper();
        }
        break;
    }
    // The normal QUIT path is skipped when a fault is played, so panneApresQuit is applied here.
    // Deletions that were not committed are kept in m_enSuspens for validerTard().
    if (etape == Etape::Quit) {
        if (panneApresQuit) m_panne = true;
        if (faute != Faute::ValideSilence && faute != Faute::ValideCoupure && faute != Faute::ValideRefus)
            for (int i : std::as_const(m_marques))
                m_enSuspens << m_vue[i - 1].no;
    }
    if (apresFaute) apresFaute();
    return true;
}

void ServeurPop3Fautif::repondre(const QByteArray& l) {
    if (!flux || !flux->ouvert()) return;
    lignes << l;
    // A missing or non-numeric second word gives 0, which existe rejects. Marked numbers also fail
    // existe, so a second DELE of the same number gets -ERR.
    const auto numero = [&l] { return l.split(' ').value(1).toInt(); };
    const auto existe = [this](int n) { return n >= 1 && n <= m_vue.size() && !m_marques.contains(n); };
    QByteArray reponse;
    Etape etape = Etape::Accueil;
    bool multi = false;
    if (l.startsWith("USER ")) {
        etape = Etape::User;
        reponse = "+OK\r\n";
    } else if (l.startsWith("PASS ")) {
        etape = Etape::Pass;
        reponse = "+OK logged in\r\n";
    } else if (l.startsWith("APOP ")) {
        etape = Etape::Apop;
        reponse = "+OK logged in\r\n";
    } else if (l == "STAT") {
        etape = Etape::Stat;
        const qsizetype n = m_vue.size() - m_marques.size();
        // Each message counts as 80 bytes here, whereas LIST gives real sizes.
        reponse = "+OK " + QByteArray::number(n) + ' ' + QByteArray::number(n * 80) + "\r\n";
    } else if (l == "UIDL") {
        etape = Etape::Uidl;
        multi = !sansUidl;
        reponse = sansUidl ? "-ERR command not supported\r\n" : "+OK\r\n";
        for (int i = 1; multi && i <= m_vue.size(); ++i)
            if (!m_marques.contains(i) && m_vue[i - 1].no != uidlOmis)
                reponse += QByteArray::number(i) + ' ' + uid(i) + "\r\n";
        if (multi) reponse += ".\r\n";
    } else if (l.startsWith("TOP ")) {
        etape = Etape::Top;
        // existe is checked before m_vue is indexed. The line count is the third word plus
        // lignesEnPlus.
        multi = existe(numero());
        reponse = multi ? "+OK\r\n" +
                              premieresLignes(corps(m_vue[numero() - 1].no),
                                              l.split(' ').value(2).toInt() + lignesEnPlus) +
                              ".\r\n"
                        : "-ERR no such message\r\n";
    } else if (l == "LIST") {
        etape = Etape::List;
        multi = true;
        reponse = "+OK scan listing follows\r\n";
        for (int i = 1; i <= m_vue.size(); ++i)
            if (!m_marques.contains(i))
                reponse +=
                    QByteArray::number(i) + ' ' + QByteArray::number(corps(m_vue[i - 1].no).size()) + "\r\n";
        reponse += ".\r\n";
    } else if (l.startsWith("LIST ")) {
        etape = Etape::List;
        reponse = existe(numero()) ? "+OK " + QByteArray::number(numero()) + ' ' +
                                         QByteArray::number(corps(m_vue[numero() - 1].no).size()) + "\r\n"
                                   : "-ERR no such message\r\n";
    } else if (l.startsWith("DELE ")) {
        etape = Etape::Dele;
        if (existe(numero())) {
            m_marques << numero();
            reponse = "+OK marked\r\n";
        } else {
            reponse = "-ERR no such message\r\n";
        }
    } else if (l == "QUIT") {
        etape = Etape::Quit;
        reponse = "+OK bye\r\n";
    } else {
        // Unknown commands are answered at once, so they are never trapped or counted.
        flux->envoyer("-ERR unknown command\r\n");
        return;
    }
    if (piege(etape, reponse, multi)) return;
    if (etape == Etape::Quit) {
        // The session's deletions are done now, and only now.
        valider();
        if (panneApresQuit) m_panne = true;
        flux->envoyer(reponse);
        flux->couper();
        return;
    }
    flux->envoyer(reponse);
}

} // namespace qm::test
