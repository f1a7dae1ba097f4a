#include "Class/Utility/UnavailablePages.h"

#include "platform/ui/AlertView.h"

namespace UnavailablePages {

namespace {

void showUnavailable(const QString& message)
{
    // The alert lives in its own overlay window and goes with it.
    auto* alert = new platform::ui::AlertView(QStringLiteral("提示"), message, nullptr, nullptr, QStringLiteral("好的"));
    alert->show();
}

} // namespace

QString storeMissingText(const QString& what)
{
    return QStringLiteral("这台设备上没有应用商店，无法打开%1。").arg(what);
}

QString systemSettingsMissingText()
{
    return QStringLiteral("这台设备上没有系统的通知设置，暂时无法接收推送通知，也不能设置通知时间段。");
}

void sayStoreIsMissing(const QString& what)
{
    showUnavailable(storeMissingText(what));
}

void saySystemSettingsAreMissing()
{
    showUnavailable(systemSettingsMissingText());
}

} // namespace UnavailablePages
