// The advert manager against the sample service's advert server: whether a
// type may load, replies turned into announced adverts, the pre-roll time
// check and the start-up picture.
#include "AdvertFixture.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertResourceCache.h"
#include "platform/foundation/Scheduler.h"

#include <algorithm>

namespace {

using testing_support::runUntil;

// Follows the advert manager from a request, through the sample service's reply, to what others
// notice: an announcement, an exit, a delegate call or a tracking hit. Replies come in through the
// main loop, so the tests wait for a count to be reached before they look at the result. Those
// counts run on through a whole test, and a request added in the middle shifts the numbers
// expected after it. Replies set with setReply replace the service's own for one advert type,
// which is how odd and empty answers are brought in.
class AdvertManager : public AdvertFixture {};

// Keeps successes and failures apart, so a test can tell an answer without a picture, which is
// still an item, from an answer that could not be used.
struct AdvertManagerStartUpDelegate : ASAdvertInitPicDelegate {
    void receiveADItem(const ASAdvertItemPtr& item) override { items.append(item); }
    void requestInitADItemFailed() override { ++failures; }
    ASAdvertItemList items;
    int failures = 0;
};

// The "&" after the type keeps a longer type name with the same beginning from being counted; it
// also means that pt must not be the last parameter.
int advertManagerRequestsOfType(const std::string& pt)
{
    // One copy supplies both begin() and end(), which must belong to the same container.
    const auto all = sample::adverts::requests();
    return int(std::count_if(all.begin(), all.end(), [&](const std::string& target) {
        return target.find("pt=" + pt + "&") != std::string::npos;
    }));
}

} // namespace

TEST_F(AdvertManager, WhetherATypeMayLoadFollowsTheSwitchesAndTheNetwork)
{
    ConfigurationCenter& c = ConfigurationCenter::sharedCenter();
    // Off at first, so that the mobile network rows show pre-roll and pause refused while the
    // banner is still allowed.
    c.setIsShowVideoAndPausAdvertVia3G(false);
    struct Case {
        int network;
        int type;
        bool expected;
    };
    const Case cases[] = {
        {platform::ReachableViaWiFi, ASAdvertTypePreRoll, true},  {platform::ReachableViaWWAN, ASAdvertTypePreRoll, false},
        {platform::ReachableViaWWAN, ASAdvertTypePause, false},   {platform::ReachableViaWWAN, ASAdvertTypeBanner, true},
        {platform::ReachableViaWiFi, 7, true},                    {platform::NotReachable, 7, false},
        {platform::NotReachable, ASAdvertTypePreRoll, false},     {platform::NotReachable, ASAdvertTypeBanner, false},
    };
    for (const Case& k : cases) {
        platform::NetworkMonitor::shared().setStatus(k.network);
        // Lets whatever the status change has queued for the main thread run before the manager is
        // asked.
        platform::mainthread::drain();
        EXPECT_EQ(manager->shouldLoadAdvert(k.type), k.expected) << k.network << " " << k.type;
    }
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    platform::mainthread::drain();
    // From here one setting changes at a time, still on the mobile network, so each answer can be
    // put down to a single switch.
    c.setIsShowVideoAndPausAdvertVia3G(true);
    EXPECT_TRUE(manager->shouldLoadAdvert(ASAdvertTypePreRoll));
    c.setIsShowVideoAdvert(false);
    EXPECT_FALSE(manager->shouldLoadAdvert(ASAdvertTypePreRoll));
    // The general switch stops even type 7, which the table showed allowed on Wi-Fi.
    c.setIsLoadAdvert(false);
    EXPECT_FALSE(manager->shouldLoadAdvert(7));
}

TEST_F(AdvertManager, APreRollReplyAnnouncesEveryEntryAndSkipsOddOnes)
{
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 1; }));
    EXPECT_EQ(announced.first().value(ASAdvertManagerNotificationKeyAdvertType).toInt(), ASAdvertTypePreRoll);
    const ASAdvertItemList adverts = lastAdverts();
    // An assertion, because the at() calls below need three entries. The first has no address and
    // is still kept in its place.
    ASSERT_EQ(adverts.size(), 3);
    EXPECT_TRUE(adverts.at(0)->advertURL.isEmpty());
    EXPECT_EQ(adverts.at(1)->duration, 4.0);
    EXPECT_TRUE(adverts.at(1)->pingbackData);
    EXPECT_EQ(adverts.at(2)->duration, 4.0);
    // The request carried the item's fields.
    ASSERT_EQ(advertManagerRequestsOfType("oad"), 1);
    EXPECT_NE(sample::adverts::requests().front().find("&al=2002&"), std::string::npos);

    // Entries that are not arrays of seven values are skipped, not read.
    sample::adverts::setReply("oad", R"({"status": 1, "data": {"oad": [
        7, "text", ["{base}/videos/1/whole.mp4", 3], {"a": 1}, [],
        ["{base}/videos/1/whole.mp4", 3, "", "", "", "", ""]]}})");
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 2; }));
    // Six entries went in, and only the last is an array of seven values.
    ASSERT_EQ(lastAdverts().size(), 1);
    EXPECT_EQ(lastAdverts().first()->duration, 3.0);

    // Not an array, not a dictionary, a failed request: the type alone.
    for (const char* body : {R"({"status": 1, "data": {"oad": {"x": 1}}})", R"([1, 2])", R"(broken)"}) {
        sample::adverts::setReply("oad", body);
        // Taken before the request, so that the wait ends with this request's own announcement and
        // not an earlier one.
        const int before = int(announced.size());
        manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
        ASSERT_TRUE(runUntil([&] { return int(announced.size()) == before + 1; })) << body;
        EXPECT_EQ(announced.last().value(ASAdvertManagerNotificationKeyAdvertType).toInt(), ASAdvertTypePreRoll);
        // The key is missing altogether, not present with an empty list, so a receiver can tell a
        // useless reply by contains().
        EXPECT_FALSE(announced.last().contains(ASAdvertManagerNotificationKeyAdvertInfo)) << body;
    }
}

TEST_F(AdvertManager, PauseRepliesAreAnnouncedEachAndOneWithoutAPictureIsOnlyExposed)
{
    // Two requests in a row: the first item is dropped, its reply still announced.
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePause));
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePause));
    // Looked at before the main loop runs, so the newer request must replace the older one at
    // once, not when a reply comes.
    EXPECT_EQ(manager->keptRequests().size(), 1);
    ASSERT_TRUE(runUntil([&] { return announced.size() == 2; }));
    for (const QVariantMap& info : announced) {
        EXPECT_EQ(info.value(ASAdvertManagerNotificationKeyAdvertType).toInt(), ASAdvertTypePause);
        EXPECT_EQ(info.value(ASAdvertManagerNotificationKeyAdvertInfo).value<ASAdvertItemList>().size(), 1);
    }
    // With a picture in the reply the manager reports nothing itself; the exposure waits until the
    // advert is shown.
    EXPECT_TRUE(settledHits().empty());

    sample::adverts::setReply("pad", R"({"status": 1, "data": {"pad": "", "padpingback": "{base}/adverts/track/pad-exposure"}})");
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePause));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 3; }));
    EXPECT_FALSE(announced.last().contains(ASAdvertManagerNotificationKeyAdvertInfo));
    // Waiting for the first hit comes before settledHits, which then lets the remaining requests
    // end, so a second, unwanted hit would show up in the comparison.
    ASSERT_TRUE(waitForHits(1));
    EXPECT_EQ(settledHits(), std::vector<std::string>{"pad-exposure"});
    // The start-up type is not built from a reply of this kind.
    manager->requestAdvertInfo(requestOfType(ASAdvertTypeStartUp));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 4; }));
    EXPECT_FALSE(announced.last().contains(ASAdvertManagerNotificationKeyAdvertInfo));
}

TEST_F(AdvertManager, ThePreRollTimeCheckEndsOnlyTheNewestPreRollWithoutExposure)
{
    // The check's clock moves only by advance(), so the real time spent waiting for replies uses
    // up none of the limit.
    testing_support::VirtualTime time;
    ConfigurationCenter::sharedCenter().setMaxLoadOadAdvertTime(5);
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 1; }));
    // 4.9 and 0.1 seconds make exactly the limit of 5. The reply has long been announced by then,
    // but only an exposure counts as the advert having started.
    time.advance(4.9);
    EXPECT_EQ(exits, 0);
    time.advance(0.1);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(manager->keptRequests().isEmpty());
    // The check runs once for a request and does not repeat.
    time.advance(10);
    EXPECT_EQ(exits, 1);

    // An exposure within the time: nothing.
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 2; }));
    time.advance(2);
    // Reported at 2 seconds, within the 5 allowed, so the pre-roll no longer counts as loading and
    // the 10 seconds that follow bring no exit.
    manager->postAdvertTrack(lastAdverts().at(1), ASAdvertTrackExposure);
    EXPECT_FALSE(manager->isPreRollLoading());
    time.advance(10);
    EXPECT_EQ(exits, 1);

    // A newer request withdraws the older check: the old one never ends the new pre-roll.
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
    time.advance(3);
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
    // Counted from the first of the two requests, this is second 7: its own check would have been
    // due at 5, but the second request, made at 3, is due at 8. One more second brings the single
    // exit.
    time.advance(4);
    EXPECT_EQ(exits, 1);
    time.advance(1);
    EXPECT_EQ(exits, 2);
    // Both replies are announced, the withdrawn request's included: two from before and two from
    // here.
    ASSERT_TRUE(runUntil([&] { return announced.size() == 4; }));

    // With a limit of 0 the check runs on the next pass, before the reply, which is still announced.
    ConfigurationCenter::sharedCenter().setMaxLoadOadAdvertTime(0);
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
    time.advance(0);
    EXPECT_EQ(exits, 3);
    EXPECT_TRUE(manager->keptRequests().isEmpty());
    ASSERT_TRUE(runUntil([&] { return announced.size() == 5; }));
    EXPECT_EQ(lastAdverts().size(), 3);
}

TEST_F(AdvertManager, TheStartUpPictureIsAskedOnceAtATimeAndFetchedIntoTheCache)
{
    AdvertManagerStartUpDelegate delegate;
    platform::Guard guard;
    // The delegate is handed over as a plain pointer, which cannot show whether its object still
    // exists, so the guard's reference goes with it.
    manager->setInitPicDelegate(&delegate, guard.ref());
    manager->startRequestInitADPic();
    // Asked again while the first request is under way; this must not send another.
    manager->startRequestInitADPic();
    ASSERT_TRUE(runUntil([&] { return delegate.items.size() == 1; }));
    // Without this wait a second request might reach the log only after it has been counted.
    ASSERT_TRUE(requestsEnded());
    EXPECT_EQ(advertManagerRequestsOfType("open"), 1);
    // Zero again means that none is under way, so the later calls in this test can send theirs.
    EXPECT_EQ(manager->initPicRequestID(), 0);
    const ASAdvertItemPtr item = delegate.items.first();
    EXPECT_EQ(item->advertType, ASAdvertTypeStartUp);
    EXPECT_EQ(item->showSeconds, 3);
    EXPECT_EQ(manager->ADPicItem(), item);
    // Not cached yet: no file, and the cache fetches it (on Wi-Fi).
    EXPECT_TRUE(item->localURL.isEmpty());
    ASAdvertResourceCache& cache = ASAdvertResourceCache::shareInstance();
    // The picture is fetched after the delegate has its item, so the cache is asked by the
    // advert's address until it names a file.
    ASSERT_TRUE(runUntil([&] { return !cache.getCachePathViaAdvertUrl(QUrl(item->advertURL)).isEmpty(); }));

    // Cached now: the next answer names the file.
    manager->startRequestInitADPic();
    ASSERT_TRUE(runUntil([&] { return delegate.items.size() == 2; }));
    EXPECT_FALSE(delegate.items.last()->localURL.isEmpty());
    // A QImage is null when its file cannot be read as a picture, so this proves more than that a
    // file exists.
    EXPECT_FALSE(QImage(delegate.items.last()->localURL).isNull());

    // A reply that is not usable, and one without a picture address (exposed at once).
    sample::adverts::setReply("open", R"({"status": 0})");
    manager->startRequestInitADPic();
    ASSERT_TRUE(runUntil([&] { return delegate.failures == 1; }));
    sample::adverts::setReply("open", R"({"status": 1, "data": {"openpingback": "{base}/adverts/track/open-exposure"}})");
    manager->startRequestInitADPic();
    // An answer without a picture address still counts as an item, the third; only the one with
    // status 0 was a failure.
    ASSERT_TRUE(runUntil([&] { return delegate.items.size() == 3; }));
    ASSERT_TRUE(waitForHits(1));
    EXPECT_EQ(settledHits(), std::vector<std::string>{"open-exposure"});
}
