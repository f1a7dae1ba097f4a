/*
 * Joins clips into one MPEG-4 file by copying packets, and reads how long a media file is. A
 * session copies the composition's clips when created, then queues run() on the single export
 * thread; run() calls write(), which lays out the output tracks after those of the first clip,
 * shifts each clip's packets by the summed durations of the clips before it, and ends with the
 * trailer. Cancelling sets an atomic flag that write() polls at each clip and packet. The status
 * is final before the completion runs. At shutdown, sessions still alive are cancelled before the
 * thread is joined.
 */
#include "platform/media/AssetExportSession.h"

#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WorkerThread.h"
#include "platform/media/FfmpegFunctions.h"
#include "platform/media/Logging.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <limits>

namespace platform::media {

namespace {

struct AssetExportInputCloser {
    void operator()(AVFormatContext* context) const { ffmpeg().avformat_close_input(&context); }
};
using AssetExportInput = std::unique_ptr<AVFormatContext, AssetExportInputCloser>;

struct AssetExportOutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (!context)
            return;
        // Freeing the context does not close the file under it, so the file is closed first;
        // formats flagged AVFMT_NOFILE have no such file.
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            ffmpeg().avio_closep(&context->pb);
        ffmpeg().avformat_free_context(context);
    }
};
using AssetExportOutput = std::unique_ptr<AVFormatContext, AssetExportOutputCloser>;

struct AssetExportPacketFree {
    void operator()(AVPacket* packet) const { ffmpeg().av_packet_free(&packet); }
};

// The container's header says all that a stream copy needs (tracks, their
// codec parameters and durations): nothing is probed by decoding.
AssetExportInput openAssetExportInput(const QString& path)
{
    AVFormatContext* context = nullptr;
    if (ffmpeg().avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return nullptr;
    AssetExportInput input(context);
    if (context->nb_streams == 0 && ffmpeg().avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    return input;
}

bool isCopiedStreamType(AVMediaType type)
{
    return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
}

// How far a clip's packets may end before the duration its header states
// (in microseconds): the last frame or audio packet may stop a little
// early; a file cut short stops well before.
int64_t allowedClipShortfall(int64_t statedMicroseconds)
{
    // The larger of half a second and a tenth: a 3 s clip may end 0.5 s early, a 60 s clip 6 s.
    return std::max<int64_t>(500000, statedMicroseconds / 10);
}

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// The one thread exports run on; it lives for the process and stops at
// the Queues stage, cancelling what still runs.
class AssetExportThread {
public:
    static AssetExportThread& shared()
    {
        static auto* made = [] {
            auto* thread = new AssetExportThread; // lives for the process; its thread stops at shutdown
            shutdown::addStep(shutdown::Queues, "media exports", [thread] { thread->stop(); });
            return thread;
        }();
        return *made;
    }

    void post(const std::shared_ptr<AssetExportSession>& session, std::function<void()> work)
    {
        {
            std::lock_guard lock(m_mutex);
            // Sessions already destroyed are dropped at each post, so the list does not grow for
            // the life of the process.
            m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                            [](const std::weak_ptr<AssetExportSession>& s) { return s.expired(); }),
                             m_sessions.end());
            if (session)
                m_sessions.push_back(session);
        }
        m_thread.start();
        m_thread.post(std::move(work));
    }

private:
    void stop()
    {
        std::vector<std::weak_ptr<AssetExportSession>> sessions;
        {
            std::lock_guard lock(m_mutex);
            sessions.swap(m_sessions);
        }
        // shutdown() still runs work already posted, so without cancelling first it would wait for
        // every queued export to be copied in full.
        for (const auto& weak : sessions)
            if (auto session = weak.lock())
                session->cancelExport();
        m_thread.shutdown();
    }

    WorkerThread m_thread{"media-export"};
    std::mutex m_mutex;
    std::vector<std::weak_ptr<AssetExportSession>> m_sessions;
};

} // namespace

// Picks the track that lasts longest in seconds, since tracks count in different units, and falls
// back to the container's duration only when no track states a usable one.
MediaTime assetDurationOfFile(const QString& path)
{
    const AssetExportInput input = openAssetExportInput(path);
    if (!input)
        return {};
    MediaTime longest;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 || stream->time_base.num <= 0)
            continue;
        MediaTime time;
        // A 1/n time base becomes the time scale exactly: 90090 units of 1/30000 s stay 90090 over
        // 30000 (3.003 s). Other bases are converted to microseconds.
        if (stream->time_base.num == 1)
            time = {stream->duration, stream->time_base.den};
        else
            time = {ffmpeg().av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q), AV_TIME_BASE};
        if (time.seconds() > longest.seconds())
            longest = time;
    }
    if (!longest.isValid() && input->duration != AV_NOPTS_VALUE && input->duration > 0)
        longest = {input->duration, AV_TIME_BASE};
    // A valid time scale with value 0 tells this case from a file that could not be opened, which
    // gives 0 over 0.
    if (!longest.isValid())
        longest = {0, AV_TIME_BASE}; // opened, but of no length
    return longest;
}

double MutableComposition::durationSeconds() const
{
    double sum = 0;
    for (const auto& clip : m_clips)
        sum += clip.duration.seconds();
    return sum;
}

std::shared_ptr<AssetExportSession> AssetExportSession::create(const MutableComposition& composition,
                                                               const QString& preset)
{
    if (preset != QLatin1String(kExportPresetPassthrough))
        return nullptr;
    return std::shared_ptr<AssetExportSession>(new AssetExportSession(composition));
}

AssetExportSession::AssetExportSession(const MutableComposition& composition) : m_clips(composition.clips()) {}

AssetExportSession::~AssetExportSession() = default;

void AssetExportSession::setOutputPath(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_outputPath = path;
}

QString AssetExportSession::outputPath() const
{
    std::lock_guard lock(m_mutex);
    return m_outputPath;
}

QString AssetExportSession::errorText() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void AssetExportSession::exportAsynchronously(std::function<void()> completion)
{
    // Only the change from Unknown to Waiting starts an export, and the status never returns to
    // Unknown, so a session runs once and one caller alone gets to set m_completion.
    ExportStatus expected = ExportStatus::Unknown;
    if (!m_status.compare_exchange_strong(expected, ExportStatus::Waiting))
        return;
    m_completion = std::move(completion);
    // The queued work owns the session, so it lives until run() returns even if the caller lets go
    // of it.
    auto self = shared_from_this();
    AssetExportThread::shared().post(self, [self] { self->run(); });
}

void AssetExportSession::cancelExport()
{
    m_cancelled = true;
}

void AssetExportSession::run()
{
    if (m_cancelled) {
        m_status = ExportStatus::Cancelled;
    } else {
        m_status = ExportStatus::Exporting;
        QString error;
        const bool written = write(error);
        // Tested before the result: a cancelled write() returns false with no error text, and a
        // cancel that comes as the last packet is written still counts.
        if (m_cancelled) {
            m_status = ExportStatus::Cancelled;
        } else if (!written) {
            {
                std::lock_guard lock(m_mutex);
                m_error = error;
            }
            qCWarning(lcMedia).noquote() << "joining" << m_clips.size() << "clips into"
                                         << QFileInfo(m_outputPath).fileName() << "failed:" << error;
            m_status = ExportStatus::Failed;
        } else {
            m_status = ExportStatus::Completed;
        }
    }
    // Moved out and cleared first, so a completion that captures its own session does not keep it
    // alive in a cycle.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion();
}

bool AssetExportSession::write(QString& error)
{
    const QString path = outputPath();
    if (path.isEmpty() || m_clips.empty()) {
        error = QStringLiteral("nothing to export");
        return false;
    }
    // Every clip must open: one left out would make a shorter film that
    // looks whole.
    AssetExportInput first = openAssetExportInput(m_clips.front().path);
    if (!first) {
        error = QStringLiteral("clip 1 of %1 cannot be opened").arg(m_clips.size());
        return false;
    }
    const QByteArray encodedPath = QFile::encodeName(path);
    AVFormatContext* made = nullptr;
    if (ffmpeg().avformat_alloc_output_context2(&made, nullptr, "mp4", encodedPath.constData()) < 0 || !made) {
        error = QStringLiteral("no MPEG-4 writer");
        return false;
    }
    AssetExportOutput output(made);
    // The output's tracks are those of the first file that opens.
    std::vector<AVMediaType> types;
    for (unsigned i = 0; i < first->nb_streams; ++i) {
        const AVStream* in = first->streams[i];
        if (!isCopiedStreamType(in->codecpar->codec_type))
            continue;
        // Output track k has kind types[k]: both grow together, and the packet loop relies on it.
        AVStream* out = ffmpeg().avformat_new_stream(output.get(), nullptr);
        if (!out || ffmpeg().avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) {
            error = QStringLiteral("cannot copy a track");
            return false;
        }
        // The tag belongs to the source container; 0 lets the MPEG-4 writer choose one of its own.
        out->codecpar->codec_tag = 0;
        out->time_base = in->time_base;
        types.push_back(in->codecpar->codec_type);
    }
    first.reset();
    if (types.empty()) {
        error = QStringLiteral("no track to copy");
        return false;
    }
    if (int code = ffmpeg().avio_open(&output->pb, encodedPath.constData(), AVIO_FLAG_WRITE); code < 0) {
        error = avErrorText(code);
        return false;
    }
    if (int code = ffmpeg().avformat_write_header(output.get(), nullptr); code < 0) {
        error = avErrorText(code);
        return false;
    }
    std::unique_ptr<AVPacket, AssetExportPacketFree> packet(ffmpeg().av_packet_alloc());
    std::vector<int64_t> lastDts(types.size(), std::numeric_limits<int64_t>::min());
    int64_t offsetMicroseconds = 0;
    for (size_t c = 0; c < m_clips.size(); ++c) {
        const auto& clip = m_clips[c];
        if (m_cancelled)
            return false;
        const AssetExportInput input = openAssetExportInput(clip.path);
        if (!input) {
            error = QStringLiteral("clip %1 of %2 cannot be opened").arg(c + 1).arg(m_clips.size());
            return false;
        }
        const int64_t cut = clip.duration.isValid()
            ? ffmpeg().av_rescale_q(clip.duration.value, AVRational{1, clip.duration.timescale}, AV_TIME_BASE_Q)
            : 0;
        // A clip of no length adds no packets and does not move the offset, but it had to open.
        if (cut <= 0)
            continue;
        // Each input track goes to the output track of its kind, in order.
        std::vector<int> target(input->nb_streams, -1);
        std::vector<bool> taken(types.size(), false);
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            for (size_t k = 0; k < types.size(); ++k) {
                // With output kinds video, audio, an input of audio, video, audio gets targets 1,
                // 0, -1: the second audio track finds no free place and is dropped.
                if (!taken[k] && types[k] == input->streams[i]->codecpar->codec_type) {
                    target[i] = int(k);
                    taken[k] = true;
                    break;
                }
            }
        }
        int64_t reached = 0; // where the clip's packets end, in microseconds
        // A read error ends this loop as the end of the file does; the shortfall test after it
        // catches a clip that broke off well before its end.
        while (ffmpeg().av_read_frame(input.get(), packet.get()) >= 0) {
            if (m_cancelled) {
                ffmpeg().av_packet_unref(packet.get());
                return false;
            }
            const int k = packet->stream_index >= 0 && unsigned(packet->stream_index) < input->nb_streams
                ? target[packet->stream_index]
                : -1;
            if (k < 0) {
                ffmpeg().av_packet_unref(packet.get());
                continue;
            }
            const AVRational inBase = input->streams[packet->stream_index]->time_base;
            // Read after the header was written, as the writer may have replaced the time base
            // asked for.
            const AVRational outBase = output->streams[k]->time_base;
            if (packet->pts == AV_NOPTS_VALUE)
                packet->pts = packet->dts;
            // Counted before the cut is applied, so packets past the cut also show that the file
            // reaches that far.
            if (packet->pts != AV_NOPTS_VALUE)
                reached = std::max(reached, ffmpeg().av_rescale_q(packet->pts + std::max<int64_t>(packet->duration, 0),
                                                                  inBase, AV_TIME_BASE_Q));
            // Skips rather than stops: packets of another track, or reordered frames, with times
            // before the cut may still follow.
            if (packet->pts == AV_NOPTS_VALUE || ffmpeg().av_rescale_q(packet->pts, inBase, AV_TIME_BASE_Q) >= cut) {
                ffmpeg().av_packet_unref(packet.get());
                continue;
            }
            if (packet->dts == AV_NOPTS_VALUE)
                packet->dts = packet->pts;
            // With 3003000 microseconds before this clip and an output base of 1/90000, the offset
            // is 270270; a packet at 3000 in 1/30000 becomes 9000 + 270270 = 279270.
            const int64_t offset = ffmpeg().av_rescale_q(offsetMicroseconds, AV_TIME_BASE_Q, outBase);
            packet->pts = ffmpeg().av_rescale_q(packet->pts, inBase, outBase) + offset;
            packet->dts = ffmpeg().av_rescale_q(packet->dts, inBase, outBase) + offset;
            packet->duration = ffmpeg().av_rescale_q(packet->duration, inBase, outBase);
            // Decoding times only go forward across the joins.
            if (lastDts[k] != std::numeric_limits<int64_t>::min() && packet->dts <= lastDts[k])
                packet->dts = lastDts[k] + 1;
            // A frame cannot be shown before it is decoded: with 270300 written last, a packet at
            // 270270 for both times becomes 270301 for both.
            if (packet->pts < packet->dts)
                packet->pts = packet->dts;
            lastDts[k] = packet->dts;
            packet->stream_index = k;
            packet->pos = -1;
            if (int code = ffmpeg().av_interleaved_write_frame(output.get(), packet.get()); code < 0) {
                ffmpeg().av_packet_unref(packet.get());
                error = avErrorText(code);
                return false;
            }
        }
        // For a 60 s clip, packets reaching 55 s pass and 50 s fail; a file longer than the cut
        // gives a negative difference and passes.
        if (cut - reached > allowedClipShortfall(cut)) {
            error = QStringLiteral("clip %1 of %2 ends at %3 s of %4 s")
                        .arg(c + 1)
                        .arg(m_clips.size())
                        .arg(double(reached) / AV_TIME_BASE)
                        .arg(double(cut) / AV_TIME_BASE);
            return false;
        }
        // Advances by the stated length, not by where the packets ended, so each clip starts at
        // its place in the composition.
        offsetMicroseconds += cut;
    }
    // Flushes the packets held for interleaving and writes the index, without which the file does
    // not play.
    if (int code = ffmpeg().av_write_trailer(output.get()); code < 0) {
        error = avErrorText(code);
        return false;
    }
    return true;
}

// Shared by the hold and the queued work, because the thread may still be leaving its wait when
// the hold is gone.
struct ExportThreadHold::State {
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
};

ExportThreadHold::ExportThreadHold() : m_state(std::make_shared<State>())
{
    // Exports posted later queue behind this work, which blocks the only export thread.
    AssetExportThread::shared().post(nullptr, [state = m_state] {
        std::unique_lock lock(state->mutex);
        state->released.wait(lock, [&] { return state->done; });
    });
}

ExportThreadHold::~ExportThreadHold()
{
    // The flag is set under the mutex the waiter tests it with, so the wake-up is not lost; if the
    // work has not begun, it finds the flag set and returns at once.
    std::lock_guard lock(m_state->mutex);
    m_state->done = true;
    m_state->released.notify_all();
}

} // namespace platform::media
