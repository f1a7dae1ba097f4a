#pragma once
// The user's feedback form of the personal centre.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationDidSendUserFeedBack = "kNotificationDidSendUserFeedBack";

namespace PersonalCenterExtend {

// passport, inputPhoneNumber, inputEmail and userInput (the text) of the item.
int sendUserFeedBack(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item);
// A POST of "passport", "uid", "unittype", "phone", "email", "content"; never refuses.
bool validateUserFeedBackRequest(DataCenter& dc, RequestItem& item);
// The answer text unchanged.
QVariant parseUserFeedBackRequestData(DataParser& parser, const QString& text);

} // namespace PersonalCenterExtend
