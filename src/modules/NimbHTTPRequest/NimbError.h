/*
 * Carries a failure by value: a default-constructed object stands for no failure, so one type
 * serves both as the result and as the test for it. Copies share one underlying error, which is
 * held as const.
 */
#pragma once
// Errors of the HTTP client: a domain, a code and texts, with an optional
// underlying error (the transport's or the file system's).
#include <QString>
#include <QVariantMap>

#include <memory>

inline const QString NetworkRequestErrorDomain = QStringLiteral("NimbHTTPRequestErrorDomain");

// Numbering starts at 1, which leaves 0 as the code of a default-constructed error.
enum NimbErrorCode {
    NimbConnectionFailureErrorType = 1,
    NimbRequestTimedOutErrorType = 2,
    NimbAuthenticationErrorType = 3,
    NimbRequestCancelledErrorType = 4,
    NimbUnableToCreateRequestErrorType = 5,
    NimbInternalErrorWhileBuildingRequestType = 6,
    NimbInternalErrorWhileApplyingCredentialsType = 7,
    NimbFileManagementError = 8,
    NimbTooMuchRedirectionErrorType = 9,
    NimbUnhandledExceptionError = 10,
    NimbCompressionError = 11,
    NimbRequestFailedErrorType = 12,
};

class NimbError {
public:
    NimbError() = default;
    NimbError(QString domain, int code, QString description)
        : m_domain(std::move(domain)), m_code(code), m_description(std::move(description)) {}
    // An error of the client's domain.
    static NimbError make(int code, const QString& description) { return {NetworkRequestErrorDomain, code, description}; }

    // Either part is enough: make(0, text) still counts as an error because make() fills in the
    // domain, while a description alone does not.
    bool isValid() const { return m_code != 0 || !m_domain.isEmpty(); }
    explicit operator bool() const { return isValid(); }
    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString& localizedDescription() const { return m_description; }
    const QString& failureReason() const { return m_reason; }
    void setFailureReason(const QString& reason) { m_reason = reason; }
    const QVariantMap& userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap& info) { m_userInfo = info; }
    const NimbError* underlyingError() const { return m_underlying.get(); }
    // Stores a copy, so later changes to the argument do not show here and an error set as its own
    // cause forms no cycle.
    void setUnderlyingError(const NimbError& error) { m_underlying = std::make_shared<NimbError>(error); }

private:
    QString m_domain;
    int m_code = 0;
    QString m_description;
    QString m_reason;
    QVariantMap m_userInfo;
    std::shared_ptr<const NimbError> m_underlying;
};
