// A journey killed mid-run (SIGKILL, as at a time-out of the test runner)
// leaves no process of its own behind: not its virtual display, its input
// method and what that started, its sample service, its client, its session
// buses and sound server, nor a service a bus of its started on request that
// left the bus and made a session of its own.
//
// The journey runs in a process of its own (KilledJourneyHolder), with its
// temporary folder under the test's: every process of it has that folder in
// its environment, whatever became of its parent.
#include "driver/DisplayJourney.h"
#include "driver/Waits.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ProcessTree.h"
#include "support/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The file the holder writes once its journey runs whole.
constexpr const char* kKilledJourneyReadyVariable = "NIMB_KILLED_JOURNEY_READY";

// A service its bus starts on request that forks a process into a session
// of its own and ends, as a daemon does: the bus never hears of that one.
const QString kLeavingService = QStringLiteral("org.example.Leaving");

// `processes` with those of `more` that are not among them.
QList<testing_support::SeenProcess> withAlso(QList<testing_support::SeenProcess> processes,
                                             const QList<testing_support::SeenProcess>& more)
{
    for (const testing_support::SeenProcess& process : more)
        if (std::none_of(processes.begin(), processes.end(), [&](const auto& p) { return p.pid == process.pid; }))
            processes << process;
    return processes;
}

} // namespace

TEST(KilledJourneyDisplay, LeavesNoProcessOfItsOwn)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/killed-journey-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString ready = folder.filePath(QStringLiteral("ready"));
    testing_support::ChildSetup setup;
    // Every folder of the journey, and so every process of it, is in ours.
    setup.environment = {QStringLiteral("TMPDIR=") + folder.path(),
                         QString::fromLatin1(kKilledJourneyReadyVariable) + QLatin1Char('=') + ready};
    setup.standardOutputFile = folder.filePath(QStringLiteral("holder.log"));
    setup.errorsWithOutput = true;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    testing_support::BackgroundProgram holder(
        self, {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=KilledJourneyHolder.DISABLED_RunsUntilKilled")},
        setup);
    ASSERT_TRUE(holder.started());
    const auto holderLog = [&] { return testing_support::readFile(setup.standardOutputFile).right(3000).toStdString(); };
    ASSERT_TRUE(display::waitUntil([&] { return QFile::exists(ready) || !holder.running(); }, 180)) << holderLog();
    ASSERT_TRUE(holder.running()) << holderLog();

    // What runs of the journey now: what descends from it, and what left
    // it (reparented elsewhere) but carries its folder.
    const auto carryingTheFolder = [&] { return testing_support::processesWithInEnvironment(folder.path(), holder.pid()); };
    const QList<testing_support::SeenProcess> seen = withAlso(testing_support::descendantsOf(holder.pid()), carryingTheFolder());
    const auto left = [&] { return withAlso(testing_support::stillRunning(seen), carryingTheFolder()); };
    // Whatever outlives the journey goes with the test, by its process id.
    const auto killLeftOvers = qScopeGuard([&] { testing_support::killStillRunning(left()); });
    const QString names = testing_support::describeProcesses(seen);
    for (const char* program : {"Xvfb", "sample-service", "tablet-video-client", "ibus-daemon", "ibus-engine-libpinyin",
                                "dbus-daemon", "pulseaudio", "sleep"})
        EXPECT_TRUE(names.contains(QLatin1String(program) + QLatin1Char(' '))) << program << " not among " << names.toStdString();

    ::kill(pid_t(holder.pid()), SIGKILL);
    ASSERT_TRUE(display::waitUntil([&] { return !holder.running(); }, 10));
    EXPECT_TRUE(display::waitUntil([&] { return left().isEmpty(); }, 30))
        << testing_support::describeProcesses(left()).toStdString() << " outlived the journey";
}

// The journey of KilledJourneyDisplay: its display, service, input method
// and client, a bus of its own that started a service on request, then it
// says it is ready and waits to be killed.
TEST(KilledJourneyHolder, DISABLED_RunsUntilKilled)
{
    const QString ready = qEnvironmentVariable(kKilledJourneyReadyVariable);
    if (ready.isEmpty())
        GTEST_SKIP() << "runs as the journey of KilledJourneyDisplay";
    display::DisplayJourney journey(QStringLiteral("KilledJourney"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startInputMethod());
    ASSERT_TRUE(journey.startClient());

    const QString own = QDir::tempPath() + QStringLiteral("/bus");
    const QString services = own + QStringLiteral("/data/dbus-1/services");
    ASSERT_TRUE(QDir().mkpath(services));
    ASSERT_TRUE(testing_support::writeFile(services + QLatin1Char('/') + kLeavingService + QStringLiteral(".service"),
                                           QStringLiteral("[D-BUS Service]\nName=%1\nExec=/usr/bin/setsid -f /bin/sleep 100000\n")
                                               .arg(kLeavingService)
                                               .toUtf8()));
    testing_support::PrivateSessionBus bus(own, {QStringLiteral("XDG_DATA_HOME=") + own + QStringLiteral("/data")},
                                           testing_support::PrivateSessionBus::Services::OnRequest);
    ASSERT_TRUE(bus.ready()) << bus.whyNot().toStdString();
    // The service never takes its name: the bus answers with a failure.
    testing_support::ChildSetup ask;
    ask.standardOutputFile = own + QStringLiteral("/start-service.out");
    ask.errorsWithOutput = true;
    (void)testing_support::runProgram(QStringLiteral("dbus-send"),
                                      {QStringLiteral("--bus=") + bus.address(), QStringLiteral("--print-reply"),
                                       QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus.StartServiceByName"),
                                       QStringLiteral("string:") + kLeavingService, QStringLiteral("uint32:0")},
                                      30000, ask);
    ASSERT_TRUE(display::waitUntil(
        [&] {
            const auto found = testing_support::processesWithInEnvironment(own);
            return std::any_of(found.begin(), found.end(), [](const auto& p) { return p.name == QLatin1String("sleep"); });
        },
        30))
        << "the service's own process did not come: "
        << testing_support::readFile(ask.standardOutputFile).toStdString();

    ASSERT_TRUE(testing_support::writeFile(ready, "ready"));
    for (;;)
        ::pause();
}
