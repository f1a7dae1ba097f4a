// The uploads page, its tiles and its posting against the sample service:
// the logged-out guide, the load-more footer, the tile states, the form's
// checks and category slider, the review notice, a library video posted end
// to end, and deleting (a failed delete keeps the record), with pictures.
#include "UploadPagesFixture.h"

#include "Class/Post/PostMediaView.h"
#include "Class/Post/PostMediaViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "support/RequestWaits.h"

#include <QDir>
#include <QFileInfo>

using namespace platform::ui;

namespace {

// Holds one page at a time. makePage builds it and waits for its first list answer, so a test must
// set up the service's entries, the passports and the local records that this first answer should
// reflect before calling it.
class UploadsPage : public UploadPagesFixture {
protected:
    // The page goes first because its view hangs in the host's view and it works with the shells
    // and service that the base fixture takes down afterwards.
    void TearDown() override
    {
        page.reset();
        UploadPagesFixture::TearDown();
    }
    // The page as the personal centre makes it, in the host's view, its first list answered.
    PostMediaViewController* makePage(const QString& passport)
    {
        // make_unique builds the new page before the assignment destroys the one held, so a test
        // that makes a second page must reset the pointer first, or two pages exist for a moment.
        page = std::make_unique<PostMediaViewController>(passport, Rect(204, 52, 823, 640));
        host.view()->addSubview(page->view());
        // An EXPECT, since gtest's ASSERT macros need a function returning void. A list that fails
        // also ends the wait, which lets the tests with the service stopped use this helper too.
        EXPECT_TRUE(testing_support::runUntil([&] { return !page->reloading(); }, 10000));
        // Work queued for the main thread may still be waiting when the reloading flag drops, so
        // it is run before the layout and before a test looks at the views.
        platform::mainthread::drain();
        page->view()->layoutIfNeeded();
        return page.get();
    }
    // Ids count up from 1000, so entries(3) gives 1000, 1001 and 1002, all with the same status.
    // The default 40 is the approved, playable state.
    static std::vector<std::string> entries(int count, int status = 40)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(listEntry(1000 + i, status));
        return out;
    }
    // Lays the table out first so that the visible cells match the current list, then takes the
    // first cell that is a row of tiles, skipping cells of other types. Returns null when there is
    // no such row, so callers assert on the result before using it.
    PostMediaView* firstTile()
    {
        page->tableView()->layoutIfNeeded();
        for (TableViewCell* cell : page->tableView()->visibleCells())
            if (auto* row = qobject_cast<PostMediaTableViewCell*>(cell))
                return row->mediaView(0);
        return nullptr;
    }

    // Null until makePage runs. The raw pointer makePage returns points into this one and dangles
    // after a reset.
    std::unique_ptr<PostMediaViewController> page;
};

// Without a passport the page builds just the guide: the table and the tab control are null, not
// merely hidden, and the list route gets no request.
TEST_F(UploadsPage, LoggedOutShowsTheGuideWithItsLoginButton)
{
    // The passport is cleared both in the shell and in the fixture's user, and the page gets an
    // empty one, so no source still offers an account.
    shell->passportText.clear();
    user->passport.clear();
    makePage(QString());
    NoLoginPostMediaViewController* guide = page->noLoginVC();
    ASSERT_TRUE(guide);
    EXPECT_FALSE(guide->view()->isHidden());
    EXPECT_EQ(guide->titleLabel()->text(), QString::fromUtf8("登录后才可上传视频"));
    EXPECT_TRUE(guide->textLabel()->text().isEmpty());
    EXPECT_FALSE(guide->loginButton()->isHidden());
    EXPECT_FALSE(page->tableView());
    EXPECT_FALSE(page->segmentCtr());
    EXPECT_TRUE(sample::uploads::receivedAt("/videinfo.jhtml").empty());
}

// The two cases sit on either side of the page size: 20 entries fill a page, so more may follow,
// while 19 mean the list has ended.
TEST_F(UploadsPage, AFullFirstPageShowsTheLoadMoreFooterAndAShortOneHidesIt)
{
    struct Case {
        int count;
        bool footer;
    };
    for (const Case c : {Case{20, true}, Case{19, false}}) {
        SCOPED_TRACE(c.count);
        // The second argument stays 40 in both cases, so the footer can differ only because of the
        // number of entries returned.
        sample::uploads::setListEntries(entries(c.count), 40);
        makePage(user->passport);
        EXPECT_EQ(page->videoArray().size(), c.count);
        // Four tiles share a row and the division rounds up: 20 entries give 23 / 4 = 5 rows, and
        // 19 give 22 / 4 = 5 as well, the last row holding three tiles.
        EXPECT_EQ(page->cellCount(), (c.count + 3) / 4);
        EXPECT_EQ(!page->refreshHeaderView()->isHidden(), c.footer);
        // The delegate goes with the visibility: a hidden footer must not report to the page, or a
        // pull on a short list could still ask for more.
        EXPECT_EQ(page->refreshHeaderView()->delegate() == page.get(), c.footer);
        EXPECT_TRUE(page->noLoginVC()->view()->isHidden());
        // Destroys this turn's page before makePage builds the next one.
        page.reset();
    }
}

// The page counter and the array must move together: loading more goes to page 2 and appends,
// while a refresh returns to page 1 and replaces what was gathered.
TEST_F(UploadsPage, APullPastTheEndAppendsTheNextPageAndARefreshStartsAgain)
{
    sample::uploads::setListEntries(entries(20), 40);
    makePage(user->passport);
    // Calls the handler directly in place of a scroll gesture past the end.
    page->loadMoreTriggered();
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading(); }, 10000));
    EXPECT_EQ(page->nCurrPage(), 2u);
    // The service was given 20 entries, so 40 in the array means the second answer was added to
    // the first instead of replacing it.
    EXPECT_EQ(page->videoArray().size(), 40);
    const auto lists = sample::uploads::receivedAt("/videinfo.jhtml");
    // The first page's request is among those received as well, so the fields of all of them are
    // searched for number=2.
    bool askedPage2 = false;
    for (const auto& r : lists)
        for (const auto& [k, v] : r.fields)
            askedPage2 |= k == "number" && v == "2";
    EXPECT_TRUE(askedPage2);
    page->reloadPostMediaData();
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading(); }, 10000));
    EXPECT_EQ(page->nCurrPage(), 1u);
    // Had the refresh appended too, this would be 60.
    EXPECT_EQ(page->videoArray().size(), 20);
}

TEST_F(UploadsPage, TilesShowTheServiceStatesAsTheStatusTableSays)
{
    struct Case {
        int code;
        const char* picture;
        const char* name;
        bool playable;
    };
    // Covers the known codes and one unknown, 55, which has neither name nor picture. 40 is the
    // one playable state.
    const Case cases[] = {
        {9, "DownloadUpload-Image-MeidaWait.png", "准备上传", false},
        {10, "DownloadUpload-Image-Uploading.png", "正在上传", false},
        {11, "DownloadUpload-Image-Stop.png", "暂停上传", false},
        {12, "DownloadUpload-Image-UploadError.png", "上传失败", false},
        {20, "DownloadUpload-Image-UploadError.png", "截图失败", false},
        {21, "DownloadUpload-Image-Transcoding.png", "正在转码", false},
        {22, "DownloadUpload-Image-TranscodingError.png", "转码失败", false},
        {30, "DownloadUpload-Image-Review.png", "正在审核", false},
        {37, "DownloadUpload-Image-ReviewError.png", "审核失败", false},
        {40, "video_bg_frame_Horizontal.png", "通过审核", true},
        {55, "", "", false},
    };
    makePage(user->passport);
    // The tile stands outside any table, so the test does by hand what a row would do: set it up,
    // give it its page and fill it.
    PostMediaView tile(Rect(0, 0, 175, 130), false);
    tile.initWithFrame(Rect(0, 0, 175, 130), false);
    tile.setPage(page.get());
    // One tile is filled again for each case, as a reused cell would be, so leftovers show up: 55
    // comes right after 40 and must hide the play image and the menu button again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto item = std::make_shared<PostMediaItem>(user->passport);
        item->vid = QStringLiteral("77");
        item->name = QStringLiteral("clip@someone");
        item->videoStatus = QString::number(c.code);
        tile.fill(item, 0, false);
        EXPECT_EQ(PostMediaView::statusName(c.code), QString::fromUtf8(c.name));
        // Tests the first character: for code 55 the expected picture is an empty string, so the
        // picture is not compared, while the name still has to be empty.
        if (*c.picture) {
            EXPECT_EQ(tile.pictureName(), QString::fromLatin1(c.picture));
        }
        EXPECT_EQ(tile.upDateInfo()->text(), QString::fromUtf8(c.name));
        // The shown name is cut at the @, so "clip@someone" appears as "clip".
        EXPECT_EQ(tile.meidaName()->text(), QStringLiteral("clip"));
        // In this mode the status text is set but its label stays hidden, so the text check above
        // does not mean that a user sees it.
        EXPECT_TRUE(tile.upDateInfo()->isHidden());
        EXPECT_TRUE(tile.videoLengthLabel()->isHidden());
        EXPECT_EQ(!tile.playImage()->isHidden(), c.playable);
        EXPECT_EQ(!tile.targetBtn()->isHidden(), c.playable);
    }
}

// Fills a tile from the stored upload position, then sends it progress notices. The bar keeps its
// highest value, while the text follows the latest notice for the tile's own video, and notices
// count only on the uploading tab.
TEST_F(UploadsPage, UploadingTilesShowTheLocalStatusAndAProgressThatNeverMovesBack)
{
    makePage(user->passport);
    // Progress notices reach the tile's display only while the page is on the uploading tab, index
    // 1, as the end of the test shows.
    page->didSelectQualityWithIndex(1);
    PostMediaView tile(Rect(0, 0, 175, 130), false);
    tile.initWithFrame(Rect(0, 0, 175, 130), false);
    tile.setPage(page.get());
    for (auto [status, line] : {std::pair{"0", "上传"}, std::pair{"1", "暂停"}, std::pair{"2", "等待"}}) {
        SCOPED_TRACE(status);
        auto item = std::make_shared<PostMediaItem>(user->passport);
        item->vid = QStringLiteral("88");
        item->videoStatus = QString::fromLatin1(status);
        // The record and its position are stored before the fill because the item carries no
        // position itself; the tile has to find it by vid.
        PostFileManager::savePostMediaInfoWithPostMediaItem(*item);
        PostFileManager::savePostMediaStreammingIndex({35, 70}, item->vid);
        tile.fill(item, 1, false);
        EXPECT_EQ(tile.videoStatusLabel()->text(), QString::fromUtf8(line));
        // Positions count tenths of the shown M: 35 of 70 reads as 3.5M/7.0M, and 35 / 70 puts the
        // bar at 0.5.
        EXPECT_EQ(tile.upDateInfo()->text(), QStringLiteral("3.5M/7.0M"));
        EXPECT_DOUBLE_EQ(tile.progress()->progress(), 0.5);
        EXPECT_FALSE(tile.progress()->isHidden());
        EXPECT_TRUE(tile.privacyImage()->isHidden());
    }
    // Sends a progress notice shaped like the engine's: row is the part done, section the whole,
    // and vid says which upload it belongs to.
    auto post = [](const char* vid, int row, int section) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kNotificationPostMediaIndexRequestFinish), nullptr,
            {{QStringLiteral("object"), QVariant::fromValue(UploadPosition{row, section})},
             {QStringLiteral("vid"), QString::fromLatin1(vid)}});
    };
    post("88", 49, 70);
    EXPECT_EQ(tile.upDateInfo()->text(), QStringLiteral("4.9M/7.0M"));
    EXPECT_DOUBLE_EQ(tile.progress()->progress(), 0.7);
    // 42 / 70 is 0.6, below the 0.7 already reached, so the bar stays where it is.
    post("88", 42, 70);
    EXPECT_DOUBLE_EQ(tile.progress()->progress(), 0.7);
    // Another video's notice. Taken by mistake it would read 6.9M; the text still says 4.2M, which
    // also shows that the text did follow the lower notice that the bar ignored.
    post("12", 69, 70);
    EXPECT_EQ(tile.upDateInfo()->text(), QStringLiteral("4.2M/7.0M"));
    // Back on the list of all videos even the tile's own vid is ignored: 69 / 70 would otherwise
    // move the bar to about 0.99.
    page->didSelectQualityWithIndex(0);
    post("88", 69, 70);
    EXPECT_DOUBLE_EQ(tile.progress()->progress(), 0.7);
}

// The first two refusals come when posting, the third already when the form is asked for. In each
// case the expected notice is looked up by its localization key.
TEST_F(UploadsPage, TheFormRefusesWhatTheChecksRefuse)
{
    makePage(user->passport);
    struct Case {
        const char* what;
        int privacy;
        const char* password;
        bool agreed;
        int records;
        const char* key;
    };
    // The privacy value is the slider's index, so index 1 stands for level 2. The password of
    // three blanks must count as empty, and the limit on local records is passed at 21.
    const Case cases[] = {
        {"empty password at level 2", 1, "   ", true, 0, "no password"},
        {"agreement off", 0, "", false, 0, "no accept protacol"},
        {"21 local records", 0, "", true, 21, "waiting upload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the stored upload records so that each case starts with exactly the number it
        // asks for.
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("UPDATEARRAY"));
        for (int i = 0; i < c.records; ++i) {
            PostMediaItem record(user->passport);
            record.vid = QString::number(500 + i);
            record.videoStatus = QStringLiteral("2");
            PostFileManager::savePostMediaInfoWithPostMediaItem(record);
        }
        // The page keeps its own copy of the records, so it has to read them again after the store
        // was changed behind its back.
        page->reloadUpdateList();
        page->showPostInfoView();
        // With more than 20 records the form does not open, so there is nothing to fill in or
        // close for this case.
        if (c.records > 20) {
            EXPECT_EQ(page->lastNoticeMessage(), text(c.key));
            continue;
        }
        PostMediaInfoView* form = page->postInfoView();
        ASSERT_TRUE(form->isBuilt());
        form->privacySlider()->setIndex(c.privacy);
        form->passwordField()->setText(QString::fromLatin1(c.password));
        // The agreement starts accepted and this call switches it off, so it is made just for the
        // case that wants it off.
        if (!c.agreed)
            form->acceptProtocol();
        page->postMedia();
        EXPECT_EQ(page->lastNoticeMessage(), text(c.key));
        // The refusal must come before anything is sent: the upload route has seen no request.
        EXPECT_TRUE(sample::uploads::receivedAt("/v.jhtml").empty());
        // Closes the form so that the next case opens it anew instead of inheriting this one's
        // slider, password and agreement.
        page->hiddenPostInfoView(form->closeBtn());
    }
    // Twenty records still allow a new upload.
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("UPDATEARRAY"));
    // The allowed side of the limit: 20 records still let the form slide to its resting place, one
    // more would not.
    for (int i = 0; i < 20; ++i) {
        PostMediaItem record(user->passport);
        record.vid = QString::number(600 + i);
        PostFileManager::savePostMediaInfoWithPostMediaItem(record);
    }
    page->reloadUpdateList();
    page->showPostInfoView();
    EXPECT_EQ(page->postInfoView()->frame(), PostMediaInfoView::kRestFrame);
}

// The slider's titles and the ids they post must come from the same list. The form starts on its
// five built-in categories, then a shorter list arrives while the last one is selected.
TEST_F(UploadsPage, TheCategorySliderFollowsTheCurrentListSoATitlePostsItsOwnId)
{
    makePage(user->passport);
    PostMediaInfoView* form = page->postInfoView();
    // The page asked for the service's list when it was made; here the form starts with none.
    ASSERT_TRUE(testing_support::runUntil([&] { return form->categoryArray().size() == 3; }, 10000));
    form->setCategoryArray({});
    page->showPostInfoView();
    ASSERT_TRUE(form->isBuilt());
    EXPECT_EQ(form->categorySegmente()->titles(),
              (QStringList{QString::fromUtf8("原创"), QString::fromUtf8("搞笑"), QString::fromUtf8("美女"),
                           QString::fromUtf8("体育"), QString::fromUtf8("八卦")}));
    // Index 4 is the fifth built-in title, which the three-entry list to come does not have.
    form->categorySegmente()->setIndex(4);
    EXPECT_EQ(form->selectedCategoryID(), QStringLiteral("19"));
    // The service's list arrives later with three entries.
    page->operation()->getCategoryList();
    ASSERT_TRUE(testing_support::runUntil([&] { return form->categoryArray().size() == 3; }, 10000));
    EXPECT_EQ(form->categorySegmente()->titles(),
              (QStringList{QString::fromUtf8("原创"), QString::fromUtf8("搞笑"), QString::fromUtf8("旅游")}));
    // The old index 4 lies outside three entries, so the selection moves to the last one, 2, and
    // its id is read from the new list: 30, no longer 19.
    EXPECT_EQ(form->categorySegmente()->index(), 2);
    EXPECT_EQ(form->selectedCategoryID(), QStringLiteral("30"));
    form->categorySegmente()->setIndex(1);
    EXPECT_EQ(form->selectedCategoryID(), QStringLiteral("2"));
    // The list that arrived is also kept in the store, not just in the form.
    EXPECT_EQ(PostFileManager::getCategoryUploadArray().size(), 3);
    testing_support::saveScreenPicture(QStringLiteral("uploads-form"));
}

// The two buttons differ in what they leave behind: after the cancel button the notice comes back
// with the next registration, after the confirm button a stored setting keeps it away.
TEST_F(UploadsPage, TheReviewNoticeIsNotShownAgainAfterItsSecondButton)
{
    makePage(user->passport);
    // Calls the page's handler with an empty notification, as if a registration had just been
    // answered, so no upload is needed.
    auto answerForm = [&] {
        page->postMediaFormRequestFinishNotification(platform::Notification{});
    };
    answerForm();
    EXPECT_EQ(page->lastNoticeMessage(), text("upload 72 hour"));
    EXPECT_EQ(page->type(), 1);
    page->customAlertViewControllerClickedButtonAtIndex(page->lastNotice(), CustomAlertViewController::kCancelButtonIndex);
    // Takes the shown alert away and clears the remembered message, so that the next check can
    // pass only if the notice was raised again.
    CustomAlertViewController::resetForTesting();
    page->notice(QString());
    answerForm();
    EXPECT_EQ(page->lastNoticeMessage(), text("upload 72 hour"));
    page->customAlertViewControllerClickedButtonAtIndex(page->lastNotice(), CustomAlertViewController::kConfirmButtonIndex);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QString::fromLatin1(kIsDontShowAlert72hour)));
    CustomAlertViewController::resetForTesting();
    page->notice(QString());
    answerForm();
    // The message was cleared just before, so it stays empty only if the handler raised no notice.
    EXPECT_TRUE(page->lastNoticeMessage().isEmpty());
}

// Follows one video from the library through the picker and the form to the service, then back
// into the list. The page moves to the uploading tab on registration and returns to all videos
// once nothing is left uploading.
TEST_F(UploadsPage, ALibraryVideoIsPostedEndToEndAndItsTileMovesToDone)
{
    ASSERT_TRUE(testing_support::makeMp4({6.0, QStringLiteral("96x64"), false}, library + QStringLiteral("/holiday.mp4")));
    makePage(user->passport);
    page->showPostInfoView();
    PostMediaInfoView* form = page->postInfoView();
    page->photoLibrary(form->photoLibaryBtn());
    ASSERT_TRUE(page->picker());
    ASSERT_EQ(page->picker()->movies().size(), 1);
    ASSERT_TRUE(page->picker()->pickMovieAtIndex(0));
    // The form posts from this path. The library's own file must still exist after the pick, so a
    // pick that moved the file would fail here.
    const QString picked = form->mediaPath();
    ASSERT_TRUE(QFileInfo(picked).isFile());
    EXPECT_TRUE(QFileInfo::exists(library + QStringLiteral("/holiday.mp4")));
    EXPECT_EQ(form->videoLength(), 6u);
    EXPECT_TRUE(form->postBtn()->isEnabled());
    // The form offers a default title as the placeholder, which stands until the user types one.
    EXPECT_TRUE(form->titleField()->placeholder().endsWith(QString::fromUtf8(" 上传")));
    EXPECT_FALSE(form->photoImageView()->image().isNull());
    testing_support::saveScreenPicture(QStringLiteral("uploads-form-picked"));
    form->titleField()->setText(QString::fromUtf8("假日"));
    page->didClickForPostVideo();
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    // The service hands out the vid at registration, so the list entry for this video cannot be
    // prepared any earlier.
    const std::string vid = sample::uploads::registeredVids().at(0);
    EXPECT_EQ(page->type(), 1);
    EXPECT_EQ(page->lastNoticeMessage(), text("upload 72 hour"));
    // The service lists it as approved once it is in.
    sample::uploads::setListEntries({listEntry(std::stoi(vid), 40, "假日")}, 1);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish, 20000));
    EXPECT_TRUE(sample::uploads::ended(vid));
    // The parts the service received, joined, must equal the library file byte for byte; a lost,
    // repeated or swapped part would show here.
    EXPECT_EQ(sample::uploads::joinedParts(vid), testing_support::readFile(library + "/holiday.mp4").toStdString());
    // The reloading flag alone could be false before the new list request has even begun, so the
    // wait also asks for an entry.
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading() && !page->videoArray().isEmpty(); }, 10000));
    // Nothing is left uploading: the page turns to all videos by itself.
    EXPECT_EQ(page->type(), 0);
    EXPECT_TRUE(page->noLoginVC()->view()->isHidden());
    testing_support::saveScreenPicture(QStringLiteral("uploads-after-upload"));
    PostMediaView* tile = firstTile();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->postItem()->vid.toStdString(), vid);
    EXPECT_EQ(tile->pictureName(), QStringLiteral("video_bg_frame_Horizontal.png"));
    EXPECT_EQ(tile->upDateInfo()->text(), QString::fromUtf8("通过审核"));
}

TEST_F(UploadsPage, AnEmptyLibrarySaysSoInThePickerAndAnEmptyUploadingTabSaysNothingIsUploading)
{
    // A library folder with a long path, which the message names whole:
    // its words keep clear of the list's edges.
    const QString longFolder = library + QStringLiteral("/VideosOfTheFamilyHolidaysByTheSeaAndInTheHills2026");
    QDir().mkpath(longFolder);
    // qgetenv gives an empty array for an unset variable, which is why the restore below unsets it
    // in that case instead of setting it to nothing.
    const QByteArray configured = qgetenv("NIMB_PHOTO_LIBRARY");
    qputenv("NIMB_PHOTO_LIBRARY", longFolder.toLocal8Bit());
    makePage(user->passport);
    page->showPostInfoView();
    page->photoLibrary(page->postInfoView()->photoLibaryBtn());
    // The variable is put back before the first ASSERT, which could leave the test early and let
    // the changed folder leak into later tests. The picker already has its folder by now.
    if (configured.isEmpty())
        qunsetenv("NIMB_PHOTO_LIBRARY");
    else
        qputenv("NIMB_PHOTO_LIBRARY", configured);
    ASSERT_TRUE(page->picker());
    EXPECT_TRUE(page->picker()->movies().isEmpty());
    page->picker()->view()->layoutIfNeeded();
    EXPECT_TRUE(page->picker()->shownEmptyText().startsWith(QString::fromUtf8("本地视频库里还没有视频")));
    EXPECT_TRUE(page->picker()->shownEmptyText().contains(QDir::toNativeSeparators(longFolder)));
    testing_support::paintPosted();
    // Measures the box around the dark pixels actually painted, since the text alone would not
    // tell whether the words are squeezed against an edge.
    const QRect words = testing_support::darkPixelsBox(page->picker()->view());
    ASSERT_FALSE(words.isNull());
    const Rect list = page->picker()->view()->bounds();
    EXPECT_GE(words.left(), 8) << "the words touch the list's left edge";
    // QRect's right is the last column inside the box. In a list 400 wide it may be at most 391,
    // which leaves columns 392 to 399 free: 8 pixels, the same as on the left.
    EXPECT_LE(words.right(), int(list.width()) - 9) << "the words touch the list's right edge";
    testing_support::saveScreenPicture(QStringLiteral("uploads-empty-picker"));
    page->hiddenPostInfoView(page->postInfoView()->closeBtn());

    // The uploading tab without records uses the same guide view as the logged-out page, with
    // another title.
    page->didSelectQualityWithIndex(1);
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QString::fromUtf8("没有正在上传的视频"));
}

// The service away: the list that could not be had shows the lists' network
// tip with its retry, never the empty list's words; the uploading tab (local
// records) shows no tip; the retry, with the service back on its port, lists
// the videos; a logout takes the tip away with the list.
TEST_F(UploadsPage, AListThatFailedShowsTheNetworkTipWhoseRetryListsTheVideos)
{
    // The guide view serves several messages, so being visible is not enough; its title has to be
    // the empty list's.
    const auto emptyWordsShown = [&] {
        return !page->noLoginVC()->view()->isHidden()
            && page->noLoginVC()->titleLabel()->text() == QString::fromUtf8("您还没有上传视频");
    };
    // The tip may not exist yet, so the pointer is tested before asking whether it is on the
    // screen.
    const auto tipShown = [&] { return page->listFailureTip() && uitest::isShown(page->listFailureTip()); };
    sample::uploads::setListEntries(entries(3), 3);
    // The port is noted while the service runs, so that it can come back later at the address the
    // client already uses.
    const int port = service.port();
    service.stop();
    makePage(user->passport);
    EXPECT_TRUE(page->videoArray().isEmpty());
    EXPECT_TRUE(tipShown()) << "the failed list shows no network tip";
    EXPECT_FALSE(emptyWordsShown()) << "the failed list says there are no videos";
    EXPECT_FALSE(page->editeBtn()->isEnabled());
    ASSERT_TRUE(uitest::findButtonWithTitle(QStringLiteral("重新再试")));
    EXPECT_NE(uitest::findViewWithText(QStringLiteral("网络连接失败")), nullptr);
    testing_support::saveScreenPicture(QStringLiteral("uploads-list-failed"));

    // The uploading tab lists local records: no tip there; back on the
    // list, the tip again.
    page->didSelectQualityWithIndex(1);
    EXPECT_FALSE(tipShown());
    page->didSelectQualityWithIndex(0);
    EXPECT_TRUE(tipShown());
    EXPECT_FALSE(emptyWordsShown());

    // A retry while the service is still away fails again and says so.
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle(QStringLiteral("重新再试"))));
    // The tip may still be up from the previous failure, so the wait also needs the request to
    // have ended.
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading() && tipShown(); }, 10000));
    EXPECT_FALSE(emptyWordsShown());

    // A retry refused at once, without a network: it says why, and the tip
    // stays for the next try.
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    platform::mainthread::drain();
    // Puts the network state back even when an ASSERT leaves the test early; the state is shared,
    // and later tests would otherwise run offline.
    const auto online = qScopeGuard([] { platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi); });
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle(QStringLiteral("重新再试"))));
    EXPECT_EQ(page->lastNoticeMessage(), text("PostAlert"));
    // The alert may be deleted while it closes. The QPointer turns null then, which the wait below
    // checks before asking for the button.
    const QPointer<CustomAlertViewController> alert = page->lastNotice();
    ASSERT_TRUE(alert);
    // Its button takes taps once the alert has settled.
    ASSERT_TRUE(testing_support::runUntil([&] {
        Button* ok = alert ? alert->buttonAtIndex(CustomAlertViewController::kCancelButtonIndex) : nullptr;
        return ok && ok->isEnabled();
    }));
    ASSERT_TRUE(uitest::tap(alert->buttonAtIndex(CustomAlertViewController::kCancelButtonIndex)));
    ASSERT_TRUE(testing_support::runUntil([] { return !CustomAlertViewController::isAnyAlertShown(); }));
    // deleteLater takes effect when control returns to the event loop, so the pending deletions
    // are sent by hand and the tip is checked with the closed alert really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tipShown()) << "the refused retry left a blank page";
    EXPECT_FALSE(emptyWordsShown());
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    platform::mainthread::drain();
    // The network back asks for the list by itself; the service still
    // away, it fails again.
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading() && tipShown(); }, 10000));

    ASSERT_TRUE(service.start(port));
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle(QStringLiteral("重新再试"))));
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading() && page->videoArray().size() == 3; }, 10000));
    platform::mainthread::drain();
    EXPECT_FALSE(tipShown());
    EXPECT_FALSE(page->tableView()->isHidden());
    EXPECT_TRUE(page->editeBtn()->isEnabled());

    // Failed again, then logged out: the guide alone.
    service.stop();
    page->reloadPostMediaData();
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading() && tipShown(); }, 10000));
    // Logging out must remove the tip, and the guide view changes its title to the login message.
    page->logOut();
    platform::mainthread::drain();
    EXPECT_FALSE(tipShown());
    EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QString::fromUtf8("登录后才可上传视频"));
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
}

// A list the service gave no answer to is asked again once the service
// answers (here: another request gets an answer), with no tap; a page that
// goes or logs out lets it go, and a list the service answered with a
// failure is not asked again by itself.
TEST_F(UploadsPage, AListWithoutAnAnswerLoadsOnceTheServiceAnswersAgain)
{
    const auto tipShown = [&] { return page->listFailureTip() && uitest::isShown(page->listFailureTip()); };
    // A blocking request that has nothing to do with the list; its answer is the sign that the
    // service can be reached again.
    const auto serviceAnswersAnotherRequest = [&] {
        auto request = NimbHTTPRequest::requestWithURL(QUrl(QString::fromStdString(service.baseUrl() + "/")));
        request->startSynchronous();
    };
    // serviceAway chooses between no answer at all and an answer that reports failure, meanwhile
    // runs after the tip is up, and loads says whether the list must then come by itself.
    struct Case {
        const char* name;
        bool serviceAway;
        std::function<void()> meanwhile;
        bool loads;
    };
    // The lambdas capture the page pointer by reference, so each acts on the page made in its own
    // turn, not on the one held when the table was built.
    const Case cases[] = {
        {"the service answers", true, [] {}, true},
        {"the page goes", true, [&] { page->myViewWillDisappear(); }, false},
        {"a logout", true, [&] { page->logOut(); }, false},
        {"the service answered with a failure", false, [] {}, false},
    };
    const int port = service.port();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sample::uploads::setListEntries(entries(3), 3);
        // Just the next list answer is made to fail. A page that wrongly asked again would get the
        // three entries, and the check for an empty array would notice.
        if (c.serviceAway)
            service.stop();
        else
            sample::uploads::answerNextListWithStatus(0);
        // (The pages share the operation: the last page goes first.)
        page.reset();
        makePage(user->passport);
        ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading() && tipShown(); }, 10000));
        c.meanwhile();
        // The service is started again in each case that stopped it, so the following case begins
        // with it running.
        if (c.serviceAway)
            ASSERT_TRUE(service.start(port));
        serviceAnswersAnotherRequest();
        if (c.loads) {
            ASSERT_TRUE(testing_support::runUntil([&] { return page->videoArray().size() == 3; }, 10000));
            platform::mainthread::drain();
            EXPECT_FALSE(tipShown());
            EXPECT_FALSE(page->tableView()->isHidden());
        } else {
            // No event marks a request that is not made, so the test lets every running request
            // end before it looks at the array.
            EXPECT_TRUE(testing_support::runUntilRequestsEnd());
            EXPECT_TRUE(page->videoArray().isEmpty()) << "the list was asked again";
        }
    }
}

// The stored account's login has not answered yet (the page knows the
// account, the client has no passport): the list cannot be had, which is no
// empty list; the login's answer asks for it.
TEST_F(UploadsPage, BeforeTheLoginAnswersTheListShowsTheTipAndLoadsOnceItDoes)
{
    const auto tipShown = [&] { return page->listFailureTip() && uitest::isShown(page->listFailureTip()); };
    sample::uploads::setListEntries(entries(3), 3);
    // The shell has no passport, yet the page is made with the account's, which is the state
    // between starting the application and the login's answer.
    shell->passportText.clear();
    makePage(user->passport);
    EXPECT_TRUE(tipShown()) << "the list without a login shows no tip";
    EXPECT_NE(page->noLoginVC()->titleLabel()->text(), QString::fromUtf8("您还没有上传视频"));
    // A retry without a passport cannot succeed either, and it must leave the tip in place for
    // another try.
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle(QStringLiteral("重新再试"))));
    EXPECT_TRUE(tipShown()) << "a retry before the login left a blank page";

    // The passport is back in the shell before the current user is set, because setting the user
    // is what makes the page ask for the list.
    shell->passportText = user->passport;
    UserCenter::shareInstance().setCurrentUser(std::make_shared<UserInterface>(
        QVariantMap{{"uid", user->uid}, {"passport", user->passport}, {"nickname", "Uploader"}, {"loginTpye", 1}}));
    ASSERT_TRUE(testing_support::runUntil([&] { return page->videoArray().size() == 3; }, 10000));
    platform::mainthread::drain();
    EXPECT_FALSE(tipShown());
}

// A title typed after picking the video: the sheet stays whole on the screen
// while the field is edited, so that a tap on 立即上传 posts it there and then.
TEST_F(UploadsPage, TheFormStaysOnTheScreenWhileItsTitleIsTypedAndPostsOnOneTap)
{
    ASSERT_TRUE(testing_support::makeMp4({2.0, QStringLiteral("96x64"), false}, library + QStringLiteral("/title.mp4")));
    makePage(user->passport);
    page->showPostInfoView();
    PostMediaInfoView* form = page->postInfoView();
    page->photoLibrary(form->photoLibaryBtn());
    ASSERT_TRUE(page->picker() && page->picker()->pickMovieAtIndex(0));
    ASSERT_TRUE(uitest::tap(form->titleField()));
    ASSERT_TRUE(form->titleField()->isFirstResponder());
    form->titleField()->insertText(QString::fromUtf8("海边"));
    // Two opposite corners in screen coordinates are enough to show that the whole sheet lies
    // within the 1024 by 768 window.
    const Point topLeft = uitest::screenPointOf(form, Point(0, 0));
    const Point bottomRight = uitest::screenPointOf(form, Point(form->bounds().width(), form->bounds().height()));
    EXPECT_GE(topLeft.x, 0);
    EXPECT_GE(topLeft.y, 0);
    EXPECT_LE(bottomRight.x, 1024);
    EXPECT_LE(bottomRight.y, 768);
    testing_support::saveScreenPicture(QStringLiteral("uploads-form-title-typed"));
    // The field still has the focus when the button is tapped. A tap spent on ending the edit
    // would post nothing, and the wait below would fail.
    ASSERT_TRUE(form->titleField()->isFirstResponder());
    ASSERT_TRUE(uitest::tap(form->postBtn()));
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    EXPECT_EQ(page->type(), 1);
}

TEST_F(UploadsPage, ClosingTheFormDeletesThePickedFileAndTheCameraIsNotAvailable)
{
    ASSERT_TRUE(testing_support::makeMp4({2.0, QStringLiteral("96x64"), false}, library + QStringLiteral("/a.mp4")));
    makePage(user->passport);
    page->showPostInfoView();
    page->recordVideo(nullptr);
    EXPECT_EQ(page->lastNoticeMessage(), text("no camera"));
    page->photoLibrary(nullptr);
    ASSERT_TRUE(page->picker()->pickMovieAtIndex(0));
    // The path is kept here because closing the form clears its own copy.
    const QString picked = page->postInfoView()->mediaPath();
    ASSERT_TRUE(QFileInfo(picked).isFile());
    page->hiddenPostInfoView(page->postInfoView()->closeBtn());
    EXPECT_FALSE(QFileInfo::exists(picked));
    EXPECT_TRUE(page->postInfoView()->mediaPath().isEmpty());
    // The fixture turns animations off, so the form is at its hidden place as soon as the call
    // returns.
    EXPECT_EQ(page->postInfoView()->frame(), PostMediaViewController::kHiddenFormFrame);
}

TEST_F(UploadsPage, ADeleteKeepsTheRecordUntilTheServiceConfirmsAndAFailedOneSaysSo)
{
    // One video known to the service, one it does not know.
    const QString known = makeMedia(1000, QStringLiteral("known.MOV"));
    // Registered through the engine so that the service knows its vid and will confirm the delete.
    auto knownRecord = makeRecord(known);
    knownRecord->videoStatus = QStringLiteral("2"); // registered only, waiting
    engine()->postFormWithItem(knownRecord);
    ASSERT_TRUE(waitForNote(kNotificationPostMediaFormRequestFinish));
    const QString knownVid = QString::fromStdString(sample::uploads::registeredVids().at(0));
    // Links the file to the vid the service gave, so that deleting the video can find the file.
    PostFileManager::saveMediaPath(known, knownVid);
    const QString unknown = makeMedia(1000, QStringLiteral("unknown.MOV"));
    // Stored locally under a vid the service did not hand out, so the delete is refused.
    PostMediaItem stray(user->passport);
    stray.vid = QStringLiteral("999999");
    stray.mediaPath = unknown;
    stray.videoStatus = QStringLiteral("1");
    PostFileManager::savePostMediaInfoWithPostMediaItem(stray);
    PostFileManager::saveMediaPath(unknown, stray.vid);
    // Both videos are in the service's list, so both can be picked for deletion; the difference
    // shows only in the answer to the delete.
    sample::uploads::setListEntries({listEntry(knownVid.toInt(), 11), listEntry(999999, 9)}, 2);
    makePage(user->passport);
    ASSERT_EQ(page->videoArray().size(), 2);

    struct Case {
        QString vid;
        QString file;
        bool confirmed;
    };
    // The refused delete runs first. Its record and file stay, and the second turn then shows that
    // a confirmed delete still works beside them.
    for (const Case& c : {Case{QStringLiteral("999999"), unknown, false}, Case{knownVid, known, true}}) {
        SCOPED_TRACE(c.vid.toStdString());
        page->startEdit();
        ASSERT_TRUE(page->editing());
        // Does what ticking a tile would do: the item's flag and the page's list of videos to
        // delete are set together.
        for (const auto& item : page->videoArray())
            if (item->vid == c.vid) {
                item->hasSelected = true;
                page->deleteVideoArray().append(item);
            }
        ASSERT_EQ(page->deleteVideoArray().size(), 1);
        // Clears the last message so that the one checked after the delete belongs to this turn.
        page->notice(QString());
        page->deleteMeida();
        // Nothing is removed before the service answered.
        EXPECT_TRUE(QFileInfo::exists(c.file));
        // Editing ends with the service's answer whether the delete succeeded or not, so it serves
        // as the signal for both cases.
        ASSERT_TRUE(testing_support::runUntil([&] { return !page->editing(); }, 10000));
        EXPECT_EQ(QFileInfo::exists(c.file), !c.confirmed);
        bool listed = false;
        for (const auto& record : PostFileManager::getPostMediaArray())
            listed |= record->vid == c.vid;
        // The refused vid must still be among the local records and the confirmed one must be
        // gone.
        EXPECT_EQ(listed, !c.confirmed && c.vid == stray.vid);
        EXPECT_EQ(page->lastNoticeMessage().isEmpty(), c.confirmed);
        // A list request may follow the delete, so it is allowed to end before the next turn
        // starts editing.
        ASSERT_TRUE(testing_support::runUntil([&] { return !page->reloading(); }, 10000));
    }
}

TEST_F(UploadsPage, PicturesOfTheListAndTheTileMenu)
{
    std::vector<std::string> list;
    int id = 3000;
    // The approved entries come first and last and get privacy level 2, the others 3. The first
    // tile is therefore playable and has the menu button used below.
    for (int code : {40, 9, 10, 12, 21, 30, 37, 40})
        list.push_back(listEntry(id++, code, "旅行记录", code == 40 ? 2 : 3));
    sample::uploads::setListEntries(list, int(list.size()));
    makePage(user->passport);
    ASSERT_EQ(page->videoArray().size(), 8);
    testing_support::saveScreenPicture(QStringLiteral("uploads-page-all"));
    PostMediaView* tile = firstTile();
    ASSERT_TRUE(tile);
    ASSERT_FALSE(tile->targetBtn()->isHidden());
    tile->showPopView();
    ASSERT_TRUE(tile->popVC()->isPopoverVisible());
    EXPECT_EQ(tile->menu()->rowTexts(),
              (QStringList{QString::fromUtf8("下 载"), QString::fromUtf8("分 享"), QString::fromUtf8("修 改")}));
    testing_support::saveScreenPicture(QStringLiteral("uploads-tile-menu"));
    // Row 2 is the third entry, 修改, which opens the form in mode 1 for changing an existing video.
    tile->menuRowChosen(2);
    EXPECT_EQ(page->postInfoView()->mode(), 1);
    // The first entry's privacy level 2 appears as slider index 1.
    EXPECT_EQ(page->postInfoView()->privacySlider()->index(), 1);
    EXPECT_DOUBLE_EQ(page->postInfoBackgroundView()->alpha(), 0.2);
    testing_support::saveScreenPicture(QStringLiteral("uploads-change-form"));
    page->hiddenPostInfoView(nullptr);

    // The uploading tab with records in its three states.
    for (auto [vid, status] : {std::pair{"71", "0"}, std::pair{"72", "1"}, std::pair{"73", "2"}}) {
        PostMediaItem record(user->passport);
        record.vid = QString::fromLatin1(vid);
        record.name = QString::fromUtf8("新视频");
        record.videoStatus = QString::fromLatin1(status);
        PostFileManager::savePostMediaInfoWithPostMediaItem(record);
        // Gives each record a different position out of 40: 12 * 71 % 40 is 12, and 72 and 73 give
        // 24 and 36, so the bars stand at 0.3, 0.6 and 0.9.
        PostFileManager::savePostMediaStreammingIndex({12 * record.vid.toInt() % 40, 40}, record.vid);
    }
    page->reloadUpdateList();
    // Goes through the tab control instead of the page's handler, so that the picture shows the
    // right tab as selected.
    page->segmentCtr()->selectIndex(1);
    page->view()->layoutIfNeeded();
    testing_support::saveScreenPicture(QStringLiteral("uploads-page-uploading"));
}

} // namespace
