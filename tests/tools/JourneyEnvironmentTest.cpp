// A journey's own environment (support/JourneyEnvironment.h): no two
// journeys side by side get the same discovery port, though nearby clients
// still share theirs.
#include "support/Sockets.h"

#include <netinet/in.h>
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
