// The activity zone against the sample service: storage, validity, the
// update notification and the icon.
#include "Class/Utility/ActivityZoneController.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using testing_support::runUntil;

class ActivityZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        token = platform::NotificationCenter::defaultCenter().addObserver(
            kActivityZoneUpdated, nullptr, [this](const platform::Notification& n) {
                updates.append(n.userInfo.value(kActivityZoneUpdatedKey).toBool());
            });
    }
    void TearDown() override
    {
        ActivityZoneController::releaseInstance();
        ConfigurationCenter::sharedCenter().load();
    }
    // The older API's answer variant the next fetch gets.
    void answerWith(const QString& variant)
    {
        ConfigurationCenter::sharedCenter().setUrlBase(base() + "/mobile/" + variant);
    }
    QString base() const { return QString::fromStdString(service.baseUrl()); }
    std::shared_ptr<ActivityZoneController> zone() { return ActivityZoneController::sharedInstance(); }
    bool fetch(const QString& variant, bool again = false)
    {
        answerWith(variant);
        const auto before = updates.size();
        again ? zone()->reDownloadNewActivityInfo() : zone()->downloadNewActivityInfo();
        return runUntil([&] { return updates.size() > before; });
    }
    struct Shown {
        QString text, url;
        QImage icon;
    };
    Shown shown()
    {
        Shown s{"x", "x", QImage(1, 1, QImage::Format_RGB32)};
        zone()->getLocalActivityText(&s.text, &s.icon, &s.url);
        return s;
    }
    bool fetchIcon(const QString& path, bool replace = false)
    {
        zone()->fetchIconImage(base() + path, replace);
        return runUntil([&] { return zone()->iconRequest()->isFinished(); });
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime clock; // November 2023
    sample::SampleService service;
    platform::ObserverToken token;
    QList<bool> updates;
};

TEST_F(ActivityZone, StoresAnAnnouncementAndItsIcon)
{
    zone(); // the first creation makes the folder
    EXPECT_TRUE(QDir(ActivityZoneController::getRootPath()).exists());
    EXPECT_TRUE(shown().text.isNull()); // nothing stored yet

    ASSERT_TRUE(fetch("open"));
    EXPECT_EQ(updates, QList<bool>{true});
    EXPECT_TRUE(zone()->didFetchData);
    Shown s = shown();
    EXPECT_EQ(s.text, "Summer promotion");
    EXPECT_EQ(s.url, "http://m.example.invalid/summer");
    EXPECT_TRUE(s.icon.isNull()); // not downloaded yet

    ASSERT_TRUE(fetchIcon("/mobile/static/icon.png"));
    EXPECT_TRUE(runUntil([&] { return shown().icon.size() == QSize(4, 4); }));
    // A download that is no picture is removed once it has arrived.
    const QString replacement = QDir(ActivityZoneController::getRootPath()).filePath("activityZone_reicon.png");
    ASSERT_TRUE(fetchIcon("/mobile/static/not-an-image.png", true));
    EXPECT_EQ(zone()->iconRequest()->responseStatusCode(), 200);
    EXPECT_TRUE(runUntil([&] { return !QFile::exists(replacement); }));
    EXPECT_FALSE(QFile::exists(replacement + ".download"));

    // An extension from the service never leads outside the folder's own names.
    ASSERT_TRUE(fetch("sneaky", true));
    s = shown();
    EXPECT_EQ(s.text, "Sneaky");
    EXPECT_TRUE(s.icon.isNull());
    ASSERT_TRUE(fetch("open", true));

    // Stored in this run: a second fetch sends nothing.
    const auto seen = updates.size();
    answerWith("missing");
    zone()->downloadNewActivityInfo();
    // Nothing more arrives: a fetch sent by mistake would be answered
    // within this bound on a quiet machine (a busy one may miss it, never
    // fail a right answer).
    runUntil([] { return false; }, 200);
    EXPECT_EQ(updates.size(), seen);

    // A failed fetch reports NO and keeps the stored announcement.
    ASSERT_TRUE(fetch("missing", true));
    EXPECT_EQ(updates.last(), false);
    EXPECT_EQ(shown().text, "Summer promotion");

    // An answer that announces nothing removes it.
    ASSERT_TRUE(fetch("none"));
    EXPECT_EQ(updates.last(), false);
    EXPECT_FALSE(QFile::exists(ActivityZoneController::storedAnnouncementPath()));
    EXPECT_TRUE(shown().url.isNull());
}

TEST_F(ActivityZone, ValidityOfTheStoredAnnouncement)
{
    ASSERT_TRUE(fetch("ended"));
    EXPECT_EQ(updates, QList<bool>{true});
    const QVariantMap stored = platform::plist::readFile(ActivityZoneController::storedAnnouncementPath())->toMap();
    EXPECT_EQ(stored.value("endDate").toDateTime(), QDateTime::fromString("2020-02-01 00:00:00", "yyyy-MM-dd HH:mm:ss"));
    Shown s = shown();
    EXPECT_TRUE(s.text.isNull());
    EXPECT_TRUE(s.url.isNull());
    EXPECT_TRUE(s.icon.isNull());

    // An unreadable date is dropped; an empty address shows nothing.
    ASSERT_TRUE(fetch("noaddress", true));
    EXPECT_FALSE(platform::plist::readFile(ActivityZoneController::storedAnnouncementPath())->toMap().contains("beginDate"));
    EXPECT_TRUE(shown().text.isNull());
}

} // namespace
