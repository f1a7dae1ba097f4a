/*
 * Turns events of the application's life into action records, many with nothing but an action ID.
 * Launch and foreground do more: they test the statistics switch themselves, ask the LogCenter
 * delegate for state, choose a sending mode and raise a debug counter. The playing-history events
 * pass Check::Skip; the others leave the check at its default.
 */
#include "modules/LogCenter/LogCenter+InitExtend.h"

#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/Logging/UserActionLogging.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"

using namespace UserActionLogging;
using Item = DMUserActionLogItem;

namespace LogCenterInitExtend {

void loggingAppFirstLanuchingAfterInstall()
{
    send(1001);
}

void loggingAppFinishLaunching(bool finished)
{
    // Leaving here also keeps the debug counter below from rising while statistics are off.
    if (!LogCenter::sharedCenter().recordStatisticsOn())
        return;
    send(1002, [&](Item& item) {
        // There may be no delegate, so it is tested before being asked for the passport.
        auto* delegate = LogCenter::sharedCenter().delegate();
        item.passport = delegate ? delegate->autoLoginPassport() : QStringLiteral("");
        setMemo(item, QStringLiteral("status"), finished ? 1 : 0);
        item.sendingMode = -1;
    });
    // The counter follows the same flag as the status entry: status 1 raises
    // actionStartup1LogGenerated, status 0 raises actionStartupLogGenerated.
    DebugCenterLogCenter::addToCounter(finished ? QStringLiteral("actionStartup1LogGenerated")
                                                : QStringLiteral("actionStartupLogGenerated"));
}

void loggingAppEnterBackground()
{
    send(2001);
}

void loggingAppEnterForeground()
{
    // As at launch, the counter must not rise while statistics are off.
    if (!LogCenter::sharedCenter().recordStatisticsOn())
        return;
    auto* delegate = LogCenter::sharedCenter().delegate();
    // Without a delegate the application counts as not playing, which gives 2002.
    send(delegate && delegate->isPlayingVideo() ? 2003 : 2002, [](Item& item) { item.sendingMode = -1; });
    DebugCenterLogCenter::addToCounter(QStringLiteral("actionWakeupLogGenerated"));
}

void loggingAppForegroundDuration(double seconds)
{
    // The cast drops the fraction: 59.9 seconds is recorded as "59".
    send(4001, [&](Item& item) { item.memo = QString::number(qint64(seconds)); });
}

void loggingAppShowLoadingViewWithUrl(const QString& url)
{
    // The address is URL-encoded before it enters the memo, unlike action_url in the home page
    // events, which goes in as given.
    send(1004, [&](Item& item) { setMemo(item, QStringLiteral("url"), URLEncoding::URLEncodedString(url)); });
}

void loggingAppPushCallBackWithVid(const QString&, const QString& pushID)
{
    send(2, [&](Item& item) { item.memo = pushID; });
}

void loggingAppUpdateTapUpdate()
{
    send(28001);
}

void loggingAppUpdateTapCancel()
{
    send(28002);
}

// Common form of the push events: two ids and one memo entry, whose key is push_id for pushed
// messages and app_status for local download notices.
static void push(unsigned actionID, const QString& aid, const QString& vid, const QString& memoKey, const QVariant& value)
{
    send(actionID, [&](Item& item) {
        item.aid = aid;
        item.vid = vid;
        setMemo(item, memoKey, value);
    });
}

void loggingPushViewPushContentWithAid(const QString& aid, const QString& vid, const QString& pushID)
{
    // A QVariant made from a null QString still counts as valid, so a null id is replaced by an
    // empty QVariant, the form that leaves push_id out of the memo.
    push(21008, aid, vid, QStringLiteral("push_id"), pushID.isNull() ? QVariant() : QVariant(pushID));
}

void loggingPushViewPushUpdateWithAid(const QString& aid, const QString& vid, const QString& pushID)
{
    push(21011, aid, vid, QStringLiteral("push_id"), pushID.isNull() ? QVariant() : QVariant(pushID));
}

void loggingLocalPushSendDownloadNotificationWithAid(const QString& aid, const QString& vid, bool inForeground)
{
    // The state is recorded as 1 in the foreground and 0 otherwise.
    push(21012, aid, vid, QStringLiteral("app_status"), inForeground ? 1 : 0);
}

void loggingLocalPushViewDownloadNotificationWithAid(const QString& aid, const QString& vid, bool inForeground)
{
    push(21013, aid, vid, QStringLiteral("app_status"), inForeground ? 1 : 0);
}

void loggingNavigateToHomePage()
{
    send(29001);
}

void loggingNavigateToChannelPage_iPhone()
{
    send(29002);
}

void loggingNavigateToLivePage()
{
    send(29003);
}

void loggingNavigateToDownloadPage_iPhone()
{
    send(29004);
}

void loggingNavigateToPersonalPage()
{
    send(29005);
}

} // namespace LogCenterInitExtend

namespace LogCenterPlayingHistory {

void loggingPlayingHistoryPopUpLastPlayWithAid(const QString& aid, const QString& vid)
{
    sendWithIds(32001, aid, vid, Check::Skip);
}

void loggingPlayingHistoryTapLastPlayWithAid(const QString& aid, const QString& vid)
{
    sendWithIds(32002, aid, vid, Check::Skip);
}

void loggingPlayingHistoryCloseLastPlayWithAid(const QString& aid, const QString& vid)
{
    sendWithIds(32003, aid, vid, Check::Skip);
}

void loggingPlayingHistoryTapVideoWithAid(const QString& aid, const QString& vid, int atIndex)
{
    send(
        32004,
        [&](Item& item) {
            item.aid = aid;
            item.vid = vid;
            // The position is passed as text, so index 3 goes in as "3"; the focus poster events
            // pass a number.
            setMemo(item, QStringLiteral("pos"), QString::number(atIndex));
        },
        Check::Skip);
}

void loggingPlayingHistoryTapHistoryButtonOnNavBar()
{
    send(32005, {}, Check::Skip);
}

} // namespace LogCenterPlayingHistory
