/*
 * Turns share packets and video entries into bytes and back, without keeping any state between
 * calls. A packet is built by putting a type in front of a payload; on arrival the type is checked
 * first, and the payload then goes to the reader for that type. Those readers answer with an empty
 * optional when length, digest, list or picture is not as expected, so a caller must test the
 * result before using it. Entries are plain dictionaries, from which the video key, the announced
 * size and the local file name are derived.
 */
#include "modules/WirelessShare/WirelessShare/WirelessShareMessage.h"

#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/foundation/PropertyList.h"

#include <QImage>
#include <QtEndian>

#include <limits>

using namespace Qt::StringLiterals;

namespace WirelessShareMessage {

namespace {

// An id held as the integer 12 and one held as the text "12" give the same text, so both lead to
// the same video key. A missing value or another type gives an empty text.
QString shareMessageText(const QVariantMap& entry, const char* key)
{
    const QVariant value = entry.value(QLatin1String(key));
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QString::number(value.toLongLong());
    default:
        return {};
    }
}

// A whole number written as decimal digits only (or an integer value).
std::optional<qint64> shareMessageWholeNumber(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        const qint64 n = value.toLongLong();
        return n >= 0 ? std::optional<qint64>(n) : std::nullopt;
    }
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    // Eighteen digits always fit in 64 bits, so the conversion below cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    // toLongLong() alone would also take a sign or surrounding spaces, such as "+5".
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return text.toLongLong();
}

} // namespace

QByteArray make(qint32 type, const QByteArray& payload)
{
    QByteArray packet(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(type, packet.data());
    packet += payload;
    return packet;
}

std::optional<qint32> typeOf(const QByteArray& packet)
{
    if (packet.size() < 4)
        return std::nullopt;
    // Read as unsigned, so that a negative type becomes a large number and fails the same
    // comparison: -1 turns into 4294967295.
    const quint32 type = qFromLittleEndian<quint32>(packet.constData());
    if (type > 7 && type != 99)
        return std::nullopt;
    return qint32(type);
}

std::optional<Message> read(const QByteArray& packet)
{
    const auto type = typeOf(packet);
    if (!type)
        return std::nullopt;
    return Message{*type, packet.mid(4)};
}

// The added bytes are uninitialized; the caller must fill all of them before the packet is sent.
QByteArray chunkPacket(const QByteArray& digest, qsizetype dataLength)
{
    QByteArray packet = make(TypeDataChunk, digest);
    packet.resize(packet.size() + dataLength);
    return packet;
}

static bool shareMessageIsDigest(QByteArrayView text)
{
    if (text.size() != kDigestLength)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool isDigest(const QByteArray& text) { return shareMessageIsDigest(text); }

std::optional<ChunkView> readChunkInPacket(const QByteArray& packet)
{
    const QByteArrayView all(packet);
    // The type is not looked at here, so the caller has to check it with typeOf(). A chunk with a
    // digest and no data passes.
    if (all.size() < 4 + kDigestLength || all.size() > kChunkMessageLimit)
        return std::nullopt;
    ChunkView chunk{all.sliced(4, kDigestLength), all.sliced(4 + kDigestLength)};
    if (!shareMessageIsDigest(chunk.digest))
        return std::nullopt;
    return chunk;
}



QString digestOf(const QString& text) { return StringAdditions::md5Hash(text); }

int effectiveDefinition(const QVariantMap& entry)
{
    const QVariant value = entry.value(u"downloadQuality"_s);
    bool ok = false;
    const qint64 quality = value.toLongLong(&ok);
    // Clamping comes before the narrowing to int: 4294967298 would otherwise be cut down to 2 and
    // select another key. It becomes 1048576 instead, which videoKey() handles in its default
    // case.
    return !ok || quality == 0 ? 4 : int(std::clamp<qint64>(quality, -1, 1 << 20));
}

static QString shareMessageActionKey(const QVariantMap& entry, const QString& base, int type)
{
    // One arg() call with all four texts replaces them in a single pass, so a "%1" inside an
    // entry's text is not expanded again.
    return u"%1/client/tv/downloadUrl.action?subjectId=%2&playId=%3&type=%4"_s.arg(
        base, shareMessageText(entry, "video aid"), shareMessageText(entry, "video playId"), QString::number(type));
}

// With downloadQuality 2, aid 12 and playId 34 the key ends in "subjectId=12&playId=34&type=1";
// with 3 it ends in "type=21". Without a quality it is the entry's own downloadUrl.
QString videoKey(const QVariantMap& entry, const QString& base)
{
    switch (effectiveDefinition(entry)) {
    case 4:
        return shareMessageText(entry, "downloadUrl");
    case 2:
        return shareMessageActionKey(entry, base, 1);
    default:
        return shareMessageActionKey(entry, base, 21);
    }
}

QStringList candidateKeys(const QVariantMap& entry, const QString& base)
{
    return {shareMessageText(entry, "downloadUrl"), shareMessageActionKey(entry, base, 1),
            shareMessageActionKey(entry, base, 21)};
}

std::optional<qint64> announcedTotal(const QVariantMap& entry)
{
    const bool tv = effectiveDefinition(entry) == 4;
    const auto own = shareMessageWholeNumber(entry.value(tv ? u"tvFileLen10"_s : u"fileSize"_s));
    if (!own)
        return std::nullopt;
    const auto other = shareMessageWholeNumber(entry.value(tv ? u"fileSize"_s : u"tvFileLen10"_s));
    // For definition 4 with tvFileLen10 "700" and fileSize "900" this gives 900. An unreadable
    // second size is ignored, while an unreadable own size has already ended the call.
    return other ? std::max(*own, *other) : *own;
}

QByteArray writeEntries(const QVariantList& entries)
{
    // A failed serialization gives an empty payload, which readEntries() refuses.
    return platform::plist::serialize(entries, platform::plist::Format::Binary).value_or(QByteArray());
}

std::optional<QVariantList> readEntries(const QByteArray& payload)
{
    // Peers write binary lists only; a text one is not read at all.
    if (!payload.startsWith("bplist"))
        return std::nullopt;
    const auto list = platform::plist::parseList(payload, kMaxEntries);
    if (!list)
        return std::nullopt;
    // One element of another type refuses the whole list, so callers can use toMap() on each
    // entry.
    for (const QVariant& entry : *list)
        if (entry.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
    return *list;
}

std::optional<QVariantMap> readDictionary(const QByteArray& payload)
{
    const auto value = platform::plist::parse(payload);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

bool hasRoomFor(const QVariantList& entries, qint64 freeSpace)
{
    if (freeSpace < 0)
        return false;
    qint64 total = 0;
    for (const QVariant& entry : entries) {
        const auto size = announcedTotal(entry.toMap());
        // Comparing with what is left below the maximum keeps the sum from overflowing on huge
        // announced sizes.
        if (!size || *size > std::numeric_limits<qint64>::max() - total)
            return false;
        total += *size;
    }
    // With 600 MiB free and videos of 60 and 40 MiB, exactly 500 MiB would remain, which is not
    // enough.
    return freeSpace - total > kReservedFreeSpace;
}

std::optional<QString> receivedFileName(const QVariantMap& entry)
{
    const auto aid = shareMessageWholeNumber(entry.value(u"video aid"_s));
    const auto vid = shareMessageWholeNumber(entry.value(u"video playId"_s));
    if (!aid || !vid)
        return std::nullopt;
    // The name is built from the parsed numbers, not the peer's text, so it cannot hold a path
    // separator. Leading zeros vanish: "007" and "7" give the same name.
    return u"%1_%2.mp4"_s.arg(*aid).arg(*vid);
}

std::optional<Chunk> readChunk(const QByteArray& payload)
{
    if (payload.size() < kDigestLength || payload.size() > kDigestLength + kChunkDataLimit)
        return std::nullopt;
    Chunk chunk{payload.left(kDigestLength), payload.mid(kDigestLength)};
    if (!isDigest(chunk.digest))
        return std::nullopt;
    return chunk;
}

std::optional<Thumbnail> readThumbnail(const QByteArray& payload)
{
    // A name without any picture bytes is refused too, unlike a chunk without data.
    if (payload.size() <= kDigestLength)
        return std::nullopt;
    const QByteArray name = payload.left(kDigestLength);
    if (!isDigest(name))
        return std::nullopt;
    Thumbnail thumbnail{QString::fromLatin1(name), payload.mid(kDigestLength)};
    // Decoding serves only as a check; the bytes are handed on as they came.
    if (QImage::fromData(thumbnail.jpeg).isNull())
        return std::nullopt;
    return thumbnail;
}

std::optional<qint32> readStatus(const QByteArray& payload)
{
    // Bytes after the first four are ignored.
    if (payload.size() < 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(payload.constData());
}

QByteArray statusPayload(qint32 status)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(status, bytes.data());
    return bytes;
}

} // namespace WirelessShareMessage
