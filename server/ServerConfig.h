#pragma once

#include <cstdint>

namespace quorva::com::server {

// The camera server's own settings (section "Server" of config.xml).
struct ServerConfig {
    std::uint32_t AutoSaveInterval = 3; // minutes between auto-saves; 0: no auto-save
    bool RequestSysTime = true;         // kept and written back only
};

} // namespace quorva::com::server
