#include "support/BancReleve.h"

#include "fetch/WinSocket.h"
#include "util/fncts_state.h"

#include <QElapsedTimer>
#include <QEventLoop>

namespace qm::test {

void CibleReq::RecreerFenetrSocket() {
    ++recreations;
    fetch::WinSocket::Recreer();
}

Banc::Banc() {
    creq.infos = &cible.infos;
    releve.AffInfos = [this](const QString& t) { infos << t; };
    runs.RelMessTsCptes = [this]() -> QCoro::Task<> { return releve.RelMessTsCptes(); };
    Fncts::DrapMenu = true;
    Fncts::ArretUrg = false;
}

int Banc::compte(const QString& nom, const QString& hote, int port, const QString& user,
                 const QString& pass) {
    AccountRecord a;
    a.UserCpte = nom;
    a.ServerPOP = hote;
    a.PortIn = port;
    a.UserNameIn = user;
    a.UserPassIn = pass;
    return State.Comptes.append(a);
}

bool Banc::auRepos() const {
    return Fncts::DrapMenu && !State.BtnReleverMessOn && !rel.isRunning() && !finRel.isActive() &&
           !releve.Connecte && !releve.ConnectEnCours && !releve.DeconnectEnCours && releve.CpteActuel == -1;
}

bool Banc::attendreRepos(int ms) {
    return attendre([this] { return auRepos(); }, ms);
}

bool attendre(const std::function<bool()>& cond, int ms) {
    if (cond()) return true;
    QEventLoop boucle;
    QTimer regard;
    QElapsedTimer ecoule;
    ecoule.start();
    bool vrai = false;
    QObject::connect(&regard, &QTimer::timeout, &boucle, [&] {
        vrai = cond();
        if (vrai || ecoule.elapsed() > ms) boucle.quit();
    });
    regard.start(1);
    boucle.exec();
    return vrai;
}

} // namespace qm::test
