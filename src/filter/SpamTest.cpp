#include "filter/SpamTest.h"

#include "filter/WordLists.h"
#include "filter/WordMatcher.h"
#include "platform/Calcul.h"
#include "platform/EmailMessage.h"
#include "platform/Trace.h"
#include "store/MainState.h"
#include "store/ResumeMessage.h"
#include "texts/Localisation.h"
#include "util/fncts_borne.h"
#include "util/fncts_text.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qm::filter {
namespace {

const QString kEol = QStringLiteral("\n");

// One matcher per pair of lists, rebuilt only when a list changed. Lists that share their data with the
// cache's are the same at once; equal copies are compared once and then shared, so a list set again to
// an equal copy never costs a word-by-word compare per message.
// Shared: a verdict worked out on the pool keeps the matcher it was given.
const std::shared_ptr<const WordMatcher>& matcherFor(const MainState& state) {
    struct Cache {
        QStringList block;
        QStringList pass;
        std::shared_ptr<const WordMatcher> matcher;
    };
    static Cache cache;
    const auto same = [](QStringList& cached, const QStringList& now) {
        if (cached.constData() == now.constData() && cached.size() == now.size()) return true;
        if (cached != now) return false;
        cached = now;
        return true;
    };
    if (!cache.matcher || !same(cache.block, state.MotsBloquer) || !same(cache.pass, state.MotsPasser)) {
        cache.block = state.MotsBloquer;
        cache.pass = state.MotsPasser;
        cache.matcher = std::make_shared<const WordMatcher>(cache.block, cache.pass);
    }
    return cache.matcher;
}

const AccountRecord* accountOf(const MainState& state, const MessageRecord& message) {
    const int i = state.Comptes.indexOfId(message.CompteId);
    return i >= 0 ? &state.Comptes[i] : nullptr;
}

using Genre = MainState::Mark::Genre;

// Lower case one UTF-16 unit at a time: the length stays, so a place in the lowered text is the same
// place in the text. ASCII, most of any header, without a call.
char16_t minuscule(char16_t c) {
    if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return QChar(c).toLower().unicode();
}

QString minuscules(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        c = QChar(minuscule(c.unicode()));
    return out;
}

// The account's own addresses, lower case, in its order.
QStringList adressesDe(const AccountRecord* account) {
    if (account == nullptr) return {};
    return minuscules(account->UserEmail).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

struct Trouve {
    qsizetype pos = -1; // -1: none
    qsizetype len = 0;
};

// Where the lowered address first stands in the text lowered a unit at a time; -1 when nowhere. The text is
// lowered a stretch at a time, each stretch reaching an address's length less one into the next, so that
// an address across two is found in the first: a header of megabytes is not copied whole.
qsizetype parTranches(QStringView text, const QString& address, QString& low) {
    constexpr qsizetype kTranche = 64 * 1024;
    for (qsizetype debut = 0; debut < text.size(); debut += kTranche) {
        const qsizetype n = std::min(text.size() - debut, kTranche + address.size() - 1);
        low.resize(n);
        char16_t* d = reinterpret_cast<char16_t*>(low.data());
        const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16()) + debut;
        // ASCII lowered in one pass the compiler can vectorise; the rest, seldom, unit by unit.
        char16_t ou = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i];
            d[i] = char16_t(c + (char16_t(c - u'A') < 26 ? u'a' - u'A' : 0));
            ou |= c;
        }
        for (qsizetype i = 0; ou >= 0x80 && i < n; ++i)
            if (s[i] >= 0x80) d[i] = minuscule(s[i]);
        if (const qsizetype at = low.indexOf(address); at >= 0) return debut + at;
        if (debut + n >= text.size()) break;
    }
    return -1;
}

// Where the lowered address first stands in the text lowered a unit at a time, its k-th unit being an '@';
// -1 when nowhere. No unit lowers to '@', so a match has an '@' there: only the places around one are
// compared, found by the library's vectorised search, and the text is never lowered. Where they stand close
// together (a stranger's header of little else), each find costs more than lowering: the rest is read in
// stretches.
qsizetype autourArobase(QStringView text, const QString& address, qsizetype k, QString& low) {
    const char16_t* t = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* a = reinterpret_cast<const char16_t*>(address.utf16());
    const qsizetype m = address.size();
    // The '@' of a match lies in [k, fin).
    const qsizetype fin = text.size() - m + k + 1;
    qsizetype vus = 0;
    for (qsizetype i = text.indexOf(QLatin1Char('@'), k); i >= 0 && i < fin;
         i = text.indexOf(QLatin1Char('@'), i + 1)) {
        const char16_t* d = t + i - k;
        qsizetype j = 0;
        while (j < m && minuscule(d[j]) == a[j])
            ++j;
        if (j == m) return i - k;
        if (++vus > 1024 && vus * 16 > i) {
            // Every match with its '@' up to i is ruled out: the rest starts past i - k.
            const qsizetype suite = i + 1 - k;
            const qsizetype at = parTranches(text.sliced(suite), address, low);
            return at < 0 ? -1 : suite + at;
        }
    }
    return -1;
}

// The first of the addresses (in their order) that the text holds, and where.
Trouve premiereAdresse(const QStringList& adresses, QStringView text) {
    QString low;
    for (const QString& address : adresses) {
        if (address.isEmpty()) return {0, 0};
        const qsizetype k = address.indexOf(QLatin1Char('@'));
        const qsizetype at = k >= 0 ? autourArobase(text, address, k, low) : parTranches(text, address, low);
        if (at >= 0) return {at, address.size()};
    }
    return {};
}

bool recipientFound(const QStringList& adresses, const QString& to, const QString& cc) {
    return premiereAdresse(adresses, to).pos >= 0 || premiereAdresse(adresses, cc).pos >= 0;
}

// A header of a source with "\n" line ends: its unfolded value, and the stretch of the source its value
// covers (folded lines included, the blanks around it left out).
struct EnTete {
    bool trouve = false;
    QString valeur;
    qsizetype debut = 0;
    qsizetype fin = 0;
};

bool blanc(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

EnTete trouverEnTete(const QString& source, const QString& name) {
    // Only the header block counts: a body line that looks like a header names nobody.
    qsizetype blockEnd = source.indexOf(QLatin1String("\n\n"));
    if (blockEnd < 0) blockEnd = source.size();
    const QStringView header = QStringView(source).left(blockEnd);
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype at = header.indexOf(QLatin1Char('\n'), from);
        return at < 0 ? header.size() : at;
    };
    for (qsizetype start = 0; start <= header.size();) {
        const qsizetype end = lineEnd(start);
        const QStringView line = header.mid(start, end - start);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            EnTete h;
            h.trouve = true;
            h.valeur = line.mid(colon + 1).toString();
            qsizetype last = end; // end of the header's last line
            while (last + 1 < header.size() && blanc(header[last + 1])) {
                const qsizetype next = lineEnd(last + 1);
                h.valeur += QLatin1Char(' ') + header.mid(last + 1, next - last - 1).trimmed().toString();
                last = next;
            }
            h.valeur = h.valeur.trimmed();
            h.debut = start + colon + 1;
            while (h.debut < end && blanc(header[h.debut]))
                ++h.debut;
            h.fin = last;
            while (h.fin > h.debut && header[h.fin - 1].isSpace())
                --h.fin;
            // A value that starts on a folded line starts there.
            while (h.debut < h.fin && header[h.debut].isSpace())
                ++h.debut;
            return h;
        }
        start = end + 1;
    }
    return {};
}

// The body a summary view holds: the plain one, or the HTML one when there is no plain one or the view
// asks for it.
const TexteCompact& corpsGarde(const MessageRecord& e, Vue vue) {
    const bool html = e.EmailPText.isEmpty() || (vue == Vue::ResumeHtml && !e.EmailTHtml.isEmpty());
    return html ? e.EmailTHtml : e.EmailPText;
}

QString corps(const MessageRecord& e, Vue vue) {
    return corpsGarde(e, vue).texte();
}

// The summary lines as the record kept them when it was listed: its frame, read with the record's own
// texts in their places (never copied); a frame made now for a record listed without one, or when asked.
// When no frame can be read, the whole lines.
struct Lignes {
    QString trame;
    PiecesResume pieces;
    bool entieres = false; // trame holds the whole lines
};

// The lines read from a frame (or the whole lines): pieces of it and of the record, which must both outlive
// them.
Lignes lignesDe(const MessageRecord& e, QString trame, bool entieres) {
    Lignes l{std::move(trame), {}, entieres};
    std::optional<PiecesResume> p;
    if (!entieres) p = LirePieces(e, l.trame);
    if (p) {
        l.pieces = std::move(*p);
    } else {
        l.pieces.vues = {l.trame};
        l.pieces.taille = l.trame.size();
    }
    return l;
}

Lignes lignes(const MainState& state, const MessageRecord& e, bool maintenant = false) {
    QString trame = e.Resume.isEmpty() || maintenant ? TrameResume(state, e) : e.Resume;
    // The pieces read the frame's characters where they lie, which a move of the string leaves in place.
    if (std::optional<PiecesResume> p = LirePieces(e, trame)) return {std::move(trame), std::move(*p), false};
    return lignesDe(e, LignesResume(state, e, kEol), true);
}

// The summary as the pane shows it, with where its To and Cc values begin: the lines of now (the
// date's form or the language may have changed since the listing) and the body, copied once.
QString resume(const MainState& state, const MessageRecord& e, Vue vue, PlacesResume* places) {
    const QString trame = TrameResume(state, e);
    std::optional<PiecesResume> p = LirePieces(e, trame);
    QString lines;
    if (!p) {
        lines = LignesResume(state, e, kEol, QLocale(), places);
        p = PiecesResume{{lines}, lines.size(), *places};
    }
    *places = p->places;
    const QString body = corps(e, vue);
    p->vues.insert(p->vues.end(), {QStringView(kEol), QStringView(body)});
    p->taille += kEol.size() + body.size();
    return p->texte();
}

// What the pane shows of a message: its text with "\n" line ends, and the stretches of it that hold the
// To and Cc values (empty at 0 when there is none).
struct Affichage {
    QString texte;
    qsizetype toAt = 0;
    qsizetype toLen = 0;
    qsizetype ccAt = 0;
    qsizetype ccLen = 0;
};

// The message's text as the pane shows it: "\n" line ends, bidirectional controls in sight (each one
// replaced on its own, so a piece shown alone has the length it has inside the whole).
QString pourPanneau(const QString& text) {
    return Fncts::CtrlBidiVisibles(FinsDeLigneLF(text));
}

// The summary's text as the pane shows it, with where its To and Cc values stand.
Affichage affichageDuResume(const QString& text, const PlacesResume& places, const MessageRecord& e);

// The source as the pane shows it: it reads nothing of the state.
Affichage affichageSource(const MessageRecord& e, Vue vue) {
    Affichage a;
    if (e.EmailNo)
        a.texte = pourPanneau(vue == Vue::SourceBrute ? e.EmailNo->RawSource() : e.EmailNo->Source());
    if (const EnTete to = trouverEnTete(a.texte, QStringLiteral("To")); to.trouve) {
        a.toAt = to.debut;
        a.toLen = to.fin - to.debut;
    }
    if (const EnTete cc = trouverEnTete(a.texte, QStringLiteral("Cc")); cc.trouve) {
        a.ccAt = cc.debut;
        a.ccLen = cc.fin - cc.debut;
    }
    return a;
}

Affichage affichage(const MainState& state, const MessageRecord& e, Vue vue) {
    if (vue == Vue::Source || vue == Vue::SourceBrute) return affichageSource(e, vue);
    PlacesResume places;
    const QString text = resume(state, e, vue, &places);
    return affichageDuResume(text, places, e);
}

Affichage affichageDuResume(const QString& text, const PlacesResume& places, const MessageRecord& e) {
    Affichage a;
    a.texte = pourPanneau(text);
    if (a.texte.constData() == text.constData()) {
        // Given back as it was (no CR, no bidirectional control): the places are the summary's own,
        // and a megabyte value is not made again to be measured.
        a.toAt = places.to;
        a.toLen = e.EmailDestA.size();
        if (places.cc >= 0) {
            a.ccAt = places.cc;
            a.ccLen = e.EmailDestCC.size();
        }
        return a;
    }
    // The labels end in a blank, so no CR LF is cut where a value begins.
    a.toAt = pourPanneau(text.left(places.to)).size();
    a.toLen = pourPanneau(e.EmailDestA).size();
    if (places.cc >= 0) {
        a.ccAt = pourPanneau(text.left(places.cc)).size();
        a.ccLen = pourPanneau(e.EmailDestCC).size();
    }
    return a;
}

using Vus = QList<Fncts::TexteBorne::Morceau>;

// Word index by word index, every occurrence of block word i then of let-pass word i, overlapping ones
// too: the pane draws each mark over those before it. Only occurrences the pane can show (some of it in
// one of the stretches shown) are found: a stranger's megabytes hold hundreds of thousands that nobody
// sees. The verdict is not read from these marks.
QList<MainState::Mark> marquesMots(const QString& text, const Vus& vus, const QStringList& block,
                                   const QStringList& pass) {
    QList<MainState::Mark> marks;
    const auto add = [&](const QString& word, Genre genre) {
        if (!MotValide(word)) return;
        qsizetype dernier = -1; // the last occurrence found: stretches close together share some
        for (const Fncts::TexteBorne::Morceau& vu : vus) {
            // Starting before the stretch's end (one that starts before it may reach into it); the
            // search reads nothing past the last such occurrence's end.
            const qsizetype fin = vu.source + vu.longueur;
            const QStringView zone = QStringView(text).first(std::min(text.size(), fin + word.size() - 1));
            const qsizetype debut = std::max({qsizetype(0), dernier + 1, vu.source - word.size() + 1});
            for (qsizetype at = zone.indexOf(word, debut, Qt::CaseInsensitive); at >= 0 && at < fin;
                 at = zone.indexOf(word, at + 1, Qt::CaseInsensitive)) {
                marks.append({at, word.size(), genre});
                dernier = at;
            }
        }
    };
    for (qsizetype i = 0; i < std::max(block.size(), pass.size()); ++i) {
        if (i < block.size()) add(block[i], Genre::Bloquer);
        if (i < pass.size()) add(pass[i], Genre::Passer);
    }
    return marks;
}

// Where the caret goes for a mark: its start, or where it comes into sight when it starts in a stretch
// cut away.
qsizetype debutVisible(const Vus& vus, const MainState::Mark& mark) {
    for (const Fncts::TexteBorne::Morceau& vu : vus)
        if (vu.source + vu.longueur > mark.pos) return std::max(mark.pos, vu.source);
    return mark.pos;
}

// The account's first address found in To, else in Cc; else the whole To value, as missing.
MainState::Mark marqueDestinataire(const Affichage& a, const QStringList& adresses) {
    // Read where they stand in the pane's text: a To of megabytes is not copied out of it.
    const QStringView texte(a.texte);
    if (const Trouve t = premiereAdresse(adresses, texte.mid(a.toAt, a.toLen)); t.pos >= 0)
        return {a.toAt + t.pos, t.len, Genre::DestTrouve};
    if (const Trouve t = premiereAdresse(adresses, texte.mid(a.ccAt, a.ccLen)); t.pos >= 0)
        return {a.ccAt + t.pos, t.len, Genre::DestTrouve};
    return {a.toAt, a.toLen, Genre::DestAbsent};
}

// The word test on the summary's lines and the body, then the recipient check of the account's addresses
// (lowered). Reads nothing but its arguments.
Verdict verdictAvec(const WordMatcher& matcher, const QStringList& adresses, bool verifDest,
                    const MessageRecord& message, const Lignes& summary) {
    // The summary as TexteMessage gives it, read in its pieces, and the body where the record keeps it, as
    // UTF-8 or as it is: nothing is made again per row.
    const TexteCompact& body = corpsGarde(message, Vue::Resume);
    std::vector<QStringView> texte = summary.pieces.vues;
    texte.insert(texte.end(), {QStringView(kEol), body.vue()});
    const WordMatcher::Found found = matcher.findWithUtf8(texte, body.utf8(), /*anyPass=*/true);
    Verdict verdict = found.pass >= 0 ? Verdict::Connu : found.block >= 0 ? Verdict::Spam : Verdict::Inco;
    if (verifDest && !recipientFound(adresses, message.EmailDestA, message.EmailDestCC))
        verdict = Verdict::Spam;
    return verdict;
}

Verdict verdictDe(const MainState& state, const MessageRecord& message, const Lignes& summary,
                  bool verifDest) {
    return verdictAvec(*matcherFor(state), verifDest ? adressesDe(accountOf(state, message)) : QStringList(),
                       verifDest, message, summary);
}

} // namespace

Vue VueDeTouches(bool alt, bool ctrl) {
    if (alt) return ctrl ? Vue::SourceBrute : Vue::Source;
    return ctrl ? Vue::ResumeHtml : Vue::Resume;
}

QColor couleurMarque(MainState::Mark::Genre genre) {
    switch (genre) {
    case Genre::Passer:
    case Genre::DestTrouve:
        return QColor(0x00, 0xC8, 0x00);
    case Genre::Bloquer:
    case Genre::DestAbsent:
        break;
    }
    return QColor(0xFF, 0x00, 0x00);
}

QString FinsDeLigneLF(const QString& text) {
    // Most texts hold no CR: given back as they are, after one quick scan.
    if (!text.contains(QLatin1Char('\r'))) return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), kEol);
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString ValeurEnTete(const QString& source, const QString& name) {
    return trouverEnTete(FinsDeLigneLF(source), name).valeur;
}

QString TexteMessage(const MainState& state, int row, Vue vue, QString* to, QString* cc) {
    const MessageRecord* e = state.Liste.record(row);
    if (e == nullptr) return {};
    if (vue == Vue::Source || vue == Vue::SourceBrute) {
        QString text;
        if (e->EmailNo) text = vue == Vue::SourceBrute ? e->EmailNo->RawSource() : e->EmailNo->Source();
        if (to) *to = ValeurEnTete(text, QStringLiteral("To"));
        if (cc) *cc = ValeurEnTete(text, QStringLiteral("Cc"));
        return text;
    }
    if (to) *to = e->EmailDestA;
    if (cc) *cc = e->EmailDestCC;
    return lignes(state, *e).pieces.texte() + kEol + corps(*e, vue);
}

bool MemeTexte(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y) continue;
        // A unit of a pair beyond the basic plane is neither folded nor lowered on its own: it must be
        // the same.
        if (QChar::toCaseFolded(char32_t(x)) != QChar::toCaseFolded(char32_t(y)) ||
            QChar::toLower(char32_t(x)) != QChar::toLower(char32_t(y)) || QChar::isSurrogate(x) ||
            QChar::isSurrogate(y))
            return false;
    }
    return true;
}

Verdict VerdictDe(const MainState& state, const MessageRecord& message, bool verifDest) {
    // The summary of now, whatever frame the record kept: two records judged side by side read alike.
    return verdictDe(state, message, lignes(state, message, /*maintenant=*/true), verifDest);
}

struct VerdictAFaire::Donnees {
    std::shared_ptr<const WordMatcher> matcher;
    QStringList adresses;
    bool verifDest = false;
    MessageRecord fiche;
    QString trame;
    bool lignesEntieres = false;
};

VerdictAFaire::VerdictAFaire(const MainState& state, const MessageRecord& message, bool verifDest,
                             Resume resume)
    : m_d([&] {
          Lignes l = lignes(state, message, resume == Resume::Maintenant);
          return std::make_shared<const Donnees>(
              Donnees{matcherFor(state), verifDest ? adressesDe(accountOf(state, message)) : QStringList(),
                      verifDest, message, std::move(l.trame), l.entieres});
      }()) {}

Verdict VerdictAFaire::operator()() const {
    // The pieces are read from this call's own copies: the one made on the interface thread is left alone.
    const Lignes l = lignesDe(m_d->fiche, m_d->trame, m_d->lignesEntieres);
    return verdictAvec(*m_d->matcher, m_d->adresses, m_d->verifDest, m_d->fiche, l);
}

bool VerdictAFaire::aJour(const MainState& state, bool verifDest) const {
    // The matcher is made again only when a list changed.
    return verifDest == m_d->verifDest && matcherFor(state) == m_d->matcher &&
           (!verifDest || adressesDe(accountOf(state, m_d->fiche)) == m_d->adresses);
}

std::optional<Verdict> isSpam(MainState& state, int row, Vue vue, bool verifDest) {
    const MessageRecord* message = state.Liste.record(row);
    if (message == nullptr) return std::nullopt;
    std::optional<Verdict> verdict;
    {
        const platform::EtapeTracee trace("spam test: the verdict");
        verdict = verdictDe(state, *message, lignes(state, *message), verifDest);
    }
    MontrerDansPanneau(state, row, vue, verifDest);
    return verdict;
}

namespace {

// The pane's marks and caret in a text as the pane shows it.
// Its steps are named on the interface thread only (nommer): that is where a step holds the window.
PanneauAFaire::Panneau marquer(Affichage shown, const QStringList& block, const QStringList& pass,
                               bool verifDest, const QStringList& adresses, bool nommer) {
    PanneauAFaire::Panneau p;
    // The stretches the pane shows, as it bounds the text (a text within the bounds is one stretch).
    std::optional<platform::EtapeTracee> trace;
    if (nommer) trace.emplace("spam test: the pane's word marks");
    const Vus vus = Fncts::BornerTexte(shown.texte).morceaux;
    p.marks = marquesMots(shown.texte, vus, block, pass);
    p.curseur = p.marks.isEmpty() || verifDest ? 0 : debutVisible(vus, p.marks.last());
    if (nommer) trace.emplace("spam test: the pane's recipient mark");
    if (verifDest) p.marks.append(marqueDestinataire(shown, adresses));
    for (MainState::Mark& mark : p.marks) {
        mark.pos = std::clamp<qsizetype>(mark.pos, 0, shown.texte.size());
        mark.len = std::clamp<qsizetype>(mark.len, 0, shown.texte.size() - mark.pos);
    }
    p.texte = std::move(shown.texte);
    return p;
}

} // namespace

void MontrerDansPanneau(MainState& state, int row, Vue vue, bool verifDest, bool dessiner) {
    const MessageRecord* message = state.Liste.record(row);
    if (message == nullptr || vue == Vue::Aucune) return;
    // The pane's last text is let go before the new one is made: a stranger's megabytes are not held
    // twice, and the new text takes their room.
    ViderPanneau(state);
    std::optional<platform::EtapeTracee> trace(std::in_place, "spam test: the pane's text");
    // Marks are found in the text as the pane holds it, so their places are the pane's.
    Affichage shown = affichage(state, *message, vue);
    trace.reset();
    PanneauAFaire::Montrer(state, marquer(std::move(shown), state.MotsBloquer, state.MotsPasser, verifDest,
                                          verifDest ? adressesDe(accountOf(state, *message)) : QStringList(),
                                          /*nommer=*/true));
    if (!dessiner) return;
    trace.emplace("spam test: the pane shown");
    state.Ui().SourceChanged();
}

struct PanneauAFaire::Donnees {
    MessageRecord fiche;
    Vue vue = Vue::Resume;
    QString trame;
    QStringList block, pass;
    bool verifDest = false;
    QStringList adresses;
};

PanneauAFaire::PanneauAFaire(const MainState& state, const MessageRecord& message, Vue vue, bool verifDest)
    : m_d(std::make_shared<const Donnees>(
          Donnees{message, vue,
                  vue == Vue::Source || vue == Vue::SourceBrute ? QString() : TrameResume(state, message),
                  state.MotsBloquer, state.MotsPasser, verifDest,
                  verifDest ? adressesDe(accountOf(state, message)) : QStringList()})) {}

std::optional<PanneauAFaire::Panneau> PanneauAFaire::operator()() const {
    const Donnees& d = *m_d;
    Affichage shown;
    if (d.vue == Vue::Source || d.vue == Vue::SourceBrute) {
        shown = affichageSource(d.fiche, d.vue);
    } else {
        // The summary from the frame taken: a frame this record cannot be read with needs the state's
        // whole lines, which only the interface thread may make.
        std::optional<PiecesResume> p = LirePieces(d.fiche, d.trame);
        if (!p) return std::nullopt;
        const QString body = corps(d.fiche, d.vue);
        const PlacesResume places = p->places;
        p->vues.insert(p->vues.end(), {QStringView(kEol), QStringView(body)});
        p->taille += kEol.size() + body.size();
        shown = affichageDuResume(p->texte(), places, d.fiche);
    }
    Panneau p = marquer(std::move(shown), d.block, d.pass, d.verifDest, d.adresses, /*nommer=*/false);
    p.borne = std::make_shared<const Fncts::TexteBorne>(Fncts::BornerTexte(p.texte));
    return p;
}

void ViderPanneau(MainState& state) {
    QString texte = std::exchange(state.TxtAreaSource, QString());
    QList<MainState::Mark> marks = std::exchange(state.SourceMarks, {});
    state.SourceBornee.reset();
    if (texte.size() > platform::kCalculSurPlace)
        platform::lacherAuCalcul(std::make_pair(std::move(texte), std::move(marks)));
}

void PanneauAFaire::Montrer(MainState& state, Panneau p) {
    ViderPanneau(state);
    state.TxtAreaSource = std::move(p.texte);
    state.SourceMarks = std::move(p.marks);
    state.SourceCurseur = p.curseur;
    state.SourceBornee = std::move(p.borne);
}

} // namespace qm::filter
