// Listing, changing and deleting uploaded videos, and the categories.
#include "UploadFixture.h"

namespace {

// Records what the engine reports, one entry per call, so a test can wait for a list to grow and
// then check how often and in what order answers came.
class Answers : public PostMediaOperationDelegate {
public:
    // Each answer is one entry, also an empty one: a page of five videos makes lists.size() 1, not
    // 5.
    void getRequestFinishWithPostMediaList(const QList<PostMediaItemPtr>& list) override { lists.append({list}); }
    void getMediaListRequestFailed(int code) override { failures.append(code); }
    void changeMediaFinish(const QString& answer) override { changed.append(answer); }
    void deleteMediaRequestFinish(const PostMediaItemPtr& item) override { deleted.append(item); }
    void deleteMediaRequestFailed(const PostMediaItemPtr& item) override { notDeleted.append(item); }
    // Unlike the others this keeps the latest answer only, so waiting for it to be non-empty works
    // for the first request of a test.
    void getCategoryListRequestFinish(const QVariantList& list) override { categories = list; }
    QList<QList<PostMediaItemPtr>> lists;
    QList<int> failures;
    QStringList changed;
    QList<PostMediaItemPtr> deleted, notDeleted;
    QVariantList categories;
};

// One video as the service lists it, with the title made from the id: 10 gives "标题10". The size of
// 5000000000 is above 4294967295, so a size squeezed into 32 bits on the way would show.
std::string listEntry(int vid, int status)
{
    return "{\"id\":" + std::to_string(vid) + ",\"status\":" + std::to_string(status)
        + ",\"title\":\"标题" + std::to_string(vid) + "\",\"videoSize\":5000000000,\"authorName\":\"作者 a\","
          "\"plevel\":3,\"categoriesId\":8,\"userId\":4242,\"videoLength\":61,\"videoType\":20}";
}

// Fixture for the requests on videos already uploaded. The answers come through the delegate,
// which each test sets on its engine before the first request.
class Management : public UploadFixture {
protected:
    // A local upload record with a media file and a cover picture.
    QString registerLocal(const QString& vid)
    {
        // The vid also serves as name and file name, so vid "12" has the media file 12.MOV. The
        // item itself ends with this method; what stays is the saved record, the media file and
        // the cover.
        PostMediaItem item(user->passport);
        item.vid = vid;
        item.name = vid;
        item.videoStatus = QStringLiteral("1");
        item.mediaPath = makeMedia(10, vid + QStringLiteral(".MOV"));
        PostFileManager::savePostMediaInfoWithPostMediaItem(item);
        QImage cover(4, 4, QImage::Format_RGB32);
        cover.fill(Qt::red);
        EXPECT_TRUE(PostFileManager::savePostMediaImageWithVid(vid, cover));
        return item.mediaPath;
    }
    Answers answers;
};

TEST_F(Management, ListingCleansUpReceivedUploadsAndKeepsAnOfflineCopy)
{
    // Each status doubles as the video's id, so the local files for status 40 are those of vid
    // "40".
    const int statuses[] = {10, 12, 21, 40, 9};
    std::vector<std::string> entries;
    QStringList media;
    for (int status : statuses) {
        media.append(registerLocal(QString::number(status)));
        entries.push_back(listEntry(status, status));
    }
    // The total of 17 differs from the five entries on purpose: totalCount() must come from the
    // service's answer, not from the length of the page.
    sample::uploads::setListEntries(entries, 17);
    auto op = engine();
    op->setDelegate(&answers);
    op->getUserPostMediaList(1, user->passport);
    ASSERT_TRUE(testing_support::runUntil([&] { return !answers.lists.isEmpty(); }));

    const auto query = sample::uploads::receivedAt("/videinfo.jhtml").at(0).query;
    // rfind with position 0 matches only at the start, so this checks the query up to "t=" and
    // leaves the value after it open.
    EXPECT_EQ(query.rfind("m=list&userId=4242&number=1&size=20&outType=3&t=", 0), 0u) << query;
    EXPECT_EQ(op->totalCount(), 17u);
    const auto list = answers.lists.at(0);
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0]->name, QString::fromUtf8("标题10"));
    EXPECT_EQ(list[0]->videoSize, 5000000000ull);
    EXPECT_TRUE(list[0]->isMusicVideo());
    EXPECT_EQ(list[0]->playUrlString, QString::fromStdString(service.baseUrl()) + "/upload/ipad/10.m3u8");
    // 9 and 10 keep their uploads; 12, 21 and 40 lose media and record, 40 its cover too.
    const std::map<int, bool> kept = {{10, true}, {12, false}, {21, false}, {40, false}, {9, true}};
    // Works by index: statuses, media and the received list share one order, and the list must
    // keep it for the later checks on index 3.
    for (int i = 0; i < 5; ++i) {
        const QString vid = QString::number(statuses[i]);
        EXPECT_EQ(QFile::exists(media[i]), kept.at(statuses[i])) << statuses[i];
        EXPECT_EQ(PostFileManager::getPostMediaStreammingIndexWithVid(vid).has_value(), kept.at(statuses[i]));
        // The cover is judged apart from the media: 12 and 21 lose their media but keep the
        // picture, only 40 loses both.
        EXPECT_EQ(QFile::exists(PostFileManager::getPostMediaImagePathWithVid(vid)), statuses[i] != 40);
    }

    // Without a network a failed answer gives the offline copy.
    ASSERT_TRUE(QFile::exists(PostMediaOperation::mediaListCachePath()));
    // Only the reported network state changes; the sample service still answers. It takes both, no
    // network and a failed answer, to get the offline copy.
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    sample::uploads::answerNextListWithStatus(3);
    // Page 2 is asked for, yet the copy saved from page 1 is what comes back.
    op->getUserPostMediaList(2, user->passport);
    ASSERT_TRUE(testing_support::runUntil([&] { return answers.lists.size() == 2; }));
    const auto offline = answers.lists.at(1);
    ASSERT_EQ(offline.size(), 5);
    // Index 3 is the entry with status 40, whose local record was removed above; the offline copy
    // still has it.
    EXPECT_EQ(offline[3]->vid, "40");
    EXPECT_EQ(offline[3]->userName, list[3]->userName);
    EXPECT_EQ(offline[3]->videoSize, 5000000000ull);
    // The passport is not part of what the offline copy gives back.
    EXPECT_TRUE(offline[3]->passport.isEmpty());

    // With a network the status is passed on; without passport: 2.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    sample::uploads::answerNextListWithStatus(3);
    op->getUserPostMediaList(1, user->passport);
    ASSERT_TRUE(testing_support::runUntil([&] { return answers.failures.size() == 1; }));
    // Without a passport the failure is reported within the call, so the next line checks it
    // without waiting. The order {3, 2} is the order of the requests.
    op->getUserPostMediaList(1, QString());
    EXPECT_EQ(answers.failures, (QList<int>{3, 2}));
}

TEST_F(Management, AnEmptyListKeepsTheEarlierCopyAndALaterListWins)
{
    auto op = engine();
    op->setDelegate(&answers);
    // A first list with one video puts a copy on disk, which the empty lists below must not
    // replace.
    sample::uploads::setListEntries({listEntry(1, 10)}, 1);
    op->getUserPostMediaList(1, user->passport);
    ASSERT_TRUE(testing_support::runUntil([&] { return answers.lists.size() == 1; }));
    sample::uploads::setListEntries({}, 0);
    op->getUserPostMediaList(1, user->passport);
    op->getUserPostMediaList(1, user->passport); // cancels the one before
    ASSERT_TRUE(testing_support::runUntil([&] { return answers.lists.size() == 2; }));
    // A late answer to the cancelled request would come as a third list, so all requests must end
    // before the count is checked again. Three requests, two answers.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(answers.lists.size(), 2);
    EXPECT_TRUE(answers.lists.at(1).isEmpty());
    // Still the one video of the first list: an empty answer reaches the delegate but leaves the
    // file alone.
    EXPECT_EQ(op->restoreMediaListFromFile().size(), 1);
}

TEST_F(Management, ChangesDeletesAndCategories)
{
    auto op = engine();
    op->setDelegate(&answers);
    auto item = makeRecord(makeMedia(3000));
    op->postFormWithItem(item);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    // The vid has to be copied between the two notifications: it is set once the form is answered
    // and cleared when the upload ends.
    const QString vid = item->vid;
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish));
    // The engine clears the record it sent; the page keeps what it shows.
    EXPECT_TRUE(item->vid.isEmpty());
    // A new item stands for the one a page would hold. It carries the passport and the vid, by
    // which the service finds the uploaded video.
    item = std::make_shared<PostMediaItem>(user->passport);
    item->vid = vid;
    item->categoryID = QStringLiteral("8");

    item->name = QString::fromUtf8("新标题");
    item->privacyLevel = 2;
    item->password = QStringLiteral("pw");
    op->changePostMeidaInfoWithPostMediaItem(item);
    ASSERT_TRUE(testing_support::runUntil([&] { return !answers.changed.isEmpty(); }));
    // The delegate gets the service's answer as text, so the code is looked for in it rather than
    // compared as a number.
    EXPECT_TRUE(answers.changed.at(0).contains("<code>100</code>"));
    // The latest request to this address is the change; its fields are checked by position, 3 for
    // the title and 7 for the password.
    const auto change = sample::uploads::receivedAt("/videinfo.jhtml").back();
    EXPECT_EQ(change.fields.at(3), (std::pair<std::string, std::string>{"title", "新标题"}));
    EXPECT_EQ(change.fields.at(7), (std::pair<std::string, std::string>{"passwd", "pw"}));

    item->videoStatus = QStringLiteral("1");
    op->deleteMeidaWithPostMediaItem(item);
    ASSERT_TRUE(testing_support::runUntil([&] { return !answers.deleted.isEmpty(); }));
    EXPECT_EQ(answers.deleted.at(0)->vid, item->vid);
    // The item handed back still carries its vid and status, so the receiver can tell which video
    // went.
    EXPECT_EQ(answers.deleted.at(0)->videoStatus, "1");
    // The same item again: the service no longer has the video, and the refusal comes through the
    // other callback with the item it concerns.
    op->deleteMeidaWithPostMediaItem(item); // gone by now: refused
    ASSERT_TRUE(testing_support::runUntil([&] { return !answers.notDeleted.isEmpty(); }));
    EXPECT_EQ(answers.notDeleted.at(0)->vid, item->vid);

    op->getCategoryList();
    ASSERT_TRUE(testing_support::runUntil([&] { return !answers.categories.isEmpty(); }));
    // Categories arrive as a list of maps in the service's order; the third one is checked by
    // name.
    EXPECT_EQ(answers.categories.at(2).toMap().value("name").toString(), QString::fromUtf8("旅游"));
}

} // namespace
