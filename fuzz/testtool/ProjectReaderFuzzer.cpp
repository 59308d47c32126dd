// Test project archives as a damaged or hostile *.kzr file could hold them: the archive, its
// config.xml and the record images, read the way a project load reads them. An input that does
// not begin like a zip archive is taken as config.xml's text itself, so that the XML reading is
// reached without first passing the archive's checksums.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/kelm_core/memory/ByteArrayConst.h"
#include "platform/kelm_zip/Unzip.h"
#include "testtool/project/ProjectReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        if (size < 2 || data[0] != 'P' || data[1] != 'K') {
            tirsel::project::ProjectReader::readConfig(
                std::string(reinterpret_cast<const char*>(data), size));
            return 0;
        }
        const kelm::zip::Unzip archive(kelm::core::memory::ByteArrayConst::fromRawData(
            reinterpret_cast<const char*>(data), size));
        tirsel::project::ProjectReader::read(archive, {}, {});
    } catch (const std::exception&) {
    }
    return 0;
}
