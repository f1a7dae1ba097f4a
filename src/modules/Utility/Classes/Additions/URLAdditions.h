#pragma once
// Operations on URLs: recognising addresses that leave the client or that
// are the service's login and binding callbacks, replacing a URL's host, and
// keeping files out of the device's backups.
//
// The hosts compared with are configuration values: the information keys
// "AppStoreHosts" (the application store's web hosts), "MobileWebHost" (the
// service's mobile web host; the host of "basepath" when the key is absent)
// and "ExternalStoreItemHost" (an outside shop's item pages), or the values
// given to setURLTypeHosts().
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace URLAdditions {

struct URLTypeHosts {
    QStringList appStoreHosts;
    QString mobileWebHost;
    QString externalStoreItemHost;
};
// Replaces the configured hosts; nothing restores those of the information file.
void setURLTypeHosts(const std::optional<URLTypeHosts>& hosts);
URLTypeHosts urlTypeHosts();

// An application-store host, or the scheme "mailto", "tel" or "sms".
bool isAppURL(const QUrl& url);
// "http", the mobile web host, and "operator=login" / "operator=bind" in the text.
bool isOtherLoginCallback(const QUrl& url);
bool isOtherBindCallback(const QUrl& url);
// "http" and the outside shop's item host.
bool isExternalStoreURL(const QUrl& url);

// The URL's absolute text with every occurrence of its host (found without
// regard to case, also in the path or the query) replaced by the new host;
// unchanged for a null host or when nothing was found.
QString stringByReplacingUrlHost(const QUrl& url, const QString& newHost);
QUrl urlByReplacingHost(const QUrl& url, const QString& newHost);

// Marks the file or folder of a file URL as excluded from (true) or included
// in (false) the device's backups; answers whether that succeeded. The way
// depends on the system version: exactly "5.0.1" sets the one-byte
// attribute "com.apple.MobileBackup"; below 5.1 nothing can be set (false);
// otherwise the backup-exclusion mark is set.
bool urlShouldSkipBackup(const QUrl& url, bool skip);

} // namespace URLAdditions
