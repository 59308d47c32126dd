// Bodies of the messages the protocol client reads from a server (Stream, LogUpdate, the
// answers of ConfigLogging and GetDatabase), fed to the client's own prototypes. The first byte
// picks the message; the rest is its body.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "client/Client.h"
#include "client/messages/ConfigLogging.h"
#include "client/messages/GetDatabase.h"
#include "client/messages/LogUpdate.h"
#include "client/messages/Stream.h"
#include "vision/Exception.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/MemorySource.h"
#include "vision/logging/Logging.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace m = quorva::com::client::messages;
    namespace ser = quorva::io::serialization;
    if (size == 0) {
        return 0;
    }
    // The database logs every applied body; echoing it would only slow the fuzzer down.
    quorva::logging::Logging::singleton().setLogToConsole(false);
    static quorva::com::client::Client client;
    client.serverLogMirror.setLogToConsole(false);
    static m::Stream stream(client);
    static m::LogUpdate logUpdate(client.serverLogMirror);
    static m::ConfigLogging configLogging(true, client.serverLogMirror);
    static m::GetDatabase getDatabase(client.database);
    quorva::io::com::Message* const messages[] = {&stream, &logUpdate, &configLogging,
                                                  &getDatabase};
    ser::MemorySource source(std::span<const std::uint8_t>(data + 1, size - 1));
    ser::BinaryReader reader(source);
    try {
        client.showingRecordedFrame = data[0] & 0x80 ? 1 : 0;
        messages[data[0] % 4]->readAndAct(reader);
    } catch (const quorva::Exception&) {
    }
    return 0;
}
