#pragma once
// "PlayedVideo.plist" in the documents folder: where playback of each video
// stopped, for whoever uses the device, so that the player resumes an album
// with the episode watched last and each video at its position. The keys are
// album ids in decimal; an album entry has one of two layouts:
//  - tablet (written by this client): [date, records newest first], at most
//    one record per "video playId";
//  - phone: {"Create_Date": date, "History_List": [records oldest first]},
//    written only on a device named as a phone. The tablet writers turn a
//    file holding phone entries into the tablet layout first; readers take
//    either and treat any other value as absent.
// At most 100 albums: adding one more removes the album stored longest ago.
//
// The player writes on the main thread and the history answers on the
// request engine's workers: every read-modify-write of the file runs under
// the store's one lock.
#include "modules/UserCenter/UserCenter/HistoryItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <optional>

class PlayedVideoStore : public m9::GuardedSingleton<PlayedVideoStore> {
    friend class m9::GuardedSingleton<PlayedVideoStore>;

public:
    static constexpr int kMaxAlbums = 100;
    static PlayedVideoStore& shared() { return sharedInstance(); }
    static QString path();

    // Stores one position in the tablet layout: nothing for an album id
    // below 1, an order below 1 stored as 1; the album's date becomes now,
    // the video's earlier record goes and the new one comes first.
    void savePosition(int aid, int playOrder, float seconds, int quality, bool ended, int vid);
    // The same with the item's title ("videoTitle") and its order as it is;
    // nothing for an album id of 0 or below.
    void saveItemWithTitle(int aid, const VideoContinuePlayItem& item);
    // Appends the position to the album's list in the phone layout.
    void savePhonePosition(int aid, const VideoContinuePlayItem& item);

    // A page of positions, stored as savePosition (the item's order, time,
    // definition, end and video id) or savePhonePosition would store them
    // one after another, with one read and one write of the file; the
    // tablet layout's in time linear in the page and the file.
    struct AlbumPosition {
        int aid = 0;
        VideoContinuePlayItem item;
    };
    void savePositions(const QList<AlbumPosition>& positions);
    void savePhonePositions(const QList<AlbumPosition>& positions);

    // The album's position records, newest first, without the date; none
    // when there is no file, no album or no record.
    std::optional<QVariantList> positionRecords(int aid) const;
    // The position of one video of the album (a video id of 0 finds none).
    std::optional<VideoContinuePlayItem> position(int aid, int vid) const;
    // The album's positions in stored order; none without the album, empty
    // for a tablet album that holds only its date.
    std::optional<QList<VideoContinuePlayItem>> positions(int aid) const;

    // The file's content in the tablet layout: phone entries become
    // [date, records in list order] with the tablet keys; tablet entries stay;
    // anything else is dropped.
    static QVariantMap convertPlayedVideosToPad(const QVariantMap& file);

private:
    PlayedVideoStore() = default;
    ~PlayedVideoStore() = default;
    QVariantMap readLocked() const;
    void writeLocked(const QVariantMap& file);
    void insertTabletRecord(QVariantMap& file, int aid, const QVariantMap& record, int vid);
    void insertPhoneRecord(QVariantMap& file, int aid, const VideoContinuePlayItem& item);

    mutable std::recursive_mutex m_lock;
};
