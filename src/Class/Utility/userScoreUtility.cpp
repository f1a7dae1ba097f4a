/*
 * Counts consecutive days of use and, when the run is long enough, asks for a rating.
 * checkUserScore() compares the stored date with today and either updates the stored count or
 * calls noticeUserScore(), which queues the alert on the main thread. The answer comes back
 * through alertViewClickedButtonAtIndex(), which restarts the count and sets the flag that
 * checkUserScore() tests first. A push activation clears m_bCanNoticeUserScore, and the next
 * prompt that falls due uses that up instead of showing.
 */
#include "Class/Utility/userScoreUtility.h"

#include "Class/Utility/UnavailablePages.h"
#include "Class/Utility/userDefaultUtility.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"

#include <QDateTime>

userScoreUtility::userScoreUtility()
{
    m_apnsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("APNsAppWillBeActive"), nullptr, [this](const platform::Notification&) { apnsAppWillBeActive(); });
}

userScoreUtility::~userScoreUtility() = default;

void userScoreUtility::apnsAppWillBeActive()
{
    m_bCanNoticeUserScore = false;
}

void userScoreUtility::checkUserScore()
{
    // Must come before the count is read: in a new version this call clears the flag and the day
    // count, so the run below starts afresh.
    if (userDefaultUtility::getNotNoticeUserScore())
        return;
    const qint64 count = userDefaultUtility::getUserUseVideoClientTimes();
    const QDateTime last = userDefaultUtility::getUserUseVideoClientDate();
    const QDateTime now = platform::Scheduler::shared().currentDate();
    if (count == 0 || !last.isValid()) {
        userDefaultUtility::setUserUserVideoClientTimes(1);
        userDefaultUtility::setUserUserVideoClientDate(now);
        return;
    }
    // With count 1 stored yesterday, today stores 2; with 2 stored yesterday, 2 + 1 is no longer
    // below 3 and the prompt is due. A gap starts again at 1.
    switch (userDefaultUtility::isDatesAdjacent(last, now)) {
    case 0:
        break;
    case 1:
        if (count + 1 < 3)
            userDefaultUtility::setUserUserVideoClientTimes(count + 1);
        else
            noticeUserScore();  // the count stays, so every further day prompts until answered
        break;
    default:
        userDefaultUtility::setUserUserVideoClientTimes(1);
        break;
    }
    userDefaultUtility::setUserUserVideoClientDate(now);
}

void userScoreUtility::noticeUserScore()
{
    // The skipped prompt is not lost: the count stays at 2, so use on the following day asks
    // again.
    if (!m_bCanNoticeUserScore) {
        m_bCanNoticeUserScore = true;
        return;
    }
    QPointer<userScoreUtility> self(this);
    platform::mainthread::async(this, [self] {
        // Tested inside the queued task, so two requests queued together still show one alert.
        if (!self || self->m_alert)
            return;
        auto* alert = new platform::ui::AlertView(kTitle, kMessage, self.data(), self.data(), kNeverButton,
                                                  {kRateButton, kLaterButton});
        self->m_alert = alert;
        alert->show();
    });
}

void userScoreUtility::alertViewClickedButtonAtIndex(platform::ui::AlertView*, int index)
{
    switch (index) {
    case 0:
        userDefaultUtility::setNotNoticeUserScore(true);
        userDefaultUtility::setUserUserVideoClientTimes(1);
        break;
    case 1:
        userDefaultUtility::setNotNoticeUserScore(true);
        userDefaultUtility::setUserUserVideoClientTimes(1);
        enterItunesUserScore();
        break;
    case 2:
        // Postponing restarts the run with today as day one: tomorrow stores 2 and the day after
        // prompts again.
        userDefaultUtility::setUserUserVideoClientTimes(1);
        userDefaultUtility::setNotNoticeUserScore(false);
        break;
    default:
        break;
    }
}

QString userScoreUtility::reviewPageURL()
{
    const auto& bundle = platform::Bundle::main();
    return QStringLiteral("itms-apps://%1/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=%2")
        .arg(bundle.stringForInfoDictionaryKey(QStringLiteral("AppStoreHost")),
             bundle.stringForInfoDictionaryKey(QStringLiteral("appid")));
}

void userScoreUtility::enterItunesUserScore()
{
    if (!platform::ui::Application::shared().openURL(reviewPageURL()))
        UnavailablePages::sayStoreIsMissing(QStringLiteral("评分页面"));
}
