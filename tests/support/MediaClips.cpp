/*
 * Makes test clips by running ffmpeg, and answers HTTP requests with files from a folder. A
 * ClipSpec becomes the input and encoding arguments and an HlsLayout the output arguments; the
 * makers join them into one ffmpeg run, which counts as done only when its output exists too.
 * MediaClips::shared() encodes each clip once as MP4 and cuts the HLS stream out of that file, so
 * both forms show the same pictures. serveFile() shares no state with the makers and reads its
 * file anew for each request.
 */
#include "support/MediaClips.h"
#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace testing_support {

namespace {

// -nostdin keeps ffmpeg from reading the terminal, and -y makes it overwrite an existing output
// instead of asking.
bool runFfmpeg(const QStringList& arguments)
{
    // Long enough for a benchmark's long stream.
    return runProgram(QStringLiteral("ffmpeg"),
                      QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                  QStringLiteral("-nostdin"), QStringLiteral("-y")}
                          + arguments,
                      300000);
}

// The test picture and tone as ffmpeg inputs, and their encoding.
QStringList encoded(const ClipSpec& clip)
{
    const QString seconds = QString::number(clip.seconds);
    // The order matters: ffmpeg applies options to the next file named, so the inputs come before
    // the codec options and the callers append the output last. A default ClipSpec gives
    // "testsrc=size=160x120:rate=10:duration=2".
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc=size=%1:rate=%2:duration=%3")
                              .arg(clip.size).arg(kClipFramesPerSecond).arg(seconds)};
    if (clip.sound)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
              << QStringLiteral("-g") << QString::number(kClipKeyFrameEvery);
    if (clip.sound)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-shortest");
    if (clip.trackTimescale > 0)
        arguments << QStringLiteral("-video_track_timescale") << QString::number(clip.trackTimescale);
    return arguments;
}

QStringList hlsOutput(const HlsLayout& layout)
{
    const QFileInfo playlist(layout.playlist);
    QDir().mkpath(playlist.absolutePath());
    // List size 0 keeps every segment in the playlist; by default ffmpeg lists only the last few.
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
                          QString::number(layout.segmentSeconds), QStringLiteral("-hls_list_size"),
                          QStringLiteral("0")};
    if (layout.markedVod)
        arguments << QStringLiteral("-hls_playlist_type") << QStringLiteral("vod");
    return arguments << QStringLiteral("-hls_segment_filename")
                     << playlist.dir().filePath(layout.segmentPattern) << layout.playlist;
}

} // namespace

bool makeMp4(const ClipSpec& clip, const QString& path)
{
    // faststart moves the index before the media data, so a player can begin without reading to
    // the end of the file.
    return runFfmpeg(encoded(clip) + QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart"), path})
           && QFile::exists(path);
}

bool makeHls(const ClipSpec& clip, const HlsLayout& layout)
{
    return runFfmpeg(encoded(clip) + hlsOutput(layout)) && QFile::exists(layout.playlist);
}

bool splitIntoHls(const QString& file, const HlsLayout& layout)
{
    // A stream copy can cut only at key frames that are already there, so a segment runs on to the
    // next key frame when segmentSeconds falls between two.
    return runFfmpeg(QStringList{QStringLiteral("-i"), file, QStringLiteral("-c"), QStringLiteral("copy")}
                     + hlsOutput(layout))
           && QFile::exists(layout.playlist);
}

const MediaClips& MediaClips::shared()
{
    // Static like the clips, as their paths point into it: the folder is deleted when the program
    // exits.
    static QTemporaryDir dir;
    static const MediaClips clips = [] {
        MediaClips made;
        made.folder = dir.path();
        made.mp4 = dir.filePath(QStringLiteral("clip.mp4"));
        made.hlsPlaylist = dir.filePath(QStringLiteral("hls/index.m3u8"));
        made.longMp4 = dir.filePath(QStringLiteral("long.mp4"));
        made.longHlsPlaylist = dir.filePath(QStringLiteral("longhls/index.m3u8"));
        const ClipSpec longClip{made.longDuration, QStringLiteral("80x60"), false};
        // Each split reads the MP4 made just before it, and the first failure skips the rest and
        // leaves ok false. The 2 s clip cut at 0.5 s gives 4 segments.
        made.ok = makeMp4(ClipSpec{}, made.mp4) && splitIntoHls(made.mp4, {made.hlsPlaylist, 0.5})
                  && makeMp4(longClip, made.longMp4) && splitIntoHls(made.longMp4, {made.longHlsPlaylist, 2});
        return made;
    }();
    return clips;
}

ScriptedResponse serveFile(const QString& folder, const RecordedRequest& request)
{
    QString path = QUrl(QString::fromStdString(request.target)).path();
    ScriptedResponse response;
    // Without its leading slash the path is relative; QDir::filePath would return an absolute one
    // unchanged and ignore the folder.
    QFile file(QDir(folder).filePath(path.mid(1)));
    if (path.contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly)) {
        response.status = 404;
        return response;
    }
    const QByteArray body = file.readAll();
    response.body = body.toStdString();
    // "bytes=<from>-[<to>]": the part asked for, as players seek in files.
    const QString range = QString::fromStdString(request.header("Range"));
    if (range.startsWith(QLatin1String("bytes="))) {
        const QStringList bounds = range.mid(6).split(QLatin1Char('-'));
        const qint64 from = bounds.value(0).toLongLong();
        qint64 to = bounds.value(1).isEmpty() ? body.size() - 1 : bounds.value(1).toLongLong();
        // An end beyond the file is cut to its last byte: "bytes=900-1999" of 1000 bytes answers
        // 100 bytes as "bytes 900-999/1000".
        to = std::min<qint64>(to, body.size() - 1);
        if (from <= to) {
            response.status = 206;
            response.body = body.mid(from, to - from + 1).toStdString();
            response.headers.push_back({"Content-Range", QStringLiteral("bytes %1-%2/%3")
                                                             .arg(from).arg(to).arg(body.size()).toStdString()});
        }
    }
    response.headers.push_back({"Accept-Ranges", "bytes"});
    const QString lower = path.toLower();
    const char* type = lower.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl"
                       : lower.endsWith(QLatin1String(".ts")) ? "video/mp2t"
                                                              : "video/mp4";
    response.headers.push_back({"Content-Type", type});
    return response;
}

} // namespace testing_support
