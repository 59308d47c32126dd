#include "testtool/windows/log/LogFile.h"

#include <cstdint>

#include "vision/logging/LoggingSnapshot.h"

namespace tirsel::windows::log {

void writeLogger(quorva::io::serialization::XmlWriter& writer,
                 const quorva::logging::Logger& logger)
{
    const quorva::logging::LoggerSnapshot copy = logger.snapshot();
    writer.writeString("Name", copy.name);
    writer.writeInt32("Index", copy.index);
    writer.writeUInt32("EntryCount", static_cast<std::uint32_t>(copy.entries.size()));
    writer.beginElement("Entries");
    for (const quorva::logging::LogEntry& entry : copy.entries) {
        writer.beginElement("Entry");
        writer.beginElement("Time");
        writer.writeInt32("Milliseconds", entry.time.millisecond);
        writer.writeInt32("Seconds", entry.time.second);
        writer.writeInt32("Minutes", entry.time.minute);
        writer.writeInt32("Hours", entry.time.hour);
        writer.writeInt32("Day", entry.time.day);
        writer.writeInt32("Month", entry.time.month);
        writer.writeInt32("Year", entry.time.year);
        writer.writeInt32("IsUTC", entry.time.IsUTC ? 1 : 0);
        writer.endElement();
        writer.writeInt32("Priority", entry.level);
        writer.writeString("Message", entry.text);
        writer.endElement();
    }
    writer.endElement();
}

} // namespace tirsel::windows::log
