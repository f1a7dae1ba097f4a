#include "support/MediaClips.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace testing_support {

namespace {

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y")}
                     + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

} // namespace

const MediaClips& MediaClips::shared()
{
    static QTemporaryDir dir;
    static const MediaClips clips = [] {
        MediaClips made;
        made.folder = dir.path();
        made.mp4 = dir.filePath(QStringLiteral("clip.mp4"));
        QDir(made.folder).mkpath(QStringLiteral("hls"));
        made.hlsPlaylist = dir.filePath(QStringLiteral("hls/index.m3u8"));
        QDir(made.folder).mkpath(QStringLiteral("longhls"));
        made.longMp4 = dir.filePath(QStringLiteral("long.mp4"));
        made.longHlsPlaylist = dir.filePath(QStringLiteral("longhls/index.m3u8"));
        const QStringList sources{
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=160x120:rate=25:duration=2"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=2"),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")};
        made.ok = runFfmpeg(sources + QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart"), made.mp4})
                  && runFfmpeg({QStringLiteral("-i"), made.mp4, QStringLiteral("-c"), QStringLiteral("copy"),
                                QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
                                QStringLiteral("0.5"), QStringLiteral("-hls_list_size"), QStringLiteral("0"),
                                QStringLiteral("-hls_playlist_type"), QStringLiteral("vod"),
                                QStringLiteral("-hls_segment_filename"), dir.filePath(QStringLiteral("hls/seg%d.ts")),
                                made.hlsPlaylist})
                  && runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("testsrc=size=80x60:rate=10:duration=24"), QStringLiteral("-c:v"),
                                QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                QStringLiteral("-g"), QStringLiteral("10"), QStringLiteral("-pix_fmt"),
                                QStringLiteral("yuv420p"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                                made.longMp4})
                  && runFfmpeg({QStringLiteral("-i"), made.longMp4, QStringLiteral("-c"), QStringLiteral("copy"),
                                QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
                                QStringLiteral("2"), QStringLiteral("-hls_list_size"), QStringLiteral("0"),
                                QStringLiteral("-hls_playlist_type"), QStringLiteral("vod"),
                                QStringLiteral("-hls_segment_filename"),
                                dir.filePath(QStringLiteral("longhls/seg%d.ts")), made.longHlsPlaylist})
                  && QFile::exists(made.mp4) && QFile::exists(made.hlsPlaylist) && QFile::exists(made.longMp4)
                  && QFile::exists(made.longHlsPlaylist);
        return made;
    }();
    return clips;
}

ScriptedResponse serveFile(const QString& folder, const RecordedRequest& request)
{
    QString path = QUrl(QString::fromStdString(request.target)).path();
    ScriptedResponse response;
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
