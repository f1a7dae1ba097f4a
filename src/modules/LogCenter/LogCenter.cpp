#include "modules/LogCenter/LogCenter.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/LogCenter/LogItem/LogItem.h"
#include "modules/LogCenter/LogItem/StoredFields.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/Device.h"

#include <atomic>

namespace {
// The play id of the process; 0 until the first renewal.
std::atomic<qint64> g_lastPlayingID{0};
} // namespace

LogCenter::LogCenter() = default;

LogCenter::~LogCenter()
{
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
