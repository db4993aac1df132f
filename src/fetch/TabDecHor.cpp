#include "fetch/TabDecHor.h"

#include "store/MainState.h"

#include <QLocale>
#include <QRegularExpression>

namespace qm::fetch {

double HeuresDecalage(const QString& offsetText) {
    QString text = offsetText;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma != -1) text[comma] = QLatin1Char('.');
    // Only the leading number counts: "1.5.5" is 1.5 hours, "abc" none.
    static const QRegularExpression nombre(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = nombre.match(text);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const double hours = QLocale::c().toDouble(m.capturedView(1), &ok);
    return ok ? hours : 0;
}

void CreerTabDecHor(MainState& state, const QString& tableText) {
    static const QRegularExpression finDeLigne(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = tableText.split(finDeLigne);
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        state.DecHorTexte.append(fields[0]);
        state.DecHorNbre.append(fields.size() > 1 ? HeuresDecalage(fields[1]) * 3600 : 0.0);
    }
}

} // namespace qm::fetch
