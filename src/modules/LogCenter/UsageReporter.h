#pragma once
// The usage-statistics reporter: tells the usage service that the client was
// launched. Its address and the application key (16 hexadecimal digits) are
// settings of the information file ("UsageReporterBase", "UsageReporterAppKey").
// Nothing it answers is used.
#include <QString>

namespace UsageReporter {

QString reporterAddress();
QString applicationKey();
// Sends "<base>?appkey=<key>&event=launch&sver=<version>" through the Log
// center's queue; nothing without an address or a key.
void reportLaunch(const QString& appKey);

} // namespace UsageReporter
