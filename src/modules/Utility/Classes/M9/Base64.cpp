#include "modules/Utility/Classes/M9/Base64.h"

namespace {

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

// Qt's standard Base64, with `feed` after every `lineLength` output
// characters (always a multiple of 4), also after a last full line.
QByteArray wrappedBase64(const QByteArray& bytes, int lineLength, const QByteArray& feed)
{
    const QByteArray plain = bytes.toBase64();
    if (lineLength <= 0 || feed.isEmpty())
        return plain;
    QByteArray out;
    out.reserve(plain.size() + (plain.size() / lineLength + 1) * feed.size());
    for (qsizetype at = 0; at < plain.size(); at += lineLength) {
        const QByteArray line = plain.mid(at, lineLength);
        out.append(line);
        if (line.size() == lineLength)
            out.append(feed);
    }
    return out;
}

} // namespace

namespace NSDataAdditions {

QByteArray base64EncodedData(const QByteArray& bytes, bool wrapped)
{
    return wrappedBase64(bytes, wrapped ? 72 : 0, "\r\n");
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
    // A line ends once it has reached the length: lines are the smallest
    // multiple of 4 characters not below it.
    const int groupedLength = lineLength > 0 ? (lineLength + 3) / 4 * 4 : 0;
    return QString::fromUtf8(wrappedBase64(data, groupedLength, lineFeed.toUtf8()));
}

} // namespace Base64
