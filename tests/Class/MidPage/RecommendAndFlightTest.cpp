// The recommended videos block against a scripted open API on 127.0.0.1
// (answers of any length and for any vid), and the poster fly animation on
// virtual time: its curve, its delegate and the icon places without a curve.
#include "MidPageSupport.h"

#include "Class/MidPage/AnimationController.h"
#include "Class/MidPage/RecommendVideosViewController.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "support/ScreenPictures.h"
#include "support/ScriptedHttpServer.h"

#include <QJsonDocument>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

// Answers the recommendation requests with the albums the test sets.
class RecommendBlockTest : public SampleServiceFixture {
protected:
    // The base fixture comes up first and its failure ends this set-up, so nothing below runs on
    // half-built services. The album with vid 300105 stands for the video that is playing
    // throughout these tests.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        Application::shared().resetForTesting();
        // The handler reads body and delayMs when a request arrives, not when it is installed. A
        // test therefore sets both before reloadData() to shape the next answer.
        scripted.setHandler([this](const testing_support::RecordedRequest&) {
            testing_support::ScriptedResponse answer;
            answer.body = body;
            answer.delayMs = delayMs;
            answer.headers = {{"Content-Type", "application/json"}};
            return answer;
        });
        override.emplace(QString::fromStdString(scripted.url("")));
        album = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
            QVariantMap{{"sid", 2002}, {"cid", 2}, {"type", 1}, {"totalSet", 90}, {"albumTitle", "Harbour Watch"}});
        album->setCurrVid(300105);
        album->addObserver(&answers);
        block = std::make_unique<RecommendVideosViewController>();
        block->view()->setFrame(Rect(0, 0, 734, 210));
        block->setVideoAlbum(album);
    }
    void TearDown() override
    {
        // The order matters: the block goes while its album still exists, and the observer is
        // taken off before the fixture's answers member dies. Queued main-thread work and the
        // engine are then run out before the address override is dropped.
        block.reset();
        album->removeObserver(&answers);
        platform::mainthread::drain();
        waitUntilEngineIdle();
        override.reset();
        SampleServiceFixture::TearDown();
    }
    // n albums of vids 500001.. (the first one is `firstVid` when given).
    void answerWith(int n, int firstVid = 0)
    {
        // answerWith(3) gives the vids 500001, 500002 and 500003. answerWith(17, 300105) gives
        // 300105 and then 500002 to 500017, so the total stays 17. A firstVid of 0 counts as not
        // given.
        QVariantList videos;
        for (int i = 0; i < n; ++i)
            videos << QVariantMap{{"sid", 9000 + i}, {"vid", i == 0 && firstVid ? firstVid : 500001 + i}, {"cid", 1},
                                  {"tv_name", QStringLiteral("Film %1").arg(i + 1)}, {"type", 1}};
        body = QJsonDocument::fromVariant(QVariantMap{{"status", 200}, {"data", QVariantMap{{"videos", videos}}}})
                   .toJson(QJsonDocument::Compact)
                   .toStdString();
    }
    int shown() const
    {
        // A poster counts only if it is both visible and holds an album; the conditional applies
        // to the whole "or" expression, so either lack adds 0.
        int n = 0;
        for (int i = 0; i < RecommendVideosViewController::kMaxShown; ++i)
            n += block->poster(i)->isHidden() || !block->poster(i)->videoAlbum() ? 0 : 1;
        return n;
    }
    // Waits for the album's next recommendation answer to reach its observers.
    bool answered()
    {
        // The count is taken on entry, so this must be called right after reloadData(). An answer
        // already counted by then would be missed and the wait would run out and return false.
        const int before = answers.count;
        return runUntil([&] { return answers.count > before; }, 5000);
    }

    // Counts the album's recommendation answers.
    struct Answers : VideoAlbumObserver {
        // The arguments are ignored, so a failed answer counts as well; the test with status 500
        // relies on that to end its wait.
        void videoAlbumLoadRecommendVideoItems(VideoAlbum&, const VideoAlbumList&, int, bool) override { ++count; }
        int count = 0;
    } answers;
    testing_support::ScriptedHttpServer scripted;
    std::optional<ServiceBaseOverride> override;
    std::string body;
    int delayMs = 0;
    VideoAlbumPtr album;
    std::unique_ptr<RecommendVideosViewController> block;
};

// Logs the callbacks in the order they come. Clearing conforms before a flight makes the
// controller see a delegate that does not take part.
class MidPageFlightDelegate : public AnimationDelegate {
public:
    bool conformsToAnimationDelegate() const override { return conforms; }
    void animationDidStart() override { log << "start"; }
    void animationDidStop() override { log << "stop"; }
    bool conforms = true;
    QStringList log;
};

// Runs the flight on virtual time, so time passes only through time.advance(). The controller is a
// shared instance and must be released after each test, or its state would leak into the next one.
class PosterFlightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test keeps its own pointer to the installed shell, so a later change of iconPosition
        // is seen by the next flight.
        platform::Services::root().install<MidPageShell>(shell);
        container = std::make_unique<View>(Rect(0, 0, 1024, 768));
        src = new View(Rect(60, 470, 80, 60));
        des = new View(Rect(400, 700, 60, 50));
        container->addSubview(src);
        container->addSubview(des);
    }
    void TearDown() override
    {
        // The controller may still point at the source and destination, so it is released before
        // the container takes those views down.
        AnimationController::releaseInstance();
        container.reset();
    }
    void fly(AnimationDelegate* delegate)
    {
        // Views and delegate are handed over anew for each flight, because the controller lets go
        // of its source view at the end of one.
        const auto flight = AnimationController::sharedInstance();
        flight->setSrcView(src);
        flight->setDesView(des);
        flight->setDelegate(delegate);
        flight->doAnimation();
    }

    testing_support::VirtualTime time;
    std::shared_ptr<midpage_test::ShellDouble> shell = std::make_shared<midpage_test::ShellDouble>();
    std::unique_ptr<View> container;
    View* src = nullptr;
    View* des = nullptr;
};

} // namespace

TEST_F(RecommendBlockTest, SixteenOfSeventeenOnFourPagesWithOrWithoutThePlayingVideo)
{
    // With 300105 in the answer, 17 albums less the playing one leave 16. Without it all 17 are
    // kept in the list, but only 16 have a poster. Both passes fill four pages of four.
    for (const int firstVid : {300105, 0}) {
        answerWith(17, firstVid);
        // Clears the album's stored result so that the second pass starts from the same state as
        // the first.
        album->recommendResultDict.reset();
        block->reloadData();
        ASSERT_TRUE(answered());
        EXPECT_EQ(shown(), 16) << firstVid;
        EXPECT_EQ(block->recommendVideos().size(), firstVid ? 16 : 17);
        EXPECT_EQ(block->pageContrl()->numberOfPages(), 4);
        EXPECT_EQ(block->scrollView()->contentSize().width, 4 * block->scrollView()->bounds().width());
        // Never the playing video.
        for (int i = 0; i < 16; ++i)
            EXPECT_NE(block->poster(i)->videoAlbum()->albumInfo->vid, 300105);
    }
    // The request asks for 17, one more than the 16 posters, so dropping the playing video still
    // fills every place.
    const std::string path = scripted.requests().back().target;
    EXPECT_NE(path.find("pageSize=17"), std::string::npos);
    EXPECT_NE(path.find("vid=300105"), std::string::npos);
}

TEST_F(RecommendBlockTest, FiveShowOnTwoPagesAndALateOrFailedAnswerClearsTheBlock)
{
    answerWith(5);
    block->reloadData();
    ASSERT_TRUE(answered());
    EXPECT_EQ(shown(), 5);
    // Posters count from 0, so the five albums fill 0 to 4 and this is the first empty one. At
    // four to a page, the fifth album needs the second page.
    EXPECT_TRUE(block->poster(5)->isHidden());
    EXPECT_EQ(block->pageContrl()->numberOfPages(), 2);
    EXPECT_EQ(block->pageContrl()->selectedIndex(), 0);
    const QString picture = testing_support::saveViewPicture(QStringLiteral("detail-recommendations"), block->view());
    EXPECT_FALSE(picture.isEmpty());

    // The user moved on to another episode before the answer came.
    answerWith(5);
    // The delay keeps the answer for 300110 on its way while the current vid moves to 300111. The
    // observers still hear of that answer, so answered() succeeds, but the block must not show
    // albums meant for another episode.
    delayMs = 300;
    album->setCurrVid(300110);
    block->reloadData();
    album->setCurrVid(300111);
    ASSERT_TRUE(answered());
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(block->recommendVideos().isEmpty());

    // A failed answer leaves sixteen empty posters.
    delayMs = 0;
    body = "{\"status\": 500}";
    block->reloadData();
    ASSERT_TRUE(answered());
    EXPECT_EQ(shown(), 0);
}

TEST_F(RecommendBlockTest, ATapPostsTheChosenAlbumWithItsSourceCode)
{
    answerWith(3);
    block->reloadData();
    ASSERT_TRUE(answered());
    QVariantMap posted;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kMidPageRecommendVideoSelectedNoti, nullptr,
        [&](const platform::Notification& note) { posted = note.userInfo; });
    // No album is filtered out here, because the vids 500001 to 500003 differ from the playing
    // one, so poster 1 matches entry 1 of the list.
    block->videoViewTouched(block->poster(1), QString());
    EXPECT_EQ(posted.value(kMidPageRecommendVideoSelectedNotiUsrInfoKeyVideoItem).value<VideoAlbumPtr>(),
              block->recommendVideos().at(1));
    EXPECT_EQ(posted.value(kUserInfoKeyPlayerSourceID).toString(), QStringLiteral("1000060002"));
    // An empty poster does nothing.
    posted.clear();
    // Three albums fill posters 0 to 2, so poster 10 holds none. The map was emptied just before,
    // so whatever is in it afterwards could only come from this tap.
    block->videoViewTouched(block->poster(10), QString());
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(PosterFlightTest, TheSourceFliesAlongTheCurveOfTheIconPlaceAndIsReported)
{
    src->setCenter(Point(100, 500));
    MidPageFlightDelegate delegate;
    fly(&delegate);
    const auto flight = AnimationController::sharedInstance();
    // The start is reported from within doAnimation(), before virtual time has moved at all.
    EXPECT_EQ(delegate.log, QStringList({"start"}));
    EXPECT_TRUE(flight->isAnimating());
    EXPECT_FALSE(flight->bShouldCallBack());
    time.advance(0.25);
    EXPECT_TRUE(flight->bShouldCallBack());
    // The first path point is the centre of the source, and the two middle ones have y 354 and
    // 368, above both ends. That is why the source is expected above its starting y of 500 at 0.6
    // seconds.
    EXPECT_EQ(flight->pathPoint(0).x, 100);
    EXPECT_EQ(flight->pathPoint(1).x, 193);
    EXPECT_EQ(flight->pathPoint(1).y, 354);
    EXPECT_EQ(flight->pathPoint(2).x, 335);
    EXPECT_EQ(flight->pathPoint(2).y, 368);
    // The destination's frame puts its centre at 400 + 60 / 2 = 430 and 700 + 50 / 2 = 725, so the
    // path ends at (434, 735).
    EXPECT_EQ(flight->pathPoint(3).x, des->center().x + 4);
    EXPECT_EQ(flight->pathPoint(3).y, des->center().y + 10);
    time.advance(0.35);
    // Halfway the source is off the straight line and smaller.
    EXPECT_LT(src->center().y, 500);
    EXPECT_LT(src->transform().m11(), 1.0);
    EXPECT_TRUE(delegate.log.size() == 1);
    // This brings the clock to 1.1 seconds, past the end of the flight. The source is hidden but
    // keeps its final centre and its scale of 0.2, so both can still be read.
    time.advance(0.5);
    EXPECT_EQ(delegate.log, QStringList({"start", "stop"}));
    EXPECT_TRUE(src->isHidden());
    EXPECT_FALSE(flight->isAnimating());
    EXPECT_NEAR(src->center().x, des->center().x + 4, 0.01);
    EXPECT_NEAR(src->transform().m11(), 0.2, 0.001);
    EXPECT_FALSE(flight->srcView());
}

// The details page flies a picture made for the flight: it is freed at the end.
TEST_F(PosterFlightTest, TheDetailsPageFreesTheFlownPictureAtTheEndAndTakesTouchesAgain)
{
    MidPageDetailsViewController page;
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching freed memory. The plain src pointer would dangle, so it is cleared below.
    QPointer<View> flown(src);
    fly(&page);
    EXPECT_FALSE(page.view()->isUserInteractionEnabled());
    time.advance(1);
    EXPECT_FALSE(flown);
    src = nullptr;
    EXPECT_TRUE(page.view()->isUserInteractionEnabled());
    EXPECT_FALSE(AnimationController::sharedInstance()->srcView());
}

TEST_F(PosterFlightTest, NoRowForTheIconPlaceSkipsTheFlightAndTheSilencedOrForeignDelegateHearsNothing)
{
    // No personal-centre icon place with a curve: no flight, the end at once.
    for (const int place : {0, 1, 8}) {
        shell->iconPosition = place;
        // The previous pass left the source hidden; showing it again makes the later check prove
        // that this pass hid it.
        src->setHidden(false);
        src->setCenter(Point(100, 500));
        MidPageFlightDelegate delegate;
        fly(&delegate);
        time.advance(0.21);
        EXPECT_EQ(delegate.log, QStringList({"start", "stop"})) << place;
        // Both callbacks come and the source is hidden as after a real flight, but its centre has
        // not moved, which shows that the flight itself was skipped.
        EXPECT_EQ(src->center().x, 100);
        EXPECT_TRUE(src->isHidden());
        EXPECT_FALSE(AnimationController::sharedInstance()->isAnimating());
    }
    // Place 3 is none of the places tried above, so the results below depend on the delegate and
    // not on the icon place.
    shell->iconPosition = 3;
    MidPageFlightDelegate foreign;
    foreign.conforms = false;
    fly(&foreign);
    // A delegate that does not conform stops the flight before it starts, so not even the start is
    // logged.
    EXPECT_FALSE(AnimationController::sharedInstance()->isAnimating());
    time.advance(1);
    EXPECT_TRUE(foreign.log.isEmpty());

    MidPageFlightDelegate silenced;
    fly(&silenced);
    // The flag is set after the start was reported. It holds back only the stop report: the source
    // is still hidden and released at the end.
    AnimationController::sharedInstance()->setBStopAnimating(true);
    time.advance(1);
    EXPECT_EQ(silenced.log, QStringList({"start"}));
    EXPECT_TRUE(src->isHidden());
    EXPECT_FALSE(AnimationController::sharedInstance()->srcView());

    // Without a destination nothing starts.
    MidPageFlightDelegate alone;
    // The controller is used directly because fly() would set a destination. The one from the
    // flight before must no longer be held, or this flight would start.
    const auto flight = AnimationController::sharedInstance();
    flight->setSrcView(src);
    flight->setDelegate(&alone);
    flight->doAnimation();
    time.advance(1);
    EXPECT_TRUE(alone.log.isEmpty());
}
