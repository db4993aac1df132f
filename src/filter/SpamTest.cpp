#include "filter/SpamTest.h"

#include "filter/WordMatcher.h"
#include "platform/EmailMessage.h"
#include "store/MainState.h"
#include "texts/Localisation.h"

#include <memory>

namespace qm::filter {
namespace {

const QString kEol = QStringLiteral("\n");

// One matcher per pair of lists, rebuilt only when a list changed (an unchanged list compares in O(1)).
const WordMatcher& matcherFor(const MainState& state) {
    static std::unique_ptr<WordMatcher> cached;
    // The lists shared as they are (the usual case) compare in O(1).
    const auto counted = [](const QStringList& words, int count) {
        return count >= words.size() ? words : words.mid(0, count);
    };
    const QStringList block = counted(state.MotsBloquer, state.NbBloquer);
    const QStringList pass = counted(state.MotsPasser, state.NbPasser);
    // Lists that still share their data with the matcher's are the same without a word-by-word compare.
    const auto same = [](const QStringList& a, const QStringList& b) {
        return a.size() == b.size() && (a.constData() == b.constData() || a == b);
    };
    if (!cached || !same(cached->block(), block) || !same(cached->pass(), pass))
        cached = std::make_unique<WordMatcher>(block, pass);
    return *cached;
}

const MessageEntry* entryOf(const MainState& state, int row) {
    bool ok = false;
    const qint64 record = state.Liste.cell(row, ColNo).toLongLong(&ok);
    if (!ok || record < 1 || size_t(record) > state.Messages.size()) return nullptr;
    return &state.Messages[size_t(record - 1)];
}

const AccountRecord* accountOf(const MainState& state, int row) {
    int i = state.Comptes.indexOfId(state.Liste.accountId(row));
    if (i < 0) {
        bool ok = false;
        i = state.Liste.cell(row, ColCpteIdx).toInt(&ok);
        if (!ok) i = -1;
    }
    return i >= 0 && i < state.Comptes.size() ? &state.Comptes[i] : nullptr;
}

// Every occurrence of every word, as the source pane marks them.
QList<MainState::Mark> marksIn(const QString& text, const QStringList& words, bool letPass) {
    QList<MainState::Mark> marks;
    for (const QString& word : words) {
        if (word.trimmed().isEmpty()) continue;
        for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(word, at + 1, Qt::CaseInsensitive))
            marks.append({at, word.size(), letPass});
    }
    return marks;
}

bool recipientFound(const AccountRecord* account, const QString& to, const QString& cc) {
    if (account == nullptr) return false;
    const QString lowTo = to.toLower();
    const QString lowCc = cc.toLower();
    for (const QString& address : account->UserEmail.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (lowTo.contains(address) || lowCc.contains(address)) return true;
    return false;
}

} // namespace

QString TexteVerdict(int verdict) {
    switch (verdict) {
    case VerdictSpam:
        return QStringLiteral("spam");
    case VerdictInco:
        return QStringLiteral("inco");
    case VerdictConnu:
        return QStringLiteral("connu");
    default:
        return {};
    }
}

int VerdictDeTexte(const QString& text) {
    if (text == QLatin1String("spam")) return VerdictSpam;
    if (text == QLatin1String("inco")) return VerdictInco;
    if (text == QLatin1String("connu")) return VerdictConnu;
    return -1;
}

QString ValeurEnTete(const QString& source, const QString& name) {
    // Only the header block counts: a body line that looks like a header names nobody.
    QString header = source;
    header.replace(QLatin1String("\r\n"), kEol);
    header.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const qsizetype end = header.indexOf(QLatin1String("\n\n"));
    if (end >= 0) header.truncate(end);
    const QStringList lines = header.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(QLatin1Char(':'));
        if (colon <= 0 || lines[i].left(colon).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
        QString value = lines[i].mid(colon + 1);
        while (i + 1 < lines.size() && !lines[i + 1].isEmpty() &&
               (lines[i + 1][0] == QLatin1Char(' ') || lines[i + 1][0] == QLatin1Char('\t')))
            value += QLatin1Char(' ') + lines[++i].trimmed();
        return value.trimmed();
    }
    return {};
}

QString TexteMessage(const MainState& state, int row, bool showSource, bool alternate, QString* to,
                     QString* cc) {
    const MessageEntry* e = entryOf(state, row);
    if (e == nullptr) return {};
    if (showSource) {
        QString text;
        if (e->EmailNo) text = alternate ? e->EmailNo->RawSource : e->EmailNo->Source;
        if (to) *to = ValeurEnTete(text, QStringLiteral("To"));
        if (cc) *cc = ValeurEnTete(text, QStringLiteral("Cc"));
        return text;
    }
    using namespace Localisation;
    QString text = Txt_Date() + state.Date_ft(e->EmailDate, true, true) + kEol;
    text += StText_Exped() + state.Liste.cell(row, ColDe) + kEol;
    text += StText_Destinat() + e->EmailDestA + kEol;
    if (!e->EmailDestCC.isEmpty()) text += StText_DestCc() + e->EmailDestCC + kEol;
    text += StText_Objet() + state.Liste.cell(row, ColObjet) + kEol;
    text += Txt_Taille() + e->EmailTaille + Txt_octets() + kEol;
    text += Txt_PiecesJointes() + (e->EmailPJ.isEmpty() ? Txt_Aucune() : e->EmailPJ) + kEol;
    text += kEol;
    const bool html = e->EmailPText.isEmpty() || (alternate && !e->EmailTHtml.isEmpty());
    text += html ? e->EmailTHtml : e->EmailPText;
    if (to) *to = e->EmailDestA;
    if (cc) *cc = e->EmailDestCC;
    return text;
}

int isSpam(MainState& state, int row, bool display, bool showSource, bool alternate, bool verifDest) {
    if (entryOf(state, row) == nullptr) return kVerdictError;
    QString to;
    QString cc;
    const QString text = TexteMessage(state, row, false, false, &to, &cc);
    const WordMatcher::Found found = matcherFor(state).find(text);
    int verdict = found.pass >= 0 ? VerdictConnu : found.block >= 0 ? VerdictSpam : VerdictInco;
    if (verifDest && !recipientFound(accountOf(state, row), to, cc)) verdict = VerdictSpam;

    if (display) {
        state.TxtAreaSource =
            (showSource || alternate) ? TexteMessage(state, row, showSource, alternate) : text;
        state.SourceMarks = marksIn(state.TxtAreaSource, state.MotsBloquer.mid(0, state.NbBloquer), false) +
                            marksIn(state.TxtAreaSource, state.MotsPasser.mid(0, state.NbPasser), true);
        state.Ui().SourceChanged();
    }
    return verdict;
}

} // namespace qm::filter
