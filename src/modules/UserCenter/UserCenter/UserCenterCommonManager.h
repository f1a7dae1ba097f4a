#pragma once
// The outside login providers the service offers ("/third/provider.json")
// and the refresh of the current user's fields with its stored token
// ("/loginwithtoken.json"). Both go through the channel and are parsed on
// the engine's worker.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>
#include <QVariant>

class UserCenterCommonManager : public m9::GuardedSingleton<UserCenterCommonManager> {
    friend class m9::GuardedSingleton<UserCenterCommonManager>;

public:
    static UserCenterCommonManager& shareInstance() { return sharedInstance(); }

    // With a passport (a user is logged in) it is sent; the answer is a list
    // of ProviderItemPtr in the service's order, empty without "providers".
    void requestThirdPartyList(const QString& passport, const RequestItemPtr& item);
    // Missing passport or token fail with code 64.
    void reflushWithPassport(const QString& passport, const QString& token, const RequestItemPtr& item);

    static QVariant parseProviderListResult(const QString& text);
    // A token the service no longer accepts (attachment status -1) logs the
    // current user out and answers code 4; an accepted answer updates the
    // current user when it names the same uid (no login broadcast) and
    // answers the current user; without one it answers code 8.
    static QVariant reflashViaTokenParseMethod(const QString& text);

private:
    UserCenterCommonManager() = default;
    ~UserCenterCommonManager() = default;
};
