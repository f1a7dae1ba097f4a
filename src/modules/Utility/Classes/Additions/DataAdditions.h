#pragma once
// Digests, hexadecimal text and symmetric ciphers over bytes.
//
// Ciphers: ECB mode with PKCS#7 padding and no initialisation vector; AES-128
// (16-byte key) for the AES operations and triple DES (24-byte key) for the
// DES-named ones. The key is made from the UTF-8 bytes of the key text cut to
// 32 bytes and padded with zero bytes; its first 16 (AES) or 24 (triple DES)
// bytes are used, so a shorter key text is padded with zeros and a longer one
// is cut. No key is kept here: callers pass theirs.
#include <QByteArray>
#include <QString>

#include <optional>

namespace NSDataAdditions {

// 32 lower-case hexadecimal digits of the MD5 digest.
QString md5Hash(const QByteArray& data);
// Upper-case hexadecimal text, two digits per byte; a null QString for empty data.
QString data2HexString(const QByteArray& data);
// Encrypts (true) or decrypts (false); nothing when the cipher fails (for
// example a decryption input that is not whole blocks, or bad padding).
std::optional<QByteArray> AES256EncryptWithKey(const QByteArray& data, const QString& key, bool encrypt);
std::optional<QByteArray> DES256EncryptWithKey(const QByteArray& data, const QString& key, bool encrypt);

} // namespace NSDataAdditions
