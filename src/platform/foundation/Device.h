#pragma once
// Facts about the device the client runs on. Real values come from Linux
// where they exist; every fact can be set (tests, the launcher).
#include <QSizeF>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace platform {

enum class InterfaceIdiom { Phone, Pad };

// Posted when the device's orientation changes while orientation
// notifications are generated (object: the device).
inline const QString UIDeviceOrientationDidChangeNotification =
    QStringLiteral("UIDeviceOrientationDidChangeNotification");

// One entry of the process table.
struct ProcessEntry {
    qint64 processId = 0;
    QString name; // the short command name
};

struct DeviceFacts {
    InterfaceIdiom idiom = InterfaceIdiom::Pad;
    QString systemName = QStringLiteral("Linux");
    QString systemVersion = QStringLiteral("6.1");
    QString model = QStringLiteral("Tablet");
    QString machineName;   // hardware model identifier, e.g. "x86_64"
    QString deviceName;    // the name the user gave the device (host name)
    QSizeF screenSize{1024, 768};
    double screenScale = 1.0;
    // The per-vendor identifier of the device, a UUID text (stable per machine).
    QString identifierForVendor;
    // The SIM card's carrier; empty texts when there is none.
    QString carrierName;
    QString carrierMobileCountryCode;
    QString carrierMobileNetworkCode;
    // Whether the client runs in a simulator of the device (never on real hardware).
    bool isSimulator = false;
    bool multitaskingSupported = true; // the application may run in the background
};

class Device {
public:
    static Device& current();

    const DeviceFacts& facts() const { return m_facts; }
    void setFacts(const DeviceFacts& facts) { m_facts = facts; }
    DeviceFacts& mutableFacts() { return m_facts; }

    // IPv4 address and hardware (MAC) address of a network interface; empty
    // when the interface is missing. Overrides, when set, win over real values.
    // The tablet's names stand for Linux interfaces when no interface has
    // that name: "en0" is the first wireless or wired interface that is up,
    // "pdp_ip0" the first mobile-broadband one (wwan, ppp). Loopback
    // interfaces never count. MAC addresses are upper-case hexadecimal pairs
    // joined by colons.
    QString ipv4Address(const QString& interfaceName) const;
    QString macAddress(const QString& interfaceName) const;
    void setInterfaceOverride(const QString& interfaceName, const QString& ipv4, const QString& mac);
    void clearInterfaceOverrides();

    // How the device is held, with the toolkit's numbers: 0 unknown,
    // 1 portrait, 2 upside down, 3 landscape left, 4 landscape right, 5 face
    // up, 6 face down. The launcher and tests set it; while notifications are
    // generated a change is posted.
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation);
    void beginGeneratingDeviceOrientationNotifications() { m_generatingOrientation = true; }
    void endGeneratingDeviceOrientationNotifications() { m_generatingOrientation = false; }
    bool isGeneratingDeviceOrientationNotifications() const { return m_generatingOrientation; }

    // The process table in the kernel's order (by process id), or nothing
    // when it cannot be read.
    std::optional<std::vector<ProcessEntry>> runningProcesses() const;

    void reset();

private:
    Device();
    DeviceFacts m_facts;
    int m_orientation = 3;
    bool m_generatingOrientation = false;
    std::map<QString, std::pair<QString, QString>> m_interfaces;
};

} // namespace platform
