// Upload: a logged-in user posts a video of the picture library from the
// uploads page of the personal centre; it goes up to the sample service in
// parts and the page lists it.
#include "driver/Journey.h"
#include "DownloadSteps.h"

#include "Class/Post/PostMediaInfoView.h"
#include "Class/Post/PostMediaView.h"
#include "Class/Post/PostMediaViewController.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/foundation/Guard.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "routes/uploads.h"
#include "support/Files.h"
#include "support/MediaClips.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The account of the sample service's user centre; the account journey logs
// in through its screens, here the user is logged in already.
void uploadJourneyLogin(journeys::Journey& journey)
{
    platform::Guard guard;
    bool done = false;
    auto item = std::make_shared<RequestItem>();
    item->setDelegateTarget(
        RequestOwner(guard), [&](const ResponseItemPtr&) { done = true; }, [&](const ResponseItemPtr&) { done = true; });
    UserCenter::shareInstance().doLoginWithPassport(u"viewer@example.com"_s, "p&ss#w0rd=+%", item);
    ASSERT_TRUE(journey.waitUntil([&] { return done; }, 10));
    ASSERT_TRUE(UserCenter::shareInstance().currentUserIsValid());
}

} // namespace

TEST(UploadJourney, ALibraryVideoGoesUpAndIsListedOnTheUploadsPage)
{
    journeys::Journey journey(u"Upload"_s);
    sample::uploads::reset();
    // A six-second video in the picture library.
    const QString library = platform::media::PhotoLibrary::defaultFolder();
    ASSERT_TRUE(QDir().mkpath(library));
    ASSERT_TRUE(testing_support::makeMp4({6.0, u"96x64"_s, false}, library + u"/holiday.mp4"_s));
    journey.start();
    journey.answerUpdateLater();
    uploadJourneyLogin(journey);
    journey.pass(2.0);
    journey.readHints();

    // The personal centre from the header bar, then its uploads row.
    auto* header = journey.waitFor<_QVHeaderBar>([](_QVHeaderBar* h) { return h->personalCenterBtn(); }, 20);
    ASSERT_TRUE(header);
    ASSERT_TRUE(journey.tap(header->personalCenterBtn()));
    ASSERT_TRUE(journey.tapText(u"上 传"_s));
    auto* page = journey.waitForPage<PostMediaViewController>(10);
    ASSERT_TRUE(page);
    ASSERT_TRUE(journey.waitUntil([&] { return !page->reloading(); }, 10));
    journey.pass(1.0);
    journey.readHints();
    journey.picture(u"uploads-empty"_s);

    // The post button opens the form; the library button its picker.
    ASSERT_TRUE(journey.tap(page->postVideoBtn()));
    journey.pass(1.0);
    PostMediaInfoView* form = page->postInfoView();
    ASSERT_TRUE(form);
    ASSERT_TRUE(journey.tap(form->photoLibaryBtn()));
    journey.pass(1.0);
    ASSERT_TRUE(journey.waitUntil([&] { return page->picker() && page->picker()->movies().size() == 1; }));
    journey.picture(u"picture-library"_s);
    auto* row = journey.waitFor<platform::ui::TableViewCell>([&](platform::ui::TableViewCell* cell) {
        for (platform::ui::View* v = cell; v; v = v->superview())
            if (v == page->picker()->view())
                return true;
        return false;
    });
    ASSERT_TRUE(journey.tap(row));
    ASSERT_TRUE(journey.waitUntil([&] { return !form->mediaPath().isEmpty() && form->postBtn()->isEnabled(); }));

    // A title, and up it goes.
    ASSERT_TRUE(journey.tap(form->titleField()));
    journey.type(u"假日"_s);
    // A touch on the form's empty corner puts the keyboard away; the form comes back down.
    journey.tap(form, platform::ui::Point(form->bounds().width() - 40, form->bounds().height() - 40));
    journey.pass(1.0);
    journey.picture(u"form"_s);
    ASSERT_TRUE(journey.tap(form->postBtn()));
    ASSERT_TRUE(journey.waitUntil([] { return !sample::uploads::registeredVids().empty(); }, 20));
    const std::string vid = sample::uploads::registeredVids().front();
    ASSERT_TRUE(journey.waitUntil([&] { return sample::uploads::ended(vid); }, 60));
    EXPECT_EQ(sample::uploads::joinedParts(vid), testing_support::readFile(library + u"/holiday.mp4"_s).toStdString());

    // The notice about the review is read; the page's list of all videos shows it, in review.
    const auto findTile = [&] {
        return journey.find<PostMediaView>([&](PostMediaView* t) {
            return t->postItem() && t->postItem()->vid.toStdString() == vid && t->postItem()->name == u"假日"_s;
        });
    };
    // The page stays on its uploading list until the upload's end has come
    // back to it: the list of all videos is chosen, and refreshed, until it
    // shows the video (a refresh while a load runs is dropped).
    bool listed = false;
    for (int refresh = 0; refresh < 3 && !listed; ++refresh) {
        journey.waitUntil([&] { return !page->reloading(); }, 10);
        // The review notice comes again when the upload ends; it is read each time.
        for (int notices = 0; notices < 3 && journey.findText(u"确定"_s); ++notices)
            journey.tap(journey.findText(u"确定"_s));
        if (page->type() != 0) {
            ASSERT_TRUE(journey.tap(journey.find<DownloadQualityView>(
                [](DownloadQualityView* s) { return s->textLabel()->text() == u"全部视频"_s; })));
        }
        journey.waitUntil([&] { return !page->reloading(); }, 10);
        ASSERT_TRUE(journey.tap(page->reloadBtn()));
        listed = journey.waitUntil([&] { return !page->reloading() && findTile(); }, 10);
    }
    PostMediaView* tile = findTile();
    if (!tile)
        journey.picture(u"not-listed"_s);
    ASSERT_TRUE(tile) << sample::uploads::receivedAt("/videinfo.jhtml").size() << " lists, "
                      << page->videoArray().size() << " shown, type " << page->type();
    EXPECT_EQ(tile->upDateInfo()->text(), u"正在审核"_s);
    journey.pass(1.0);
    journey.picture(u"listed"_s);
}
