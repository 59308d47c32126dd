#pragma once

#include "platform/kelm_core/Exception.h"

#include <string>

namespace kelm::webservice {

// A transport error or SOAP fault of a web-service call, or a refused operation.
class WebServiceException : public kelm::core::Exception {
public:
    explicit WebServiceException(std::string message);
    ~WebServiceException() override;
};

} // namespace kelm::webservice
