#pragma once

#include <QString>

namespace tirsel::project {

// How a project file keeps the camera password: enciphered for the user who saved it (kelm_qt's
// protected strings, under key bytes of their own), in base64 behind a "{protected}" mark, so
// that the plain text of older files is still told apart and taken as it is.
class PasswordProtection {
public:
    // The stored form of plain. Throws kelm::core::Exception when the user's key cannot be had.
    static QString protect(const QString& plain);
    // The password that a stored text holds: a protected form turned back, any other text as it
    // is. Throws kelm::core::Exception for a protected form that cannot be read (damaged, or
    // made by another user).
    static QString unprotect(const QString& stored);
};

} // namespace tirsel::project
