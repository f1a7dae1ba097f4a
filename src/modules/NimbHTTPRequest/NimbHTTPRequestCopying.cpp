// Copies of a request, removal of its temporary files, and finishing a
// request without any network traffic.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"

#include <QFileInfo>

// Builds an independent request from an existing one, deletes the files a request leaves on disk,
// and ends a request that has its answer without loading. Copying constructs a fresh object for
// the same URL and fills it through copyInto(). The four removal methods share one helper that
// works on a path field by reference, so deleting a file and forgetting its path happen together.
// Finishing marks the state complete before it reports, and acts on the main request when this one
// is its companion.
NimbHTTPRequest::Ptr NimbHTTPRequest::copy() const
{
    auto other = std::make_shared<NimbHTTPRequest>(url());
    copyInto(*other);
    return other;
}

// Only this request's lock is taken, so the target must not be in use on another thread yet;
// copy() meets this by passing an object it has just made.
void NimbHTTPRequest::copyInto(NimbHTTPRequest& o) const
{
    std::lock_guard lock(m_cancelledLock);
    // The settings of this request only (cache, body compression, the other
    // delegate operations...) keep the new request's initial values.
    o.m_settings.exchange = m_settings.exchange;
    o.m_settings.handling = m_settings.handling;
    o.m_delegate = m_delegate;
    o.m_uploadProgressDelegate = m_uploadProgressDelegate;
    o.m_downloadProgressDelegate = m_downloadProgressDelegate;
    o.m_requestMethod = m_requestMethod;
    o.m_postBody = m_postBody;
    o.m_hasPostBody = m_hasPostBody;
    o.m_shouldStreamPostDataFromDisk = m_shouldStreamPostDataFromDisk;
    o.m_postBodyFilePath = m_postBodyFilePath;
    o.m_postLength = m_postLength.load();
    o.m_haveBuiltPostBody = m_haveBuiltPostBody;
}

// ---------------------------------------------------------------- temporary files

bool NimbHTTPRequest::removeFileAtPath(const QString& path, NimbError* error)
{
    // A file that is already gone counts as removed, so calling this twice succeeds both times.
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
    // The failure is reported while the field still holds the path. The field is then cleared
    // either way, so a later call returns true instead of trying again.
    if (!removed)
        fail(error);
    field.clear();
    return removed;
}

bool NimbHTTPRequest::removeTemporaryDownloadFile()
{
    return removeTemporaryFile(m_settings.handling.temporaryFileDownloadPath,
                               [this](const NimbError& e) { failWithError(e); });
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
    // After a redirect url() is no longer the address first asked for, so it is recorded only
    // while the count is 0.
    if (target.m_redirectCount == 0)
        target.m_originalURL = target.url();
    target.updateProgressIndicators();
    target.requestFinished();
    target.markAsFinished();
    // Without a main request, target is this object and has already been marked.
    if (main)
        markAsFinished();
}
