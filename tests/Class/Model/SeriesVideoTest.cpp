// Series records: play orders, stepping, counts, and the episode list loaded
// from the sample service and shared between the records of one album.
#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/PlaybackSettings.h"
#include "Class/Model/VideoClasses/SeriesVideo.h"
#include "Class/Model/VideoClasses/VideoRecordFactory.h"
#include "SampleService.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/TestEnvironment.h"
#include "support/ViewWaits.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runUntil;

// The player's settings, as the controller would give them.
struct Settings : PlaybackSettingsSource {
    // Tests change these fields after the source is installed, and the records read them at the
    // time of the call.
    bool local = false;
    unsigned long quality = 2;
    bool localVideoPriority() const override { return local; }
    unsigned long playQuality() const override { return quality; }
};

class SeriesRecords : public ::testing::Test {
protected:
    // The source is global to the records, so TearDown must take it out again or the next test
    // would still play by these settings.
    void SetUp() override { PlaybackSettings::setSource(settings); }
    void TearDown() override { PlaybackSettings::setSource({}); }

    // Builds an album and its episodes as the same type T. Episode i has the play id 100 + i and
    // an address ending in i.m3u8, so an expected id or address tells which entry was picked.
    // Episodes have no "playOrder" of their own unless the test gives one.
    template <class T>
    std::shared_ptr<T> series(int episodes, const QVariantMap& info = {}, QList<QVariant> playOrders = {})
    {
        auto album = std::make_shared<T>();
        album->setVideoInfo(info);
        for (int i = 0; i < episodes; ++i) {
            QVariantMap episode{{"playId", 100 + i}, {"url", QStringLiteral("http://cdn.example.invalid/%1.m3u8").arg(i)}};
            // An invalid QVariant leaves the key out, which lets a test put an episode without an
            // order between or after others.
            if (i < playOrders.size() && playOrders.at(i).isValid())
                episode.insert("playOrder", playOrders.at(i));
            auto e = std::make_shared<T>();
            e->setVideoInfo(episode);
            e->isAlbum = false;
            album->allVideoes.append(e);
        }
        return album;
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
};

TEST_F(SeriesRecords, StepsThroughEpisodesByPlayOrder)
{
    auto tv = series<TVVideo>(3);
    // Without local priority the orders are positions counted from 1, so order 3 is index 2 and
    // has the play id 102.
    EXPECT_EQ(tv->getVideoListPlayOrders(), (QVariantList{1, 2, 3}));
    tv->setCurrPlayOrder(3);
    // -1 means that there is no such episode, here after the last one.
    EXPECT_EQ(tv->getNextPlayOrder(), -1);
    EXPECT_EQ(tv->getPrevPlayOrder(), 2);
    EXPECT_EQ(tv->getCurrentVideo(), tv->allVideoes.at(2));
    EXPECT_EQ(tv->getVideoPlayID(), 102);

    // An order that is not in the list: the previous is the last entry.
    tv->setCurrPlayOrder(7);
    EXPECT_EQ(tv->getPrevPlayOrder(), 3);
    EXPECT_EQ(tv->getNextPlayOrder(), -1);
    // With no matching episode the record answers with itself, not with null.
    EXPECT_EQ(tv->getCurrentVideo(), tv);

    tv->setCurrPlayOrder(1);
    // Asking for the next address also moves the current order: from 1 to 2, with the address of
    // index 1. Calling it twice therefore skips an episode.
    EXPECT_EQ(tv->getNextVideoUrl().toString(), "http://cdn.example.invalid/1.m3u8");
    EXPECT_EQ(tv->getCurrPlayOrder(), 2);
    EXPECT_EQ(tv->getPrevVideoUrl().toString(), "http://cdn.example.invalid/0.m3u8");
    EXPECT_TRUE(tv->getPrevVideoUrl().isEmpty()); // nothing before the first
    // A step that finds nothing leaves the current order where it was.
    EXPECT_EQ(tv->getCurrPlayOrder(), 1);

    auto empty = std::make_shared<TVVideo>();
    EXPECT_TRUE(empty->getVideoListPlayOrders().isEmpty());
    EXPECT_EQ(empty->getNextPlayOrder(), -1);
    EXPECT_EQ(empty->getCurrentVideo(), empty);
}

TEST_F(SeriesRecords, SelfProducedSeriesCountDownFromTheNewest)
{
    auto original = series<OriginalVideo>(4);
    // The order is the count less the index, so the first of four entries has 4 and the second 4 -
    // 1 = 3. "Next" therefore goes to a lower number, and the newest entry has no previous one.
    EXPECT_EQ(original->getVideoListPlayOrders(), (QVariantList{4, 3, 2, 1}));
    original->setCurrPlayOrder(4);
    EXPECT_EQ(original->getNextPlayOrder(), 3);
    EXPECT_EQ(original->getPrevPlayOrder(), -1);
    EXPECT_EQ(original->getCurrentVideo(), original->allVideoes.first());
    auto* second = dynamic_cast<OriginalVideo*>(original->allVideoes.at(1).get());
    EXPECT_EQ(second->getVideoPlayOrder(*original), 3);
    // An episode outside the list gets the same order as the first entry.
    EXPECT_EQ(OriginalVideo().getVideoPlayOrder(*original), 4); // not in the list

    auto newsreel = series<NewseelVideo>(2);
    // This type counts upwards, index 1 giving 2. An episode outside the list gets 1 here and -1
    // for TVVideo: the fallback belongs to the type of the episode asked, not to that of the
    // album.
    EXPECT_EQ(dynamic_cast<NewseelVideo*>(newsreel->allVideoes.at(1).get())->getVideoPlayOrder(*newsreel), 2);
    EXPECT_EQ(NewseelVideo().getVideoPlayOrder(*newsreel), 1);
    EXPECT_EQ(TVVideo().getVideoPlayOrder(*newsreel), -1);
}

TEST_F(SeriesRecords, LocalPriorityUsesTheEpisodesOwnOrders)
{
    settings->local = true;
    // The orders have gaps and one is text. "5" must match the number 5, and stepping goes to the
    // neighbouring entry (9 or 2), not to the order plus or minus one.
    auto tv = series<TVVideo>(3, {}, {2, "5", 9});
    tv->setCurrPlayOrder(5);
    EXPECT_EQ(tv->getCurrentVideo(), tv->allVideoes.at(1));
    EXPECT_EQ(tv->getNextPlayOrder(), 9);
    EXPECT_EQ(tv->getPrevPlayOrder(), 2);
    // Passing false asks for the positions even while local priority is on.
    EXPECT_EQ(tv->getVideoListPlayOrders(false), (QVariantList{1, 2, 3}));

    auto real = series<TVVideo>(3, {}, {"7", 8, QVariant()});
    // The real orders turn text into numbers, and an episode without an order counts as 1, not as
    // its position 3.
    EXPECT_EQ(real->getVideoListRealPlayOrders(), (QVariantList{7, 8, 1}));
}

TEST_F(SeriesRecords, AddressByQualityCountsAndDescriptions)
{
    auto tv = series<TVVideo>(2, {{"tipNum", "12/40"}, {"des", "whole album"}});
    settings->quality = 1;
    // The better quality does not fall back to the plain "url" when its own address is absent: the
    // result is empty.
    EXPECT_TRUE(tv->getVideoUrlByQuality().isEmpty()); // the episode has no "highUrl"
    settings->quality = 4;
    EXPECT_EQ(tv->getVideoUrlByQuality().toString(), "http://cdn.example.invalid/0.m3u8");

    // "12/40" is split at the slash: the total is the part after it and the current count the part
    // before it. OriginalVideo takes the first part as its total instead.
    EXPECT_EQ(tv->getTVVideoTipNum(), "40");
    EXPECT_EQ(tv->getTVVideoCurrentTipNum(), "12");
    EXPECT_EQ(series<OriginalVideo>(0, {{"tipNum", "12/40"}})->getTVVideoTipNum(), "12");
    // Without "tipNum" the number under "total" is used, as text; with neither the result is a
    // null string.
    EXPECT_EQ(series<TVVideo>(0, {{"total", 30}})->getTVVideoTipNum(), "30");
    EXPECT_TRUE(series<TVVideo>(0)->getTVVideoTipNum().isNull());
    EXPECT_EQ(tv->getTotalTipNum(), "40");
    EXPECT_EQ(tv->getVideoDescription(), "whole album");
    EXPECT_EQ(tv->getVideoPlayIds(), (QVariantList{100, 101}));
    tv->allVideoes.removeLast();
    // The ids are kept from the first call, so a later change to allVideoes does not show in them:
    // one episode is left, but two ids are returned.
    EXPECT_EQ(tv->getVideoPlayIds().size(), 2); // built once
    // The remaining episode was built without a title and is listed with a placeholder text.
    EXPECT_EQ(tv->getVideoTitles(), QStringList{"无"});
}

// The fixture is itself the delegate of the requesting album, so the two counters tell how often
// each kind of answer came.
class EpisodeListRequest : public SeriesRecords, public basicVideoDelegate {
protected:
    void SetUp() override
    {
        SeriesRecords::SetUp();
        // A fatal failure here keeps the test body from running without a service.
        ASSERT_TRUE(service.start());
    }
    void TearDown() override
    {
        // The kept connections are expired while the service still runs; it is a member and goes
        // only after TearDown.
        NimbHTTPRequest::expirePersistentConnections();
        SeriesRecords::TearDown();
    }
    void getAllVideosSussess() override { ++successes; }
    void getAllVideosFailed() override { ++failures; }
    QString address(const char* path) const { return QString::fromStdString(service.baseUrl()) + path; }

    // Declared ahead of the service, so it is there before the service is built and goes after it.
    testing_support::TemporaryHome home;
    sample::SampleService service;
    int successes = 0;
    int failures = 0;
};

TEST_F(EpisodeListRequest, LoadsEpisodesAndSharesThemWithTheSameAlbum)
{
    const QVariantMap info{{"aid", 900}, {"vurl", address("/mobile/api/view/tv-episodes.json")}};
    auto album = std::make_shared<TVVideo>();
    album->setVideoInfo(info);
    album->setBsVideoDelegate(this);
    auto sameAlbum = std::make_shared<TVVideo>();
    // This record has no "vurl", so it can get its episodes only from the other album's answer.
    sameAlbum->setVideoInfo({{"aid", 900}});
    sameAlbum->addVideoSyncObserver();
    auto otherAlbum = std::make_shared<TVVideo>();
    otherAlbum->setVideoInfo({{"aid", 901}});
    otherAlbum->addVideoSyncObserver();
    auto sameAidOtherType = std::make_shared<OriginalVideo>();
    sameAidOtherType->setVideoInfo({{"aid", 900}});
    sameAidOtherType->addVideoSyncObserver();

    album->requestAllVideoes();
    // The id is above 0 while a request is under way and goes back to 0 once it is answered or
    // cancelled.
    EXPECT_GT(album->allVideosRequestingId(), 0);
    ASSERT_TRUE(runUntil([&] { return successes == 1; }));
    EXPECT_EQ(album->allVideosRequestingId(), 0);
    ASSERT_EQ(album->allVideoes.size(), 3);
    for (const auto& episode : album->allVideoes) {
        // The loaded episodes have the type of the album that asked for them.
        auto* tv = dynamic_cast<TVVideo*>(episode.get());
        ASSERT_TRUE(tv);
        EXPECT_FALSE(tv->isAlbum);
    }
    EXPECT_EQ(album->allVideoes.at(0)->getVideoInfo().value("des"), "one"); // whole episode records kept
    // No play order was set, so the first episode gives the id and the title.
    EXPECT_EQ(album->getVideoPlayID(), 5001);
    EXPECT_EQ(album->getVideoTitleForVideoPlay(), "Episode 1");

    // The other records of album 900 and type 2 share the same episode objects.
    ASSERT_EQ(sameAlbum->allVideoes.size(), 3);
    EXPECT_EQ(sameAlbum->allVideoes.at(2), album->allVideoes.at(2));
    EXPECT_TRUE(otherAlbum->allVideoes.isEmpty());
    // Sharing needs both the aid and the type to match; either one alone is not enough.
    EXPECT_TRUE(sameAidOtherType->allVideoes.isEmpty());
}

TEST_F(EpisodeListRequest, AnswersWithoutEpisodesAndFailures)
{
    auto album = std::make_shared<TVVideo>();
    album->setVideoInfo({{"aid", 1}, {"vurl", address("/mobile/api/view/no-details.json")}});
    album->setBsVideoDelegate(this);
    album->allVideoes.append(std::make_shared<TVVideo>()); // loaded before
    int syncs = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kVideoSyncNotification, nullptr, [&](const platform::Notification&) { ++syncs; });
    album->requestAllVideoes();
    // The wait is for the request's id, because an answer without episodes brings no success call
    // to wait for.
    ASSERT_TRUE(runUntil([&] { return album->allVideosRequestingId() == 0; }));
    EXPECT_EQ(album->plErrCode, 4);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(album->allVideoes.size(), 1); // the earlier list stays and is shared again
    EXPECT_EQ(syncs, 1);

    album->setVideoInfo({{"vurl", address("/mobile/api/view/missing.json")}});
    album->requestAllVideoes();
    ASSERT_TRUE(runUntil([&] { return failures == 1; }));
    // A failure must clear the id as well, or the album would look as if it were still loading.
    EXPECT_EQ(album->allVideosRequestingId(), 0);

    // A cancelled request is never answered.
    album->setVideoInfo({{"vurl", address("/mobile/api/view/tv-episodes.json")}});
    album->requestAllVideoes();
    album->cancelRequestAllVideoes();
    EXPECT_EQ(album->allVideosRequestingId(), 0);
    // Letting all requests run out gives a late answer its chance to arrive; only then do the
    // unchanged counters prove that the cancelled one stayed silent.
    ASSERT_TRUE(testing_support::runUntilRequestsEnd());
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
}

} // namespace
