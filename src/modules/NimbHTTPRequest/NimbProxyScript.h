#pragma once
// Proxy auto-configuration scripts: FindProxyForURL(url, host) evaluated in
// a JavaScript engine that holds nothing but the standard helper functions,
// themselves written in JavaScript. Host names are never looked up: only
// address literals and "localhost" resolve, and the machine's own address
// reads as 127.0.0.1. An evaluation that runs past its time limit is
// interrupted.
#include <QString>
#include <QUrl>

#include <optional>

struct NimbScriptProxy {
    QString type; // "HTTP", "HTTPS", "SOCKS", or empty for a direct connection
    QString host;
    int port = 0;
};

namespace NimbProxyScript {

// The first proxy the script names for the URL; nothing when the script
// fails, runs too long or names nothing usable.
std::optional<NimbScriptProxy> proxyForURL(const QString& script, const QUrl& url, int timeLimitMs = 2000);

} // namespace NimbProxyScript
