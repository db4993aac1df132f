#include "purge/Historique.h"

#include "store/MainState.h"
#include "texts/Localisation.h"

namespace qm::purge {

QString FaireHist(const MessageRecord& e, const QString& de, const QString& objet, const MainState& state,
                  const QLocale& locale) {
    using namespace Localisation;
    const QString& eol = kFinDeLigne;
    QString text = Txt_Date() + state.Date_ft(e.EmailDate, MainState::FormeDate::LongueHeure, locale) + eol;
    text += StText_Exped() + de + eol;
    text += StText_Destinat() + e.EmailDestA + eol;
    if (!e.EmailDestCC.isEmpty()) text += StText_DestCc() + e.EmailDestCC + eol;
    text += StText_Objet() + objet + eol;
    text += Txt_Taille() + e.EmailTaille + Txt_octets() + eol;
    text += Txt_PiecesJointes() + (e.EmailPJ.isEmpty() ? Txt_Aucune() : e.EmailPJ) + eol;
    text += (e.EmailTHtml.isEmpty() ? e.EmailPText : e.EmailTHtml) + eol;
    text += kLigneEtoiles + eol;
    return text;
}

} // namespace qm::purge
