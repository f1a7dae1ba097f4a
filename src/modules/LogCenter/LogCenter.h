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
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class LogItem;
class NimbHTTPRequest;
class NimbNetworkQueue;
class ResponseItem;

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

// The hidden page of the web-page statistics, on no screen. The end of its
// load (finished or failed) goes to the Log center's webViewDidFinishLoad
// and webViewDidFailLoad.
class StatisticsWebView {
public:
    virtual ~StatisticsWebView() = default;
    // Loads the address, never from a cached copy; a load that takes longer
    // than `timeout` seconds ends as a failure.
    virtual void loadRequest(const QUrl& url, double timeout) = 0;
    virtual void stopLoading() = 0;
};

// Makes the hidden page. A slot of the services root read with installed():
// the client installs the web view's; with none, no page is made.
class StatisticsWebViewMaker {
public:
    virtual ~StatisticsWebViewMaker() = default;
    virtual std::unique_ptr<StatisticsWebView> makeStatisticsWebView() = 0;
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

    // The facade's own queue for statistics sent as plain addresses; one
    // request at a time.
    NimbNetworkQueue& logQueue() const { return *m_logQueue; }
    // Adds a GET of the address to logQueue; with the statistics user agent
    // when asked. Nothing for an empty address.
    void sendStatisticUrl(const QString& address, bool statisticsAgent = false);

    // ------------------------------------------------------------ life cycle
    // Handlers of the application's launch, background (and termination) and
    // foreground notifications.
    void appDidFinishLanching();
    void appDidEnterBackground();
    void appWillEnterForeGround();
    // Starts the web-page statistics (which start nothing).
    void startThirdPartService();
    // Sends the upgrade statistic once after a version change; the previous
    // version is stored once it is accepted (or at once when there was no
    // change).
    void startUpdatingStatistic();
    std::optional<double> lastEnterForegroundDate() const { return m_lastEnterForegroundDate; }

    // ------------------------------------------------------------ web-page statistics
    // A visit loads the page in a hidden page made by the installed
    // StatisticsWebViewMaker; without one, a visit loads nothing. Nothing
    // starts a visit: the start does nothing.
    void startWebStatics() {}
    void stopWebStatics() { invalidateWebViewStatics(); }
    void requestRandomUrlFinished(const QString& answer);
    void requestRandomUrlFailed();
    void loadWebViewOnMainThreadWithURLRequest(const QUrl& url);
    void webViewDidFinishLoad();
    void webViewDidFailLoad() { webViewDidFinishLoad(); }
    void invalidateWebViewStatics();
    StatisticsWebView* randomWebView() const { return m_randomWebView.get(); }
    std::optional<double> lastWebStaticsDate() const { return m_lastWebStaticsDate; }

private:
    LogCenter();
    ~LogCenter();

    void requestUpdatingStatisticFinished(const std::shared_ptr<ResponseItem>& response);

    platform::GuardedPtr<LogCenterDelegate> m_delegate;
    std::shared_ptr<NimbNetworkQueue> m_logQueue;
    std::vector<platform::ObserverToken> m_observers;
    std::optional<double> m_lastEnterForegroundDate;
    std::unique_ptr<StatisticsWebView> m_randomWebView;
    platform::RepeatingTimer m_reloadTimer;
    std::optional<double> m_lastWebStaticsDate;
    // Identifies the facade's Data center requests.
    QObject m_requestOwner;
    std::unique_ptr<DMLogSender> m_dmManager;
    std::unique_ptr<DMLogSender> m_dmRealTimeLogManager;
    std::unique_ptr<DMLogSender> m_dmDelayedLogManager;
};
