#pragma once
// A fetch or purge run with run control and the POP3 session, without a window: the targets stand in for
// the main window and the request side, and record what they were asked; messages are decoded with the
// application's encodings list and code table. Shared by the fetch-run and purge tests.

#include "fetch/Releve.h"
#include "platform/CoopThread.h"
#include "purge/Purge.h"
#include "run/ControleRuns.h"
#include "run/Requests.h"
#include "store/MainState.h"

#include <QStringList>
#include <QTimer>
#include <functional>

namespace qm::test {

struct CibleFenetre : run::CibleRuns {
    QStringList infos;
    QString nbLignes = QStringLiteral("5"); // the line-count field: TOP asks at least 20
    void AffInfos(const QString& t) override { infos << t; }
    QStringList raisons; // the help tags of the runs' last status lines
    void RaisonsErreurs(const QString& r) override { raisons << r; }
    void AffRoue(bool) override {}
    void LookRelever(bool) override {}
    void CaptionPurger(const QString&) override {}
    bool Coche(Case) const override { return false; }
    void Cocher(Case, bool) override {}
    bool ReleveAutoRepete() const override { return false; }
    QString RetDateRelev() const override { return {}; }
    QString TexteNbLignes() const override { return nbLignes; }
    void SetTexteNbLignes(const QString& t) override { nbLignes = t; }
    void FocusListe() override {}
    void MontrerFenetre() override {}
    void JouerSon(const QString&, bool) override {}
    void EnableMenuBoutons() override {}
    void RefreshPtitRond() override {}
    bool LancerMailApp() override { return true; }
    QString MailAppPath() const override { return {}; }
    bool CompteMessAffiche() const override { return false; }
    void ClignoterCpteMess() override {}
    bool QueSiNouvMess() const override { return true; }
    bool BounceDock() const override { return false; }
    bool AppIsFront() const override { return true; }
    int ValSlidPause() const override { return 0; }
};

struct CibleReq : run::CibleRequetes {
    QStringList* infos = nullptr;
    QString hist; // what the history window was given
    // The test's look at the status texts and the asked numbers, as they are performed.
    std::function<void(run::CodeRequete code, const QString& text)> espion;
    QStringList questions;
    // Called while a question is up, before its answer is taken.
    std::function<void()> surQuestion;
    QStringList boites;
    QStringList comptes; // what the fetch-details window's account field was given
    qint16 reponse = 1;
    int ouvertures = 0;
    int recreations = 0;
    void MessageBox(const QString& t) override { boites << t; }
    void Infos(const QString& t) override {
        *infos << t;
        if (espion) espion(run::CodeRequete::Infos, t);
    }
    void DetailsCompte(const QString& t) override { comptes << t; }
    void DetailsIDs(const QString& a, const QString& b) override {
        if (espion) espion(run::CodeRequete::DetailsIDs, a + QLatin1Char('\t') + b);
    }
    void AjoutHist(const QString& t) override { hist += t; }
    void OuvrirFenetrSocket() override { ++ouvertures; }
    void RecreerFenetrSocket() override { ++recreations; }
    void LigneCpteMess(int) override {}
    qint16 DialogErreur(const QString& m, const QString& e) override {
        questions << m + QLatin1Char('|') + e;
        if (surQuestion) surQuestion();
        return reponse;
    }
};

struct Banc {
    MainState State;
    CibleFenetre cible;
    CibleReq creq;
    run::Requetes Req{creq};
    platform::CoopThread rel;
    platform::CoopThread supp;
    QTimer finRel, finSupp, thr;
    run::ControleRuns runs{cible, {State, Req, rel, supp, finRel, finSupp, thr}};
    fetch::Releve releve{{State, runs, Req, rel, &supp}};
    purge::Purge purge{{State, runs, Req, releve, supp}};
    QStringList& infos = cible.infos;
    // The history as the purge writes it, ahead of its deletions and once their end is known, each write
    // done on the pool; with histEchoue, none can be begun, with confirmationEchoue, the second write
    // fails. With fichierHist, each is written to that file as the program writes its history
    // (store::HistSauverAuCalcul), its failures failing the write.
    QString historique;
    bool histEchoue = false;
    bool confirmationEchoue = false;
    QString fichierHist;

    Banc();
    int compte(const QString& nom, const QString& hote, int port, const QString& user, const QString& pass);
    // code: -1 included accounts, 1 all, i + 3 account i.
    void relever(int code, bool automatique = false) { runs.BevBtnRelAct(code, automatique); }
    bool auRepos() const;
    // Runs the event loop until the run is over and the interface idle; false when it is not within ms.
    bool attendreRepos(int ms);
    bool vu(const QString& texte) const { return infos.contains(texte); }

private:
    QString m_histAvant;
    purge::EcritureHist ecrireHist(const QString& entrees, bool confirmation);
};

// A history block made where the purge asks for it: the making that the purge runs on the pool.
inline std::function<QString()> bloc(const QString& texte) {
    return [texte] { return texte; };
}

// Runs the event loop until cond holds, looking after every millisecond; false when it still does not
// after ms. The loop keeps serving timers and sockets on time, unlike a wait that sleeps between looks.
bool attendre(const std::function<bool()>& cond, int ms);

} // namespace qm::test
