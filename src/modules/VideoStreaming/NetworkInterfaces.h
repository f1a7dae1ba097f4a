#pragma once
// The device's own IPv4 addresses, read from the system's interface list.
#include <QString>

class NetworkInterfaces {
public:
    NetworkInterfaces() = delete;

    // The dotted IPv4 text of the first interface whose address family is
    // `family` (0: any) and whose name is `name` (null: any); null when none.
    static QString interfaceAddress(int family, const QString& name);
    // The address of the wireless interface, else of the loopback
    // interface, else "localhost". Never null. Interface names are the
    // system's own: the first wireless one ("wl..."), and "lo".
    static QString wifiIPAddress();
};
