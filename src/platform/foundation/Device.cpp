/*
 * Gathers facts about the machine from Qt and /proc and lets callers replace them. The constructor
 * runs reset, so a fresh device and a reset one hold the same state. Address lookups try the
 * overrides first, then map the tablet's interface names to Linux ones at each call, so a network
 * change shows in the next lookup. Orientation is plain state whose changes are posted only while
 * generation is on.
 */
#include "platform/foundation/Device.h"

#include "platform/foundation/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace platform {

Device& Device::current()
{
    static Device device;
    return device;
}

Device::Device()
{
    reset();
}

// Drops changed facts and interface overrides and stops orientation notifications. It writes the
// orientation directly, so observers are not told.
void Device::reset()
{
    m_facts = DeviceFacts{};
    m_facts.machineName = QSysInfo::currentCpuArchitecture();
    m_facts.deviceName = QSysInfo::machineHostName();
    // A name-based UUID of the machine's id: the same on every run of this machine.
    static const QUuid vendorNamespace(QStringLiteral("{6f1d2c3a-5b7e-4e1f-9a0d-2c4b6e8f0a13}"));
    m_facts.identifierForVendor =
        QUuid::createUuidV5(vendorNamespace, QSysInfo::machineUniqueId()).toString(QUuid::WithoutBraces).toUpper();
    m_interfaces.clear();
    m_orientation = 3;
    m_generatingOrientation = false;
}

void Device::setOrientation(int orientation)
{
    // Setting the same value again posts nothing.
    if (orientation == m_orientation)
        return;
    // Stored before posting, so that observers who ask the device see the new value. It is also
    // kept while notifications are off.
    m_orientation = orientation;
    if (m_generatingOrientation)
        NotificationCenter::defaultCenter().post(UIDeviceOrientationDidChangeNotification, this);
}

namespace {

bool isMobileBroadband(const QNetworkInterface& iface)
{
    // Either the name or the type is enough, since a broadband modem may present itself as an
    // Ethernet interface.
    const QString name = iface.name();
    return name.startsWith(QLatin1String("wwan")) || name.startsWith(QLatin1String("ppp"))
           || iface.type() == QNetworkInterface::Ppp;
}

// The Linux interface that stands for one of the tablet's interface names.
QNetworkInterface resolveInterface(const QString& name)
{
    QNetworkInterface iface = QNetworkInterface::interfaceFromName(name);
    if (iface.isValid())
        return (iface.flags() & QNetworkInterface::IsLoopBack) ? QNetworkInterface() : iface;
    const bool wifi = name == QLatin1String("en0");
    const bool cellular = name == QLatin1String("pdp_ip0");
    if (!wifi && !cellular)
        return {};
    for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
        const auto flags = candidate.flags();
        if ((flags & QNetworkInterface::IsLoopBack) || !(flags & QNetworkInterface::IsUp))
            continue;
        const auto type = candidate.type();
        if (cellular && isMobileBroadband(candidate))
            return candidate;
        // Broadband is ruled out before the type is looked at; otherwise a "wwan0" of Ethernet
        // type could be taken for "en0".
        if (wifi && !isMobileBroadband(candidate)
            && (type == QNetworkInterface::Ethernet || type == QNetworkInterface::Wifi
                || type == QNetworkInterface::Ieee80211))
            return candidate;
    }
    return {};
}

} // namespace

QString Device::ipv4Address(const QString& interfaceName) const
{
    // An override counts even when its text is empty, which lets a caller make an interface appear
    // to have no address.
    if (auto it = m_interfaces.find(interfaceName); it != m_interfaces.end())
        return it->second.first;
    const QNetworkInterface iface = resolveInterface(interfaceName);
    if (!iface.isValid())
        return {};
    // The first IPv4 entry is taken; IPv6 entries are passed over.
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
            return entry.ip().toString();
    return {};
}

QString Device::macAddress(const QString& interfaceName) const
{
    if (auto it = m_interfaces.find(interfaceName); it != m_interfaces.end())
        return it->second.second;
    const QNetworkInterface iface = resolveInterface(interfaceName);
    const QString mac = iface.isValid() ? iface.hardwareAddress().toUpper() : QString();
    // An all-zero address means the interface has no hardware address, so it is answered as empty.
    return mac == QLatin1String("00:00:00:00:00:00") ? QString() : mac;
}

std::optional<std::vector<ProcessEntry>> Device::runningProcesses() const
{
    const QDir proc(QStringLiteral("/proc"));
    if (!proc.exists())
        return std::nullopt;
    std::vector<ProcessEntry> entries;
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // Process folders in /proc are named by their number; other entries such as "self" or
        // "sys" do not convert and are skipped.
        const qint64 pid = name.toLongLong(&ok);
        if (!ok)
            continue;
        QFile comm(proc.filePath(name + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // the process ended while the table was read
        // The kernel ends the name with a newline, which trimmed removes.
        entries.push_back({pid, QString::fromLocal8Bit(comm.readAll()).trimmed()});
    }
    // A /proc without one readable process counts as unreadable, so callers never get an empty
    // table.
    if (entries.empty())
        return std::nullopt;
    // The folder listing is sorted as text, which puts "10" before "9"; this restores the order by
    // number.
    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.processId < b.processId; });
    return entries;
}

void Device::setInterfaceOverride(const QString& interfaceName, const QString& ipv4, const QString& mac)
{
    // Both addresses are replaced together, so an empty text for one hides its real value too.
    m_interfaces[interfaceName] = {ipv4, mac};
}

void Device::clearInterfaceOverrides()
{
    m_interfaces.clear();
}

} // namespace platform
