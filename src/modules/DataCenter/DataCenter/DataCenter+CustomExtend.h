#pragma once
// The custom endpoint of the Data center: a request whose address the caller
// built itself. Method, fields, cache policy and routing are the caller's;
// the answer is the decoded JSON value of the text.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

#include <QString>
#include <QVariant>

class DataCenter;
class DataParser;

inline constexpr const char* kNotificationGotCustomResponse = "kNotificationGotCustomResponse";

namespace CustomExtend {

// The request id, 0 when refused (an item without a final address is refused).
int requestWithRequestItem(const RequestItemPtr& item);
bool validateCustomRequest(DataCenter& center, RequestItem& item);
// The decoded JSON value of the answer; nothing for text that is not JSON.
QVariant parseCustomRequest(DataParser& parser, const QString& text);

} // namespace CustomExtend
