// Copies of a request, removal of its temporary files, and finishing a
// request without any network traffic.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"

#include <QFileInfo>

NimbHTTPRequest::Ptr NimbHTTPRequest::copy() const
{
    auto other = std::make_shared<NimbHTTPRequest>(url());
    copyInto(*other);
    return other;
}

void NimbHTTPRequest::copyInto(NimbHTTPRequest& o) const
{
    std::lock_guard lock(m_cancelledLock);
    o.m_delegate = m_delegate;
    o.m_requestMethod = m_requestMethod;
    o.m_postBody = m_postBody;
    o.m_hasPostBody = m_hasPostBody;
    o.m_shouldStreamPostDataFromDisk = m_shouldStreamPostDataFromDisk;
    o.m_postBodyFilePath = m_postBodyFilePath;
    o.m_requestHeaders = m_requestHeaders;
    o.m_requestCookies = m_requestCookies;
    o.m_useCookiePersistence = m_useCookiePersistence;
    o.m_useKeychainPersistence = m_useKeychainPersistence;
    o.m_useSessionPersistence = m_useSessionPersistence;
    o.m_allowCompressedResponse = m_allowCompressedResponse;
    o.m_downloadDestinationPath = m_downloadDestinationPath;
    o.m_temporaryFileDownloadPath = m_temporaryFileDownloadPath;
    o.m_username = m_username;
    o.m_password = m_password;
    o.m_domain = m_domain;
    o.m_proxyUsername = m_proxyUsername;
    o.m_proxyPassword = m_proxyPassword;
    o.m_proxyDomain = m_proxyDomain;
    o.m_proxyHost = m_proxyHost;
    o.m_proxyPort = m_proxyPort;
    o.m_proxyType = m_proxyType;
    o.m_uploadProgressDelegate = m_uploadProgressDelegate;
    o.m_downloadProgressDelegate = m_downloadProgressDelegate;
    o.m_shouldPresentAuthenticationDialog = m_shouldPresentAuthenticationDialog;
    o.m_shouldPresentProxyAuthenticationDialog = m_shouldPresentProxyAuthenticationDialog;
    o.m_postLength = m_postLength.load();
    o.m_haveBuiltPostBody = m_haveBuiltPostBody;
    o.m_didStartSelector = m_didStartSelector;
    o.m_didFinishSelector = m_didFinishSelector;
    o.m_didFailSelector = m_didFailSelector;
    o.m_timeOutSeconds = m_timeOutSeconds.load();
    o.m_shouldResetDownloadProgress = m_shouldResetDownloadProgress;
    o.m_shouldResetUploadProgress = m_shouldResetUploadProgress;
    o.m_showAccurateProgress = m_showAccurateProgress;
    o.m_defaultResponseEncoding = m_defaultResponseEncoding;
    o.m_allowResumeForFileDownloads = m_allowResumeForFileDownloads;
    o.m_userInfo = m_userInfo;
    o.m_tag = m_tag;
    o.m_useHTTPVersionOne = m_useHTTPVersionOne;
    o.m_shouldRedirect = m_shouldRedirect;
    o.m_validatesSecureCertificate = m_validatesSecureCertificate;
    o.m_clientCertificateIdentity = m_clientCertificateIdentity;
    o.m_clientCertificateKey = m_clientCertificateKey;
    o.m_clientCertificates = m_clientCertificates;
    o.m_PACurl = m_PACurl;
    o.m_shouldPresentCredentialsBeforeChallenge = m_shouldPresentCredentialsBeforeChallenge;
    o.m_numberOfTimesToRetryOnTimeout = m_numberOfTimesToRetryOnTimeout;
    o.m_shouldUseRFC2616RedirectBehaviour = m_shouldUseRFC2616RedirectBehaviour;
    o.m_shouldAttemptPersistentConnection = m_shouldAttemptPersistentConnection;
    o.m_persistentConnectionTimeoutSeconds = m_persistentConnectionTimeoutSeconds;
    o.m_authenticationScheme = m_authenticationScheme;
}

// ---------------------------------------------------------------- temporary files

bool NimbHTTPRequest::removeFileAtPath(const QString& path, NimbError* error)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (file.remove())
        return true;
    if (error) {
        *error = NimbError::make(NimbFileManagementError, QStringLiteral("Failed to delete file at path '%1'").arg(path));
        error->setUnderlyingError(NimbError(QStringLiteral("QFileDevice"), int(file.error()), file.errorString()));
    }
    return false;
}

// Removes the file named by one path field and clears the field; a failed
// removal fails the request.
static bool removeTemporaryFile(QString& field,
                                const std::function<void(const NimbError&)>& fail)
{
    if (field.isEmpty())
        return true;
    NimbError error;
    const bool removed = NimbHTTPRequest::removeFileAtPath(field, &error);
    if (!removed)
        fail(error);
    field.clear();
    return removed;
}

bool NimbHTTPRequest::removeTemporaryDownloadFile()
{
    return removeTemporaryFile(m_temporaryFileDownloadPath, [this](const NimbError& e) { failWithError(e); });
}

bool NimbHTTPRequest::removeTemporaryUncompressedDownloadFile()
{
    return removeTemporaryFile(m_temporaryUncompressedDataDownloadPath,
                               [this](const NimbError& e) { failWithError(e); });
}

bool NimbHTTPRequest::removeTemporaryUploadFile()
{
    return removeTemporaryFile(m_postBodyFilePath, [this](const NimbError& e) { failWithError(e); });
}

bool NimbHTTPRequest::removeTemporaryCompressedUploadFile()
{
    return removeTemporaryFile(m_compressedPostBodyFilePath, [this](const NimbError& e) { failWithError(e); });
}

// ---------------------------------------------------------------- finishing without the network

void NimbHTTPRequest::removeSelfFromQueueAsFinished()
{
    auto main = m_mainRequest.lock();
    NimbHTTPRequest& target = main ? *main : *this;
    target.m_complete = true;
    target.m_downloadComplete = true;
    if (target.m_redirectCount == 0)
        target.m_originalURL = target.url();
    target.updateProgressIndicators();
    target.requestFinished();
    target.markAsFinished();
    if (main)
        markAsFinished();
}
