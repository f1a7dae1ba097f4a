#pragma once
// Secrets kept across runs: one property-list file in the application's
// Library, readable and writable by the user alone (mode 0600), written
// whole to a private temporary file and renamed into place. Items are
// dictionaries under a text key. Nothing read or written here is logged.
#include <QString>
#include <QVariantMap>

#include <mutex>
#include <optional>

namespace platform {

class Keychain {
public:
    // The keychain of the application's Library ("Keychain.plist").
    static Keychain& shared();
    // Opening removes temporary files a crashed write left beside the file.
    explicit Keychain(QString path);

    QString path() const;
    [[nodiscard]] std::optional<QVariantMap> item(const QString& key) const;
    // False (and nothing changed) when the file cannot be written.
    [[nodiscard]] bool setItem(const QString& key, const QVariantMap& value);
    [[nodiscard]] bool removeItem(const QString& key);

private:
    QVariantMap readAll() const;
    [[nodiscard]] bool writeAll(const QVariantMap& items);

    mutable std::mutex m_mutex;
    QString m_path;
};

} // namespace platform
