#pragma once
// The challenge of a 401 or 407 answer and the credentials that answer it.
// Basic and Digest (MD5, MD5-sess, qop "auth") are computed here; a
// challenge of any other scheme (NTLM, Negotiate, ...) is read, but
// credentials cannot be applied to it.
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>

// Keys of a credentials dictionary.
inline const QString kCFHTTPAuthenticationUsername = QStringLiteral("kCFHTTPAuthenticationUsername");
inline const QString kCFHTTPAuthenticationPassword = QStringLiteral("kCFHTTPAuthenticationPassword");
inline const QString kCFHTTPAuthenticationAccountDomain = QStringLiteral("kCFHTTPAuthenticationAccountDomain");

inline const QString kCFHTTPAuthenticationSchemeBasic = QStringLiteral("Basic");
inline const QString kCFHTTPAuthenticationSchemeDigest = QStringLiteral("Digest");
inline const QString kCFHTTPAuthenticationSchemeNTLM = QStringLiteral("NTLM");

class NimbHTTPAuthentication {
public:
    // Why a challenge no longer holds: the user name or the password that
    // was sent was refused.
    enum Error { NoError = 0, BadUserName = -1001, BadPassword = -1002 };

    // The challenge of the answer's WWW-Authenticate (or, for a proxy,
    // Proxy-Authenticate) header: the strongest scheme it offers, Digest
    // before Basic before any other. Null without a challenge.
    static std::shared_ptr<NimbHTTPAuthentication> createFromResponse(const NimbHeaders& headers, bool proxy);

    QString method() const { return m_scheme; }
    QString realm() const;
    bool isProxy() const { return m_proxy; }
    bool requiresAccountDomain() const;
    bool requiresUserNameAndPassword() const { return true; }
    bool isValid() const;
    int error() const;

    // A new challenge after credentials were sent: a Digest challenge that
    // says its nonce went stale keeps the object usable with the new nonce;
    // any other means the credentials were refused.
    void updateFromResponse(const NimbHeaders& headers);
    // Adds the Authorization (or Proxy-Authorization) header for the
    // credentials; false when they cannot be applied (scheme not offered,
    // user name or password missing).
    bool apply(const QVariantMap& credentials, const QString& method, const QUrl& url, NimbHeaders& headers);

private:
    NimbHTTPAuthentication() = default;

    mutable std::mutex m_mutex;
    bool m_proxy = false;
    QString m_scheme;
    QMap<QString, QString> m_params; // lower-case names
    bool m_applied = false;
    int m_error = NoError;
    unsigned m_nonceCount = 0;
};
