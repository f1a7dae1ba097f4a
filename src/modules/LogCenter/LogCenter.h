#pragma once
// The statistics facade of the client: one instance for the process. Every
// logging operation builds a record and hands it to sendLogItem, which routes
// it by its sending mode to the real-time sender, the delayed sender or the
// stored queue; a record no sender takes is dropped and counted. The facade
// also keeps the play id that ties together the records of one playback,
// the start id and entry id every record carries, and gives statistics
// requests their own user agent.
//
// Thread: the main thread owns the facade and its senders.
#include "modules/LogCenter/LogSender.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"

#include <QString>

#include <memory>

class LogItem;
class NimbHTTPRequest;

// What the facade asks of the application (not owned).
class LogCenterDelegate : public platform::Guarded {
public:
    // The passport of the current account; every DM record takes it.
    virtual QString getPassport() = 0;
    // The passport the launch-finished log carries.
    virtual QString autoLoginPassport() = 0;
    // Whether a video is playing (the shared player screen is shown).
    virtual bool isPlayingVideo() = 0;
};

class LogCenter : public m9::GuardedSingleton<LogCenter> {
    friend class m9::GuardedSingleton<LogCenter>;

public:
    static LogCenter& sharedCenter() { return sharedInstance(); }

    // Feature mask of the statistics: the bit value 2 switches the record
    // statistics on. 2 from creation on.
    int logType = 2;
    // Set by the application at launch; not read.
    bool isDebugAccount = false;

    LogCenterDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(LogCenterDelegate* delegate) { m_delegate = delegate; }
    // The delegate's passport, or the empty text without a delegate.
    QString delegatePassport() const;
    // Whether the record statistics are switched on (bit value 2 of logType).
    bool recordStatisticsOn() const { return (logType & 2) != 0; }

    // Routes a record by its sending mode; never reports a failure.
    void sendLogItem(const std::shared_ptr<LogItem>& item);
    // What the real-time sender does with a record it cannot deliver: clears
    // the bit value 1 and routes it again (so -1 goes to the stored queue and
    // 1 is dropped).
    void rerouteUndeliveredRealTimeLog(const std::shared_ptr<LogItem>& item);

    // Only while logType has the bit value 2.
    void startTrack();
    void stopTrack();
    // Stored queue, delayed sender, real-time sender; stopping the other way round.
    void startDMTrack();
    void stopDMTrack();

    // The senders (owned). The delayed sender is never assigned in the client.
    DMLogSender* dmManager() const { return m_dmManager.get(); }
    DMLogSender* dmRealTimeLogManager() const { return m_dmRealTimeLogManager.get(); }
    DMLogSender* dmDelayedLogManager() const { return m_dmDelayedLogManager.get(); }
    void setDMManager(std::unique_ptr<DMLogSender> sender) { m_dmManager = std::move(sender); }
    void setDMRealTimeLogManager(std::unique_ptr<DMLogSender> sender) { m_dmRealTimeLogManager = std::move(sender); }
    void setDMDelayedLogManager(std::unique_ptr<DMLogSender> sender) { m_dmDelayedLogManager = std::move(sender); }

    // Gives a statistics request its own user agent: the application name in
    // the client's default user agent replaced by the statistics product token.
    static void changeNimbUserAgent(NimbHTTPRequest& request);
    // The user agent changeNimbUserAgent sets.
    static QString statisticsUserAgent();

    // The play id: with renew, or when none exists yet, a new one (the
    // current time in milliseconds since 1970); otherwise the current one.
    static qint64 lastPlayingIDRenew(bool renew);
    static qint64 lastPlayingID() { return lastPlayingIDRenew(false); }
    static void renewLastPlayingID() { lastPlayingIDRenew(true); }
    // Forgets the play id, as a new process starts without one (tests).
    static void resetLastPlayingID();

    // The launch time in whole milliseconds since 1970.
    static qint64 appStartID();
    // 1 when launched by a remote notification, otherwise 0.
    static int appEntryID();
    // 1 "超清", 2 "高清", 4 "流畅", 8 "原画", else the empty text.
    static QString getVideoDefinationDesc(int definition);
    void sendDebugLog() {}

private:
    LogCenter();
    ~LogCenter();

    platform::GuardedPtr<LogCenterDelegate> m_delegate;
    std::unique_ptr<DMLogSender> m_dmManager;
    std::unique_ptr<DMLogSender> m_dmRealTimeLogManager;
    std::unique_ptr<DMLogSender> m_dmDelayedLogManager;
};
