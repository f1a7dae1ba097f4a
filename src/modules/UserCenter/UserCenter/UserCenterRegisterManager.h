#pragma once
// Signing up for a new account: the captcha picture ("/authcode.json",
// fetched as a picture by an image loader, outside the channel's queue) and
// the sign-up ("/signup.json" through the channel), whose accepted answer
// makes the new account current like a login.
//
// One captcha at a time: a new one, a cancel or a logout drops the previous
// one (its requester hears nothing) and forgets the password typed for the
// outstanding sign-up, which is then stored without it. The captcha runs on
// the main thread; the sign-up answer is parsed on the engine's worker,
// which reads the remembered password under the manager's lock. The typed
// password goes in the query as the service requires (percent-encoded) and
// is never logged.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/NotificationCenter.h"

#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

class UserCenterRegisterManager : public m9::GuardedSingleton<UserCenterRegisterManager> {
    friend class m9::GuardedSingleton<UserCenterRegisterManager>;

public:
    static UserCenterRegisterManager& shareInstance() { return sharedInstance(); }

    // Fetches a new captcha picture; the item gets it as a QImage (return
    // code 0), or code 16 when the fetch failed.
    void getAuthCode(const RequestItemPtr& item);
    void cancelAuthCodeRequest();
    // "/signup.json" with "passport", "pwd", "gid" and "authcode". Missing
    // arguments fail with code 64, a passport against the rules with code 1
    // and its message under "errorString".
    void registerWithPassport(const QString& passport, const QString& password, const QString& authCode,
                              const RequestItemPtr& item);
    // Signing up by mobile number is not offered: does nothing.
    void registerViaMobileWithPassport(const QString&, const QString&, const QString&, const RequestItemPtr&) {}

    // The rules of a new passport, in order: an e-mail form, 13 to 25
    // characters (a name of 4 to 16 with the 9 characters of the service's
    // mail domain), no capital first letter, ASCII letters, digits, "-", ".",
    // "@" and "_" only, neither "admin" nor "master" inside, and a name part
    // that is none of the reserved names. The broken rule's message otherwise.
    static bool IsRegisterPassportValid(const QString& passport, QString* errorString);
    // The message of a service's sign-up code.
    static QString getrRegisterErrorStringVia(int code);

    // The new current account, or the failure dictionary.
    QVariant registerParseMethod(const QString& text);

    // The address of the last captcha asked for (tests).
    QString lastAuthCodeUrl() const;

private:
    UserCenterRegisterManager();
    ~UserCenterRegisterManager();

    // The image loader's reports.
    struct CaptchaLoader;
    friend struct CaptchaLoader;
    void authCodeLoaded(const QImage& image, const QString& url);
    void authCodeFailed(const QString& url);
    // The kept captcha item when it asked for that address; forgets it.
    RequestItemPtr takeAuthCodeItem(const QString& url);

    mutable std::mutex m_lock;
    QString m_userPassword;
    RequestItemPtr m_authCodeRequestItem;
    std::unique_ptr<CaptchaLoader> m_captcha;
    QString m_authCodeUrl;
    platform::ObserverToken m_logoutObserver;
};
