/*
 * Registers a global GoogleTest environment during static initialisation, which prepares variables
 * and certificates before the first test and deletes the certificates after the last.
 */
#include "tests/updateclient/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace kelm::test {

namespace {

std::unique_ptr<TestCertificates> g_certificates;

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
                                 "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY", "SSL_CERT_DIR"}) {
            unsetenv(name);
        }
        g_certificates = std::make_unique<TestCertificates>();
        setenv("SSL_CERT_FILE", g_certificates->caFile().c_str(), 1);
    }

    void TearDown() override { g_certificates.reset(); }
};

// GoogleTest takes ownership of the object, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

const TestCertificates& certificates()
{
    // Valid only between SetUp and TearDown; outside them the pointer is null.
    return *g_certificates;
}

} // namespace kelm::test
