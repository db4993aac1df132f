#pragma once
// The history of removed messages kept from one run to the next: loaded once at start-up, cut to its
// size cap and written at closing and whenever the user saves a copy of it.
//
// The history is a run of entries, oldest first, each ending with a row of 89 asterisks and a line end.

#include "platform/Calcul.h"
#include "util/fncts_files.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace qm::store {

inline const QString kNomFichierHist = QStringLiteral("Historic Removed Mess.txt");

// Brings the history's UTF-8 size back to histMaxTaille thousand bytes when it is over: the oldest
// entries go first, whole. The last `protege` characters (the entries of the purge that just ran) are
// never dropped. An entry larger than the cap, and the protected entries when they alone are over it,
// keep their labelled lines and closing row around a body shortened with a visible mark. A history
// that was not empty never becomes empty. Text after the last row (a file written by something else)
// is cut at whole lines. Nothing changes at or under the cap.
void CouperHistorique(QString& hist, qint32 histMaxTaille, qsizetype protege = 0);

enum class HistLoad { Missing, Read, Failed };

struct ChargementHist {
    HistLoad etat = HistLoad::Missing;
    QString erreur; // with Failed: the internal report for the caller to show (Fncts::SignalerEchecFichier)
    friend bool operator==(const ChargementHist& c, HistLoad etat) { return c.etat == etat; }
};

// Reads the whole file in the named encoding into hist, as it is (a leading byte-order mark dropped). In
// UTF-8, a line that is not valid UTF-8 is read as Latin-1 (Fncts::DecoderUtf8OuLatin1).
// A missing file is no failure: hist keeps its value. A read error, bytes another encoding cannot
// decode, or a decoded lone surrogate is a failure: hist keeps its value, and the caller must tell the user
// and not write over the file it could not read.
ChargementHist HistCharger(const QString& path, const QByteArray& encoding, QString& hist);

// Cuts hist to its cap, its last `protege` characters kept (the cut stays even when the write then
// fails) and writes it whole, atomically, owner-only, in the named encoding, without a byte-order mark.
// Only bytes that HistCharger would read back as the very same text are written. When it was not
// written, an existing file is left as it was and the result holds the internal report for the caller
// to show (Fncts::SignalerEchecFichier).
Fncts::ResultatFichier HistSauver(const QString& path, const QByteArray& encoding, QString& hist,
                                  qint32 histMaxTaille, qsizetype protege = 0);

// The same save begun on the pool, for a write the window must not wait for (a purge's, with its sync):
// the history is base followed by ajout, joined there (both are shared here, not copied), ajout the
// protected part. The texts the cut writes are taken now. Once it is over, *texte holds the history as
// cut, whether or not it was written (base alone when there was no room to join them); the result says
// whether it is on disk.
platform::Calcul<bool> HistSauverAuCalcul(const QString& path, const QByteArray& encoding, QString base,
                                          QString ajout, qint32 histMaxTaille,
                                          std::shared_ptr<QString> texte);

} // namespace qm::store
