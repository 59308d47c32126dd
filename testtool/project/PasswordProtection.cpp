#include "testtool/project/PasswordProtection.h"

#include <QByteArray>

#include "platform/kelm_core/Exception.h"
#include "platform/kelm_qt/StringCipher.h"

namespace tirsel::project {

namespace {

// The key bytes name what the text is for: a password protected here reads back nowhere else.
const QByteArray Purpose("Tirsel project camera password");

// Marks a password element that holds the protected form (base64) instead of older files'
// plain text.
const QString ProtectedPrefix = QStringLiteral("{protected}");

} // namespace

QString PasswordProtection::protect(const QString& plain)
{
    return ProtectedPrefix +
           QString::fromLatin1(kelm::qt::encryptString(plain, Purpose).toBase64());
}

QString PasswordProtection::unprotect(const QString& stored)
{
    if (!stored.startsWith(ProtectedPrefix)) {
        return stored;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(ProtectedPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw kelm::core::Exception("The protected text is damaged.");
    }
    return kelm::qt::decryptString(*decoded, Purpose);
}

} // namespace tirsel::project
