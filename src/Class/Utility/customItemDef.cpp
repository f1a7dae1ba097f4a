/*
 * Keeps two lists of integer codes as property-list files in the documents folder and empties both
 * once per application version. The public functions choose a path and leave the work to one
 * private pair, save and load. The reset starts at checkNeedClearLocalTabBarItems, which has to
 * run before the lists are read, or codes saved under an earlier version are still returned.
 */
#include "Class/Utility/customItemDef.h"
#include "Class/Utility/Logging.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace customItemDef {

namespace {
const char* const kCurrUpdateVersionKey = "currUpdateVersionKey";
const char* const kUpdateFlagKey = "updateFlagKey";

void save(const QString& path, const std::optional<TabBarOrder>& items)
{
    // Nothing and an empty order differ: nothing leaves the file as it is, an empty order
    // overwrites it with an empty array.
    if (!items)
        return;
    QVariantList list;
    for (int code : *items)
        list.append(qlonglong(code));
    platform::folders::ensureFolder(QFileInfo(path).absolutePath());
    platform::plist::writeFileOrWarn(lcClassUtility(), path, list);
}

std::optional<TabBarOrder> load(const QString& path)
{
    const auto value = platform::plist::readFile(path);
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    TabBarOrder codes;
    for (const QVariant& v : value->toList()) {
        bool ok = false;
        const int code = v.toInt(&ok);
        // Entries that do not convert to an integer are dropped and the rest keep their order:
        // "1", "x", 3 is loaded as 1, 3.
        if (ok)
            codes.append(code);
    }
    return codes;
}
} // namespace

QString getOnTabBarItemsFilePath()
{
    return QDir(platform::folders::documents()).filePath("onTabBarItems.plist");
}

QString getOutsideTabBarItemsFilePath()
{
    return QDir(platform::folders::documents()).filePath("outsideTabBarItems.plist");
}

void saveOnTabBarItems(const std::optional<TabBarOrder>& items)
{
    save(getOnTabBarItemsFilePath(), items);
}

void saveOutsideTabBarItems(const std::optional<TabBarOrder>& items)
{
    save(getOutsideTabBarItemsFilePath(), items);
}

std::optional<TabBarOrder> getOnTabBarItems()
{
    return load(getOnTabBarItemsFilePath());
}

std::optional<TabBarOrder> getOutsideTabBarItems()
{
    return load(getOutsideTabBarItemsFilePath());
}

void clearLocalTabBarItems()
{
    saveOnTabBarItems(TabBarOrder());
    saveOutsideTabBarItems(TabBarOrder());
}

// Asking has a side effect: a new version is recorded at once, so the forced false comes only once
// per version and the caller must act on it. Later calls return the stored flag.
bool getTabBarItemsUpdated()
{
    auto& defaults = platform::UserDefaults::standard();
    const QString version = ConfigurationCenter::sharedCenter().appVersion();
    const QVariant stored = defaults.objectForKey(kCurrUpdateVersionKey);
    if (stored.typeId() == QMetaType::QString && stored.toString() == version)
        return defaults.boolForKey(kUpdateFlagKey);
    defaults.setObject(version, kCurrUpdateVersionKey);
    defaults.synchronize();
    return false;
}

void setTabBarItemsUpdated()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setBool(true, kUpdateFlagKey);
    defaults.synchronize();
}

void checkNeedClearLocalTabBarItems()
{
    if (!getTabBarItemsUpdated()) {
        clearLocalTabBarItems();
        setTabBarItemsUpdated();
    }
}

} // namespace customItemDef
