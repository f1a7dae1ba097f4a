#pragma once
// A fresh application home, virtual time, Wi-Fi and a tablet of system 6.1
// for each download test, with doubles for the parts around the engine:
// a stage table whose stages only record what they were asked (the test
// then finishes or fails the task on command), a disk whose free space the
// test sets, and a delegate that records the engine's calls. These are
// doubles because the real stages are built elsewhere and a real disk
// cannot be made to hold a chosen free space.
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/LogCenter/LogCenter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

// Records every stage the engine performs; nothing happens by itself.
class RecordingStages : public DownloadStages {
public:
    struct Call {
        int runningState;
        DownloadTaskPtr task;
    };
    DownloadStageOperation downloadOperation(int runningState) const override
    {
        if (runningState < 0 || runningState > 2)
            return {};
        return [this, runningState](DownloadManager&, const DownloadTaskPtr& task) {
            calls.push_back({runningState, task});
        };
    }
    void mergeAllAvailableTasks(DownloadManager&) override { ++merges; }
    int callsFor(const DownloadTaskPtr& task) const
    {
        int n = 0;
        for (const auto& call : calls)
            n += call.task == task;
        return n;
    }
    mutable std::vector<Call> calls;
    int merges = 0;
};

class SettableDiskSpace : public DownloadDiskSpace {
public:
    qint64 freeSpaceSize() const override { return free; }
    qint64 free = qint64(100) * 1024 * 1024 * 1024;
};

class RecordingDownloadDelegate : public DownloadManagerDelegate {
public:
    void downloadManagerDidUpdateStatusOfDownloadTask(DownloadManager&, const DownloadTaskPtr& task) override
    {
        statusOf.push_back(task);
    }
    void downloadManagerDidAddOneNewDownloadTask(DownloadManager&, const DownloadTaskPtr& task) override
    {
        added.push_back(task);
    }
    void downloadManagerDidUpdateStatusOfDownloadTasks(DownloadManager&, const DownloadTaskList& tasks) override
    {
        lists.push_back(tasks);
    }
    void downloadManagerDidRemoveDownloadTasks(DownloadManager&) override { ++removed; }
    void downloadManagerWillUpgradeTaskInfo(DownloadManager&) override { ++upgrades; }
    void downloadManagerDidUpgradeTaskInfo(DownloadManager&) override { ++upgrades; }
    std::vector<DownloadTaskPtr> statusOf;
    std::vector<DownloadTaskPtr> added;
    std::vector<DownloadTaskList> lists;
    int removed = 0;
    int upgrades = 0;
};

class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        facts = platform::Device::current().facts();
        auto& device = platform::Device::current().mutableFacts();
        device.idiom = platform::InterfaceIdiom::Pad;
        device.systemVersion = QStringLiteral("6.1");
        setNetwork(platform::ReachableViaWiFi);
        auto& config = ConfigurationCenter::sharedCenter();
        config.setOpenAPIUrlBase(QStringLiteral("http://127.0.0.1:9"));
        config.setShouldAllowHugeFlowActionVia3G(false);
        LogCenter::sharedCenter().logType = 0;
        auto& root = platform::Services::root();
        root.install<DownloadStages>(stages);
        root.install<DownloadDiskSpace>(disk);
        manager().setDelegate(&delegate);
    }
    void TearDown() override
    {
        platform::Device::current().setFacts(facts);
        setNetwork(platform::ReachableViaWiFi);
    }

    static DownloadManager& manager() { return DownloadManager::sharedInstance(); }
    static void setNetwork(int status)
    {
        platform::NetworkMonitor::shared().setStatus(status);
        platform::mainthread::drain();
    }
    static QString folder() { return DownloadDataManager::downloadStoreBasePath(); }

    // A task of album `aid`, video `vid`; multi-segment with `segments` > 1.
    static DownloadTaskPtr makeTask(qint64 aid, qint64 vid, int segments = 1, qint64 order = 1)
    {
        auto task = DownloadTask::create();
        task->categoryID = aid;
        task->videoID = vid;
        task->videoTitle = QStringLiteral("video %1").arg(vid);
        task->videoPlayOrder = order;
        task->hasAlbumInfo = true;
        task->videoDefinition = 2;
        QStringList urls;
        for (int i = 0; i < segments; ++i)
            urls << QStringLiteral("http://127.0.0.1:9/%1/%2.mp4").arg(vid).arg(i);
        task->downloadURLs = urls;
        return task;
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    platform::DeviceFacts facts;
    std::shared_ptr<RecordingStages> stages = std::make_shared<RecordingStages>();
    std::shared_ptr<SettableDiskSpace> disk = std::make_shared<SettableDiskSpace>();
    RecordingDownloadDelegate delegate;
};
