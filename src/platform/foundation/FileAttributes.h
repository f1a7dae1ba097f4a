#pragma once
// Extended attributes of files and folders, and the mark that keeps an item
// out of the device's backups. On Linux these are user extended attributes
// ("user." is put before the name); file systems without them answer false.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::files {

bool setExtendedAttribute(const QString& path, const QString& name, const QByteArray& value);
std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name);

// Marks (true) or unmarks (false) the item; false when the mark cannot be set.
bool setExcludedFromBackup(const QString& path, bool excluded);
bool isExcludedFromBackup(const QString& path);

} // namespace platform::files
