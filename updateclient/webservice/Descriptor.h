#pragma once

#include <cstdint>
#include <string>

namespace kelm::webservice {

// One device offered by the service, as listed by "mosk:list".
struct Descriptor {
    std::int32_t id = 0;
    std::string vendor;
    std::string type;
    std::string description;
    std::int32_t versionMajor = 0;
    std::int32_t versionMinor = 0;
    std::int32_t maxTimeout = 0; // seconds; keep-alives go out every half of it
    std::string status;
};

} // namespace kelm::webservice
