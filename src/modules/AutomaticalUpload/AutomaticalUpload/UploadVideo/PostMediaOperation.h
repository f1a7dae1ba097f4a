#pragma once
// The upload engine: one shared instance that sends one upload at a time to
// the upload service in three steps (a form that registers the video and
// yields its id and part address, the media in numbered parts of 102400
// bytes, and an end request), keeps the upload position in the records of
// PostFileManager so that an interrupted upload resumes at the next part,
// and reports each step through named notifications. It also carries the
// requests that list, edit and delete uploaded videos and fetch the upload
// categories (PostMediaOperation+Manage.cpp).
//
// Notifications (main thread; the value under userInfo "object"):
//   "kNotificationPostMediaFormRequestFinish"  the record (PostMediaItemPtr)
//   "kNotificationPostMediaFormRequestFailed"  the service's message
//   "kNotificationPostMediaIndexRequestFinish" the position (UploadPosition), "vid"
//   "kNotificationPostMediaEndRequestFinish"   "0" automatic, "1" manual
//   "kNotificationPostMediaEndRequestFailed"   the failure code (int)
// Failure codes: 2 no passport, 9 neither title nor category, 10 an answer
// that is no success, 11 a request that failed other than by cancelling.
//
// A part may reach the service more than once: a failure resumes at the
// part before the failed one, a position held in memory is lost in a crash,
// and a part cut (by a resume's bound, or by a turn to mobile data) may have
// gone out whole and been stored. That is harmless: the service keeps one
// copy of each part by its number, whatever order the copies come in, and
// every copy of a part carries the same bytes of the same file.
//
// Main thread. A part of a media file reads its bytes on the request thread
// as it is sent; parts of a library video are read on a background worker
// and handed back to the main thread as values. Every request the engine sends is held by it and
// cancelled without a report when the engine ends, so no late answer reaches
// an ended engine. The user's passport is never logged.
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaItem.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <QList>
#include <QSet>
#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class NimbHTTPRequest;
class NimbFormDataRequest;
class PostMediaPartBytes;

inline constexpr const char* kNotificationPostMediaFormRequestFinish = "kNotificationPostMediaFormRequestFinish";
inline constexpr const char* kNotificationPostMediaFormRequestFailed = "kNotificationPostMediaFormRequestFailed";
inline constexpr const char* kNotificationPostMediaIndexRequestFinish = "kNotificationPostMediaIndexRequestFinish";
inline constexpr const char* kNotificationPostMediaEndRequestFinish = "kNotificationPostMediaEndRequestFinish";
inline constexpr const char* kNotificationPostMediaEndRequestFailed = "kNotificationPostMediaEndRequestFailed";

enum PostMediaFailure {
    PostMediaFailureNoPassport = 2,
    PostMediaFailureNoTitle = 9,
    PostMediaFailureBadAnswer = 10,
    PostMediaFailureRequest = 11,
    // The service gave no answer (no connection, or its time ran out).
    PostMediaFailureNoAnswer = 12,
};

enum PostMediaType { PostMediaTypeAutomatic = 0, PostMediaTypeManual = 1 };

// Seconds a resumed upload waits at most for a part of its stopped run still
// on its way (a part may take 10 s a try, and 30 tries, on a dead link):
// then that part is cut and the upload goes on.
inline constexpr double kPostMediaResumeWaitBound = 5.0;

// Receiver of the management answers; every operation is optional (does
// nothing unless overridden). Not owned by the engine.
class PostMediaOperationDelegate : public platform::Guarded {
public:
    virtual void getRequestFinishWithPostMediaList(const QList<PostMediaItemPtr>& list) { Q_UNUSED(list); }
    virtual void getMediaListRequestFailed(int code) { Q_UNUSED(code); }
    virtual void changeMediaFinish(const QString& answer) { Q_UNUSED(answer); }
    virtual void deleteMediaRequestFinish(const PostMediaItemPtr& item) { Q_UNUSED(item); }
    virtual void deleteMediaRequestFailed(const PostMediaItemPtr& item) { Q_UNUSED(item); }
    virtual void getCategoryListRequestFinish(const QVariantList& categories) { Q_UNUSED(categories); }
};

class PostMediaOperation : public NimbNetworkQueueDelegate {
public:
    using Ptr = std::shared_ptr<PostMediaOperation>;

    // The shared engine; the first call creates it for the passport and
    // marks every listed upload stopped, later calls replace its passport.
    static Ptr sharedPostMediaOperationWithPassport(const QString& passport);
    // Cancels every request of the engine and lets it go.
    static void endPostMediaOperation();
    static bool hasSharedOperation();

    ~PostMediaOperation() override;
    PostMediaOperation(const PostMediaOperation&) = delete;
    PostMediaOperation& operator=(const PostMediaOperation&) = delete;

    // ------------------------------------------------------------ uploading
    void postMedioWithItem(const PostMediaItemPtr& item, int type);
    void postFormWithItem(const PostMediaItemPtr& item);
    void startPostMedia();
    void cancelCurrentRequest();
    void postMediaDataStreamming(const UploadPosition& position);
    void addRequestForPostQueueWithVideoData(const QByteArray& data, int partNo);
    // A part of a media file, whose bytes the request reads when it is sent.
    void addRequestForPostQueueWithFilePart(const QString& path, int partNo);
    void postMediaEnd();
    std::optional<UploadPosition> getPostMediaIndex() const;
    void savePostMediaIndex(const UploadPosition& position, const QString& vid);
    static bool isSucessWithResposeString(const QString& answer);
    // "wifi", or "<MCC>_<MNC>" of the SIM's operator on a cellular network.
    static QString getMobileNetworkCode();

    // ------------------------------------------------------------ management
    void getUserPostMediaList(int page, const QString& passport);
    void getUserPostMediaList(int page, int size, const QString& passport);
    // Cancels the list request under way, if any; nobody is told.
    void cancelListRequest();
    void changePostMeidaInfoWithPostMediaItem(const PostMediaItemPtr& item);
    void deleteMeidaWithPostMediaItem(const PostMediaItemPtr& item);
    void getCategoryList();
    QList<PostMediaItemPtr> becomeMediaArray(const QVariantList& entries);
    bool storeMediaList2File(const QList<PostMediaItemPtr>& list);
    QList<PostMediaItemPtr> restoreMediaListFromFile();
    // "using-media-data-cache.plist" in the user-info folder.
    static QString mediaListCachePath();

    // ------------------------------------------------------------ state
    QString passport() const { return m_passport; }
    int postMediaType() const { return m_postMediaType; }
    unsigned int totalCount() const { return m_totalCount; }
    PostMediaItemPtr postItem() const { return m_postItem; }
    PostMediaItemPtr formItem() const { return m_formItem; }
    PostMediaItemPtr deleteItem() const { return m_deleteItem; }
    void setDelegate(PostMediaOperationDelegate* delegate) { m_delegate = delegate; }
    PostMediaOperationDelegate* delegate() const { return m_delegate.get(); }
    // Only its presence counts: while set, part progress is announced.
    void setPostIndexDelegate(PostMediaOperationDelegate* delegate) { m_postIndexDelegate = delegate; }
    // The part queue's requests not yet ended.
    int queuedPartCount() const;

private:
    explicit PostMediaOperation(const QString& passport);

    // request callbacks
    void formRequestFinish(NimbHTTPRequest& request);
    void formRequestFailed(NimbHTTPRequest& request);
    void mediaDataIndexRequestFinish(NimbHTTPRequest& request);
    void mediaDataIndexRequestFailed(NimbHTTPRequest& request);
    void postMediaEndRequestFinish(NimbHTTPRequest& request);
    void postMediaEndRequestFailed(NimbHTTPRequest& request);
    void getUserPostMediaListRequestFinish(NimbHTTPRequest& request);
    void getUserPostMediaListRequestFailed(NimbHTTPRequest& request);
    void changeMediaInfoRequestFinish(NimbHTTPRequest& request);
    void changeMediaInfoRequestFailed(NimbHTTPRequest& request);
    void deleteMediaRequestFinish(NimbHTTPRequest& request);
    void deleteMediaRequestFailed(NimbHTTPRequest& request);
    void getCategoryListRequestFinish(NimbHTTPRequest& request);
    void getCategoryListRequestFailed(NimbHTTPRequest& request);
    void queueDidFinish(NimbNetworkQueue& queue);

    // notification senders
    void postMediaFormRequestFinish();
    void postMediaFormFailed(const QString& message);
    void postMediaIndexDataRequestFinish(const UploadPosition& position);
    void postMediaFailed(int code);
    void postMediaFinish(const QString& kind);

    // observers
    void logoutNotification();
    void reachabilityChanged();

    // Whether parts of postItem may be read now: it has a media file, or a
    // library address and (automatic uploads) the automatic upload may run.
    bool mayReadParts() const;
    // Queues the batch from a position: the parts of a media file at once
    // (each reads its bytes when it is sent), those of a library video once
    // a background worker has read them, unless another batch was asked for
    // meanwhile.
    void readBatchInBackground(const UploadPosition& position);
    // A part request for the upload (not yet queued; null without one),
    // counted among the pending parts; with a path, it reads its bytes from
    // that media file when it is sent.
    std::shared_ptr<NimbFormDataRequest> newPartRequest(int partNo, const QString& path);
    // Reads the batch after the queued ones once few enough parts are
    // queued, so that parts go out one after another without a pause
    // between batches; one read at a time.
    void readAheadIfDue();
    bool readingBatch() const { return m_readingGeneration != 0 && m_readingGeneration == m_batchGeneration; }
    // What a stop does to the part on its way.
    enum class PartOnItsWay {
        // Left to its answer: the next run starts once it is answered
        // (queueDidFinish), or after kPostMediaResumeWaitBound at most
        // (resumeWaitEnded); a success it answers is counted
        // (countAnsweredPart), so that the next run skips that part rather
        // than send its bytes again. A part cut by the bound goes again
        // (see the note on parts sent twice above).
        Finishes,
        // Cancelled at once: nothing more of the upload goes out (the
        // network turned to mobile data without the user's leave).
        IsCut,
    };
    // Stops the run of parts: the parts not sent yet never go and every
    // report of the run is dropped from now on (but a success it answers).
    void stopParts(PartOnItsWay onItsWay = PartOnItsWay::Finishes);
    // Queues the parts from that position on but those the service already
    // answered; ends the upload when none is left.
    void sendPartsFrom(UploadPosition position);
    // The resume waited for a stopped run's part as long as it may: that
    // part is cut and the parts asked for go.
    void resumeWaitEnded();
    void cancelResumeWait();
    // A part of a run given up since that the service stored: counted, so
    // that no later run of the upload sends it again.
    void countAnsweredPart(const NimbHTTPRequest& request);
    bool partAnswered(int partNo) const;
    // The position itself, or past the parts from it on that were answered.
    UploadPosition pastAnsweredParts(UploadPosition position) const;
    void cancelHeldRequests();
    // Forgets the held request that reported; answers whether it was cancelled.
    static bool releaseHeld(std::shared_ptr<NimbHTTPRequest>& held, const NimbHTTPRequest& request);
    void listFailed(int code);
    void sendManagementRequest(const std::shared_ptr<NimbHTTPRequest>& request);
    // The position after a part: stored at once when the last store is
    // kPostMediaPositionStoreInterval ago or more, otherwise held here and
    // stored with a later part or at the next stop or failure (an upload
    // that ends removes its record, and the held position with it).
    void storePartPosition(const UploadPosition& position, const QString& vid);
    // Stores a held position (under the upload kind it was held for).
    void storeHeldPosition();
    void writePosition(int kind, const UploadPosition& position, const QString& vid);

    QString m_passport;
    int m_postMediaType = PostMediaTypeManual;
    unsigned int m_totalCount = 0;
    PostMediaItemPtr m_postItem;
    PostMediaItemPtr m_formItem;
    PostMediaItemPtr m_deleteItem;
    NimbNetworkQueue::Ptr m_postQueue;
    std::shared_ptr<NimbHTTPRequest> m_getRequest;
    std::shared_ptr<NimbHTTPRequest> m_categoryRequest;
    // Held so that they can be cancelled when the engine ends.
    std::shared_ptr<NimbHTTPRequest> m_formRequest;
    std::shared_ptr<NimbHTTPRequest> m_endRequest;
    std::shared_ptr<NimbHTTPRequest> m_changeRequest;
    std::shared_ptr<NimbHTTPRequest> m_deleteRequest;
    platform::GuardedPtr<PostMediaOperationDelegate> m_delegate;
    platform::GuardedPtr<PostMediaOperationDelegate> m_postIndexDelegate;
    // Grows with every batch asked for; a batch read for an older one is dropped.
    quint64 m_batchGeneration = 0;
    // The generation of the batch being read, 0 when none is.
    quint64 m_readingGeneration = 0;
    // Where the batch after the queued ones starts, once they were read whole.
    std::optional<UploadPosition> m_readAheadFrom;
    // The parts asked for while parts of a stopped run were still on their
    // way: they start there once those are answered, if the upload is still
    // the one they were asked for.
    struct Resume {
        PostMediaItemPtr item;
        UploadPosition from;
    };
    std::optional<Resume> m_resumeFrom;
    // Ends the wait of m_resumeFrom (0: no wait).
    platform::TimerId m_resumeWaitEnd = 0;
    // The parts of the upload of that id that a run given up since sent and
    // the service stored.
    struct AnsweredParts {
        QString vid;
        QSet<int> partNos;
    };
    AnsweredParts m_answeredParts;
    // The bytes of the media file whose parts are queued, read on the
    // request thread (PostMediaPartBytes).
    std::shared_ptr<PostMediaPartBytes> m_partBytes;
    // The parts queued and not yet answered: the batch is done when none is
    // left (the queue itself forgets a request before its report is handled
    // here).
    QSet<int> m_pendingParts;
    // A part's position not stored yet (storePartPosition), and when (on the
    // scheduler's clock) a position was last stored.
    struct HeldPosition {
        int kind = PostMediaTypeManual;
        UploadPosition position;
        QString vid;
    };
    std::optional<HeldPosition> m_heldPosition;
    double m_positionStoredAt = -1.0e300;
    platform::ObserverToken m_logoutObserver;
    platform::ObserverToken m_reachabilityObserver;
};

Q_DECLARE_METATYPE(PostMediaItemPtr)
Q_DECLARE_METATYPE(UploadPosition)
