#include "store/MainState.h"

#include "platform/Dialogs.h"
#include "store/ResumeMessage.h"
#include "util/fncts_state.h"

#include <algorithm>
#include <utility>

namespace qm {

namespace {

constexpr int kLignesMin = 20;
constexpr int kLignesMax = 999999; // the field takes six digits

// The leading whole number of a text, as a typed field gives it: blanks skipped, optional sign,
// digits up to the first other character; 0 when there are none. Kept within the field's range.
qint64 leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min<qint64>(value * 10 + (text[i].unicode() - '0'), kLignesMax);
    return negative ? -value : value;
}

} // namespace

MainState::MainState() : MoisTexte(12), MoisNbreT(12) {
    Liste.setAccounts(&Comptes);
    Liste.setDateText([this](const QDateTime& date) { return Date_ft(date, FormeDate::CourteHeure); });
    Liste.setResumeText([this](const MessageRecord& e) {
        // Kept in the record as long as it is listed: built to its size, it holds no spare room.
        return TrameResume(*this, e);
    });
}

void MainState::Opening(const QDateTime& launch, const QLocale& locale) {
    MoisTexte = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    MoisNbreT.clear();
    for (int m = 1; m <= 12; ++m)
        MoisNbreT.append(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    SonExt = {".aif", ".aiff", ".sfil", ".wav", ".mp3", ".aac"};

    BtnReleverMessOn = false;
    BtnSupprMessOn = false;

    OrdiGMTdec = launch.offsetFromUtc();
    ShortDateSep = FirstNonDigit(locale.toString(launch.date(), QLocale::ShortFormat), QStringLiteral("/"));
    // The time's first character is never taken: it may be a mark before the hour.
    ShortTimeSep = FirstNonDigit(HeureMoyenne(launch.time(), locale), QStringLiteral(":"), 1);
}

int MainState::CpteAreleverPour(int code) const {
    if (code != -1) return code - 3;
    const auto& list = Comptes.list();
    return std::any_of(list.begin(), list.end(), [](const AccountRecord& a) { return a.Include; }) ? -3 : -2;
}

int MainState::LignesAcharger(const QString& field) const {
    return int(std::max<qint64>(leadingNumber(field), kLignesMin));
}

void MainState::TrierListe(int column, bool ascending) {
    if (column >= 0 && column < kMessageColumns) {
        ListSortCol = column;
        ListSortAsc = ascending;
    }
    // While the interface is busy the rows go back to fetch order; the asked sort is kept for the next
    // sort made when it is idle again.
    Liste.sortBy(column, ascending, Fncts::DrapMenu);
}

QString MainState::FirstNonDigit(const QString& text, const QString& fallback, qsizetype from) {
    for (qsizetype i = std::max<qsizetype>(0, from); i < text.size(); ++i)
        if (!text[i].isDigit()) return QString(text[i]);
    return fallback;
}

QString MainState::HeureMoyenne(const QTime& time, const QLocale& locale) {
    // Qt has no medium style: the long one without its time zone ("t", with the blank, comma or
    // brackets that set it apart) is that form. Quoted text is kept as it stands.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString medium;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (quoted || c != QLatin1Char('t')) {
            medium += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t'))
            ++i;
        static const QString avant = QStringLiteral(" ,[(");
        static const QString apres = QStringLiteral(" ])");
        while (!medium.isEmpty() && avant.contains(medium.back()))
            medium.chop(1);
        while (i + 1 < format.size() && apres.contains(format[i + 1]))
            ++i;
    }
    return locale.toString(time, medium.trimmed());
}

void InterfaceHooks::MessageInterne(const QString& text) {
    platform::Dialogs::messageBox(text);
}

InterfaceHooks& MainState::Ui() {
    static InterfaceHooks none;
    return Hooks != nullptr ? *Hooks : none;
}

namespace {

// Every field of a text split at sep given at least two characters.
QString padFields(const QString& text, const QString& sep) {
    if (sep.isEmpty()) return text.size() < 2 ? QLatin1Char('0') + text : text;
    QStringList fields = text.split(sep);
    for (QString& f : fields)
        if (f.size() < 2) f.prepend(QLatin1Char('0'));
    return fields.join(sep);
}

} // namespace

QString MainState::Date_ft(const QDateTime& date, FormeDate forme, const QLocale& locale) const {
    const bool withTime = forme == FormeDate::CourteHeure || forme == FormeDate::LongueHeure;
    if (forme == FormeDate::Longue || forme == FormeDate::LongueHeure) {
        const QString day = locale.toString(date.date(), QLocale::LongFormat);
        return withTime ? day + QLatin1Char(' ') + locale.toString(date.time(), QStringLiteral("HH:mm:ss"))
                        : day;
    }
    const QString d = padFields(locale.toString(date.date(), QLocale::ShortFormat), ShortDateSep);
    if (!withTime) return d;
    return d + QLatin1Char(' ') + padFields(locale.toString(date.time(), QLocale::ShortFormat), ShortTimeSep);
}

} // namespace qm
