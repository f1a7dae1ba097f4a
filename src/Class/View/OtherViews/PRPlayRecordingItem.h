#pragma once
// One play-history record as the pages read it: the record's fields, the
// continue-watching rule (watched to the end past 98 %), the album it
// stands for and the order of a history list (the most recent first).
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The fields of a play-history record that the pages read.
struct PlayHistoryRecord {
    int videoType = 0;  // the category id
    int categoryID = 0; // the album id
    int videoID = 0;
    QString videoTitle;
    std::optional<QDateTime> viewTime; // when it was last watched; none when unknown
    double watchedSeconds = 0;
    double lengthSeconds = 0;
};

class PRPlayRecordingItem;
using PRPlayRecordingItemPtr = std::shared_ptr<PRPlayRecordingItem>;

class PRPlayRecordingItem {
public:
    explicit PRPlayRecordingItem(const PlayHistoryRecord& historyItem) : m_historyItem(historyItem) {}
    static PRPlayRecordingItemPtr initWithHistoryItem(const PlayHistoryRecord& historyItem)
    {
        return std::make_shared<PRPlayRecordingItem>(historyItem);
    }

    const PlayHistoryRecord& historyItem() const { return m_historyItem; }
    int categoryID() const { return m_historyItem.categoryID; }
    int videoID() const { return m_historyItem.videoID; }
    QString videoTitle() const { return m_historyItem.videoTitle; }
    std::optional<QDateTime> viewTime() const { return m_historyItem.viewTime; }
    // Watched past 98 % of a known length.
    bool isVideoPlayEnd() const
    {
        return m_historyItem.watchedSeconds > 0 && m_historyItem.lengthSeconds > 0
            && m_historyItem.watchedSeconds / m_historyItem.lengthSeconds > 0.98;
    }

    // The album the record stands for: cid = its category, sid = its album, vid = its video.
    static VideoAlbumPtr videoAlbumWithPlayRecordingItem(const PRPlayRecordingItem& item);

    // The most recent first. The order is stable, and records without a view
    // time go after every record with one (in their original order), so the
    // order is a strict weak one whatever the list holds.
    static void sortByViewTime(QList<PRPlayRecordingItemPtr>& items);

private:
    PlayHistoryRecord m_historyItem;
};
