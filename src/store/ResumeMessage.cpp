#include "store/ResumeMessage.h"

#include "store/MainState.h"
#include "texts/Localisation.h"

namespace qm {
namespace {

const QString kLF = QStringLiteral("\n");

// The lines as their pieces, in order, without joining them: the record's texts (a stranger's may be
// megabytes) are read where they are. Without the record's texts (trame), the sender, recipients and
// subject are left out, their labels kept.
struct Morceaux {
    std::vector<QString> propres; // the labels and values worked out here, which the views read
    PiecesResume pieces;

    Morceaux(const MainState& state, const MessageRecord& e, const QString& eol, const QLocale& locale,
             bool trame = false) {
        using namespace Localisation;
        // Room for every piece made here: the views must not move with a growing vector.
        propres.reserve(16);
        const auto propre = [&](QString s) { vue(propres.emplace_back(std::move(s))); };
        const auto champ = [&](const QString& s) {
            if (!trame) vue(s);
        };
        propre(Txt_Date() + state.Date_ft(e.EmailDate, MainState::FormeDate::LongueHeure, locale));
        vue(eol);
        propre(StText_Exped());
        champ(e.De);
        vue(eol);
        propre(StText_Destinat());
        pieces.places.to = pieces.taille;
        champ(e.EmailDestA);
        vue(eol);
        if (!e.EmailDestCC.isEmpty()) {
            propre(StText_DestCc());
            pieces.places.cc = pieces.taille;
            champ(e.EmailDestCC);
            vue(eol);
        }
        propre(StText_Objet());
        champ(e.Objet);
        vue(eol);
        propre(Txt_Taille() + TexteTaille(e.EmailTaille) + Txt_octets());
        vue(eol);
        propre(Txt_PiecesJointes() + (e.EmailPJ.isEmpty() ? Txt_Aucune() : TextePJ(e.EmailPJ)));
        vue(eol);
    }

    Morceaux(const Morceaux&) = delete;
    Morceaux& operator=(const Morceaux&) = delete;

    void vue(QStringView v) {
        pieces.vues.push_back(v);
        pieces.taille += v.size();
    }
};

} // namespace

QString PiecesResume::texte() const {
    // Sized once: a megabyte subject is copied once, not at every growth.
    QString text;
    text.reserve(taille);
    for (const QStringView v : vues)
        text += v;
    return text;
}

QString LignesResume(const MainState& state, const MessageRecord& e, const QString& eol,
                     const QLocale& locale, PlacesResume* places) {
    const Morceaux m(state, e, eol, locale);
    if (places) *places = m.pieces.places;
    return m.pieces.texte();
}

QString TrameResume(const MainState& state, const MessageRecord& e) {
    return TrameResume(state, e, kLF, QLocale());
}

QString TrameResume(const MainState& state, const MessageRecord& e, const QString& eol,
                    const QLocale& locale) {
    return Morceaux(state, e, eol, locale, /*trame=*/true).pieces.texte();
}

std::optional<PiecesResume> LirePieces(const MessageRecord& e, const QString& trame, QStringView eol) {
    // Each value left out sat at the end of its line: before the frame's second line end for the
    // sender, then one line further each.
    const QStringView t(trame);
    PiecesResume p;
    const auto vue = [&](QStringView v) {
        p.vues.push_back(v);
        p.taille += v.size();
    };
    qsizetype from = 0;
    qsizetype fin = t.indexOf(eol);
    const auto valeur = [&](const QString& champ, qsizetype* place) {
        fin = fin < 0 ? -1 : t.indexOf(eol, fin + eol.size());
        if (fin < 0) return false;
        vue(t.mid(from, fin - from));
        if (place) *place = p.taille;
        vue(champ);
        from = fin;
        return true;
    };
    if (!valeur(e.De, nullptr) || !valeur(e.EmailDestA, &p.places.to)) return std::nullopt;
    if (!e.EmailDestCC.isEmpty() && !valeur(e.EmailDestCC, &p.places.cc)) return std::nullopt;
    if (!valeur(e.Objet, nullptr)) return std::nullopt;
    vue(t.mid(from));
    return p;
}

} // namespace qm
