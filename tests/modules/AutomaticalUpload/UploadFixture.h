/*
 * Runs a local service, a signed-in user and five post-media observers around each test, so that a
 * generated file can go from the upload folder through a record and the shared engine to a
 * collected note. The user's passport selects the engine and is also given to each record made
 * here, so the two belong together. Setup order matters: the service must run before its address
 * can become the base. Teardown goes the other way, ending the engine while its observers, base
 * and service still exist.
 */
#pragma once
// Uploads against the sample service's upload service on 127.0.0.1, in a
// fresh home, with a signed-in user (a user-centre double: the real user
// centre is another module's) and the network on Wi-Fi. Notifications of the
// engine are collected in order.
#include "SampleService.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/uploads.h"
#include "support/Files.h"
#include "support/RequestWaits.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Stands in for the user centre, which another module builds.
class SignedInUser : public QMPlayerUserCenter {
public:
    bool currentUserIsValid() const override { return !passport.isEmpty(); }
    QString currentUserPassport() const override { return passport; }
    QString currentUserUid() const override { return uid; }
    QString passport = QStringLiteral("someone@example.test");
    QString uid = QStringLiteral("4242");
};

struct PostedNote {
    QString name;
    QVariantMap userInfo;
    // The posted object travels inside userInfo under the key "object"; a note without that key
    // gives an invalid QVariant.
    QVariant object() const { return userInfo.value(QStringLiteral("object")); }
};

class UploadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here returns from SetUp, and gtest then skips the test body but still runs
        // TearDown, which therefore has to cope with an unset base and an empty observer list.
        ASSERT_TRUE(service.start());
        sample::uploads::reset();
        base.emplace(QString::fromStdString(service.baseUrl()));
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<QMPlayerUserCenter>(user);
        for (const char* name : {kNotificationPostMediaFormRequestFinish, kNotificationPostMediaFormRequestFailed,
                                 kNotificationPostMediaIndexRequestFinish, kNotificationPostMediaEndRequestFinish,
                                 kNotificationPostMediaEndRequestFailed})
            observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr,
                [this](const platform::Notification& n) { notes.push_back({n.name, n.userInfo}); }));
    }
    void TearDown() override
    {
        // Ending the engine and then draining lets work queued on the main thread run while the
        // base and the service are still up.
        PostMediaOperation::endPostMediaOperation();
        platform::mainthread::drain();
        // The callbacks write into notes, which is declared after observers and so destroyed
        // before it; the tokens are let go here while notes still exists.
        observers.clear();
        base.reset();
        service.stop();
    }

    // A media file in the upload folder, the way the upload pages keep them.
    QString makeMedia(qint64 size, const QString& name = QStringLiteral("clip.MOV"))
    {
        QByteArray bytes(size, '\0');
        // Byte 1 is 7 and byte 1000 is 7001 mod 256 = 89. The i * 7 part alone repeats every 256
        // bytes; i / 1000 shifts it, which helps to tell pieces from different offsets apart.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 1000) & 0xff);
        const QString path = PostFileManager::uploadFolder() + QLatin1Char('/') + name;
        // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
        // write the path still comes back.
        EXPECT_TRUE(testing_support::writeFile(path, bytes));
        return path;
    }
    PostMediaItemPtr makeRecord(const QString& path, const QString& title = QString::fromUtf8("我的视频"))
    {
        auto item = std::make_shared<PostMediaItem>(user->passport);
        item->name = title;
        item->categoryID = QStringLiteral("8");
        item->mediaPath = path;
        // Read from disk, so the file must be written first: QFileInfo reports size 0 for a
        // missing one.
        item->videoSize = quint64(QFileInfo(path).size());
        item->videoStatus = QStringLiteral("0");
        item->userid = user->uid;
        return item;
    }
    PostMediaOperation::Ptr engine() { return PostMediaOperation::sharedPostMediaOperationWithPassport(user->passport); }
    std::vector<PostedNote> notesNamed(const char* name) const
    {
        std::vector<PostedNote> out;
        for (const auto& n : notes)
            if (n.name == QLatin1String(name))
                out.push_back(n);
        return out;
    }
    // A note collected earlier counts at once, so clear notes before waiting for a second one of
    // the same name.
    bool waitForNote(const char* name, int timeoutMs = 10000)
    {
        return testing_support::runUntil([&] { return !notesNamed(name).empty(); }, timeoutMs);
    }
    static QVariantMap listedRecord(const QString& vid)
    {
        // The first record with this vid wins; an empty map means that none is listed.
        for (const auto& item : PostFileManager::getPostMediaArray())
            if (item->vid == vid)
                return {{QStringLiteral("status"), item->videoStatus}, {QStringLiteral("path"), item->mediaPath}};
        return {};
    }

    // Declared first, so the fresh home exists before the members below are built and outlives
    // them.
    testing_support::TemporaryHome home;
    sample::SampleService service;
    std::optional<ServiceBaseOverride> base;
    std::shared_ptr<SignedInUser> user = std::make_shared<SignedInUser>();
    std::vector<platform::ObserverToken> observers;
    std::vector<PostedNote> notes;
};
