#include "configclient/windows/serverlog/LogLine.h"

#include "configclient/windows/log/LogFormat.h"

namespace dolvane::windows::serverlog {

QString formatLogLine(const quorva::logging::LogEntry& entry)
{
    QString line = QStringLiteral("> ");
    line += QString::fromLatin1(log::formatLogTime(entry.time));
    line += QStringLiteral(" (");
    line += QLatin1String(log::logLevelName(entry));
    line += QStringLiteral("): ");
    line += QString::fromLatin1(entry.text.data(), static_cast<qsizetype>(entry.text.size()));
    return line;
}

} // namespace dolvane::windows::serverlog
