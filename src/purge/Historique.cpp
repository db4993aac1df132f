/*
 * Builds the text of one message's history entry and joins several entries into one text.
 * PreparerHist copies the record and its summary frame, and FaireHist(source) builds the entry
 * from that copy alone: the frame, the body, an end of line, the asterisk row and a final end of
 * line. JoindreEntrees puts the entries one after another, and EcritureHist::terminer waits for a
 * history write and passes its result to fin.
 */
#include "purge/Historique.h"

#include "store/MainState.h"
#include "store/ResumeMessage.h"
#include "texts/Localisation.h"

namespace qm::purge {

QString FaireHist(const MessageRecord& e, const MainState& state, const QLocale& locale) {
    return FaireHist(PreparerHist(e, state, locale));
}

SourceHist PreparerHist(const MessageRecord& e, const MainState& state, const QLocale& locale) {
    return {e, TrameResume(state, e, kFinDeLigne, locale)};
}

QString FaireHist(const SourceHist& source) {
    const QString& eol = kFinDeLigne;
    const MessageRecord& e = source.fiche;
    const std::optional<PiecesResume> lignes = LirePieces(e, source.trame, eol);
    // The HTML part is used when it is not empty; otherwise the plain part is used.
    const QString corps = (e.EmailTHtml.isEmpty() ? e.EmailPText : e.EmailTHtml).texte();
    // Sized once: a subject or a body of megabytes is copied once.
    QString entree;
    // Sized for exactly what is appended below: the pieces' total (or the frame), the body, the
    // asterisk row and two line ends.
    entree.reserve((lignes ? lignes->taille : source.trame.size()) + corps.size() + kLigneEtoiles.size() +
                   2 * eol.size());
    if (lignes)
        for (const QStringView v : lignes->vues)
            entree += v;
    else
        entree += source.trame;
    entree += corps;
    entree += eol;
    entree += kLigneEtoiles;
    entree += eol;
    return entree;
}

QString MarquerNonConfirmee(const QString& entree) {
    return Localisation::Txt_HistMarqueNonConfirmee() + kFinDeLigne + entree;
}

QString JoindreEntrees(const QList<QString>& entrees, const QString& marque) {
    // Example: a 10-character mark with "\n" adds 11 characters before each non-empty entry; an
    // empty mark adds nothing.
    const qsizetype enTete = marque.isEmpty() ? 0 : marque.size() + kFinDeLigne.size();
    qsizetype taille = 0;
    for (const QString& e : entrees)
        if (!e.isEmpty()) taille += enTete + e.size();
    QString texte;
    texte.reserve(taille);
    for (const QString& e : entrees) {
        if (e.isEmpty()) continue;
        if (enTete > 0) texte += marque + kFinDeLigne;
        texte += e;
    }
    return texte;
}

bool EcritureHist::terminer() {
    // With no computation, no write was begun, so fin is never called.
    if (!calcul) return false;
    const bool ecrit = calcul->prendre();
    if (fin) fin(ecrit);
    return ecrit;
}

} // namespace qm::purge
