/*
 * Checks TLS behaviour against a local server with a self-signed certificate. Each test makes two
 * requests to the same server that differ in a single respect, so the change from failure to
 * success can be put down to that setting. All run synchronously and are read straight after.
 */
#include "RequestTestSupport.h"
#include "support/SecureTestServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::SecureServer;
using testing_support::SelfSignedIdentity;

TEST(NimbHTTPRequestSecure, ChainValidationIsOnUnlessTurnedOffPerRequest)
{
    QTemporaryDir dir;
    SelfSignedIdentity id(dir);
    SecureServer server(id);

    auto checked = NimbHTTPRequest::requestWithURL(server.url());
    checked->startSynchronous();
    EXPECT_EQ(checked->error().code(), 1);
    EXPECT_EQ(checked->error().localizedDescription(),
              QStringLiteral("A connection failure occurred: SSL problem (Possible causes may include a "
                             "bad/expired/self-signed certificate, clock set to wrong date)"));

    auto trusting = NimbHTTPRequest::requestWithURL(server.url());
    // Applies to this request alone; the one above kept the default and was refused by the same
    // server.
    trusting->setValidatesSecureCertificate(false);
    trusting->startSynchronous();
    EXPECT_FALSE(trusting->error().isValid());
    EXPECT_EQ(trusting->responseString(), QStringLiteral("secret"));
}

TEST(NimbHTTPRequestSecure, ClientCertificateOpensAServerThatAsksForOne)
{
    QTemporaryDir dir;
    SelfSignedIdentity id(dir);
    // The second argument makes the server ask its clients for a certificate.
    SecureServer server(id, id.certificate);

    auto anonymous = NimbHTTPRequest::requestWithURL(server.url());
    anonymous->setValidatesSecureCertificate(false);
    anonymous->startSynchronous();
    EXPECT_EQ(anonymous->error().code(), 1);

    auto identified = NimbHTTPRequest::requestWithURL(server.url());
    // Validation is off for both requests, so the server's self-signed certificate plays no part
    // and only the client certificate and its key make the difference.
    identified->setValidatesSecureCertificate(false);
    identified->setClientCertificateIdentity(id.certificate);
    identified->setClientCertificateKey(id.key);
    identified->startSynchronous();
    EXPECT_FALSE(identified->error().isValid()) << qPrintable(identified->error().localizedDescription());
    EXPECT_EQ(identified->responseString(), QStringLiteral("secret"));
}
