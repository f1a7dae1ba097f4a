/*
 * Turns a fetched playlist into one whose segment lines name local entries, and collects the
 * remote address and duration of each entry in the same order. rewrite drives the work: it pairs
 * an "#EXTINF:" line with the address line after it, has entryDuration read the number, and builds
 * the download address through baseURL and escapedURL. segmentIndex goes the other way, from a
 * requested local name back to the index into the entries. The functions share no state, so calls
 * need no order.
 */
#include "modules/VideoStreaming/HlsPlaylistRewrite.h"

#include <QStringList>

#include <cctype>
#include <climits>
#include <cmath>

namespace hlsplaylist {

namespace {

// The text is split at line feeds alone, so a line of a CRLF playlist still ends in a carriage
// return.
QString withoutCarriageReturn(const QString& line)
{
    return line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
}

} // namespace

int entryDuration(const QString& value)
{
    bool ok = false;
    const double seconds = value.trimmed().toDouble(&ok);
    // NaN fails every comparison, so it lands here too.
    if (!ok || !(seconds >= 0 && seconds < double(INT_MAX)))
        return 0;
    // The fraction is cut, not rounded: "9.98" gives 9. The range check above keeps this
    // conversion defined.
    return int(seconds);
}

int segmentIndex(const QString& name)
{
    const qsizetype at = name.indexOf(QLatin1String("segment"));
    if (at < 0)
        return -1;
    // 7 is the length of "segment": in "segment12.ts" the digits run from 7 up to 9, which gives
    // 12.
    const qsizetype start = at + 7;
    qsizetype end = start;
    while (end < name.size() && name[end] >= QLatin1Char('0') && name[end] <= QLatin1Char('9'))
        ++end;
    if (end == start)
        return -1;
    bool ok = false;
    const int index = name.mid(start, end - start).toInt(&ok);
    return ok ? index : -1;
}

QString baseURL(const QString& address)
{
    const QUrl url(address);
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}

QUrl escapedURL(const QString& address)
{
    static const QByteArray allowed = QByteArrayLiteral("-._~:/?#[]@!$&'()*+,;=");
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    const QByteArray bytes = address.trimmed().toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto u = static_cast<unsigned char>(c);
        // The test runs on UTF-8 bytes, so a non-ASCII letter becomes several escapes: "é" is
        // written as "%C3%A9".
        if ((u < 128 && std::isalnum(u)) || allowed.contains(c)) {
            // A "%" without two hex digits after it is escaped itself: "50%" becomes "50%25".
            out.append(c);
        } else if (c == '%' && i + 2 < bytes.size() && isHex(bytes[i + 1]) && isHex(bytes[i + 2])) {
            out.append(c); // an escape that is already there stays
        } else {
            out.append('%');
            out.append(QByteArray::number(u, 16).rightJustified(2, '0').toUpper());
        }
    }
    return QUrl::fromEncoded(out);
}

Rewritten rewrite(const QString& text, const QString& playlistURL, const QString& prefix)
{
    Rewritten result;
    const QString base = baseURL(playlistURL);
    const QUrl resolvedFrom = escapedURL(playlistURL);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = withoutCarriageReturn(lines[i]);
        if (!line.startsWith(QLatin1String("#EXTINF:")))
            continue;
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        // In "#EXTINF:9.98,title" the comma is at 12, so 4 characters from 8 on are read. Without
        // a comma, -1 takes the rest of the line.
        const int duration = entryDuration(line.mid(8, comma < 0 ? -1 : comma - 8));
        // The entry's address: the next line that is neither empty nor a tag.
        qsizetype j = i + 1;
        while (j < lines.size()
               && (withoutCarriageReturn(lines[j]).trimmed().isEmpty()
                   || withoutCarriageReturn(lines[j]).startsWith(QLatin1Char('#'))))
            ++j;
        // A tag with no address after it gets no entry, and its lines stay as they were.
        if (j >= lines.size())
            break;
        const QString address = withoutCarriageReturn(lines[j]).trimmed();
        QUrl download;
        if (address.startsWith(QLatin1String("http"))) {
            // An absolute address must be followed by a tag line (the next
            // entry or the end tag); a cut playlist ends the scan.
            bool followed = false;
            for (qsizetype k = j + 1; k < lines.size() && !followed; ++k)
                followed = lines[k].startsWith(QLatin1Char('#'));
            if (!followed)
                break;
            download = escapedURL(address);
        } else if (address.startsWith(QLatin1Char('/'))) {
            download = escapedURL(base + address);
        } else {
            download = resolvedFrom.resolved(escapedURL(address));
        }
        // Each address line itself becomes the local entry; other lines stay.
        const QString ending = lines[j].endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString();
        // The number is taken before the push below, so it equals the entry's index; the line
        // keeps its own ending.
        lines[j] = QStringLiteral("%1segment%2").arg(prefix).arg(result.entries.size()) + ending;
        result.entries.push_back({download, duration});
        // The scan goes on after the address, so a second "#EXTINF:" skipped on the way to it
        // makes no entry of its own.
        i = j;
    }
    result.text = lines.join(QLatin1Char('\n'));
    return result;
}

} // namespace hlsplaylist
