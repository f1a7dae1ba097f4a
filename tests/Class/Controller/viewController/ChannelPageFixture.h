#pragma once
// The channel pages' test fixture: the sample service's channel albums on a
// fresh response store (album lists fall back to a stored answer when a
// load fails, so a failure a test asks for is seen even when the service's
// address repeats an earlier test's), a key window, and the page's
// navigation stack taken down after the page's list request has ended (a
// request cancelled mid-way would keep the service's connection open until
// its read times out). Virtual time.
#include "Class/Controller/viewController/BaseControl.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "routes/channelalbums.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

class ChannelPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVWebImageCache::releaseShared();
        platform::ui::Application::shared().resetForTesting();
        platform::ui::View::setAnimationsEnabled(true);
        previousCachePath = NimbDownloadCache::sharedCache().storagePath();
        NimbDownloadCache::sharedCache().setStoragePath(home.path() + "/ResponseCache");
        ASSERT_TRUE(service.start());
        sample::channelalbums::reset();
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(QString::fromStdString(service.baseUrl()));
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        if (page)
            testing_support::runUntil([&] { return page->videoListRequestId() == 0; });
        window->setRootViewController(nullptr);
        nav.reset();
        window.reset();
        time.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVWebImageCache::releaseShared();
        NimbDownloadCache::sharedCache().setStoragePath(previousCachePath);
        ConfigurationCenter::sharedCenter().load();
        platform::ui::Application::shared().resetForTesting();
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    QString previousCachePath;
    sample::SampleService service;
    std::unique_ptr<platform::ui::Window> window;
    std::unique_ptr<platform::ui::NavigationController> nav;
    BaseControl* page = nullptr;
};
