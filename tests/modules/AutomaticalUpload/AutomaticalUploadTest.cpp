// The automatic upload and the batch list over a photo library of clips made
// by ffmpeg, uploading to the sample service.
#include "UploadFixture.h"

#include "modules/AutomaticalUpload/AutomaticalUpload/AutomaticalUpload.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/AppFolders.h"
#include "support/MediaClips.h"

namespace {

// Fixture over a photo library of two clips. Besides what the base fixture collects, it gathers
// the batch lists, so a test can start a scan, wait for its end and then look at what was offered
// or sent.
class AutomaticUpload : public UploadFixture {
protected:
    void SetUp() override
    {
        // The base comes first: the library path below is built on the home folder, and the tests
        // use the user and the sample service it provides.
        UploadFixture::SetUp();
        library = platform::folders::home() + QStringLiteral("/Media/DCIM");
        ASSERT_TRUE(QDir().mkpath(library));
        // Name order: the short one comes first and is skipped.
        ASSERT_TRUE(testing_support::makeMp4({5.9, QStringLiteral("96x64"), false}, library + "/a.mp4"));
        // The two lengths mark the limit: 5.9 s is over five seconds and still skipped, 6.0 s is
        // taken. So b.mp4 is the only clip a scan should find.
        ASSERT_TRUE(testing_support::makeMp4({6.0, QStringLiteral("96x64"), false}, library + "/b.mp4"));
        auto& config = ConfigurationCenter::sharedCenter();
        // Both switches must be on before a scan. With the server's one off, the last test sees
        // the upload refused whatever the other settings say.
        config.setSeverAutoUploadControl(true);
        config.setShouldAllowAutoUpload(true);
        // The handler appends one entry per notification, so batches.size() counts notifications
        // and batches[0].size() counts the videos in the first of them.
        batchObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kNotificationLoadLibaryVideoBatchUpload), nullptr,
            [this](const platform::Notification& n) { batches.append(n.userInfo.value("object").toList()); });
    }
    void TearDown() override
    {
        // The observer goes first, because its handler writes into this fixture; the shared
        // uploader is released next, before the base takes down what it works on.
        batchObserver.reset();
        AutomaticalUpload::releaseAutomaticalUpload();
        UploadFixture::TearDown();
    }
    // Runs the event loop until the scan is over and gives false after 10 s. It is also true when
    // no scan has begun, so the call that starts one must come before it.
    static bool scanEnded(const AutomaticalUpload::Ptr& automatic)
    {
        return testing_support::runUntil([&] { return !automatic->isScanning(); }, 10000);
    }
    QString library;
    platform::ObserverToken batchObserver;
    QList<QVariantList> batches;
};

TEST_F(AutomaticUpload, TakesTheFirstVideoLongerThanFiveSecondsAndUploadsIt)
{
    auto automatic = AutomaticalUpload::shareAutomaticalUpload();
    ASSERT_TRUE(automatic->canAutomaticalUploadVideoWithPassport(user->passport));
    // The call only starts the work: scan, registration and parts go on in the event loop, and the
    // outcome arrives as a notification, hence the wait of up to 20 s.
    automatic->loadLibaryVideoAutoUpload();
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish, 20000));
    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFinish).at(0).object().toString(), "0");

    // Form fields are checked by position: index 2 is the title, index 6 the privacy level. A
    // field added or moved in the upload form breaks these lines.
    const auto form = sample::uploads::receivedAt("/v.jhtml").at(0);
    const QString title = QString::fromStdString(form.fields.at(2).second);
    EXPECT_TRUE(title.endsWith(QString::fromUtf8(" 上传 0"))) << title.toStdString();
    EXPECT_EQ(form.fields.at(6), (std::pair<std::string, std::string>{"plevel", "3"}));
    const std::string vid = sample::uploads::registeredVids().at(0);
    // The parts put together equal b.mp4 byte for byte, which shows both that a.mp4 was passed
    // over and that no part was lost or mixed up.
    EXPECT_EQ(sample::uploads::joinedParts(vid), testing_support::readFile(library + "/b.mp4").toStdString());
    EXPECT_EQ(sample::uploads::receivedAt("/part").back().query.find("file="), std::string::npos);

    const QString taken = platform::media::PhotoLibrary::urlForFileName(QStringLiteral("b.mp4"));
    // After a finished upload the clip's address is refused for another automatic upload, and the
    // record for resuming is gone.
    EXPECT_FALSE(PostFileManager::canAutomaticalUploadWithURlString(taken));
    EXPECT_FALSE(PostFileManager::getAutoUploadMediaInfo());
    EXPECT_TRUE(QFile::exists(library + "/b.mp4")); // the library's own file stays
    // The rule still holds: the library is looked at again and nothing is left.
    ASSERT_TRUE(scanEnded(automatic));
    // The second look finds a.mp4 too short and b.mp4 already taken, so the count of registrations
    // stays at one.
    EXPECT_FALSE(automatic->isUploading());
    EXPECT_EQ(sample::uploads::receivedAt("/v.jhtml").size(), 1u);
}

TEST_F(AutomaticUpload, AnInterruptedAutomaticUploadResumesFromItsRecord)
{
    // One part is refused a single time: the first run fails on it, and the resumed run gets
    // through.
    sample::uploads::refusePartOnce(1);
    auto automatic = AutomaticalUpload::shareAutomaticalUpload();
    ASSERT_TRUE(automatic->canAutomaticalUploadVideoWithPassport(user->passport));
    automatic->loadLibaryVideoAutoUpload();
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFailed, 20000));
    // The failure leaves the record behind; the resumed run depends on it.
    ASSERT_TRUE(PostFileManager::getAutoUploadMediaInfo());
    EXPECT_FALSE(automatic->isUploading());

    // The notes of the failed run are dropped, so that what is collected from here on belongs to
    // the resumed run.
    notes.clear();
    automatic->acceptNotificationForAutoUpload();
    ASSERT_TRUE(waitForNote(kNotificationPostMediaEndRequestFinish, 20000));
    EXPECT_EQ(sample::uploads::receivedAt("/v.jhtml").size(), 1u); // no second registration
    EXPECT_TRUE(sample::uploads::ended(sample::uploads::registeredVids().at(0)));
}

TEST_F(AutomaticUpload, TheBatchListOffersEachVideoOnce)
{
    auto automatic = AutomaticalUpload::shareAutomaticalUpload();
    automatic->loadLibaryVideoBatchUpload();
    ASSERT_TRUE(scanEnded(automatic));
    ASSERT_EQ(batches.size(), 1);
    // One notification with one video: the 5.9 s clip is left out of the batch list as well.
    ASSERT_EQ(batches[0].size(), 1);
    const auto item = batches[0][0].value<PostMediaItemPtr>();
    EXPECT_EQ(item->autoUrlString, platform::media::PhotoLibrary::urlForFileName(QStringLiteral("b.mp4")));
    // The length is in whole seconds, and the privacy level 3 is the one the automatic upload
    // sends as "plevel".
    EXPECT_EQ(item->videoLength, 6u);
    EXPECT_EQ(item->privacyLevel, 3);
    EXPECT_EQ(item->userid, user->uid);
    EXPECT_FALSE(item->image.isNull());
    EXPECT_TRUE(automatic->representationForURL(item->autoUrlString));

    // A second scan with nothing new posts no notification at all; even an empty list would have
    // raised the count to 2.
    automatic->loadLibaryVideoBatchUpload();
    ASSERT_TRUE(scanEnded(automatic));
    EXPECT_EQ(batches.size(), 1);
}

TEST_F(AutomaticUpload, TheRuleAndNoLoopWithoutPassport)
{
    auto automatic = AutomaticalUpload::shareAutomaticalUpload();
    auto& config = ConfigurationCenter::sharedCenter();
    // Each check ends with no passport stored, so that the settings' own
    // notifications start nothing meanwhile.
    EXPECT_TRUE(automatic->canAutomaticalUploadVideoWithPassport(user->passport));
    // Cellular alone is refused while uploads are limited to Wi-Fi; lifting that limit below
    // allows the same passport on the same network.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    EXPECT_FALSE(automatic->canAutomaticalUploadVideoWithPassport(user->passport));
    EXPECT_FALSE(automatic->canAutomaticalUploadVideoWithPassport(QString()));
    config.setOnlyUploadViaWifi(false);
    EXPECT_TRUE(automatic->canAutomaticalUploadVideoWithPassport(user->passport));
    EXPECT_FALSE(automatic->canAutomaticalUploadVideoWithPassport(QString()));
    config.setSeverAutoUploadControl(false);
    EXPECT_FALSE(automatic->canAutomaticalUploadVideoWithPassport(user->passport));
    config.setSeverAutoUploadControl(true);
    EXPECT_FALSE(automatic->canAutomaticalUploadVideoWithPassport(QString()));
    // Work waiting for the main thread runs first, so a scan started by the changed settings would
    // show in the next check.
    platform::mainthread::drain();
    EXPECT_FALSE(automatic->isScanning());

    // A record without passport fails with 2 and does not send the scan round again.
    auto orphan = std::make_shared<PostMediaItem>(QString());
    orphan->name = QStringLiteral("x");
    // The failure is read straight after this call without a wait, so it has to be posted before
    // postMedioWithItem returns.
    engine()->postMedioWithItem(orphan, PostMediaTypeAutomatic);
    EXPECT_EQ(notesNamed(kNotificationPostMediaEndRequestFailed).at(0).object().toInt(), PostMediaFailureNoPassport);
    EXPECT_FALSE(automatic->isScanning());
    // Requests under way must end first, or the empty log below would prove nothing.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_TRUE(sample::uploads::receivedAt("/v.jhtml").empty());
}

} // namespace
