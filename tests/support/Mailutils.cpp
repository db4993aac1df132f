#include "support/Mailutils.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTcpSocket>
#include <QThread>

#include <crypt.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {

namespace {

struct Account {
    const char* login;
    const char* password;
};
constexpr Account kAccounts[] = {
    {Mailutils::kAlice, "alicepw"},
    {Mailutils::kBob, "bobpw"},
    {Mailutils::kCarol, "carol has blanks"},
};
// pop3d finds "name@domain" in the file of that domain, in its password-files folder.
constexpr const char* kDomain = "qm.test";

const Account* account(const QString& login) {
    for (const Account& a : kAccounts)
        if (login == QLatin1String(a.login)) return &a;
    return nullptr;
}

QString localPart(const QString& login) {
    return login.section(QLatin1Char('@'), 0, 0);
}

bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Called between fork and exec: only async-signal-safe calls, on bytes made before the fork.
bool writeProcFile(const char* path, const QByteArray& data) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, data);
    ::close(fd);
    return ok;
}

// In a new user namespace, the current group is seen as "mail" (pop3d's setgid("mail") then changes
// nothing) and the current user stays itself.
bool enterMailGroup(const QByteArray& uidMap, const QByteArray& gidMap) {
    return ::unshare(CLONE_NEWUSER) == 0 && writeProcFile("/proc/self/setgroups", "deny") &&
           writeProcFile("/proc/self/uid_map", uidMap) && writeProcFile("/proc/self/gid_map", gidMap);
}

QByteArray idMap(uint inside, uint outside) {
    return QByteArray::number(inside) + ' ' + QByteArray::number(outside) + " 1\n";
}

// A child made with exit code 125 could not enter its namespace.
constexpr int kNoNamespace = 125;

// Whether an unprivileged process here may make a user namespace, where pop3d can run in "mail".
bool userNamespacesWork(uint mailGid) {
    QProcess p;
    const QByteArray uidMap = idMap(geteuid(), geteuid());
    const QByteArray gidMap = idMap(mailGid, getegid());
    p.setChildProcessModifier([uidMap, gidMap] {
        if (!enterMailGroup(uidMap, gidMap)) _exit(kNoNamespace);
    });
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One message as an mbox holds it: the "From " line, LF line ends, every line that reads as a "From "
// line once its leading ">" are taken away gets one more, and a blank line after it.
QByteArray mboxEntry(const QByteArray& raw) {
    QByteArray text = raw;
    text.replace("\r\n", "\n");
    if (!text.endsWith('\n')) text += '\n';
    QByteArray out = "From qm-test@localhost Mon Jan  1 10:00:00 2024\n";
    for (const QByteArray& line : text.chopped(1).split('\n')) {
        qsizetype i = 0;
        while (i < line.size() && line[i] == '>')
            ++i;
        if (line.mid(i).startsWith("From ")) out += '>';
        out += line + '\n';
    }
    return out + '\n';
}

} // namespace

Mailutils::Mailutils() = default;

Mailutils::~Mailutils() {
    stop();
}

QString Mailutils::missingReason() {
    const QString pop3d = trouverOutil(QStringLiteral("pop3d"));
    if (pop3d.isEmpty())
        return QStringLiteral("pop3d is not installed (package mailutils-pop3d, see tools/setup)");
    QProcess version;
    version.setProcessChannelMode(QProcess::MergedChannels);
    version.start(pop3d, {QStringLiteral("--version")});
    if (!version.waitForFinished(10000) || !version.readAll().contains("GNU Mailutils"))
        return QStringLiteral("%1 is not GNU Mailutils' pop3d").arg(pop3d);
    const group* mail = getgrnam("mail");
    if (!mail) return QStringLiteral("no \"mail\" group: GNU pop3d will not start without one");
    if (geteuid() == 0) {
        if (!getpwnam("nobody"))
            return QStringLiteral(
                "running as root without a \"nobody\" account for the test server to run as");
    } else if (getegid() != mail->gr_gid && !userNamespacesWork(mail->gr_gid)) {
        return QStringLiteral("pop3d must run in the \"mail\" group, and this user can neither join it nor "
                              "make a user namespace");
    }
    return {};
}

QStringList Mailutils::users() const {
    QStringList names;
    for (const Account& a : kAccounts)
        names << QString::fromLatin1(a.login);
    return names;
}

QString Mailutils::password(const QString& user) const {
    const Account* a = account(user);
    return a ? QString::fromLatin1(a->password) : QString();
}

QString Mailutils::mboxPath(const QString& user) const {
    return account(user) ? path(QStringLiteral("home/%1/INBOX").arg(localPart(user))) : QString();
}

QString Mailutils::log() const {
    return m_serveur.journal();
}

bool Mailutils::isRunning() const {
    return m_serveur.enCours();
}

bool Mailutils::writeConfiguration() {
    // The server's own password file: "generic" authentication compares crypt() of the PASS argument
    // with the hash found there. The uid is the server's own, so its switch to the user changes nothing.
    QByteArray passwd;
    for (const Account& a : kAccounts) {
        crypt_data data{};
        const char* hash = crypt_r(a.password, "$6$qmtest$", &data);
        if (!hash || hash[0] != '$') {
            m_error = QStringLiteral("crypt() cannot hash the test passwords with SHA-512");
            return false;
        }
        const QString login = QString::fromLatin1(a.login);
        passwd += QStringLiteral("%1:%2:%3:%4:Quillmoat test:%5:/bin/false\n")
                      .arg(localPart(login), QString::fromLatin1(hash))
                      .arg(m_serveur.uid())
                      .arg(m_serveur.gid())
                      .arg(path(QStringLiteral("home/") + localPart(login)))
                      .toLocal8Bit();
    }

    // Placeholders, not QString::arg: the values may hold "%".
    QString conf = QStringLiteral(R"(# A private POP3 server for the tests, on loopback only.
mode daemon;
foreground yes;
pidfile "@DIR@/pop3d.pid";
tls-mode false;
server 127.0.0.1:@POP3@ {
  tls-mode false;
  # every session's commands and answers go to the log (PASS masked)
  transcript yes;
};
# logins "user@domain", from the domain's file in passwd-dir; no PAM, no system accounts
auth {
  authorization virtdomain;
  authentication generic;
};
virtdomain {
  passwd-dir "@DIR@/domains";
};
logging {
  syslog no;
};
tcp-wrappers {
  enable no;
};
)");
    conf.replace(QLatin1String("@DIR@"), m_serveur.dossier())
        .replace(QLatin1String("@POP3@"), QString::number(m_pop3Port));
    if (!ecrireFichier(path(QStringLiteral("domains/") + QLatin1String(kDomain)), passwd) ||
        !ecrireFichier(path(QStringLiteral("pop3d.conf")), conf.toLocal8Bit())) {
        m_error = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    return true;
}

bool Mailutils::launch() {
    const bool userNamespace = m_userNamespace;
    const QByteArray uidMap = idMap(m_serveur.uid(), m_serveur.uid());
    const QByteArray gidMap = idMap(m_mailGid, m_serveur.gid());
    // --config-file alone: the site's configuration is never read.
    return m_serveur.lancer(
               QStringLiteral("pop3d"),
               {QStringLiteral("--config-file=") + path(QStringLiteral("pop3d.conf"))}, &m_error,
               [userNamespace, uidMap, gidMap] {
                   if (userNamespace && !enterMailGroup(uidMap, gidMap)) _exit(kNoNamespace);
               },
               true) &&
           waitUntilListening(10000);
}

bool Mailutils::waitUntilListening(int timeoutMs) {
    // A greeting read and a QUIT answered: a bare connect would leave an "unexpected eof" in the log.
    auto greets = [this] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_pop3Port);
        if (!s.waitForConnected(500) || !s.waitForReadyRead(2000) || !s.readLine().startsWith("+OK"))
            return false;
        s.write("QUIT\r\n");
        s.waitForReadyRead(2000);
        return true;
    };
    switch (m_serveur.attendre(timeoutMs, greets)) {
    case ServeurLocal::Attente::Pret:
        return true;
    case ServeurLocal::Attente::Arrete: {
        QString why;
        if (m_serveur.codeSortie() == kNoNamespace)
            why = QStringLiteral("cannot make the user namespace that puts pop3d in the \"mail\" group\n");
        if (m_serveur.codeSortie() == ServeurLocal::kCompteRefuse)
            why = QStringLiteral("cannot become \"nobody\" in the \"mail\" group\n");
        m_error = QStringLiteral("pop3d stopped at start (exit %1):\n%2%3")
                      .arg(m_serveur.codeSortie())
                      .arg(why, log());
        return false;
    }
    case ServeurLocal::Attente::Delai:
        break;
    }
    m_error = QStringLiteral("pop3d did not answer on port %1 in time:\n%2").arg(m_pop3Port).arg(log());
    stop();
    return false;
}

bool Mailutils::start() {
    if (isRunning()) return true;
    m_error.clear();
    if (const QString missing = missingReason(); !missing.isEmpty()) {
        m_error = missing;
        return false;
    }
    m_mailGid = getgrnam("mail")->gr_gid;
    m_serveur.choisirCompte(m_mailGid);
    m_userNamespace = !m_serveur.sousRoot() && m_serveur.gid() != m_mailGid;
    if (!m_serveur.creerDossier(QStringLiteral("qm-mailutils"), &m_error)) return false;
    QDir root(m_serveur.dossier());
    bool made = root.mkpath(QStringLiteral("domains"));
    for (const QString& u : users())
        made = made && root.mkpath(QStringLiteral("home/") + localPart(u)) && ecrireFichier(mboxPath(u), {});
    if (!made) {
        m_error = QStringLiteral("cannot make the server's folders in ") + m_serveur.dossier();
        return false;
    }

    return m_serveur.demarrerSurPortsLibres(
        1,
        [this](const QList<quint16>& ports) {
            m_pop3Port = ports[0];
            if (!writeConfiguration()) return false;
            if (m_serveur.sousRoot()) {
                m_serveur.donnerAuServeur(m_serveur.dossier());
                for (const QString& sub : {QStringLiteral("domains"), QStringLiteral("home")})
                    m_serveur.donnerAuServeur(path(sub));
                for (const QString& u : users()) {
                    m_serveur.donnerAuServeur(QFileInfo(mboxPath(u)).path());
                    m_serveur.donnerAuServeur(mboxPath(u));
                }
            }
            return launch();
        },
        &m_error);
}

void Mailutils::stop() {
    m_serveur.arreter();
}

bool Mailutils::writeMbox(const QString& user, const QByteArray& text) {
    const QString mbox = mboxPath(user);
    if (mbox.isEmpty()) {
        qWarning("Mailutils harness: no user %s", qPrintable(user));
        return false;
    }
    // A session holds the mailbox's dot lock from its login to its end.
    const QString lock = mbox + QStringLiteral(".lock");
    QDeadlineTimer deadline(5000);
    while (QFile::exists(lock) && !deadline.hasExpired())
        QThread::msleep(5);
    if (QFile::exists(lock)) {
        qWarning("Mailutils harness: %s is still locked by a session", qPrintable(mbox));
        return false;
    }
    // A new file put in the old one's place: the server never reads half of it.
    QSaveFile f(mbox);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() ||
        ::fchmod(f.handle(), S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP) != 0 ||
        (m_serveur.sousRoot() && ::fchown(f.handle(), m_serveur.uid(), m_serveur.gid()) != 0) ||
        !f.commit()) {
        qWarning("Mailutils harness: cannot write %s", qPrintable(mbox));
        return false;
    }
    return true;
}

bool Mailutils::addMessage(const QString& user, const QByteArray& raw) {
    QByteArray text = mboxText(user);
    // Messages are parted by a blank line before each "From " line.
    if (!text.isEmpty() && !text.endsWith("\n\n")) text += text.endsWith('\n') ? "\n" : "\n\n";
    return writeMbox(user, text + mboxEntry(raw));
}

void Mailutils::clear(const QString& user) {
    writeMbox(user, {});
}

QByteArray Mailutils::mboxText(const QString& user) const {
    QFile f(mboxPath(user));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> Mailutils::messages(const QString& user) const {
    QList<QByteArray> out;
    const QByteArray text = mboxText(user);
    if (text.isEmpty()) return out;
    // Inside a message every "From " line is quoted, so each unquoted one starts the next message.
    for (const QByteArray& line : text.chopped(text.endsWith('\n') ? 1 : 0).split('\n')) {
        if (line.startsWith("From ")) {
            out.append(QByteArray());
            continue;
        }
        if (out.isEmpty()) continue; // not an mbox: nothing before the first "From " line is a message
        qsizetype i = 0;
        while (i < line.size() && line[i] == '>')
            ++i;
        out.last() += (i > 0 && line.mid(i).startsWith("From ") ? line.mid(1) : line) + '\n';
    }
    // The blank line before each "From " line, and at the end, belongs to the mbox.
    for (QByteArray& m : out)
        if (m.endsWith("\n\n")) m.chop(1);
    return out;
}

} // namespace qm::test
