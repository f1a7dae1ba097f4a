/*
 * Walks the system's interface list and turns the first matching entry into dotted IPv4 text. Both
 * public lookups pass a filter to one shared walker, which stops at the first non-null answer, so
 * a null string means "keep looking" inside the walk and "none found" outside it.
 */
#include "modules/VideoStreaming/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// Calls fn for each interface entry; stops when fn answers a text.
template <class Fn>
QString eachInterface(Fn fn)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    QString found;
    // An interface has one entry per address, so a filter may see the same name several times. The
    // answer must own its text, because the list is freed before it is returned.
    for (ifaddrs* entry = list; entry && found.isNull(); entry = entry->ifa_next)
        found = fn(*entry);
    freeifaddrs(list);
    return found;
}

QString ipv4Text(const ifaddrs& entry)
{
    // An interface without an address has a null ifa_addr, so this test must come before the
    // family is read.
    if (!entry.ifa_addr || entry.ifa_addr->sa_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(entry.ifa_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

} // namespace

QString NetworkInterfaces::interfaceAddress(int family, const QString& name)
{
    return eachInterface([&](const ifaddrs& entry) -> QString {
        // A family other than 0 or AF_INET can pass here, but ipv4Text then still gives null.
        if (!entry.ifa_addr || (family != 0 && entry.ifa_addr->sa_family != family))
            return {};
        if (!name.isNull() && name != QString::fromLocal8Bit(entry.ifa_name))
            return {};
        return ipv4Text(entry);
    });
}

QString NetworkInterfaces::wifiIPAddress()
{
    QString address = eachInterface([](const ifaddrs& entry) -> QString {
        if (!QString::fromLocal8Bit(entry.ifa_name).startsWith(QLatin1String("wl")))
            return {};
        return ipv4Text(entry);
    });
    if (address.isNull())
        address = interfaceAddress(AF_INET, QStringLiteral("lo"));
    return address.isNull() ? QStringLiteral("localhost") : address;
}
