#include "store/ResumeMessage.h"

#include "store/MainState.h"
#include "texts/Localisation.h"

namespace qm {

QString LignesResume(const MainState& state, const MessageRecord& e, const QString& eol,
                     const QLocale& locale, PlacesResume* places) {
    using namespace Localisation;
    QString text = Txt_Date() + state.Date_ft(e.EmailDate, MainState::FormeDate::LongueHeure, locale) + eol;
    text += StText_Exped() + e.De + eol;
    text += StText_Destinat();
    if (places) places->to = text.size();
    text += e.EmailDestA + eol;
    if (!e.EmailDestCC.isEmpty()) {
        text += StText_DestCc();
        if (places) places->cc = text.size();
        text += e.EmailDestCC + eol;
    }
    text += StText_Objet() + e.Objet + eol;
    text += Txt_Taille() + TexteTaille(e.EmailTaille) + Txt_octets() + eol;
    text += Txt_PiecesJointes() + (e.EmailPJ.isEmpty() ? Txt_Aucune() : TextePJ(e.EmailPJ)) + eol;
    return text;
}

} // namespace qm
