#include "modules/LogCenter/LogCenter.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/DataCenter/DataCenter/DataCenter+CustomExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/LogCenter/LogItem/LogItem.h"
#include "modules/LogCenter/LogItem/StoredFields.h"
#include "modules/LogCenter/LogUrlGenerator.h"
#include "modules/LogCenter/Senders/DMLogManager.h"
#include "modules/LogCenter/Senders/DMRealTimeLogManager.h"
#include "modules/LogCenter/UsageReporter.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Services.h"

#include <atomic>

namespace {
// The play id of the process; 0 until the first renewal.
std::atomic<qint64> g_lastPlayingID{0};
} // namespace

LogCenter::LogCenter()
{
    auto& notifications = platform::NotificationCenter::defaultCenter();
    using namespace platform;
    const std::pair<QString, void (LogCenter::*)()> handlers[] = {
        {UIApplicationDidEnterBackgroundNotification, &LogCenter::appDidEnterBackground},
        {UIApplicationWillTerminateNotification, &LogCenter::appDidEnterBackground},
        {UIApplicationWillEnterForegroundNotification, &LogCenter::appWillEnterForeGround},
        {UIApplicationDidFinishLaunchingNotification, &LogCenter::appDidFinishLanching},
    };
    for (const auto& entry : handlers) {
        const auto handler = entry.second; // a structured binding cannot be captured before clang 16
        m_observers.push_back(notifications.addObserver(
            entry.first, nullptr, [this, handler](const platform::Notification&) { (this->*handler)(); }));
    }
    m_logQueue = std::make_shared<NimbNetworkQueue>();
    m_logQueue->setMaxConcurrentOperationCount(1);
    m_logQueue->go();
    m_dmManager = std::make_unique<DMLogManager>();
    m_dmRealTimeLogManager = std::make_unique<DMRealTimeLogManager>();
}

LogCenter::~LogCenter()
{
    m_observers.clear();
    DataCenter::sharedCenter().cancelDataRequest(&m_requestOwner);
    m_logQueue->cancelAllOperations();
    if (m_dmRealTimeLogManager)
        m_dmRealTimeLogManager->stopTracker();
    if (m_dmDelayedLogManager)
        m_dmDelayedLogManager->stopTracker();
    if (m_dmManager)
        m_dmManager->stopTracker();
}

QString LogCenter::delegatePassport() const
{
    auto* delegate = m_delegate.get();
    return delegate ? delegate->getPassport() : QStringLiteral("");
}

void LogCenter::sendLogItem(const std::shared_ptr<LogItem>& item)
{
    if (!item)
        return;
    const auto mode = unsigned(item->sendingMode);
    if ((mode & LogItem::kSendRealTime) && m_dmRealTimeLogManager)
        m_dmRealTimeLogManager->sendDMLog(item);
    else if ((mode & LogItem::kSendDelayed) && m_dmDelayedLogManager)
        m_dmDelayedLogManager->sendDMLog(item);
    else if (mode >= LogItem::kSendStoredFloor && m_dmManager)
        m_dmManager->sendDMLog(item);
    else
        DebugCenterLogCenter::addToCounter(QStringLiteral("logCenterDiscarded"));
}

void LogCenter::rerouteUndeliveredRealTimeLog(const std::shared_ptr<LogItem>& item)
{
    if (!item)
        return;
    item->sendingMode &= ~LogItem::kSendRealTime;
    sendLogItem(item);
}

void LogCenter::startTrack()
{
    if (recordStatisticsOn())
        startDMTrack();
}

void LogCenter::stopTrack()
{
    if (recordStatisticsOn())
        stopDMTrack();
}

void LogCenter::startDMTrack()
{
    for (auto* sender : {m_dmManager.get(), m_dmDelayedLogManager.get(), m_dmRealTimeLogManager.get()})
        if (sender)
            sender->startTracker();
}

void LogCenter::stopDMTrack()
{
    for (auto* sender : {m_dmRealTimeLogManager.get(), m_dmDelayedLogManager.get(), m_dmManager.get()})
        if (sender)
            sender->stopTracker();
}

QString LogCenter::statisticsUserAgent()
{
    const QString agent = NimbHTTPRequest::defaultUserAgentString();
    const QString version = ConfigurationCenter::sharedCenter().appVersion();
    const qsizetype at = version.isEmpty() ? -1 : agent.indexOf(version);
    if (at < 0)
        return agent;
    const QString prefix = agent.left(at);
    const bool pad = platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
    const QString token = pad ? QStringLiteral("qumaTabletClient ") : QStringLiteral("zUzazaZeriv ");
    if (prefix.isEmpty())
        return agent; // nothing to replace
    QString changed = agent;
    return changed.replace(prefix, token);
}

void LogCenter::changeNimbUserAgent(NimbHTTPRequest& request)
{
    request.setUserAgent(statisticsUserAgent());
}

qint64 LogCenter::lastPlayingIDRenew(bool renew)
{
    if (!renew) {
        const qint64 current = g_lastPlayingID.load();
        if (current != 0)
            return current;
    }
    const qint64 created = StoredFields::nowMillisecondsSince1970();
    g_lastPlayingID.store(created);
    return created;
}

void LogCenter::resetLastPlayingID()
{
    g_lastPlayingID.store(0);
}

qint64 LogCenter::appStartID()
{
    return NSMillisecondsFromTimeInterval(ConfigurationCenter::applicationLaunchTimestampSince1970());
}

int LogCenter::appEntryID()
{
    return ConfigurationCenter::sharedCenter().applicationWakeUpMode() == 2 ? 1 : 0;
}

QString LogCenter::getVideoDefinationDesc(int definition)
{
    switch (definition) {
    case 1: return QStringLiteral("超清");
    case 2: return QStringLiteral("高清");
    case 4: return QStringLiteral("流畅");
    case 8: return QStringLiteral("原画");
    default: return QStringLiteral("");
    }
}

void LogCenter::sendStatisticUrl(const QString& address, bool statisticsAgent)
{
    if (address.isEmpty())
        return;
    auto request = NimbHTTPRequest::requestWithURL(QUrl(address));
    if (statisticsAgent)
        changeNimbUserAgent(*request);
    m_logQueue->addOperation(request);
}

// ---------------------------------------------------------------- life cycle

void LogCenter::appDidFinishLanching()
{
    startThirdPartService();
    startUpdatingStatistic();
    UsageReporter::reportLaunch(UsageReporter::applicationKey());
    m_lastEnterForegroundDate = DateAdditions::timeIntervalSince1970();
}

void LogCenter::appDidEnterBackground()
{
    LogCenterInitExtend::loggingAppEnterBackground();
    if (m_lastEnterForegroundDate)
        LogCenterInitExtend::loggingAppForegroundDuration(DateAdditions::timeIntervalSince1970()
                                                          - *m_lastEnterForegroundDate);
    stopWebStatics();
    stopTrack();
}

void LogCenter::appWillEnterForeGround()
{
    startTrack();
    startWebStatics();
    m_lastEnterForegroundDate = DateAdditions::timeIntervalSince1970();
    LogCenterInitExtend::loggingAppEnterForeground();
}

void LogCenter::startThirdPartService()
{
    // The web-page statistics start nothing, so no worker thread is needed.
    startWebStatics();
}

void LogCenter::startUpdatingStatistic()
{
    auto& config = ConfigurationCenter::sharedCenter();
    const QString previous = config.prevVersion();
    const QString current = config.appVersion();
    if (previous.isNull() || previous == current) {
        config.setPrevVersion(current);
        config.setPrevPartner(config.partnerID());
        return;
    }
    const QString address =
        LogUrlGenerator::getUpdatingStatisticUrl(current, config.partnerID(), previous, config.prevPartner());
    if (address.isEmpty())
        return;
    auto item = RequestItem::requestItemWithOwner(&m_requestOwner);
    item->loadImdiately = false;
    item->needsResponse = true;
    item->useDelegate = true;
    item->delegateTarget = &m_requestOwner;
    item->succeedMethod = [this](const ResponseItemPtr& response) { requestUpdatingStatisticFinished(response); };
    item->finalUrl = address;
    CustomExtend::requestWithRequestItem(item);
}

void LogCenter::requestUpdatingStatisticFinished(const std::shared_ptr<ResponseItem>&)
{
    auto& config = ConfigurationCenter::sharedCenter();
    config.setPrevVersion(config.appVersion());
    config.setPrevPartner(config.partnerID());
}

// ---------------------------------------------------------------- web-page statistics

void LogCenter::requestRandomUrlFinished(const QString& answer)
{
    const auto parsed = JSON::JSONDictionary(answer);
    if (!parsed || !parsed->contains(QStringLiteral("url")))
        return;
    const QUrl url(Shortcuts::stringOrEmptyStringForKey(*parsed, QStringLiteral("url")));
    if (platform::mainthread::isMain())
        loadWebViewOnMainThreadWithURLRequest(url);
    else
        platform::mainthread::async([url] { LogCenter::sharedCenter().loadWebViewOnMainThreadWithURLRequest(url); });
}

void LogCenter::requestRandomUrlFailed()
{
    if (m_randomWebView) {
        m_randomWebView->stopLoading();
        m_randomWebView.reset();
    }
}

void LogCenter::loadWebViewOnMainThreadWithURLRequest(const QUrl& url)
{
    if (!m_randomWebView) {
        const auto maker = platform::Services::root().installed<StatisticsWebViewMaker>();
        m_randomWebView = maker ? maker->makeStatisticsWebView() : nullptr;
        if (!m_randomWebView)
            return;
    }
    m_randomWebView->loadRequest(url, 15.0);
}

void LogCenter::webViewDidFinishLoad()
{
    m_reloadTimer.start(60.0, [this] { invalidateWebViewStatics(); }, false);
}

void LogCenter::invalidateWebViewStatics()
{
    m_reloadTimer.invalidate();
    if (m_randomWebView) {
        m_randomWebView->stopLoading();
        m_randomWebView.reset();
    }
    if (!m_lastWebStaticsDate)
        m_lastWebStaticsDate = DateAdditions::timeIntervalSince1970();
}
