/*
 * Turns typed text into a web request for the inherited loader; empty text, malformed addresses
 * and addresses without a scheme load nothing.
 */
#include "Class/RurodAvuvu/CVWebView.h"

using namespace platform::ui;

void CVWebView::loadURLWithString(const QString& address)
{
    if (address.isEmpty())
        return;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    WebRequest request;
    request.url = url;
    request.cachePolicy = WebCachePolicy::UseProtocolCachePolicy;
    request.timeoutInterval = kTimeoutInterval;
    loadRequest(request);
}
