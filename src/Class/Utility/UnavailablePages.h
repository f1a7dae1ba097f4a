#pragma once
// Pages of the tablet's own system that this platform does not have: the
// application store (rating the client, updating it, an advertised
// application) and the system settings (where notifications are allowed).
// What would open one of them says so in an alert instead of doing nothing.
#include <QString>

namespace UnavailablePages {

// The store page of `what` ("评分页面", "新版本的下载页面") could not be opened.
void sayStoreIsMissing(const QString& what);
// The system settings' notification page could not be opened.
void saySystemSettingsAreMissing();

// The alerts' texts, for the pages that show them and for tests.
QString storeMissingText(const QString& what);
QString systemSettingsMissingText();

} // namespace UnavailablePages
