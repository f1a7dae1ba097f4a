// The advert's click-through panel on the web view, with the sample
// service's advert page: built when placed, a page that loads, and its
// "tel" and "mailto" links leaving the client only when the user agrees.
#include "SampleService.h"
#include "modules/AdvertSystem/AdvertSystem/Web/ASAdvertWebPoster.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"
#include "support/ViewWaits.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

class AdvertWebPoster : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        Application::shared().setOpenURLHandler([this](const QString& url) {
            opened.push_back(url);
            return true;
        });
        window = std::make_unique<Window>(Rect(0, 0, 1024, 768));
        window->setBackgroundColor(QColor(60, 60, 60));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        poster.reset();
        window.reset();
        Application::shared().resetForTesting();
    }
    static void click(WebView* web, const QString& id)
    {
        web->evaluateJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id), {});
    }
    static AlertView* question()
    {
        const auto alerts = uitest::findViews<AlertView>();
        return alerts.empty() ? nullptr : alerts.front();
    }

    testing_support::TemporaryHome home;
    sample::SampleService service;
    std::vector<QString> opened;
    std::unique_ptr<Window> window;
    std::unique_ptr<ASAdvertWebPoster> poster;
};

} // namespace

TEST_F(AdvertWebPoster, ThePageLoadsInThePanelAndCallsLeaveOnlyWhenTheUserAgrees)
{
    poster = std::make_unique<ASAdvertWebPoster>(window->bounds());
    const QString page = QString::fromStdString(service.baseUrl()) + QStringLiteral("/adverts/page.html");
    EXPECT_FALSE(poster->loadAdvertPoster(page)); // not placed yet
    window->addSubview(poster->view());
    ASSERT_TRUE(poster->webView());
    EXPECT_EQ(poster->panel()->frame(), Rect(117, 129, 790, 510));
    EXPECT_EQ(poster->closeButton()->center(), Point(907, 129));
    EXPECT_FALSE(poster->loadAdvertPoster(QString()));
    EXPECT_FALSE(poster->loadAdvertPoster(QStringLiteral("not an address")));
    // Only a web page opens in the panel.
    for (const char* address : {"file:///etc/hostname", "data:text/html,<script>document.title='ran'</script>",
                                "javascript:document.title='ran'"}) {
        EXPECT_FALSE(poster->loadAdvertPoster(QString::fromUtf8(address))) << address;
        EXPECT_TRUE(poster->webView()->url().isEmpty()) << address;
    }
    ASSERT_TRUE(poster->loadAdvertPoster(page));
    ASSERT_TRUE(runUntil([&] { return poster->webView()->title() == QStringLiteral("Advert"); }, 15000));
    ASSERT_TRUE(runUntil([&] { return poster->spinner()->isHidden() && poster->logo()->isHidden(); }));
    // The page is drawn, its links too (their colour shows), and the panel stands still.
    ASSERT_TRUE(runUntil([&] {
        const QImage drawn = poster->webView()->snapshot();
        if (drawn.isNull() || QColor(drawn.pixel(5, 5)) != QColor(0x1d, 0x4f, 0x8a))
            return false;
        for (int y = 0; y < drawn.height(); y += 2)
            for (int x = 0; x < drawn.width(); x += 2)
                if (QColor(drawn.pixel(x, y)) == QColor(0xff, 0xd8, 0x4a))
                    return true;
        return false;
    }));
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(poster->view()));
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("advert-web-poster")).isEmpty());

    // A "tel" link: asked first, and "cancel" leaves everything as it was.
    click(poster->webView(), QStringLiteral("call"));
    ASSERT_TRUE(runUntil([&] { return question() != nullptr; }));
    EXPECT_TRUE(opened.empty());
    question()->dismissWithClickedButtonIndex(question()->cancelButtonIndex(), false);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(poster->webView()->title(), QStringLiteral("Advert"));

    // A "mailto" link the user agrees to open goes to the system.
    click(poster->webView(), QStringLiteral("mail"));
    ASSERT_TRUE(runUntil([&] { return poster->leavingQuestion() && poster->leavingQuestion()->isVisible(); }));
    poster->leavingQuestion()->dismissWithClickedButtonIndex(1, false);
    ASSERT_TRUE(runUntil([&] { return !opened.empty(); }));
    // The first and only address the system got: the cancelled "tel" link
    // did not follow later either.
    EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("mailto:adverts@example.invalid")});
    // The answered questions go with their windows (deleted later: the
    // test's loop passes do not delete, so it is done here).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(poster->leavingQuestion());

    // The close button tells the owner.
    int closed = 0;
    poster->closed = [&](ASAdvertWebPosterView*) { ++closed; };
    ASSERT_TRUE(uitest::tap(poster->closeButton()));
    EXPECT_EQ(closed, 1);
}

// A page the service does not answer: the spinner stops, and the web
// view's tip (here none is installed) stands in the page's place.
TEST_F(AdvertWebPoster, APageThatCannotLoadStopsTheSpinner)
{
    poster = std::make_unique<ASAdvertWebPoster>(window->bounds());
    window->addSubview(poster->view());
    const QString page = QString::fromStdString(service.baseUrl()) + QStringLiteral("/adverts/page.html");
    service.stop();
    ASSERT_TRUE(poster->loadAdvertPoster(page));
    ASSERT_TRUE(runUntil([&] { return poster->webView()->hasFailed(); }, 15000));
    EXPECT_TRUE(poster->spinner()->isHidden());
    EXPECT_FALSE(poster->spinner()->isAnimating());
}
