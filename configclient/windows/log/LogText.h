#pragma once

#include <QStringList>

class QTextEdit;

namespace dolvane::windows::log {

// Lines a log view keeps; older lines are dropped from the top.
inline constexpr int MaxLogLines = 10000;

// Prepares a read-only log text: plain text, at most MaxLogLines lines.
void setUpLogText(QTextEdit& text);

// Appends each line as a paragraph of plain text (an entry's text is never read as markup) and
// keeps the view at the end when it was there.
void appendLogLines(QTextEdit& text, const QStringList& lines);

} // namespace dolvane::windows::log
