// The wireless share's reader of a peer's messages: the envelope, the lists
// of videos with their keys, sizes and file names, chunks, thumbnails and
// status answers.
#include "modules/WirelessShare/WirelessShare/WirelessShareMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace msg = WirelessShareMessage;
    const QByteArray packet(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto message = msg::read(packet);
    if (!message)
        return 0;
    const QString base = QStringLiteral("http://127.0.0.1/yule");
    if (const auto entries = msg::readEntries(message->payload)) {
        (void)msg::hasRoomFor(*entries, qint64(1) << 40);
        for (const QVariant& value : *entries) {
            const QVariantMap entry = value.toMap();
            (void)msg::videoKey(entry, base);
            (void)msg::candidateKeys(entry, base);
            (void)msg::announcedTotal(entry);
            (void)msg::receivedFileName(entry);
        }
    }
    if (const auto ack = msg::readDictionary(message->payload))
        (void)msg::videoKey(*ack, base);
    (void)msg::readChunk(message->payload);
    (void)msg::readThumbnail(message->payload);
    (void)msg::readStatus(message->payload);
    return 0;
}
