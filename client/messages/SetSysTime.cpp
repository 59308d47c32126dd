/*
 * Creates the time stamp in write, so waiting between construction and sending does not age it.
 */
#include "client/messages/SetSysTime.h"

#include "vision/io/serialization/TimeStampBody.h"
#include "vision/util/DateTime.h"

namespace quorva::com::client::messages {

// The message name differs from the class name.
SetSysTime::SetSysTime() : Message("SetSystemTime", Request) {}

void SetSysTime::write(quorva::io::serialization::BinaryWriter& writer)
{
    quorva::util::DateTime now;
    now.IsUTC = false;
    quorva::io::serialization::writeTimeStamp(writer, now);
}

} // namespace quorva::com::client::messages
