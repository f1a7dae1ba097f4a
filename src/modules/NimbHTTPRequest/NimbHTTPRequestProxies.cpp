// Which proxy a request uses: the caller's, the system's for its URL, or
// the one a proxy script picks, fetched first from a file or over HTTP.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "modules/NimbHTTPRequest/NimbProxyScript.h"
#include "modules/NimbHTTPRequest/NimbRequestRunQueue.h"
#include "platform/foundation/WebAddress.h"
#include "platform/net/ProxySettings.h"

#include <QFileInfo>
#include <QStringDecoder>

using platform::net::ProxyEntry;

namespace {

// Scripts larger than this are not proxy scripts.
constexpr qint64 kMaxScriptSize = 1 << 20;

// Tries UTF-8 first and falls back to Latin-1, which maps every byte to a character and so cannot
// fail. A lone byte E9 before a space, for instance, is invalid UTF-8 and comes out as é.
QString scriptText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a QString, so the text must be formed
    // before hasError() is asked.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

// True means the proxy fields are settled and the request can go on. False means the caller must
// stop: either the request has failed, or fetchPACFile() has taken over and starts it again
// itself.
bool NimbHTTPRequest::configureProxies()
{
    // A script request looks up no proxy, or fetching a script could itself call for a script. A
    // host or a port alone is enough to count as the caller's choice.
    if (m_settings.local.isPACFileRequest || !m_settings.exchange.proxyHost.isEmpty()
        || m_settings.exchange.proxyPort != 0)
        return true;
    if (m_settings.exchange.PACurl.isEmpty()) {
        const auto proxies = platform::net::ProxySettings::shared().proxiesForURL(m_url);
        // No value is a failed lookup and ends the request; an empty list is a valid answer
        // meaning no proxy.
        if (!proxies) {
            destroyReadStream();
            failWithError(NimbError::make(NimbInternalErrorWhileBuildingRequestType,
                                          QStringLiteral("Unable to obtain information on proxy servers needed for request")));
            return false;
        }
        if (proxies->isEmpty())
            return true;
        // Only the first entry is considered; later ones are not kept as fallbacks.
        const ProxyEntry& first = proxies->first();
        if (first.type != ProxyEntry::AutoConfigurationURL) {
            // A direct entry has no host: no proxy is applied.
            m_settings.exchange.proxyHost = first.host;
            // The port is zeroed along with an empty host because a nonzero port alone passes the
            // check above as a chosen proxy.
            m_settings.exchange.proxyPort = first.host.isEmpty() ? 0 : first.port;
            m_settings.exchange.proxyType = first.type == ProxyEntry::Socks ? QStringLiteral("SOCKS")
                : first.type == ProxyEntry::Https                           ? QStringLiteral("HTTPS")
                : first.type == ProxyEntry::Http                            ? QStringLiteral("HTTP")
                                                                            : QString();
            return true;
        }
        m_settings.exchange.PACurl = first.scriptURL;
    }
    fetchPACFile();
    return false;
}

// A script that cannot be read or fetched does not fail the request, which then starts with the
// proxy fields unchanged.
void NimbHTTPRequest::fetchPACFile()
{
    if (m_settings.exchange.PACurl.isLocalFile()) {
        // A local script is read at once; anything but a plain file of a
        // sensible size (a pipe that might never end) is not used.
        const QFileInfo info(m_settings.exchange.PACurl.toLocalFile());
        if (info.isFile() && info.size() <= kMaxScriptSize) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                runPACScript(scriptText(file.readAll()));
        }
        startRequest();
        return;
    }
    if (!platform::isWebAddress(m_settings.exchange.PACurl)) {
        startRequest();
        return;
    }
    auto scriptRequest = NimbHTTPRequest::requestWithURL(m_settings.exchange.PACurl);
    scriptRequest->setIsPACFileRequest(true);
    scriptRequest->setTimeOutSeconds(m_settings.exchange.timeOutSeconds);
    if (m_isSynchronous) {
        scriptRequest->startSynchronous();
        if (!scriptRequest->error() && !scriptRequest->responseString().isEmpty())
            runPACScript(scriptRequest->responseString());
        startRequest();
        return;
    }
    // This member keeps the script request alive while it loads; the block below holds both
    // requests weakly, so they do not keep each other alive in a cycle.
    m_PACFileRequest = scriptRequest;
    scriptRequest->setQueuePriority(4);
    std::weak_ptr<NimbHTTPRequest> weak = weak_from_this();
    auto done = [weak, script = std::weak_ptr<NimbHTTPRequest>(scriptRequest)] {
        auto self = weak.lock();
        auto scriptRequest = script.lock();
        if (!self || !scriptRequest)
            return;
        // The posted task holds the script request strongly, so it outlives the reset of
        // m_PACFileRequest.
        self->performOnRequestThread([scriptRequest](NimbHTTPRequest& r) { r.finishedDownloadingPACFile(*scriptRequest); });
    };
    scriptRequest->setCompletionBlock(done);
    // Success and failure share one handler, since the extra queue slot must be given back in both
    // cases.
    scriptRequest->setFailedBlock(done);
    {
        // The script request must not wait behind the requests waiting for it.
        std::lock_guard connections(connectionsLock());
        // With a limit of 4 and four requests waiting for scripts, this makes it 5;
        // finishedDownloadingPACFile() takes it back to 4.
        sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() + 1);
    }
    scriptRequest->startAsynchronous();
}

void NimbHTTPRequest::finishedDownloadingPACFile(NimbHTTPRequest& scriptRequest)
{
    std::unique_lock lock(m_cancelledLock);
    if (!scriptRequest.error() && !scriptRequest.responseString().isEmpty())
        runPACScript(scriptRequest.responseString());
    {
        std::lock_guard connections(connectionsLock());
        // Comes before the cancel check, so a cancelled request returns its slot too.
        sharedQueue().setMaxConcurrentOperationCount(sharedQueue().maxConcurrentOperationCount() - 1);
    }
    m_PACFileRequest.reset();
    if (!isCancelled() && !m_error)
        startRequest();
}

void NimbHTTPRequest::runPACScript(const QString& script)
{
    if (script.isEmpty())
        return;
    const auto proxy = NimbProxyScript::proxyForURL(script, m_url);
    // Host, port and type are replaced together or not at all.
    if (!proxy || proxy->host.isEmpty())
        return; // no proxy
    m_settings.exchange.proxyHost = proxy->host;
    m_settings.exchange.proxyPort = proxy->port;
    m_settings.exchange.proxyType = proxy->type;
}
