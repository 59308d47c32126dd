#pragma once

#include <string>
#include <vector>

namespace kelm::test {

// A test CA and server certificates, made with the openssl command line in a temporary folder
// that is removed again at destruction.
class TestCertificates {
public:
    TestCertificates();
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    // The CA that signs the "trusted" and "wrongHost" certificates.
    std::string caFile() const { return m_dir + "/ca.pem"; }
    // Signed by the CA, for localhost and 127.0.0.1.
    std::string trustedCert() const { return m_dir + "/trusted.pem"; }
    std::string trustedKey() const { return m_dir + "/trusted.key"; }
    // Signed by the CA, for another host name.
    std::string wrongHostCert() const { return m_dir + "/wronghost.pem"; }
    std::string wrongHostKey() const { return m_dir + "/wronghost.key"; }
    // Self-signed for localhost: not trusted.
    std::string untrustedCert() const { return m_dir + "/untrusted.pem"; }
    std::string untrustedKey() const { return m_dir + "/untrusted.key"; }

private:
    void run(const std::string& arguments) const;
    void makeSigned(const std::string& name, const std::string& subjectAltName) const;

    std::string m_dir;
};

// A server whose certificate must be refused, on one of the two transports.
struct RefusedCertificateCase {
    const char* name;
    std::string cert;
    std::string key;
    bool system; // the system-settings transport instead of gSOAP's own
};

// Untrusted and wrong-host certificates, each on both transports.
std::vector<RefusedCertificateCase> refusedCertificateCases(const TestCertificates& certs);

} // namespace kelm::test
