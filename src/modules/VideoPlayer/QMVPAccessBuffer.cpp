/*
 * Times how long a movie player has been buffering and asks it to resume when that takes too long.
 * `active` starts a repeating check and may open a timed period, `stall` compares the period's age
 * with the limit, and `clean` ends both. `m_stalledDate` holds the start of the period, while
 * `m_beingManualSkipPeriod` stays set after the limit has passed, so one period gives one
 * recommendation. The access log is formatted separately and only reads this state.
 */
#include "modules/VideoPlayer/QMVPAccessBuffer.h"

#include <QDateTime>

QMVPAccessBuffer::QMVPAccessBuffer(QMVPAccessBufferDelegate* delegate, platform::GuardRef delegateAlive)
    : m_delegate(delegate, std::move(delegateAlive))
{
}

QMVPAccessBuffer::~QMVPAccessBuffer()
{
    m_delegate = nullptr;
    m_stalledDate = -1;
    m_stalledTimer.invalidate();
}

void QMVPAccessBuffer::setDelegate(QMVPAccessBufferDelegate* delegate, platform::GuardRef delegateAlive)
{
    m_delegate = platform::GuardedPtr<QMVPAccessBufferDelegate>(delegate, std::move(delegateAlive));
}

void QMVPAccessBuffer::active()
{
    // Repeated calls during one buffering leave the running timer alone, so they neither delay the
    // next check nor restart the period; they only refresh the recorded position.
    if (!m_stalledTimer.isValid()) {
        // The callback holds a bare `this`, so it asks the guard first whether the buffer still
        // exists.
        const platform::GuardRef alive = guard().ref();
        m_stalledTimer.start(kCheckInterval, [this, alive] {
            if (alive.alive())
                stall();
        });
        stall(); // the timer fires once at once
    }
    QMVPAccessBufferDelegate* player = m_delegate.get();
    if (!player)
        return;
    const double position = player->currentPlaybackTime();
    // Zero, negative and NaN positions fail this test, so the last usable position survives a
    // player that has just lost its stream.
    if (position > 0)
        m_recordStallPlaybackTime = float(position);
    // A period is timed only once the player has been ready since its item
    // was handed over: the activation at the start of a new item only runs
    // the timer.
    if (player->preLoadDidFinsih() && m_stalledDate < 0 && !m_beingManualSkipPeriod) {
        m_beingManualSkipPeriod = true;
        m_stalledDate = platform::Scheduler::shared().now();
    }
}

void QMVPAccessBuffer::stall()
{
    if (m_stalledDate < 0)
        return;
    // The comparison is strict: a period opened at 100 is left alone by a check at exactly 130 and
    // reported by the next one, about 5 s later.
    if (platform::Scheduler::shared().now() - m_stalledDate > kStallLimit) {
        // The period stays open: nothing more is timed until `clean`.
        m_stalledDate = -1;
        // The date is cleared before this call because the player may answer with `clean` and
        // `active`, which open a new period. Clearing it afterwards would wipe the new start time.
        if (QMVPAccessBufferDelegate* player = m_delegate.get())
            player->recommendAutoResumeVideoPlayer(this);
    }
}

void QMVPAccessBuffer::clean()
{
    std::lock_guard lock(m_stalledLock);
    m_beingManualSkipPeriod = false;
    m_stalledDate = -1;
    m_stalledTimer.invalidate();
}

QString QMVPAccessBuffer::analysisAccessLog() const
{
    QString text = QStringLiteral("\n") + QStringLiteral("=============== 开始解析Log ===============\n");
    if (QMVPAccessBufferDelegate* player = m_delegate.get()) {
        const platform::media::MovieAccessLog log = player->accessLog();
        text += QStringLiteral("ExtendedLog:\n%1").arg(QString::fromUtf8(log.extendedLogData));
        text += QStringLiteral("\n") + QStringLiteral("---------------- MPMovieAccessLogEvent ----------------")
                + QStringLiteral("\n");
        int number = 1;
        for (const platform::media::MovieAccessLogEvent& event : log.events) {
            // The `+0000` is literal text in the format; it holds because the date is converted to
            // UTC first.
            const QString date = event.playbackStartDate.isValid()
                                     ? event.playbackStartDate.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"))
                                     : QStringLiteral("(null)");
            text += QStringLiteral("\t\t\tMPMovieAccessLogEvent(%1)\t(新一轮的视频加载事件)\n").arg(number++);
            // `arg` works on the literal before it is appended, so percent escapes inside an
            // address are not taken for placeholders.
            text += QStringLiteral("URI:%1\n").arg(event.uri);
            text += QStringLiteral("ServerAddress:%1\t(最终响应本次事件的服务器地址)\n").arg(event.serverAddress);
            text += QStringLiteral("NumberOfServerAddressChanges:%1\t(本轮事件最终响应服务器的变更次数)\n")
                        .arg(event.numberOfServerAddressChanges);
            text += QStringLiteral("NumberOfSegmentsDownloaded:%1\t(本次事件中已下载的ts条数)\n")
                        .arg(event.numberOfSegmentsDownloaded);
            text += QStringLiteral("DurationWatched:%1\t(本轮事件从开始当现在已播放视频的时长)\n")
                        .arg(event.durationWatched, 0, 'f', 6);
            text += QStringLiteral("numberOfStalls:%1\t(本轮事件中缓冲次数)\n").arg(event.numberOfStalls);
            text += QStringLiteral("日志记录时间:%1\n").arg(date);
            text += QStringLiteral("PlaybackStartOffset:%1\t(本轮事件开始中开始播放的相对时间)\n")
                        .arg(event.playbackStartOffset, 0, 'f', 6);
            text += QStringLiteral("SegmentsDownloadedDuration:%1\t(本轮事件已下载的视频总长度)\n")
                        .arg(event.segmentsDownloadedDuration, 0, 'f', 6);
            text += QStringLiteral("IndicatedBitrate:%1(MB/s)\n").arg(event.indicatedBitrate / 1048576.0, 0, 'f', 2);
            text += QStringLiteral("NumberOfBytesTransferred:%1(MB/s)\n")
                        .arg(double(event.numberOfBytesTransferred) / 1048576.0, 0, 'f', 2);
            text += QStringLiteral("NumberOfDroppedVideoFrames:%1\n").arg(event.numberOfDroppedVideoFrames);
            text += QStringLiteral("ObservedBitrate:%1\n").arg(event.observedBitrate / 1048576.0, 0, 'f', 2);
            text += QStringLiteral("\n\n");
        }
    }
    // A date of -1 means nothing is timed, so the line is left out then, also after the limit has
    // been reported.
    if (m_stalledDate >= 0)
        text += QStringLiteral("\n\n已缓冲时长:%1\n").arg(platform::Scheduler::shared().now() - m_stalledDate, 0, 'f', 6);
    text += QStringLiteral("=============== 解析Log结束 ===============\n");
    return text;
}
