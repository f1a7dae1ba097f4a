/*
 * Converts texts to and from digests, Base64, hexadecimal and encrypted forms, and formats, trims
 * and splits them. Work on bytes starts from the UTF-8 form and goes through NSDataAdditions; the
 * four cipher functions share encryptToHex() and decryptFromHex(), which differ in the direction
 * flag they pass. Failures of the ciphers come back as a null QString, not as an error. No state
 * is kept between calls.
 */
#include "modules/Utility/Classes/Additions/StringAdditions.h"

#include "modules/Utility/Classes/Additions/DataAdditions.h"
#include "modules/Utility/Classes/Additions/HexDigits.h"
#include "modules/Utility/Classes/M9/Base64.h"

#include <QTextLayout>
#include <QUuid>

#include <cmath>
#include <memory>

namespace StringAdditions {

namespace {

// Ends the bytes where a C string would end, so md5() ignores what follows a zero character while
// md5Hash() includes it.
QByteArray utf8UpToZero(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    if (const qsizetype zero = utf8.indexOf('\0'); zero >= 0)
        utf8.truncate(zero);
    return utf8;
}

// White space without line breaks: tab and the space separators.
bool isSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    // LF, VT, FF and CR form the range; the others are NEL and the Unicode line and paragraph
    // separators.
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Outside the digits: an unspecified byte (0), never a failure.
int hexDigit(QChar c)
{
    return std::max(HexDigits::value(c), 0);
}

using Cipher = std::optional<QByteArray> (*)(const QByteArray&, const QString&, bool);

QString encryptToHex(Cipher cipher, const QString& text, const QString& key)
{
    if (key.isEmpty())
        return QString();
    // The last argument selects the direction: true encrypts, and decryptFromHex() passes false to
    // the same function.
    const auto out = cipher(text.toUtf8(), key, true);
    if (!out || out->isEmpty())
        return QString();
    return NSDataAdditions::data2HexString(*out);
}

QString decryptFromHex(Cipher cipher, const QString& hexText, const QString& key)
{
    if (key.isEmpty())
        return QString();
    const QByteArray data = hexString2Data(hexText);
    // Also catches a single digit, which forms no pair and so yields no bytes.
    if (data.isEmpty())
        return QString();
    const auto out = cipher(data, key, false);
    if (!out || out->isEmpty())
        return QString();
    return QString::fromUtf8(*out);
}

} // namespace

QString md5Hash(const QString& text)
{
    return NSDataAdditions::md5Hash(text.toUtf8());
}

QString md5(const QString& text)
{
    return NSDataAdditions::md5Hash(utf8UpToZero(text));
}

QString generatingMD5(const std::optional<QStringList>& texts)
{
    if (!texts)
        return QStringLiteral("ERROR GETTING MD5");
    QByteArray stream;
    // The texts are joined without a separator, so {"ab", "c"} and {"a", "bc"} give the same
    // digest.
    for (const QString& text : *texts)
        stream += text.toUtf8();
    const QString digest = NSDataAdditions::md5Hash(stream);
    return digest.isEmpty() ? QStringLiteral("ERROR GETTING MD5") : digest;
}

QString stringWithUUIDGenerated()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString base64Encoding(const QString& text)
{
    return QString::fromLatin1(NSDataAdditions::base64EncodedData(text.toUtf8(), false));
}

QString base64Decoding(const QString& text)
{
    QByteArray bytes = NSDataAdditions::base64DecodedData(text);
    // The cut is made on the bytes, before they are read as UTF-8, so bytes after the zero cannot
    // affect the text.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

QByteArray hexString2Data(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    QByteArray out;
    out.reserve(text.size() / 2);
    // The test on i + 1 keeps the second digit within the text: "4a6" gives the one byte 0x4A, (4
    // << 4) | 10, and the 6 is dropped.
    for (qsizetype i = 0; i + 1 < text.size(); i += 2)
        out.append(char((hexDigit(text.at(i)) << 4) | hexDigit(text.at(i + 1))));
    return out;
}

QString aesEncryptWithKey(const QString& text, const QString& key)
{
    return encryptToHex(&NSDataAdditions::AES256EncryptWithKey, text, key);
}

QString aesDecryptWithKey(const QString& hexText, const QString& key)
{
    // The same cipher function as for encrypting; decryptFromHex() runs it in reverse through the
    // flag.
    return decryptFromHex(&NSDataAdditions::AES256EncryptWithKey, hexText, key);
}

QString desEncryptWithKey(const QString& text, const QString& key)
{
    return encryptToHex(&NSDataAdditions::DES256EncryptWithKey, text, key);
}

QString desDecryptWithKey(const QString& hexText, const QString& key)
{
    return decryptFromHex(&NSDataAdditions::DES256EncryptWithKey, hexText, key);
}

QString stringFromTime(double seconds)
{
    // NaN needs its own test because it compares false with everything and would slip past "< 0".
    double t = (seconds < 0 || std::isnan(seconds)) ? 0.0 : seconds;
    const long long hours = static_cast<long long>(t / 3600.0);
    const double rest = t - double(hours) * 3600.0;
    const int minutes = static_cast<int>(rest / 60.0);
    // Fractions are cut off, not rounded: 3725.9 gives 1 hour, a rest of 125.9, 2 minutes and 5
    // seconds, so "01:02:05".
    int secs = static_cast<int>(rest - minutes * 60.0) % 60;
    if (secs <= 0)
        secs = 0;
    return QString::asprintf("%02lld:%02d:%02d", hours, minutes, secs);
}

QString trimmedString(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Both loops stop when the indices meet, so a text of blanks alone ends with start == end and
    // is never read out of bounds.
    while (start < end && (isSpace(text.at(start)) || isLineBreak(text.at(start))))
        ++start;
    while (end > start && (isSpace(text.at(end - 1)) || isLineBreak(text.at(end - 1))))
        --end;
    if (start == end)
        return QString();
    return text.mid(start, end - start);
}

bool isWhitespaceAndNewlines(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isSpace(c) || isLineBreak(c); });
}

bool isEmptyOrWhitespace(const QString& text)
{
    return std::all_of(text.begin(), text.end(), isSpace);
}

QStringList splitStringWithFont(const QString& text, const QFont& font, double width)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where possible and inside a word only when it is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, since it decides how
        // much text the line takes and where the next one begins.
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

} // namespace StringAdditions
