#pragma once
// The built program run as a user runs it: its own process, its own home folder, and a screen a test can
// type on. The screen is Qt's VNC platform on a loopback port; the keys go through the remote-framebuffer
// protocol, so they reach the program as a keyboard's would, through its own shortcuts.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTcpSocket>

#include <memory>

class QTemporaryDir;

namespace qm::test {

class ProgrammeLance {
public:
    // X11 key symbols the protocol carries.
    static constexpr quint32 kToucheControle = 0xffe3;
    static constexpr quint32 kToucheEntree = 0xff0d;

    // The program's home folder is home (made when missing); data and settings go under it.
    explicit ProgrammeLance(const QString& home);
    ~ProgrammeLance(); // a program still running is killed
    ProgrammeLance(const ProgrammeLance&) = delete;
    ProgrammeLance& operator=(const ProgrammeLance&) = delete;

    // The built program's path, known at build time; empty when the test was built without it.
    static QString chemin();
    // The preferences folder the program uses under this home.
    QString dossierPrefs() const;

    // A variable set for the program, beside those of its home and screen.
    void definirVariable(const QString& name, const QString& value);

    // Starts the program and connects to its screen. False, with the reason in erreur(), when the
    // program did not start or its screen did not answer within timeoutMs.
    bool demarrer(int timeoutMs = 30000);
    // Presses the keys in order and releases them in the reverse order.
    bool taper(const QList<quint32>& keys);
    // Types the quit shortcut until the program has ended (a busy program refuses it for a while).
    // False when it is still running after timeoutMs.
    bool quitter(int timeoutMs = 30000);
    // Sends the program a signal, as the session manager does at logout or shutdown.
    bool signaler(int signal);
    // Waits until the program waits for its user: its interface thread asleep in its event loop with
    // nothing left to do, every key typed before taken in (a box it shows is up then, and takes the next
    // keys). False when it has ended, or is still busy after timeoutMs.
    bool attendreAttente(int timeoutMs = 30000);
    // A full disk for the program from now on: none of its files may grow past octets bytes (its writes
    // fail part way, the kernel's signal for it being the program's own to handle).
    bool limiterFichiers(qint64 octets);
    bool enCours() const;
    // How it ended.
    QProcess::ExitStatus statutFin() const { return m_process.exitStatus(); }
    int codeFin() const { return m_process.exitCode(); }
    // Everything it wrote on its outputs so far.
    QString sortie();
    QString erreur() const { return m_erreur; }

private:
    bool connecterEcran(int timeoutMs);
    bool lire(QByteArray* out, qsizetype n, int timeoutMs);
    bool envoyer(const QByteArray& bytes);

    QString m_home;
    std::unique_ptr<QTemporaryDir> m_travail; // the program's runtime folder and leak list
    QProcessEnvironment m_env;
    QProcess m_process;
    QTcpSocket m_ecran;
    quint16 m_port = 0;
    QByteArray m_sortie;
    QString m_erreur;
};

} // namespace qm::test
