#pragma once
// The operator's web pages end by opening a client address that carries their
// result. The authorisation manager turns those addresses into named events
// for the carrier cooperation manager, runs the regional partner's
// authorisation-code login, and decrypts the subscriber's number the national
// operator sends in encrypted form.
//
// Client addresses read here use the handset scheme "qumavideo":
//   "qumavideo://callback?code=..."  the partner's login answer
//   "qumavideo://cum/<result path>"  a result of the national operator's pages
//
// A result is accepted only while this client has the matching operator page
// open (openedOperatorPage), and a login code only while a login started here
// is pending (with a matching "state" when the address gives one): addresses
// from any other source change nothing. The authorisation code and the access
// token live in the keychain, never in the user defaults, and are never
// logged. The bearer call checks the server's certificate as usual.
//
// Main thread only.
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

inline constexpr const char* kCUMPhoneNumberFromSmsCanceled = "kCUMPhoneNumberFromSmsCanceled";
inline constexpr const char* kCUMPhoneNumberFromSmsFinished = "kCUMPhoneNumberFromSmsFinished";
inline constexpr const char* kCUMSubscribeRequestingCanceled = "kCUMSubscribeRequestingCanceled";
inline constexpr const char* kCUMSubscribeRequestingFinished = "kCUMSubscribeRequestingFinished";
inline constexpr const char* kCUMChargingRequestingCanceled = "kCUMChargingRequestingCanceled";
inline constexpr const char* kCUMChargingRequestingFinished = "kCUMChargingRequestingFinished";
inline constexpr const char* kCUMDissubscribeRequestingCanceled = "kCUMDissubscribeRequestingCanceled";
inline constexpr const char* kCUMDissubscribeRequestingFinished = "kCUMDissubscribeRequestingFinished";
inline constexpr const char* kCUMSubscribeRequestingResultDataKeyPhoneNo = "kCUMSubscribeRequestingResultDataKeyPhoneNo";
inline constexpr const char* kCUMSubscribeRequestingResultDataKeyPay = "kCUMSubscribeRequestingResultDataKeyPay";

class OAuthManager : public m9::PlainSingleton<OAuthManager> {
    friend class m9::PlainSingleton<OAuthManager>;

public:
    static std::shared_ptr<OAuthManager> defaultOAuthManager() { return sharedInstance(); }

    // The operator pages whose results come back as "qumavideo://cum/<path>".
    static inline const QString kPagePhoneNoQuery = QStringLiteral("phonenoquery");
    static inline const QString kPageSubscribe = QStringLiteral("subscribe");
    static inline const QString kPageCharge = QStringLiteral("charge");
    static inline const QString kPageDissub = QStringLiteral("dissub");

    // YES for the two client address kinds, NO for any other (nothing changes).
    bool handleOpenURL(const QString& url);
    // Opens the partner's login page in the in-app browser; a login is then
    // pending until its code arrives.
    void startAuth();
    bool isLoginPending() const { return m_pendingLoginState.has_value(); }
    void getAccessToken(const QString& code);
    // GET with "Authorization: Bearer <token>"; the answer's "access_token"
    // goes to the keychain and its "douban_user_id" to "uid".
    void makeCall(const QString& address);

    // This client opened the operator page of `path`: its result is awaited.
    void openedOperatorPage(const QString& path);
    bool isAwaitingPage(const QString& path) const { return m_openPages.contains(path); }
    void forgetOpenPages() { m_openPages.clear(); }

    void parseCUMBackUrlData(const QString& url);
    void parseCUMBackUrlDataForPhoneNoQueryFromSms(const QString& rest);
    void parseCUMBackUrlDataForSubscribing(const QString& rest, bool subscribe);
    void parseCUMBackUrlDataForCharging(const QString& rest);

    static QString findArgumentValueByKey(const QString& key, const QStringList& arguments);
    static bool isCanceled(const QString& rest);
    // {"EncryptedPhoneNo", "DecryptedPhoneNo", "Flow"}, or nothing when "mob"
    // is no text or does not decrypt to more than 10 characters.
    static std::optional<QVariantMap> parseCUMNetPhoneNumberDataFromDic(const QVariantMap& dict);
    // Percent-decoded, Base64-decoded, DES-ECB-decrypted with the first 8
    // bytes of the key, fill bytes kept; nothing on any failure.
    static std::optional<QString> decyptCUMPhoneNumber(const QString& text, const QString& key);

    // The stored secrets (keychain).
    QString storedAuthorizationCode() const;
    QString storedAccessToken() const;

    ~OAuthManager();

private:
    OAuthManager() = default;
    void storeSecret(const QString& name, const QString& value);
    QString secret(const QString& name) const;
    void postPageResult(const QString& rest, const char* cancelled, const char* finished);
    void post(const char* event, const QVariantMap& payload = {}, bool withObject = true);

    platform::Guard m_guard;
    QSet<QString> m_openPages;
    std::optional<QString> m_pendingLoginState;
    QByteArray m_responseData;
};
