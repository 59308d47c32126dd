#pragma once

#include <QByteArray>
#include <QString>

// Protected strings: texts that settings and project files keep (passwords) are stored only in
// enciphered form. The cipher is AES-256-GCM under a key derived from a random secret in the
// user's own key file (created on first use in the user's configuration folder, readable by the
// user alone) and from the caller's key bytes, which name what the text is for: a text protected
// for one purpose cannot be read back for another, nor by another user, and any change to the
// stored bytes is detected.
namespace kelm::qt {

// The protected form of plain (its UTF-8 bytes enciphered with a fresh random nonce). Throws
// kelm::core::Exception when the key file cannot be created or read.
QByteArray encryptString(const QString& plain, const QByteArray& key);

// The plain text of bytes made by encryptString with the same key bytes. Throws
// kelm::core::Exception when the bytes are no protected form, were made under another key file
// or other key bytes, were changed, or the key file cannot be read.
QString decryptString(const QByteArray& stored, const QByteArray& key);

// Path of the user's key file (in QStandardPaths' test folder while its test mode is on).
QString stringKeyFilePath();

} // namespace kelm::qt
