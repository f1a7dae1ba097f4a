#pragma once
// Facts about the device the client relies on: its IP addresses and hardware
// model, the persistent device identifier, a simple network status and the
// running processes.
//
// The device identifier lives in "id1.spdat" in the user-information folder
// (AppInfoAdditions::userInfoPath): a property-list array of two texts, the
// MD5 of the identifier and the identifier, itself the 32-digit MD5 of the
// Wi-Fi MAC text (origin 1) or of a new UUID text when there is no MAC
// (origin 0). A file that reads back valid gives origin 2. A damaged or
// tampered file is replaced by a new identifier. Within one process only the
// first recorded origin counts.
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace UniqueIdentifier {

inline constexpr const char* kDeviceIdentifierFileName = "id1.spdat";

enum GenerateType { GeneratedFromUUID = 0, GeneratedFromMACAddress = 1, ReadFromFile = 2, GenerateTypeUnknown = -1 };

// The IPv4 address of "en0" (Wi-Fi) / "pdp_ip0" (cellular); a null QString
// when there is none.
QString deviceWiFiIPAddr();
QString device3GIPAddr();
// The MAC address of "en0" ("%02X:%02X:%02X:%02X:%02X:%02X"); null on error.
QString wifiMACAddress();
// The hardware model identifier (the system's machine name).
QString hardwarePlatform();

// The device identifier, read from or created in its file.
QString uniqueGlobalDeviceIdentifier();
// The identifier only when the file holds a valid one; never writes.
QString savedUniqueGlobalDeviceIdentifier();
QString uniqueGlobalDeviceIdentifierSaved(bool onlySaved);
// The origin (0, 1, 2); determines the identifier first when not yet known.
int uniqueGlobalDeviceIdentifierGenerateType();
// Records the origin only while none is recorded.
void setUniqueGlobalDeviceIdentifierGenerateType(int type);
// Forgets the recorded origin, as a new process would (tests).
void resetUniqueGlobalDeviceIdentifierGenerateType();
// The MD5 of the Wi-Fi MAC text directly followed by the bundle identifier.
QString uniqueApplicationDeviceIdentifier();

} // namespace UniqueIdentifier

namespace DeviceStatus {

enum SimpleStatus { StatusWiFi = 0, StatusCellular = 1, StatusNoNetwork = 2 };

// 0 Wi-Fi, 1 cellular, 2 no network (not the order of Reachability).
int getReachabilityStatus();
bool startReachabilityNotifer();
void stopReachabilityNotifer();

} // namespace DeviceStatus

namespace ProcessesAdditions {

// One dictionary per process, {"ProcessID": decimal text, "ProcessName":
// short command name}, from the last process of the table to the first;
// nothing when the table cannot be read.
std::optional<QVariantList> runningProcesses();
// The same without the processes with one of the names.
std::optional<QVariantList> runningProcessesFilterSomeProcesses(const QStringList& names);

} // namespace ProcessesAdditions
