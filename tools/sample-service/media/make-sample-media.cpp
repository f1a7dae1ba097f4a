// Makes the sample service's media in the folder given, with the clip maker
// the tests and benchmarks use: a test picture with a tone as long as the
// catalogue says its videos are (kClipSeconds, routes/media.h), as one
// HLS stream per definition (1-second segments), as one MP4 file and as the
// MP4 segments of offline downloads (dl0.mp4, dl1.mp4, ...), then
// "media.stamp". Tiny frames keep it fast and small:
//   nor (fluent) 64x36, high 96x54, super 128x72, ori (original) 160x90
#include "routes/media.h"
#include "support/MediaClips.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    struct Definition {
        const char* name;
        const char* size;
    };
    for (const Definition& d : {Definition{"nor", "64x36"}, Definition{"high", "96x54"},
                                Definition{"super", "128x72"}, Definition{"ori", "160x90"}}) {
        const QString name = QString::fromLatin1(d.name);
        const testing_support::HlsLayout layout{out.filePath(name + ".m3u8"), 1, name + "%d.ts", true};
        if (!testing_support::makeHls({sample::kClipSeconds, QString::fromLatin1(d.size)}, layout)) {
            std::fprintf(stderr, "ffmpeg could not make the %s stream\n", d.name);
            return 1;
        }
    }
    if (!testing_support::makeMp4({sample::kClipSeconds, QStringLiteral("96x54")}, out.filePath(QStringLiteral("whole.mp4")))) {
        std::fprintf(stderr, "ffmpeg could not make the MP4 file\n");
        return 1;
    }
    // The segments of offline downloads, each a little longer than what the
    // join keeps of it, so that the video downloaded is as long as the one
    // streamed (routes/media.h).
    for (int i = 0; i < sample::kDownloadPieces; ++i) {
        if (!testing_support::makeMp4({sample::downloadPieceSeconds(i), QStringLiteral("96x54")},
                                      out.filePath(QStringLiteral("dl%1.mp4").arg(i)))) {
            std::fprintf(stderr, "ffmpeg could not make a download segment\n");
            return 1;
        }
    }
    QFile stamp(out.filePath(QStringLiteral("media.stamp")));
    return stamp.open(QIODevice::WriteOnly) ? 0 : 1;
}
