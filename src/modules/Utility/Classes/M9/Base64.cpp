#include "modules/Utility/Classes/M9/Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for any other byte.
int sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Appends the bytes of `count` pending sextets (2, 3 or 4 of them).
void flushGroup(QByteArray& out, const int* s, int count)
{
    if (count >= 2)
        out.append(char((s[0] << 2) | (s[1] >> 4)));
    if (count >= 3)
        out.append(char(((s[1] & 0x0F) << 4) | (s[2] >> 2)));
    if (count >= 4)
        out.append(char(((s[2] & 0x03) << 6) | s[3]));
}

// Encodes one group of 1 to 3 bytes as 4 characters with "=" padding.
void encodeGroup(QByteArray& out, const unsigned char* in, int n)
{
    const unsigned b0 = in[0];
    const unsigned b1 = n > 1 ? in[1] : 0;
    const unsigned b2 = n > 2 ? in[2] : 0;
    out.append(kAlphabet[b0 >> 2]);
    out.append(kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)]);
    out.append(n > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=');
    out.append(n > 2 ? kAlphabet[b2 & 0x3F] : '=');
}

} // namespace

namespace NSDataAdditions {

QByteArray base64EncodedData(const QByteArray& bytes, bool wrapped)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4 + (wrapped ? (bytes.size() / 54 + 1) * 2 : 0));
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    int lineLength = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        encodeGroup(out, in + i, int(std::min<qsizetype>(3, bytes.size() - i)));
        lineLength += 4;
        if (wrapped && lineLength >= 72) {
            out.append("\r\n");
            lineLength = 0;
        }
    }
    return out;
}

QByteArray base64EncodedData(const QString& text, bool wrapped)
{
    QByteArray utf8 = text.toUtf8();
    if (const qsizetype zero = utf8.indexOf('\0'); zero >= 0)
        utf8.truncate(zero);
    return base64EncodedData(utf8, wrapped);
}

QByteArray base64DecodedData(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve((in.size() + 3) / 4 * 3);
    int group[4];
    int count = 0;
    for (char ch : in) {
        if (ch == '=')
            break;
        const int v = sextet(static_cast<unsigned char>(ch));
        if (v < 0)
            continue; // white space and every other foreign character
        group[count++] = v;
        if (count == 4) {
            flushGroup(out, group, 4);
            count = 0;
        }
    }
    flushGroup(out, group, count); // a final 2 or 3 characters give 1 or 2 bytes
    return out;
}

} // namespace NSDataAdditions

namespace Base64 {

QByteArray base64Data(const QString& text)
{
    // Only as many bytes as the text has characters are read.
    const QByteArray in = text.toUtf8().left(text.size());
    QByteArray out;
    int group[4] = {0, 0, 0, 0};
    int count = 0;
    for (char ch : in) {
        if (ch == '=') {
            if (count == 1) {
                // A lone pending character still gives one byte.
                group[1] = 0;
                flushGroup(out, group, 2);
            } else {
                flushGroup(out, group, count);
            }
            return out;
        }
        const int v = sextet(static_cast<unsigned char>(ch));
        if (v < 0)
            continue;
        group[count++] = v;
        if (count == 4) {
            flushGroup(out, group, 4);
            count = 0;
        }
    }
    return out; // an incomplete group without "=" is dropped
}

QString stringWithBase64Data(const QByteArray& data, int lineLength, const QString& lineFeed)
{
    if (data.isEmpty())
        return QStringLiteral("");
    const QByteArray feed = lineFeed.toUtf8();
    QByteArray out;
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    int sinceFeed = 0;
    for (qsizetype i = 0; i < data.size(); i += 3) {
        encodeGroup(out, in + i, int(std::min<qsizetype>(3, data.size() - i)));
        sinceFeed += 4;
        if (lineLength > 0 && !feed.isEmpty() && sinceFeed >= lineLength) {
            out.append(feed);
            sinceFeed = 0;
        }
    }
    return QString::fromUtf8(out);
}

} // namespace Base64
