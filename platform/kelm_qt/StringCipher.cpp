/*
 * Enciphers and deciphers texts with AES-256-GCM under a key bound to the user and a purpose. Both
 * directions call derivedKey, which takes the random secret from the key file, creating it on
 * first need, and mixes in the purpose bytes with HKDF. encryptString lays out magic, nonce, tag
 * and cipher text in one buffer; decryptString takes that layout apart and returns text only once
 * the tag matches. Errors end in fail, which throws, so small owner types release descriptors,
 * cipher contexts and the temporary file on the way out.
 */
#include "platform/kelm_qt/StringCipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kelm_core/Exception.h"

namespace kelm::qt {

namespace {

// Length of both the stored secret and the derived key, so it has to stay at the 32 bytes that
// AES-256 takes.
constexpr std::size_t SecretBytes = 32;
constexpr std::size_t NonceBytes = 12;
constexpr std::size_t TagBytes = 16;
// Marks the layout: magic, version, nonce, tag, cipher text.
constexpr char Magic[3] = {'K', 'Q', '\x01'};
// 3 + 12 + 16 = 31 bytes, so a text of 10 UTF-8 bytes is stored as 41.
constexpr std::size_t HeaderBytes = sizeof(Magic) + NonceBytes + TagBytes;

using Secret = std::array<unsigned char, SecretBytes>;

[[noreturn]] void fail(const std::string& text)
{
    throw kelm::core::Exception(text);
}

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Closes a descriptor on every path.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd != -1) {
            ::close(fd);
        }
    }
};

// Returns false only when the file does not exist, which userSecret takes as the sign to create
// one. Other failures throw, so an unreadable secret is not mistaken for a missing one.
bool readSecret(const std::string& path, Secret& secret)
{
    Descriptor file;
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link; O_CLOEXEC
    // keeps the descriptor out of programs started by exec.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file.fd == -1) {
        if (errno == ENOENT) {
            return false;
        }
        fail("The key file " + path + " cannot be opened: " + std::strerror(errno));
    }
    struct stat info {};
    // Examines the open descriptor, not the path, so the checks and the read concern the same file
    // even if the name is changed meanwhile. In the mode test below, 0600 passes while 0640 leaves
    // 040 and is refused.
    if (::fstat(file.fd, &info) != 0) {
        fail("The key file " + path + " cannot be read: " + std::strerror(errno));
    }
    // A secret others could read protects nothing.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        fail("The key file " + path + " must be a file of your own that only you can read.");
    }
    std::size_t got = 0;
    // A read may deliver less than asked, so it repeats until 32 bytes are there. A result of 0
    // means the file is too short.
    while (got < SecretBytes) {
        const ssize_t part = ::read(file.fd, secret.data() + got, SecretBytes - got);
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part <= 0) {
            fail("The key file " + path + " is damaged.");
        }
        got += static_cast<std::size_t>(part);
    }
    return true;
}

// Writes a new secret under a temporary name and links it into place, so that a second process
// creating the key at the same time never reads a half-written file: the first link wins.
void createSecret(const std::string& path)
{
    Secret secret{};
    if (RAND_bytes(secret.data(), static_cast<int>(secret.size())) != 1) {
        fail("No random bytes for a new key.");
    }
    // mkstemp replaces the six X in place, so temp then holds the real name for link and unlink.
    // It lies in the same folder as path because a hard link cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    Descriptor file;
    file.fd = ::mkstemp(temp.data()); // mode 0600
    if (file.fd == -1) {
        fail("The key file " + path + " cannot be created: " + std::strerror(errno));
    }
    // Runs on success too: after the link the content stays reachable through path, and only the
    // extra name goes.
    struct Unlink {
        const std::string& name;
        ~Unlink() { ::unlink(name.c_str()); }
    } removeTemp{temp};
    std::size_t written = 0;
    while (written < secret.size()) {
        const ssize_t part = ::write(file.fd, secret.data() + written, secret.size() - written);
        if (part < 0 && errno == EINTR) {
            continue;
        }
        if (part <= 0) {
            fail("The key file " + path + " cannot be written: " + std::strerror(errno));
        }
        written += static_cast<std::size_t>(part);
    }
    // Puts the bytes on disk before the final name exists; otherwise a crash could leave path
    // naming an incomplete key file.
    if (::fsync(file.fd) != 0) {
        fail("The key file " + path + " cannot be written: " + std::strerror(errno));
    }
    // EEXIST means another process linked its secret first. That one stands and the secret made
    // here is dropped; a rename would instead overwrite a key that may already be in use.
    if (::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        fail("The key file " + path + " cannot be created: " + std::strerror(errno));
    }
}

Secret userSecret()
{
    const QString path = stringKeyFilePath();
    Secret secret{};
    if (readSecret(local(path), secret)) {
        return secret;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail("The folder " + local(folder) + " cannot be created.");
    }
    createSecret(local(path));
    // Reads the file back because the secret in place may be the one another process created.
    if (!readSecret(local(path), secret)) {
        fail("The key file " + local(path) + " cannot be read.");
    }
    return secret;
}

struct KdfDeleter {
    void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};
struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// HKDF-SHA256 of the user's secret with the purpose bytes as info.
Secret derivedKey(const QByteArray& purpose)
{
    const Secret secret = userSecret();
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (kdf == nullptr) {
        fail("HKDF is not available.");
    }
    std::unique_ptr<EVP_KDF_CTX, KdfDeleter> context(EVP_KDF_CTX_new(kdf));
    // The context holds its own reference to the algorithm, so this one can be released
    // immediately.
    EVP_KDF_free(kdf);
    if (!context) {
        fail("HKDF is not available.");
    }
    // Purpose "mail" gives the info "kelm_qt protected string\nmail". Changing the prefix or the
    // purpose bytes changes the key and makes texts stored earlier unreadable.
    QByteArray info("kelm_qt protected string\n");
    info += purpose;
    char digest[] = "SHA256";
    // The parameters only point at digest, secret and info, which must therefore live until the
    // derivation is done. Length 0 for the digest name means it is measured up to its NUL.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY,
                                          const_cast<unsigned char*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(),
                                          static_cast<std::size_t>(info.size())),
        OSSL_PARAM_construct_end()};
    Secret key{};
    if (EVP_KDF_derive(context.get(), key.data(), key.size(), params) != 1) {
        fail("The key cannot be derived.");
    }
    return key;
}

} // namespace

QString stringKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kelm/string.key");
}

QByteArray encryptString(const QString& plain, const QByteArray& key)
{
    const Secret aesKey = derivedKey(key);
    const QByteArray text = plain.toUtf8();
    // GCM adds no padding, so the cipher text is as long as the UTF-8 text, and an empty text
    // gives just the header.
    QByteArray out(static_cast<qsizetype>(HeaderBytes) + text.size(), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(bytes, Magic, sizeof(Magic));
    unsigned char* nonce = bytes + sizeof(Magic);
    unsigned char* tag = nonce + NonceBytes;
    unsigned char* cipher = tag + TagBytes;
    // GCM must not reuse a nonce under the same key. A new one per call also makes equal texts
    // look different when stored.
    if (RAND_bytes(nonce, static_cast<int>(NonceBytes)) != 1) {
        fail("No random bytes for a nonce.");
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The chain stops at the first failing step and its order is fixed: the tag can be fetched
    // only after the final call has completed it.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, aesKey.data(), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), cipher, &length,
                          reinterpret_cast<const unsigned char*>(text.constData()),
                          static_cast<int>(text.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipher + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagBytes), tag) !=
            1) {
        fail("The text cannot be enciphered.");
    }
    return out;
}

QString decryptString(const QByteArray& stored, const QByteArray& key)
{
    // The length is tested first so that memcmp and the header pointers below stay within the
    // bytes; foreign data is refused before the key file is touched.
    if (static_cast<std::size_t>(stored.size()) < HeaderBytes ||
        std::memcmp(stored.constData(), Magic, sizeof(Magic)) != 0) {
        fail("The text is not in protected form.");
    }
    // Creates a key file if there is none; a text made under an earlier secret then fails at the
    // tag.
    const Secret aesKey = derivedKey(key);
    const auto* bytes = reinterpret_cast<const unsigned char*>(stored.constData());
    const unsigned char* nonce = bytes + sizeof(Magic);
    const unsigned char* tag = nonce + NonceBytes;
    const unsigned char* cipher = tag + TagBytes;
    const int cipherBytes = static_cast<int>(stored.size() - static_cast<qsizetype>(HeaderBytes));
    QByteArray text(cipherBytes, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter> context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The control call takes a non-const pointer, hence the copy; only the first 16 of its 32
    // bytes are used.
    Secret tagCopy{};
    std::memcpy(tagCopy.data(), tag, TagBytes);
    // The update already writes plain bytes into text, but they count only after the final call
    // has compared the tag, which must be set before it. On a mismatch the throw discards them.
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, aesKey.data(), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(text.data()), &length,
                          cipher, cipherBytes) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagBytes),
                            tagCopy.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(text.data()) + length,
                            &length) != 1) {
        fail("The protected text cannot be read: it was made for another user or purpose, or "
             "it was changed.");
    }
    return QString::fromUtf8(text);
}

} // namespace kelm::qt
