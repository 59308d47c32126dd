#pragma once

#include "tests/updateclient/TestCertificates.h"

namespace kelm::test {

// The certificates of the test run. Before the first test, the environment is made
// predictable: no proxy variables, and SSL_CERT_FILE names the test CA, so both transports
// trust exactly that CA.
const TestCertificates& certificates();

} // namespace kelm::test
