// Reports to the delegate, the blocks and the owning queue (in that order,
// on the main thread, each listener looked up only when the report runs),
// and the progress arithmetic of both directions.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "platform/foundation/MainThread.h"

// This test decides both whether a report is worth posting and whether blocks must be handed to
// the main thread, so a member added to Blocks has to be listed here too. Left out, it would get
// no reports when it is the sole listener.
bool NimbHTTPRequest::anyBlock(const Blocks& b)
{
    return b.started || b.completion || b.failure || b.authenticationNeeded || b.proxyAuthenticationNeeded
        || b.redirected || b.headersReceived || b.bytesReceived || b.bytesSent || b.downloadSizeIncremented
        || b.uploadSizeIncremented || b.dataReceived;
}

bool NimbHTTPRequest::anyoneListens() const
{
    // The block setters write m_blocks under this same lock, so the test can't meet a
    // half-assigned block.
    std::lock_guard lock(m_cancelledLock);
    if (anyBlock(m_blocks))
        return true;
    return m_delegate.get() || m_queue.get() || m_uploadProgressDelegate.get() || m_downloadProgressDelegate.get();
}

void NimbHTTPRequest::performOnMainThread(std::function<void()> fn)
{
    // Every report reaches only the delegate, the blocks, the queue and the
    // progress delegates: with none of them there is nobody to wake.
    if (!anyoneListens())
        return;
    // On the main thread the report runs before this call returns. From any other thread it is
    // posted, so the caller goes on at once and must not count on the listeners having been told.
    if (platform::mainthread::isMain()) {
        fn();
        return;
    }
    // The function holds the request alive until it has run.
    platform::mainthread::async(std::move(fn));
}

void NimbHTTPRequest::performWhereTheEndIsReported(std::function<void()> fn)
{
    // A PAC file request reports its end directly on the calling thread, without the listener test
    // and without waiting for the main thread.
    if (m_settings.local.isPACFileRequest)
        fn();
    else
        performOnMainThread(std::move(fn));
}

bool NimbHTTPRequest::delegateAnswers(NimbDelegateOperation op) const
{
    auto* d = m_delegate.get();
    return d && d->answers(op);
}

// The call is made only if there is a delegate and it answers for op. Callers can therefore use a
// selector from the settings inside the call without testing it themselves.
void NimbHTTPRequest::callDelegate(NimbDelegateOperation op, const std::function<void(NimbHTTPRequestDelegate&)>& call)
{
    NimbHTTPRequestDelegate* d = delegate();
    if (d && d->answers(op))
        call(*d);
}

// A report goes nowhere when the request has failed, or when this is the
// HEAD companion of another request. That is decided on the request thread
// when the event happens, not when the report reaches the main thread: a
// request that fails quickly still reports that it had started. Each report
// carries the values it reports (headers, the new address); only the
// listeners are looked up when it runs.
static bool skipsReports(const NimbHTTPRequest& r)
{
    return r.error().isValid() || r.mainRequest();
}

void NimbHTTPRequest::requestStarted()
{
    // Both tests read the request's state now, on the calling thread; reportStarted does not
    // repeat them.
    if (skipsReports(*this) || !reportsStartAndHeaders())
        return;
    performOnMainThread([self = shared_from_this()] { self->reportStarted(); });
}

void NimbHTTPRequest::reportStarted()
{
    callDelegate(NimbDelegateOperation::Started, [&](auto& d) { (d.*m_settings.handling.didStartSelector)(*this); });
    if (auto b = block(&Blocks::started))
        b();
    if (auto* q = queue())
        q->requestStarted(*this);
}

void NimbHTTPRequest::requestReceivedResponseHeaders(const NimbHeaders& headers)
{
    if (skipsReports(*this) || !reportsStartAndHeaders())
        return;
    // The headers are captured by value, because the caller's reference may be gone by the time a
    // posted report runs.
    performOnMainThread([self = shared_from_this(), headers] { self->reportResponseHeaders(headers); });
}

void NimbHTTPRequest::reportResponseHeaders(const NimbHeaders& headers)
{
    callDelegate(NimbDelegateOperation::ReceivedResponseHeaders,
                 [&](auto& d) { (d.*m_settings.local.didReceiveResponseHeadersSelector)(*this, headers); });
    if (auto b = block(&Blocks::headersReceived))
        b(headers);
    if (auto* q = queue())
        q->requestDidReceiveResponseHeaders(*this, headers);
}

void NimbHTTPRequest::requestRedirected()
{
    // Unlike the start and the headers, a redirect does not depend on reportsStartAndHeaders().
    if (skipsReports(*this))
        return;
    // Raised once the request's address is the new one, and delivered where
    // its end will be: a listener that reads the address when the request
    // ends has seen the redirect, however busy the main thread is.
    performWhereTheEndIsReported([self = shared_from_this()] { self->reportRedirected(); });
}

void NimbHTTPRequest::reportRedirected()
{
    callDelegate(NimbDelegateOperation::Redirected, [&](auto& d) { d.requestRedirected(*this); });
    if (auto b = block(&Blocks::redirected))
        b();
}

void NimbHTTPRequest::requestWillRedirectToURL(const QUrl& url)
{
    if (skipsReports(*this))
        return;
    performOnMainThread([self = shared_from_this(), url] { self->reportWillRedirectToURL(url); });
}

void NimbHTTPRequest::reportWillRedirectToURL(const QUrl& url)
{
    callDelegate(NimbDelegateOperation::WillRedirect,
                 [&](auto& d) { (d.*m_settings.local.willRedirectSelector)(*this, url); });
    // The queue must say that it answers this report before it is called. There is no block for
    // it, whereas a redirect that has taken place goes to the delegate and a block but not to the
    // queue.
    if (auto* q = queue(); q && q->answersWillRedirect())
        q->requestWillRedirectToURL(*this, url);
}

void NimbHTTPRequest::requestFinished()
{
    // A request with a valid error stops here, so a failure is not followed by a report of
    // success.
    if (skipsReports(*this))
        return;
    performWhereTheEndIsReported([self = shared_from_this()] { self->reportFinished(); });
}

void NimbHTTPRequest::reportFinished()
{
    callDelegate(NimbDelegateOperation::Finished, [&](auto& d) { (d.*m_settings.handling.didFinishSelector)(*this); });
    if (auto b = block(&Blocks::completion))
        b();
    if (auto* q = queue())
        q->requestFinished(*this);
}

// Nothing is tested or posted here: skipsReports would suppress this very report, as the error is
// already set on a failed request. It runs on whichever thread calls it, so the caller has to
// choose the right one.
void NimbHTTPRequest::reportFailure()
{
    callDelegate(NimbDelegateOperation::Failed, [&](auto& d) { (d.*m_settings.handling.didFailSelector)(*this); });
    if (auto b = block(&Blocks::failure))
        b();
    if (auto* q = queue())
        q->requestFailed(*this);
}

// Data is handed over directly on the calling thread, and the queue is not told. The bytes are
// passed by reference, so a listener that needs them after the call must keep its own copy.
void NimbHTTPRequest::passOnReceivedData(const QByteArray& data)
{
    callDelegate(NimbDelegateOperation::ReceivedData,
                 [&](auto& d) { (d.*m_settings.local.didReceiveDataSelector)(*this, data); });
    if (auto b = block(&Blocks::dataReceived))
        b(data);
}

// ---------------------------------------------------------------- blocks

void NimbHTTPRequest::setStartedBlock(Block b)
{
    // All the block setters take this lock, which anyoneListens and releaseBlocksOnMainThread also
    // hold while they touch m_blocks.
    std::lock_guard lock(m_cancelledLock);
    m_blocks.started = std::move(b);
}
void NimbHTTPRequest::setHeadersReceivedBlock(HeadersBlock b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.headersReceived = std::move(b);
}
void NimbHTTPRequest::setCompletionBlock(Block b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.completion = std::move(b);
}
void NimbHTTPRequest::setFailedBlock(Block b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.failure = std::move(b);
}
void NimbHTTPRequest::setBytesReceivedBlock(ProgressBlock b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.bytesReceived = std::move(b);
}
void NimbHTTPRequest::setBytesSentBlock(ProgressBlock b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.bytesSent = std::move(b);
}
void NimbHTTPRequest::setDownloadSizeIncrementedBlock(SizeBlock b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.downloadSizeIncremented = std::move(b);
}
void NimbHTTPRequest::setUploadSizeIncrementedBlock(SizeBlock b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.uploadSizeIncremented = std::move(b);
}
void NimbHTTPRequest::setDataReceivedBlock(DataBlock b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.dataReceived = std::move(b);
}
void NimbHTTPRequest::setAuthenticationNeededBlock(Block b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.authenticationNeeded = std::move(b);
}
void NimbHTTPRequest::setProxyAuthenticationNeededBlock(Block b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.proxyAuthenticationNeeded = std::move(b);
}
void NimbHTTPRequest::setRequestRedirectedBlock(Block b)
{
    std::lock_guard lock(m_cancelledLock);
    m_blocks.redirected = std::move(b);
}

// The blocks are moved out under the lock and handed on after it is released, so whatever their
// destruction triggers does not run with the lock held.
void NimbHTTPRequest::releaseBlocksOnMainThread()
{
    Blocks blocks;
    {
        std::lock_guard lock(m_cancelledLock);
        blocks = std::move(m_blocks);
        // A moved-from callable may still test as set, so the member is assigned afresh to make
        // sure that anyBlock sees none.
        m_blocks = Blocks();
    }
    handBlocksToMainThread(std::move(blocks));
}

void NimbHTTPRequest::handBlocksToMainThread(Blocks blocks)
{
    // The posted function is empty on purpose: it only carries the blocks, so that what they
    // captured is let go there and not on the request thread. The shared pointer keeps copies of
    // the function from copying the blocks. On the main thread nothing is posted, and they are
    // destroyed with the parameter.
    if (anyBlock(blocks) && !platform::mainthread::isMain())
        platform::mainthread::async([held = std::make_shared<Blocks>(std::move(blocks))] {});
}

// ---------------------------------------------------------------- progress

void NimbHTTPRequest::updateProgressIndicator(NimbProgressDelegate* indicator, quint64 progress, quint64 total)
{
    if (!indicator)
        return;
    // The division is done in double, since integer division would give 0 until the end: 256 of
    // 1024 gives 0.25.
    const float fraction = float(double(progress) / double(total));
    // On the main thread setProgress runs with this lock held, so an indicator must not wait there
    // for another thread that needs it.
    std::lock_guard lock(progressLock());
    NimbGuardedPtr<NimbProgressDelegate> guarded(indicator);
    auto deliver = [guarded, fraction] {
        // The pointer is looked up again on delivery, and if it has become null the update is
        // dropped.
        if (auto* target = guarded.get())
            target->setProgress(fraction);
    };
    if (platform::mainthread::isMain())
        deliver();
    else
        platform::mainthread::async(deliver);
}

void NimbHTTPRequest::updateProgressIndicators()
{
    // A companion of another request reports no progress, so the main request's figures are not
    // counted twice.
    if (m_mainRequest.lock())
        return;
    // Accurate progress is reported on every call; otherwise there is one report, once the request
    // is complete. The flag is read before both calls, so the upload setting it does not hold back
    // the download in the same pass.
    if (m_settings.handling.showAccurateProgress || (m_complete && !m_updatedProgress)) {
        updateUploadProgress();
        updateDownloadProgress();
    }
}

void NimbHTTPRequest::updateDownloadProgress()
{
    // A content length of 0 gives no total to measure against, so such a download is reported only
    // on completion.
    if (!m_haveResponseHeaders || m_needsRedirect || (m_contentLength == 0 && !m_complete))
        return;
    // Bytes kept from an earlier partial download count in both figures. With 1000 kept, 500 read
    // and a content length of 4000, soFar is 1500 and total 5000, which shows as 0.3.
    const quint64 soFar = m_totalBytesRead + m_partialDownloadSize;
    qint64 amount;
    if (m_settings.handling.showAccurateProgress && m_contentLength != 0) {
        // The listeners get the change since the last report, not the running count: 1500 after
        // 1200 gives 300. It is signed, so a count that has gone back yields a negative amount.
        amount = qint64(soFar) - qint64(m_lastBytesRead.load());
        if (amount == 0)
            return;
    } else {
        // Here the amount is a single unit and not a number of bytes; the indicator's fraction
        // still comes from the byte counts.
        amount = 1;
        m_updatedProgress = true;
    }
    const quint64 total = m_contentLength + m_partialDownloadSize;
    // The figures are captured by value because the counters may move on before the report runs.
    performOnMainThread([self = shared_from_this(), amount, soFar, total] {
        if (auto* q = self->queue())
            q->requestDidReceiveBytes(*self, amount);
        if (auto* p = self->downloadProgressDelegate())
            p->requestDidReceiveBytes(*self, amount);
        updateProgressIndicator(self->downloadProgressDelegate(), soFar, total);
        if (auto b = self->block(&Blocks::bytesReceived))
            b(amount, qint64(total));
    });
    m_lastBytesRead = soFar;
}

void NimbHTTPRequest::updateUploadProgress()
{
    if (isCancelled() || m_totalBytesSent == 0)
        return;
    if (m_uploadBufferSize == 0 && m_totalBytesSent != m_postLength) {
        // The transport's first count is its buffer, not bytes on the wire.
        m_uploadBufferSize = m_totalBytesSent;
        // The buffered bytes are taken off the expected size. For a body of 100000 and a first
        // count of 30000 the listeners are told -30000, and 70000 remain to be measured.
        incrementUploadSizeBy(-qint64(m_uploadBufferSize));
    }
    qint64 amount = 0;
    if (m_settings.handling.showAccurateProgress) {
        // In accurate mode the first, buffer-only count leaves the amount at 0 and is not
        // reported. A body sent whole in its first count is reported at once. This method only
        // reads m_lastBytesSent.
        if (m_totalBytesSent == m_postLength || m_lastBytesSent > 0)
            amount = qint64(m_totalBytesSent.load()) - qint64(m_lastBytesSent.load());
    } else {
        amount = 1;
        m_updatedProgress = true;
    }
    if (amount == 0)
        return;
    // Continuing that example, a count of 65000 gives sent 35000 of total 70000, or 0.5. The
    // subtractions are unsigned, so the count must not fall below the recorded buffer size.
    const quint64 sent = m_totalBytesSent - m_uploadBufferSize;
    const quint64 total = m_postLength - m_uploadBufferSize;
    const qint64 postLength = qint64(m_postLength.load());
    performOnMainThread([self = shared_from_this(), amount, sent, total, postLength] {
        if (auto* q = self->queue())
            q->requestDidSendBytes(*self, amount);
        if (auto* p = self->uploadProgressDelegate())
            p->requestDidSendBytes(*self, amount);
        updateProgressIndicator(self->uploadProgressDelegate(), sent, total);
        // The block receives the full body length, while the indicator above is measured without
        // the buffer.
        if (auto b = self->block(&Blocks::bytesSent))
            b(amount, postLength);
    });
}

void NimbHTTPRequest::incrementDownloadSizeBy(qint64 length)
{
    reportSizeChange(false, length);
}

void NimbHTTPRequest::incrementUploadSizeBy(qint64 length)
{
    reportSizeChange(true, length);
}

void NimbHTTPRequest::reportSizeChange(bool upload, qint64 length)
{
    // Size changes go to the queue first, then the progress delegate, then the block. The length
    // may be negative, which takes back size announced earlier.
    performOnMainThread([self = shared_from_this(), upload, length] {
        NimbProgressDelegate* listener = upload ? self->uploadProgressDelegate() : self->downloadProgressDelegate();
        auto* q = self->queue();
        if (upload) {
            if (q)
                q->requestIncrementUploadSizeBy(*self, length);
            if (listener)
                listener->requestIncrementUploadSizeBy(*self, length);
        } else {
            if (q)
                q->requestIncrementDownloadSizeBy(*self, length);
            if (listener)
                listener->requestIncrementDownloadSizeBy(*self, length);
        }
        if (auto b = upload ? self->block(&Blocks::uploadSizeIncremented) : self->block(&Blocks::downloadSizeIncremented))
            b(length);
    });
}

// Takes back the upload progress by reporting the sent count as a negative amount: after 65000
// bytes the listeners get -65000 and the indicator returns to 0. The counters themselves are left
// as they are.
void NimbHTTPRequest::removeUploadProgressSoFar()
{
    // Read before the report is posted, so the caller may reset the counters straight afterwards.
    const qint64 amount = -qint64(m_totalBytesSent.load());
    const qint64 postLength = qint64(m_postLength.load());
    performOnMainThread([self = shared_from_this(), amount, postLength] {
        if (auto* q = self->queue())
            q->requestDidSendBytes(*self, amount);
        if (auto* p = self->uploadProgressDelegate())
            p->requestDidSendBytes(*self, amount);
        updateProgressIndicator(self->uploadProgressDelegate(), 0, quint64(postLength));
        if (auto b = self->block(&Blocks::bytesSent))
            b(amount, postLength);
    });
}
