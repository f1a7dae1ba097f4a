#pragma once
// The push server's two endpoints: the token upload (which device token
// belongs to which user, whether the user wants push messages and in which
// daily window) and the feedback on each push message.
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"

#include <optional>

inline constexpr const char* kNotificationDidGetRemoteNotificationConfiguration =
    "kNotificationDidGetRemoteNotificationConfiguration";
inline constexpr const char* kNotificationDidGetRemoteNotificationFeedback =
    "kNotificationDidGetRemoteNotificationFeedback";

class PushRequestItem : public RequestItem {
public:
    using RequestItem::RequestItem;
    static std::shared_ptr<PushRequestItem> requestItemWithOwner(const RequestOwner& owner)
    {
        return std::make_shared<PushRequestItem>(owner);
    }
    RequestItemPtr copy() const override { return std::make_shared<PushRequestItem>(*this); }

    // 64 hexadecimal digits, or the platform's descriptive form
    // "<xxxxxxxx xxxxxxxx ... xxxxxxxx>" of 73 characters.
    QString token;
    QString passport;
    // YES: the user refuses push messages; unset: follow the settings.
    std::optional<bool> shouldDisable;
    bool sandBox = false;
    int beginTime = 0; // hours * 100 + minutes, device time
    int endTime = 0;
};

namespace PushExtend {

// ------------------------------------------------------------ DataCenter
int sendRemoteNotificationConfiguration(DataCenter& dc, const QString& token, const QString& passport, bool sandBox,
                                        int beginTime, int endTime);
int sendRemoteNotificationConfiguration(DataCenter& dc, const QString& token, const QString& passport, bool sandBox,
                                        int beginTime, int endTime, bool disableReceivePush);
int sendRemoteNotificationConfigurationWithRequestItem(DataCenter& dc, const std::shared_ptr<PushRequestItem>& item);
int sendRemoteNotificationFeedbackWithPushID(DataCenter& dc, const QString& pushID, int pushType, int appState,
                                             bool needsdetail);

// Refuses a token that does not come to 64 characters, a begin or end that
// is no time of day, and an end beyond 48:00 once a window over midnight
// is extended.
bool validateRemoteNotificationConfiguration(DataCenter& dc, RequestItem& item);
bool validateRemoteNotificationFeedback(DataCenter& dc, RequestItem& item);

// The compact form of a token (the descriptive form reduced to its digits).
QString normalizedDeviceToken(const QString& token);
// A device-time "hours * 100 + minutes" in the service's time zone;
// nothing when it is no time of day.
std::optional<int> serviceTimeOfLocalTime(int localTime);

// ------------------------------------------------------------ DataParser
// The answer text unchanged.
QVariant parseRemoteNotificationConfigurationData(DataParser& parser, const QString& text);
QVariant parseRemoteNotificationFeedback(DataParser& parser, const QString& text);

} // namespace PushExtend
