// The wireless share's reader of a peer's messages: the envelope, the lists
// of videos with their keys, sizes and file names, chunks, thumbnails and
// status answers. No frame may take more than a second to read.
//
// An input starting with 0xFF (never a message type) stands for an
// announcement of many entries, as a frame of up to 16 MiB holds them:
// bytes 1-3 give the count (little-endian, at most 300,000), the rest the
// entry (a property-list dictionary, else the text of its "downloadUrl"),
// repeated with a video id of its own.
#include "modules/WirelessShare/WirelessShare/WirelessShareMessage.h"

#include <QElapsedTimer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

namespace msg = WirelessShareMessage;

constexpr int kManyEntriesLimit = 300000;
constexpr qint64 kFrameReadLimitMs = 1000;

void readFrame(const QByteArray& packet)
{
    const auto message = msg::read(packet);
    if (!message)
        return;
    const QString base = QStringLiteral("http://127.0.0.1/yule");
    if (const auto entries = msg::readEntries(message->payload)) {
        if (entries->size() > msg::kMaxEntries)
            std::abort(); // the bound holds for every list read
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
}

QByteArray manyEntriesFrame(const uint8_t* data, size_t size)
{
    const int count = int((uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16) % (kManyEntriesLimit + 1));
    const QByteArray rest(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    QVariantMap entry = msg::readDictionary(rest).value_or(QVariantMap{
        {QStringLiteral("video aid"), QStringLiteral("7")},
        {QStringLiteral("downloadUrl"), QString::fromUtf8(rest)},
        {QStringLiteral("tvFileLen10"), QStringLiteral("1000")},
        {QStringLiteral("fileSize"), QStringLiteral("1000")},
    });
    QVariantList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        entry.insert(QStringLiteral("video playId"), QString::number(i));
        entries.append(entry);
    }
    return msg::make(msg::TypeVideoInfo, msg::writeEntries(entries));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray packet = size >= 4 && data[0] == 0xFF
        ? manyEntriesFrame(data, size)
        : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    QElapsedTimer clock;
    clock.start();
    readFrame(packet);
    if (clock.elapsed() > kFrameReadLimitMs)
        std::abort();
    return 0;
}
