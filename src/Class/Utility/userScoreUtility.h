#pragma once
// The rating prompt: after the application has been used on three
// consecutive days it asks for a rating, until the user answers for the
// current version; it also opens the store's review page. The counters live
// in the user defaults (userDefaultUtility).
#include "modules/Utility/Classes/M9/Singleton.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"

#include <QObject>
#include <QPointer>

class userScoreUtility : public QObject,
                         public m9::PlainSingleton<userScoreUtility>,
                         public platform::ui::AlertViewDelegate {
    Q_OBJECT
    friend class m9::PlainSingleton<userScoreUtility>;

public:
    inline static const QString kTitle = QStringLiteral("给Quma视频好评");
    inline static const QString kMessage =
        QStringLiteral("如果您喜欢Quma视频,请给一个五星评价,您的鼓励是我们进步的最大动力!");
    inline static const QString kNeverButton = QStringLiteral("不再提醒");
    inline static const QString kRateButton = QStringLiteral("立即评分");
    inline static const QString kLaterButton = QStringLiteral("稍后再说");

    ~userScoreUtility() override;

    bool bCanNoticeUserScore() const { return m_bCanNoticeUserScore; }
    void setBCanNoticeUserScore(bool can) { m_bCanNoticeUserScore = can; }

    // Counts today's use and prompts on the third consecutive day.
    void checkUserScore();
    // Shows the prompt, or skips it once after an activation by a push message.
    void noticeUserScore();
    void alertViewClickedButtonAtIndex(platform::ui::AlertView* alert, int index) override;
    // The prompt on screen, if any.
    platform::ui::AlertView* shownAlert() const { return m_alert.data(); }

    // The store's review page of the application.
    static QString reviewPageURL();
    static void enterItunesUserScore();

private:
    userScoreUtility();
    void apnsAppWillBeActive();

    bool m_bCanNoticeUserScore = true;
    platform::ObserverToken m_apnsObserver;
    QPointer<platform::ui::AlertView> m_alert;
};
