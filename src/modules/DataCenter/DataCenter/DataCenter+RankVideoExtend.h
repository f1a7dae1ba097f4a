#pragma once
// The ranking lists of the rank page: the most viewed films, TV series and
// animations of all time, a day, a week or a month.
//
// The answer does not say which video type it lists, and albums need their
// category: the parse of each request is bound to the type of that
// request, so several ranking requests may be in flight at once.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationDidGetRankVideos = "kNotificationDidGetRankVideos";

// videoTypeID: 1 film, 2 TV series, 16 animation.
class RankVideoRequestItem : public VideoRequestItem {
public:
    using VideoRequestItem::VideoRequestItem;
    static std::shared_ptr<RankVideoRequestItem> requestItemWithOwner(const RequestOwner& owner)
    {
        return std::make_shared<RankVideoRequestItem>(owner);
    }
    RequestItemPtr copy() const override { return std::make_shared<RankVideoRequestItem>(*this); }

    int rankType = 0; // 0 all time, 1 daily, 2 weekly, 3 monthly
};

namespace RankVideoExtend {

int requestRankVideosByVideoType(DataCenter& dc, int videoType, int rankType);
int requestRankVideosWithRequestItem(DataCenter& dc, const std::shared_ptr<RankVideoRequestItem>& item);
// Refuses other video types and periods.
bool validateRankVideosRequest(DataCenter& dc, RequestItem& item);
// A list of VideoAlbumPtr whose records carry "cid" = videoType; nothing for
// a wrong answer.
QVariant parseRankVideosDataForVideoAlbum(DataParser& parser, const QString& text, int videoType);

} // namespace RankVideoExtend
