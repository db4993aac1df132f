#pragma once
// Text functions: placeholder split of localised texts, clean-up of typed input, outside text made safe
// to show, build description, date copy, and two pass-throughs kept for the callers' sake.

#include <QDateTime>
#include <QString>
#include <optional>

namespace qm::Fncts {

// Part n (from 1) of a text cut at its "¿%" placeholders; a developer message and "" when there is none.
QString FracTexte(const QString& text, int n);

// Cleans typed input: control characters and the given characters removed, runs of the collapse
// characters made single, optional trim of those characters, cut to maxLen (0 or less: no limit).
QString PurgeTexte(const QString& text, int maxLen, const QString& remove, const QString& collapse, bool trim,
                   bool removeLineEnds);

// The build description reported to the maker: system, word size and toolkit version.
QString TypeCompil();

std::optional<QDateTime> MemeDate(const std::optional<QDateTime>& date);

// Outside text made safe to show: each bidirectional formatting control (embedding, override, isolate,
// mark) becomes its code point, written "<U+202E>", so a subject or a sender cannot turn its own letters
// around on screen ("exe.pdf" shown for "fdp.exe"). For display only: stored texts keep their controls.
QString CtrlBidiVisibles(const QString& text);

QString NrmStgEnc(const QString& text, quint32 code = 0);
QString Naff(const QString& path, bool a = false, bool b = false);

} // namespace qm::Fncts
