// Property lists as they come from files on disk: XML or binary, any bytes.
#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = platform::plist::parse(bytes);
    if (value) {
        // What was read must write back in both forms.
        (void)platform::plist::serialize(*value, platform::plist::Format::Xml);
        (void)platform::plist::serialize(*value, platform::plist::Format::Binary);
    }
    return 0;
}
