// Built with GCC's ThreadSanitizer by SanitizerReportFilterTest, with the
// test executables' filter of its reports: decodes a clip (argument 1) with
// FFmpeg's frame threads, then two threads of this program copy two decoded
// pictures into a third, made by a decoder thread, at once. Each thread
// calls av_frame_copy straight from its entry, so that neither access has a
// frame of this program; only the threads that made them are this
// program's.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <pthread.h>

#include <vector>

namespace {

struct Copy {
    AVFrame* into;
    const AVFrame* from;
};

void* copyFrame(void* argument)
{
    auto* copy = static_cast<Copy*>(argument);
    av_frame_copy(copy->into, copy->from);
    return nullptr;
}

std::vector<AVFrame*> decode(const char* path)
{
    std::vector<AVFrame*> frames;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path, nullptr, nullptr) < 0)
        return frames;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = stream < 0 ? nullptr : avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (context && avcodec_parameters_to_context(context, format->streams[stream]->codecpar) >= 0) {
        context->thread_count = 4;
        context->thread_type = FF_THREAD_FRAME;
        if (avcodec_open2(context, codec, nullptr) >= 0) {
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            const auto receive = [&] {
                while (avcodec_receive_frame(context, frame) == 0)
                    frames.push_back(av_frame_clone(frame));
            };
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
                    receive();
                av_packet_unref(packet);
            }
            avcodec_send_packet(context, nullptr);
            receive();
            av_frame_free(&frame);
            av_packet_free(&packet);
        }
    }
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return frames;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<AVFrame*> frames = argc > 1 ? decode(argv[1]) : std::vector<AVFrame*>();
    if (frames.size() < 3)
        return 2;
    Copy first{frames.back(), frames[0]};
    Copy second{frames.back(), frames[1]};
    pthread_t one, two;
    pthread_create(&one, nullptr, copyFrame, &first);
    pthread_create(&two, nullptr, copyFrame, &second);
    pthread_join(one, nullptr);
    pthread_join(two, nullptr);
    for (AVFrame* frame : frames)
        av_frame_free(&frame);
    return 0;
}
