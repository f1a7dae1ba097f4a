#pragma once
// A self-signed identity for 127.0.0.1 made at test time, and an HTTPS server
// on 127.0.0.1 that presents it (header only: the tests that use it link
// cpp-httplib and OpenSSL; the support library does not).
#include "platform/net/LocalHttpServer.h"
#include "support/TestEnvironment.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QTemporaryDir>
#include <QUrl>

#include <string>
#include <thread>

namespace testing_support {

// A self-signed certificate for 127.0.0.1, written as PEM files.
struct SelfSignedIdentity {
    QString certificate;
    QString key;

    explicit SelfSignedIdentity(const QTemporaryDir& dir)
        : certificate(dir.filePath("cert.pem")), key(dir.filePath("key.pem"))
    {
        EVP_PKEY* pkey = EVP_EC_gen("P-256");
        X509* x = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 3600);
        X509_set_pubkey(x, pkey);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(x, name);
        X509_sign(x, pkey, EVP_sha256());
        FILE* c = std::fopen(certificate.toLocal8Bit().constData(), "w");
        PEM_write_X509(c, x);
        std::fclose(c);
        FILE* k = std::fopen(key.toLocal8Bit().constData(), "w");
        PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(k);
        X509_free(x);
        EVP_PKEY_free(pkey);
    }
};

// An HTTPS server on 127.0.0.1, optionally asking for a client certificate
// signed by `clientCA`.
class SecureServer {
public:
    // "/secret" answers `body`.
    SecureServer(const SelfSignedIdentity& id, const QString& clientCA = {}, std::string body = "secret")
        : m_server(id.certificate.toLocal8Bit().constData(), id.key.toLocal8Bit().constData(),
                   clientCA.isEmpty() ? nullptr : clientCA.toLocal8Bit().constData())
    {
        m_server.Get("/secret", [body](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
        // One request per connection, so that stopping does not wait for
        // connections the client keeps.
        m_server.set_keep_alive_max_count(1);
        m_port = platform::net::bindLocalServer(m_server);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        runUntil([this] { return m_server.is_running(); });
    }
    ~SecureServer()
    {
        m_server.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/secret").arg(m_port)); }

private:
    httplib::SSLServer m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace testing_support
