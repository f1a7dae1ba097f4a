// The download-finished message over the status bar, on virtual time: it
// slides in, stays, slides away; a second message waits for the screen;
// taps post the application's event. Its picture is saved.
#include "platform/ui/UiTestSupport.h"

#include "modules/Utility/Classes/QVStatusBarOverlay/QVStatusBarOverlay.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"

using namespace platform::ui;
using namespace Qt::StringLiterals;

class QVStatusBarOverlayTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        taps = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kNotificationDidClickQVStatusBar), nullptr,
            [this](const platform::Notification& note) { posted.append(note.userInfo); });
    }
    static QVStatusBarOverlay& overlay() { return QVStatusBarOverlay::sharedInstance(); }
    static bool showing(const QString& title)
    {
        return overlay().contentView() && overlay().textLabel() && overlay().textLabel()->text() == title
            && overlay().statusWindow() && !overlay().statusWindow()->isHidden();
    }
    QList<QVariantMap> posted;
    platform::ObserverToken taps;
};

TEST_F(QVStatusBarOverlayTest, SlidesInStaysAndGoesAndASecondMessageWaitsForTheScreen)
{
    QVStatusBarOverlay::showDownloadSuccessedWithVideoTitle(u"湖畔人家 第1集"_s, u"1001"_s, u"100101"_s, 3.0);
    ASSERT_TRUE(showing(u"湖畔人家 第1集"_s));
    EXPECT_EQ(overlay().statusWindow()->frame(), Rect(0, 0, 1024, 20));
    EXPECT_GT(overlay().statusWindow()->windowLevel(), WindowLevelStatusBar);
    EXPECT_EQ(Window::keyWindow(), window.get()); // the page keeps the keyboard
    time.advance(1.0);
    EXPECT_EQ(overlay().contentView()->frame(), Rect(0, 0, 1024, 20));
    // The tick sits 8 points left of the title, "缓存成功" 2 points right of it.
    const Rect label = overlay().textLabel()->frame();
    const double icon = overlay().downloadImageView()->frame().origin.x;
    const double success = overlay().downloadSuccessLabel()->frame().origin.x;
    EXPECT_NEAR((icon + 15 + 8 + success - 2) / 2, label.origin.x + label.size.width / 2, 1.0);
    EXPECT_EQ(overlay().downloadImageView()->frame().size, Size(15, 11));
    EXPECT_EQ(overlay().downloadSuccessLabel()->text(), u"缓存成功"_s);
    testing_support::saveViewPicture(u"download-finished-message"_s, overlay().statusWindow(), 2.0);

    // A second message half a second later waits until the first is gone:
    // tried again every 3 s, shown at the first try that finds it free.
    time.advance(0.5);
    QVStatusBarOverlay::showDownloadSuccessedWithVideoTitle(u"second"_s, u"1002"_s, u"100201"_s, 3.0);
    EXPECT_TRUE(showing(u"湖畔人家 第1集"_s));
    time.advance(1.6); // 3.1 s: the first slides away
    EXPECT_FALSE(showing(u"second"_s));
    time.advance(1.0); // 4.1 s: the first has gone
    EXPECT_EQ(overlay().contentView(), nullptr);
    EXPECT_TRUE(overlay().statusWindow()->isHidden());
    time.advance(0.5); // 4.6 s: the second's first try, 3 s after it was asked for
    EXPECT_TRUE(showing(u"second"_s));
    EXPECT_EQ(overlay().vid(), u"100201"_s);
}

TEST_F(QVStatusBarOverlayTest, EachTapPostsTheVideoAndAMessageWithoutVideoPostsNothing)
{
    QVStatusBarOverlay::showDownloadSuccessedWithVideoTitle(u"one"_s, u"1001"_s, u"100101"_s, 3.0);
    time.advance(1.0);
    ASSERT_TRUE(uitest::tap(overlay().contentView()));
    ASSERT_TRUE(uitest::tap(overlay().contentView()));
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[0], (QVariantMap{{u"aid"_s, u"1001"_s}, {u"vid"_s, u"100101"_s}}));
    time.advance(5.0);

    QVStatusBarOverlay::showDownloadSuccessedWithVideoTitle(u"two"_s, QString(), u"7"_s, 3.0);
    time.advance(1.0);
    ASSERT_TRUE(uitest::tap(overlay().contentView()));
    ASSERT_EQ(posted.size(), 3);
    EXPECT_EQ(posted[2], (QVariantMap{{u"vid"_s, u"7"_s}}));
    time.advance(5.0);

    QVStatusBarOverlay::showDownloadSuccessedWithVideoTitle(u"three"_s, u"1"_s, QString(), 3.0);
    time.advance(1.0);
    uitest::tap(overlay().contentView());
    EXPECT_EQ(posted.size(), 3);
}
