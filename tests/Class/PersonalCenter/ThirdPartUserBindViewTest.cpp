// The bind page: its bar, web page and mask, what it loads, and how a
// refused or accepted bind answer ends it. The web page here is the neutral
// one of the provider-page slot (the user centre's web view lives in the
// application); the whole flow through the sample service's pages runs in
// the application's tests.
#include "AccountPagesTestShell.h"
#include "Class/PersonalCenter/UserInfo/ThirdPartUserBindView.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/UserCenter/AccountTestSupport.h"
#include "platform/foundation/Services.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TestingOverlays.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"

using namespace platform::ui;

namespace {

class ThirdPartUserBindViewTest : public UserCenterAccountFixture {
protected:
    void SetUp() override
    {
        // An alert another test closed by its button is still fading out on
        // that test's clock: its window would be found among this test's views.
        uitest::closeOverlayPanels();
        UserCenterAccountFixture::SetUp();
        platform::Services::root().install<PersonalCenterShell>(shell);
        shell->fetch = false;
        window.makeKeyAndVisible();
        centre->setBackgroundColor(QColor(244, 244, 245));
        window.addSubview(centre);
        page = new ThirdPartUserBindView(Rect(203, 80, 617, 630));
        centre->addSubview(page->maskView());
        centre->addSubview(page);
    }
    void TearDown() override
    {
        for (AlertView* alert : uitest::findViews<AlertView>())
            alert->dismissWithClickedButtonIndex(0, false);
        delete page.data();
        platform::Services::root().install<PersonalCenterShell>(std::make_shared<PersonalCenterShell>());
        UserCenterAccountFixture::TearDown();
    }
    static void answer(int code)
    {
        auto response = std::make_shared<ResponseItem>();
        response->returnCode = code;
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationBindThirdParty), nullptr,
                                                          {{QString::fromLatin1(kResponseItem),
                                                            QVariant::fromValue(ResponseItemPtr(response))}});
    }

    std::shared_ptr<AccountPagesTestShell> shell = std::make_shared<AccountPagesTestShell>();
    Window window;
    View* centre = new View(Rect(0, 0, 1024, 768));
    QPointer<ThirdPartUserBindView> page;
};

TEST_F(ThirdPartUserBindViewTest, LoadsTheProvidersBindAddressUnderItsBar)
{
    logIn();
    const auto sina = std::make_shared<ProviderItem>(QVariantMap{{"provider", "sina"}, {"shareName", "甲网"}});
    page->loadBindPage(sina);
    ASSERT_TRUE(page->webView());
    EXPECT_EQ(page->webView()->frame(), Rect(15, 67, 587, 562));
    EXPECT_EQ(page->webView()->urlString(), UserCenter::shareInstance().constructBindUrlWithProvider(sina));
    EXPECT_EQ(page->webView()->callBackNotification(), "kNotificationBindThirdParty");
    EXPECT_EQ(page->titleLabel()->text(), "第三方绑定");
    EXPECT_EQ(page->titleLabel()->center(), Point(308.5, 40));
    EXPECT_EQ(page->backBtn()->frame(), Rect(20, 20, 104, 45));
    EXPECT_EQ(page->backBtn()->titleForState(ControlStateNormal), "返 回");
    EXPECT_EQ(page->maskView()->frame(), Rect(0, 0, 1024, 768));
    EXPECT_DOUBLE_EQ(page->maskView()->alpha(), 0.2);
    testing_support::saveViewPicture("bind-page", centre);

    // Accepted: a fresh provider list, and the shell closes the page.
    answer(0);
    EXPECT_EQ(shell->reloads, 1);
    EXPECT_EQ(shell->bindPagesClosed, 1);
    for (AlertView* alert : uitest::findViews<AlertView>())
        EXPECT_NE(alert->title(), "绑定失败");
}

TEST_F(ThirdPartUserBindViewTest, ARefusedBindSaysSoAndGoesBack)
{
    answer(-2);
    AlertView* alert = nullptr;
    for (AlertView* a : uitest::findViews<AlertView>())
        if (a->title() == "绑定失败" && !a->isHidden())
            alert = a;
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "绑定失败，请重试");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(shell->reloads, 0);
    alert->buttonAtIndex(0)->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(page->superview());
    EXPECT_FALSE(page->maskView()->superview());
}

TEST_F(ThirdPartUserBindViewTest, TheBackButtonRemovesPageAndMaskAndAGonePageHearsNothing)
{
    ASSERT_TRUE(uitest::tap(page->backBtn()));
    EXPECT_FALSE(page->superview());
    EXPECT_FALSE(page->maskView()->superview());
    delete page.data();
    answer(0);
    EXPECT_EQ(shell->reloads, 0);
    EXPECT_EQ(shell->bindPagesClosed, 0);
}

} // namespace
