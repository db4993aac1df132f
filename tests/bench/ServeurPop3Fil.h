#pragma once
// A scripted POP3 server on the loopback, run on a thread of its own: a benchmark that times the window's
// stalls then times the program's, not the server's building of megabyte answers. The client reaches it
// through its real socket, which hands it the bytes as the kernel delivers them.
//
// The messages are "m1", "m2", ... in the order given, with the ids "u1", "u2", ... when it gives ids;
// their numbers are their places in the mailbox as each session starts. LIST gives each message's size, its
// whole text's bytes; TOP its header and as many body lines as asked. Deletions are done at a QUIT it
// answers with +OK, as a real server's are.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>

namespace qm::test {

class ServeurPop3Fil {
public:
    ServeurPop3Fil(const QList<QByteArray>& textes, bool ids) : m_ids(ids) {
        for (const QByteArray& t : textes)
            m_boite.append({int(m_boite.size()) + 1, t.endsWith("\r\n") ? t : t + "\r\n"});
        m_ici = new QObject;
        m_ici->moveToThread(&m_fil);
        QObject::connect(&m_fil, &QThread::finished, m_ici, &QObject::deleteLater);
        m_fil.start();
        QMetaObject::invokeMethod(
            m_ici,
            [this] {
                auto* serveur = new QTcpServer(m_ici);
                QObject::connect(serveur, &QTcpServer::newConnection, m_ici, [this, serveur] {
                    while (QTcpSocket* s = serveur->nextPendingConnection())
                        session(s);
                });
                if (serveur->listen(QHostAddress::LocalHost, 0)) m_port = serveur->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServeurPop3Fil() {
        m_fil.quit();
        m_fil.wait();
    }
    ServeurPop3Fil(const ServeurPop3Fil&) = delete;
    ServeurPop3Fil& operator=(const ServeurPop3Fil&) = delete;

    // 0 when it could not listen.
    quint16 port() const { return m_port; }
    // From the next session on, the message "m" + no has that text.
    void reecrire(int no, const QByteArray& texte) {
        const QMutexLocker garde(&m_verrou);
        for (Message& m : m_boite)
            if (m.no == no) m.texte = texte.endsWith("\r\n") ? texte : texte + "\r\n";
    }
    // The messages the committed sessions left.
    int restants() const {
        const QMutexLocker garde(&m_verrou);
        return int(m_boite.size());
    }

private:
    struct Message {
        int no;
        QByteArray texte;
    };

    // What TOP gives of a text: its header and its first k body lines, a line that begins with a dot sent
    // with one more.
    static QByteArray premieresLignes(const QByteArray& texte, int k) {
        qsizetype fin = texte.indexOf("\r\n\r\n");
        fin = fin < 0 ? texte.size() : fin + 4;
        for (int i = 0; i < k && fin < texte.size(); ++i)
            fin = texte.indexOf("\r\n", fin) + 2;
        QByteArray r = texte.left(fin);
        if (r.startsWith('.') || r.contains("\n.")) {
            if (r.startsWith('.')) r.prepend('.');
            r.replace("\n.", "\n..");
        }
        return r;
    }

    void session(QTcpSocket* s) {
        struct Etat {
            QByteArray tampon;
            QList<Message> vue;
            QList<int> marques;
        };
        auto etat = std::make_shared<Etat>();
        {
            const QMutexLocker garde(&m_verrou);
            etat->vue = m_boite;
        }
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, etat] {
            etat->tampon += s->readAll();
            for (qsizetype fin; (fin = etat->tampon.indexOf("\r\n")) >= 0;) {
                const QByteArray ligne = etat->tampon.left(fin);
                etat->tampon.remove(0, fin + 2);
                repondre(s, *etat, ligne);
            }
        });
        s->write("+OK ready\r\n");
    }

    template <class Etat> void repondre(QTcpSocket* s, Etat& e, const QByteArray& ligne) {
        const QList<QByteArray> mots = ligne.split(' ');
        const QByteArray cmd = mots.value(0).toUpper();
        const int n = mots.value(1).toInt();
        const auto existe = [&e](int i) { return i >= 1 && i <= e.vue.size() && !e.marques.contains(i); };
        if (cmd == "USER" || cmd == "NOOP") {
            s->write("+OK\r\n");
        } else if (cmd == "PASS") {
            s->write("+OK logged in\r\n");
        } else if (cmd == "STAT") {
            qsizetype nb = 0, octets = 0;
            for (int i = 1; i <= e.vue.size(); ++i)
                if (existe(i)) ++nb, octets += e.vue[i - 1].texte.size();
            s->write("+OK " + QByteArray::number(nb) + ' ' + QByteArray::number(octets) + "\r\n");
        } else if (cmd == "UIDL" && mots.size() == 1) {
            if (!m_ids) {
                s->write("-ERR command not supported\r\n");
                return;
            }
            QByteArray r = "+OK\r\n";
            for (int i = 1; i <= e.vue.size(); ++i)
                if (existe(i))
                    r += QByteArray::number(i) + " u" + QByteArray::number(e.vue[i - 1].no) + "\r\n";
            s->write(r + ".\r\n");
        } else if (cmd == "LIST" && mots.size() == 1) {
            QByteArray r = "+OK scan listing follows\r\n";
            for (int i = 1; i <= e.vue.size(); ++i)
                if (existe(i))
                    r += QByteArray::number(i) + ' ' + QByteArray::number(e.vue[i - 1].texte.size()) + "\r\n";
            s->write(r + ".\r\n");
        } else if (cmd == "LIST" && existe(n)) {
            s->write("+OK " + QByteArray::number(n) + ' ' + QByteArray::number(e.vue[n - 1].texte.size()) +
                     "\r\n");
        } else if (cmd == "TOP" && existe(n)) {
            s->write("+OK\r\n");
            s->write(premieresLignes(e.vue[n - 1].texte, mots.value(2).toInt()));
            s->write(".\r\n");
        } else if (cmd == "DELE" && existe(n)) {
            e.marques << n;
            s->write("+OK marked\r\n");
        } else if (cmd == "RSET") {
            e.marques.clear();
            s->write("+OK\r\n");
        } else if (cmd == "QUIT") {
            {
                const QMutexLocker garde(&m_verrou);
                QList<int> partis;
                for (int i : std::as_const(e.marques))
                    partis << e.vue[i - 1].no;
                m_boite.removeIf([&partis](const Message& m) { return partis.contains(m.no); });
            }
            e.marques.clear();
            s->write("+OK bye\r\n");
            s->disconnectFromHost();
        } else {
            s->write("-ERR no such message or command\r\n");
        }
    }

    const bool m_ids;
    QThread m_fil;
    QObject* m_ici = nullptr; // on m_fil: the server and its sessions are its children
    quint16 m_port = 0;
    mutable QMutex m_verrou; // the mailbox, between the bench's thread and the server's
    QList<Message> m_boite;
};

} // namespace qm::test
