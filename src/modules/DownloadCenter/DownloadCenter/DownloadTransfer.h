#pragma once
// The work of a running task's first two stages: the play information
// (which definition, which MP4 addresses, how large) and the transfer of
// the whole file or of the segments one after another into the download
// folder, resuming partial files with byte ranges. A complete segmented
// task goes on to the merge (DownloadMerge.h).
//
// Every request runs in the engine's queue and carries its task in its user
// data under "HTTPRequestDownloadTaskKey"; the answers come back here and
// go on through the manager's operations (handleError, finishOneDownloadTask,
// ...).
//
// Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"

#include <QString>

#include <memory>

class DownloadManager;
class DownloadMerge;

inline constexpr const char* HTTPRequestDownloadTaskKey = "HTTPRequestDownloadTaskKey";
// What the requests of the engine say they are.
inline constexpr const char* kDownloadTransferPlayInfoUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_6_8) AppleWebKit/534.30 (KHTML, like Gecko) "
    "Chrome/12.0.742.112 Safari/534.30";
inline constexpr const char* kDownloadTransferFileUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_6_8) AppleWebKit/534.30 (KHTML, like Gecko) "
    "Chrome/12.0.742.112 Safari/534.30 AppleCoreMedia/1.0.0.9B176";
// Received bytes between two measurements of the free space.
inline constexpr quint64 kDownloadTransferSpaceCheckBytes = 3145728;

class DownloadTransfer : public NimbHTTPRequestDelegate {
public:
    explicit DownloadTransfer(DownloadMerge& merge);
    ~DownloadTransfer() override;

    void downloadURLListForTask(DownloadManager& manager, const DownloadTaskPtr& task);
    void downloadFile(DownloadManager& manager, const DownloadTaskPtr& task);

    // The definition the play information settles on for the one asked,
    // given which MP4 definitions are available (bits 1, 2, 4); 0 when none.
    static int chooseDefinition(int asked, int available);

    // Answers of the requests (the request's kind is in its user data).
    void requestFinished(NimbHTTPRequest& request) override;
    void requestFailed(NimbHTTPRequest& request) override;

    // Progress of a file transfer.
    void requestIncrementDownloadSizeBy(NimbHTTPRequest& request, qint64 length);
    void requestDidReceiveBytes(NimbHTTPRequest& request, qint64 bytes);

private:
    void downloadTaskURLListDidFinished(NimbHTTPRequest& request);
    void downloadTaskURLListDidFailed(NimbHTTPRequest& request);
    void downloadFileDidFinished(NimbHTTPRequest& request);
    void downloadFileDidFailed(NimbHTTPRequest& request);
    static DownloadTaskPtr taskOf(NimbHTTPRequest& request, const char* operation);
    static void forgetRequest(const DownloadTaskPtr& task, NimbHTTPRequest& request);

    class Progress;
    DownloadMerge& m_merge;
    std::unique_ptr<Progress> m_progress;
    // Bytes received since the free space was last measured.
    quint64 m_updateReceivingSize = 0;
};
