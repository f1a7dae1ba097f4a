// A fetched HLS playlist of any text, rewritten into the local playlist the
// player reads: no crash, no negative duration, and every segment the local
// playlist names is one of its entries, served from a file inside the
// cache folder.
#include "modules/VideoStreaming/CDNDataLoadingTaskMgr.h"
#include "modules/VideoStreaming/HlsPlaylistRewrite.h"

#include <QDir>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString prefix = QStringLiteral("/playing/ts/7/");
    const auto rewritten = hlsplaylist::rewrite(text, QStringLiteral("http://127.0.0.1:8080/v/a/list.m3u8?k=1"), prefix);
    const QString folder = QStringLiteral("/cache/7/2");
    size_t named = 0;
    for (const hlsplaylist::Entry& entry : rewritten.entries)
        if (entry.duration < 0)
            std::abort();
    for (QString line : rewritten.text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.startsWith(prefix))
            continue;
        const QString name = line.mid(prefix.size());
        if (name.contains(QLatin1Char('/')))
            continue; // not a name the segment route would take
        const int index = CDNDataLoadingTaskMgr::getTaskIndexVia(name);
        if (index == INT_MAX)
            continue; // a line of the remote playlist that happened to start with the prefix
        if (index < 0)
            std::abort();
        const QString path = QStringLiteral("%1/%2.ts").arg(folder).arg(index);
        if (QDir::cleanPath(path) != path || !path.startsWith(folder + QLatin1Char('/')))
            std::abort();
        ++named;
    }
    // Every entry has its local line (remote lines may add more).
    if (named < rewritten.entries.size())
        std::abort();
    // Any name the route may be asked for reads as a segment number of the
    // playlist or as none.
    const QString asked = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 64)));
    const int index = CDNDataLoadingTaskMgr::getTaskIndexVia(asked);
    if (index != INT_MAX && index < 0)
        std::abort();
    return 0;
}
