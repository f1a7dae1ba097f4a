#pragma once
// The saved arrangement of the root tab bar: two property-list files in the
// Documents folder with the category codes of the bar's icons
// ("onTabBarItems.plist") and of the More box's icons
// ("outsideTabBarItems.plist"), and the version marks in the user defaults
// that empty both files once per application version. Main thread only.
#include <QList>
#include <QString>

#include <optional>

using TabBarOrder = QList<int>;

namespace customItemDef {

QString getOnTabBarItemsFilePath();
QString getOutsideTabBarItemsFilePath();
// Writes the whole file atomically; nothing is written for nothing.
void saveOnTabBarItems(const std::optional<TabBarOrder>& items);
void saveOutsideTabBarItems(const std::optional<TabBarOrder>& items);
// The file's codes; nothing when the file is missing or unreadable.
std::optional<TabBarOrder> getOnTabBarItems();
std::optional<TabBarOrder> getOutsideTabBarItems();
// Writes an empty array to both files.
void clearLocalTabBarItems();
// Whether the files were already emptied for the running version; the first
// question under a new version records that version and answers no.
bool getTabBarItemsUpdated();
void setTabBarItemsUpdated();
// Empties both files once per application version.
void checkNeedClearLocalTabBarItems();

} // namespace customItemDef
