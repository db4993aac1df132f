#include "purge/Historique.h"

#include "store/MainState.h"
#include "store/ResumeMessage.h"
#include "texts/Localisation.h"

namespace qm::purge {

QString FaireHist(const MessageRecord& e, const MainState& state, const QLocale& locale) {
    const QString& eol = kFinDeLigne;
    return LignesResume(state, e, eol, locale) +
           (e.EmailTHtml.isEmpty() ? e.EmailPText : e.EmailTHtml).texte() + eol + kLigneEtoiles + eol;
}

QString MarquerNonConfirmee(const QString& entree) {
    return Localisation::Txt_HistMarqueNonConfirmee() + kFinDeLigne + entree;
}

} // namespace qm::purge
