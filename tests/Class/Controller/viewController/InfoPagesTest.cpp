// The basic-video info page (title with its underline, stars, description,
// play, the flip back to the host's cover) and the periodical list (the
// current issue selected, a choice reported, the popover's size).
#include "Class/Controller/viewController/InfoPageViewController.h"
#include "Class/View/CustomView/StarView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Runs the info page and the issue list without an application around them. The small structs
// either supply what a controller asks of its host (a cover, the page dots) or record what it
// tells its container, player or delegate, so the tests read the outcome from plain fields. Data
// is set on a controller before its appearance is begun and ended by hand, and the results are
// read after that. The flip is stepped through on virtual time, so its checks fall at known
// moments before and after the delay.
struct InfoPagesHost : InfoPageHost {
    View* selectedCoverView() override { return cover; }
    View* pageControl() override { return dots; }
    View* cover = nullptr;
    View* dots = nullptr;
};

class InfoPagesContainer : public View, public InfoPageContainer {
public:
    using View::View;
    void setState(int s) override { state = s; }
    int state = 0;
};

struct InfoPagesPlayer : videoPlayDelegate {
    void playVideo(BasicVideo& video) override { played << video.getVideoTitle(); }
    QStringList played;
};

struct InfoPagesChoice : PeriodicalViewControllerDelegate {
    void didSelectPeriodicalItems(const PeriodicalItemPtr& item) override { chosen << item->periodicalId; }
    QList<int> chosen;
};

BasicVideoPtr infoPagesVideo(const QString& title, double score)
{
    auto video = std::make_shared<BasicVideo>();
    video->setVideoInfo({{"title", title}, {"score", score}});
    return video;
}

TEST(InfoPagesTest, TheInfoPageShowsTheVideoPlaysItAndFlipsBackToTheCover)
{
    testing_support::VirtualTime time;
    Window window;
    window.makeKeyAndVisible();
    auto* container = new InfoPagesContainer(Rect(0, 0, 480, 480));
    window.addSubview(container);
    auto* cover = new View(Rect(500, 100, 200, 200));
    window.addSubview(cover);
    auto* dots = new View(Rect(0, 600, 100, 20));
    // Starts invisible so that the alpha of 1 at the end can only come from the flip back.
    dots->setAlpha(0);
    window.addSubview(dots);
    InfoPagesHost host;
    host.cover = cover;
    host.dots = dots;
    InfoPagesPlayer player;

    InfoPageViewController page;
    const BasicVideoPtr first = infoPagesVideo(QStringLiteral("短"), 7);
    first->setPlayDelegate(&player);
    page.setBasicVideo(first);
    page.setHomePageViewController(&host);
    container->addSubview(page.view());
    page.beginAppearanceTransition(true, false);
    page.endAppearanceTransition();
    EXPECT_EQ(page.titleLabel()->text(), QStringLiteral("短"));
    const double shortWidth = page.underline()->frame().width();
    // The underline is the measured title plus 6 points, so the expected width is computed with
    // the label's own font and not written as a fixed number.
    EXPECT_EQ(shortWidth, textSize(QStringLiteral("短"), page.titleLabel()->font()).width + 6);
    EXPECT_EQ(page.underline()->frame().y(), page.grayLine()->frame().y());
    page.playBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(player.played, QStringList{QStringLiteral("短")});

    // Shown again for another video: the underline follows the new title.
    page.beginAppearanceTransition(false, false);
    // The page must have left before it is shown again: the new video is set while it is away, and
    // the second appearance has to measure the title afresh. Eight characters against one make the
    // wider underline certain.
    page.endAppearanceTransition();
    page.setBasicVideo(infoPagesVideo(QStringLiteral("一个长得多的标题"), 9));
    page.beginAppearanceTransition(true, false);
    page.endAppearanceTransition();
    EXPECT_GT(page.underline()->frame().width(), shortWidth);

    // The host's cover flow asks for the flip: the page goes after 0.8 s.
    QStringList notes;
    // Declared after the list the callbacks write to, so the tokens are destroyed before it. The
    // callbacks capture the name by value, because the loop variable changes from one observer to
    // the next.
    std::vector<platform::ObserverToken> tokens;
    for (const char* name : {kIgnoreUserInteractionNotification, kRecoverUserInteractionNotification,
                             kReceiveUserInteractionNotification})
        tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(name), nullptr, [&notes, name](const platform::Notification&) { notes << name; }));
    platform::NotificationCenter::defaultCenter().post(kAutoFlipBackNotification);
    EXPECT_EQ(container->state, 1);
    // Checked before time moves: the post itself sets the container's state and sends the first
    // broadcast, while the other two wait for the end of the flip.
    EXPECT_EQ(notes, QStringList{kIgnoreUserInteractionNotification});
    time.advance(0.9);
    EXPECT_FALSE(page.view()->superview());
    EXPECT_EQ(notes.size(), 3);
    // The page lets go of its host and its video once it has flipped back, so a further showing
    // needs both set again.
    EXPECT_FALSE(page.homePageViewController());
    EXPECT_FALSE(page.basicVideo());
    EXPECT_EQ(dots->alpha(), 1);
    // The three that remain are the container, the cover and the dots; a fourth would be a mask
    // left lying over the window.
    EXPECT_EQ(window.subviews().size(), 3u); // the mask is gone
}

TEST(InfoPagesTest, ThePeriodicalListMarksTheCurrentIssueAndReportsAChoice)
{
    testing_support::VirtualTime time;
    QList<PeriodicalItemPtr> items;
    // The ids run from 100 to 111, so an issue's row is its id minus 100. The first three carry
    // the flag that the grey title is expected for.
    for (int i = 0; i < 12; ++i)
        items << std::make_shared<PeriodicalItem>(PeriodicalItem{100 + i, QStringLiteral("第%1期").arg(i + 1), i < 3});
    PeriodicalViewController list;
    list.view()->setFrame(Rect(0, 0, 320, 480));
    list.setPeriodicalItems(items);
    list.setCurrentPeridicalID(104);
    InfoPagesChoice choice;
    list.setDelegate(&choice);
    list.beginAppearanceTransition(true, false);
    list.endAppearanceTransition();
    // Id 104 is at index 4, so the current issue is found by its id and not by its position or
    // title.
    EXPECT_EQ(list.tableView()->indexPathForSelectedRow(), (IndexPath{0, 4}));
    TableViewCell* read = list.cellForRowAtIndexPath(list.tableView(), IndexPath{0, 0});
    EXPECT_EQ(read->textLabel()->textColor(), QColor(Qt::gray));
    // Row 5 is used and not row 4, which is selected, so the colour depends on the flag alone.
    TableViewCell* unread = list.cellForRowAtIndexPath(list.tableView(), IndexPath{0, 5});
    EXPECT_EQ(unread->textLabel()->textColor(), QColor(Qt::black));

    // Selecting a row from code does not report a choice, so the delegate method is called by hand
    // as well. The list of exactly one id would show a second report.
    list.tableView()->selectRowAtIndexPath(IndexPath{0, 7}, false, TableViewScrollPosition::None);
    list.didSelectRowAtIndexPath(list.tableView(), IndexPath{0, 7});
    EXPECT_EQ(choice.chosen, QList<int>{107});
    EXPECT_EQ(list.currentPeridicalID(), 107);

    // Twelve rows of 60 points and a bar of 44 exceed 471: the popover stops there.
    QVariantMap asked;
    list.setPresentPopoverSelector([&](const QVariantMap& info) { asked = info; });
    list.setPopoverFromRect(Rect(10, 20, 30, 40));
    ScrollView content(Rect(0, 0, 320, 100));
    content.setContentSize(Size(320, 100));
    list.presentPopover(&content);
    // The full height would be 12 × 60 + 44 = 764, which is cut to 471; the width stays that of
    // the list. Sizes and rectangles travel as strings in this braces form.
    EXPECT_EQ(asked.value("popoverContentSize").toString(), QStringLiteral("{320, 471}"));
    EXPECT_EQ(asked.value("popoverFromRect").toString(), QStringLiteral("{{10, 20}, {30, 40}}"));

    // A current id that matches no issue selects nothing.
    PeriodicalViewController other;
    // Here the issues and the id are set before the view is first asked for, the reverse of the
    // list above. Id 1 lies outside 100 to 111.
    other.setPeriodicalItems(items);
    other.setCurrentPeridicalID(1);
    other.view();
    EXPECT_FALSE(other.tableView()->indexPathForSelectedRow());
}

} // namespace
