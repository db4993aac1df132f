#pragma once
// The bench of the runs against a scripted POP3 server (ServeurPop3Fautif, ServeurPop3Lent): one account
// "Un" reaching it, the purge writing one history block per deleted message, and the whole fetch that
// comes before a purge.

#include "support/BancReleve.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qm::test {

struct BancScript : Banc {
    // What each history block names: the message's subject, or its number on the server ("H:m2" or "H:2").
    enum class Histoire { Objet, Numero };

    explicit BancScript(Histoire h = Histoire::Objet);
    // Fetches the mailbox whole within ms and checks it lists `messages` rows, then marks `spam` as spam
    // and the other rows as known when `connus`; what the run showed and asked is then forgotten, and
    // the count remembered as after a fetch of the included accounts.
    void releverPuisMarquer(int messages, const QList<int>& spam, bool connus = false, int ms = 30000);
    // What the run showed and asked, and the commands the server read: for a failed check's message.
    QString etat(const QList<QByteArray>& commandes) const;
};

} // namespace qm::test
