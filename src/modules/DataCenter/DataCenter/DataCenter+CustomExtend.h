#pragma once
// Requests whose address the caller built itself: method, fields, cache
// policy and routing are the caller's; the answer is the decoded JSON.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

inline constexpr const char* kNotificationGotCustomResponse = "kNotificationGotCustomResponse";

namespace CustomExtend {

int requestWithRequestItem(DataCenter& dc, const RequestItemPtr& item);
// Refuses an item without finalUrl.
bool validateCustomRequest(DataCenter& dc, RequestItem& item);
QVariant parseCustomRequest(DataParser& parser, const QString& text);

} // namespace CustomExtend
