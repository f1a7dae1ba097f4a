#pragma once
// The player's play-position store ("PlayedVideo.plist" in the documents
// folder): where playback of each video stopped, per album, so the player
// resumes an album with the episode watched last and each video where it
// stopped. Shared by whoever uses the device, not per account. Also the
// paths and helpers of the history list files that go with it.
//
// The shared instance holds no state: releasing it (memory pressure,
// termination) loses nothing. The file itself is guarded by the store's lock
// (modules/UserCenter PlayedVideoStore), which the user centre's writers take too.
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class RecordPlayHistoryUtility : public m9::PlainSingleton<RecordPlayHistoryUtility> {
    friend class m9::PlainSingleton<RecordPlayHistoryUtility>;

public:
    // Stores one position: nothing for an album id below 1; an order below 1
    // is stored as 1. The album's records keep one per video, newest first.
    void saveLocalHistoryByAid(int aid, int playOrder, float seconds, int quality, bool ended, int vid);
    // The album's records newest first, without the date; none when there is
    // nothing to resume.
    std::optional<QVariantList> getLocalHistoryByAid(int aid) const;

    static QString GetDocumentPath();
    static QString GetUserPlayedVideoPlist();
    // The logged-out history list.
    static QString GetUserPlayHistoryPlist();
    // The account's folder (created when missing), the documents folder for
    // no passport, a null text for a passport that names no folder there.
    static QString getUserMainDirectory(const QString& passport);
    static QString GetUserPlayHistoryPlistWithPassport(const QString& passport);
    // The position of the entry of the record's album ("video aid"), or -1.
    static int findPlayInfoInHistory(const QVariantList& history, const QVariantMap& record);
    // Deletes the current account's history list (the logged-out list
    // without an account); whether it was deleted.
    bool clear();
    // Per "video playId" of the same list: its non-empty "picUrl",
    // "videoTitle" and "title" (entries with none are left out).
    QVariantMap getDiffInfoBetweenLocalAndServer() const;
    // The definition of a service history record: 4 fluent for "version" 0
    // or none, 1 super for 21, else 2 high.
    static int getVideoQualityFromServer(const QVariantMap& record);
    // Fills the view-page details of the older record form ("vurlList",
    // "videoType", the flags, "videoTitle" and "title") by category.
    static void saveVideoTitleAndVURLWithCid(int cid, int aid, int vid, int nextVid, const QString& videoTitle,
                                             const QString& albumTitle, int playOrder, QVariantMap& saved);

private:
    RecordPlayHistoryUtility() = default;
    ~RecordPlayHistoryUtility() = default;
    static QString currentPassport();
};
