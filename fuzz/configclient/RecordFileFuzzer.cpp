// Record files (*.dlz) as a damaged or hostile archive could hold them, read the way the
// recorder loads them.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "configclient/recorder/RecordFile.h"
#include "platform/kelm_core/memory/ByteArrayConst.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        dolvane::recorder::RecordFile::load(kelm::core::memory::ByteArrayConst::fromRawData(
            reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
    }
    return 0;
}
