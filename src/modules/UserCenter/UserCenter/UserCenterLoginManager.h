#pragma once
// Logging in to the service: passport and password, passport and stored
// token, a device login the caller prepares, and the result page of an
// outside provider's login. At most one password, device or provider login
// is outstanding; starting one cancels the previous one.
//
// Password, token and device logins are parsed on the engine's worker,
// provider logins on the calling thread; the parser reads what the manager
// remembers under the manager's lock. The typed password is kept only until
// its answer has been parsed, and then only in the account.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>
#include <QVariant>

#include <mutex>

class UserCenterLoginManager : public m9::GuardedSingleton<UserCenterLoginManager> {
    friend class m9::GuardedSingleton<UserCenterLoginManager>;

public:
    static UserCenterLoginManager& shareInstance() { return sharedInstance(); }

    // "/login.json" with "passport", "pwd" (MD5 of the password) and "gid".
    // Missing arguments fail with code 64, a passport against the rules with
    // code 1 and its message under "errorString".
    void doLoginWithPassport(const QString& passport, const QString& password, const RequestItemPtr& item);
    // "/loginwithtoken.json" with "passport", "gid" and "token"; the login in
    // progress is not cancelled.
    void doLoginWithPassportToken(const QString& passport, const QString& token, const RequestItemPtr& item);
    // Sends the item as the caller prepared it.
    void doDeviceLoginWithRequestItem(const RequestItemPtr& item);
    // The signed address of the provider's first login page.
    QString constructLoginUrlWithProvider(const ProviderItemPtr& provider) const;
    // Reads the provider's result page (the service's JSON answer) at once and
    // delivers the account, or the failure, through the channel.
    void parseLoginResultWithString(const QString& text, const ProviderItemPtr& provider, const RequestItemPtr& item);
    // Cancels the remembered login and forgets it.
    void cancelLoginRequest();
    // The item of the last login started (and not cancelled), or null.
    RequestItemPtr lastLoginItem() const;

    // An e-mail form of ASCII letters, digits, "-", ".", "@" and "_"; the
    // message of the rule it breaks otherwise.
    static bool IsLoginPassportValid(const QString& passport, QString* errorString);

    // The account a login answer makes current, or the failure dictionary.
    QVariant loginParseMethod(const QString& text);

private:
    UserCenterLoginManager() = default;
    ~UserCenterLoginManager() = default;
    void cancelLoginRequestLocked();
    static ParseMethod loginParser();

    mutable std::recursive_mutex m_lock;
    RequestItemPtr m_privateItem;
    QString m_userPassword;
    ProviderItemPtr m_providerItem;
};

// Shared rules of the passport forms.
namespace UserCenterTools {
// The whole text matches ".+@.+\.[A-Za-z]{2}[A-Za-z]*".
bool stringIsValidEmail(const QString& text);
} // namespace UserCenterTools
