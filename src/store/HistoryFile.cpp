#include "store/HistoryFile.h"

#include "platform/FileIO.h"
#include "texts/Localisation.h"
#include "util/fncts_dialogs.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

namespace qm::store {
namespace {

constexpr qsizetype kLongSeparateur = 89;
const QString kRangee(kLongSeparateur, QLatin1Char('*'));
#ifdef Q_OS_WIN
const QString kFinDeLignePlateforme = QStringLiteral("\r\n");
#else
const QString kFinDeLignePlateforme = QStringLiteral("\n");
#endif
// A labelled line shortened keeps at least this many bytes: its label, a start of its value, the mark.
constexpr qint64 kLigneMin = 256;

// The size the text takes in UTF-8 (a lone surrogate is written as U+FFFD).
qint64 octetsUtf8(QStringView t) {
    qint64 n = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.unicode() < 0x80) {
            n += 1;
        } else if (c.unicode() < 0x800) {
            n += 2;
        } else if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            n += 4;
            ++i;
        } else {
            n += 3;
        }
    }
    return n;
}

qsizetype nbCaracteres(QStringView t) {
    qsizetype n = t.size();
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (t[i].isHighSurrogate() && t[i + 1].isLowSurrogate()) --n, ++i;
    return n;
}

// The longest start of t that fits in that many UTF-8 bytes, never half of a surrogate pair.
QStringView debutTenant(QStringView t, qint64 budget) {
    qint64 n = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype pas = t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate() ? 2 : 1;
        const qint64 taille = octetsUtf8(t.sliced(i, pas));
        if (n + taille > budget) break;
        n += taille;
        i += pas;
    }
    return t.first(i);
}

// Where the line that starts at pos ends (its CR or LF), or the end of t.
qsizetype finDeLigne(QStringView t, qsizetype pos) {
    while (pos < t.size() && t[pos] != QLatin1Char('\r') && t[pos] != QLatin1Char('\n'))
        ++pos;
    return pos;
}

// Where the text goes on past the line end at pos (CR LF, LF or CR).
qsizetype apresFinDeLigne(QStringView t, qsizetype pos) {
    if (pos < t.size() && t[pos] == QLatin1Char('\r')) {
        ++pos;
        if (pos < t.size() && t[pos] == QLatin1Char('\n')) ++pos;
    } else if (pos < t.size() && t[pos] == QLatin1Char('\n')) {
        ++pos;
    }
    return pos;
}

// t without the one line end it may end with.
QStringView sansFinDeLigne(QStringView t) {
    if (t.endsWith(u"\r\n")) return t.chopped(2);
    if (t.endsWith(u'\n') || t.endsWith(u'\r')) return t.chopped(1);
    return t;
}

// The history cut into pieces, oldest first: the entries, each up to its row of exactly 89 asterisks
// on a line of its own and that row's line end; then, past the last row, text written by something
// else, line by line.
struct Morceau {
    qsizetype debut = 0;
    qsizetype fin = 0;
    qsizetype rangee = -1; // where its closing row begins; -1 for a line with no row
    qint64 octets = 0;
    bool protege = false;
    std::optional<QString> raccourci;
};

Morceau morceau(QStringView t, qsizetype debut, qsizetype fin, qsizetype rangee) {
    Morceau m;
    m.debut = debut;
    m.fin = fin;
    m.rangee = rangee;
    m.octets = octetsUtf8(t.sliced(debut, fin - debut));
    return m;
}

std::vector<Morceau> decouper(const QString& hist) {
    const QStringView t(hist);
    std::vector<Morceau> morceaux;
    qsizetype debut = 0;
    for (qsizetype pos = 0; pos < t.size();) {
        const qsizetype fin = finDeLigne(t, pos);
        const qsizetype suite = apresFinDeLigne(t, fin);
        if (fin - pos == kLongSeparateur && t.sliced(pos, kLongSeparateur) == kRangee) {
            morceaux.push_back(morceau(t, debut, suite, pos));
            debut = suite;
        }
        pos = suite;
    }
    for (qsizetype pos = debut; pos < t.size();) {
        const qsizetype suite = apresFinDeLigne(t, finDeLigne(t, pos));
        morceaux.push_back(morceau(t, pos, suite, -1));
        pos = suite;
    }
    return morceaux;
}

// The texts the cut writes (its mark) and looks for (the Cc line's label), in the current language: read
// where the texts live, before a cut made elsewhere.
struct TextesCoupe {
    QString modeleMarque; // the mark, kSentinelle standing for its count
    QString destCc;
    static inline const QString kSentinelle = QString(QChar(0xE000));

    static TextesCoupe courants() {
        return {Localisation::Compose(Localisation::Txt_TexteCoupe, {kSentinelle}),
                Localisation::StText_DestCc()};
    }
    QString marque(qsizetype enPlus) const {
        return QString(modeleMarque).replace(kSentinelle, QString::number(enPlus));
    }
};

// A line cut to that many bytes, the mark at its end.
QString raccourcirLigne(QStringView ligne, qint64 budget, const TextesCoupe& textes) {
    if (octetsUtf8(ligne) <= budget) return ligne.toString();
    const qint64 place = budget - octetsUtf8(textes.marque(nbCaracteres(ligne)));
    const QStringView debut = debutTenant(ligne, std::max<qint64>(place, 0));
    return debut.toString() + textes.marque(nbCaracteres(ligne) - nbCaracteres(debut));
}

// The piece brought to about `budget` bytes from its whole text. An entry keeps its labelled lines
// (each cut at its end when together they would take over half of it), the start of its body, a line
// with the mark and its closing row; a line with no row keeps its start and the mark.
void raccourcir(Morceau& m, const QString& hist, qint64 budget, const TextesCoupe& textes) {
    const QStringView t = QStringView(hist).sliced(m.debut, m.fin - m.debut);
    const bool entree = m.rangee >= 0;
    const QStringView contenu = entree ? t.first(m.rangee - m.debut) : t;
    const QStringView rangee = entree ? t.sliced(m.rangee - m.debut) : QStringView();
    const qsizetype premiereFin = finDeLigne(t, 0);
    const QString fin = premiereFin < t.size()
                            ? t.sliced(premiereFin, apresFinDeLigne(t, premiereFin) - premiereFin).toString()
                            : kFinDeLignePlateforme;

    // The labelled lines of an entry: six, seven when the fourth is the Cc line. Taken by their
    // place, not by their text: a body that looks like labels is still a body.
    std::vector<qsizetype> debuts;
    qsizetype finTete = 0;
    if (entree) {
        while (debuts.size() < 7 && finTete < contenu.size()) {
            debuts.push_back(finTete);
            finTete = apresFinDeLigne(contenu, finDeLigne(contenu, finTete));
        }
        const bool cc = debuts.size() > 3 && contenu.sliced(debuts[3]).startsWith(textes.destCc);
        const std::size_t nbTete = cc ? 7 : 6;
        if (debuts.size() > nbTete) {
            finTete = debuts[nbTete];
            debuts.resize(nbTete);
        }
    }
    const qint64 budgetContenu = std::max<qint64>(budget - octetsUtf8(rangee), 0);
    QString texte;
    if (octetsUtf8(contenu.first(finTete)) <= budgetContenu / 2) {
        texte = contenu.first(finTete).toString();
    } else {
        const qint64 parLigne = std::max<qint64>(kLigneMin, budgetContenu / 2 / qint64(debuts.size()));
        for (std::size_t i = 0; i < debuts.size(); ++i) {
            const qsizetype suivante = i + 1 < debuts.size() ? debuts[i + 1] : finTete;
            const QStringView ligne = contenu.sliced(debuts[i], suivante - debuts[i]);
            const QStringView nue = sansFinDeLigne(ligne);
            const QStringView finLigne = ligne.sliced(nue.size());
            texte += raccourcirLigne(nue, parLigne - octetsUtf8(finLigne), textes);
            texte += finLigne;
        }
    }

    const QStringView corps = contenu.sliced(finTete);
    const qint64 budgetCorps = budgetContenu - octetsUtf8(texte);
    if (octetsUtf8(corps) <= budgetCorps) {
        texte += corps;
    } else {
        // The line end before the row is the entry's own, written again after the mark.
        const QStringView nu = sansFinDeLigne(corps);
        const QStringView finale = corps.sliced(nu.size());
        const QString apresMarque = finale.isEmpty() && entree ? fin : finale.toString();
        const qint64 place = budgetCorps - 2 * octetsUtf8(fin) - octetsUtf8(textes.marque(nbCaracteres(nu)));
        QStringView debut = sansFinDeLigne(debutTenant(nu, std::max<qint64>(place, 0)));
        // A cut line of exactly 89 asterisks would pass for the end of an entry.
        const qsizetype derniere = std::max(debut.lastIndexOf(u'\n'), debut.lastIndexOf(u'\r')) + 1;
        if (debut.sliced(derniere) == kRangee) debut.chop(1);
        texte += debut.toString() + fin + textes.marque(nbCaracteres(nu) - nbCaracteres(debut)) + apresMarque;
    }
    texte += rangee;
    m.octets = octetsUtf8(texte);
    m.raccourci = std::move(texte);
}

// A surrogate that is not half of a pair stands for no character: no encoding can write it back.
bool surrogateIsole(const QString& texte) {
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// A stateful converter keeps a sequence cut short at the very end pending, with no error; a stateless
// one replaces it. Converting both ways and comparing catches that, the error counts catch the rest.
// Some decoders (UTF-32, UTF-16, UTF-7) hand on a lone surrogate without an error: one is refused too.
std::optional<QString> decoderTout(const QByteArray& octets, const QByteArray& encoding) {
    QStringDecoder suivi(encoding.constData());
    QStringDecoder isole(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!suivi.isValid() || !isole.isValid()) return std::nullopt;
    const QString texte = suivi.decode(octets);
    const QString controle = isole.decode(octets);
    if (suivi.hasError() || isole.hasError() || texte != controle || surrogateIsole(texte))
        return std::nullopt;
    return texte;
}

std::optional<QByteArray> encoderTout(const QString& texte, const QByteArray& encoding) {
    QStringEncoder suivi(encoding.constData());
    QStringEncoder isole(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!suivi.isValid() || !isole.isValid()) return std::nullopt;
    // No byte-order mark, except before a text that itself begins with U+FEFF: the loader drops one
    // leading mark and must still give the whole text back.
    const QString aEcrire = texte.startsWith(QChar(0xFEFF)) ? QChar(0xFEFF) + texte : texte;
    const QByteArray octets = suivi.encode(aEcrire);
    const QByteArray controle = isole.encode(aEcrire);
    if (suivi.hasError() || isole.hasError() || octets != controle) return std::nullopt;
    // Some encoders put a replacement character in, or pass a lone surrogate on, without an error. Only
    // bytes that load back as the very same text may replace the file.
    if (decoderTout(octets, encoding) != texte) return std::nullopt;
    return octets;
}

ChargementHist echecLecture() {
    return {HistLoad::Failed,
            Fncts::TexteErreurInterne({QStringLiteral("HistCharger, problem while reading file!")})};
}

Fncts::ResultatFichier echecEcriture() {
    return {Fncts::TexteErreurInterne({QStringLiteral("HistSauver, problem while writing file!")})};
}

void couper(QString& hist, qint32 histMaxTaille, qsizetype protege, const TextesCoupe& textes) {
    const qint64 cap = qint64(histMaxTaille) * 1000;
    if (octetsUtf8(hist) <= cap) return;

    std::vector<Morceau> morceaux = decouper(hist);
    const qsizetype debutProtege = hist.size() - std::clamp<qsizetype>(protege, 0, hist.size());
    qint64 total = 0;
    for (Morceau& m : morceaux) {
        m.protege = m.fin > debutProtege;
        total += m.octets;
    }

    // One message alone never takes more than half the cap: the rest stays for the entries before it.
    for (Morceau& m : morceaux) {
        if (m.octets <= cap) continue;
        total -= m.octets;
        raccourcir(m, hist, cap / 2, textes);
        total += m.octets;
    }

    // The oldest go first, whole; never the purge's own entries, never the last piece left.
    qsizetype premier = 0;
    while (total > cap && premier + 1 < qsizetype(morceaux.size()) && !morceaux[premier].protege) {
        total -= morceaux[premier].octets;
        ++premier;
    }

    // The purge's own entries still over the cap: each gets an equal share, the entries smaller than
    // their share staying whole.
    if (total > cap) {
        std::vector<qint64> tailles;
        for (qsizetype i = premier; i < qsizetype(morceaux.size()); ++i)
            tailles.push_back(morceaux[i].octets);
        std::sort(tailles.begin(), tailles.end());
        qint64 reste = cap;
        qint64 part = tailles.back();
        for (std::size_t i = 0; i < tailles.size(); ++i) {
            const qint64 restants = qint64(tailles.size() - i);
            if (tailles[i] * restants > reste) {
                part = reste / restants;
                break;
            }
            reste -= tailles[i];
        }
        for (qsizetype i = premier; i < qsizetype(morceaux.size()); ++i)
            if (morceaux[i].octets > part) raccourcir(morceaux[i], hist, part, textes);
    }

    QString garde;
    for (qsizetype i = premier; i < qsizetype(morceaux.size()); ++i) {
        const Morceau& m = morceaux[i];
        garde += m.raccourci ? QStringView(*m.raccourci) : QStringView(hist).sliced(m.debut, m.fin - m.debut);
    }
    hist = std::move(garde);
}

Fncts::ResultatFichier sauver(const QString& path, const QByteArray& encoding, QString& hist,
                              qint32 histMaxTaille, qsizetype protege, const TextesCoupe& textes) {
    couper(hist, histMaxTaille, protege, textes);
    // Encoded before the file is opened: text the encoding cannot hold must not replace a good file.
    const std::optional<QByteArray> octets = encoderTout(hist, encoding);
    if (!octets) return echecEcriture();
    // Owner-only: the history keeps the senders and subjects of removed mail.
    if (!platform::FileIO::writeFile(path, *octets, platform::FileIO::kOwnerOnly)) return echecEcriture();
    return {};
}

} // namespace

void CouperHistorique(QString& hist, qint32 histMaxTaille, qsizetype protege) {
    couper(hist, histMaxTaille, protege, TextesCoupe::courants());
}

ChargementHist HistCharger(const QString& path, const QByteArray& encoding, QString& hist) {
    if (!path.isEmpty() && !QFileInfo::exists(path)) return {HistLoad::Missing, {}};
    if (path.isEmpty()) return echecLecture();
    const std::optional<QByteArray> octets = platform::FileIO::readFile(path);
    if (!octets) return echecLecture();
    // The history changes only once the whole file has been read and decoded. In the program's own
    // UTF-8, a line saved in Latin-1 (an older version, another editor) is read as such: a stray byte
    // must not leave the run without its history.
    std::optional<QString> texte =
        QStringConverter::encodingForName(encoding.constData()) == QStringConverter::Utf8
            ? std::optional(Fncts::DecoderUtf8OuLatin1(*octets))
            : decoderTout(*octets, encoding);
    if (!texte) return echecLecture();
    hist = std::move(*texte);
    return {HistLoad::Read, {}};
}

Fncts::ResultatFichier HistSauver(const QString& path, const QByteArray& encoding, QString& hist,
                                  qint32 histMaxTaille, qsizetype protege) {
    return sauver(path, encoding, hist, histMaxTaille, protege, TextesCoupe::courants());
}

platform::Calcul<bool> HistSauverAuCalcul(const QString& path, const QByteArray& encoding, QString base,
                                          QString ajout, qint32 histMaxTaille,
                                          std::shared_ptr<QString> texte) {
    // The texts the cut writes are read here: the pool reads only its own copies.
    return platform::Calcul<bool>([path, encoding, base = std::move(base), ajout = std::move(ajout),
                                   histMaxTaille, texte = std::move(texte),
                                   textes = TextesCoupe::courants()] {
        QString hist;
        bool ecrit = false;
        try {
            hist.reserve(base.size() + ajout.size());
            hist += base;
            hist += ajout;
            ecrit = bool(sauver(path, encoding, hist, histMaxTaille, ajout.size(), textes));
        } catch (const std::bad_alloc&) {
            // Too big to be joined: not written, and the caller keeps what it had.
            hist = base;
        }
        if (texte) *texte = std::move(hist);
        return ecrit;
    });
}

} // namespace qm::store
