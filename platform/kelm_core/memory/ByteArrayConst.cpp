/*
 * Makes byte views, turning a null pointer into the empty view whatever length comes with it.
 */
#include "platform/kelm_core/memory/ByteArrayConst.h"

namespace kelm::core::memory {

ByteArrayConst ByteArrayConst::fromRawData(const char* data, std::size_t length)
{
    return data ? ByteArrayConst(data, length) : ByteArrayConst();
}

} // namespace kelm::core::memory
