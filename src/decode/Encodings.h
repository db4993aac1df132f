#pragma once
// The program's one list of text encodings, in a fixed order: charset detection searches it, the history
// window offers it, and a stored position (the history export encoding) points into it. Built once at
// the opening and never changed afterwards, so a position means the same entry for the whole run.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace qm::decode {

struct Encodage {
    QString NomAffiche;       // name shown in the choice list; unique, also ignoring case
    QByteArray Convertisseur; // name for QStringDecoder / QStringEncoder; empty: no converter here
    QString InternetName;     // charset name as mail headers write it; empty when not usable
    QByteArray Code;          // the converter's own name: two entries with one code are one encoding

    bool utilisable() const { return !Convertisseur.isEmpty(); }
    friend bool operator==(const Encodage&, const Encodage&) = default;
};

// Number of entries one build appends.
inline constexpr qsizetype kNbEncodages = 106;

// Appends the built-in entries to encodFich. A list that is not empty is reported first (a second build
// is a fault of the caller); the entries already there stay.
void CreerEncodTab(QList<Encodage>& encodFich);

// The entry at a position, or nothing outside the list.
std::optional<Encodage> EncodageA(const QList<Encodage>& encodFich, qsizetype position);

// ISO 8859-1: given to raw server text and the answer of charset detection when nothing is found.
// Taken by name, so it does not depend on what stands where in a list.
const Encodage& EncodageLatin1();
// Where Latin-1 stands in encodFich; -1 when it is not there.
qsizetype PositionLatin1(const QList<Encodage>& encodFich);

// The first usable entry that a charset name designates: its internet name, ignoring case, or else
// any other name the converter library knows for the same encoding ("latin1", "cp1252", "utf8").
// -1 for an empty or unknown name; never a part of a name ("iso-8859-1" does not find ISO 8859-15).
qsizetype PositionCharset(const QList<Encodage>& encodFich, QStringView nom);

} // namespace qm::decode
