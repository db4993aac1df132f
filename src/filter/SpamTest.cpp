#include "filter/SpamTest.h"

#include "filter/WordLists.h"
#include "filter/WordMatcher.h"
#include "platform/EmailMessage.h"
#include "store/MainState.h"
#include "texts/Localisation.h"

#include <memory>

namespace qm::filter {
namespace {

const QString kEol = QStringLiteral("\n");

// One matcher per pair of lists, rebuilt only when a list changed. Lists that share their data with the
// cache's are the same at once; equal copies are compared once and then shared, so a list set again to
// an equal copy never costs a word-by-word compare per message.
const WordMatcher& matcherFor(const MainState& state) {
    struct Cache {
        QStringList block;
        QStringList pass;
        std::unique_ptr<WordMatcher> matcher;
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
        cache.matcher = std::make_unique<WordMatcher>(cache.block, cache.pass);
    }
    return *cache.matcher;
}

const AccountRecord* accountOf(const MainState& state, const MessageRecord& message) {
    const int i = state.Comptes.indexOfId(message.CompteId);
    return i >= 0 ? &state.Comptes[i] : nullptr;
}

// Every occurrence of every word, as the source pane marks them.
QList<MainState::Mark> marksIn(const QString& text, const QStringList& words, bool letPass) {
    QList<MainState::Mark> marks;
    for (const QString& word : words) {
        if (!MotValide(word)) continue;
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

QString TexteMessage(const MainState& state, int row, Vue vue, QString* to, QString* cc) {
    const MessageRecord* e = state.Liste.record(row);
    if (e == nullptr) return {};
    if (vue == Vue::Source || vue == Vue::SourceBrute) {
        QString text;
        if (e->EmailNo) text = vue == Vue::SourceBrute ? e->EmailNo->RawSource : e->EmailNo->Source;
        if (to) *to = ValeurEnTete(text, QStringLiteral("To"));
        if (cc) *cc = ValeurEnTete(text, QStringLiteral("Cc"));
        return text;
    }
    using namespace Localisation;
    QString text = Txt_Date() + state.Date_ft(e->EmailDate, MainState::FormeDate::LongueHeure) + kEol;
    text += StText_Exped() + e->De + kEol;
    text += StText_Destinat() + e->EmailDestA + kEol;
    if (!e->EmailDestCC.isEmpty()) text += StText_DestCc() + e->EmailDestCC + kEol;
    text += StText_Objet() + e->Objet + kEol;
    text += Txt_Taille() + e->EmailTaille + Txt_octets() + kEol;
    text += Txt_PiecesJointes() + (e->EmailPJ.isEmpty() ? Txt_Aucune() : e->EmailPJ) + kEol;
    text += kEol;
    const bool html = e->EmailPText.isEmpty() || (vue == Vue::ResumeHtml && !e->EmailTHtml.isEmpty());
    text += html ? e->EmailTHtml : e->EmailPText;
    if (to) *to = e->EmailDestA;
    if (cc) *cc = e->EmailDestCC;
    return text;
}

std::optional<Verdict> isSpam(MainState& state, int row, Vue vue, bool verifDest) {
    const MessageRecord* message = state.Liste.record(row);
    if (message == nullptr) return std::nullopt;
    QString to;
    QString cc;
    const QString text = TexteMessage(state, row, Vue::Resume, &to, &cc);
    const WordMatcher::Found found = matcherFor(state).find(text);
    Verdict verdict = found.pass >= 0 ? Verdict::Connu : found.block >= 0 ? Verdict::Spam : Verdict::Inco;
    if (verifDest && !recipientFound(accountOf(state, *message), to, cc)) verdict = Verdict::Spam;

    if (vue != Vue::Aucune) {
        state.TxtAreaSource = vue == Vue::Resume ? text : TexteMessage(state, row, vue);
        state.SourceMarks = marksIn(state.TxtAreaSource, state.MotsBloquer, false) +
                            marksIn(state.TxtAreaSource, state.MotsPasser, true);
        state.Ui().SourceChanged();
    }
    return verdict;
}

} // namespace qm::filter
