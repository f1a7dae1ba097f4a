// A journey's own environment (support/JourneyEnvironment.h): no two
// journeys side by side get the same discovery port, though nearby clients
// still share theirs, and the daemons of a journey end with it however it
// ends.
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/JourneyEnvironment.h"
#include "support/ProcessTree.h"
#include "support/Sockets.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A UDP socket on every address at `port`, bound as the share's discovery
// binds (SO_REUSEADDR, so that clients on one machine share the port); -1
// when the bind failed.
int bindAsTheDiscovery(int port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(uint16_t(port));
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0
        || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// The variable that names the folder of the environment a holder makes.
constexpr const char* kHolderFolderVariable = "NIMB_ENVIRONMENT_HOLDER_FOLDER";

struct HowItEnds {
    const char* name;
    int signal;
    // Sent to the holder's whole process group, as a terminal's Ctrl-C is.
    bool toTheGroup;
};

void PrintTo(const HowItEnds& how, std::ostream* out)
{
    *out << how.name;
}

class DaemonsOfAnEndedJourney : public ::testing::TestWithParam<HowItEnds> {};

} // namespace

// 3000 reservations held at once, as by journeys side by side (a port is
// the machine's, whichever process holds it): no port is had twice. Each is
// still a port the client's discovery binds, two clients at once.
TEST(DiscoveryPorts, NoTwoReservationsGetTheSamePort)
{
    std::vector<std::unique_ptr<testing_support::ReservedPort>> held;
    std::set<int> ports;
    int twice = 0;
    for (int n = 0; n < 3000; ++n) {
        held.push_back(std::make_unique<testing_support::ReservedPort>(testing_support::ReservedPort::AnyUdp));
        ASSERT_GT(held.back()->port(), 0) << "no port for reservation " << n;
        if (!ports.insert(held.back()->port()).second)
            ++twice;
    }
    EXPECT_EQ(twice, 0) << "ports reserved twice";

    for (const auto& reserved : {held.front().get(), held.back().get()}) {
        const int one = bindAsTheDiscovery(reserved->port());
        const int other = bindAsTheDiscovery(reserved->port());
        EXPECT_GE(one, 0) << "the client cannot bind its discovery port " << reserved->port();
        EXPECT_GE(other, 0) << "a nearby client cannot share the discovery port " << reserved->port();
        for (const int fd : {one, other})
            if (fd >= 0)
                ::close(fd);
    }
}

// A journey (a small program that makes a journey's environment and waits)
// ends without a word: the session bus and the sound server it started end
// with it.
TEST_P(DaemonsOfAnEndedJourney, EndWithIt)
{
    const HowItEnds how = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString own = folder.filePath(QStringLiteral("journey"));
    const QString ready = folder.filePath(QStringLiteral("ready"));
    testing_support::ChildSetup setup;
    setup.environment = {QString::fromLatin1(kHolderFolderVariable) + QLatin1Char('=') + own,
                         QStringLiteral("NIMB_ENVIRONMENT_HOLDER_READY=") + ready};
    setup.standardOutputFile = folder.filePath(QStringLiteral("holder.log"));
    setup.errorsWithOutput = true;
    // Its own group, as a journey run from a terminal has; a Ctrl-C reaches that group.
    setup.ownProcessGroup = true;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    testing_support::BackgroundProgram holder(
        self, {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=JourneyEnvironmentHolder.DISABLED_MakesOneAndWaits")},
        setup);
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(testing_support::blockUntil([&] { return QFile::exists(ready) || !holder.running(); }, 30000));
    ASSERT_TRUE(holder.running()) << testing_support::readFile(setup.standardOutputFile).right(2000).toStdString();

    const QList<testing_support::SeenProcess> daemons = testing_support::processesWithInEnvironment(own, holder.pid());
    const auto left = [&] { return testing_support::stillRunning(daemons); };
    const auto killLeftOvers = qScopeGuard([&] { testing_support::killStillRunning(daemons); });
    const QString names = testing_support::describeProcesses(daemons);
    EXPECT_TRUE(names.contains(QStringLiteral("dbus-daemon"))) << names.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("pulseaudio"))) << names.toStdString();

    ::kill(how.toTheGroup ? -pid_t(holder.pid()) : pid_t(holder.pid()), how.signal);
    ASSERT_TRUE(testing_support::blockUntil([&] { return !holder.running(); }, 10000));
    EXPECT_TRUE(testing_support::blockUntil([&] { return left().isEmpty(); }, 10000))
        << testing_support::describeProcesses(left()).toStdString() << " outlived its journey";
}

INSTANTIATE_TEST_SUITE_P(EndedBy, DaemonsOfAnEndedJourney,
                         ::testing::Values(HowItEnds{"CtrlC", SIGINT, true}, HowItEnds{"Crash", SIGSEGV, false},
                                           HowItEnds{"Kill", SIGKILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The small program of DaemonsOfAnEndedJourney: makes a journey's
// environment in the folder it is given, says it is ready, and waits to be
// ended.
TEST(JourneyEnvironmentHolder, DISABLED_MakesOneAndWaits)
{
    const QString own = qEnvironmentVariable(kHolderFolderVariable);
    if (own.isEmpty())
        GTEST_SKIP() << "runs as the small program of DaemonsOfAnEndedJourney";
    // Its crash leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    testing_support::JourneyEnvironment environment(own);
    ASSERT_TRUE(environment.ready()) << environment.whyNot().toStdString();
    ASSERT_TRUE(testing_support::writeFile(qEnvironmentVariable("NIMB_ENVIRONMENT_HOLDER_READY"), "ready"));
    for (;;)
        ::pause();
}
