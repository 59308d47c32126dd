#pragma once

#include <cstdint>
#include <string>

#include "vision/io/com/Message.h"
#include "vision/logging/LogEntry.h"

namespace quorva::com::server::messages {

// Push of one new log entry: logger name, logger index, entry (time stamp, level, text).
class LogUpdate : public quorva::io::com::Message {
public:
    LogUpdate(std::string loggerName, std::int32_t loggerIndex, quorva::logging::LogEntry entry);

    void write(quorva::io::serialization::BinaryWriter& writer) override;

private:
    std::string m_loggerName;
    std::int32_t m_loggerIndex;
    quorva::logging::LogEntry m_entry;
};

} // namespace quorva::com::server::messages
