#pragma once
// The reply to a listed message: with the user's own mail program (a "mailto:" link) or with the
// program's composer (an entry of the composer queue). The reply quotes nothing; its body is the
// account's signature.

#include <QString>
#include <QUrl>

namespace qm {
class MainState;
}

namespace qm::run {

// One entry of the composer queue: what the composer fills its fields with.
struct EntreeComposeur {
    QString DestNom;   // recipient display name
    QString DestEmail; // To, bare addresses
    QString DestEmCc;  // Cc, bare addresses
    QString DestEmBcc; // Bcc
    QString Objet;     // subject
    QString CorpsM;    // body
    friend bool operator==(const EntreeComposeur&, const EntreeComposeur&) = default;
};

// What a reply is made of, before its form is chosen.
struct Reponse {
    bool ligneUnique = false; // exactly one row was selected
    QString to;               // the sender as listed
    QString cc;               // reply to all: the message's To and Cc
    QString objet;
    int compte = -1; // account index; -1 when there is no account at all
};

// The reply for row (the list's row, -1 for none) when ligneUnique tells exactly one row is selected;
// toutes (Alt held) replies to all. The account is the row's, else the first one.
Reponse CollecterReponse(const MainState& state, int row, bool ligneUnique, bool toutes);

// "mailto:" link of a reply; every field is percent-encoded, so no header text can add a field.
QUrl LienMailto(const Reponse& reponse);

// The composer queue entry of a reply.
EntreeComposeur EntreePourComposeur(const MainState& state, const Reponse& reponse);

// Where a reply goes.
class ServicesReponse {
public:
    virtual ~ServicesReponse() = default;
    virtual void Bip() = 0;
    virtual void OuvrirLien(const QUrl& link) = 0;
    // Appends entry to the composer queue and opens the composer on account compte (-1: none) with its
    // body in taillePolice points.
    virtual void OuvrirComposeur(const EntreeComposeur& entree, int compte, int taillePolice) = 0;
};

// The reply buttons' action: inside through the composer, else through the user's mail program.
void RepEnvEmail(const MainState& state, int row, bool ligneUnique, bool inside, bool toutes,
                 int taillePolice, ServicesReponse& services);

} // namespace qm::run
