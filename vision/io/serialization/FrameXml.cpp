#include "vision/io/serialization/FrameXml.h"

#include "vision/io/serialization/FrameFields.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

namespace quorva::io::serialization {

void writeMatchings(XmlWriter& writer, const database::Matchings& matchings)
{
    XmlOut(writer).write(matchings);
}

void readMatchings(XmlReader& reader, database::Matchings& target)
{
    target = XmlIn(reader, XmlIn::Numbers::Strict).read<database::Matchings>();
}

} // namespace quorva::io::serialization
