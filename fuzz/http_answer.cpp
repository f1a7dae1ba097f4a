// Raw HTTP answers: the head read line by line as the transport hands it
// over, then what the client decides from it (declared length, cookies and
// the cookie jar) and the body inflated when it says gzip.
#include "modules/NimbHTTPRequest/NimbCookieRules.h"
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbResponseChecks.h"
#include "platform/net/HttpStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::net::HttpResponseHead head;
    qsizetype at = 0;
    while (at < bytes.size() && !head.complete) {
        qsizetype end = bytes.indexOf('\n', at);
        end = end < 0 ? bytes.size() : end + 1;
        head.addLine(bytes.constData() + at, end - at);
        at = end;
    }
    (void)NimbResponseChecks::contentLength(head.headers);
    QList<NimbCookie> jar;
    for (const char* url : {"http://127.0.0.1:8080/a/b", "http://www.example.com/"}) {
        const QList<NimbCookie> cookies = NimbHTTPRequest::cookiesFromResponseHeaders(head.headers, QUrl(QString::fromLatin1(url)));
        NimbCookieRules::mergeCookies(jar, cookies);
        for (const NimbCookie& c : cookies)
            (void)NimbCookieRules::domainCovers(c.domain, QStringLiteral("a.example.com"));
    }
    if (head.headers.value(QStringLiteral("Content-Encoding")).contains(QLatin1String("gzip"))) {
        NimbError error;
        (void)NimbDataDecompressor::uncompressData(bytes.mid(at), &error, 1 << 20);
    }
    return 0;
}
