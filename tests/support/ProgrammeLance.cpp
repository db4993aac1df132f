#include "support/ProgrammeLance.h"

#include "util/fncts_prefsfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <sys/resource.h>

namespace qm::test {

namespace {

// A port free on every interface a moment ago: Qt's VNC server listens on all of them.
quint16 portLibre() {
    QTcpServer probe;
    return probe.listen(QHostAddress::Any, 0) ? probe.serverPort() : 0;
}

// The leak list the tests use, plus the VNC platform's own frame buffer, which it never frees: without
// it every run of the program under the leak checker would end in a failure that is not ours.
QString listeFuites(const QString& dir, const QString& lsanOptions) {
    QByteArray contenu;
    QStringList options = lsanOptions.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < options.size(); ++i)
        if (options[i].startsWith(QLatin1String("suppressions="))) {
            QFile f(options[i].mid(13));
            if (f.open(QIODevice::ReadOnly)) contenu = f.readAll() + '\n';
            options.removeAt(i--);
        }
    contenu += "leak:libqvnc.so\n";
    const QString path = QDir(dir).filePath(QStringLiteral("lsan.supp"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(contenu);
    options.append(QStringLiteral("suppressions=") + path);
    return options.join(QLatin1Char(':'));
}

} // namespace

ProgrammeLance::ProgrammeLance(const QString& home)
    : m_home(home), m_travail(std::make_unique<QTemporaryDir>()),
      m_env(QProcessEnvironment::systemEnvironment()) {
    const QDir h(home);
    h.mkpath(QStringLiteral("share"));
    h.mkpath(QStringLiteral("config"));
    h.mkpath(QStringLiteral("cache"));
    m_env.insert(QStringLiteral("HOME"), home);
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), h.filePath(QStringLiteral("share")));
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), h.filePath(QStringLiteral("config")));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), h.filePath(QStringLiteral("cache")));
    // A temporary folder is the owner's alone, as the runtime folder must be.
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_travail->path());
    m_env.insert(QStringLiteral("LSAN_OPTIONS"),
                 listeFuites(m_travail->path(), m_env.value(QStringLiteral("LSAN_OPTIONS"))));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

ProgrammeLance::~ProgrammeLance() {
    m_ecran.abort();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ProgrammeLance::chemin() {
#ifdef QM_PROGRAMME
    return QStringLiteral(QM_PROGRAMME);
#else
    return QString();
#endif
}

QString ProgrammeLance::dossierPrefs() const {
    return QDir(QDir(m_home).filePath(QStringLiteral("share"))).filePath(Fncts::NomDossAppData());
}

void ProgrammeLance::definirVariable(const QString& name, const QString& value) {
    m_env.insert(name, value);
}

bool ProgrammeLance::demarrer(int timeoutMs) {
    m_erreur.clear();
    if (chemin().isEmpty()) {
        m_erreur = QStringLiteral("the test was built without the program's path");
        return false;
    }
    m_port = portLibre();
    if (m_port == 0) {
        m_erreur = QStringLiteral("no free port for the program's screen");
        return false;
    }
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=1280x1024:port=%1").arg(m_port));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(m_home);
    m_process.start(chemin(), {});
    if (!m_process.waitForStarted(timeoutMs)) {
        m_erreur = QStringLiteral("the program did not start: ") + m_process.errorString();
        return false;
    }
    return connecterEcran(timeoutMs);
}

bool ProgrammeLance::connecterEcran(int timeoutMs) {
    const QDeadlineTimer limite(timeoutMs);
    // The screen listens once the program's application object is made.
    while (true) {
        m_ecran.connectToHost(QHostAddress::LocalHost, m_port);
        if (m_ecran.waitForConnected(1000)) break;
        m_ecran.abort();
        if (limite.hasExpired() || m_process.state() == QProcess::NotRunning) {
            m_erreur = QStringLiteral("the program's screen did not answer: ") + sortie();
            return false;
        }
        QTest::qWait(100);
    }
    const int reste = int(qMax<qint64>(1000, limite.remainingTime()));
    // Protocol version: the server's own is given back; then the security types, "none" taken.
    QByteArray version;
    if (!lire(&version, 12, reste) || !version.startsWith("RFB 003.")) {
        m_erreur = QStringLiteral("no screen protocol greeting: ") + QString::fromLatin1(version);
        return false;
    }
    if (!envoyer(version)) return false;
    QByteArray b;
    if (version == "RFB 003.003\n") {
        if (!lire(&b, 4, reste) || qFromBigEndian<quint32>(b.constData()) != 1) {
            m_erreur = QStringLiteral("the screen asks for a password");
            return false;
        }
    } else {
        if (!lire(&b, 1, reste) || !lire(&b, quint8(b[0]), reste) || !b.contains('\x01')) {
            m_erreur = QStringLiteral("the screen offers no access without a password");
            return false;
        }
        if (!envoyer(QByteArray(1, '\x01')) || !lire(&b, 4, reste) ||
            qFromBigEndian<quint32>(b.constData()) != 0) {
            m_erreur = QStringLiteral("the screen refused the access without a password");
            return false;
        }
    }
    // Shared session; the server's description (size, pixel format, name) is read and left.
    if (!envoyer(QByteArray(1, '\x01')) || !lire(&b, 24, reste)) return false;
    const quint32 nameLength = qFromBigEndian<quint32>(b.constData() + 20);
    return lire(&b, qsizetype(nameLength), reste);
}

bool ProgrammeLance::lire(QByteArray* out, qsizetype n, int timeoutMs) {
    const QDeadlineTimer limite(timeoutMs);
    while (m_ecran.bytesAvailable() < n) {
        if (limite.hasExpired() || m_ecran.state() != QAbstractSocket::ConnectedState) {
            if (m_erreur.isEmpty()) m_erreur = QStringLiteral("the program's screen went silent");
            return false;
        }
        m_ecran.waitForReadyRead(int(qMin<qint64>(200, qMax<qint64>(1, limite.remainingTime()))));
    }
    *out = m_ecran.read(n);
    return true;
}

bool ProgrammeLance::envoyer(const QByteArray& bytes) {
    m_ecran.write(bytes);
    if (!m_ecran.waitForBytesWritten(5000) && m_ecran.bytesToWrite() > 0) {
        m_erreur = QStringLiteral("the program's screen takes no input");
        return false;
    }
    return true;
}

bool ProgrammeLance::taper(const QList<quint32>& keys) {
    const auto evenement = [](quint32 key, bool down) {
        QByteArray e(8, '\0');
        e[0] = 4; // key event
        e[1] = down ? 1 : 0;
        qToBigEndian(key, e.data() + 4);
        return e;
    };
    QByteArray bytes;
    for (quint32 key : keys)
        bytes += evenement(key, true);
    for (qsizetype i = keys.size() - 1; i >= 0; --i)
        bytes += evenement(keys[i], false);
    return envoyer(bytes);
}

bool ProgrammeLance::signaler(int signal) {
    const qint64 pid = m_process.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}

namespace {

// Whether the thread sleeps in its event loop's poll (Linux: its state and the kernel function it waits
// in); a kernel that does not tell the function leaves the state alone to say it.
bool endormiDansSaBoucle(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = stat.readAll();
    const qsizetype fin = s.lastIndexOf(')'); // the name may hold blanks and parentheses
    if (fin < 0 || fin + 2 >= s.size() || s[fin + 2] != 'S') return false;
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    const QByteArray ou = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray();
    return ou.isEmpty() || ou == "0" || ou.contains("poll");
}

} // namespace

bool ProgrammeLance::attendreAttente(int timeoutMs) {
    const QDeadlineTimer limite(timeoutMs);
    // Keys sent are in its socket by now: it cannot sleep before it has taken them in.
    if (m_ecran.state() == QAbstractSocket::ConnectedState) m_ecran.waitForBytesWritten(5000);
    while (m_process.state() != QProcess::NotRunning) {
        // Twice in a row, a moment apart: a sleep between two steps of its work is not its waiting.
        if (endormiDansSaBoucle(m_process.processId())) {
            QTest::qWait(50);
            if (endormiDansSaBoucle(m_process.processId())) return true;
        }
        if (limite.hasExpired()) return false;
        QTest::qWait(20);
    }
    return false;
}

bool ProgrammeLance::limiterFichiers(qint64 octets) {
    const qint64 pid = m_process.processId();
    struct rlimit limite = {};
    if (pid <= 0 || ::prlimit(pid_t(pid), RLIMIT_FSIZE, nullptr, &limite) != 0) return false;
    limite.rlim_cur = rlim_t(octets);
    return ::prlimit(pid_t(pid), RLIMIT_FSIZE, &limite, nullptr) == 0;
}

bool ProgrammeLance::quitter(int timeoutMs) {
    const QDeadlineTimer limite(timeoutMs);
    while (m_process.state() != QProcess::NotRunning) {
        if (limite.hasExpired()) return false;
        if (m_ecran.state() == QAbstractSocket::ConnectedState) taper({kToucheControle, 'q'});
        m_process.waitForFinished(int(qMin<qint64>(1500, qMax<qint64>(1, limite.remainingTime()))));
    }
    return true;
}

bool ProgrammeLance::enCours() const {
    return m_process.state() != QProcess::NotRunning;
}

QString ProgrammeLance::sortie() {
    m_sortie += m_process.readAll();
    return QString::fromLocal8Bit(m_sortie);
}

} // namespace qm::test
