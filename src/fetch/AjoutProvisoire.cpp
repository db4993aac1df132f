// STAND-IN until fetch/EnregistrementMessage lands (see AjoutProvisoire.h).
#include "fetch/AjoutProvisoire.h"

#include "filter/SpamTest.h"
#include "platform/EmailMessage.h"
#include "store/MainState.h"

#include <memory>

namespace qm::fetch {

// Parses the fetched header bytes into a new record for the account, appends it to the list and
// returns the row it got.
int AjouterMessage(MainState& state, const AccountRecord& compte, int id, const QByteArray& top, int) {
    MessageRecord r;
    r.ID = id;
    r.CompteId = compte.Id;
    auto mail = std::make_shared<platform::EmailMessage>(platform::EmailMessage::parse(top));
    r.De = mail->From();
    r.Objet = mail->subjectDecoded();
    r.EmailDestA = mail->To();
    r.EmailDestCC = mail->Cc();
    r.EmailPText = mail->BodyPlainText;
    // Moved only after every field has been read through mail.
    r.EmailNo = std::move(mail);
    const int row = state.Liste.append(std::move(r));
    // The spam test takes the row, so it runs after the append; with no verdict, test and decision
    // keep the record's values.
    if (const std::optional<Verdict> v = filter::isSpam(state, row, filter::Vue::Aucune, false)) {
        state.Liste.setTest(row, *v);
        state.Liste.setDecision(row, *v);
    }
    return row;
}

} // namespace qm::fetch
