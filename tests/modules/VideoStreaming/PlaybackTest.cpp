// The player library plays the local playlist from start to end. Headless:
// no video or audio output, frames shown as fast as they decode.
#include "ProxyTestSupport.h"

#include <mpv/client.h>

#include <QElapsedTimer>
#include <QCoreApplication>

TEST_F(ProxyTest, ThePlayerLibraryPlaysTheLocalPlaylistToTheEnd)
{
    ASSERT_TRUE(start(4321, "/rooted.m3u8"));
    mpv_handle* mpv = mpv_create();
    ASSERT_NE(mpv, nullptr);
    for (auto [name, value] : {std::pair{"vo", "null"}, {"ao", "null"}, {"untimed", "yes"}, {"aid", "no"}, {"audio-display", "no"},
                               {"cache", "no"}, {"ytdl", "no"}, {"terminal", "no"},
                               // The local segment names carry no ".ts".
                               {"demuxer-lavf-o", "extension_picky=0"}})
        mpv_set_option_string(mpv, name, value);
    ASSERT_EQ(mpv_initialize(mpv), 0);
    mpv_request_log_messages(mpv, "error");
    const QByteArray url = service().m3u8URL().toUtf8();
    const char* command[] = {"loadfile", url.constData(), nullptr};
    ASSERT_EQ(mpv_command(mpv, command), 0);

    double duration = 0;
    int endReason = -1, endError = 0;
    QElapsedTimer timer;
    timer.start();
    while (endReason < 0 && timer.elapsed() < 30000) {
        // Segment downloads report on the main thread: keep it serving.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        mpv_event* event = mpv_wait_event(mpv, 0.01);
        if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
            auto* m = static_cast<mpv_event_log_message*>(event->data);
            std::printf("mpv: %s: %s", m->prefix, m->text);
        }
        if (event->event_id == MPV_EVENT_FILE_LOADED)
            mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &duration);
        if (event->event_id == MPV_EVENT_END_FILE) {
            auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_REDIRECT)
                continue; // the playlist opened as a stream of its own
            endReason = end->reason;
            endError = end->error;
        }
    }
    mpv_terminate_destroy(mpv);
    EXPECT_EQ(endReason, MPV_END_FILE_REASON_EOF) << "error " << endError;
    EXPECT_NEAR(duration, origin.segmentCount(), 1.0);
    EXPECT_TRUE(origin.requested("/media/seg" + std::to_string(origin.segmentCount() - 1) + ".ts"));
}
