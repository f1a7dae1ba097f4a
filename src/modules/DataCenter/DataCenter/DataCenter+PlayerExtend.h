#pragma once
// The play permission of a fee video for a logged-in account, asked by the
// player before it plays such a video. The request is signed with the
// client's permission-signing text (configuration, never logged).
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationVideoPlayCheckPermission = "kNotificationVideoPlayCheckPermission";

namespace PlayerExtend {

// subjectID (album), playID (video) and categoryID (channel) of the item.
// 0 without sending anything when there is no passport.
int requestVideoPermision(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item, const QString& passport);
// "sign" of the POST: MD5 of passport, album, video, channel and the signing text.
QString videoPermissionSign(const QString& passport, const VideoRequestItem& item);
// A POST to the store service's permission address; never refuses.
bool validateVideoPermisionRequest(DataCenter& dc, RequestItem& item);
// The JSON value from the text's first "{" on.
QVariant parseVideoPermisionRequestData(DataParser& parser, const QString& text);

} // namespace PlayerExtend
