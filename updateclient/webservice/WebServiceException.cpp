/*
 * Moves the message into the core exception base and defines the destructor out of line.
 */
#include "updateclient/webservice/WebServiceException.h"

#include <utility>

namespace kelm::webservice {

WebServiceException::WebServiceException(std::string message)
    : kelm::core::Exception(std::move(message))
{
}

WebServiceException::~WebServiceException() = default;

} // namespace kelm::webservice
