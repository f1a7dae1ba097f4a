#pragma once
// The messages two clients exchange when one shares finished downloads with
// the other: a 4-byte little-endian type and a payload. Building and reading
// them, the video key that names a video in every message, the task-info
// dictionary that describes one video, and the checks a receiver makes on
// what a peer sends before any of it reaches the file system. Pure
// functions; the session controller does the exchange.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace WirelessShareMessage {

enum Type : qint32 {
    TypeDownloadList = 0,
    TypeVideoInfo = 1,
    TypeThumbnail = 2,
    TypeFileDone = 3,
    TypeSessionDone = 4,
    TypeStatusRequest = 5,
    TypeStatusAnswer = 6,
    TypeCancel = 7,
    TypeDataChunk = 99,
};

inline constexpr int kDigestLength = 32;
inline constexpr int kChunkDataLimit = 80000;
// A whole chunk message: type, digest and at most 80000 bytes of the file.
inline constexpr int kChunkMessageLimit = 4 + kDigestLength + kChunkDataLimit;
// A whole acknowledgement of a chunk: type and a binary dictionary of one
// video's entry with the count received. An entry's texts (titles,
// addresses, paths) come to a few KiB at the most; 64 KiB leaves room.
inline constexpr int kAcknowledgementMessageLimit = 4 + 64 * 1024;
// What must stay free on the receiver beyond the announced videos: 500 MiB.
inline constexpr qint64 kReservedFreeSpace = 500LL * 1048576;

struct Message {
    qint32 type = 0;
    QByteArray payload;
};

QByteArray make(qint32 type, const QByteArray& payload = {});
// Nothing for a packet shorter than four bytes or a type that is not handled
// (0 to 7 and 99).
std::optional<Message> read(const QByteArray& packet);

// 32 lowercase hexadecimal characters.
bool isDigest(const QByteArray& text);
QString digestOf(const QString& text);

// The definition an entry stands for: its "downloadQuality", 4 when missing or 0.
int effectiveDefinition(const QVariantMap& entry);
// The text that names the video of an entry in every message; `base` is the
// configuration's entertainment address base, equal on both devices.
QString videoKey(const QVariantMap& entry, const QString& base);
// The three keys an entry could have in any definition.
QStringList candidateKeys(const QVariantMap& entry, const QString& base);
// The announced size of the entry's file: its "fileSize", or "tvFileLen10"
// for definition 4, nothing when that is not a non-negative whole number;
// the larger of the two when both are, since the space rule and the limit
// of what is written must use one size.
std::optional<qint64> announcedTotal(const QVariantMap& entry);

// The most videos a list from a peer may hold: as many as a download list
// holds. A longer one is refused before its entries are read.
inline constexpr int kMaxEntries = 10000;

// Binary property list of an array of dictionaries, and back; nothing when
// the payload is not such a binary list of at most kMaxEntries (see
// platform::plist::parseList for how its size is bounded).
QByteArray writeEntries(const QVariantList& entries);
std::optional<QVariantList> readEntries(const QByteArray& payload);
// A binary dictionary of one video's size at the most (an acknowledgement).
std::optional<QVariantMap> readDictionary(const QByteArray& payload);

// The receiver's space rule: the free space minus the announced sizes
// (announcedTotal) of all videos is greater than 500 MiB. An entry without
// a readable size refuses the announcement.
bool hasRoomFor(const QVariantList& entries, qint64 freeSpace);

// The file a received video is written to: "<album id>_<video id>.mp4"
// from the entry's numeric ids; nothing when either is not a whole number.
std::optional<QString> receivedFileName(const QVariantMap& entry);

struct Chunk {
    QByteArray digest;
    QByteArray data;
};
// Payload of a data chunk: the video-key digest, then at most 80000 bytes.
std::optional<Chunk> readChunk(const QByteArray& payload);
// The same inside a whole chunk message, without copying the file's bytes
// (the views live as long as the packet).
struct ChunkView {
    QByteArrayView digest;
    QByteArrayView data;
};
std::optional<ChunkView> readChunkInPacket(const QByteArray& packet);
// The type of a packet that read() would take; nothing otherwise.
std::optional<qint32> typeOf(const QByteArray& packet);
// A data chunk of `digest` with room for `dataLength` bytes after it,
// filled by the caller (one allocation for the file's bytes).
QByteArray chunkPacket(const QByteArray& digest, qsizetype dataLength);

struct Thumbnail {
    QString name; // 32 lowercase hexadecimal characters
    QByteArray jpeg;
};
// Payload of a thumbnail: the picture name, then data that decode as a picture.
std::optional<Thumbnail> readThumbnail(const QByteArray& payload);

// A status answer's 32-bit value; nothing when shorter than four bytes.
std::optional<qint32> readStatus(const QByteArray& payload);
QByteArray statusPayload(qint32 status);

} // namespace WirelessShareMessage
