#include "modules/NimbHTTPRequest/NimbResponseChecks.h"

#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <atomic>

namespace NimbResponseChecks {

namespace {

std::atomic<qint64> g_maximumBodySize{kDefaultMaximumBodySize};

bool isDecimal(QStringView text)
{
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
        for (QStringView part : QStringView(field.second).split(QLatin1Char(','))) {
            part = part.trimmed();
            if (!isDecimal(part)) {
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
    return NimbDataDecompressor::outputLimitError(limit);
}

NimbError compressedBodyFailure(quint64 bytesRead, const NimbDataDecompressor* inflater,
                                const QByteArray* heldCompressed, QByteArray* inflated)
{
    if (bytesRead == 0)
        return {}; // no body (HEAD, 204, 304): nothing to inflate
    if (inflater)
        return inflater->finishedCleanly() ? NimbError() : NimbDataDecompressor::incompleteStreamError();
    if (heldCompressed) {
        NimbError error;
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
