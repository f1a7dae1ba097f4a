// The player's loading view: which parts each kind shows, the tip label's
// width limit and where it attaches; offscreen, on the shared controller
// without a video.
#include "Class/VideoPlayer/QMPlayerLoadingView_iPad.h"
#include "modules/VideoPlayer/PlayerScreenDoubles.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform::ui;

namespace {

class LoadingView : public UiTest {
protected:
    // The view goes before the controller it was built on, and the controller before the fixture's
    // members, since its request holds the address of log. Deleting a null pointer does nothing,
    // so a test without a view is fine.
    void TearDown() override
    {
        delete view.data();
        QMVideoPlayerViewController::resetSharedForTesting();
        UiTest::TearDown();
    }
    // The controller is the shared one, so each call gives it a fresh request of the wanted type
    // and sets the view mode again. Both must be in place before the loading view is shown,
    // because they decide on the gesture guide.
    QMVideoPlayerViewController* controller(int type, int viewMode)
    {
        QMVideoPlayerViewController* vc = QMVideoPlayerViewController::defaultVideoPlayerViewController();
        vc->setVideoManager(std::make_shared<player_screen_test::FakeRequest>(&log, type));
        vc->setViewMode(viewMode);
        window->addSubview(vc->view());
        return vc;
    }
    // Null when no label is shown, since the cast passes a null view through; the tests read that
    // as "no label".
    Label* tip() const { return qobject_cast<Label*>(view->viewWithTag(QMPlayerLoadingView_iPad::TipLabelTag)); }

    QStringList log;
    // Clears itself when the view is destroyed, so the deletes in the table loop and in TearDown
    // cannot hit the same view twice.
    QPointer<QMPlayerLoadingView_iPad> view;
};

TEST_F(LoadingView, WithoutAControllerAShowStoresTheKindAndAttachesNothing)
{
    view = new QMPlayerLoadingView_iPad(nullptr);
    // The kind and the text are kept although there is nothing to attach to.
    view->showLoadingView(QMPlayerLoadingKind::Tip, true, QStringLiteral("稍等"));
    EXPECT_EQ(view->loadingViewType(), QMPlayerLoadingKind::Tip);
    EXPECT_EQ(view->tipText(), QStringLiteral("稍等"));
    EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(LoadingView, EachKindShowsItsParts)
{
    struct Row {
        int type, viewMode;
        QMPlayerLoadingKind kind;
        QString tip;
        bool logo, guide, spinner;
        QString label; // empty: no label
    };
    using Kind = QMPlayerLoadingKind;
    // A waiting view shows the tip it was given, whereas buffering replaces it: "别的" goes in and
    // "正在加载 ..." is shown. The guide needs both the on-demand type and view mode 0; changing
    // either one removes it.
    const Row table[] = {
        {QMPlayerTypeOnline | 8, 0, Kind::Idle, {}, true, true, false, {}},  // inline on demand: gesture guide
        {QMPlayerTypeOnline | 8, 1, Kind::Idle, {}, true, false, false, {}}, // full screen: never
        {4 | 8, 0, Kind::Idle, {}, true, false, false, {}},                  // live: never
        {QMPlayerTypeOnline, 1, Kind::WaitingForVideo, QStringLiteral("连接中"), true, false, true,
         QStringLiteral("连接中")},
        {QMPlayerTypeOnline, 1, Kind::Buffering, QStringLiteral("别的"), false, false, true,
         QStringLiteral("正在加载 ...")},
        {QMPlayerTypeOnline, 1, Kind::Tip, QStringLiteral("播放完毕"), true, false, false,
         QStringLiteral("播放完毕")},
        {QMPlayerTypeOnline, 1, static_cast<Kind>(5), {}, false, false, false, {}}, // an unknown kind: nothing
    };
    for (const Row& row : table) {
        SCOPED_TRACE(int(row.kind));
        // Dismissing only detaches the view, so the one from the previous row is deleted before a
        // new one is built.
        delete view.data();
        view = new QMPlayerLoadingView_iPad(controller(row.type, row.viewMode));
        view->showLoadingView(row.kind, false, row.tip);
        ASSERT_TRUE(view->superview());
        EXPECT_EQ(bool(view->viewWithTag(QMPlayerLoadingView_iPad::LogoTag)), row.logo);
        EXPECT_EQ(bool(view->viewWithTag(QMPlayerLoadingView_iPad::GuideTag)), row.guide);
        EXPECT_EQ(bool(view->viewWithTag(QMPlayerLoadingView_iPad::SpinnerTag)), row.spinner);
        EXPECT_EQ(tip() ? tip()->text() : QString(), row.label);
        view->dismissLoadingView();
        EXPECT_EQ(view->superview(), nullptr);
        // Dismissing also forgets the tip, so an old text cannot turn up in a later show.
        EXPECT_EQ(view->tipText(), QString());
    }
}

TEST_F(LoadingView, ALongTipIsCutToFiveHundredPointsAndWidthsAreEven)
{
    view = new QMPlayerLoadingView_iPad(controller(QMPlayerTypeOnline, 1));
    // Sixty full-width characters pass the limit as soon as one is wider than 500 / 60, about 8.4
    // points.
    view->showLoadingView(QMPlayerLoadingKind::Tip, false, QString(60, QChar(0x4E2D)));
    ASSERT_TRUE(tip());
    EXPECT_EQ(tip()->frame().size.width, 500);
    // Shown again without a dismissal in between: the label must be measured anew and not keep the
    // 500 points of the long tip.
    view->showLoadingView(QMPlayerLoadingKind::Tip, false, QStringLiteral("片"));
    ASSERT_TRUE(tip());
    EXPECT_LT(tip()->frame().size.width, 500);
    EXPECT_EQ(int(tip()->frame().size.width) % 2, 0);
    EXPECT_EQ(int(tip()->frame().size.height) % 2, 0);
}

} // namespace
