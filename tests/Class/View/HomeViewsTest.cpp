// The home page's views on virtual time: the focus carousel (a new list, its
// texts, stepping every 5 s and wrapping from the last item to the first
// without a visible jump, the screen moving its drawn pixels at each step,
// every page in view holding its item's picture with fewer than four items,
// only the spinner in view keeping its timer, the cached pictures decoded
// once and read again when their file changed, taps, the player stopping it),
// the theme strip (pages and indicator, page tracking, pictures asked for
// again only for new addresses) and the continue-watching banner (its width
// from its title, the record order, the touch rule, fading in, staying and
// fading out).
#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/OtherViews/FocusScrollView.h"
#include "Class/View/OtherViews/PlayRemindingView.h"
#include "Class/View/OtherViews/ThemeScrollView.h"
#include "Class/View/QVLabel/QVLabel.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/ImageDownloader/QVDownloadCache.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/LogCenter/CapturingLogSender.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AnimationClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"
#include "support/ScrollPulls.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

constexpr double kHomeViewsPage = FocusScrollView::kPageWidth;

VideoAlbumPtr homeViewsAlbum(int aid, const QString& title, const QString& description = {},
                             const QString& action = {})
{
    auto info = std::make_shared<VideoAlbumInfo>();
    info->aid = aid;
    info->vid = aid + 100;
    info->cid = 2;
    info->albumTitle = title;
    info->videoTitle = title;
    info->albumDescription = description;
    info->actionUrl = action;
    auto album = VideoAlbum::videoAlbumWithAlbumInfo(info);
    album->aid = aid;
    return album;
}

// Counts the pixels the screen's surface paints.
class HomeViewsPaintLog : public QObject {
public:
    long long pixels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += 1LL * r.width() * r.height();
        return QObject::eventFilter(watched, event);
    }
};

struct HomeViewsParent : FocusScrollViewParent {
    void focusScrollViewOpenDetailPage(const VideoAlbumPtr& album, const QString& source) override
    {
        calls << QStringLiteral("detail %1 %2").arg(album->aid).arg(source);
    }
    void focusScrollViewPresentPlayer(const VideoAlbumPtr& album, const QVariantMap& info) override
    {
        calls << QStringLiteral("player %1 %2").arg(album->aid).arg(info.value("kUserInfoKeyPlayerSourceID").toString());
    }
    void focusScrollViewPerformAction(const QString& url, const QString& title) override
    {
        calls << QStringLiteral("action %1 %2").arg(url, title);
    }
    void focusScrollViewSelectedIndexChanged(int index) override { lastFocusIndex = index; }
    QStringList calls;
    int lastFocusIndex = -1;
};

class HomeViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        View::setAnimationsEnabled(true);
        LogCenter::sharedCenter().setDMManager(std::make_unique<CapturingSender>(records));
        LogCenter::sharedCenter().setDMRealTimeLogManager(std::make_unique<CapturingSender>(records));
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        host = new View(Rect(0, 0, 1024, 768));
        window->addSubview(host);
    }
    void TearDown() override
    {
        delete host.data();
        window.reset();
        time.advance(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LogCenter::sharedCenter().setDMManager(nullptr);
        LogCenter::sharedCenter().setDMRealTimeLogManager(nullptr);
    }
    FocusScrollView* carousel(int count)
    {
        auto* view = new FocusScrollView(Rect(8, 9, 1008, 350));
        view->setParentViewController(&parent);
        host->addSubview(view);
        VideoAlbumList videos;
        for (int i = 0; i < count; ++i)
            videos << homeViewsAlbum(100 + i, QStringLiteral("Item %1").arg(i), QStringLiteral("About %1").arg(i));
        view->setFocusVideoArray(videos);
        return view;
    }
    // The item whose picture stands at the page on screen.
    static int shownItem(FocusScrollView* view)
    {
        const double x = view->scrollView()->contentOffset().x;
        for (FocusImageView* picture : view->pictureViews())
            if (std::abs(picture->frame().x() - x) < 0.5)
                return picture->tag() - 1;
        return -1;
    }
    int actions(int actionID) const { return countUserActions(records, actionID); }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    std::vector<std::shared_ptr<LogItem>> records;
    std::unique_ptr<Window> window;
    QPointer<View> host;
    HomeViewsParent parent;
};

TEST_F(HomeViewsTest, NewFocusListStartsAtTheFirstItemWithItsTexts)
{
    FocusScrollView* view = carousel(0);
    EXPECT_EQ(view->itemCount(), FocusScrollView::kPlaceholderCount);
    EXPECT_TRUE(view->playButton()->isHidden());
    VideoAlbumList videos{homeViewsAlbum(1, "Short"), homeViewsAlbum(2, "A title of twelve", "About two"),
                          homeViewsAlbum(3, "Promotion", "", "qumavideohd://qva://action.cmd?action=1.18")};
    view->setFocusVideoArray(videos);
    EXPECT_EQ(view->selectedIndex(), 0);
    EXPECT_EQ(parent.lastFocusIndex, 0);
    EXPECT_EQ(view->scrollView()->contentOffset().x, 2 * kHomeViewsPage);
    EXPECT_EQ(view->scrollView()->contentSize().width, 7 * kHomeViewsPage);
    EXPECT_EQ(view->pageControl()->numberOfPages(), 3);
    struct Texts { int index; bool twoLines; QString description; bool playHidden; };
    // A banner without a description shows none, not a lone "无".
    for (const Texts& t : {Texts{0, false, QString(), false}, Texts{1, true, "About two", false},
                           Texts{2, false, QString(), true}}) {
        SCOPED_TRACE(t.index);
        while (view->selectedIndex() != t.index) {
            view->autoScrollFrameNumber(1);
            time.advance(0.5);
        }
        EXPECT_EQ(view->titleLabel()->bReLayout(), t.twoLines);
        EXPECT_EQ(view->descriptionLabel()->text(), t.description);
        EXPECT_EQ(view->playButton()->isHidden(), t.playHidden);
        EXPECT_EQ(view->pageControl()->selectedIndex(), t.index);
    }
}

TEST_F(HomeViewsTest, CarouselStepsEveryFiveSecondsAndWrapsWithoutAVisibleJump)
{
    FocusScrollView* view = carousel(3);
    view->focusScrollViewWillAppear();
    ASSERT_TRUE(view->isAutoScrolling());
    time.advance(4.9);
    EXPECT_EQ(view->selectedIndex(), 0);
    time.advance(0.1);
    EXPECT_TRUE(view->isAnimating());
    time.advance(0.5);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->selectedIndex(), 1);
    EXPECT_EQ(view->scrollView()->contentOffset().x, 3 * kHomeViewsPage);
    EXPECT_EQ(shownItem(view), 1);
    time.advance(5.5);
    EXPECT_EQ(view->selectedIndex(), 2);
    EXPECT_EQ(shownItem(view), 2);
    // From the last item forward: the first item stands on page n + 2.
    time.advance(5.5);
    EXPECT_EQ(view->selectedIndex(), 0);
    EXPECT_EQ(view->scrollView()->contentOffset().x, 5 * kHomeViewsPage);
    EXPECT_EQ(shownItem(view), 0);
    // The next step ends n pages back, on the second item at home.
    time.advance(5.5);
    EXPECT_EQ(view->selectedIndex(), 1);
    EXPECT_EQ(view->scrollView()->contentOffset().x, 3 * kHomeViewsPage);
    EXPECT_EQ(shownItem(view), 1);
    EXPECT_EQ(view->lastPlacement(), FocusScrollView::Placement::Home);
    // Each step logged the item it brought on screen.
    EXPECT_GE(records.size(), 4u);
    // And back across the other end by the indicator's step.
    view->autoScrollFrameNumber(-1);
    time.advance(0.5);
    view->autoScrollFrameNumber(-1);
    time.advance(0.5);
    EXPECT_EQ(view->selectedIndex(), 2);
    EXPECT_EQ(shownItem(view), 2);
    // The player stops the advance.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("the player will start palay"));
    time.advance(0.6);
    EXPECT_FALSE(view->isAutoScrolling());
    time.advance(10);
    EXPECT_EQ(view->selectedIndex(), 2);
}

TEST_F(HomeViewsTest, ACarouselStepMovesThePicturesDrawnPixelsAndLeavesThoseOfAWholePaint)
{
    FocusScrollView* view = carousel(5);
    // Pictures of their own, to tell the pages apart on the screen.
    for (FocusImageView* picture : view->pictureViews()) {
        QImage pixels(QSize(200, 83), QImage::Format_RGB32);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                pixels.setPixel(x, y, qRgb(x, (y * 3 + picture->tag() * 70) % 256, (x * y + picture->tag() * 40) % 256));
        picture->removeSpinner();
        picture->setImage(Image(pixels));
    }
    QWidget* surface = Screen::mainScreen()->surface();
    HomeViewsPaintLog log;
    surface->installEventFilter(&log);
    using testing_support::paintPosted;
    const auto shown = testing_support::surfacePixels;
    const auto whole = testing_support::wholeScreenPixels;
    // The stretched pictures come from their kept copies from the second
    // drawing on: all of it once more from those.
    paintPosted();
    whole();
    Screen::mainScreen()->update();
    paintPosted();
    ASSERT_EQ(shown(), whole());

    // Round the items and over the wrap.
    int wholePaints = 0;
    for (int step = 0; step < 6; ++step) {
        view->autoScrollFrameNumber(1);
        int frames = 0;
        while (view->isAnimating() && frames < 40) {
            log.pixels = 0;
            time.advance(1.0 / 60);
            paintPosted();
            ++frames;
            ASSERT_EQ(shown(), whole()) << "step " << step << ", frame " << frames;
            // The strip's pixels move: what comes into view, the panel over
            // its end and the edges of the frame are painted. Once a round,
            // come to rest on a wrap page, the strip jumps by all the items
            // to the same picture at home: that is painted whole.
            if (log.pixels >= kHomeViewsPage * 330 / 2)
                ++wholePaints;
        }
        EXPECT_GT(frames, 10);
        EXPECT_EQ(view->selectedIndex(), (step + 1) % 5);
    }
    EXPECT_EQ(wholePaints, 1);
    surface->removeEventFilter(&log);
}

TEST_F(HomeViewsTest, OnlyTheSpinnerOfThePageInViewKeepsItsTimer)
{
    Screen::mainScreen()->surface();
    FocusScrollView* view = carousel(5);
    using testing_support::paintPosted;
    // No picture comes: every page keeps its spinner. The one in view spins;
    // those on pages out of view rest after a tick, and the page a step
    // brings in spins.
    for (int step = 0; step < 2; ++step) {
        for (int i = 0; i < 3; ++i) {
            time.advance(0.1);
            paintPosted();
        }
        const double x = view->scrollView()->contentOffset().x;
        int spinning = 0;
        for (FocusImageView* picture : findSubviewsOfType<FocusImageView>(view->scrollView())) {
            ImageView* spinner = picture->spinner();
            ASSERT_TRUE(spinner && spinner->isAnimating());
            const bool inView = std::abs(picture->frame().x() - x) < 0.5;
            EXPECT_EQ(spinner->isAnimationTicking(), inView) << "step " << step << ", item " << picture->tag() - 1;
            spinning += inView ? 1 : 0;
        }
        EXPECT_EQ(spinning, 1) << "step " << step;
        EXPECT_EQ(shownItem(view), step);
        view->autoScrollFrameNumber(1);
        for (int frames = 0; view->isAnimating() && frames < 60; ++frames) {
            time.advance(1.0 / 60);
            paintPosted();
        }
    }
}

TEST_F(HomeViewsTest, EveryPageInViewShowsItsItemsPictureOverTheWrapAndWithFewerThanFourItems)
{
    // One picture cannot stand on every page that comes into view with fewer
    // than four items, and the last step before the jump back shows a part
    // of the page past the strip's end: those pages (under the panel, or
    // coming in) showed the background.
    for (int count : {1, 2, 3, 5}) {
        SCOPED_TRACE(count);
        FocusScrollView* view = carousel(count);
        // Pictures of their own, delivered as the loader does (to the
        // selected item and its neighbours).
        const auto deliver = [&] {
            for (int i = 0; i < count; ++i) {
                const QString url = QStringLiteral("http://127.0.0.1/focus/%1.jpg").arg(i);
                view->focusVideoArray()[i]->albumInfo->bigVideoImageUrl = url;
                QImage pixels(QSize(200, 83), QImage::Format_RGB32);
                pixels.fill(QColor::fromHsv(i * 100 % 360, 160, 220));
                view->imageLoaderDidLoadImage(pixels, url);
            }
        };
        const auto checkPages = [&](int step, int frame) {
            const double x = view->scrollView()->contentOffset().x;
            const double width = view->contentView()->bounds().width();
            for (int page = int(std::floor(x / kHomeViewsPage)); page * kHomeViewsPage < x + width - 0.5; ++page) {
                const FocusImageView* picture = view->pictureOnPage(page);
                ASSERT_NE(picture, nullptr) << "step " << step << ", frame " << frame << ", page " << page;
                EXPECT_EQ(picture->tag() - 1, ((page - 2) % count + count) % count) << "step " << step;
                EXPECT_TRUE(picture->image() == view->pictureViews()[size_t(picture->tag() - 1)]->image())
                    << "step " << step << ", page " << page;
            }
        };
        // Round the items twice forward, then back over the first item.
        std::vector<int> steps(size_t(2 * count + 2), 1);
        steps.insert(steps.end(), size_t(count + 2), -1);
        for (size_t i = 0; i < steps.size(); ++i) {
            deliver();
            view->autoScrollFrameNumber(steps[i]);
            for (int frame = 0; view->isAnimating() && frame < 40; ++frame) {
                time.advance(1.0 / 60);
                checkPages(int(i), frame);
            }
            checkPages(int(i), -1);
            if (count == 3 && i == 2)
                testing_support::saveViewPicture(QStringLiteral("home-carousel-three-items-first-after-the-wrap"),
                                                 view);
        }
        view->removeAndDelete();
        time.advance(1);
    }
}

TEST_F(HomeViewsTest, CachedPicturesAreDecodedOnceAndReadAgainWhenTheirFileChanged)
{
    auto* view = new FocusScrollView(Rect(8, 9, 1008, 350));
    view->setParentViewController(&parent);
    host->addSubview(view);
    QVDownloadCache* cache = view->imageLoader()->downloadCache();
    ASSERT_NE(cache, nullptr);
    const auto colour = [](int item) { return QColor::fromHsv(item * 70, 160, 220).rgb(); };
    const auto store = [&](const QString& url, QRgb fill, int width) {
        QImage pixels(QSize(width, 40), QImage::Format_RGB32);
        pixels.fill(fill);
        ASSERT_TRUE(pixels.save(cache->filePathWithURL(url), "PNG"));
    };
    // No server answers there: a picture not in the cache stays asked for.
    const auto url = [](int item) { return QStringLiteral("http://127.0.0.1:9/focus/%1.jpg").arg(item); };
    VideoAlbumList videos;
    for (int i = 0; i < 5; ++i) {
        videos << homeViewsAlbum(100 + i, QStringLiteral("Item %1").arg(i));
        videos.back()->albumInfo->bigVideoImageUrl = url(i);
        store(url(i), colour(i), 80);
    }
    // Every cached picture is delivered at once when the list is set.
    view->setFocusVideoArray(videos);

    // Item 2's file replaced by another picture; item 3's bytes spoilt with
    // its size and time kept (a second reading would fail); item 4's file
    // removed.
    store(url(2), qRgb(1, 2, 3), 90);
    const QString third = cache->filePathWithURL(url(3));
    const QDateTime thirdTime = QFileInfo(third).lastModified();
    {
        QFile file(third);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.write(QByteArray(int(file.size()), 'x')) > 0);
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(thirdTime, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QFile::remove(cache->filePathWithURL(url(4))));

    // Each step loads the picture of the item it comes to and of the next.
    for (int step = 0; step < 3; ++step) {
        view->autoScrollFrameNumber(1);
        for (int frame = 0; view->isAnimating() && frame < 40; ++frame)
            time.advance(1.0 / 60);
    }
    struct Expected {
        int item;
        QRgb pixel;
        bool spinner;
    };
    const Expected expected[] = {
        {1, colour(1), false},   // unchanged
        {2, qRgb(1, 2, 3), false}, // read again
        {3, colour(3), false},   // decoded once: not read again
    };
    for (const Expected& e : expected) {
        const FocusImageView* picture = view->pictureViews()[size_t(e.item)];
        ASSERT_FALSE(picture->image().isNull()) << e.item;
        EXPECT_EQ(picture->image().pixels().pixel(0, 0), e.pixel) << e.item;
        EXPECT_EQ(picture->spinner() != nullptr, e.spinner) << e.item;
    }
    // The removed file's picture is asked for again, under a spinner.
    const FocusImageView* removed = view->pictureViews()[4];
    EXPECT_NE(removed->spinner(), nullptr);
    EXPECT_TRUE(removed->image() == Image::named(QStringLiteral("Default-Focus.png")));
    view->removeAndDelete();
    time.advance(1);
}

TEST_F(HomeViewsTest, OneItemStaysAtHomeWhenDragged)
{
    FocusScrollView* view = carousel(1);
    for (double x : {1.2, 0.8, 2.0, 2.7, 3.4}) {
        view->scrollView()->setContentOffset(Point(x * kHomeViewsPage, 0));
        EXPECT_EQ(view->pictureViews()[0]->frame().x(), 2 * kHomeViewsPage) << x;
    }
}

namespace {
using testing_support::PullWay;

class HomeViewsWaysTest : public HomeViewsTest, public ::testing::WithParamInterface<PullWay> {};
} // namespace

// Moved a page past either end of its items, the carousel shows the item of
// the other end with its texts and, at rest, stands where the steps put it:
// the same for a finger, a wheel's notch and a touchpad.
TEST_P(HomeViewsWaysTest, EveryWayOverTheWrapShowsTheOtherEnd)
{
    FocusScrollView* view = carousel(3);
    const struct {
        double way;
        int item;
        double page;
    } steps[] = {{-1, 2, 1}, {-1, 1, 3}, {1, 2, 4}, {1, 0, 5}, {1, 1, 3}};
    for (const auto& s : steps) {
        // On the pictures, left of the panel over the strip's right end.
        testing_support::pullScrollView(view->scrollView(), GetParam(), Point(s.way * 0.6 * kHomeViewsPage, 0),
                                        {1, Point(s.way > 0 ? 650 : 150, 165)});
        time.advance(1);
        SCOPED_TRACE(s.item);
        EXPECT_FALSE(view->scrollView()->isDecelerating());
        EXPECT_EQ(view->selectedIndex(), s.item);
        EXPECT_EQ(shownItem(view), s.item);
        EXPECT_EQ(view->scrollView()->contentOffset().x, s.page * kHomeViewsPage);
        EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Item %1").arg(s.item));
    }
}

// A step of the carousel's own asked while the strip still settles after
// a hand's move (as the page asks one when the application comes back),
// early in the settle or when it is a few points short of its page: the
// settle ends where the strip is, the step goes on from the item shown
// there, and the carousel then shows and names the same item, turns on by
// itself and takes a tap.
TEST_P(HomeViewsWaysTest, AStepAskedDuringTheSettleLeavesTheCarouselWorking)
{
    for (const double into : {0.02, 0.25}) {
        SCOPED_TRACE(into);
        parent.calls.clear();
        FocusScrollView* view = carousel(5);
        view->focusScrollViewWillAppear();
        ScrollView* strip = view->scrollView();
        testing_support::pullScrollView(strip, GetParam(), Point(0.6 * kHomeViewsPage, 0), {1, Point(650, 165)});
        time.advance(into);
        ASSERT_TRUE(strip->isDecelerating());
        view->autoScrollFrameNumber(1);
        time.advance(1);
        EXPECT_FALSE(strip->isDecelerating());
        EXPECT_FALSE(view->isAnimating());
        EXPECT_EQ(strip->contentOffset().x, 3 * kHomeViewsPage);
        EXPECT_EQ(view->selectedIndex(), 1);
        EXPECT_EQ(shownItem(view), 1);
        EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Item 1"));
        // It turns on by itself.
        ASSERT_TRUE(view->isAutoScrolling());
        time.advance(FocusScrollView::kAutoScrollInterval + 0.5);
        EXPECT_EQ(view->selectedIndex(), 2);
        EXPECT_EQ(shownItem(view), 2);
        // A tap on the picture opens its item.
        uitest::tapAt(uitest::screenPointOf(strip, Point(strip->contentOffset().x + 300, 165)));
        time.advance(0.5);
        EXPECT_EQ(parent.calls, QStringList{"detail 102 1000010001"});
        view->removeAndDelete();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, HomeViewsWaysTest, testing_support::pullWays(), testing_support::wayName);

TEST_F(HomeViewsTest, PictureTapsOpenWhatTheItemNames)
{
    FocusScrollView* view = carousel(2);
    VideoAlbumList videos{homeViewsAlbum(1, "Film"), homeViewsAlbum(2, "Promotion", "", "qumavideohd://x"),
                          homeViewsAlbum(3, "Live")};
    videos[2]->albumInfo->cid = 9002;
    view->setFocusVideoArray(videos);
    view->coverDidClick(0);
    view->coverDidClick(1);
    view->coverDidClick(2);
    view->coverDidClick(3);
    EXPECT_EQ(parent.calls, (QStringList{"detail 1 1000010001", "action qumavideohd://x Promotion",
                                         "player 3 1000010001"}));
    view->playVideo();
    EXPECT_EQ(parent.calls.last(), "detail 1 1000010001");
}

TEST_F(HomeViewsTest, ThemeStripPagesAndPictures)
{
    auto* strip = new ThemeScrollView(Rect(0, 352, 1024, 270), QString::fromUtf8("精彩专题"));
    host->addSubview(strip);
    EXPECT_EQ(strip->curVideoViewCount(), 3);
    EXPECT_FALSE(strip->customPageControl());
    QList<ThemeItemPtr> themes;
    for (int i = 0; i < 9; ++i) {
        auto theme = std::make_shared<ThemeItem>();
        theme->themeId = QString::number(i);
        theme->title = QStringLiteral("Theme %1").arg(i);
        theme->imageUrl = QStringLiteral("http://127.0.0.1:9/theme/%1.bmp").arg(i);
        themes << theme;
    }
    struct Pages { int themes; int posters; bool indicator; int pages; };
    for (const Pages& p : {Pages{9, 9, true, 3}, Pages{3, 3, false, 1}, Pages{4, 4, true, 2}}) {
        SCOPED_TRACE(p.themes);
        strip->setThemeVideoViews(themes.mid(0, p.themes));
        EXPECT_EQ(strip->curVideoViewCount(), p.posters);
        EXPECT_EQ(strip->customPageControl()->isHidden(), !p.indicator);
        if (p.indicator) {
            EXPECT_EQ(strip->customPageControl()->numberOfPages(), p.pages);
        }
        EXPECT_EQ(strip->tmScrollView()->contentSize().width, p.pages * ThemeScrollView::kPageWidth);
    }
    strip->setThemeVideoViews(themes);
    ThemeVideoView* first = strip->themeViews()[0];
    EXPECT_EQ(first->frame(), Rect(8, 0, 318, 191));
    EXPECT_EQ(strip->themeViews()[4]->frame(), Rect(8 + 334 * 4, 0, 318, 191));
    // The same theme objects again ask for no picture; equal addresses in new objects do.
    const int asked = first->pictureRequestCount();
    strip->setThemeVideoViews(themes);
    EXPECT_EQ(first->pictureRequestCount(), asked);
    auto copy = std::make_shared<ThemeItem>(*themes[0]);
    copy->imageUrl = QString(themes[0]->imageUrl.data(), themes[0]->imageUrl.size());
    strip->setThemeVideoViews(QList<ThemeItemPtr>{copy} + themes.mid(1));
    EXPECT_EQ(first->pictureRequestCount(), asked + 1);
    // Page tracking: 480 points or less keep the page, more turn it.
    strip->tmScrollView()->setContentOffset(Point(480, 0));
    EXPECT_EQ(strip->selectedIndex(), 0);
    strip->tmScrollView()->setContentOffset(Point(ThemeScrollView::kPageWidth, 0));
    EXPECT_EQ(strip->selectedIndex(), 1);
    EXPECT_EQ(strip->customPageControl()->selectedIndex(), 1);
    EXPECT_EQ(strip->preScrollOffsetX(), ThemeScrollView::kPageWidth);
}

TEST_F(HomeViewsTest, BannerWidthFollowsItsTitleWithinBounds)
{
    const QFont font = fonts::systemFont(16);
    struct Width { QString title; double banner; double label; };
    const QString longTitle = QStringLiteral("A very long title of a series that goes on and on and on");
    const QString midTitle = QStringLiteral("Orchard Road Episode 12");
    const double mid = std::trunc(VideoPosterView::getProperStringSize(midTitle, font).width);
    ASSERT_GT(mid, 136);
    ASSERT_LT(mid, 240);
    for (const Width& w : {Width{"Short", 311, 136}, Width{longTitle, 415, 240}, Width{midTitle, 175 + mid, mid}}) {
        SCOPED_TRACE(w.title.toStdString());
        auto record = std::make_shared<HistoryItem>();
        record->videoTitle = w.title;
        PlayRemindingView banner(std::make_shared<PRPlayRecordingItem>(record));
        EXPECT_EQ(banner.frame().width(), w.banner);
        EXPECT_EQ(banner.frame().height(), 55);
        EXPECT_EQ(banner.remindingTitleLabel()->frame().width(), w.label);
        EXPECT_EQ(banner.remindingTextLabel()->text(), QString::fromUtf8("继续观看："));
        EXPECT_EQ(banner.closeBtn()->frame(), Rect(w.banner - 40, 18, 20, 20));
        EXPECT_TRUE(banner.isValidTouch(Point(w.banner - 41, 20)));
        EXPECT_FALSE(banner.isValidTouch(Point(w.banner - 39, 20)));
        banner.setCenter(Point(820, 72));
        EXPECT_EQ(banner.frame().x(), std::trunc(820 - w.banner / 2));
    }
}

TEST_F(HomeViewsTest, HistoryOrderAndTheWatchedToTheEndRule)
{
    auto at = [](int hour) { return QDateTime(QDate(2026, 12, 13), QTime(hour, 0)); };
    struct Row { int vid; QDateTime time; int watched; int length; };
    QList<PRPlayRecordingItemPtr> items;
    for (const Row& r : {Row{1, QDateTime(), 10, 100}, Row{2, at(9), 40, 100}, Row{3, at(10), 99, 100},
                         Row{4, QDateTime(), 0, 0}, Row{5, at(11), 97, 100}}) {
        auto record = std::make_shared<HistoryItem>();
        record->videoID = r.vid;
        record->viewTime = r.time;
        record->videoPlayDuration = r.watched;
        record->videoLength = r.length;
        items << std::make_shared<PRPlayRecordingItem>(record);
    }
    PRPlayRecordingItem::sortByViewTime(items);
    QList<int> order;
    for (const auto& item : items)
        order << item->videoID;
    EXPECT_EQ(order, (QList<int>{5, 3, 2, 1, 4}));
    EXPECT_FALSE(items[0]->isVideoPlayEnd); // 97 %
    EXPECT_TRUE(items[1]->isVideoPlayEnd);  // 99 %
    EXPECT_FALSE(items[4]->isVideoPlayEnd); // no length known
}

TEST_F(HomeViewsTest, BannerFadesInStaysAndFadesOut)
{
    auto record = std::make_shared<HistoryItem>();
    record->videoTitle = "Orchard Road";
    record->categoryID = 5004;
    record->videoID = 90004;
    auto* banner = new PlayRemindingView(std::make_shared<PRPlayRecordingItem>(record));
    host->addSubview(banner);
    bool completed = false;
    banner->presentWithDuration(8.0, 1.0, host, [&] { completed = true; });
    EXPECT_TRUE(banner->isAnimating());
    time.advance(0.5);
    EXPECT_NEAR(animatedAlphaOnClock(banner), 0.5, 0.2);
    time.advance(0.5);
    EXPECT_DOUBLE_EQ(animatedAlphaOnClock(banner), 1.0);
    time.advance(7.9);
    EXPECT_DOUBLE_EQ(animatedAlphaOnClock(banner), 1.0);
    EXPECT_FALSE(completed);
    time.advance(0.6);
    EXPECT_TRUE(banner->isAnimating());
    time.advance(0.6);
    EXPECT_FALSE(banner->isAnimating());
    EXPECT_TRUE(completed);
    // Closing during a later showing logs the close and fades out over 0.3 s;
    // the earlier showing's timer does not touch it.
    completed = false;
    banner->presentWithDuration(8.0, 1.0, host, [&] { completed = true; });
    time.advance(1.0);
    banner->closePlayRemindingView();
    EXPECT_EQ(actions(32003), 1);
    time.advance(0.35);
    EXPECT_FALSE(banner->isAnimating());
    EXPECT_FALSE(banner->superview());
    time.advance(10);
    EXPECT_FALSE(completed);
}

} // namespace
