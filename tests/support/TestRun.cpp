// What the main of every test executable runs: a Qt application on the offscreen
// platform and a temporary application home for the whole run. After each
// test the program's loops stop in their shutdown order and its shared
// objects are reset, so that every test starts from a fresh installation
// whether it runs alone or with the others in one process. Tests install
// their doubles in the services root; it is emptied after each test with the
// other services, so the next test starts from the slots' defaults.
#include "support/TestMain.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Shutdown.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ShutdownAfterEachTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Work the test left for the main thread runs first (it may still
        // post to the loops), then the loops stop and services reset.
        // Objects let go of with deleteLater go with that work: outside an
        // event loop nothing else deletes them, and a closed alert's window
        // would stay among the screen's windows for the next test.
        platform::mainthread::drain();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::mainthread::drain();
        platform::shutdown::runAll();
    }
};

} // namespace

int testing_support::runTests(int argc, char** argv)
{
    linkSanitizerReportFilter();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::folders::setHome(home.path());
    platform::Services::root();
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShutdownAfterEachTest);
    const int result = RUN_ALL_TESTS();
    platform::shutdown::runAll();
    platform::shutdown::endProcessIfWorkLeftBehind(result);
    return result;
}
