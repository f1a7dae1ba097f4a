// Percent, entity and JSON-string coding of texts from the service.
#include "modules/Utility/Classes/Additions/URLEncoding.h"

#include <cstddef>
#include <cstdint>

// Decodes the raw text and also runs encode-then-decode round trips. Nothing is compared, so only
// a crash or a sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)URLEncoding::URLDecodedString(text);
    (void)URLEncoding::URLDecodedString(URLEncoding::URLEncodedString(text));
    (void)URLEncoding::htmlEntityDecode(URLEncoding::htmlEntityEncode(text));
    (void)URLEncoding::jsonDecode(URLEncoding::jsonEncode(text));
    (void)URLEncoding::specialCharEntityEncode(text);
    // Covers both a Unicode encoding and a multi-byte Chinese one, with text that need not be
    // validly encoded for either.
    for (const char* encoding : {"UTF-8", "GB18030"}) {
        (void)URLEncodeExtended::urlEncodedUsingCFStringEncoding(text, encoding);
        (void)URLEncodeExtended::urlDecodeUsingCFStringEncoding(text, encoding);
        (void)URLEncodeExtended::urlDedcodeStringUsingEncoding(text, encoding);
    }
    return 0;
}
