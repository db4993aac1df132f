#pragma once
// The requests through which a worker has the interface thread act for it. A worker never touches a
// window: it posts a request and pauses; the interface performs the requests in the order they came and
// then resumes it. With no worker running, a request is performed at once.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace qm::run {

enum class CodeRequete : qint16 {
    MessageBox = 0,     // the text in the plain message box
    InfosNbLignes = 2,  // status line: the text, the number of listed messages, the second text
    Infos = 3,          // status line: the text
    DetailsCompte = 7,  // fetch-details window: the account
    DetailsIDs = 8,     // fetch-details window: asked and received message numbers, split by a TAB
    LabelSpam = 11,     // fetch-details window: the spam label
    AideLabelSpam = 12, // fetch-details window: that label's help tag
    FenetrSocket = 13,  // "Open": show the connection window; else a new connection window
    AjoutHist = 14,     // history window: the text appended
    LigneListe = 16,    // the message list's row (its number as text): cells 0 to 10 copied for the worker
    LigneCpteMess = 17, // message-count window: the row of the account with this index
    FinWMopen = 18,     // end of start-up
    DialogErreur = 19,  // a server error: continue or stop (message, explanation); the answer is kept
};

struct MainThreadRequest {
    CodeRequete ThrNo = CodeRequete::MessageBox;
    QString ThrText;
    QString ThrTextB;
    quint64 Numero = 0; // place in the queue, given when queued
};

// What performing a request does; the windows give their own. Until a window gives its effect, the
// request is reported as unknown.
class CibleRequetes {
public:
    virtual ~CibleRequetes() = default;
    virtual void MessageBox(const QString& text);
    // The main window's status line, and the number of rows its list holds.
    virtual void Infos(const QString& text) { Inconnue({CodeRequete::Infos, text, {}}); }
    virtual int NbLignesListe() const { return 0; }
    // The fetch-details window: the account in progress, the asked and received message numbers.
    virtual void DetailsCompte(const QString& text) { Inconnue({CodeRequete::DetailsCompte, text, {}}); }
    virtual void DetailsIDs(const QString& asked, const QString& received) {
        Inconnue({CodeRequete::DetailsIDs, asked + QLatin1Char('\t') + received, {}});
    }
    virtual void SetSpamLabel(const QString&) {}
    virtual void SetSpamLabelHelpTag(const QString&) {}
    // The connection window: shown (when its toggle is on), or closed and made anew at the same place.
    virtual void OuvrirFenetrSocket() { Inconnue({CodeRequete::FenetrSocket, QStringLiteral("Open"), {}}); }
    virtual void RecreerFenetrSocket() { Inconnue({CodeRequete::FenetrSocket, QStringLiteral("Close"), {}}); }
    // The history window takes a block of text (when its toggle is on and it is not closing).
    virtual void AjoutHist(const QString& text) { Inconnue({CodeRequete::AjoutHist, text, {}}); }
    // Cells 0 to 10 of a row of the message list; empty for a row it does not hold.
    virtual QStringList LigneListe(int row) {
        Inconnue({CodeRequete::LigneListe, QString::number(row), {}});
        return {};
    }
    // The message-count window's row of an account (when its toggle is on).
    virtual void LigneCpteMess(int account) {
        Inconnue({CodeRequete::LigneCpteMess, QString::number(account), {}});
    }
    // The end of start-up, with its argument ("True" or "False").
    virtual void FinWMopen(const QString& text) { Inconnue({CodeRequete::FinWMopen, text, {}}); }
    // The server-error question, with "Continuer" (1) and "Arrêter" (2); returns the answer.
    virtual qint16 DialogErreur(const QString& message, const QString& explanation);
    virtual void Inconnue(const MainThreadRequest& request);
};

// The decimal value of a request's text: its leading number, cut to a whole 16-bit value.
qint16 ValeurDecimale(const QString& text);

class Requetes {
public:
    explicit Requetes(CibleRequetes& cible) : m_cible(cible) {}

    // Whether a worker runs, and how it pauses; without them no worker runs.
    std::function<bool()> WorkerRunning;
    std::function<void()> PauseWorker;

    // At once when no worker runs; else queued behind the others and the worker paused.
    void Poster(MainThreadRequest request);
    // Queued for the request timer even with no worker running: performed from the event loop later.
    void Differer(MainThreadRequest request) {
        request.Numero = ++m_numero;
        m_file.push_back(std::move(request));
    }
    // The number of the last request queued, and of the last one performed: a request is done once
    // the second has reached its number (the queue is performed in order).
    quint64 DernierPoste() const { return m_numero; }
    quint64 DernierFait() const { return m_fait; }
    // The oldest request not yet taken.
    std::optional<MainThreadRequest> Prendre();
    bool EnAttente() const { return !m_file.empty(); }
    // Performs one request on the interface thread.
    void Executer(const MainThreadRequest& request);
    // The answer of the last question performed (DialogErreur); 0 before any.
    qint16 DerniereReponse = 0;
    // The row copied by the last LigneListe.
    QStringList ThrListBoxM;

private:
    CibleRequetes& m_cible;
    std::deque<MainThreadRequest> m_file;
    quint64 m_numero = 0;
    quint64 m_fait = 0;
};

} // namespace qm::run
