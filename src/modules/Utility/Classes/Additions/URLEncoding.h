#pragma once
// Percent-encoding in any text encoding, HTML-entity and JSON-string escaping,
// and building URL texts from components.
//
// Two escaping sets are used, each on top of the characters that are never
// legal in a URL (everything but letters, digits and -_.!~*'();/?:@&=+$,%#[]):
//  - URLEncodedString escapes "!*'();:@&=+$,/?%#[]" as well (UTF-8): only
//    letters, digits and "-_.~" stay as they are.
//  - the encoders of URLEncodeExtended escape "![ ]’()*+,-./:;=?@_~&" as well
//    (21 characters, with the right single quotation mark U+2019): letters,
//    digits and the four characters ' $ % # stay as they are. Note that "-",
//    ".", "_" and "~" are escaped and the ASCII apostrophe is not.
// A character outside ASCII is escaped byte by byte in the chosen encoding.
//
// Encodings are named as Qt's text codecs know them ("UTF-8", "GB18030", ...).
#include <QByteArray>
#include <QString>

namespace URLEncoding {

QString URLEncodedString(const QString& text);
// Every percent escape replaced (UTF-8); a null QString when an escape is
// malformed or the bytes are not UTF-8.
QString URLDecodedString(const QString& text);
// "&", the double quote, "'", "<", ">" replaced by their entities, in this order.
QString htmlEntityEncode(const QString& text);
// "&quot;", "&apos;", "&amp;", "&lt;", "&gt;" replaced, in this order (so
// "&amp;lt;" decodes to "<").
QString htmlEntityDecode(const QString& text);
// Doubles every backslash, then escapes every double quote.
QString jsonEncode(const QString& text);
// The reverse: backslash-quote to quote, then two backslashes to one.
QString jsonDecode(const QString& text);
// htmlEntityEncode, then every backslash doubled.
QString specialCharEntityEncode(const QString& text);

} // namespace URLEncoding

namespace UrlComponents {

// The base unchanged for an empty component; otherwise base, a "/" when
// neither side has one, and the component (two slashes stay two).
QString stringByAppendingUrlComponent(const QString& base, const QString& component);
// base + "?key=value", or "&key=value" when the base has a "?"; unescaped.
QString stringByAppendingUrlParameter(const QString& base, const QString& value, const QString& key);
QString stringByAddPrefix(const QString& text, const QString& prefix);
// The text read as a URL with its host replaced (see URLAdditions).
QString stringByReplaceUrlHost(const QString& text, const QString& newHost);
bool isAppUrlString(const QString& text);
// An 11-digit mobile number beginning 13 to 18: the text's leading integer is
// above 13000000000 and below 18999999999.
bool isNmuberString(const QString& text);
bool isEmailString(const QString& text);

} // namespace UrlComponents

namespace URLEncodeExtended {

// "" for a null text; else urlEncodedStringUsingEncoding with UTF-8.
QString stringWithStringEncodeUTF8(const QString& text);
QString encodedUTF8String(const QString& text);
// "" for a null text; else urlEncodedStringUsingEncoding.
QString stringWithStringUrlEncoded(const QString& text, const QByteArray& encoding);
// Encodes the text as it is (existing escapes are escaped again).
QString urlEncodedStringUsingEncoding(const QString& text, const QByteArray& encoding);
// With alreadyPercentEscaped the text's escapes are first replaced (when that
// fails the text itself is used), so encoding an encoded text gives it back.
QString urlEncodedUsingCFStringEncoding(const QString& text, const QByteArray& encoding,
                                        bool alreadyPercentEscaped = true);
// Every percent escape replaced in the encoding; the text unchanged when that
// fails. The flag is accepted for symmetry and not used.
QString urlDecodeUsingCFStringEncoding(const QString& text, const QByteArray& encoding,
                                       bool alreadyPercentEscaped = true);
QString urlDedcodeStringUsingEncoding(const QString& text, const QByteArray& encoding);

} // namespace URLEncodeExtended
