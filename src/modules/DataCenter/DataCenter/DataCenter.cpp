/*
 * Passes requests, cancellations and cache clearing on to the shared NetRequestManager and keeps a
 * log of failed answers itself. An answer is first tested for whether it may be recorded; then the
 * day's file is loaded if that has not happened yet, the answer is appended, the whole list is
 * written back and a notification is posted on the main thread. The list and its loaded flag are
 * guarded by one mutex, which must not be held while the notification goes out.
 */
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/Logging.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"

#include <QDir>

DataCenter::DataCenter()
{
    // The result is unused: the call obtains the configuration centre before any member of the
    // facade can run.
    ConfigurationCenter::sharedCenter();
}

int DataCenter::sendRequestWithRequestItem(const RequestItemPtr& item, const ValidateMethod& validateMethod,
                                           const ParseMethod& parseMethod)
{
    return NetRequestManager::sharedManager().sendRequestWithRequestItem(item, validateMethod, parseMethod);
}

void DataCenter::cancelDataRequest(const RequestOwner& owner)
{
    NetRequestManager::sharedManager().cancelDataRequest(owner);
}

void DataCenter::cancelDataRequestWithRequestID(int requestID)
{
    NetRequestManager::sharedManager().cancelDataRequestWithRequestID(requestID);
}

void DataCenter::clearCache()
{
    NetRequestManager::sharedManager().clearCache();
}

void DataCenter::clearCacheWithUrl(const QString& url)
{
    if (!url.isEmpty())
        NetRequestManager::sharedManager().clearNimbCacheWithUrl(url);
}

void DataCenter::clearCacheWithRequestItem(const RequestItemPtr& item)
{
    // The cache is addressed by finalUrl, so an item that has no address yet clears nothing.
    if (item)
        clearCacheWithUrl(item->finalUrl);
}

void DataCenter::clearCacheWithResponseItem(const ResponseItemPtr& response)
{
    if (response)
        clearCacheWithRequestItem(response->requestItem);
}

int DataCenter::getCurrentNetRequestCount() const
{
    return NetRequestManager::sharedManager().getCurrentNetRequestCount();
}

void DataCenter::setLogLevel(int level)
{
    // Zero leaves both levels as they are, so it cannot be used to turn the level down.
    if (level == 0)
        return;
    sharedCenter().m_logLevel.store(level);
    NetRequestManager::sharedManager().setLogLevel(level);
}

QString DataCenter::userAgentFromDefault(const QString& defaultAgent)
{
    // Swaps what stands before the version for the bundle name. With version 5.1 and bundle name
    // App, "Foo/5.1 (X)" has the version at index 4, the prefix is "Foo/" and the result is "App
    // 5.1 (X)". An agent that does not contain the version is returned unchanged.
    const QString version = ConfigurationCenter::sharedCenter().appVersion();
    const int at = version.isEmpty() ? -1 : int(defaultAgent.indexOf(version));
    if (at < 0)
        return defaultAgent;
    const QString name = platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("CFBundleName"));
    const QString prefix = defaultAgent.left(at);
    // An agent that starts with the version is handled apart, because replacing an empty prefix
    // would insert the name between all characters.
    if (prefix.isEmpty())
        return name + QLatin1Char(' ') + defaultAgent;
    QString agent = defaultAgent;
    return agent.replace(prefix, name + QLatin1Char(' '));
}

void DataCenter::changeNimbUserAgent(NimbHTTPRequest& request)
{
    request.setUserAgent(userAgentFromDefault(NimbHTTPRequest::defaultUserAgentString()));
}

bool DataCenter::isEmptyResponse(const QString& text)
{
    // The comparison is exact: a null text counts as empty, but a text of zero length or with
    // other spacing does not.
    static const QStringList empties{"{}", "[]", "{ }", "[ ]", "()", "( )"};
    return text.isNull() || empties.contains(text);
}

bool DataCenter::isErrorResponse(const QString& text)
{
    static const QStringList errors{"[null]", "{null}", "null", "(null)"};
    return errors.contains(text);
}

namespace {

// The user centre's addresses and answers carry tokens, password digests,
// signatures and account data: they are never recorded.
bool dataCenterIsUserCenterAddress(const QString& url)
{
    // The emptiness test is needed because every address starts with an empty text; without it, a
    // missing setting would keep all answers out of the log.
    const QString host = platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("UserCenterBase"));
    return !host.isEmpty() && url.startsWith(host);
}

} // namespace

bool DataCenter::shouldRecordResponseItem(const ResponseItemPtr& response) const
{
    // An answer without a request item can still be recorded, since only the address test needs
    // the item.
    return response && (response->returnCode == RequestReturnCodeDataInvalid || response->returnCode == -1)
        && ConfigurationCenter::sharedCenter().isDebug()
        && !(response->requestItem && dataCenterIsUserCenterAddress(response->requestItem->finalUrl));
}

void DataCenter::judgeToAddErrorResponseItem(const ResponseItemPtr& response)
{
    if (!shouldRecordResponseItem(response))
        return;
    {
        std::lock_guard guard(m_errorLogLock);
        // Without this load the save below would overwrite the entries that an earlier run wrote
        // to the same day's file.
        if (!m_errorLogLoaded) {
            // Loaded lazily on the first recorded answer.
            m_errorRequestArray = readErrorLogFile();
            m_errorLogLoaded = true;
        }
        // The date is set on the shared response object itself, so its other holders see it too.
        response->date = platform::Scheduler::shared().currentDate();
        m_errorRequestArray.append(response);
        saveErrorRequestArrayLocked();
    }
    // Posted after the lock is released. The call waits for the main thread, and an observer there
    // that asks for errorRequestArray takes the same non-recursive mutex, so holding it here would
    // deadlock.
    const QVariantMap userInfo{{QString::fromLatin1(kResponseItem), QVariant::fromValue(response)}};
    platform::mainthread::sync([response, userInfo] {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationGotErrorRequest),
                                                           response.get(), userInfo);
    });
}

QString DataCenter::errRequestFilePath() const
{
    // The day is taken in local time, so the file name changes at local midnight.
    const QString day = platform::Scheduler::shared().currentDate().toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    return AppInfoAdditions::offlineDataPath()
        + QStringLiteral("/%1/%2-%3").arg(QStringLiteral("errorRequest"), QStringLiteral("errorRequest.plist"), day);
}

QList<ResponseItemPtr> DataCenter::readErrorLogFile() const
{
    const auto loaded = platform::plist::readFile(errRequestFilePath());
    QList<ResponseItemPtr> entries;
    // A file that is missing or cannot be read gives an empty list, not an error.
    for (const QVariant& entry : loaded.value_or(QVariant()).toList())
        entries.append(ResponseItem::initFromDictionary(entry.toMap()));
    return entries;
}

void DataCenter::loadErrorRequestArray()
{
    const QList<ResponseItemPtr> entries = readErrorLogFile();
    std::lock_guard guard(m_errorLogLock);
    // The list in memory is replaced, not merged, so entries that were never saved are dropped.
    m_errorRequestArray = entries;
    m_errorLogLoaded = true;
}

void DataCenter::saveErrorRequestArray()
{
    std::lock_guard guard(m_errorLogLock);
    saveErrorRequestArrayLocked();
}

// The caller must hold m_errorLogLock; taking it here would block, as judgeToAddErrorResponseItem
// already holds it. The file is rewritten as a whole each time.
void DataCenter::saveErrorRequestArrayLocked()
{
    QDir().mkpath(AppInfoAdditions::offlineDataPath() + QStringLiteral("/errorRequest"));
    QVariantList list;
    for (const auto& entry : m_errorRequestArray)
        list.append(entry->toDictionary());
    // Failures of the error log are ignored.
    platform::plist::writeFileOrWarn(lcDataCenter(), errRequestFilePath(), list);
}

void DataCenter::clearAllErrorLog()
{
    std::lock_guard guard(m_errorLogLock);
    // Removes the folder with the files of all days, not just the current one.
    QDir(AppInfoAdditions::offlineDataPath() + QStringLiteral("/errorRequest")).removeRecursively();
    m_errorRequestArray.clear();
    // Makes the next recorded answer look at the disk again before it appends.
    m_errorLogLoaded = false;
}

QList<ResponseItemPtr> DataCenter::errorRequestArray() const
{
    std::lock_guard guard(m_errorLogLock);
    return m_errorRequestArray;
}

void DataCenter::setErrorRequestArray(const QList<ResponseItemPtr>& entries)
{
    std::lock_guard guard(m_errorLogLock);
    m_errorRequestArray = entries;
    // Without the flag, the next recorded answer would replace these entries with those of the
    // file.
    m_errorLogLoaded = true;
}

void DataCenterDebugLog(int level, const QString& text)
{
    if (level > NetRequestManager::sharedManager().logLevel())
        return;
    // Formatted as the log would show it, then discarded: the log writes nothing.
    (void)QStringLiteral("[DataCenter debugLog]: %1").arg(QString(text).replace(QLatin1Char('%'), QLatin1Char('/')));
}
