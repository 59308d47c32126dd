// Template database bodies (SetDatabase) as a peer could send them.
#include "vision/Exception.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/MemorySource.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace quorva::io::serialization;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemorySource source(std::span<const std::uint8_t>(data, size));
    BinaryReader reader(source);
    try {
        const DatabaseContents contents = readTemplateDatabase(reader);
        // Rules for each body the reader accepts: 32 templates pass and 33 abort, and a comparator
        // must be present even when there are no templates.
        if (contents.templates.size() > 32 || contents.comparator == nullptr) {
            std::abort();
        }
        // An accepted body writes back without complaint.
        MemorySink sink;
        // The sink only gives the writer somewhere to put its bytes; they are not read back or
        // compared.
        BinaryWriter writer(sink);
        writeTemplateDatabase(writer, contents);
    } catch (const quorva::Exception&) {
    }
    return 0;
}
