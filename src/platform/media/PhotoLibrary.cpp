/*
 * Gives the video files lying directly in one folder addresses of their own, and reads their
 * bytes, durations and still pictures. An address is turned back into a path in pathForURL(),
 * which both assetForURL() and read() go through, so its checks hold for lookups and reads alike.
 * The listing takes the same way: it makes an address from each file name and asks for its asset.
 * Durations and pictures come from FFmpeg, on a path given directly, and each call opens the file
 * anew and closes it on return.
 */
#include "platform/media/PhotoLibrary.h"

#include "platform/foundation/AppFolders.h"
#include "platform/media/FfmpegFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace platform::media {

namespace {

const QString kPhotoLibraryScheme = QStringLiteral("library-video://");

bool photoLibraryIsVideoName(const QString& name)
{
    static const QStringList extensions = {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                           QStringLiteral("3gp"), QStringLiteral("mkv"), QStringLiteral("avi")};
    // Only what follows the last dot counts, in either case: "clip.MP4" passes, a file named just
    // "mp4" does not.
    return extensions.contains(QFileInfo(name).suffix().toLower());
}

struct PhotoLibraryFormatCloser {
    void operator()(AVFormatContext* context) const { ffmpeg().avformat_close_input(&context); }
};
using PhotoLibraryFormat = std::unique_ptr<AVFormatContext, PhotoLibraryFormatCloser>;

PhotoLibraryFormat photoLibraryOpen(const QString& path)
{
    AVFormatContext* context = nullptr;
    if (ffmpeg().avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return nullptr;
    // Owned from here on, so the early return below closes the file too.
    PhotoLibraryFormat format(context);
    if (ffmpeg().avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    return format;
}

struct PhotoLibraryCodecFree {
    void operator()(AVCodecContext* c) const { ffmpeg().avcodec_free_context(&c); }
};
struct PhotoLibraryFrameFree {
    void operator()(AVFrame* f) const { ffmpeg().av_frame_free(&f); }
};
struct PhotoLibraryPacketFree {
    void operator()(AVPacket* p) const { ffmpeg().av_packet_free(&p); }
};
struct PhotoLibraryScaleFree {
    void operator()(SwsContext* s) const { ffmpeg().sws_freeContext(s); }
};

} // namespace

PhotoLibrary::PhotoLibrary(QString folder) : m_folder(std::move(folder)) {}

QString PhotoLibrary::defaultFolder()
{
    const QByteArray configured = qgetenv("NIMB_PHOTO_LIBRARY");
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
    return platform::folders::home() + QStringLiteral("/Media/DCIM");
}

QString PhotoLibrary::urlForFileName(const QString& fileName)
{
    // The name goes in as it is, without percent-encoding, and pathForURL() cuts the same prefix
    // off again; encoding on one side only would break names with spaces.
    return kPhotoLibraryScheme + fileName;
}

PhotoLibraryListing PhotoLibrary::videos() const
{
    PhotoLibraryListing listing;
    const QFileInfo folderInfo(m_folder);
    if (!folderInfo.isDir())
        return listing;
    // Listing the folder needs the read permission, reaching the files in it the execute
    // permission. A folder that is missing is not a denial: it returned an empty listing above.
    if (!folderInfo.isReadable() || !folderInfo.isExecutable()) {
        listing.accessDenied = true;
        return listing;
    }
    const QDir dir(m_folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (!photoLibraryIsVideoName(info.fileName()))
            continue;
        // Opens the file to learn its duration, so a listing takes longer the more videos there
        // are. Names that pathForURL() refuses, such as a link leading out of the folder, are left
        // out.
        if (auto asset = assetForURL(urlForFileName(info.fileName())))
            listing.videos.append(*asset);
    }
    return listing;
}

std::optional<QString> PhotoLibrary::pathForURL(const QString& url) const
{
    if (!url.startsWith(kPhotoLibraryScheme))
        return std::nullopt;
    const QString name = url.mid(kPhotoLibraryScheme.size());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)) || !photoLibraryIsVideoName(name))
        return std::nullopt;
    // Both paths are compared with links resolved, and the file must lie directly in the folder.
    // With the folder /m/DCIM, a link a.mp4 to /other/a.mp4 resolves to the folder /other and is
    // refused. A file that does not exist resolves to an empty path.
    const QString folder = QFileInfo(m_folder).canonicalFilePath();
    const QString path = QFileInfo(m_folder + QLatin1Char('/') + name).canonicalFilePath();
    if (folder.isEmpty() || path.isEmpty() || QFileInfo(path).absolutePath() != folder)
        return std::nullopt;
    return path;
}

std::optional<PhotoLibraryAsset> PhotoLibrary::assetForURL(const QString& url) const
{
    const auto path = pathForURL(url);
    if (!path)
        return std::nullopt;
    const QFileInfo info(*path);
    // A folder named "x.mp4" gets through pathForURL() and is stopped here.
    if (!info.isFile())
        return std::nullopt;
    PhotoLibraryAsset asset;
    asset.url = url;
    asset.path = *path;
    asset.size = info.size();
    // 0 when FFmpeg cannot open the file or tell its duration; the asset is returned all the same.
    asset.duration = durationOfFile(*path);
    return asset;
}

std::optional<QByteArray> PhotoLibrary::read(const QString& url, qint64 offset, qint64 length) const
{
    const auto path = pathForURL(url);
    if (!path || offset < 0 || length < 0)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return std::nullopt;
    // Yields fewer bytes than asked for when the file ends first.
    return file.read(length);
}

double PhotoLibrary::durationOfFile(const QString& path)
{
    const auto format = photoLibraryOpen(path);
    if (!format || format->duration == AV_NOPTS_VALUE || format->duration < 0)
        return 0;
    // FFmpeg counts this duration in microseconds: 12500000 becomes 12.5 seconds.
    return double(format->duration) / AV_TIME_BASE;
}

// Decodes one picture and scales it to fit the box; a null image when any step fails. A time of 0
// or less takes the first picture decoded.
QImage PhotoLibrary::thumbnailOfFile(const QString& path, const QSize& box, double atSeconds)
{
    const auto format = photoLibraryOpen(path);
    if (!format)
        return {};
    const AVCodec* decoder = nullptr;
    const int index = ffmpeg().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return {};
    std::unique_ptr<AVCodecContext, PhotoLibraryCodecFree> codec(ffmpeg().avcodec_alloc_context3(decoder));
    if (!codec || ffmpeg().avcodec_parameters_to_context(codec.get(), format->streams[index]->codecpar) < 0
        || ffmpeg().avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};
    std::unique_ptr<AVPacket, PhotoLibraryPacketFree> packet(ffmpeg().av_packet_alloc());
    std::unique_ptr<AVFrame, PhotoLibraryFrameFree> frame(ffmpeg().av_frame_alloc());
    // A later picture: from the key frame before it, decoded up to it; the
    // last picture decoded stands when the video ends first.
    const AVRational timeBase = format->streams[index]->time_base;
    std::unique_ptr<AVFrame, PhotoLibraryFrameFree> last(ffmpeg().av_frame_alloc());
    bool haveLast = false;
    // The seek wants ticks of the stream's time base: 2.5 seconds at 1/90000 is tick 225000.
    if (atSeconds > 0 && timeBase.num > 0)
        ffmpeg().av_seek_frame(format.get(), index, int64_t(atSeconds * timeBase.den / timeBase.num), AVSEEK_FLAG_BACKWARD);
    bool decoded = false;
    bool flushed = false;
    while (!decoded) {
        int read = ffmpeg().av_read_frame(format.get(), packet.get());
        if (read < 0) {
            // Drain what the decoder holds; its end answers AVERROR_EOF below.
            if (!flushed)
                ffmpeg().avcodec_send_packet(codec.get(), nullptr);
            flushed = true;
        } else {
            const bool ours = packet->stream_index == index;
            if (ours)
                ffmpeg().avcodec_send_packet(codec.get(), packet.get());
            ffmpeg().av_packet_unref(packet.get());
            if (!ours)
                continue;
        }
        // EAGAIN means the decoder needs more packets before it gives a picture, so the loop reads
        // on; any other error, the end after draining included, leaves it.
        const int got = ffmpeg().avcodec_receive_frame(codec.get(), frame.get());
        if (got == 0) {
            const int64_t pts = frame->best_effort_timestamp;
            // The millisecond absorbs rounding of timestamps: asked for 1.0, a picture at 0.9995
            // is taken. One without a timestamp cannot be compared and is taken at once.
            if (atSeconds <= 0 || pts == AV_NOPTS_VALUE || pts * av_q2d(timeBase) + 0.001 >= atSeconds) {
                decoded = true;
            } else {
                // av_frame_move_ref() does not release what its target holds, so the earlier
                // picture is let go first.
                ffmpeg().av_frame_unref(last.get());
                ffmpeg().av_frame_move_ref(last.get(), frame.get());
                haveLast = true;
            }
        } else if (got != AVERROR(EAGAIN)) {
            break;
        }
    }
    if (!decoded && haveLast) {
        ffmpeg().av_frame_unref(frame.get());
        ffmpeg().av_frame_move_ref(frame.get(), last.get());
        decoded = true;
    }
    if (!decoded || frame->width <= 0 || frame->height <= 0)
        return {};
    // A 1920x1080 picture in a 160x160 box becomes 160x90. A very flat one, 4000x10 in 100x100,
    // would come to a height of 0, hence the minimum of 1.
    const QSize size = QSize(frame->width, frame->height).scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    std::unique_ptr<SwsContext, PhotoLibraryScaleFree> scale(
        ffmpeg().sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), size.width(), size.height(),
                       AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scale)
        return {};
    QImage image(size, QImage::Format_RGB888);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // QImage pads its lines to 4 bytes, so the stride comes from the image: 161 pixels take 483
    // bytes but the line is 484 long.
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    ffmpeg().sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    return image;
}

} // namespace platform::media
