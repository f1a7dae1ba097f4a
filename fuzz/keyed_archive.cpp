// Keyed archives as they come from files left on the device: any bytes,
// read the way the favourites' upload reads them (the root array's objects
// and their keyed values).
#include "platform/foundation/KeyedArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto reader = platform::keyed::ArchiveReader::fromData(bytes);
    if (!reader)
        return 0;
    for (const auto ref : reader->arrayItems(reader->root())) {
        (void)reader->className(ref);
        for (const char* key : {"aid", "score", "yms", "title", "vTV_IS_DOWNLOAD", "NS.objects"}) {
            (void)reader->decodeInt(ref, QString::fromLatin1(key));
            (void)reader->decodeValue(ref, QString::fromLatin1(key));
        }
    }
    return 0;
}
