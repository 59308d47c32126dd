// Test project archives as a damaged or hostile *.kzr file could hold them: the archive, its
// config.xml and the record images, read the way a project load reads them.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "platform/kelm_core/memory/ByteArrayConst.h"
#include "platform/kelm_zip/Unzip.h"
#include "testtool/project/ProjectReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const kelm::zip::Unzip archive(kelm::core::memory::ByteArrayConst::fromRawData(
            reinterpret_cast<const char*>(data), size));
        tirsel::project::ProjectReader::read(archive, {}, {});
    } catch (const std::exception&) {
    }
    return 0;
}
