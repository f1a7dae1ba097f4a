#pragma once
// Checks of an answer that decide whether it is whole and usable: the
// declared body length, and a compressed body that must end cleanly within
// the body size limit. Free of request state, so that they can be tested and
// fuzzed on their own.
#include "modules/NimbHTTPRequest/NimbError.h"
#include "platform/net/HttpStream.h"

#include <QByteArray>
#include <QString>

#include <optional>

class NimbDataDecompressor;

namespace NimbResponseChecks {

struct ContentLength {
    bool present = false;
    bool valid = true; // false: not decimal digits, or values that disagree
    quint64 value = 0;
};
// Every Content-Length field (repeated fields arrive joined with ", "): each
// value decimal digits only, all of them equal.
ContentLength contentLength(const platform::net::HttpHeaderFields& headers);

// The first byte of the part an answer holds, from "Content-Range: bytes
// <first>-<last>/<total or *>"; nothing when the field is missing or not of
// that form.
std::optional<quint64> contentRangeStart(const platform::net::HttpHeaderFields& headers);

// The most bytes an answer body may take in memory, and the most a
// compressed body may inflate to. Generous by default; settable for the
// whole program.
qint64 maximumBodySize();
void setMaximumBodySize(qint64 bytes);
inline constexpr qint64 kDefaultMaximumBodySize = qint64(256) << 20;
NimbError bodyTooLargeError(qint64 limit);

// Whether a compressed body that has arrived whole on the wire is usable.
// `inflater` is the decompressor that inflated it as it came (null when it
// was kept compressed); `heldCompressed` the compressed body kept in memory
// (null when it went to a file or elsewhere and is checked there). A held
// body is checked by inflating it; the inflated bytes go to `inflated`
// when given, so that the caller need not inflate it again.
NimbError compressedBodyFailure(quint64 bytesRead, const NimbDataDecompressor* inflater,
                                const QByteArray* heldCompressed, QByteArray* inflated = nullptr);

} // namespace NimbResponseChecks
