#pragma once
// The search endpoints: search-field suggestions, hot words, association
// words while typing, the exact (album) and fuzzy (video) search results,
// and the play information of a video hosted by an outside site.
//
// Request operations answer the request id (0 when refused); validate
// operations run on the engine's copy and build finalUrl with every value
// encoded as a URL component; parse operations run on a worker thread and
// never mark an answer invalid (pages treat missing data as no result).
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotSearchSuggestion = "kNotificationGotSearchSuggestion";
inline constexpr const char* kNotificationGotSearchHotWords = "kNotificationGotSearchHotWords";
inline constexpr const char* kNotificationGotSearchAssociationWords = "kNotificationGotSearchAssociationWords";
inline constexpr const char* kNotificationGotAcuurateSearchResult = "kNotificationGotAcuurateSearchResult";
inline constexpr const char* kNotificationGotAmbiguouseSearchResult = "kNotificationGotAmbiguouseSearchResult";
inline constexpr const char* kNotificationGot3rdPartVideoPlayInfo = "kNotificationGot3rdPartVideoPlayInfo";

// Keys of the exact search result: an ArtistItemPtr and a list of albums.
inline constexpr const char* kAccurateSearchResultKeyStar = "kAccurateSearchResultKeyStar";
inline constexpr const char* kAccurateSearchResultKeyAlbums = "kAccurateSearchResultKeyAlbums";
// Keys of the fuzzy search result: the total and a list of albums.
inline constexpr const char* kAmbiguouseSearchResultKeyTotalCount = "videototalcount";
inline constexpr const char* kAmbiguouseSearchResultKeyVideoList = "videolist";

namespace SearchExtend {

// ------------------------------------------------------------ DataCenter
int requestSearchSuggestion(DataCenter& dc, const QString& text);
int requestSearchHotWords(DataCenter& dc);
int requestSearchHotWordsCallback(DataCenter& dc, const RequestItemPtr& item);
int requestSearchAssociationWords(DataCenter& dc, const QString& text);
int requestSearchAssociationWordsWithRequestItem(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item);
int requestAccurateSearchResultByKeyword(DataCenter& dc, const QString& keyword, int feeType, int orderType);
int requestAccurateSearchResult(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item);
int requestAmbiguouseSearchResultByKeyword(DataCenter& dc, const QString& keyword, int feeType, int orderType,
                                           int pageNumber, int pageSize);
int requestAmbiguouseSearchResult(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item);
int request3rdPartVideoPlayInfoByVideoId(DataCenter& dc, const QString& videoID);
int request3rdPartVideoPlayInfo(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item);

bool validateSearchSuggestionRequest(DataCenter& dc, RequestItem& item);
bool validateSearchHotWordsRequest(DataCenter& dc, RequestItem& item);
bool validateSearchAssociationWordsRequest(DataCenter& dc, RequestItem& item);
// Refuses an empty keyword, a fee type outside 0..2 and an order type
// outside -1..5.
bool validateAcuurateSearchRequest(DataCenter& dc, RequestItem& item);
// As the exact search, and also refuses a page or size that is empty or not
// above 0.
bool validateAmbiguouseSearchRequest(DataCenter& dc, RequestItem& item);
// Refuses a video id whose integer value is 0.
bool validate3rdPartVideoPlayInfoRequest(DataCenter& dc, RequestItem& item);

// ------------------------------------------------------------ DataParser
QVariant parseSearchSuggsetionData(DataParser& parser, const QString& text);
// "data" of a status-200 answer, else an empty dictionary.
QVariant parseSearchHotWordsData(DataParser& parser, const QString& text);
// "hints" of "data" of a status-200 answer, else an empty array.
QVariant parseSearchAssociationWordsData(DataParser& parser, const QString& text);
// {star: ArtistItemPtr, albums: [VideoAlbumPtr of SearchVideoAlbum]}, each
// only when present; nothing for a wrong answer.
QVariant parseAccurateSearchResultDataForVideoAlbum(DataParser& parser, const QString& text);
// {"videototalcount": count, "videolist": [VideoAlbumPtr]}; nothing for a wrong answer.
QVariant parseAmbiguouseSearchResultDataForVideoAlbum(DataParser& parser, const QString& text);
// A VideoItemPtr for a status-200 answer with a "data" dictionary, else the decoded value.
QVariant parse3rdPartVideoPlayInfoDataForVideoAlbum(DataParser& parser, const QString& text);

} // namespace SearchExtend
