#pragma once
// Operations on texts: digests, UUIDs, Base64 and hexadecimal forms, the
// text forms of the ciphers, time texts, white-space tests and line
// splitting. Throughout the client, "the MD5 of a text" is md5Hash(text):
// 32 lower-case hexadecimal digits of the digest of its UTF-8 bytes.
#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace StringAdditions {

QString md5Hash(const QString& text);
// The same digits over the UTF-8 bytes up to the first zero byte.
QString md5(const QString& text);
// The MD5 of the UTF-8 bytes of every text in order, as one stream;
// "ERROR GETTING MD5" when there is no list.
QString generatingMD5(const std::optional<QStringList>& texts);
// A new random UUID: 36 characters, upper-case hexadecimal with hyphens.
QString stringWithUUIDGenerated();

// Unwrapped Base64 of the UTF-8 bytes.
QString base64Encoding(const QString& text);
// Decodes as NSDataAdditions::base64DecodedData and reads the bytes as UTF-8
// up to the first zero byte.
QString base64Decoding(const QString& text);
// The bytes of hexadecimal text (digits in either case, one byte per pair, a
// trailing odd digit ignored); a null QByteArray for an empty text.
QByteArray hexString2Data(const QString& text);

// The UTF-8 bytes encrypted with AES-128 (ECB, PKCS#7) as upper-case
// hexadecimal text; a null QString for an empty key or a failed cipher.
QString aesEncryptWithKey(const QString& text, const QString& key);
// The reverse; a null QString for an empty key, text that is not hexadecimal,
// a failed cipher or an empty result.
QString aesDecryptWithKey(const QString& hexText, const QString& key);
// The same with triple DES.
QString desEncryptWithKey(const QString& text, const QString& key);
QString desDecryptWithKey(const QString& hexText, const QString& key);

// "%02d:%02d:%02d" (hours, minutes, seconds) of a number of seconds; a
// negative time counts as 0 and hours are not limited to two digits.
QString stringFromTime(double seconds);

// The text without leading and trailing white space and line breaks; a null
// QString when nothing remains.
QString trimmedString(const QString& text);
// Every character is white space or a line break (true for the empty text).
bool isWhitespaceAndNewlines(const QString& text);
// Empty or white space only; line breaks count as content.
bool isEmptyOrWhitespace(const QString& text);

// The lines of the text as laid out in the font within the width (unlimited
// height), one substring per line, in order.
QStringList splitStringWithFont(const QString& text, const QFont& font, double width);

} // namespace StringAdditions
