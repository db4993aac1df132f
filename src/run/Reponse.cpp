/*
 * Builds a reply from the list and sends it to a ServicesReponse. CollecterReponse gathers the
 * sender, recipients, subject and account, and LienMailto or EntreePourComposeur shapes them for
 * the mail program or the composer. Without a single selected row, the mailto path beeps while the
 * composer still opens, empty, on the first account.
 */
#include "run/Reponse.h"

#include "store/MainState.h"
#include "texts/Localisation.h"
#include "util/fncts_email.h"

namespace qm::run {
namespace {

QString encode(const QString& text) {
    // Percent-encodes every reserved character, so '&', '?' and '=' inside a field stay in it;
    // "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

Reponse CollecterReponse(const MainState& state, int row, bool ligneUnique, bool toutes) {
    Reponse r;
    const MessageRecord* m = ligneUnique ? state.Liste.record(row) : nullptr;
    r.ligneUnique = m != nullptr;
    int compte = -1;
    if (m != nullptr) {
        if (toutes) {
            const QString& a = m->EmailDestA;
            const QString& c = m->EmailDestCC;
            // With both lists present they are joined by " , "; otherwise the non-empty one is
            // used, or nothing when both are empty.
            r.cc = !a.isEmpty() && !c.isEmpty() ? a + QStringLiteral(" , ") + c : a.isEmpty() ? c : a;
        }
        r.to = m->De;
        // The prefix goes on even when the subject has it already.
        r.objet = Localisation::Txt_Re() + m->Objet;
        compte = state.Comptes.indexOfId(m->CompteId);
    }
    // A row whose account id is no longer found, or no row at all, falls back to account 0; -1 is
    // left only when there are no accounts.
    if (compte < 0 && !state.Comptes.empty()) compte = 0;
    r.compte = compte;
    return r;
}

QUrl LienMailto(const Reponse& reponse) {
    QString link =
        QStringLiteral("mailto:") + encode(reponse.to) + QStringLiteral("?Subject=") + encode(reponse.objet);
    if (!reponse.cc.isEmpty()) link += QStringLiteral("&cc=") + encode(reponse.cc);
    return QUrl(link, QUrl::StrictMode);
}

EntreeComposeur EntreePourComposeur(const MainState& state, const Reponse& reponse) {
    EntreeComposeur e;
    e.DestEmail = Fncts::SupLabelEmail(reponse.to);
    e.DestEmCc = Fncts::SupLabelEmail(reponse.cc);
    e.Objet = reponse.objet;
    if (reponse.compte >= 0 && reponse.compte < state.Comptes.size()) {
        const QString& signature = state.Comptes[reponse.compte].SignaturEm;
        if (!signature.isEmpty()) e.CorpsM = QLatin1Char('\n') + signature;
    }
    return e;
}

void RepEnvEmail(const MainState& state, int row, bool ligneUnique, bool inside, bool toutes,
                 int taillePolice, ServicesReponse& services) {
    const Reponse r = CollecterReponse(state, row, ligneUnique, toutes);
    if (!inside) {
        if (!r.ligneUnique) {
            services.Bip();
            return;
        }
        services.OuvrirLien(LienMailto(r));
        return;
    }
    services.OuvrirComposeur(EntreePourComposeur(state, r), r.compte, taillePolice);
}

} // namespace qm::run
