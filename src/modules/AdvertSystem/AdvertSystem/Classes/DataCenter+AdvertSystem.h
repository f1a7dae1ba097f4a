#pragma once
// The advert server's two request endpoints and the readers of its replies:
// adverts of one type (pre-roll, pause picture, banner) and the start-up
// picture. The host is the configuration's `advertUrlBase`.
#include "modules/AdvertSystem/AdvertSystem/Classes/AdRequestItem.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotInitLoadingAD = "kNotificationGotInitLoadingAD";

namespace AdvertSystem {

// Sends the item (its delegate target and methods set by the caller); the request id, 0 when refused.
int requestAdvertData(DataCenter& dc, const std::shared_ptr<AdRequestItem>& item);
// Sets the item's address for its type; never refuses.
bool validateAdvertRequest(DataCenter& dc, RequestItem& item);
// The address of an advert request.
QString advertRequestURL(const AdRequestItem& item);

// The start-up picture, position "op_ipad_1" on a tablet ("op_iphone_1" otherwise).
int requestInitADPic(DataCenter& dc);
int requestInitADPicWithItem(DataCenter& dc, const std::shared_ptr<AdRequestItem>& item);
// Notification "kNotificationGotInitLoadingAD" by default, and the start-up address; never refuses.
bool validateInitADPic(DataCenter& dc, RequestItem& item);
QString initADPicRequestURL(const AdRequestItem& item);

// The decoded reply: the "data" dictionary of a reply whose "status" is 1,
// else the whole decoded value; nothing for a null text or a text that is
// not JSON. Single quotes count as double quotes (the last character aside).
QVariant parseAdvertData(DataParser& parser, const QString& text);
// The "data" dictionary of a reply whose "status" is 1 (number or text); nothing otherwise.
QVariant parseInitADPicData(DataParser& parser, const QString& text);

} // namespace AdvertSystem
