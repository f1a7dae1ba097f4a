#pragma once
// Binding the account to outside providers and sharing to them: the
// binding page's address (its flow runs in UserCenterWebView), the result
// its callback page shows, unbinding, the bind list and sharing a text
// about a video ("/third/unbind.json", "/third/bindlist.json", "/share.json"
// through the channel, parsed on the engine's worker). Bind results are
// read on the calling thread (the web view's, the main thread).
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>
#include <QVariant>

#include <mutex>

class UserCenterShareManager : public m9::GuardedSingleton<UserCenterShareManager> {
    friend class m9::GuardedSingleton<UserCenterShareManager>;

public:
    static UserCenterShareManager& shareInstance() { return sharedInstance(); }

    // The signed "/third/bind.json" address with "provider" and "passport";
    // none without a passport or a provider.
    QString constructUserBindUrlWithProvider(const QString& passport, const ProviderItemPtr& provider) const;
    // Reads a bind callback page's text at once and delivers its attachment
    // (or the failure) to the item; no text fails with code 64. A bind
    // result still outstanding is cancelled first.
    void parseBindResultWithString(const QString& text, const RequestItemPtr& item);
    void cancelBindRequest();
    // Missing passport or provider fail with code 64.
    void unbindUser(const QString& passport, const ProviderItemPtr& provider, const RequestItemPtr& item);
    void getBindListFor(const QString& passport, const RequestItemPtr& item);
    // "ugc" is 1 for the video type id 9001, else 0. Missing passport, text,
    // video id or provider fail with code 64.
    void shareUser(const QString& passport, const QString& content, const QString& videoId,
                   const QString& videoTypeID, const ProviderItemPtr& provider, const RequestItemPtr& item);

    // The attachment of an accepted answer, or the failure dictionary.
    static QVariant bindParseMethod(const QString& text);
    // As above; the codes 20019 (shared before) and 21327 (binding expired)
    // carry their message under "errorString".
    static QVariant parseShareModuleResult(const QString& text);

private:
    UserCenterShareManager() = default;
    ~UserCenterShareManager() = default;

    std::mutex m_lock;
    RequestItemPtr m_privateItem;
};
