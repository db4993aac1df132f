// What a listed message keeps of the bytes it was read from, through the real socket: a read's buffer has
// tens of kilobytes of room, whatever it holds, and thousands of records are kept for the whole run.

#include "support/TestSupport.h"

#include "decode/CodeTable.h"
#include "decode/Encodings.h"
#include "fetch/EnregistrementMessage.h"
#include "platform/EmailMessage.h"
#include "platform/Pop3Socket.h"
#include "store/MainState.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

using namespace qm;
using platform::Pop3Socket;

namespace {

// Room a kept text may hold past its bytes.
constexpr qsizetype kMarge = 64;

// A plain message of about that many bytes, CR LF line ends, no line that begins with a dot.
QByteArray message(qsizetype octets, char lettre) {
    QByteArray t =
        "From: a@example.com\r\nTo: me@example.com\r\nSubject: s " + QByteArray(1, lettre) + "\r\n\r\n";
    while (t.size() < octets) {
        const qsizetype n = std::clamp<qsizetype>(octets - t.size() - 2, 1, 998);
        t += QByteArray(n, lettre) + "\r\n";
    }
    return t;
}

// A server on the loopback whose answers to TOP the test writes itself, as it wants them cut.
class Serveur : public QObject {
public:
    Serveur() {
        connect(&m_serveur, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = m_serveur.nextPendingConnection()) {
                lien = s;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    while (s->canReadLine()) {
                        const QByteArray l = s->readLine().trimmed();
                        recu << l;
                        if (!l.startsWith("TOP")) s->write("+OK\r\n");
                    }
                });
                s->write("+OK ready\r\n");
            }
        });
    }
    bool ecouter() { return m_serveur.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_serveur.serverPort(); }
    QByteArrayList recu;
    QPointer<QTcpSocket> lien;

private:
    QTcpServer m_serveur;
};

} // namespace

class TestOctetsReleve : public QObject {
    Q_OBJECT

    QList<decode::Encodage> m_encod;
    decode::CodeTable m_codes;
    MainState m_etat;

private Q_SLOTS:
    void octetsGardes_data() {
        QTest::addColumn<QByteArrayList>("textes");
        QTest::addColumn<bool>("deuxLectures"); // each answer's bytes go in two writes, one read apart
        QTest::newRow("200 B") << QByteArrayList{message(200, 'a')} << false;
        QTest::newRow("1 KB") << QByteArrayList{message(1000, 'a')} << false;
        QTest::newRow("3 KB") << QByteArrayList{message(3000, 'a')} << false;
        QTest::newRow("3 KB over two reads") << QByteArrayList{message(3000, 'a')} << true;
        QTest::newRow("two answers back to back")
            << QByteArrayList{message(200, 'a'), message(1000, 'b')} << false;
        QTest::newRow("3 MB") << QByteArrayList{message(3 * 1024 * 1024, 'a')} << false;
    }
    void octetsGardes() {
        QFETCH(QByteArrayList, textes);
        QFETCH(bool, deuxLectures);
        Serveur serveur;
        QVERIFY(serveur.ecouter());
        Pop3Socket client;
        QSignalSpy login(&client, &Pop3Socket::LoginSuccessful);
        QSignalSpy recues(&client, &Pop3Socket::DonneesRecues);
        QByteArrayList lus;
        connect(&client, &Pop3Socket::TopLinesRetrieved, this, [&](int, const QByteArray& t) { lus << t; });
        client.setAddress(QStringLiteral("127.0.0.1"));
        client.setPort(serveur.port());
        client.setUsername(QStringLiteral("bob"));
        client.setPassword(QStringLiteral("secret"));
        client.Connect();
        QTRY_COMPARE_WITH_TIMEOUT(login.count(), 1, 10000);
        for (int i = 1; i <= textes.size(); ++i)
            client.RetrieveLines(i, 100000);
        QTRY_VERIFY_WITH_TIMEOUT(serveur.recu.contains("TOP 1 100000"), 10000);
        QByteArray fil;
        for (const QByteArray& t : textes) {
            const QByteArray reponse = "+OK\r\n" + t + ".\r\n";
            if (!deuxLectures) {
                fil += reponse;
                continue;
            }
            const qsizetype moitie = reponse.size() / 2;
            const qsizetype avant = recues.count();
            serveur.lien->write(reponse.left(moitie));
            QTRY_VERIFY_WITH_TIMEOUT(recues.count() > avant, 10000);
            serveur.lien->write(reponse.mid(moitie));
        }
        if (!fil.isEmpty()) serveur.lien->write(fil);
        QTRY_COMPARE_WITH_TIMEOUT(lus.size(), textes.size(), 20000);
        QCOMPARE(lus, textes);
        // The signal's own array goes with the event; the test keeps copies of what it handed on.
        for (int i = 0; i < lus.size(); ++i) {
            QVERIFY2(lus[i].capacity() <= lus[i].size() + kMarge,
                     qPrintable(QStringLiteral("answer %1: %2 bytes in room for %3")
                                    .arg(i + 1)
                                    .arg(lus[i].size())
                                    .arg(lus[i].capacity())));
            const MessageRecord r =
                fetch::CreerTabEmail(lus[i], i + 1, 7, 20, fetch::ContexteMessage{m_encod, m_codes, m_etat});
            QVERIFY(r.EmailNo);
            const QByteArray& brut = r.EmailNo->rawBytes();
            QCOMPARE(brut, textes[i]);
            QVERIFY2(brut.capacity() <= brut.size() + kMarge,
                     qPrintable(QStringLiteral("record %1: %2 bytes in room for %3")
                                    .arg(i + 1)
                                    .arg(brut.size())
                                    .arg(brut.capacity())));
        }
    }
};

QM_TEST_MAIN(TestOctetsReleve)
#include "tst_octetsreleve.moc"
