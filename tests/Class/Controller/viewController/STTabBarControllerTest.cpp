#include "Class/Controller/viewController/STTabBarController.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform::ui;
using Bar = STTabBarController;

namespace {

const char* const kIconStems[] = {"Movie", "TV", "Amusement", "VarietyChina", "Newsreel",
                                  "Commic", "News", "VIP", "Live", "More"};

// Home plus `count - 1` channels with codes 1, 2, ... (layout 1 unless given).
ChannelList makeChannels(int count, std::map<int, QString> layouts = {})
{
    ChannelList list;
    const auto& bundle = platform::Bundle::main();
    for (int i = 0; i < count; ++i) {
        auto c = ChannelItem::initWithDictionary(QVariantMap(), false);
        c->channelID = QString::number(i);
        c->channelName = i == 0 ? QStringLiteral("首页") : QStringLiteral("频道%1").arg(i);
        c->channelCid = QString::number(i + 100);
        c->channelLayout = layouts.count(i) ? layouts[i] : QStringLiteral("1");
        const QString stem = i == 0 ? QStringLiteral("recommend") : QString::fromLatin1(kIconStems[(i - 1) % 10]);
        const QString normal = bundle.pathForResource(QStringLiteral("Channel-Icon-%1-Normal@2x").arg(stem), "png");
        const QString nomal = bundle.pathForResource(QStringLiteral("Channel-Icon-%1-Nomal@2x").arg(stem), "png");
        c->iconImagePaths = {normal.isEmpty() ? nomal : normal,
                             bundle.pathForResource(QStringLiteral("Channel-Icon-%1-Highlighted@2x").arg(stem), "png")};
        list.append(c);
    }
    return list;
}

TabBarOrder codesOf(const std::vector<_customImgView*>& icons)
{
    TabBarOrder out;
    for (auto* v : icons)
        out.append(v->cateCode());
    return out;
}

TabBarOrder codesOf(const std::vector<customDragView*>& icons)
{
    TabBarOrder out;
    for (auto* v : icons)
        out.append(v->cateCode());
    return out;
}

// Records what the bar asks of its neighbours.
struct Neighbours : STTabBarNeighbours {
    void enterPersonalCenterSubPage(int row) override { rows.append(row); }
    void requestVideosUpdateStatus() override { ++statusRequests; }
    QList<int> rows;
    int statusRequests = 0;
};

class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().resetForTesting();
        Application::shared().setStatusBarHidden(true);
        View::setAnimationsEnabled(true);
        ConfigurationCenter::sharedCenter().setAppVersion("3.1");
        setChannels(makeChannels(11));
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        closeBar();
        window.reset();
        settle();
        ChannelDataManager::sharedInstance().setChannelList({});
        Application::shared().resetForTesting();
    }

    static void setChannels(const ChannelList& list) { ChannelDataManager::sharedInstance().setChannelList(list); }
    void settle()
    {
        time.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Made and set up as the application delegate does, then shown.
    Bar& openBar()
    {
        bar = std::make_unique<Bar>();
        platform::Services::root().install<STTabBarNeighbours>(neighbours);
        bar->setupTabBarController();
        window->setRootViewController(bar.get());
        settle();
        return *bar;
    }
    void closeBar()
    {
        if (!bar)
            return;
        window->setRootViewController(nullptr);
        bar.reset();
        settle();
    }
    _customImgView* barIcon(int code) const
    {
        for (auto* v : bar->inViewArray())
            if (v->cateCode() == code)
                return v;
        return nullptr;
    }
    customDragView* boxIcon(int code) const
    {
        for (auto* v : bar->outViewArray())
            if (v->cateCode() == code)
                return v;
        return nullptr;
    }
    int pageCode(int index) const
    {
        auto* nav = bar->getCurrNavigationController(index);
        if (!nav)
            return -1;
        ViewController* root = nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
        if (!root) {  // lent to the More list
            auto stack = bar->moreNavigationController()->viewControllers();
            root = stack.size() > 1 ? stack[1] : nullptr;
        }
        VideoPlayBasePage* page = asBasePage(root);
        return page && page->channelItem() ? page->channelItem()->channelID.toInt() : -1;
    }
    void longPressAndDrag(View* icon, Point to)
    {
        const Point from = uitest::screenPointOf(icon);
        uitest::pressAt(from);
        time.advance(customDragView::kLongPressSeconds + 0.05);
        uitest::moveTo(Point((from.x + to.x) / 2, (from.y + to.y) / 2));
        uitest::moveTo(to);
        uitest::releaseAt(to);
        settle();
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    std::unique_ptr<Window> window;
    std::shared_ptr<Neighbours> neighbours = std::make_shared<Neighbours>();
    std::unique_ptr<Bar> bar;
};

} // namespace

// The picture fills the icon's image view, which reaches under the title
// line: what the picture draws must end above the title.
TEST_F(TabBarTest, BarIconPicturesStayAboveTheirTitles)
{
    Bar& tabs = openBar();
    int checked = 0;
    for (_customImgView* icon : tabs.inViewArray()) {
        if (!icon->iconImgView() || !icon->titleLabel() || icon->getImage().isNull())
            continue;
        const QImage pixels = icon->getImage().pixels().convertToFormat(QImage::Format_ARGB32);
        int lastRow = -1;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (qAlpha(pixels.pixel(x, y)) > 0)
                    lastRow = y;
        ASSERT_GE(lastRow, 0) << icon->cateCode();
        const Rect view = icon->iconImgView()->frame();
        const double bottom = view.y() + (lastRow + 1) * view.height() / pixels.height();
        EXPECT_LE(bottom, icon->titleLabel()->frame().y()) << icon->cateCode();
        ++checked;
    }
    EXPECT_GE(checked, 7);  // home, four channels, More and rank
}

TEST_F(TabBarTest, HomePlusTenChannelsGiveTheDefaultOrdersTagsAndPositions)
{
    Bar& tabs = openBar();
    const TabBarOrder barOrder{0, 1, 2, 3, 4, Bar::kMoreCode, Bar::kRankCode, Bar::kDownloadCode};
    const TabBarOrder boxOrder{5, 6, 7, 8, 9, 10};
    EXPECT_EQ(customItemDef::getOnTabBarItems(), barOrder);
    EXPECT_EQ(customItemDef::getOutsideTabBarItems(), boxOrder);
    EXPECT_EQ(codesOf(tabs.inViewArray()), barOrder);
    EXPECT_EQ(codesOf(tabs.outViewArray()), boxOrder);

    const QList<int> barTags{10000, 10001, 10002, 10003, 10004, 10005, 10005, 10006};
    const QList<double> barX{59, 174, 289, 404, 519, 634, 749, 919};
    for (size_t i = 0; i < tabs.inViewArray().size(); ++i) {
        _customImgView* icon = tabs.inViewArray()[i];
        EXPECT_EQ(icon->tag(), barTags[int(i)]) << i;
        EXPECT_EQ(icon->frame().x(), barX[int(i)]) << i;
        EXPECT_EQ(icon->frame().y(), icon->cateCode() == Bar::kDownloadCode ? 708 : 712) << i;
        EXPECT_FALSE(icon->isHidden());
    }
    for (size_t j = 0; j < tabs.outViewArray().size(); ++j)
        EXPECT_EQ(tabs.outViewArray()[j]->tag(), 10007 + int(j));

    // One page per icon but More, in icon order; every channel has its page.
    ASSERT_EQ(tabs.viewControllers().size(), 13u);
    for (int code : barOrder + boxOrder) {
        if (code == Bar::kMoreCode || code == Bar::kDownloadCode)
            continue;
        EXPECT_EQ(pageCode(tabs.getCurrSelectedIndex(code)), code) << code;
    }
    EXPECT_EQ(asBasePage(tabs.getCurrNavigationController(6)->viewControllers().front())->videoType(), 0);
    EXPECT_EQ(asBasePage(tabs.getCurrNavigationController(1)->viewControllers().front())->videoType(), 101);
    EXPECT_EQ(tabs.getChannelItem(Bar::kRankCode)->channelCid, "-4");
    EXPECT_EQ(tabs.selectedIndex(), 0);
    EXPECT_TRUE(barIcon(0)->isDragViewDidSelect());
    ASSERT_TRUE(tabs.customBgImgView());
    EXPECT_EQ(tabs.customBgImgView()->frame(), barIcon(0)->frame());
    EXPECT_EQ(tabs.getTabBarDownloadViewCenterX(), 969);
    EXPECT_TRUE(tabs.hasRelativeChannelWithCatecode(Bar::kMoreCode));

    // The bar's view covers the screen; the page lies below the status bar
    // and ends at the bar strip.
    EXPECT_EQ(tabs.view()->frame(), Rect(0, 0, 1024, 768));
    View* page = tabs.selectedViewController()->view();
    EXPECT_EQ(page->convertRectToView(page->bounds(), tabs.view()), Rect(0, 20, 1024, 692));
}

TEST_F(TabBarTest, FiveChannelsHaveNoBoxAndSixHaveOneBoxedChannel)
{
    struct Case {
        int channels;
        TabBarOrder bar;
        TabBarOrder box;
    };
    for (const Case& c : {Case{5, {0, 1, 2, 3, 4, Bar::kRankCode, Bar::kDownloadCode}, {}},
                          Case{6, {0, 1, 2, 3, 4, Bar::kMoreCode, Bar::kRankCode, Bar::kDownloadCode}, {5}}}) {
        QFile::remove(customItemDef::getOnTabBarItemsFilePath());
        QFile::remove(customItemDef::getOutsideTabBarItemsFilePath());
        setChannels(makeChannels(c.channels));
        Bar& tabs = openBar();
        EXPECT_EQ(codesOf(tabs.inViewArray()), c.bar) << c.channels;
        EXPECT_EQ(codesOf(tabs.outViewArray()), c.box) << c.channels;
        EXPECT_EQ(tabs.getCustomMoreImgView() != nullptr, !c.box.isEmpty());
        closeBar();
    }
}

TEST_F(TabBarTest, ADraggedChannelFliesIntoMoreAndTheArrangementOutlivesARestartButNotANewVersion)
{
    Bar& tabs = openBar();
    customMoreImgView* more = tabs.getCustomMoreImgView();
    longPressAndDrag(barIcon(2), uitest::screenPointOf(more));
    const TabBarOrder barOrder{0, 1, 3, 4, Bar::kMoreCode, Bar::kRankCode, Bar::kDownloadCode};
    const TabBarOrder boxOrder{5, 6, 7, 8, 9, 10, 2};
    EXPECT_EQ(codesOf(tabs.inViewArray()), barOrder);
    EXPECT_EQ(codesOf(tabs.outViewArray()), boxOrder);
    EXPECT_EQ(customItemDef::getOnTabBarItems(), barOrder);
    EXPECT_EQ(customItemDef::getOutsideTabBarItems(), boxOrder);
    EXPECT_EQ(boxIcon(2)->tag(), 10002);  // it keeps its page
    EXPECT_EQ(boxIcon(2)->superview(), nullptr);
    EXPECT_EQ(boxIcon(2)->alpha(), 1);
    EXPECT_EQ(barIcon(3)->frame().x(), 117 + 2 * 115);  // the bar closed the gap (seven icons)

    // Opening the box shows it last: row 0, column 6, filled from the right.
    ASSERT_TRUE(uitest::tap(more));
    settle();
    ASSERT_TRUE(tabs.getTTView());
    EXPECT_EQ(tabs.getTTView()->frame(), Rect(0, 712 - 65, 1024, 65));
    EXPECT_EQ(boxIcon(2)->frame(), Rect(865 - 115 * 6, 651, 100, 56));
    EXPECT_EQ(boxIcon(5)->frame().x(), 865);
    ASSERT_TRUE(tabs.view()->viewWithTag(Bar::kPageMaskTag));

    // A restart reproduces the arrangement.
    closeBar();
    Bar& again = openBar();
    EXPECT_EQ(codesOf(again.inViewArray()), barOrder);
    EXPECT_EQ(codesOf(again.outViewArray()), boxOrder);
    EXPECT_EQ(pageCode(again.getCurrSelectedIndex(2)), 2);

    // A new application version starts from the default arrangement.
    closeBar();
    ConfigurationCenter::sharedCenter().setAppVersion("3.2");
    Bar& upgraded = openBar();
    EXPECT_EQ(codesOf(upgraded.inViewArray()), (TabBarOrder{0, 1, 2, 3, 4, Bar::kMoreCode, Bar::kRankCode,
                                                            Bar::kDownloadCode}));
}

TEST_F(TabBarTest, DraggingAlongTheBarSwapsNeighboursAndTheFixedIconsStay)
{
    Bar& tabs = openBar();
    // Channel 1 dropped just right of channel 2 takes channel 2's slot.
    longPressAndDrag(barIcon(1), uitest::screenPointOf(barIcon(2), Point(60, 28)));
    EXPECT_EQ(codesOf(tabs.inViewArray()).mid(0, 3), (TabBarOrder{0, 2, 1}));
    EXPECT_EQ(customItemDef::getOnTabBarItems()->mid(0, 3), (TabBarOrder{0, 2, 1}));
    EXPECT_EQ(barIcon(1)->frame(), Rect(289, 712, 100, 56));

    // Dropped on the rank icon or left of home, it slides back.
    for (Point target : {uitest::screenPointOf(barIcon(Bar::kRankCode)), Point(20, 740)}) {
        longPressAndDrag(barIcon(3), target);
        EXPECT_EQ(codesOf(tabs.inViewArray()), (TabBarOrder{0, 2, 1, 3, 4, Bar::kMoreCode, Bar::kRankCode,
                                                            Bar::kDownloadCode}));
        EXPECT_EQ(barIcon(3)->frame(), Rect(404, 712, 100, 56));
    }
    // Home cannot be lifted; held and released it selects nothing.
    longPressAndDrag(barIcon(0), uitest::screenPointOf(barIcon(0)));
    EXPECT_EQ(barIcon(0)->frame(), Rect(59, 712, 100, 56));
}

TEST_F(TabBarTest, BoxedIconsSelectTheirPageUnderMoreAndTheDownloadsIconClearsEveryHighlight)
{
    Bar& tabs = openBar();
    QStringList posted;
    auto& centre = platform::NotificationCenter::defaultCenter();
    std::vector<platform::ObserverToken> tokens;
    for (const char* name : {kHomePageTabSelectNotification, kNSNotificationCloseSearchView,
                             kNSNotificationClosePersonalCenter})
        tokens.push_back(centre.addObserver(name, nullptr, [&](const platform::Notification& n) { posted << n.name; }));

    customMoreImgView* more = tabs.getCustomMoreImgView();
    ASSERT_TRUE(uitest::tap(more));
    ASSERT_TRUE(uitest::tap(boxIcon(7)));
    settle();
    const int index = boxIcon(7)->tag() - Bar::kBaseTag;
    EXPECT_EQ(tabs.selectedIndex(), index);
    EXPECT_TRUE(tabs.isInMoreList(index));
    EXPECT_EQ(pageCode(index), 7);
    EXPECT_TRUE(asBasePage(tabs.getSelectedViewController()));
    EXPECT_TRUE(tabs.isMoreNavigationController());
    EXPECT_EQ(tabs.currChannelCateCode(), 7);
    EXPECT_TRUE(more->isDragViewDidSelect());
    EXPECT_TRUE(boxIcon(7)->isDragViewDidSelect());
    EXPECT_FALSE(barIcon(0)->isDragViewDidSelect());
    EXPECT_EQ(tabs.customBgImgView()->frame(), more->frame());
    EXPECT_FALSE(tabs.getTTView());  // the box closed
    EXPECT_EQ(posted, QStringList({kNSNotificationCloseSearchView, kNSNotificationClosePersonalCenter}));

    DownLoadDragView* downloads = tabs.getDownloadDragView();
    ASSERT_TRUE(uitest::tap(downloads));
    settle();
    EXPECT_EQ(tabs.selectedIndex(), 6);
    EXPECT_TRUE(downloads->bSelected());
    EXPECT_EQ(tabs.customBgImgView(), nullptr);
    for (auto* v : tabs.inViewArray())
        EXPECT_FALSE(v->isDragViewDidSelect()) << v->cateCode();
    for (auto* v : tabs.outViewArray())
        EXPECT_FALSE(v->isDragViewDidSelect()) << v->cateCode();

    // Home again: it posts the home-tab notification and takes the highlight.
    posted.clear();
    ASSERT_TRUE(uitest::tap(barIcon(0)));
    settle();
    EXPECT_EQ(tabs.selectedIndex(), 0);
    EXPECT_TRUE(posted.contains(kHomePageTabSelectNotification));
    EXPECT_FALSE(downloads->bSelected());
    EXPECT_TRUE(barIcon(0)->isDragViewDidSelect());
}

TEST_F(TabBarTest, AChangedChannelListIsRepairedAtTheNextTap)
{
    Bar& tabs = openBar();
    tabs.selectRelativeChannelWithCatecode(3);
    settle();
    ChannelList changed = makeChannels(12);
    changed.removeAt(1);  // channel 1 (on the bar) is gone, channel 11 is new
    setChannels(changed);
    ChannelDataManager::sharedInstance().postChannelBasicInfoUpdateNotification();
    EXPECT_TRUE(tabs.channelInfoUpdated());
    EXPECT_TRUE(barIcon(1));  // nothing changes before the tap

    ASSERT_TRUE(uitest::tap(barIcon(4)));
    settle();
    EXPECT_FALSE(tabs.channelInfoUpdated());
    EXPECT_EQ(codesOf(tabs.inViewArray()), (TabBarOrder{0, 2, 3, 4, Bar::kMoreCode, Bar::kRankCode,
                                                        Bar::kDownloadCode}));
    EXPECT_EQ(codesOf(tabs.outViewArray()), (TabBarOrder{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(customItemDef::getOutsideTabBarItems()->last(), 11);
    for (int code : {2, 3, 4, 11})
        EXPECT_EQ(pageCode(tabs.getCurrSelectedIndex(code)), code) << code;
    EXPECT_EQ(tabs.currChannelCateCode(), 4);
}

// A tab chosen again while another shows starts on its first page, be it a
// channel's or the downloads page. The page pushed over it goes while the
// tab is still hidden, without appearing again: a detail page there would
// let its player play on for a moment before it went. Chosen while it
// shows, the tab drops it as well.
TEST_F(TabBarTest, ATabChosenAgainDropsThePagePushedOverItWithoutShowingIt)
{
    Bar& tabs = openBar();
    QMap<const void*, int> appeared;
    const platform::ObserverToken watch = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ui::ViewControllerDidAppearNotification, nullptr,
        [&](const platform::Notification& note) { ++appeared[note.object]; });
    struct Tab {
        const char* name;
        _customImgView* icon;
        _customImgView* other;
    };
    for (const Tab& tab : {Tab{"a channel", barIcon(1), barIcon(2)},
                           Tab{"the downloads", tabs.getDownloadDragView(), barIcon(1)}}) {
        SCOPED_TRACE(tab.name);
        appeared.clear(); // a new page may take a gone one's address
        const int index = tab.icon->tag() - Bar::kBaseTag;
        const auto pushOverTheTab = [&] {
            ViewController* pushed = new ViewController;
            tabs.getCurrNavigationController(index)->pushViewController(pushed, false);
            settle();
            return QPointer<ViewController>(pushed);
        };

        ASSERT_TRUE(uitest::tap(tab.icon));
        settle();
        QPointer<ViewController> pushed = pushOverTheTab();
        const void* pushedPage = pushed.data();
        ASSERT_EQ(appeared.value(pushedPage), 1);
        ASSERT_TRUE(uitest::tap(tab.other));
        settle();
        ASSERT_TRUE(uitest::tap(tab.icon));
        settle();
        EXPECT_EQ(appeared.value(pushedPage), 1) << "the page pushed over the tab showed again";
        EXPECT_FALSE(pushed) << "the page pushed over the tab is still there";
        EXPECT_EQ(tabs.selectedIndex(), index);
        EXPECT_EQ(tabs.getCurrNavigationController(index)->viewControllers().size(), 1u);

        pushed = pushOverTheTab();
        ASSERT_TRUE(uitest::tap(tab.icon));
        settle();
        EXPECT_FALSE(pushed) << "the page pushed over the shown tab is still there";
        EXPECT_EQ(tabs.selectedIndex(), index);
    }
}

// A boxed channel tapped while a new list waits: the bar is rebuilt under the
// finger. A list of five channels or fewer builds no box, so its channels all
// come onto the bar and More goes (it would open nothing); a list that grows
// past five brings More back with the new channels in its box. A tapped
// channel that is still listed stays the page shown, under More.
TEST_F(TabBarTest, MoreStaysOnTheBarExactlyWhileThereIsABoxToOpen)
{
    setChannels(makeChannels(7));
    Bar& tabs = openBar();
    ASSERT_EQ(codesOf(tabs.outViewArray()), (TabBarOrder{5, 6}));
    auto tapBoxed = [&](int code) {
        ASSERT_TRUE(uitest::tap(tabs.getCustomMoreImgView()));
        settle();
        ASSERT_TRUE(boxIcon(code));
        ASSERT_TRUE(uitest::tap(boxIcon(code)));
        settle();
    };

    setChannels(makeChannels(3));
    ChannelDataManager::sharedInstance().postChannelBasicInfoUpdateNotification();
    tapBoxed(6);
    EXPECT_EQ(codesOf(tabs.inViewArray()), (TabBarOrder{0, 1, 2, Bar::kRankCode, Bar::kDownloadCode}));
    EXPECT_FALSE(tabs.getCustomMoreImgView());
    EXPECT_EQ(tabs.selectedIndex(), 0);
    EXPECT_TRUE(barIcon(0)->isDragViewDidSelect());

    setChannels(makeChannels(9));
    ChannelDataManager::sharedInstance().postChannelBasicInfoUpdateNotification();
    ASSERT_TRUE(uitest::tap(barIcon(2)));
    settle();
    EXPECT_EQ(codesOf(tabs.inViewArray()),
              (TabBarOrder{0, 1, 2, Bar::kMoreCode, Bar::kRankCode, Bar::kDownloadCode}));
    EXPECT_EQ(codesOf(tabs.outViewArray()), (TabBarOrder{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(tabs.currChannelCateCode(), 2);

    setChannels(makeChannels(10));
    ChannelDataManager::sharedInstance().postChannelBasicInfoUpdateNotification();
    tapBoxed(7);
    EXPECT_EQ(tabs.currChannelCateCode(), 7);
    EXPECT_EQ(pageCode(tabs.selectedIndex()), 7);
    EXPECT_TRUE(tabs.getCustomMoreImgView()->isDragViewDidSelect());
    EXPECT_FALSE(barIcon(0)->isDragViewDidSelect());
    EXPECT_EQ(tabs.customBgImgView()->frame(), tabs.getCustomMoreImgView()->frame());
    // More opens its box at every tap.
    ASSERT_TRUE(uitest::tap(tabs.getCustomMoreImgView()));
    settle();
    EXPECT_TRUE(tabs.getTTView());
}

// The screen paints only what changes. A tap that rebuilds the bar moves the
// selected background and every icon in animations; the pixels left on the
// screen at every step are those of painting it whole (no stale strip of the
// background where it passed).
TEST_F(TabBarTest, ARebuildOnATapLeavesNoStalePixelsOnTheScreen)
{
    setChannels(makeChannels(7));
    Bar& tabs = openBar();
    using testing_support::paintPosted;
    paintPosted();
    setChannels(makeChannels(3));
    ChannelDataManager::sharedInstance().postChannelBasicInfoUpdateNotification();
    ASSERT_TRUE(uitest::tap(barIcon(1)));
    for (int step = 0; step < 30; ++step) {
        time.advance(0.025);
        paintPosted();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    paintPosted();
    ASSERT_EQ(tabs.currChannelCateCode(), 1);
    const QImage bar = testing_support::wholeScreenPixels().copy(0, 700, 1024, 68);
    const QImage onScreen = testing_support::surfacePixels().copy(0, 700, 1024, 68);
    if (bar != onScreen) {
        testing_support::savePicture("tab-bar-rebuilt-shown", [&](const QString& path) { return onScreen.save(path); });
        testing_support::savePicture("tab-bar-rebuilt-whole", [&](const QString& path) { return bar.save(path); });
    }
    EXPECT_TRUE(bar == onScreen) << "the bar on screen differs from the bar painted whole";
}

// A tap that rebuilds the bar under the finger, and the next tap on another
// tab a moment after it (before the new icons' short wait to show on a bar
// that is not yet shown): the second tap chooses its tab.
TEST_F(TabBarTest, ATapRightAfterARebuildOnATapChoosesItsTab)
{
    Bar& tabs = openBar();
    setChannels(makeChannels(12));
    ChannelDataManager::sharedInstance().postChannelBasicInfoUpdateNotification();
    ASSERT_TRUE(uitest::tap(barIcon(1)));
    ASSERT_EQ(tabs.currChannelCateCode(), 1);
    ASSERT_FALSE(tabs.channelInfoUpdated());
    time.advance(0.05);
    const Point second = uitest::screenPointOf(barIcon(2));
    uitest::pressAt(second);
    uitest::releaseAt(second);
    settle();
    EXPECT_EQ(tabs.currChannelCateCode(), 2) << "the tap after the rebuild was lost";
    EXPECT_EQ(pageCode(tabs.selectedIndex()), 2);
}

// The first tap after a new channel list may be on the downloads icon: the
// bar is rebuilt under the finger, and the downloads icon alone looks selected.
TEST_F(TabBarTest, ADownloadsTapThatRebuildsTheBarLeavesOnlyTheDownloadsIconSelected)
{
    Bar& tabs = openBar();
    setChannels(makeChannels(12));
    ChannelDataManager::sharedInstance().postChannelBasicInfoUpdateNotification();
    ASSERT_TRUE(tabs.channelInfoUpdated());

    ASSERT_TRUE(uitest::tap(tabs.getDownloadDragView()));
    settle();
    EXPECT_FALSE(tabs.channelInfoUpdated());
    DownLoadDragView* downloads = tabs.getDownloadDragView();
    ASSERT_TRUE(downloads);
    EXPECT_TRUE(downloads->bSelected());
    EXPECT_EQ(tabs.selectedIndex(), downloads->tag() - Bar::kBaseTag);
    EXPECT_EQ(tabs.currChannelCateCode(), Bar::kDownloadCode);
    EXPECT_FALSE(tabs.customBgImgView());
    for (auto* v : tabs.inViewArray())
        EXPECT_FALSE(v->isDragViewDidSelect()) << v->cateCode();
}

TEST_F(TabBarTest, AnEmptyChannelListBuildsAndSavesNothingUntilTheListArrives)
{
    setChannels({});
    ChannelDataManager::sharedInstance().setIsUpdating(true);  // no refresh from the service
    Bar& tabs = openBar();
    ChannelDataManager::sharedInstance().setIsUpdating(false);
    EXPECT_TRUE(tabs.inViewArray().empty());
    EXPECT_TRUE(tabs.viewControllers().empty());
    EXPECT_FALSE(customItemDef::getOnTabBarItems());
    EXPECT_FALSE(customItemDef::getOutsideTabBarItems());

    setChannels(makeChannels(7));
    ChannelDataManager::sharedInstance().postChannelBasicInfoUpdateNotification();
    settle();
    EXPECT_EQ(codesOf(tabs.inViewArray()), (TabBarOrder{0, 1, 2, 3, 4, Bar::kMoreCode, Bar::kRankCode,
                                                        Bar::kDownloadCode}));
    EXPECT_EQ(customItemDef::getOutsideTabBarItems(), (TabBarOrder{5, 6}));
    EXPECT_EQ(tabs.viewControllers().size(), 9u);
    EXPECT_EQ(tabs.selectedIndex(), 0);
}

// Off screen the bar lets its view go on a memory warning; its icons go with
// it and come back when it is shown again.
TEST_F(TabBarTest, AnUnloadedBarLetsItsIconsGoAndBuildsThemAgain)
{
    Bar& tabs = openBar();
    ASSERT_FALSE(tabs.inViewArray().empty());
    QPointer<View> icon(tabs.inViewArray().front());
    window->setRootViewController(nullptr);
    tabs.didReceiveMemoryWarning();
    settle();
    EXPECT_FALSE(tabs.isViewLoaded());
    EXPECT_FALSE(icon);
    EXPECT_TRUE(tabs.inViewArray().empty());
    EXPECT_FALSE(tabs.customBgImgView());

    window->setRootViewController(&tabs);
    settle();
    EXPECT_EQ(codesOf(tabs.inViewArray()), (TabBarOrder{0, 1, 2, 3, 4, Bar::kMoreCode, Bar::kRankCode,
                                                        Bar::kDownloadCode}));
    for (auto* v : tabs.inViewArray())
        EXPECT_TRUE(v->isDescendantOfView(tabs.view())) << v->cateCode();
}

TEST_F(TabBarTest, AChannelWithoutAPageGetsNoIconSoLaterTagsStillMatchTheirPages)
{
    setChannels(makeChannels(8, {{2, QStringLiteral("0")}}));
    Bar& tabs = openBar();
    EXPECT_EQ(codesOf(tabs.inViewArray()), (TabBarOrder{0, 1, 3, 4, Bar::kMoreCode, Bar::kRankCode,
                                                        Bar::kDownloadCode}));
    EXPECT_EQ(codesOf(tabs.outViewArray()), (TabBarOrder{5, 6, 7}));
    for (int code : {1, 3, 4, Bar::kRankCode, 5, 6, 7})
        EXPECT_EQ(tabs.getCurrSelectedIndex(code) >= 0 ? pageCode(tabs.getCurrSelectedIndex(code)) : -2,
                  code == Bar::kRankCode ? 100001 : code)
            << code;
}

TEST_F(TabBarTest, PersonalCentreIconTakesSubscriptionMarksAndEntryPoints)
{
    ChannelList channels = makeChannels(4);
    channels[3]->channelID = QString::number(Bar::kPersonalCenterCode);
    setChannels(channels);
    Bar& tabs = openBar();
    auto& centre = platform::NotificationCenter::defaultCenter();
    customDragView* personal = tabs.getPersonalCenterDragView();
    ASSERT_TRUE(personal);
    centre.post(kSubscribedAlbumVideoUpdated);
    ASSERT_TRUE(personal->pushNewImgView());
    EXPECT_EQ(personal->pushNewImgView()->superview(), personal);
    centre.post(kSubscribedAlbumVideoUnUpdated);
    EXPECT_FALSE(personal->pushNewImgView());

    tabs.enterPersonalCenter();
    EXPECT_EQ(tabs.selectedIndex(), tabs.getPersonalCenterViewControllerIndexInViewControllers());
    tabs.enterPersonalCenterSubscribePage(true);
    tabs.enterPersonalCenterSubscribePage(false);
    EXPECT_EQ(neighbours->rows, QList<int>({4}));
    EXPECT_EQ(neighbours->statusRequests, 2);
    tabs.enterDownloadPage();
    EXPECT_TRUE(tabs.getDownloadDragView()->bSelected());
    EXPECT_EQ(tabs.selectedIndex(), tabs.getDownloadDragView()->tag() - Bar::kBaseTag);
}

TEST_F(TabBarTest, TheBarIsDrawn)
{
    Bar& tabs = openBar();
    tabs.selectRelativeChannelWithCatecode(3);
    ASSERT_TRUE(uitest::tap(tabs.getCustomMoreImgView()));
    settle();
    QImage shot = tabs.view()->snapshot();
    EXPECT_FALSE(testing_support::saveViewPicture("tab-bar", tabs.view()).isEmpty());
    // The bar strip is drawn (not the page's dark background) and the box sits above it.
    EXPECT_NE(shot.pixelColor(2, 740), QColor(24, 26, 30));
    EXPECT_NE(shot.pixelColor(2, 690), QColor(24, 26, 30));
}

TEST_F(TabBarTest, ABoxedChannelDraggedOntoTheBarShrinksTheBoxAndTheMaskClosesIt)
{
    setChannels(makeChannels(13));  // a full box row: channels 5 to 12
    Bar& tabs = openBar();
    longPressAndDrag(barIcon(4), uitest::screenPointOf(tabs.getCustomMoreImgView()));
    ASSERT_EQ(tabs.outViewArray().size(), 9u);

    // Nine boxed icons take two rows.
    ASSERT_TRUE(uitest::tap(tabs.getCustomMoreImgView()));
    settle();
    ASSERT_TRUE(tabs.getTTView());
    EXPECT_EQ(tabs.getTTView()->frame(), Rect(0, 712 - 130, 1024, 130));
    EXPECT_EQ(boxIcon(4)->frame(), Rect(865, 651 - 65, 100, 56));  // second row, rightmost column

    longPressAndDrag(boxIcon(5), uitest::screenPointOf(barIcon(2), Point(20, 28)));
    EXPECT_EQ(codesOf(tabs.inViewArray()), (TabBarOrder{0, 1, 5, 2, 3, Bar::kMoreCode, Bar::kRankCode,
                                                        Bar::kDownloadCode}));
    EXPECT_EQ(customItemDef::getOutsideTabBarItems(), (TabBarOrder{6, 7, 8, 9, 10, 11, 12, 4}));
    EXPECT_EQ(tabs.getTTView()->frame(), Rect(0, 712 - 65, 1024, 65));
    EXPECT_TRUE(barIcon(5)->frame() == Rect(289, 712, 100, 56));

    // With eight icons on the bar a boxed icon slides back into the box.
    const Rect slot = boxIcon(6)->frame();
    longPressAndDrag(boxIcon(6), uitest::screenPointOf(barIcon(3)));
    EXPECT_EQ(tabs.inViewArray().size(), 8u);
    EXPECT_EQ(boxIcon(6)->frame(), slot);

    // A tap on the page mask closes the box.
    View* mask = tabs.view()->viewWithTag(Bar::kPageMaskTag);
    ASSERT_TRUE(mask);
    uitest::tapAt(Point(500, 300));
    settle();
    EXPECT_FALSE(tabs.getTTView());
    EXPECT_FALSE(tabs.view()->viewWithTag(Bar::kPageMaskTag));
}

TEST_F(TabBarTest, AnOlderBarLayoutIsConvertedOnce)
{
    struct Case {
        TabBarOrder bar, box, convertedBar, convertedBox;
    };
    const int R = Bar::kRankCode, M = Bar::kMoreCode, D = Bar::kDownloadCode;
    for (const Case& c : {
             // Nine entries: rank becomes More, the entry before it goes to the box.
             Case{{0, 1, 2, 3, 4, 5, 6, R, 7}, {8}, {0, 1, 2, 3, 4, 5, M, R, D}, {8, 6}},
             // Fewer entries: only the tail is rebuilt.
             Case{{0, 1, 2, M, 3}, {4}, {0, 1, 2, M, R, D}, {4}},
             // Already converted, or nothing to find: untouched.
             Case{{0, 1, M, R, D}, {2}, {0, 1, M, R, D}, {2}},
             Case{{0, 1, 2}, {3}, {0, 1, 2}, {3}},
         }) {
        customItemDef::saveOnTabBarItems(c.bar);
        customItemDef::saveOutsideTabBarItems(c.box);
        Bar().updateTabBarItemsForUpgrading();
        EXPECT_EQ(customItemDef::getOnTabBarItems(), c.convertedBar);
        EXPECT_EQ(customItemDef::getOutsideTabBarItems(), c.convertedBox);
    }
}
