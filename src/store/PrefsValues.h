#pragma once
// Value forms of the settings files.

#include "store/Settings.h"

#include <QString>

namespace qm::store {

// The number a text begins with (blanks, sign, digits, fraction, exponent); 0 when it begins with none.
double ValNombre(const QString& text);
// The same number with its fraction dropped toward zero, kept within 64 bits.
qint64 ValEntier(const QString& text);
// Within the range of an int (edited files may hold anything).
int ValInt(const QString& text);

// True only for the exact text "True".
inline bool ValBool(const QString& text) {
    return text == QLatin1String("True");
}
inline QString TexteBool(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Field n (from 1) of a text split at sep, read as a number; 0 when missing.
int ChampInt(const QString& text, QChar sep, int n);

// "L,T,W,H" and back; missing fields read 0.
Place LirePlace(const QString& text);
QString TextePlace(const Place& p);

// A signature on one line (each CR LF, CR or LF becomes a TAB) and back (each TAB becomes LF).
QString SignatureVersFichier(const QString& signature);
QString SignatureDeFichier(const QString& value);

// The date-time form of the file: "yyyy-MM-dd HH:mm:ss".
QString TexteDateSql(const QDateTime& d);
QDateTime LireDateSql(const QString& text);

// A program path in its stored form: ":" + the rest when it lies in the applications folder, else
// unchanged. With an empty path, the absolute form of the stored mailAppPath. A missing applications
// folder converts nothing (and a stored ":x" expands to "x").
QString FaireMailAppPath(const QString& path, const QString& mailAppPath, const QString& applicationsFolder);

} // namespace qm::store
