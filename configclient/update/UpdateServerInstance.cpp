/*
 * Holds the program's single Server in a function-local static that is created, handed out and
 * deleted on request.
 */
#include "configclient/update/UpdateServerInstance.h"

#include <exception>
#include <memory>
#include <string>

#include "configclient/update/Server.h"
#include "vision/logging/Logging.h"

namespace dolvane {

namespace {
std::unique_ptr<kelm::update::qt::Server>& instance()
{
    static std::unique_ptr<kelm::update::qt::Server> server;
    return server;
}
} // namespace

void createUpdateServer()
{
    if (instance()) {
        return;
    }
    try {
        // The pointer is assigned only after the constructor succeeds, so an exception leaves it
        // null and a later call tries again.
        instance() = std::make_unique<kelm::update::qt::Server>();
    } catch (const std::exception& e) {
        quorva::logging::Logging::singleton().getLogger("Update").warning(
            std::string("The update check is not available: ") + e.what());
    }
}

void destroyUpdateServer()
{
    instance().reset();
}

kelm::update::qt::Server* updateServer()
{
    return instance().get();
}

} // namespace dolvane
