// Favourites against the sample service: the logged-out archive and list
// uploaded at login (a refused save stays for the next login), the list
// with its offline first page and local copy (which belongs to the account
// it was asked for), removals, a refused token, and subscriptions with
// their offline first page, id lists and news.
#include "UserCenterTestSupport.h"

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterFavouriteManager.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/UserCenter/UserCenter/UserCenterSubscribeManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/favourites.h"
#include "routes/subscriptions.h"

#include <QFile>

#include <optional>

namespace {

// The sample service keeps favourites and subscriptions under this passport, and the requests made
// after its login carry the token "tok-viewer-1".
const QString kFavouritesViewer = QStringLiteral("viewer@example.com");
// Contains characters that have a meaning of their own in a URL query or form body, so the login
// depends on their being encoded properly.
const QString kFavouritesViewerPassword = QStringLiteral("p&ss#w0rd=+%");

// Records the two upload broadcasts and offers helpers to prepare the logged-out files, to log in
// and to read back what the sample service received.
class FavouritesTest : public UserCenterFixture {
protected:
    void SetUp() override
    {
        // The service's data outlives a single test, so favourites, refusals and subscriptions of
        // an earlier one must go before this one starts.
        sample::favourites::reset();
        sample::subscriptions::reset();
        UserCenterFixture::SetUp();
        // The network monitor is shared by the whole process, so each test sets the state it
        // relies on.
        setNetwork(platform::ReachableViaWiFi);
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {kNotificationFavoriteUploadFinish, kNotificationFavoriteUploadFailed})
            observers.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
                posted << n.name;
            }));
    }
    void TearDown() override
    {
        // A test that stops early at a failed ASSERT may still be offline; the next one must not
        // inherit that.
        setNetwork(platform::ReachableViaWiFi);
        UserCenterFixture::TearDown();
    }
    static void setNetwork(int status)
    {
        platform::NetworkMonitor::shared().setStatus(status);
        // Runs what the change has queued on the main thread, so that the new status has taken
        // effect when the helper returns.
        platform::mainthread::drain();
    }
    static UserCenter& users() { return UserCenter::shareInstance(); }
    static UserCenterFavouriteManager& favourites() { return UserCenterFavouriteManager::sharedInstance(); }
    // Returns once the login itself is answered; uploads it has started may still be running. A
    // failed ASSERT in here ends only this helper, not the test that called it.
    static void login(const QString& passport = kFavouritesViewer, const QString& password = kFavouritesViewerPassword)
    {
        UserCenterRequester requester;
        users().doLoginWithPassport(passport, password, requester.item);
        ASSERT_TRUE(requester.waitForAnswer());
        ASSERT_EQ(requester.answers.first()->returnCode, 0);
    }
    // The logged-out archive of FavouriteItem records, made by our own writer.
    static void writeArchive(const QList<int>& aids)
    {
        // With no ids this still writes a file, an archive of an empty array, which is not the
        // same as having no archive.
        platform::keyed::ArchiveWriter writer;
        QList<platform::keyed::ObjectRef> refs;
        for (const int aid : aids) {
            // Only the album id and a title are set; the other fields keep their defaults.
            FavouriteItem record;
            record.aid = aid;
            record.albumTitle = QStringLiteral("专辑%1").arg(aid);
            refs << record.encodeWithCoder(writer);
        }
        ASSERT_TRUE(platform::plist::writeFile(UserCenterFavouriteManager::archivePath(),
                                               writer.archive(writer.addArray(refs)), platform::plist::Format::Binary));
    }
    // The ids are variants because the list may hold numbers as well as text; one test mixes 14
    // and "15".
    static void writePhoneList(const QVariantList& sids)
    {
        QVariantList entries;
        for (const QVariant& sid : sids)
            entries << QVariantMap{{"sid", sid}, {"title", "x"}};
        ASSERT_TRUE(UserCenterFiles::writeList(UserCenterFavouriteManager::phoneListPath(), entries));
    }
    // Returns the ids in archive order. A missing or unreadable file also gives an empty list, so
    // tests that need the file gone check for the file itself.
    static QList<int> archivedAids()
    {
        QList<int> aids;
        if (const auto reader = platform::keyed::ArchiveReader::fromFile(UserCenterFavouriteManager::archivePath()))
            for (const auto ref : reader->arrayItems(reader->root()))
                aids << FavouriteItem::initWithCoder(*reader, ref)->aid;
        return aids;
    }
    // Gives one value for each request received on the path, in the order of arrival, so the size
    // of the list is also the number of requests.
    static QStringList sentValues(const char* path, const char* key)
    {
        QStringList values;
        for (const auto& request : sample::usercenter::receivedOn(path))
            values << queryOf(request.target).value(key);
        return values;
    }
    // The count is the total since the test began, since "posted" is not cleared in between: a
    // test waiting for its second upload passes 2. Failed uploads count too, so the caller checks
    // which name came.
    bool waitForUploadEnd(int count = 1)
    {
        return testing_support::runUntil([&] { return posted.size() >= count; }, 8000);
    }
    // Waits until every request sent, the upload queue's too, has ended
    // with its answer handled.
    static void settle() { EXPECT_TRUE(allRequestsEnded()) << "requests are still under way"; }

    QStringList posted;
    // Declared after "posted" so that it is destroyed first: the callbacks behind these tokens
    // write to that list.
    std::vector<platform::ObserverToken> observers;
};

TEST_F(FavouritesTest, LoggedOutFavouritesGoUpOnceAtLogin)
{
    // Spreads five ids over both logged-out files, to show that one upload takes them together.
    writeArchive({11, 12, 13});
    writePhoneList({14, "15"});
    EXPECT_EQ(users().getFavoriteSyncStatus(), UserCenterSyncStatus::Waiting);

    // The upload starts with the login broadcast: its state is read there,
    // since the five saves may all be answered before the login's own answer
    // reaches the requester.
    std::optional<UserCenterSyncStatus> atLogin;
    // The optional stays empty if the broadcast never comes, and an empty optional equals no
    // status, so the check below fails in that case too.
    const platform::ObserverToken loginSeen = platform::NotificationCenter::defaultCenter().addObserver(
        kQVUserLoginNotification, nullptr,
        [&](const platform::Notification&) { atLogin = users().getFavoriteSyncStatus(); });
    login();
    EXPECT_EQ(atLogin, UserCenterSyncStatus::Uploading);
    ASSERT_TRUE(waitForUploadEnd());
    // The five saves from two files end in a single broadcast.
    EXPECT_EQ(posted, QStringList{kNotificationFavoriteUploadFinish});
    QStringList sids = sentValues("/passport/bookmark/savesid.json", "sid");
    // The order of the saves is not part of the check. Sorting as text is enough because all ids
    // have two digits.
    sids.sort();
    EXPECT_EQ(sids, QStringList({"11", "12", "13", "14", "15"}));
    for (const auto& request : sample::usercenter::receivedOn("/passport/bookmark/savesid.json"))
        EXPECT_EQ(queryOf(request.target).value("token"), "tok-viewer-1");
    // Both files must be gone after the upload, or the next login would send the same favourites
    // again.
    EXPECT_FALSE(QFile::exists(UserCenterFavouriteManager::archivePath()));
    EXPECT_FALSE(QFile::exists(UserCenterFavouriteManager::phoneListPath()));
    EXPECT_EQ(users().getFavoriteSyncStatus(), UserCenterSyncStatus::Done);
    EXPECT_EQ(sample::favourites::favourites(kFavouritesViewer.toStdString()).size(), 5u);
}

TEST_F(FavouritesTest, ARefusedSaveStaysForTheNextLogin)
{
    writeArchive({21, 22, 23});
    // Only the save of 22 is refused; 21 and 23 go through and must leave the archive.
    sample::favourites::refuseSavesOf(22);
    login();
    ASSERT_TRUE(waitForUploadEnd());
    EXPECT_EQ(posted, QStringList{kNotificationFavoriteUploadFailed});
    EXPECT_EQ(archivedAids(), QList<int>{22});
    // The status goes back to Waiting, not Done, because the archive still holds a record.
    EXPECT_EQ(users().getFavoriteSyncStatus(), UserCenterSyncStatus::Waiting);

    // A save lost on its way (HTTP 500) counts as not done either.
    writePhoneList({24});
    // Two failures are scripted because two saves are left: 22 from the archive and 24 from the
    // phone list.
    sample::usercenter::scriptNext("/passport/bookmark/savesid.json", {500, "", 0}, 2);
    // Starts the upload again without a new login.
    users().favoriteSynchronous();
    ASSERT_TRUE(waitForUploadEnd(2));
    // Each record stays in the file it came from; they are not merged into one.
    EXPECT_EQ(archivedAids(), QList<int>{22});
    EXPECT_EQ(UserCenterFiles::readList(UserCenterFavouriteManager::phoneListPath()).size(), 1);

    // The next login takes what is left.
    sample::favourites::reset();
    // The reset above has lifted the refusal of 22, so this upload can succeed.
    login();
    ASSERT_TRUE(waitForUploadEnd(3));
    EXPECT_EQ(posted.last(), kNotificationFavoriteUploadFinish);
    EXPECT_FALSE(QFile::exists(UserCenterFavouriteManager::archivePath()));
    EXPECT_FALSE(QFile::exists(UserCenterFavouriteManager::phoneListPath()));
    // The reset also removed 21 and 23 from the service, so just 22 and 24 are counted here, not
    // four.
    EXPECT_EQ(sample::favourites::favourites(kFavouritesViewer.toStdString()).size(), 2u);
}

TEST_F(FavouritesTest, EmptyLoggedOutFilesGoWithoutABroadcast)
{
    writeArchive({});
    writePhoneList({31});
    // The archive decides the state while it exists, even empty.
    favourites().setInitSyncStatus();
    // The phone list still holds 31 at this point, yet the empty archive alone makes the status
    // Done.
    EXPECT_EQ(users().getFavoriteSyncStatus(), UserCenterSyncStatus::Done);
    writePhoneList({});
    login();
    // There is no broadcast to wait for, so the test waits for the requests to end; checking
    // "posted" earlier would prove nothing.
    settle();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(QFile::exists(UserCenterFavouriteManager::archivePath()));
    EXPECT_FALSE(QFile::exists(UserCenterFavouriteManager::phoneListPath()));
    EXPECT_EQ(users().getFavoriteSyncStatus(), UserCenterSyncStatus::Done);
}

TEST_F(FavouritesTest, ListLocalCopyAndOfflineFirstPage)
{
    login();
    sample::favourites::setFavourites(kFavouritesViewer.toStdString(),
                                      {{7, 0, 70, "专辑七"}, {3, 301, 30, "专辑三"}, {2, 0, 20, "专辑二"}});
    UserCenterRequester online;
    // Three favourites with a page size of 2, so that the total and the size of the page differ.
    users().getFavouriteListWithRequestItem(online.item, 1, 2);
    ASSERT_TRUE(online.waitForAnswer());
    ASSERT_EQ(online.answers.first()->returnCode, 0);
    const QVariantMap answer = online.answers.first()->responseDictionary();
    // This is the service's total of 3, not the number of items on the page.
    EXPECT_EQ(answer.value("favoriteItemsCount").toInt(), 3);
    const QVariantList list = answer.value("favoriteItemsList").toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first().value<FavoriteItemPtr>()->favorId, 7);
    EXPECT_EQ(sentValues("/passport/bookmark/list.json", "token"), QStringList{"tok-viewer-1"});
    // The first page is kept on disk under the account's passport, with the two items it had.
    EXPECT_EQ(UserCenterFiles::readList(UserCenterFavouriteManager::localCopyPath(kFavouritesViewer)).size(), 2);

    // Offline: page 1 from the local copy with a count of 0, nothing sent;
    // page 2 still goes to the service.
    setNetwork(platform::NotReachable);
    UserCenterRequester offline;
    users().getFavouriteListWithRequestItem(offline.item, 1, 2);
    ASSERT_TRUE(offline.waitForAnswer());
    const QVariantMap local = offline.answers.first()->responseDictionary();
    EXPECT_EQ(local.value("favoriteItemsCount").toInt(), 0);
    ASSERT_EQ(local.value("favoriteItemsList").toList().size(), 2);
    // The second entry of the copy is album 30, so the stored entries turn back into records in
    // the service's order.
    EXPECT_EQ(local.value("favoriteItemsList").toList().at(1).value<FavoriteItemPtr>()->aid, 30);
    // Still the one request made online: the offline first page did not reach the service.
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/bookmark/list.json").size(), 1u);
    UserCenterRequester second;
    users().getFavouriteListWithRequestItem(second.item, 2, 2);
    // Only the sending of page 2 matters here, so the test waits for the requests to end and does
    // not look at the answer.
    settle();
    EXPECT_EQ(sentValues("/passport/bookmark/list.json", "pg"), QStringList({"1", "2"}));
    setNetwork(platform::ReachableViaWiFi);

    // A first page without favourites deletes the local copy.
    sample::favourites::setFavourites(kFavouritesViewer.toStdString(), {});
    UserCenterRequester empty;
    users().getFavouriteListWithRequestItem(empty.item, 1, 2);
    ASSERT_TRUE(empty.waitForAnswer());
    // If the old copy stayed, the first page would show removed favourites when offline.
    EXPECT_FALSE(QFile::exists(UserCenterFavouriteManager::localCopyPath(kFavouritesViewer)));

    // An answer without "count".
    sample::usercenter::scriptNext("/passport/bookmark/list.json",
                                   {200, R"({"status":200,"attachment":{"status":0,"page":2,"videos":[]}})", 0});
    UserCenterRequester uncounted;
    users().getFavouriteListWithRequestItem(uncounted.item, 2, 2);
    ASSERT_TRUE(uncounted.waitForAnswer());
    // A missing count is answered with the largest signed 32-bit number, which keeps it apart from
    // the 0 of an offline page.
    EXPECT_EQ(uncounted.answers.first()->responseDictionary().value("favoriteItemsCount").toLongLong(), 2147483647);
}

// Records of the catalogue's videos and albums carry what the favourites'
// tiles show: the titles, the pictures, the counts.
TEST_F(FavouritesTest, ListedRecordsOfTheCatalogueCarryTitlesAndPictures)
{
    login();
    sample::favourites::setFavourites(kFavouritesViewer.toStdString(), {{8, 600101, 0, ""}, {9, 0, 2001, ""}});
    // One favourite names only a video and the other only an album, both without a title, so what
    // the records show below has to come from the catalogue.
    UserCenterRequester requester;
    users().getFavouriteListWithRequestItem(requester.item, 1, 20);
    ASSERT_TRUE(requester.waitForAnswer());
    const QVariantList list = requester.answers.first()->responseDictionary().value("favoriteItemsList").toList();
    ASSERT_EQ(list.size(), 2);
    const FavoriteItemPtr episode = list.at(0).value<FavoriteItemPtr>();
    const FavoriteItemPtr series = list.at(1).value<FavoriteItemPtr>();
    // A variant that holds another type gives a null pointer, which must be caught before the
    // fields are read.
    ASSERT_TRUE(episode && series);

    // The favourite was stored with album id 0; the album is found through video 600101.
    EXPECT_EQ(episode->aid, 6001);
    EXPECT_EQ(episode->vid, 600101);
    EXPECT_FALSE(episode->isCategoryItem);
    EXPECT_EQ(episode->albumTitle, QStringLiteral("渡口人家"));
    EXPECT_EQ(episode->videoTitle, QStringLiteral("渡口人家 1"));
    // Only the end of the address is compared, so the host in front of it does not matter.
    EXPECT_TRUE(episode->pictureURL.endsWith("/pictures/album/6001-h.png")) << episode->pictureURL.toStdString();
    EXPECT_TRUE(episode->verPictureURL.endsWith("/pictures/album/6001-v.png"));
    EXPECT_EQ(episode->currentTipNum, 12);
    EXPECT_EQ(episode->totalTipNum, 20);
    const auto tile = episode->convertToVideoAlbum();
    ASSERT_TRUE(tile && tile->albumInfo);
    // For a single video the tile shows the episode's title, not the album's "渡口人家".
    EXPECT_EQ(tile->albumInfo->displayTitle(), QStringLiteral("渡口人家 1"));
    EXPECT_EQ(tile->albumInfo->bigVideoImageUrl, episode->pictureURL);

    EXPECT_TRUE(series->isCategoryItem);
    EXPECT_EQ(series->albumTitle, QStringLiteral("Mossy Ford"));
    EXPECT_TRUE(series->pictureURL.endsWith("/pictures/album/2001-h.png"));
    // Without a video, the tile falls back on the album's title.
    EXPECT_EQ(series->convertToVideoAlbum()->albumInfo->displayTitle(), QStringLiteral("Mossy Ford"));
}

TEST_F(FavouritesTest, AFirstPageBelongsToTheAccountThatAskedForIt)
{
    sample::usercenter::addAccount({"10086002", "second@example.com", "pw2", "tok-second", "second", 1, false, ""});
    login();
    sample::favourites::setFavourites(kFavouritesViewer.toStdString(), {{7, 0, 70, "专辑七"}});
    const QString secondCopy = UserCenterFavouriteManager::localCopyPath("second@example.com");
    const QVariantList kept{QVariantMap{{"sid", 99}, {"favorid", 9}}};
    // Gives the second account a copy with content of its own, so that a page written to the wrong
    // account would be noticed.
    ASSERT_TRUE(UserCenterFiles::writeList(secondCopy, kept));

    // The viewer's first page is slow; meanwhile the viewer logs out and the second account logs in.
    sample::usercenter::scriptNext("/passport/bookmark/list.json", {200, "", 1500});
    UserCenterRequester slow;
    users().getFavouriteListWithRequestItem(slow.item, 1, 20);
    // The request must have reached the service before the logout; otherwise the test would not
    // have an answer arriving after the change of account.
    ASSERT_TRUE(testing_support::runUntil(
        [] { return !sample::usercenter::receivedOn("/passport/bookmark/list.json").empty(); }));
    users().logoutCurrentUser();
    login("second@example.com", "pw2");
    settle(); // the slow page has come too
    // The viewer's page came while the second account was logged in, and must not have replaced
    // its copy.
    EXPECT_EQ(UserCenterFiles::readList(secondCopy), kept);

    // Whatever request the managers made last (here the second account's),
    // an answer is written for the passport and page it was asked for.
    UserCenterRequester secondList;
    // Makes the second account's page 2 the latest request of both managers. The direct calls
    // below pass another passport and page, so a manager that relied on its latest request would
    // write the wrong file or none.
    users().getFavouriteListWithRequestItem(secondList.item, 2, 20);
    UserCenterRequester secondSubscriptions;
    users().getSubscribedAlbumsListWithRequestItem(secondSubscriptions.item, 2, 20);
    settle();
    favourites().parseFavouriteList(
        R"({"status":200,"attachment":{"status":0,"count":1,"page":1,"videos":[{"sid":70,"favorid":7}]}})",
        kFavouritesViewer);
    EXPECT_EQ(UserCenterFiles::readList(secondCopy), kept);
    // The answer holds one video, and its copy goes to the passport given in the call although the
    // second account is logged in.
    EXPECT_EQ(UserCenterFiles::readList(UserCenterFavouriteManager::localCopyPath(kFavouritesViewer)).size(), 1);
    const QString answer = R"({"status":200,"attachment":{"status":0,"total":1,"detailedlist":[{"albumId":42}]}})";
    auto& subscriptions = UserCenterSubscribeManager::sharedInstance();
    // The same answer is parsed first as page 2, which must write nothing, and then as page 1,
    // which writes the copy. The order matters, as a file written first would hide a wrong write.
    subscriptions.parseSubscribeAlbumsList(answer, kFavouritesViewer, 2);
    EXPECT_FALSE(QFile::exists(UserCenterSubscribeManager::localCopyPath(kFavouritesViewer)));
    subscriptions.parseSubscribeAlbumsList(answer, kFavouritesViewer, 1);
    EXPECT_EQ(UserCenterFiles::readList(UserCenterSubscribeManager::localCopyPath(kFavouritesViewer)).size(), 1);
    EXPECT_FALSE(QFile::exists(UserCenterSubscribeManager::localCopyPath("second@example.com")));
}

TEST_F(FavouritesTest, AddRemoveCheckAndARefusedToken)
{
    // Without an account nothing is sent.
    UserCenterRequester nobody;
    users().addFavouriteRecordWithVideoId(nobody.item, "301");
    ASSERT_TRUE(nobody.waitForAnswer());
    // Return code -4 with error 2 is the answer for a missing login.
    EXPECT_EQ(nobody.answers.first()->returnCode, -4);
    EXPECT_EQ(nobody.errorCode(), 2);

    login();
    UserCenterRequester add;
    users().addFavouriteRecordWithVideoId(add.item, "301");
    ASSERT_TRUE(add.waitForAnswer());
    ASSERT_EQ(add.answers.first()->returnCode, 0);
    // The answer to an added favourite is its new id, which the check and the single removal below
    // need.
    const int favorid = add.answers.first()->responseData.toInt();
    EXPECT_GT(favorid, 0);
    UserCenterRequester album;
    users().addFavouriteRecordWithCategoryId(album.item, "30");
    ASSERT_TRUE(album.waitForAnswer());
    UserCenterRequester check;
    users().checkVideoFavouriteStatusWithRequestItem(check.item, "301");
    ASSERT_TRUE(check.waitForAnswer());
    EXPECT_TRUE(check.answers.first()->responseDictionary().value("isfavor").toBool());
    // The check returns the id given when the favourite was added, so a caller can remove it
    // without loading the list.
    EXPECT_EQ(check.answers.first()->responseDictionary().value("favorid").toInt(), favorid);
    UserCenterRequester checkAlbum;
    users().checkAlbumFavouriteStatusWithRequestItem(checkAlbum.item, "30");
    ASSERT_TRUE(checkAlbum.waitForAnswer());
    EXPECT_TRUE(checkAlbum.answers.first()->responseDictionary().value("isfavor").toBool());

    // Two removals go as one "favorid" value; one alone.
    UserCenterRequester removeTwo;
    // The ids 3 and 7 were not added here; the test is about the form of the request, "3,7".
    users().removeFavouriteRecordWithRequestItem(removeTwo.item, {"3", "7"});
    ASSERT_TRUE(removeTwo.waitForAnswer());
    UserCenterRequester removeOne;
    users().removeFavouriteRecordWithRequestItem(removeOne.item, {QString::number(favorid)});
    ASSERT_TRUE(removeOne.waitForAnswer());
    EXPECT_EQ(sentValues("/passport/bookmark/remove.json", "favorid"), QStringList({"3,7", QString::number(favorid)}));
    UserCenterRequester none;
    users().removeFavouriteRecordWithRequestItem(none.item, {});
    ASSERT_TRUE(none.waitForAnswer());
    // An empty list of ids is answered with an error of its own, 64, so the requester is not left
    // waiting.
    EXPECT_EQ(none.errorCode(), 64);

    // A token the service no longer takes logs the account out: code 4.
    sample::usercenter::changeAccount(kFavouritesViewer.toStdString(), [](auto& a) { a.token = "tok-new"; });
    // The service has a new token by now while the app still sends the old one.
    UserCenterRequester stale;
    users().addFavouriteRecordWithVideoId(stale.item, "302");
    ASSERT_TRUE(stale.waitForAnswer());
    // Differs from the missing login above, which gives -4 and error 2: here the account was
    // logged in, and its token was refused.
    EXPECT_EQ(stale.answers.first()->returnCode, -500);
    EXPECT_EQ(stale.errorCode(), 4);
    EXPECT_FALSE(users().currentUserIsValid());
}

// A subscription to an album of the catalogue is listed with what the
// subscriptions' tiles show: the album's title and pictures.
TEST_F(FavouritesTest, ASubscribedAlbumOfTheCatalogueIsListedWithItsTitleAndPictures)
{
    login();
    UserCenterRequester append;
    // Only the album id is sent; title, pictures and counts in the list must come from the
    // catalogue.
    users().addSubscribeRecordWithRequestItem(append.item, {"2001"});
    ASSERT_TRUE(append.waitForAnswer());
    UserCenterRequester list;
    users().getSubscribedAlbumsListWithRequestItem(list.item, 1, 10);
    ASSERT_TRUE(list.waitForAnswer());
    const QVariantList albums = list.answers.first()->responseDictionary().value("subscribedAlbums").toList();
    ASSERT_EQ(albums.size(), 1);
    const SubscribeItemPtr series = albums.first().value<SubscribeItemPtr>();
    // Both the record and its album must be there before the fields below are read.
    ASSERT_TRUE(series && series->albumInfo);
    EXPECT_EQ(series->albumInfo->aid, 2001);
    EXPECT_EQ(series->albumInfo->cid, 2);
    EXPECT_EQ(series->albumInfo->videoTotalCount, 100);
    EXPECT_EQ(series->albumInfo->displayTitle(), QStringLiteral("Mossy Ford"));
    EXPECT_TRUE(series->albumInfo->bigHorImageUrl.endsWith("/pictures/album/2001-h.png"))
        << series->albumInfo->bigHorImageUrl.toStdString();
    EXPECT_TRUE(series->albumInfo->bigVerImageUrl.endsWith("/pictures/album/2001-v.png"));
}

TEST_F(FavouritesTest, SubscriptionsListNewsAndIdLists)
{
    login();
    sample::subscriptions::setSubscriptions(
        kFavouritesViewer.toStdString(),
        {{501, 42, 2, 20, 3, "有更新", 2}, {502, 43, 2, 20, 4, "无新视频", 0}, {503, 44, 2, 20, 0, "看过", 1}});
    // A row has news if both its order and its last number are above 0: album 42 has 3 and 2,
    // album 43 has 4 and 0, album 44 has 0 and 1. So only the first one counts, and each of the
    // others fails for a different reason.
    UserCenterRequester list;
    users().getSubscribedAlbumsListWithRequestItem(list.item, 1, 10);
    ASSERT_TRUE(list.waitForAnswer());
    ASSERT_EQ(list.answers.first()->returnCode, 0);
    const QVariantMap answer = list.answers.first()->responseDictionary();
    EXPECT_EQ(answer.value("totalCount").toInt(), 3);
    const QVariantList albums = answer.value("subscribedAlbums").toList();
    ASSERT_EQ(albums.size(), 3);
    QList<bool> news;
    for (const QVariant& album : albums)
        news << album.value<SubscribeItemPtr>()->isSubscribeVideoItemUpdated();
    EXPECT_EQ(news, QList<bool>({true, false, false}));
    const auto query = queryOf(sample::usercenter::receivedOn("/passport/subscribe/list.json").front().target);
    EXPECT_EQ(query.value("catcode"), "0");
    EXPECT_EQ(query.value("pagesize"), "10");
    const QString copy = UserCenterSubscribeManager::localCopyPath(kFavouritesViewer);
    // Kept as the reference for the two comparisons below, after the news is cleared and after a
    // later page has come.
    const QVariantList stored = UserCenterFiles::readList(copy);
    EXPECT_EQ(stored.size(), 3);

    // Clearing the news does not rewrite the local copy.
    albums.first().value<SubscribeItemPtr>()->clearSubscribeUpdateState();
    EXPECT_EQ(UserCenterFiles::readList(copy), stored);

    // Offline: page 1 from the local copy with a total of 0; page 2 is asked for.
    setNetwork(platform::NotReachable);
    UserCenterRequester offline;
    users().getSubscribedAlbumsListWithRequestItem(offline.item, 1, 10);
    ASSERT_TRUE(offline.waitForAnswer());
    // As with favourites, an offline first page has a total of 0 although it lists three albums,
    // so the total cannot be used to tell whether there is anything to show.
    EXPECT_EQ(offline.answers.first()->responseDictionary().value("totalCount").toInt(), 0);
    EXPECT_EQ(offline.answers.first()->responseDictionary().value("subscribedAlbums").toList().size(), 3);
    UserCenterRequester later;
    users().getSubscribedAlbumsListWithRequestItem(later.item, 2, 10);
    settle();
    // The offline first page is missing here: "1" is from the online request, "2" was sent while
    // offline.
    EXPECT_EQ(sentValues("/passport/subscribe/list.json", "page"), QStringList({"1", "2"}));
    setNetwork(platform::ReachableViaWiFi);
    // A later page's answer leaves the first page's copy alone.
    EXPECT_EQ(UserCenterFiles::readList(copy), stored);

    // Id lists: two joined by a comma, one alone.
    UserCenterRequester append;
    users().addSubscribeRecordWithRequestItem(append.item, {"45", "46"});
    ASSERT_TRUE(append.waitForAnswer());
    // Unlike an added favourite, a new subscription does not answer with an id; its data is 0.
    EXPECT_EQ(append.answers.first()->responseData.toInt(), 0);
    UserCenterRequester check;
    users().checkAlbumsSubscribeStatusWithRequestItem(check.item, {"46"});
    ASSERT_TRUE(check.waitForAnswer());
    // The subscription state comes under the key "purchased". Album 46 was the second id of the
    // pair just added, so this also shows that the joined list was split again.
    EXPECT_TRUE(check.answers.first()->responseArray().first().toMap().value("purchased").toBool());
    EXPECT_EQ(sentValues("/passport/subscribe/append.json", "albumids"), QStringList{"45,46"});
    EXPECT_EQ(sentValues("/passport/subscribe/checkstatus.json", "albumids"), QStringList{"46"});

    // News: the albums with news; consuming one leaves none; no "detail" is no news.
    UserCenterRequester alert;
    users().updateSubscribeStatusWithRequestItem(alert.item);
    ASSERT_TRUE(alert.waitForAnswer());
    // Only album 42 has news; the newly added 45 and 46 do not count.
    EXPECT_EQ(alert.answers.first()->responseArray().size(), 1);
    UserCenterRequester consume;
    users().consumeSubscribeRecordWithRequestItem(consume.item, {"42"});
    ASSERT_TRUE(consume.waitForAnswer());
    // Replaces just the next answer. It has a success status but no "detail", which must read as
    // an empty list and not as an error.
    sample::usercenter::scriptNext("/passport/subscribe/updatealert.json",
                                   {200, R"({"status":200,"attachment":{"status":0}})", 0});
    UserCenterRequester bare;
    users().updateSubscribeStatusWithRequestItem(bare.item);
    ASSERT_TRUE(bare.waitForAnswer());
    EXPECT_EQ(bare.answers.first()->returnCode, 0);
    EXPECT_TRUE(bare.answers.first()->responseArray().isEmpty());
    UserCenterRequester seen;
    // This answer is the service's own again, so it shows that consuming album 42 really removed
    // its news, which the scripted answer could not.
    users().updateSubscribeStatusWithRequestItem(seen.item);
    ASSERT_TRUE(seen.waitForAnswer());
    EXPECT_TRUE(seen.answers.first()->responseArray().isEmpty());
}

} // namespace
