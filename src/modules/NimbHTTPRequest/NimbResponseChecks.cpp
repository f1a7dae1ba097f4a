/*
 * Judges an answer's length, range and compressed body from what the caller hands over. The one
 * shared state is the atomic body limit, which the static accessors of NimbHTTPRequest at the end
 * read and write too. Header numbers pass isDecimal() before they are converted, so the conversion
 * meets no sign, blank or overflow. A failure comes back as a value: a cleared flag, an empty
 * optional or a set error.
 */
#include "modules/NimbHTTPRequest/NimbResponseChecks.h"

#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <atomic>

namespace NimbResponseChecks {

namespace {

std::atomic<qint64> g_maximumBodySize{kDefaultMaximumBodySize};

bool isDecimal(QStringView text)
{
    // Nineteen nines fit an unsigned 64-bit number but not a signed one, so callers convert to
    // quint64.
    if (text.isEmpty() || text.size() > 19) // 19 digits always fit 64 bits
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

ContentLength contentLength(const platform::net::HttpHeaderFields& headers)
{
    ContentLength result;
    for (const auto& field : headers.fields()) {
        if (field.first.compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) != 0)
            continue;
        // "5, 5" gives 5, "5, 6" is invalid, and so is "5," because its last part is empty.
        for (QStringView part : QStringView(field.second).split(QLatin1Char(','))) {
            part = part.trimmed();
            if (!isDecimal(part)) {
                // `present` and `value` may still hold an earlier part here, so `valid` has to be
                // looked at first.
                result.valid = false;
                return result;
            }
            const quint64 value = part.toULongLong(nullptr, 10);
            if (result.present && value != result.value) {
                result.valid = false;
                return result;
            }
            result.present = true;
            result.value = value;
        }
    }
    return result;
}

std::optional<quint64> contentRangeStart(const platform::net::HttpHeaderFields& headers)
{
    const QString field = headers.value(QStringLiteral("Content-Range")).trimmed();
    if (!field.startsWith(QLatin1String("bytes "), Qt::CaseInsensitive))
        return std::nullopt;
    // For "bytes 100-199/500" this leaves "100-199/500": the dash is at 3, the slash at 7, so
    // `first` is "100" and `last` is "199".
    const QStringView range = QStringView(field).mid(6).trimmed();
    const qsizetype dash = range.indexOf(QLatin1Char('-'));
    const qsizetype slash = range.indexOf(QLatin1Char('/'));
    if (dash <= 0 || slash <= dash + 1)
        return std::nullopt;
    const QStringView first = range.left(dash);
    const QStringView last = range.mid(dash + 1, slash - dash - 1);
    if (!isDecimal(first) || !isDecimal(last))
        return std::nullopt;
    const quint64 start = first.toULongLong(nullptr, 10);
    if (last.toULongLong(nullptr, 10) < start)
        return std::nullopt;
    return start;
}

qint64 maximumBodySize()
{
    return g_maximumBodySize.load();
}

void setMaximumBodySize(qint64 bytes)
{
    g_maximumBodySize = bytes;
}

NimbError bodyTooLargeError(qint64 limit)
{
    // The code of a body inflated past its limit, so that callers treat both
    // alike; the text says what happened to a body that was not compressed.
    return NimbError::make(NimbCompressionError,
                           QStringLiteral("The answer's body is larger than %1 bytes").arg(limit));
}

NimbError compressedBodyFailure(quint64 bytesRead, const NimbDataDecompressor* inflater,
                                const QByteArray* heldCompressed, QByteArray* inflated)
{
    if (bytesRead == 0)
        return {}; // no body (HEAD, 204, 304): nothing to inflate
    // A body inflated as it came is judged by its inflater alone; `heldCompressed` is then not
    // looked at.
    if (inflater)
        return inflater->finishedCleanly() ? NimbError() : NimbDataDecompressor::incompleteStreamError();
    if (heldCompressed) {
        NimbError error;
        // `inflated` is written on success only, so after a failure the caller's array is as it
        // was.
        QByteArray bytes = NimbDataDecompressor::uncompressData(*heldCompressed, &error, maximumBodySize());
        if (inflated && !error)
            *inflated = std::move(bytes);
        return error;
    }
    return {};
}

} // namespace NimbResponseChecks

qint64 NimbHTTPRequest::maximumResponseBodySize()
{
    return NimbResponseChecks::maximumBodySize();
}

void NimbHTTPRequest::setMaximumResponseBodySize(qint64 bytes)
{
    NimbResponseChecks::setMaximumBodySize(bytes);
}
