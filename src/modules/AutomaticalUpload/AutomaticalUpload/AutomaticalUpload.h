#pragma once
// Finds the user's photo-library videos that were never taken for upload and
// either uploads them one at a time on its own (the automatic upload, under
// a server switch and two user settings) or hands them as a list to the
// batch-upload page ("loadLibaryVideoBatchUpload", the records under
// userInfo "object"). One automatic upload in progress survives a relaunch
// as the automatic-upload record with its stored position.
//
// A video qualifies when its size is at most 2^31 bytes, its address is not
// in "hadAutoUploadMediaList" and its whole seconds are more than 5.
//
// Main thread; the library is read on a background worker and its findings
// come back to the main thread as values.
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PhotoLibrary.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

inline constexpr const char* kNotificationLoadLibaryVideoBatchUpload = "loadLibaryVideoBatchUpload";

class AutomaticalUpload : public PostMediaOperationDelegate {
public:
    using Ptr = std::shared_ptr<AutomaticalUpload>;

    // The shared instance, created (with its observers) on first use.
    static Ptr shareAutomaticalUpload();
    // Removes the observers and lets the instance go.
    static void releaseAutomaticalUpload();
    ~AutomaticalUpload() override;
    AutomaticalUpload(const AutomaticalUpload&) = delete;
    AutomaticalUpload& operator=(const AutomaticalUpload&) = delete;

    // Stores the passport and answers the automatic-upload rule.
    bool canAutomaticalUploadVideoWithPassport(const QString& passport);
    void acceptNotificationForAutoUpload();
    void startAutomaticalUploadVideoWithPassport(const QString& passport);
    void endAutomaticalUploadVideo();
    void loadLibaryVideoAutoUpload();
    void loadLibaryVideoBatchUpload();
    // A record for a qualifying video; none without a representation or for
    // less than 1 second.
    PostMediaItemPtr getPostMediaItemForAssetRepresentation(const std::optional<platform::media::PhotoLibraryAsset>& rep,
                                                            int duration, const QImage& image);
    QString getDefaultVideoName();

    bool isUploading() const { return m_isUploading; }
    QString passport() const { return m_passport; }
    PostMediaItemPtr item() const { return m_item; }
    const QList<platform::media::PhotoLibraryAsset>& uploadRepList() const { return m_uploadRepList; }
    std::optional<platform::media::PhotoLibraryAsset> representationForURL(const QString& url) const;
    // Whether a library scan runs now (tests wait for its end).
    bool isScanning() const { return m_scans > 0; }

private:
    AutomaticalUpload();
    void addNotifications();
    bool ruleHolds() const;
    void postMediaFinishNotification(const platform::Notification& note);
    void postMediaFailedNotification(const platform::Notification& note);
    // A qualifying video found by a scan, with what the record needs.
    struct Found {
        platform::media::PhotoLibraryAsset asset;
        int seconds = 0;
        QImage thumbnail;
    };
    struct ScanResult {
        bool accessDenied = false;
        QList<Found> found;
    };
    // Reads the library on a background worker; `firstOnly` stops at the
    // first qualifying video.
    static ScanResult scanLibrary(const QStringList& taken, bool firstOnly);
    // Scans on a background worker; `then` gets the findings on the main thread.
    void scanInBackground(bool firstOnly, void (AutomaticalUpload::*then)(const ScanResult&));
    void takeForAutomaticUpload(const ScanResult& result);
    void offerForBatchUpload(const ScanResult& result);

    QString m_passport;
    PostMediaItemPtr m_item;
    bool m_isUploading = false;
    QList<platform::media::PhotoLibraryAsset> m_uploadRepList;
    int m_nameCounter = 0;
    int m_scans = 0;
    std::vector<platform::ObserverToken> m_observers;
};
