// Journeys side by side share nothing. Two journeys started at once, each
// with its display, its service and its client: no program of one shares a
// home, a runtime folder, a session bus, a sound server or a discovery port
// with a program of the other, nor has the test's own; each journey's bus
// and sound server are there and are two. And two clients on the download
// page side by side do not list each other: each says it is here on its own
// port, as a listener there hears, and neither hears the other.
#include "driver/DisplayJourney.h"

#include "support/ChildProcess.h"
#include "support/JourneyEnvironment.h"
#include "support/Sockets.h"

#include <QMap>
#include <QSet>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What a program's own desktop is made of, by the names that locate it.
const QStringList kApartNames{QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"),
                              QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_DATA_HOME"),
                              QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                              QStringLiteral("PULSE_SERVER"),
                              QString::fromLatin1(testing_support::JourneyEnvironment::kDiscoveryPortVariable)};

// The datagrams sent to a UDP port, as a device beside the client hears
// them: who said it is here, how many times since the count began again.
class ApartListener {
public:
    explicit ApartListener(int port)
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        int yes = 1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(quint16(port));
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m_bound = ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~ApartListener() { ::close(m_socket); }
    ApartListener(const ApartListener&) = delete;
    ApartListener& operator=(const ApartListener&) = delete;

    bool bound() const { return m_bound; }
    // The announcements heard since the count began, by the peer that made them.
    const QMap<QString, int>& counted()
    {
        char buffer[600];
        for (ssize_t n; (n = ::recv(m_socket, buffer, sizeof buffer, 0)) > 0;) {
            const QList<QByteArray> lines = QByteArray(buffer, n).split('\n');
            if (lines.size() == 5 && lines[0] == "nimb-share 1" && lines[1] == "here") {
                ++m_counted[QString::fromUtf8(lines[2])];
                m_everyone << QString::fromUtf8(lines[2]);
            }
        }
        return m_counted;
    }
    void countAgain() { counted(), m_counted.clear(); }
    // Every peer heard on the port.
    QSet<QString> everyone() { return counted(), m_everyone; }

private:
    int m_socket = -1;
    bool m_bound = false;
    QMap<QString, int> m_counted;
    QSet<QString> m_everyone;
};

// The peers the client's discovery says it heard.
QSet<QString> apartHeardPeers(display::DisplayJourney& journey)
{
    QSet<QString> peers;
    for (const QString& line : journey.logLines(QStringLiteral("peer discovery heard peer ")))
        peers << line.section(u' ', -1);
    return peers;
}

} // namespace

TEST(ApartDisplay, TwoJourneysAtOnceShareNoHomeBusSoundServerRuntimeFolderOrDiscoveryPort)
{
    display::DisplayJourney first(QStringLiteral("ApartFirst"));
    display::DisplayJourney second(QStringLiteral("ApartSecond"));
    ASSERT_TRUE(first.ready()) << first.error().toStdString();
    ASSERT_TRUE(second.ready()) << second.error().toStdString();
    ASSERT_TRUE(first.startClient());
    ASSERT_TRUE(second.startClient());

    const QMap<QString, QString> callers = testing_support::processEnvironment(::getpid());
    struct Started {
        const char* what;
        int journey;
        long long pid;
    };
    const Started programs[] = {{"display", 0, first.displayPid()},  {"service", 0, first.servicePid()},
                                {"client", 0, first.clientPid()},    {"display", 1, second.displayPid()},
                                {"service", 1, second.servicePid()}, {"client", 1, second.clientPid()}};
    // Each name's value in each journey: one for all its programs, the two
    // journeys' apart, neither the test's own.
    for (const QString& name : kApartNames) {
        SCOPED_TRACE(name.toStdString());
        QSet<QString> perJourney[2];
        for (const Started& program : programs) {
            const QString value = testing_support::processEnvironment(program.pid).value(name);
            EXPECT_FALSE(value.isEmpty()) << "the " << program.what << " of journey " << program.journey;
            EXPECT_NE(value.toStdString(), callers.value(name).toStdString())
                << "the " << program.what << " of journey " << program.journey << " has the test's own";
            perJourney[program.journey] << value;
        }
        EXPECT_EQ(perJourney[0].size(), 1);
        EXPECT_EQ(perJourney[1].size(), 1);
        EXPECT_FALSE(perJourney[0].intersects(perJourney[1])) << "shared by the two journeys";
    }
    // The clients' buses and sound servers are there, two of each.
    const auto clients = {testing_support::processEnvironment(first.clientPid()),
                          testing_support::processEnvironment(second.clientPid())};
    QSet<QString> buses, sounds;
    for (const QMap<QString, QString>& client : clients) {
        const QString bus = client.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        const QString sound = client.value(QStringLiteral("PULSE_SERVER"));
        ASSERT_TRUE(bus.startsWith(QLatin1String("unix:path="))) << bus.toStdString();
        ASSERT_TRUE(sound.startsWith(QLatin1String("unix:"))) << sound.toStdString();
        EXPECT_TRUE(testing_support::unixSocketAccepts(bus.mid(10))) << "no bus at " << bus.toStdString();
        EXPECT_TRUE(testing_support::unixSocketAccepts(sound.mid(5))) << "no sound server at " << sound.toStdString();
        buses << bus;
        sounds << sound;
    }
    EXPECT_EQ(buses.size(), 2);
    EXPECT_EQ(sounds.size(), 2);
    first.step(QStringLiteral("started"));
    second.step(QStringLiteral("started"));
}

TEST(ApartDisplay, TwoClientsOnTheDownloadPageSideBySideDoNotListEachOther)
{
    display::DisplayJourney first(QStringLiteral("ApartDownloadsFirst"));
    display::DisplayJourney second(QStringLiteral("ApartDownloadsSecond"));
    ASSERT_TRUE(first.ready()) << first.error().toStdString();
    ASSERT_TRUE(second.ready()) << second.error().toStdString();
    display::DisplayJourney* journeys[] = {&first, &second};
    std::unique_ptr<ApartListener> listeners[2];
    for (int i : {0, 1}) {
        const int port = journeys[i]->client().ownEnvironment().discoveryPort();
        listeners[i] = std::make_unique<ApartListener>(port);
        ASSERT_TRUE(listeners[i]->bound()) << "no listener on the port " << port;
    }
    ASSERT_TRUE(first.startClient());
    ASSERT_TRUE(second.startClient());
    for (display::DisplayJourney* journey : journeys)
        ASSERT_TRUE(journey->passFirstLaunch());

    // The download page on both; each client's discovery listens on its own port.
    for (display::DisplayJourney* journey : journeys) {
        journey->tap(QPoint(977, 740)); // 离线缓存
        ASSERT_TRUE(journey->waitForAppeared(QStringLiteral("DownloadViewController")));
    }
    for (display::DisplayJourney* journey : journeys) {
        const auto listens = journey->client().waitForLogged(
            QStringLiteral("^debug nimb\\.net: peer discovery listens on UDP port %1$")
                .arg(journey->client().ownEnvironment().discoveryPort()));
        ASSERT_TRUE(bool(listens)) << listens.failure().toStdString();
    }
    // From here on both listen: each says it is here, a few times, as a
    // device on its port hears.
    for (const auto& listener : listeners)
        listener->countAgain();
    const bool announced = first.waitForScreen([&](const QImage&) {
        return std::all_of(std::begin(listeners), std::end(listeners), [](const auto& listener) {
            const auto& counted = listener->counted();
            return std::any_of(counted.begin(), counted.end(), [](int times) { return times >= 3; });
        });
    }, 30);
    ASSERT_TRUE(announced) << "a client did not say it is here three times within 30 s";
    // No client said it is here on the other's port, and each heard only
    // its own sessions (the page starts the share anew each time it shows).
    const QSet<QString> onPort[2] = {listeners[0]->everyone(), listeners[1]->everyone()};
    EXPECT_FALSE(onPort[0].intersects(onPort[1])) << "a client says it is here on both ports";
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const QSet<QString> heard = apartHeardPeers(*journeys[i]);
        EXPECT_TRUE(onPort[i].contains(heard)) << "the client heard a peer not of its own port";
        EXPECT_FALSE(heard.intersects(onPort[1 - i])) << "the client heard the other client";
    }
    first.step(QStringLiteral("downloads"));
    second.step(QStringLiteral("downloads"));
}
