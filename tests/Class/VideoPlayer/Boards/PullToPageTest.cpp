// The pull-to-page strips on a real scroll view: the footer triggers when
// released exactly 50 points past the end and not at 49, holds its 45-point
// band until the owner reports the page, shows the pulled text 45 points
// past the end, and says when there is no further page; the header mirrors it.
#include "Class/VideoPlayer/Boards/QMVPVideoListRefreshView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

struct Owner : QMVPVideoListRefreshViewDelegate {
    void videoListRefreshViewDidTriggerRefresh(QMVPVideoListRefreshView*) override
    {
        ++triggers;
        loading = true;
    }
    std::optional<bool> videoListRefreshViewDataSourceIsLoading(QMVPVideoListRefreshView*) override { return loading; }
    std::optional<bool> videoListRefreshViewDataSourceHaveMore(QMVPVideoListRefreshView*) override { return more; }
    int triggers = 0;
    bool loading = false;
    bool more = true;
};

class PullToPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.makeKeyAndVisible();
        list = new ScrollView(Rect(0, 0, 300, 400));
        list->setContentSize(Size(300, 1000));
        window.addSubview(list);
    }
    // A release at `y` (the list's content offset). The kit's scroll view
    // keeps offsets within its insets, so wide insets let it stand past the
    // ends the way a finger pulls it there.
    void releaseAt(QMVPVideoListRefreshView* strip, double y)
    {
        list->setContentInset(EdgeInsets(100, 0, 100, 0));
        list->setContentOffset(Point(0, y));
        ASSERT_EQ(list->contentOffset().y, y);
        strip->refreshScrollViewDidEndDragging(list);
        clock.advance(0.25); // the band's animation
    }
    // The owner reports the page; the band closes over 0.2 s.
    void finish(QMVPVideoListRefreshView* strip, std::function<void()> completion = {})
    {
        if (completion)
            strip->refreshScrollViewDataSourceDidFinishedLoadingCompletion(list, std::move(completion));
        else
            strip->refreshScrollViewDataSourceDidFinishedLoading(list);
        clock.advance(0.25);
    }
    testing_support::VirtualTime clock;
    Window window;
    ScrollView* list = nullptr;
    Owner owner;
};

TEST_F(PullToPage, TheFooterTriggersAtExactly50PointsPastTheEnd)
{
    auto* footer = new QMVPVideoListFooterRefreshView(Rect(0, 1000, 300, 118));
    footer->setDelegate(&owner);
    list->addSubview(footer);
    EXPECT_EQ(footer->statusLabel()->text(), QStringLiteral("上拉加载下一页..."));
    const double end = 1000 - 400;

    releaseAt(footer, end + 49);
    EXPECT_EQ(owner.triggers, 0);
    EXPECT_NE(footer->refreshState(), QMVPVideoListRefreshLoading);

    releaseAt(footer, end + 50);
    EXPECT_EQ(owner.triggers, 1);
    EXPECT_EQ(footer->refreshState(), QMVPVideoListRefreshLoading);
    EXPECT_EQ(footer->statusLabel()->text(), QStringLiteral("加载中..."));
    EXPECT_EQ(list->contentInset().bottom, 45);
    // While loading, releases trigger nothing.
    footer->refreshScrollViewDidEndDragging(list);
    clock.advance(0.25);
    EXPECT_EQ(owner.triggers, 1);

    // The page arrives and no page follows: the band stays until the next drag.
    owner.loading = false;
    owner.more = false;
    finish(footer);
    EXPECT_EQ(footer->refreshState(), QMVPVideoListRefreshNormal);
    EXPECT_EQ(footer->statusLabel()->text(), QStringLiteral("已翻至末页"));
    EXPECT_EQ(list->contentInset().bottom, 45);
    releaseAt(footer, end + 60);
    EXPECT_EQ(owner.triggers, 1);
}

TEST_F(PullToPage, TheFooterShowsThePulledTextWhileDraggedPastItsLimit)
{
    auto* footer = new QMVPVideoListFooterRefreshView(Rect(0, 1000, 300, 118));
    footer->setDelegate(&owner);
    list->addSubview(footer);
    list->setContentInset(EdgeInsets(0, 0, 45, 0));
    // A real drag towards the end: the strip follows the content's bottom and
    // the band of an earlier load closes.
    list->setContentOffset(Point(0, 600));
    struct Forward : ScrollViewDelegate {
        QMVPVideoListFooterRefreshView* strip;
        void scrollViewDidScroll(ScrollView* s) override { strip->refreshScrollViewDidScroll(s); }
    } forward;
    forward.strip = footer;
    list->setDelegate(&forward);
    uitest::dragScrollView(list, Point(0, 120));
    list->setDelegate(nullptr);
    EXPECT_EQ(footer->frame().y(), 1000);
    EXPECT_EQ(list->contentInset().bottom, 0);
    EXPECT_EQ(footer->statusLabel()->text(), QStringLiteral("松开即可加载..."));
}

TEST_F(PullToPage, TheHeaderTriggersAtMinus50AndClosesItsBandWhenTheLoadEnds)
{
    auto* header = new QMVPVideoListHeaderRefreshView(Rect(0, -118, 300, 118));
    header->setDelegate(&owner);
    list->addSubview(header);
    EXPECT_EQ(header->statusLabel()->text(), QStringLiteral("下拉加载上一页..."));
    releaseAt(header, -49);
    EXPECT_EQ(owner.triggers, 0);
    releaseAt(header, -50);
    EXPECT_EQ(owner.triggers, 1);
    EXPECT_EQ(list->contentInset().top, 45);
    owner.loading = false;
    bool finished = false;
    finish(header, [&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(list->contentInset().top, 0);
    EXPECT_EQ(header->statusLabel()->text(), QStringLiteral("下拉加载上一页..."));

    // An owner that does not answer whether more exists never triggers.
    struct Mute : QMVPVideoListRefreshViewDelegate {} mute;
    header->setDelegate(&mute);
    header->refreshStateDidChange(QMVPVideoListRefreshNormal);
    EXPECT_EQ(header->statusLabel()->text(), QStringLiteral("已翻至首页"));
    releaseAt(header, -80);
    EXPECT_EQ(header->refreshState(), QMVPVideoListRefreshNormal);
    EXPECT_EQ(owner.triggers, 1);
}

} // namespace
