#pragma once
// The system's proxy settings, as the HTTP client asks for them: by default
// read from the usual environment variables (http_proxy, https_proxy,
// all_proxy, no_proxy and their upper-case forms; this machine's own names
// are always reached directly), settable by the
// application and by tests. A proxy auto-configuration script URL can be
// set; it then comes first for every URL. HttpStream itself never looks at
// these settings: the client decides which proxy an exchange uses.
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <mutex>
#include <optional>

namespace platform::net {

struct ProxyEntry {
    enum Type { Direct, Http, Https, Socks, AutoConfigurationURL };
    Type type = Direct;
    QString host;
    int port = 0;
    QUrl scriptURL; // for AutoConfigurationURL
};

struct ProxyConfiguration {
    QUrl httpProxy;      // for http URLs
    QUrl httpsProxy;     // for https URLs
    QUrl socksProxy;     // for any URL without one of the above
    QStringList noProxy; // host names or domain suffixes reached directly; "*" for all
    QUrl autoConfigURL;  // a proxy script
    // False when the settings cannot be read at all.
    bool available = true;
};

class ProxySettings {
public:
    static ProxySettings& shared();

    ProxyConfiguration configuration() const;
    void setConfiguration(const ProxyConfiguration& configuration);
    // Back to what the environment says.
    void resetToEnvironment();
    static ProxyConfiguration fromEnvironment();

    // The proxies to try for the URL, in order; a Direct entry means no
    // proxy. Nothing when the settings are not available.
    std::optional<QList<ProxyEntry>> proxiesForURL(const QUrl& url) const;

private:
    ProxySettings();
    mutable std::mutex m_mutex;
    ProxyConfiguration m_configuration;
};

} // namespace platform::net
