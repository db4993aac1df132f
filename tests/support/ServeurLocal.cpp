#include "support/ServeurLocal.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

namespace qm::test {

QString trouverOutil(const QString& nom) {
    QString found = QStandardPaths::findExecutable(nom);
    if (found.isEmpty()) // sbin is often not on a normal user's PATH
        found = QStandardPaths::findExecutable(
            nom, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    return found;
}

bool ecrireFichier(const QString& chemin, const QByteArray& data) {
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size() && f.flush();
}

QList<quint16> portsLibres(int n) {
    // All listening at the same time, so that no two are the same.
    std::vector<std::unique_ptr<QTcpServer>> sondes;
    QList<quint16> ports;
    for (int i = 0; i < n; ++i) {
        sondes.push_back(std::make_unique<QTcpServer>());
        if (!sondes.back()->listen(QHostAddress::LocalHost, 0)) return {};
        ports << sondes.back()->serverPort();
    }
    return ports;
}

ServeurLocal::ServeurLocal(const char* banc, const QString& journal) : m_banc(banc), m_journal(journal) {}

ServeurLocal::~ServeurLocal() {
    arreter();
}

void ServeurLocal::choisirCompte(std::optional<uint> gidSousRoot) {
    m_sousRoot = geteuid() == 0;
    if (m_sousRoot) {
        const passwd* nobody = getpwnam("nobody");
        m_uid = nobody->pw_uid;
        m_gid = gidSousRoot.value_or(nobody->pw_gid);
    } else {
        m_uid = geteuid();
        m_gid = getegid();
    }
}

bool ServeurLocal::creerDossier(const QString& prefixe, QString* erreur) {
    // As root the folder must be reachable by "nobody": /tmp is, a TMPDIR under a private home may not be.
    const QString base = m_sousRoot ? QStringLiteral("/tmp") : QDir::tempPath();
    m_dossier =
        std::make_unique<QTemporaryDir>(base + QLatin1Char('/') + prefixe + QStringLiteral("-XXXXXX"));
    if (!m_dossier->isValid()) {
        *erreur = QStringLiteral("cannot make a temporary folder: ") + m_dossier->errorString();
        return false;
    }
    return true;
}

QString ServeurLocal::dossier() const {
    return m_dossier ? m_dossier->path() : QString();
}

QString ServeurLocal::chemin(const QString& nom) const {
    return m_dossier ? m_dossier->filePath(nom) : QString();
}

QString ServeurLocal::journal() const {
    QFile f(chemin(m_journal));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

void ServeurLocal::donnerAuServeur(const QString& p) const {
    if (m_sousRoot && ::lchown(QFile::encodeName(p).constData(), m_uid, m_gid) != 0)
        qWarning("%s harness: cannot give %s to uid %u", m_banc, qPrintable(p), m_uid);
}

bool ServeurLocal::demarrerSurPortsLibres(int n, const std::function<bool(const QList<quint16>&)>& essai,
                                          QString* erreur) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QList<quint16> ports = portsLibres(n);
        if (ports.isEmpty()) {
            *erreur = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        if (essai(ports)) return true;
        arreter();
        // Another program may have taken a port between our probe and the server's bind: try new ones.
        if (!journal().contains(QLatin1String("Address already in use")) &&
            !erreur->contains(QLatin1String("Address already in use")))
            return false;
        QFile::remove(chemin(m_journal));
    }
    return false;
}

bool ServeurLocal::enCours() const {
    return m_processus && m_processus->state() != QProcess::NotRunning;
}

int ServeurLocal::codeSortie() const {
    return m_processus ? m_processus->exitCode() : -1;
}

QByteArray ServeurLocal::sortie() {
    return m_processus ? m_processus->readAll() : QByteArray();
}

bool ServeurLocal::lancer(const QString& programme, const QStringList& arguments, QString* erreur,
                          const std::function<void()>& dansEnfant, bool versJournal) {
    m_processus = std::make_unique<QProcess>();
    m_processus->setProcessChannelMode(QProcess::MergedChannels);
    if (versJournal) m_processus->setStandardOutputFile(chemin(m_journal), QIODevice::Append);
    const bool drop = m_sousRoot;
    const uid_t uid = m_uid;
    const gid_t gid = m_gid;
    m_processus->setChildProcessModifier([drop, uid, gid, dansEnfant] {
        // Its own process group, so that arreter() reaches every process of the server at once.
        setsid();
        if (drop && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(kCompteRefuse);
        if (dansEnfant) dansEnfant();
    });
    m_processus->start(trouverOutil(programme), arguments);
    if (!m_processus->waitForStarted(5000)) {
        *erreur = programme + QStringLiteral(" did not start: ") + m_processus->errorString();
        return false;
    }
    // A test program that crashes or is killed must not leave a server behind. The watcher reads its
    // input, a pipe from this process, until that closes, which happens however this process ends; it
    // then ends the server's group and removes its folder. It has a session of its own, so a Ctrl-C does not
    // take it first.
    m_veilleur = std::make_unique<QProcess>();
    m_veilleur->setChildProcessModifier([] { setsid(); });
    m_veilleur->start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("read -r _; kill -TERM -\"$0\"; sleep 2; rm -rf \"$1\""),
                       QString::number(m_processus->processId()), dossier()});
    if (!m_veilleur->waitForStarted(5000)) {
        *erreur = QStringLiteral("cannot start the server's watcher: ") + m_veilleur->errorString();
        return false;
    }
    return true;
}

ServeurLocal::Attente ServeurLocal::attendre(int timeoutMs, const std::function<bool()>& repond) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // waiting for its end doubles as the pause between attempts
        if (m_processus->waitForFinished(10) || m_processus->state() == QProcess::NotRunning)
            return Attente::Arrete;
        if (repond()) return Attente::Pret;
    }
    return Attente::Delai;
}

void ServeurLocal::arreter() {
    if (m_veilleur) {
        // Gone first, so that it never signals a group whose number has been handed out again.
        m_veilleur->kill();
        m_veilleur->waitForFinished(2000);
        m_veilleur.reset();
    }
    if (!m_processus) return;
    if (m_processus->state() != QProcess::NotRunning) {
        const qint64 pid = m_processus->processId();
        // The whole group, so that the server's helpers and sessions go at the same moment as its master.
        if (pid > 1) ::kill(-pid_t(pid), SIGTERM);
        if (!m_processus->waitForFinished(5000) && pid > 1) {
            ::kill(-pid_t(pid), SIGKILL);
            m_processus->waitForFinished(2000);
        }
    }
    m_processus.reset();
}

} // namespace qm::test
