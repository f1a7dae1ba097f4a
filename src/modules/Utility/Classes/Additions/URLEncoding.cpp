/*
 * Escapes and unescapes text for URLs, HTML and JSON, and assembles and tests URL texts. The
 * percent encoders all end in percentEncode(), each with its own set of extra characters, and the
 * decoders in replacePercentEscapes(). That function answers nothing on failure, and its callers
 * choose the fallback: URLDecodedString() gives a null text, the URLEncodeExtended functions the
 * text they were given. Host replacement and the application test are passed on to URLAdditions,
 * so isAppUrlString() also depends on the hosts configured there.
 */
#include "modules/Utility/Classes/Additions/URLEncoding.h"

#include "modules/Utility/Classes/Additions/HexDigits.h"
#include "modules/Utility/Classes/Additions/URLAdditions.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

#include <optional>

namespace {

const QString kUrlEncodedSet = QStringLiteral("!*'();:@&=+$,/?%#[]");
// The space and U+2019 have no effect of their own: percentEncode() already escapes whatever is
// outside ASCII or not legal in a URL.
const QString kExtendedSet = QString::fromUtf8("![ ]\u2019()*+,-./:;=?@_~&");

// Characters that may stand in a URL as they are.
bool isLegalUrlCharacter(char16_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The range test must come first: cut down to a char, U+012D would become 0x2D and pass for
    // "-".
    return c < 128 && QByteArrayView("-_.!~*'();/?:@&=+$,%#[]").contains(char(c));
}

QByteArray encodeText(const QString& text, const QByteArray& encoding)
{
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0 || encoding.compare("UTF8", Qt::CaseInsensitive) == 0)
        return text.toUtf8();
    QStringEncoder encoder(encoding.constData());
    // An unknown encoding name falls back to UTF-8 here, whereas decodeBytes() reports it as a
    // failure.
    if (!encoder.isValid())
        return text.toUtf8();
    return encoder.encode(text);
}

std::optional<QString> decodeBytes(const QByteArray& bytes, const QByteArray& encoding)
{
    // Stateless because each call receives a complete run of bytes and nothing is to be carried
    // over to another.
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    // The QString type matters: decode() converts only when its result is turned into a string, so
    // with auto the error test below would run before any decoding.
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

// Copies a character only when it is ASCII, legal in a URL and not in extraSet; others are written
// as one %XX per encoded byte. U+4E2D becomes "%E4%B8%AD" in UTF-8 but "%D6%D0" in GB18030.
QString percentEncode(const QString& text, const QString& extraSet, const QByteArray& encoding)
{
    QString out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 128 && isLegalUrlCharacter(c.unicode()) && !extraSet.contains(c)) {
            out += c;
            continue;
        }
        // One whole character (a surrogate pair stays together) in the encoding.
        qsizetype len = (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QByteArray bytes = encodeText(text.mid(i, len), encoding);
        // The cast to unsigned char keeps a byte such as 0xE4 from being sign-extended to FFFFFFE4
        // where char is signed. In "%%1" the first percent sign stays and "%1" is filled in.
        for (char b : bytes)
            out += QStringLiteral("%%1").arg(uint(static_cast<unsigned char>(b)), 2, 16, QLatin1Char('0')).toUpper();
        // Steps over the low surrogate that was encoded together with its high one.
        i += len - 1;
    }
    return out;
}

// Every escape replaced; nothing when an escape is malformed or its bytes are
// not text in the encoding.
std::optional<QString> replacePercentEscapes(const QString& text, const QByteArray& encoding)
{
    QString out;
    // Collects the bytes of adjacent escapes, since one character may span several: "%E4%B8%AD" is
    // decoded as a single run of three bytes. The run ends at the next plain character or at the
    // end of the text.
    QByteArray pending;
    auto flush = [&]() -> bool {
        if (pending.isEmpty())
            return true;
        auto decoded = decodeBytes(pending, encoding);
        if (!decoded)
            return false;
        out += *decoded;
        pending.clear();
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%')) {
            // A digit missing at the end of the text counts as -1, like a wrong one, so "a%4"
            // fails as a whole. A "+" is not an escape and stays a "+".
            const int hi = i + 1 < text.size() ? HexDigits::value(text.at(i + 1)) : -1;
            const int lo = i + 2 < text.size() ? HexDigits::value(text.at(i + 2)) : -1;
            if (hi < 0 || lo < 0)
                return std::nullopt;
            pending.append(char(hi * 16 + lo));
            i += 2;
            continue;
        }
        if (!flush())
            return std::nullopt;
        out += text.at(i);
    }
    if (!flush())
        return std::nullopt;
    return out;
}

QString replaceAll(QString text, const QString& from, const QString& to)
{
    return text.replace(from, to);
}

// Applies the replacements one after the other, in the order given.
QString replaceInOrder(QString text, std::initializer_list<std::pair<const char*, const char*>> replacements)
{
    // Each replacement also sees the output of those before it, so the order of the list is part
    // of the result.
    for (const auto& [from, to] : replacements)
        text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    return text;
}

} // namespace

namespace URLEncoding {

QString URLEncodedString(const QString& text)
{
    return percentEncode(text, kUrlEncodedSet, QByteArrayLiteral("UTF-8"));
}

QString URLDecodedString(const QString& text)
{
    return replacePercentEscapes(text, QByteArrayLiteral("UTF-8")).value_or(QString());
}

QString htmlEntityEncode(const QString& text)
{
    // The ampersand must come first; otherwise "<" would turn into "&lt;" and then into
    // "&amp;lt;".
    return replaceInOrder(text, {{"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&apos;"}, {"<", "&lt;"}, {">", "&gt;"}});
}

QString htmlEntityDecode(const QString& text)
{
    return replaceInOrder(text, {{"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}});
}

QString jsonEncode(const QString& text)
{
    // Backslashes come first, so that those added in front of the quotes by the next step are not
    // doubled too.
    const QString out = replaceAll(text, QStringLiteral("\\"), QStringLiteral("\\\\"));
    return replaceAll(out, QStringLiteral("\""), QStringLiteral("\\\""));
}

QString jsonDecode(const QString& text)
{
    const QString out = replaceAll(text, QStringLiteral("\\\""), QStringLiteral("\""));
    return replaceAll(out, QStringLiteral("\\\\"), QStringLiteral("\\"));
}

QString specialCharEntityEncode(const QString& text)
{
    // Double quotes have already become "&quot;" at this point, so only the backslashes are left
    // to escape.
    return replaceAll(htmlEntityEncode(text), QStringLiteral("\\"), QStringLiteral("\\\\"));
}

} // namespace URLEncoding

namespace UrlComponents {

QString stringByAppendingUrlComponent(const QString& base, const QString& component)
{
    if (component.isEmpty())
        return base;
    if (!base.endsWith(QLatin1Char('/')) && !component.startsWith(QLatin1Char('/')))
        return base + QLatin1Char('/') + component;
    return base + component;
}

QString stringByAppendingUrlParameter(const QString& base, const QString& value, const QString& key)
{
    const QChar separator = base.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    // The value precedes the key in the parameters but follows it in the result: ("p", "1", "a")
    // gives "p?a=1".
    return base + separator + key + QLatin1Char('=') + value;
}

QString stringByAddPrefix(const QString& text, const QString& prefix)
{
    // Applying this twice gives the same as once, because the first result already starts with the
    // prefix.
    return text.startsWith(prefix) ? text : prefix + text;
}

QString stringByReplaceUrlHost(const QString& text, const QString& newHost)
{
    // A text that QUrl rejects comes back empty, not unchanged.
    return URLAdditions::stringByReplacingUrlHost(QUrl(text), newHost);
}

bool isAppUrlString(const QString& text)
{
    return URLAdditions::isAppURL(QUrl(text));
}

// Reads optional blanks, a sign and then digits, and ignores what follows them, so "15000000000x"
// passes. Without digits the value stays 0 and fails the range test.
bool isNmuberString(const QString& text)
{
    // The leading integer, as the typed getters read a numeric text.
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        // Tested before the multiplication, so a value never grows much beyond 1000000000000 and
        // cannot overflow, however many digits follow.
        if (value > 100000000000LL)
            return false; // far beyond any mobile number
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    if (negative)
        return false;
    // Both bounds are exclusive: 13000000000 itself is refused and 13000000001 accepted.
    return value > 13000000000LL && value < 18999999999LL;
}

bool isEmailString(const QString& text)
{
    return text.contains(QLatin1Char('@'));
}

} // namespace UrlComponents

namespace URLEncodeExtended {

QString stringWithStringEncodeUTF8(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : encodedUTF8String(text);
}

QString encodedUTF8String(const QString& text)
{
    return urlEncodedStringUsingEncoding(text, QByteArrayLiteral("UTF-8"));
}

QString stringWithStringUrlEncoded(const QString& text, const QByteArray& encoding)
{
    return text.isNull() ? QStringLiteral("") : urlEncodedStringUsingEncoding(text, encoding);
}

QString urlEncodedStringUsingEncoding(const QString& text, const QByteArray& encoding)
{
    // False means the text is not unescaped first. A "%" is legal in a URL and not in
    // kExtendedSet, so it is copied: "a%20b" stays "a%20b".
    return urlEncodedUsingCFStringEncoding(text, encoding, false);
}

QString urlEncodedUsingCFStringEncoding(const QString& text, const QByteArray& encoding, bool alreadyPercentEscaped)
{
    QString source = text;
    if (alreadyPercentEscaped)
        source = replacePercentEscapes(text, encoding).value_or(text);
    return percentEncode(source, kExtendedSet, encoding);
}

QString urlDecodeUsingCFStringEncoding(const QString& text, const QByteArray& encoding, bool)
{
    // Decoding is all or nothing: "100%" has no digits after its percent sign, so it is returned
    // as given.
    return replacePercentEscapes(text, encoding).value_or(text);
}

QString urlDedcodeStringUsingEncoding(const QString& text, const QByteArray& encoding)
{
    return urlDecodeUsingCFStringEncoding(text, encoding, true);
}

} // namespace URLEncodeExtended
