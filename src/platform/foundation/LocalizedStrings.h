#pragma once
// The application's string table: localised texts by key, read from
// "Localizable.plist" (a dictionary of texts) in the bundle's resources
// folder. A key the table lacks gives the key itself, or the caller's
// default text when one is given (which may be empty).
#include <QString>

#include <optional>

namespace platform {

QString localizedString(const QString& key, const std::optional<QString>& defaultValue = std::nullopt);
// Forgets the table read so far (after the resources folder changed).
void reloadLocalizedStrings();

} // namespace platform
