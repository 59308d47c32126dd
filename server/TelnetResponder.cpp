/*
 * Turns a classified request and a list of results into the reply bytes, a flag that is true only
 * for the exit request, and log lines, which are returned rather than written here. Single values
 * and errors go through valueReply and parseError, the binary answer through resultBlock, and
 * TelnetReply::finish closes each reply that has bytes. The results hold scaled integers,
 * converted to float for the text form and to double for the binary one.
 */
#include "server/TelnetResponder.h"

#include <algorithm>

#include "server/LittleEndian.h"
#include "server/TelnetReply.h"
#include "server/TextFormat.h"
#include "vision/Version.h"
#include "vision/logging/LogEntry.h"

namespace quorva::com::server {

const char* const TelnetResponder::Greeting = "20 no authentication required.\r\n";
const char* const TelnetResponder::ParseError = "0 ERROR: parse error, or command unknown.";

using quorva::logging::FATAL;
using quorva::logging::FINE;
using quorva::logging::WARNING;

namespace {

// Limits the count reply and the object numbers alike: with 30 results RV Objects answers 25 and
// RV O26 is out of range.
constexpr std::size_t MaxObjects = 25;

// The input is radians times 32768: 51472 is about 1.5708 radians, so about 90 degrees.
float degreesSingle(std::int32_t q15Radians)
{
    const float radians = static_cast<float>(q15Radians) / 32768.0f;
    return radians * 180.0f / 3.1415927f;
}

float q15Float(std::int32_t v)
{
    return static_cast<float>(v) / 32768.0f;
}
// The scale is 2 to the power of 21, so 3145728 gives 1.5.
float q21Float(std::int32_t v)
{
    return static_cast<float>(v) / 2097152.0f;
}

std::size_t usableCount(const std::vector<ObjectResult>& results)
{
    return std::min(results.size(), MaxObjects);
}

TelnetResponder::Response parseError(std::vector<TelnetResponder::LogLine> logs)
{
    TelnetReply reply;
    reply.addPiece(TelnetResponder::ParseError);
    reply.finish();
    return {reply.bytes(), false, std::move(logs)};
}

TelnetResponder::Response valueReply(const std::string& piece,
                                     std::vector<TelnetResponder::LogLine> logs = {})
{
    TelnetReply reply;
    reply.addPiece(piece);
    reply.finish();
    // Added after the caller's lines, so a warning about a bad index comes before the response it
    // led to.
    logs.push_back({FINE, "Response: '" + piece + "'"});
    return {reply.bytes(), false, std::move(logs)};
}

} // namespace

std::string TelnetResponder::objectPiece(const ObjectResult& r)
{
    // Three values, then six places in parentheses, of which only the first, second and fourth are
    // filled from the result. The reply to an invalid object number has the same shape, with -1 as
    // the template id, so a change here must be made there too.
    return formatInt(r.templateId) + ", " + formatFixed2(degreesSingle(r.gripRotation)) + ", " +
           formatFixed2(q15Float(r.height)) + ", (" + formatFixed2(q21Float(r.positionX)) + ", " +
           formatFixed2(q21Float(r.positionY)) + ", 0, " + formatFixed2(degreesSingle(r.rotation)) +
           ", 0, 0)";
}

std::string TelnetResponder::resultBlock(const std::vector<ObjectResult>& results)
{
    // The block takes 40 * n + 30 bytes and finish adds 3, so more than 24 objects would exceed
    // the reply's 1024 bytes and make addBytes throw.
    const std::size_t n = std::min(usableCount(results), MaxBlockObjects);
    std::string block = "RDORPD";
    appendLittleEndian<std::int16_t>(block, 1);
    // Counts the bytes that follow this field: 1 + 3 + 4 + 10 = 18, then five doubles or 40 bytes
    // per object, so two objects give 98.
    appendLittleEndian<std::int32_t>(block, static_cast<std::int32_t>(40 * n + 18));
    appendLittleEndian<std::uint8_t>(block, static_cast<std::uint8_t>(n));
    block.append(3, '\0');
    appendLittleEndian<std::int32_t>(block, 5);
    block.append(10, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        const ObjectResult& r = results[i];
        appendLittleEndian<double>(block, static_cast<double>(r.positionX) / 2097152.0);
        appendLittleEndian<double>(block, static_cast<double>(r.positionY) / 2097152.0);
        appendLittleEndian<double>(block, static_cast<double>(r.rotation) / 32768.0 * 180.0 /
                                              3.141592653589793);
        appendLittleEndian<double>(block, static_cast<double>(r.templateId));
        appendLittleEndian<double>(block, 0.0);
    }
    return block;
}

TelnetResponder::Response TelnetResponder::respond(const TelnetRequest& request, bool serverRunning,
                                                   const std::vector<ObjectResult>& results)
{
    using Kind = TelnetRequest::Kind;
    switch (request.kind) {
    case Kind::Version: {
        TelnetReply reply;
        // Each piece gets its own NUL, so the version reply holds three strings before its end
        // mark, not one.
        reply.addPiece("Quorva ");
        reply.addPiece(quorva::Version::singleton().text());
        reply.addPiece(" - Mirsk compatibility string: \"Version: 3.5\"");
        reply.finish();
        return {reply.bytes(), false, {}};
    }
    case Kind::Image: {
        TelnetReply reply;
        reply.addPiece(serverRunning ? "1 OK: operation successful."
                                     : "-10 ERROR: camera not ready.");
        reply.finish();
        return {reply.bytes(), false, {}};
    }
    case Kind::ResultBlock: {
        TelnetReply reply;
        const std::string block = resultBlock(results);
        reply.addBytes(block.data(), block.size());
        reply.finish();
        return {reply.bytes(), false, {}};
    }
    case Kind::ValueHello:
        return valueReply("HELLO");
    case Kind::ValueCount:
        return valueReply(formatInt(static_cast<std::int64_t>(usableCount(results))));
    case Kind::ValueObject: {
        const std::int32_t number = request.objectNumber;
        // Object numbers start at 1: with two results, O3 is refused and logged as index 2. The
        // test has to come before the subtraction below, as number 0 would turn into a huge
        // unsigned index.
        if (number < 1 || static_cast<std::size_t>(number) > usableCount(results)) {
            return valueReply("-1, 0.0, 0.0, (0, 0, 0, 0, 0, 0)",
                              {{WARNING, "Invalid object index: '" + formatInt(number - 1) + "'"}});
        }
        return valueReply(objectPiece(results[static_cast<std::size_t>(number - 1)]));
    }
    case Kind::ValueInvalid:
        // The name goes into the log only; the peer gets the same reply as for an unknown command.
        return parseError({{WARNING, "Invalid value: '" + printable(request.name) + "'"}});
    case Kind::Exit:
        return {std::string(), true, {}};
    case Kind::Unknown:
        break;
    }
    return parseError({{FATAL, "Unknown request."}});
}

// The peer cannot tell this from an unknown request; only the additional warning in the log does.
// The 1024 in its text repeats TelnetLineBuffer::Capacity and has to follow it.
TelnetResponder::Response TelnetResponder::respondOverlong()
{
    return parseError(
        {{WARNING, "Request longer than 1024 bytes discarded."}, {FATAL, "Unknown request."}});
}

} // namespace quorva::com::server

namespace quorva::com::server {

// Sends the same text that IMAGE gets while the server is not running, so the two cases differ
// only in the log.
TelnetResponder::Response TelnetResponder::respondNoResult()
{
    TelnetReply reply;
    reply.addPiece("-10 ERROR: camera not ready.");
    reply.finish();
    return {reply.bytes(), false, {{WARNING, "No frame processed to answer the request."}}};
}

} // namespace quorva::com::server
