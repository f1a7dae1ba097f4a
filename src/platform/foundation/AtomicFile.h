#pragma once
// Files written whole: the data goes to a temporary file beside the target,
// which is then renamed into place, so a crash never leaves half a file.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Creates missing parent folders. Answers false (old file untouched) on failure.
[[nodiscard]] bool writeFileAtomically(const QString& path, const QByteArray& data);
// The whole file, or nothing when it is missing or unreadable (logged).
[[nodiscard]] std::optional<QByteArray> readWholeFile(const QString& path);
// Moves a damaged file aside (to "<name>.damaged") so it is kept for study
// but never read again.
void setDamagedFileAside(const QString& path);

} // namespace platform
