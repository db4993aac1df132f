#pragma once
// What the harnesses of real servers share: a temporary folder the server's account can reach, the server
// run as that account and as the leader of its own process group, a watcher that ends the group if the test
// program dies without arreter(), the wait until it answers, and new ports when another program took one
// between the probe and the server's bind.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QTemporaryDir;

namespace qm::test {

// The program's path, found on PATH or in the sbin folders a normal user's PATH often lacks; empty when
// it is missing.
QString trouverOutil(const QString& nom);
// Puts data in place of what the file held; false when it could not be written in full.
bool ecrireFichier(const QString& chemin, const QByteArray& data);
// n distinct ports of 127.0.0.1 that were free a moment ago; empty when none could be had.
QList<quint16> portsLibres(int n);

class ServeurLocal {
public:
    // How the server's process ends when it cannot become the chosen account.
    static constexpr int kCompteRefuse = 126;

    enum class Attente { Pret, Arrete, Delai };

    // banc names the harness in its warnings; journal is the server's log, a file of the folder.
    ServeurLocal(const char* banc, const QString& journal);
    ~ServeurLocal(); // stops the server
    ServeurLocal(const ServeurLocal&) = delete;
    ServeurLocal& operator=(const ServeurLocal&) = delete;

    // The account the server runs as: the current user, or "nobody" when the tests run as root (servers
    // refuse to run as uid 0), in gidSousRoot or else in nobody's own group. "nobody" must exist.
    void choisirCompte(std::optional<uint> gidSousRoot = std::nullopt);
    bool sousRoot() const { return m_sousRoot; }
    uint uid() const { return m_uid; }
    uint gid() const { return m_gid; }

    // A new temporary folder "<prefixe>-XXXXXX", in place of the one before. False, with the reason in
    // *erreur, when it cannot be made.
    bool creerDossier(const QString& prefixe, QString* erreur);
    QString dossier() const;
    QString chemin(const QString& nom) const; // empty without a folder
    // The server's log, empty until it writes one.
    QString journal() const;
    // Gives the file (a link itself, not what it points to) to the server's account, when running as root.
    void donnerAuServeur(const QString& chemin) const;

    // Up to four times: takes n free ports and gives them to essai, which writes what the server needs
    // and starts it (false, with the reason in *erreur, when that failed). When another program took a
    // port first ("Address already in use" in the log or the reason), the server is stopped, its log
    // removed, and new ports are tried.
    bool demarrerSurPortsLibres(int n, const std::function<bool(const QList<quint16>&)>& essai,
                                QString* erreur);

    // Starts the tool named programme as the chosen account, in a process group of its own, then its
    // watcher. dansEnfant runs in the child just before exec: async-signal-safe calls only. With
    // versJournal the server's outputs are appended to the log, otherwise kept for sortie().
    bool lancer(const QString& programme, const QStringList& arguments, QString* erreur,
                const std::function<void()>& dansEnfant = {}, bool versJournal = false);
    // Until repond() says the server answers, the server ends, or timeoutMs have passed.
    Attente attendre(int timeoutMs, const std::function<bool()>& repond);
    bool enCours() const;
    int codeSortie() const;
    QByteArray sortie();
    // Stops the server and every process of its group; the folder stays until the next one or the end.
    void arreter();

private:
    const char* m_banc;
    QString m_journal;
    std::unique_ptr<QTemporaryDir> m_dossier;
    std::unique_ptr<QProcess> m_processus; // the server, leader of its own process group
    std::unique_ptr<QProcess> m_veilleur;  // ends that group if this program dies without arreter()
    uint m_uid = 0;
    uint m_gid = 0;
    bool m_sousRoot = false;
};

} // namespace qm::test

// Starts a real server in initTestCase (or any test function): skips when this machine cannot run it (a
// failure instead when QM_REQUIRE_REAL_SERVERS is set, as the CI run does), fails with the server's own
// words when it does not start. what names the tests skipped: "the tests against <what> are skipped".
#define QM_START_LOCAL_SERVER(Server, server, what)                                                          \
    do {                                                                                                     \
        const QString qmMissing_ = Server::missingReason();                                                  \
        if (!qmMissing_.isEmpty()) {                                                                         \
            if (qEnvironmentVariableIsSet("QM_REQUIRE_REAL_SERVERS"))                                        \
                QFAIL(qPrintable(qmMissing_ + QStringLiteral(" (QM_REQUIRE_REAL_SERVERS is set)")));         \
            QSKIP(qPrintable(qmMissing_ + QStringLiteral(": the tests against " what " are skipped")));      \
        }                                                                                                    \
        QVERIFY2((server).start(), qPrintable((server).error()));                                            \
    } while (false)
