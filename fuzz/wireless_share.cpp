// The wireless share's reader of a peer's messages: the envelope, the lists
// of videos with their keys, sizes and file names, chunks, thumbnails and
// status answers. No frame may take more than a second of processor time to
// read (NIMB_FUZZ_TIMING=1 prints what each took).
//
// An input starting with 0xFF (never a message type) stands for an
// announcement of many entries: bytes 1-3 give the count (little-endian, at
// most twice the bound of a peer's list; writing more takes the library
// longer than the fuzzer waits, and a frame of a quarter million entries is
// a test of the share's own), the rest the entry (a property-list
// dictionary, else the text of its "downloadUrl"), repeated with a video id
// of its own.
#include "modules/WirelessShare/WirelessShare/WirelessShareMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

namespace msg = WirelessShareMessage;

constexpr int kManyEntriesLimit = 2 * msg::kMaxEntries;
constexpr qint64 kFrameReadLimitMs = 1000;

// The processor time of this thread: what reading costs, whatever else
// the machine is doing.
qint64 threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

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
    const qint64 start = threadMilliseconds();
    readFrame(packet);
    const qint64 spent = threadMilliseconds() - start;
    if (std::getenv("NIMB_FUZZ_TIMING"))
        std::fprintf(stderr, "frame read in %lld ms\n", static_cast<long long>(spent));
    if (spent > kFrameReadLimitMs)
        std::abort();
    return 0;
}
