/*
 * Creates a throwaway CA and three server certificates by running the openssl command line in a
 * new temporary folder. The CA has to come first, because the two signed certificates need its
 * key; the third is self-signed. The folder goes away with the object, so the file paths it hands
 * out are valid only during its lifetime.
 */
#include "tests/updateclient/TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace kelm::test {

namespace {

// -nodes leaves the keys unencrypted, so a server can load them without a passphrase.
constexpr const char* KeyOptions = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

} // namespace

TestCertificates::TestCertificates()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelm-update-tls-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer with a
    // terminating null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_dir = buffer.data();

    run(std::string("req -x509 ") + KeyOptions + " -keyout ca.key -out ca.pem -days 2" +
        " -subj /CN=KelmTestCA -addext basicConstraints=critical,CA:TRUE" +
        " -addext keyUsage=critical,keyCertSign,cRLSign");
    makeSigned("trusted", "DNS:localhost,IP:127.0.0.1");
    // The CA is right and only the name differs, so nothing but the host name check can refuse it.
    makeSigned("wronghost", "DNS:update.example.invalid");
    run(std::string("req -x509 ") + KeyOptions +
        " -keyout untrusted.key -out untrusted.pem -days 2 -subj /CN=localhost" +
        " -addext subjectAltName=DNS:localhost,IP:127.0.0.1");
}

TestCertificates::~TestCertificates()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

void TestCertificates::makeSigned(const std::string& name, const std::string& subjectAltName) const
{
    run("req " + std::string(KeyOptions) + " -keyout " + name + ".key -out " + name +
        ".csr -subj /CN=" + name + " -addext subjectAltName=" + subjectAltName);
    // Without -copy_extensions the subjectAltName of the request would not reach the certificate.
    run("x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2" +
        " -copy_extensions copy -out " + name + ".pem");
}

void TestCertificates::run(const std::string& arguments) const
{
    // Only fixed arguments and the folder made above reach the shell.
    const std::string command = "cd '" + m_dir + "' && openssl " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("openssl failed: " + arguments);
    }
}

std::vector<RefusedCertificateCase> refusedCertificateCases(const TestCertificates& certs)
{
    return {
        {"untrusted, gSOAP", certs.untrustedCert(), certs.untrustedKey(), false},
        {"untrusted, system", certs.untrustedCert(), certs.untrustedKey(), true},
        {"wrong host, gSOAP", certs.wrongHostCert(), certs.wrongHostKey(), false},
        {"wrong host, system", certs.wrongHostCert(), certs.wrongHostKey(), true},
    };
}

} // namespace kelm::test
