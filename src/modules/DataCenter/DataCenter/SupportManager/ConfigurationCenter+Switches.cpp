// Server switches, the start-up answers, the life-cycle rules (pending
// start-up requests, client reload) and cellular traffic.
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"

#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/Utility/Classes/Reachability.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"

#include <QDir>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

// A pause longer than this asks the client to reload.
constexpr double kReloadAfterSeconds = 7200.0;

// The value at "group.key" when the group is a dictionary holding the key.
std::optional<QVariant> groupValue(const QVariantMap& dict, const char* group, const char* key)
{
    // A missing group gives an invalid QVariant, which is no dictionary, so a missing group, a
    // group of another type and a missing key all end as nullopt. The callers then leave the
    // setting as it was. The value itself is not checked and may have any type.
    const QVariant parent = dict.value(QString::fromUtf8(group));
    if (!isDictionary(parent) || !parent.toMap().contains(QString::fromUtf8(key)))
        return std::nullopt;
    return parent.toMap().value(QString::fromUtf8(key));
}

// The value at "group.key" only when it is a number.
std::optional<QVariant> groupNumber(const QVariantMap& dict, const char* group, const char* key)
{
    // For switches where a text or a null must not change the current setting.
    const auto value = groupValue(dict, group, key);
    if (!value || !isNumber(*value))
        return std::nullopt;
    return value;
}

// The value at "group.key" when it is a number or a text.
std::optional<QVariant> groupNumberOrText(const QVariantMap& dict, const char* group, const char* key)
{
    // For values that the server may send as 60 or as "60"; integerValue() is then applied to
    // either form.
    const auto value = groupValue(dict, group, key);
    if (!value || !(isNumber(*value) || isString(*value)))
        return std::nullopt;
    return value;
}

std::optional<QString> groupText(const QVariantMap& dict, const char* group, const char* key)
{
    // A number is not turned into a text here: an address sent as 5 is ignored.
    const auto value = groupValue(dict, group, key);
    if (!value || !isString(*value))
        return std::nullopt;
    return value->toString();
}

double referenceDateNow()
{
    // Seconds counted from the class's reference date instead of the scheduler's own start.
    // didResignActive() stores this value and didBecomeActive() subtracts it, so both must use
    // this clock or the pause length is off by the whole offset.
    return platform::Scheduler::shared().now() - ConfigurationCenter::kReferenceDateOffset;
}

void postNotification(const char* name, const QVariantMap& userInfo = {})
{
    // Posts without a sender, so observers registered for a specific object should not rely on
    // one.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(name), nullptr, userInfo);
}

} // namespace

// ------------------------------------------------------------ defaults at load

void ConfigurationCenter::loadSwitchDefaults()
{
    // The defaults come first, so a switch that the cached answer below does not mention still has
    // a value. Several of these setters, such as setUploadTimeInterval() and
    // setInitAdvertPlayTimeLimit(), also write the user's settings file, so a value stored there
    // by an earlier run is replaced by the default at this point.
    setIsLoadAdvert(true);
    setLimitVideoPlayMode(0);
    startReachabilityNotifier();
    setPlayVideoOn3G(true);
    setIsDeubgUserGuidance(false);
    setSeverAutoUploadControl(false);
    // Cellular downloads start each run as not allowed, with the alert due again.
    reset3GDownloadControl();
    updateSimCardInfo();
    setIsShowBannerAdvert(true);
    setIsShowVideoAdvert(true);
    setIsShowInitPicAdvert(true);
    setInitAdvertPlayTimeLimit(3);
    setIsShowPauseAdvert(true);
    setIsShowVideoAndPausAdvertVia3G(false);
    setCarrierCooperationSHUnicomMasterSwitch(true);
    setCacheDurationMinute(1440);
    setIsCMUBusinessChanged(false);
    setCarrierCooperationCNUnicomMasterSwitch(true);
    setPlayURLsExpiringTimeInterval(18000);
    setUploadTimeInterval(60);
    setShowRurodAvuvu(false);
    setShowThemes(false);

    // The last answer kept on disk overrides the defaults above, so this has to stay at the end.
    // It is passed with `false` because the data has just been read from that file, and the report
    // of changes is not needed here.
    const auto cached = restoreRootControlDataFromFile();
    if (cached && !cached->isEmpty())
        storeNewRootControlResult(*cached, false);
}

// ------------------------------------------------------------ switch answers

QVariantMap ConfigurationCenter::storeNewRootControlResult(const QVariantMap& result, bool store2File)
{
    // Works on a copy, since the version for the file differs from the answer in one entry. The
    // caller's map stays unchanged.
    QVariantMap dict = result;
    QVariantMap report;

    if (const auto mode = groupValue(dict, "videoPlayModes", "limitPlayMode")) {
        const qint64 value = integerValue(*mode);
        // The modes 0, 1 and 2 are kept and everything else becomes 3: 2 stays 2, while 7 and -1
        // both give 3. The range is tested on the 64-bit value, before the cast could wrap a large
        // number into the valid range.
        setLimitVideoPlayMode(value < 0 || value > 2 ? 3 : static_cast<int>(value));
    }
    if (const auto value = groupValue(dict, "advertises", "advertises"))
        setIsLoadAdvert(boolValue(*value));
    if (const auto value = groupValue(dict, "inAppHttpserver", "playViaLocalserver")) {
        // The running app takes the server's answer; just the copy that goes to the file is
        // changed below.
        setShouldLoadVideoByLocalServer(boolValue(*value, false));
        // The cached answer never turns the local server on at the next launch.
        QVariantMap group = dict.value(u"inAppHttpserver"_s).toMap();
        group.insert(u"playViaLocalserver"_s, false);
        // toMap() returned a copy of the group, so the changed group has to be put back into
        // `dict` or the file would keep the old value.
        dict.insert(u"inAppHttpserver"_s, group);
    }

    // A value that is not a number leaves the switch as it was. The switches read through
    // groupValue() accept other types and leave the conversion to boolValue().
    if (const auto value = groupNumber(dict, "bannerAdvertises", "openbannerAds"))
        setIsShowBannerAdvert(boolValue(*value));
    if (const auto value = groupValue(dict, "frontAdvertises", "openfrontAds"))
        setIsShowVideoAdvert(boolValue(*value));
    // A value that is neither number nor text gives 5, whereas a missing key changes nothing. A
    // text goes through integerValue() like a number.
    if (const auto value = groupValue(dict, "frontAdvertises", "frontAdsovertime"))
        setMaxLoadOadAdvertTime(isNumber(*value) || isString(*value) ? static_cast<int>(integerValue(*value)) : 5);
    if (const auto value = groupValue(dict, "startPicAdvertises", "openstartPicAds"))
        setIsShowInitPicAdvert(boolValue(*value));
    if (const auto value = groupValue(dict, "startPicAdvertises", "startPicAdsTime"))
        setInitAdvertPlayTimeLimit(static_cast<int>(integerValue(*value)));
    if (const auto value = groupNumber(dict, "stopAdvertises", "openstopAds"))
        setIsShowPauseAdvert(boolValue(*value));
    if (const auto value = groupNumber(dict, "advertise3gs", "advertise3g"))
        setIsShowVideoAndPausAdvertVia3G(boolValue(*value));
    if (const auto value = groupNumber(dict, "freeFlows", "freeMasterFlow"))
        setCarrierCooperationSHUnicomMasterSwitch(boolValue(*value));
    if (const auto value = groupNumberOrText(dict, "CUfreeFlowsAll", "bufferLengthCtrl"))
        setCacheDurationMinute(static_cast<int>(integerValue(*value)));
    // Any number other than 0 counts as changed, so 2 has the same effect as 1.
    if (const auto value = groupNumberOrText(dict, "CUfreeFlowsAll", "businessTips"))
        setIsCMUBusinessChanged(integerValue(*value) != 0);
    if (const auto value = groupNumber(dict, "CUfreeFlowsAll", "CUfreeMasterFlowAll"))
        setCarrierCooperationCNUnicomMasterSwitch(boolValue(*value));

    // Posted after the carrier switches are set, so that an observer that reads them sees the new
    // values. It goes out on each call, also when the answer held no carrier entries and when the
    // cached answer is loaded.
    postNotification(kNotificationGotCarrierCooperationSwitch);

    if (const auto value = groupNumber(dict, "doorChains", "doorChain"))
        setPlayURLsExpiringTimeInterval(static_cast<double>(integerValue(*value)));
    if (const auto value = groupNumber(dict, "uploadDatas", "uploadDataTime"))
        setUploadTimeInterval(static_cast<double>(integerValue(*value)));

    // From here on the changes are also collected in the report. Each comparison must come before
    // its setter, which would otherwise make old and new equal and leave the report empty.
    if (const auto value = groupNumber(dict, "specialTopic", "topicCtrl")) {
        const bool flag = boolValue(*value);
        // Only a real change is reported: with the switch off, an answer of 1 adds showThemes = 1,
        // and the same answer a second time adds nothing.
        if (flag != showThemes())
            report.insert(u"showThemes"_s, flag ? 1 : 0);
        setShowThemes(flag);
    }
    if (const auto value = groupNumber(dict, "vocRockCtrl", "vocRock")) {
        const bool flag = boolValue(*value);
        // Compares with the field rather than with showRurodAvuvu(). In debug mode that getter
        // returns true and stores true in the field, which would distort the comparison.
        if (flag != get(m_showRurodAvuvu))
            report.insert(u"showRurodAvuvu"_s, flag ? 1 : 0);
        setShowRurodAvuvu(flag);
    }
    const bool tablet = isTablet();
    // The answer carries separate addresses for tablet and phone; just the one for this device is
    // read. A missing or non-text address keeps the earlier one and adds nothing to the report.
    if (const auto url = groupText(dict, "vocRockCtrl", tablet ? "iconURLforPad" : "iconURLforiphone")) {
        if (*url != rurodAvuvuIconUrl())
            report.insert(u"rurodAvuvuIconUrl"_s, *url);
        setRurodAvuvuIconUrl(*url);
    }
    if (const auto url = groupText(dict, "vocRockCtrl", tablet ? "listUrlCtrlforPad" : "listUrlCtrlforPhone")) {
        if (*url != rurodAvuvuFeatureListWebUrl())
            report.insert(u"rurodAvuvuFeatureListWebUrl"_s, *url);
        setRurodAvuvuFeatureListWebUrl(*url);
    }

    storeGlobalGlobalSearchControlData(dict);

    // Stores `dict`, not `result`, so the file holds the local server entry as off. An answer that
    // lacks a group replaces the file too: the cache is the latest answer, not a merge of several.
    if (store2File)
        storeRootControlDataToFile(dict);
    return report;
}

void ConfigurationCenter::storeGlobalGlobalSearchControlData(const QVariantMap& result)
{
    const QVariant group = result.value(u"globalSoCtrl"_s);
    // Without this group the search settings of an earlier answer stay in force.
    if (!isDictionary(group))
        return;
    const QVariantMap control = group.toMap();
    if (control.contains(u"all"_s))
        setGlobalSearchScope(static_cast<int>(integerValue(control.value(u"all"_s))));
    // An absent or empty filter does not clear the current one, so the server cannot remove a
    // filter by sending an empty text.
    const QString filter = descriptionText(control.value(u"ds"_s));
    if (!filter.isEmpty())
        setGlobalSearchFilter(filter);
    if (control.contains(u"ugc"_s))
        setGlobalSearchIncludingUgc(boolValue(control.value(u"ugc"_s)));
}

QString ConfigurationCenter::rootControlDataCachePath()
{
    return QDir(AppInfoAdditions::userInfoPath()).filePath(u"root-control-data-cache.plist"_s);
}

bool ConfigurationCenter::storeRootControlDataToFile(const QVariantMap& dict)
{
    // An empty answer is not written, so the last useful one stays on disk for the next launch.
    // The result is false although no write was tried.
    if (dict.isEmpty())
        return false;
    return platform::plist::writeFile(rootControlDataCachePath(), dict, platform::plist::Format::Xml);
}

std::optional<QVariantMap> ConfigurationCenter::restoreRootControlDataFromFile()
{
    const auto value = platform::plist::readFile(rootControlDataCachePath());
    // A missing or unreadable file and one whose root is not a dictionary are treated alike;
    // loadSwitchDefaults() then keeps its defaults.
    if (!value || !isDictionary(*value))
        return std::nullopt;
    return value->toMap();
}

void ConfigurationCenter::storeRootControlResult(const QVariantMap& result)
{
    // The presence of the key decides, not its value.
    if (result.contains(u"playModeForLimitVideo"_s))
        setLimitVideoPlayMode(1);
    if (result.contains(u"videoControl"_s)) {
        // One bit for each kind of device: bit 0 for tablets, bit 1 for phones. A value of 1
        // enables sharing on tablets alone, 2 on phones alone, 3 on both and 0 on neither.
        const qint64 mask = isTablet() ? 1 : 2;
        setShareEnable((integerValue(result.value(u"videoControl"_s)) & mask) != 0);
    }
}

// ------------------------------------------------------------ start-up answers

void ConfigurationCenter::storeIPAnd3GInfo(const QVariantMap& result, bool failed)
{
    setIsLimitedIP(boolValue(result.value(u"iplimit"_s)));
    // Without this key the earlier answer about cellular playback stays.
    if (result.contains(u"thirdg"_s))
        setPlayVideoOn3G(boolValue(result.value(u"thirdg"_s)));
    // A failed request is marked as pending, so sendPendingStartupRequests() repeats it when the
    // network changes or the app becomes active. A successful one clears the mark.
    setShouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable(failed);
}

void ConfigurationCenter::storeUpdateInfo(const QVariantMap& result, bool failed)
{
    // An answer that cannot be read says nothing: what an earlier one said stays.
    setShouldRequestUpdateInfoWhenNetworkBecomeAvaliable(failed);
    if (failed)
        return;
    // Lets other code tell "the server has answered" from fields that still hold their initial
    // values. It is set for an answer that was read, whether or not it offers an update.
    setHasUpdateAnswer(true);
    setUpdateState(static_cast<int>(integerValue(result.value(u"upgrade"_s))));
    setUpdateTip(descriptionText(result.value(u"updatetip"_s)));
    setUpdateUrl(descriptionText(result.value(u"updateurl"_s)));
    setLatestVersion(descriptionText(result.value(u"latestver"_s)));
}

void ConfigurationCenter::storeStartupInfo(const QVariantMap&, bool failed)
{
    // The answer's content is not used; just the success of the request matters, for the pending
    // mark.
    setShouldSendStartupInfoWhenNetworkBecomeAvaliable(failed);
}

// ------------------------------------------------------------ life cycle

void ConfigurationCenter::registerApplicationNotifications()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Registers a member function without parameters for a notification. The closures hold `this`,
    // so the tokens in m_applicationObservers have to be released before the object goes. A second
    // call of this method would register a second set and run the handlers twice.
    auto observe = [&](const QString& name, void (ConfigurationCenter::*handler)()) {
        m_applicationObservers.push_back(
            centre.addObserver(name, nullptr, [this, handler](const platform::Notification&) { (this->*handler)(); }));
    };
    observe(platform::UIApplicationDidFinishLaunchingNotification, &ConfigurationCenter::didFinishLaunching);
    observe(platform::UIApplicationDidBecomeActiveNotification, &ConfigurationCenter::didBecomeActive);
    observe(platform::UIApplicationDidEnterBackgroundNotification, &ConfigurationCenter::didEnterBackground);
    observe(platform::UIApplicationWillEnterForegroundNotification, &ConfigurationCenter::willEnterForeground);
    observe(platform::UIApplicationWillResignActiveNotification, &ConfigurationCenter::didResignActive);
    observe(QString::fromUtf8(platform::kNetworkReachabilityChangedNotification), &ConfigurationCenter::networkStateDidChange);
    // The three start-up answers share one handler, which needs to know which of them arrived. The
    // name is captured as a pointer, so these have to be constants that live as long as the
    // observers.
    for (const char* name : {kNotificationGotIPAnd3GResult, kNotificationGotUpdateResult, kNotificationSentStartupResult})
        m_applicationObservers.push_back(centre.addObserver(
            QString::fromUtf8(name), nullptr,
            [this, name](const platform::Notification& note) { startupRequestEnded(name, note); }));
}

void ConfigurationCenter::startupRequestEnded(const char* notification, const platform::Notification& note)
{
    // A notification without a response item tells nothing about the request and is ignored.
    const ResponseItemPtr response = responseItemFromUserInfo(note.userInfo);
    if (!response)
        return;
    // Copied into a std::string for the retry closure: the copy stays valid if the closure runs
    // later, and == then compares the text and not the pointers.
    const std::string which(notification);
    // The notification name serves as the key, which keeps the three requests apart. The closure
    // repeats exactly the request that belongs to this notification.
    NimbServiceRecovery::shared().settle(m_startupGuard.ref(), QString::fromUtf8(notification), isUnanswered(response.get()), [which] {
        auto& dc = DataCenter::sharedCenter();
        if (which == kNotificationGotIPAnd3GResult)
            StartupExtend::requestIPAnd3GInfo(dc);
        else if (which == kNotificationGotUpdateResult)
            StartupExtend::requestUpdateInfo(dc);
        else
            StartupExtend::sendStartupInfo(dc);
    });
}

void ConfigurationCenter::didFinishLaunching()
{
    // With a network the three requests go out at once. Without one they are only marked, and the
    // first network change or activation that finds a network sends them.
    if (currentReachabilityStatus() != platform::NotReachable) {
        auto& dc = DataCenter::sharedCenter();
        StartupExtend::requestIPAnd3GInfo(dc);
        StartupExtend::requestUpdateInfo(dc);
        StartupExtend::sendStartupInfo(dc);
        return;
    }
    setShouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable(true);
    setShouldRequestUpdateInfoWhenNetworkBecomeAvaliable(true);
    setShouldSendStartupInfoWhenNetworkBecomeAvaliable(true);
}

void ConfigurationCenter::sendPendingStartupRequests()
{
    // Leaves the marks set while there is no network, so that nothing is lost until the next
    // attempt.
    if (currentReachabilityStatus() == platform::NotReachable)
        return;
    auto& dc = DataCenter::sharedCenter();
    if (shouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable()) {
        // The mark is cleared before the request starts. If the request fails at once, the handler
        // for its answer can set the mark again; cleared afterwards, that failure would be
        // forgotten. It also keeps a network change and an activation close together from sending
        // the request twice.
        setShouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable(false);
        StartupExtend::requestIPAnd3GInfo(dc);
    }
    if (shouldRequestUpdateInfoWhenNetworkBecomeAvaliable()) {
        setShouldRequestUpdateInfoWhenNetworkBecomeAvaliable(false);
        StartupExtend::requestUpdateInfo(dc);
    }
    if (shouldSendStartupInfoWhenNetworkBecomeAvaliable()) {
        setShouldSendStartupInfoWhenNetworkBecomeAvaliable(false);
        StartupExtend::sendStartupInfo(dc);
    }
}

void ConfigurationCenter::networkStateDidChange()
{
    // Runs for each change, also for the loss of the network. The permission for cellular
    // downloads does not outlive the connection it was given on, so the user is asked again after
    // a change.
    updateSimCardInfo();
    reset3GDownloadControl();
    sendPendingStartupRequests();
}

void ConfigurationCenter::didBecomeActive()
{
    // Without a network neither the pending requests nor the reload make sense, so the reload is
    // not posted for this activation.
    if (currentReachabilityStatus() == platform::NotReachable)
        return;
    sendPendingStartupRequests();
    // The limit itself does not count: after a pause of exactly 7200 seconds nothing happens,
    // after 7201 the reload is posted. The start of the pause comes from didResignActive().
    if (referenceDateNow() - timeIntervalSinceLastResignActive() > kReloadAfterSeconds)
        postNotification(kNotificationClientShouldReload);
}

void ConfigurationCenter::didResignActive()
{
    // Taken on resigning and not on entering the background, so the pause also covers an
    // interruption during which the app stays visible.
    setTimeIntervalSinceLastResignActive(referenceDateNow());
}

void ConfigurationCenter::didEnterBackground()
{
    // In the Inactive state the permission is kept; in any other state it is withdrawn and the
    // alert becomes due again.
    if (platform::ui::Application::shared().applicationState() != platform::ui::ApplicationState::Inactive)
        reset3GDownloadControl();
}

// ------------------------------------------------------------ cellular traffic

void ConfigurationCenter::reset3GDownloadControl()
{
    // The two values belong together: downloads not allowed and the alert due. Setting just one
    // would either block without asking or ask without blocking.
    setIsAllow3GDownload(false);
    setNeedsShow3GDownloadAlert(true);
}

HugeFlowAlertStyle ConfigurationCenter::getHugeFlowActionAlertStyle()
{
    // The order of the tests matters. Off cellular the user's choices play no part. With "allowed"
    // and "do not ask" the action proceeds. Any other combination needs an answer, and the last
    // test avoids a second alert. With the stored defaults, allowed and ask both true, the result
    // is AskNow.
    if (currentReachabilityStatus() != platform::ReachableViaWWAN)
        return HugeFlowAlertStyle::NotCellular;
    if (shouldAllowHugeFlowActionVia3G() && !shouldShowHugeFlowActionAlert())
        return HugeFlowAlertStyle::GoAhead;
    return isShowing3GAlert() ? HugeFlowAlertStyle::AlertShowing : HugeFlowAlertStyle::AskNow;
}

bool ConfigurationCenter::shouldProcessHugeFlowActionWhenWiFiTo3G()
{
    // The same test as for GoAhead above, without a look at the current network, because the
    // caller is already handling the change to cellular.
    return shouldAllowHugeFlowActionVia3G() && !shouldShowHugeFlowActionAlert();
}

bool ConfigurationCenter::hasHugeFlowActionAlert() const
{
    return get(m_hasHugeFlowActionAlert);
}

void ConfigurationCenter::setAlertPresenter(AlertPresenter* presenter)
{
    // Stores the pointer alone. showHugeAction3GAlertWithCallBack() reads it once and uses it
    // until the alert is shown, so the presenter has to live that long.
    std::lock_guard guard(m_fieldsLock);
    m_alertPresenter = presenter;
}

void ConfigurationCenter::showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback)
{
    AlertPresenter* presenter = get(m_alertPresenter);
    {
        std::lock_guard guard(m_fieldsLock);
        // Test and set happen under one lock, so of two threads arriving together one shows the
        // alert. The other returns at once and its callback is not called. The flag is not set
        // without a presenter, as no button press would ever clear it.
        if (m_hasHugeFlowActionAlert)
            return;
        if (presenter)
            m_hasHugeFlowActionAlert = true;
    }
    if (!presenter) {
        // Nobody can ask the user: no traffic without consent.
        if (callback)
            callback(false);
        return;
    }
    // The order fixes the meaning of the index in `pressed`: 0 continues and does not ask again, 1
    // continues and asks next time, 2 cancels.
    const QStringList buttons{u"继续，不再询问"_s, u"继续，下次询问我"_s, u"取消"_s};
    // Captures the callback by value, because the user may press a button after this method has
    // returned.
    auto pressed = [this, callback](int index) {
        if (index == 0 || index == 1) {
            setShouldAllowHugeFlowActionVia3G(true);
            // Index 0 stores "do not show", index 1 stores "show". Cancelling stores neither
            // setting, so the next action asks again.
            setShouldShowHugeFlowActionAlert(index == 1);
        }
        {
            // Both flags are cleared before the callback runs, and the lock is released by then.
            // The callback may therefore start another alert without being turned away or waiting
            // for the lock.
            std::lock_guard guard(m_fieldsLock);
            m_hasHugeFlowActionAlert = false;
            m_isShowing3GAlert = false;
        }
        if (callback)
            callback(index == 0 || index == 1);
    };
    // Set before the alert appears, since a quick answer could otherwise clear the flag first and
    // leave it set for good.
    setIsShowing3GAlert(true);
    // The references captured here stay valid because the call waits for the block. The answer
    // itself may come later, through `pressed`.
    platform::mainthread::sync([&] {
        presenter->showAlert(u"流量提醒"_s, u"您正在使用3G/2G网络播放/缓存/上传视频，继续使用将会产生流量费用，是否继续？"_s,
                             buttons, pressed);
    });
}
