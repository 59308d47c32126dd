/*
 * Turns log entries into display lines, one string per entry, with the list version calling the
 * single one in order.
 */
#include "configclient/windows/serverlog/LogLine.h"

#include "client/gui/LogFormat.h"

namespace dolvane::windows::serverlog {

QString formatLogLine(const quorva::logging::LogEntry& entry)
{
    QString line = QStringLiteral("> ");
    line += QString::fromLatin1(quorva::gui::formatLogTime(entry.time));
    line += QStringLiteral(" (");
    line += QLatin1String(quorva::gui::logLevelName(entry));
    line += QStringLiteral("): ");
    // The size is passed along, so the text needs no terminating zero, and Latin-1 gives exactly
    // one character for each byte.
    line += QString::fromLatin1(entry.text.data(), static_cast<qsizetype>(entry.text.size()));
    return line;
}

QStringList formatLogLines(const std::vector<quorva::logging::LogEntry>& entries)
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(entries.size()));
    for (const quorva::logging::LogEntry& entry : entries) {
        lines.push_back(formatLogLine(entry));
    }
    return lines;
}

} // namespace dolvane::windows::serverlog
