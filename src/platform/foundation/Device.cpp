#include "platform/foundation/Device.h"

#include <QNetworkInterface>
#include <QSysInfo>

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

void Device::reset()
{
    m_facts = DeviceFacts{};
    m_facts.machineName = QSysInfo::currentCpuArchitecture();
    m_facts.deviceName = QSysInfo::machineHostName();
    m_interfaces.clear();
}

QString Device::ipv4Address(const QString& interfaceName) const
{
    if (auto it = m_interfaces.find(interfaceName); it != m_interfaces.end())
        return it->second.first;
    const QNetworkInterface iface = QNetworkInterface::interfaceFromName(interfaceName);
    if (!iface.isValid())
        return {};
    for (const QNetworkAddressEntry& entry : iface.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.ip().toString();
    return {};
}

QString Device::macAddress(const QString& interfaceName) const
{
    if (auto it = m_interfaces.find(interfaceName); it != m_interfaces.end())
        return it->second.second;
    const QNetworkInterface iface = QNetworkInterface::interfaceFromName(interfaceName);
    return iface.isValid() ? iface.hardwareAddress() : QString();
}

void Device::setInterfaceOverride(const QString& interfaceName, const QString& ipv4, const QString& mac)
{
    m_interfaces[interfaceName] = {ipv4, mac};
}

void Device::clearInterfaceOverrides()
{
    m_interfaces.clear();
}

} // namespace platform
