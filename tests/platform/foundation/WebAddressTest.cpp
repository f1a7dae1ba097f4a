// Which addresses are web addresses: a table of address texts as the
// service, a page or a user gives them.
#include "platform/foundation/WebAddress.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct WebAddressCase {
    const char* text;
    bool web;
};

} // namespace

TEST(WebAddressTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses)
{
    const WebAddressCase cases[] = {
        {"http://127.0.0.1/page.html", true},
        {"https://example.com", true},
        {"https://example.com:8443/a?b=c#d", true},
        {"http://user@example.com/", true},
        {"http://[::1]/", true},
        {"HTTP://EXAMPLE.COM/", true},
        {"HtTpS://example.com/", true},
        {"http://example.com/a b", true}, // a space in the path is taken as "%20"
        {"http://", false},
        {"https://", false},
        {"http:example.com", false},
        {"http:///path", false},
        {"http//example.com", false},
        {"example.com", false},
        {"", false},
        {"ftp://example.com/", false},
        {"file:///etc/hostname", false},
        {"data:text/html,<p>x</p>", false},
        {"javascript:alert(1)", false},
        {"mailto:fan@example.com", false},
        {"qumavideohd://qva://action.cmd?action=1.1", false},
        {" http://example.com/", false},
        {"http://example.com ", false},
        {"\thttp://example.com/", false},
        {"http://exa mple.com/", false},
    };
    for (const auto& [text, web] : cases)
        EXPECT_EQ(platform::isWebAddress(QUrl(QString::fromUtf8(text))), web) << text;
    // A scheme set in upper case is kept in lower case.
    QUrl set;
    set.setScheme(QStringLiteral("HTTPS"));
    set.setHost(QStringLiteral("example.com"));
    EXPECT_TRUE(platform::isWebAddress(set));
    EXPECT_FALSE(platform::isWebAddress(QUrl()));
}
