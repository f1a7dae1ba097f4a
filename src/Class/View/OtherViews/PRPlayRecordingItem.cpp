/*
 * Turns a history record into the album key used elsewhere, and orders record lists by when they
 * were watched.
 */
#include "Class/View/OtherViews/PRPlayRecordingItem.h"

#include <algorithm>

VideoAlbumPtr PRPlayRecordingItem::videoAlbumWithPlayRecordingItem(const PRPlayRecordingItem& item)
{
    const PlayHistoryRecord& record = item.historyItem();
    return VideoAlbum::videoAlbumWithAid(record.categoryID, record.videoID, record.videoType);
}

void PRPlayRecordingItem::sortByViewTime(QList<PRPlayRecordingItemPtr>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const PRPlayRecordingItemPtr& a, const PRPlayRecordingItemPtr& b) {
        // A null item, a missing time and an invalid time count alike as untimed.
        const bool aTimed = a && a->viewTime() && a->viewTime()->isValid();
        const bool bTimed = b && b->viewTime() && b->viewTime()->isValid();
        if (aTimed != bTimed)
            return aTimed;
        // Two untimed items compare false both ways, so the stable sort keeps their order.
        return aTimed && *a->viewTime() > *b->viewTime();
    });
}
