/*
 * Produces a persistent device identifier and answers questions about addresses, network status
 * and running processes, taking its facts from platform::Device and Reachability. Requests for the
 * global identifier all go through uniqueGlobalDeviceIdentifierSaved, which tries the file, then
 * the MAC address, then a new UUID, and records which source served first. One mutex covers both
 * the file and that record. The network status functions share a monitor that is created on first
 * use and thrown away when stopped. The process functions turn the platform's table into lists of
 * dictionaries.
 */
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "modules/Utility/Logging.h"

#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Reachability.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"

#include <QHostAddress>

#include <memory>
#include <mutex>

namespace UniqueIdentifier {

namespace {
// Recursive because these functions nest under the lock: asking for the origin determines the
// identifier, which records the origin through the setter. With a plain mutex the thread would
// block on itself.
std::recursive_mutex g_mutex;
int g_generateType = GenerateTypeUnknown; // guarded by g_mutex

QString identifierFilePath()
{
    return AppInfoAdditions::userInfoPath() + QLatin1Char('/') + QLatin1String(kDeviceIdentifierFileName);
}

// The identifier of a file that reads back valid.
std::optional<QString> readValidIdentifier(const QString& path)
{
    const auto bytes = platform::readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    const auto value = platform::plist::parse(*bytes);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value->toList();
    // The types are checked as well as the count, since toString() would also convert a number and
    // let a file of another shape through.
    if (list.size() != 2 || list.at(0).typeId() != QMetaType::QString || list.at(1).typeId() != QMetaType::QString)
        return std::nullopt;
    const QString identifier = list.at(1).toString();
    // The first text must be the MD5 of the second, so a file in which only one of the two changed
    // is rejected and counts as absent.
    if (list.at(0).toString() != StringAdditions::md5Hash(identifier))
        return std::nullopt;
    return identifier;
}

QString interfaceAddress(const QString& name)
{
    const QString ip = platform::Device::current().ipv4Address(name);
    const QHostAddress address(ip);
    // Text that does not parse as IPv4 is treated like a missing address, so callers need to test
    // only for an empty string.
    if (ip.isEmpty() || address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
        return QString();
    return ip;
}
} // namespace

QString deviceWiFiIPAddr()
{
    return interfaceAddress(QStringLiteral("en0"));
}

QString device3GIPAddr()
{
    return interfaceAddress(QStringLiteral("pdp_ip0"));
}

QString wifiMACAddress()
{
    const QString mac = platform::Device::current().macAddress(QStringLiteral("en0"));
    // The case matters because this text is hashed into the identifiers: the same address in lower
    // case would give a different MD5.
    return mac.isEmpty() ? QString() : mac.toUpper();
}

QString hardwarePlatform()
{
    return platform::Device::current().facts().machineName;
}

QString uniqueGlobalDeviceIdentifierSaved(bool onlySaved)
{
    // Held from the read to the write, so two threads that find no file cannot each generate and
    // return a different UUID-based identifier.
    std::lock_guard lock(g_mutex);
    const QString path = identifierFilePath();
    if (auto identifier = readValidIdentifier(path)) {
        // Has an effect only while no origin is recorded. After this process has generated an
        // identifier, later calls read it from the file but the origin stays 0 or 1.
        setUniqueGlobalDeviceIdentifierGenerateType(ReadFromFile);
        return *identifier;
    }
    if (onlySaved)
        return QString();
    QString source = wifiMACAddress();
    if (!source.isEmpty()) {
        setUniqueGlobalDeviceIdentifierGenerateType(GeneratedFromMACAddress);
    } else {
        source = StringAdditions::stringWithUUIDGenerated();
        setUniqueGlobalDeviceIdentifierGenerateType(GeneratedFromUUID);
    }
    const QString identifier = StringAdditions::md5Hash(source);
    // The order, checksum first, is the one readValidIdentifier expects.
    const QVariantList content{StringAdditions::md5Hash(identifier), identifier};
    // A failed write still answers the identifier; the next call tries again.
    platform::plist::writeFileOrWarn(lcUtility(), path, content);
    return identifier;
}

QString uniqueGlobalDeviceIdentifier()
{
    return uniqueGlobalDeviceIdentifierSaved(false);
}

QString savedUniqueGlobalDeviceIdentifier()
{
    return uniqueGlobalDeviceIdentifierSaved(true);
}

int uniqueGlobalDeviceIdentifierGenerateType()
{
    std::lock_guard lock(g_mutex);
    // Passing through here with an unknown origin always records one, because the call below may
    // generate an identifier and so ends in one of the three sources.
    if (g_generateType == GenerateTypeUnknown)
        uniqueGlobalDeviceIdentifier();
    return g_generateType;
}

void setUniqueGlobalDeviceIdentifierGenerateType(int type)
{
    std::lock_guard lock(g_mutex);
    if (g_generateType == GenerateTypeUnknown)
        g_generateType = type;
}

void resetUniqueGlobalDeviceIdentifierGenerateType()
{
    std::lock_guard lock(g_mutex);
    g_generateType = GenerateTypeUnknown;
}

QString uniqueApplicationDeviceIdentifier()
{
    return StringAdditions::md5Hash(wifiMACAddress() + platform::Bundle::main().bundleIdentifier());
}

} // namespace UniqueIdentifier

namespace DeviceStatus {

namespace {
std::mutex g_mutex;
std::unique_ptr<Reachability> g_statusMonitor; // guarded by g_mutex

Reachability& statusMonitor()
{
    std::lock_guard lock(g_mutex);
    if (!g_statusMonitor)
        g_statusMonitor = std::make_unique<Reachability>();
    return *g_statusMonitor;
}
} // namespace

int getReachabilityStatus()
{
    // Asking for the status creates the monitor when there is none but does not start its
    // notifications.
    switch (statusMonitor().reachabilityStatus()) {
    case Reachability::ReachableViaWWAN:
        return StatusCellular;
    case Reachability::ReachableViaWiFi:
        return StatusWiFi;
    default:
        return StatusNoNetwork;
    }
}

bool startReachabilityNotifer()
{
    return statusMonitor().startNotifier();
}

void stopReachabilityNotifer()
{
    // The monitor is taken out under the lock but stopped and destroyed after its release, so a
    // slow stop does not hold up other callers. The next request creates a new monitor, which has
    // to be started again.
    std::unique_ptr<Reachability> old;
    {
        std::lock_guard lock(g_mutex);
        old.swap(g_statusMonitor);
    }
    if (old)
        old->stopNotifier();
}

} // namespace DeviceStatus

namespace ProcessesAdditions {

std::optional<QVariantList> runningProcesses()
{
    const auto table = platform::Device::current().runningProcesses();
    if (!table)
        return std::nullopt;
    QVariantList out;
    out.reserve(qsizetype(table->size()));
    for (auto it = table->rbegin(); it != table->rend(); ++it)
        out.append(QVariantMap{{QStringLiteral("ProcessID"), QString::number(it->processId)},
                               {QStringLiteral("ProcessName"), it->name}});
    return out;
}

std::optional<QVariantList> runningProcessesFilterSomeProcesses(const QStringList& names)
{
    auto all = runningProcesses();
    if (!all)
        return std::nullopt;
    QVariantList out;
    // Names must match exactly, including case; the remaining entries keep their order.
    for (const QVariant& entry : *all)
        if (!names.contains(entry.toMap().value(QStringLiteral("ProcessName")).toString()))
            out.append(entry);
    return out;
}

} // namespace ProcessesAdditions
