#pragma once
// The rewrite of a fetched HLS playlist into the local playlist the player
// reads, and the names of its segment entries: free of task state, so that
// any playlist text can be tested and fuzzed on its own.
//
// Each segment address line becomes "<prefix>segment<n>" (n counting from
// 0 in playlist order); every other line stays as it is. An entry's
// duration is its "#EXTINF" value in whole seconds, or 0 when that is not
// a usable number (not a number, infinite, negative or out of range).
#include <QString>
#include <QUrl>

#include <vector>

namespace hlsplaylist {

struct Entry {
    QUrl download; // where the segment is fetched from
    int duration = 0;
};

struct Rewritten {
    QString text;
    std::vector<Entry> entries; // entry n is served as "segment<n>"
};

// `playlistURL` is the address the playlist was read from at last (after
// redirects): relative entries resolve against it, rooted ones against its
// origin.
Rewritten rewrite(const QString& text, const QString& playlistURL, const QString& prefix);

// The duration of an "#EXTINF:" value, 0 when unusable.
int entryDuration(const QString& value);

// The segment number a local name asks for: the digits right after the
// first "segment" in it. -1 when the name has no "segment", no digits
// there, or a number that does not fit.
int segmentIndex(const QString& name);

// Scheme, host and port of an address.
QString baseURL(const QString& address);
// Escapes the characters that may not stand in an address, UTF-8 and
// percent-encoded; a valid "%XX" stays as it is.
QUrl escapedURL(const QString& address);

} // namespace hlsplaylist
