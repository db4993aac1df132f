#pragma once
// The requests through which a worker has the interface thread act for it. A worker never touches a
// window: it posts a request and pauses; the interface performs the requests in the order they came and
// then resumes it. With no worker running, a request is performed at once.

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace qm::run {

// The codes, kept to name a request in the report of one no window performs.
enum class CodeRequete : qint16 {
    MessageBox = 0,
    InfosNbLignes = 2,
    Infos = 3,
    DetailsCompte = 7,
    DetailsIDs = 8,
    NbSpam = 11,
    FenetrSocket = 13,
    AjoutHist = 14,
    LigneCpteMess = 17,
    FinWMopen = 18,
    DialogErreur = 19,
};

// One typed value per request; each carries its arguments as the window takes them.
namespace req {
// The text in the plain message box.
struct MessageBox {
    QString Texte;
};
// Status line: Avant, the number of listed messages, Apres.
struct InfosNbLignes {
    QString Avant;
    QString Apres;
};
// Status line.
struct Infos {
    QString Texte;
};
// Fetch-details window: the account.
struct DetailsCompte {
    QString Texte;
};
// Fetch-details window: the asked and received message numbers; none shows an empty field.
struct DetailsIDs {
    std::optional<int> Demande;
    std::optional<int> Recu;
};
// Fetch-details window: the counts its spam label and the label's help tag show.
struct NbSpam {
    int Spam = 0;
    int Inconnus = 0;
    int Connus = 0;
};
// The connection window shown (when its toggle is on), or closed and made anew at the same place.
struct OuvrirFenetrSocket {};
struct RecreerFenetrSocket {};
// History window: the text appended.
struct AjoutHist {
    QString Texte;
};
// Message-count window: the row of the account with this index.
struct LigneCpteMess {
    int Compte = -1;
};
// End of start-up, after the loading of the preferences.
struct FinWMopen {
    bool PremierLancement = false;
};
// A server error: continue or stop; the answer is kept in Requetes::DerniereReponse.
struct DialogErreur {
    QString Message;
    QString Explication;
};
} // namespace req

using MainThreadRequest =
    std::variant<req::MessageBox, req::InfosNbLignes, req::Infos, req::DetailsCompte, req::DetailsIDs,
                 req::NbSpam, req::OuvrirFenetrSocket, req::RecreerFenetrSocket, req::AjoutHist,
                 req::LigneCpteMess, req::FinWMopen, req::DialogErreur>;

// What performing a request does; the windows give their own. Until a window gives its effect, the
// request is reported as unknown.
class CibleRequetes {
public:
    virtual ~CibleRequetes() = default;
    virtual void MessageBox(const QString& text);
    // The main window's status line, and the number of rows its list holds.
    virtual void Infos(const QString& text) { Inconnue(CodeRequete::Infos, text); }
    virtual int NbLignesListe() const { return 0; }
    // The fetch-details window: the account in progress, the asked and received message numbers.
    virtual void DetailsCompte(const QString& text) { Inconnue(CodeRequete::DetailsCompte, text); }
    virtual void DetailsIDs(const QString& asked, const QString& received) {
        Inconnue(CodeRequete::DetailsIDs, asked + QLatin1Char('\t') + received);
    }
    virtual void AfficherNbSpam(int /*spam*/, int /*inconnus*/, int /*connus*/) {}
    // The connection window: shown (when its toggle is on), or closed and made anew at the same place.
    virtual void OuvrirFenetrSocket() { Inconnue(CodeRequete::FenetrSocket, QStringLiteral("Open")); }
    virtual void RecreerFenetrSocket() { Inconnue(CodeRequete::FenetrSocket, QStringLiteral("Close")); }
    // The history window takes a block of text (when its toggle is on and it is not closing).
    virtual void AjoutHist(const QString& text) { Inconnue(CodeRequete::AjoutHist, text); }
    // The message-count window's row of an account (when its toggle is on).
    virtual void LigneCpteMess(int account) {
        Inconnue(CodeRequete::LigneCpteMess, QString::number(account));
    }
    // The end of start-up.
    virtual void FinWMopen(bool premierLancement) {
        Inconnue(CodeRequete::FinWMopen, premierLancement ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // The server-error question, with "Continuer" (1) and "Arrêter" (2); returns the answer.
    virtual qint16 DialogErreur(const QString& message, const QString& explanation);
    // A request no window performs: the user is told its code and text.
    virtual void Inconnue(CodeRequete code, const QString& text);
};

class Requetes {
public:
    explicit Requetes(CibleRequetes& cible) : m_cible(cible) {}

    // Whether a worker runs, and how it pauses; without them no worker runs.
    std::function<bool()> WorkerRunning;
    std::function<void()> PauseWorker;

    // A request with its place in the queue, given when queued.
    struct EnFile {
        MainThreadRequest Requete;
        quint64 Numero = 0;
    };

    // At once when no worker runs; else queued behind the others and the worker paused.
    void Poster(MainThreadRequest request);
    // Queued for the request timer even with no worker running: performed from the event loop later.
    void Differer(MainThreadRequest request) { m_file.push_back({std::move(request), ++m_numero}); }
    // The number of the last request queued, and of the last one performed: a request is done once
    // the second has reached its number (the queue is performed in order).
    quint64 DernierPoste() const { return m_numero; }
    quint64 DernierFait() const { return m_fait; }
    // The oldest request not yet taken.
    std::optional<EnFile> Prendre();
    bool EnAttente() const { return !m_file.empty(); }
    // Performs one request on the interface thread.
    void Executer(const MainThreadRequest& request) { Executer(EnFile{request, 0}); }
    void Executer(const EnFile& request);
    // The answer of the last question performed (DialogErreur); 0 before any.
    qint16 DerniereReponse = 0;

private:
    CibleRequetes& m_cible;
    std::deque<EnFile> m_file;
    quint64 m_numero = 0;
    quint64 m_fait = 0;
};

} // namespace qm::run
