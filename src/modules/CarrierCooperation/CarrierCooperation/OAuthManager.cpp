/*
 * Handles the addresses through which the partner's login and the operator's web pages hand
 * results back to the client. A login is marked as pending, comes back with a code, and the code
 * is traded for the subscriber's number, which goes to the cooperation manager. An operator page
 * has to be registered as open first; its result is then matched to that page and posted as a
 * notification, with a number from the SMS query decrypted on the way. The login's secrets share
 * one keychain item. Request callbacks test a guard first, because they may run after this object
 * is gone.
 */
#include "modules/CarrierCooperation/CarrierCooperation/OAuthManager.h"

#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierSettings.h"
#include "modules/CarrierCooperation/Logging.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <openssl/des.h>

using namespace Qt::StringLiterals;

namespace {

const QString kOAuthScheme = u"qumavideo"_s;
// Sent as the redirect address in both login steps and matched as a prefix in handleOpenURL, so a
// change here affects all three.
const QString kOAuthCallback = u"qumavideo://callback"_s;
const QString kOAuthResultPrefix = u"qumavideo://cum/"_s;
const QString kOAuthLoginState = u"QVCU"_s;
// The keychain item of the partner login's secrets.
const QString kOAuthKeychainName = u"partner login"_s;

// The key depends on the application's identifier, so secrets stored under another identifier or
// item name are not found.
QString oauthKeychainKey()
{
    return platform::Bundle::main().bundleIdentifier() + u"--"_s + kOAuthKeychainName;
}

// The value of `key` in an address's query, up to the next "&"; null when absent.
QString oauthQueryValue(const QString& query, const QString& key)
{
    // A piece has to start with the key, so code= does not match inside errorcode=. The value is
    // returned as it stands in the query, still percent-encoded.
    for (const QString& piece : query.split(u'&'))
        if (piece.startsWith(key + u"="_s))
            return piece.mid(key.size() + 1);
    return {};
}

} // namespace

OAuthManager::~OAuthManager() = default;

// Returns true for an address with either known prefix, even when its content is ignored, and
// false for others so that the caller can treat them differently.
bool OAuthManager::handleOpenURL(const QString& url)
{
    if (url.startsWith(kOAuthCallback)) {
        // Kept encoded so that an escaped ampersand (%26) inside a value does not split that
        // value.
        const QString query = QUrl(url).query(QUrl::FullyEncoded);
        if (!m_pendingLoginState) {
            qCWarning(lcCarrier) << "login answer without a pending login ignored";
            return true;
        }
        const QString state = oauthQueryValue(query, u"state"_s);
        if (!state.isNull() && state != *m_pendingLoginState) {
            qCWarning(lcCarrier) << "login answer of another login ignored";
            return true;
        }
        const QString code = oauthQueryValue(query, u"code"_s);
        // Without a code the login stays pending, so a later callback can still complete it.
        if (code.isEmpty())
            return true;
        // Cleared before the exchange, so a second delivery of the same callback finds no pending
        // login and does not start another token request.
        m_pendingLoginState.reset();
        storeSecret(u"code"_s, code);
        getAccessToken(code);
        return true;
    }
    if (url.startsWith(kOAuthResultPrefix)) {
        // The address is captured by value, since the caller's string may be gone when the delayed
        // call runs.
        platform::performAfterDelay(m_guard, 0.4, [this, url] { parseCUMBackUrlData(url); });
        return true;
    }
    return false;
}

// The pending state is set before anything is opened, because handleOpenURL drops a callback that
// no login is waiting for.
void OAuthManager::startAuth()
{
    m_pendingLoginState = kOAuthLoginState;
    const QString page = u"%1?client_id=%2&redirect_uri=%3&response_type=code&state=%4"_s.arg(
        CarrierSettings::partnerAuthHost() + u"/oauth2/authorize"_s,
        QString::fromLatin1(CarrierSettings::kContentProviderID), kOAuthCallback, kOAuthLoginState);
    // The login address is itself a value in this query, so it is encoded whole; otherwise its own
    // & and = would be read as parameters of the outer address.
    const QString action = u"qumavideo://qva://action.cmd?action=1.18&urls=%1&ex2=0&ex3=%2"_s.arg(
        URLEncodeExtended::urlEncodedStringUsingEncoding(page, "UTF-8"),
        URLEncodeExtended::urlEncodedStringUsingEncoding(u"上海联通登录"_s, "UTF-8"));
    // The tablet's action layer reads only its own scheme: the page does not open here.
    platform::ui::Application::shared().openURL(action);
}

// Both outcomes report to the cooperation manager. An answer passes the number with false, and the
// number is empty when the body is not the expected JSON; a failed request passes an empty number
// with true.
void OAuthManager::getAccessToken(const QString& code)
{
    // All values go into one arg call, which fills the markers in a single pass. The encoded
    // callback contains %3A and %2F, whose %3 and %2 chained calls would take for markers.
    const QString address = u"%1?client_id=%2&client_secret=%3&redirect_uri=%4&grant_type=authorization_code&code=%5"_s.arg(
        CarrierSettings::partnerAuthHost() + u"/oauth2/access_token"_s,
        QString::fromLatin1(CarrierSettings::kContentProviderID),
        URLEncoding::URLEncodedString(CarrierSettings::partnerClientSecret()), URLEncoding::URLEncodedString(kOAuthCallback),
        URLEncoding::URLEncodedString(code));
    auto request = NimbHTTPRequest::requestWithURL(QUrl(address, QUrl::StrictMode));
    request->setNumberOfTimesToRetryOnTimeout(2);
    // The completion block uses a plain pointer, because a block stored in the request and also
    // owning it would keep the request alive through itself.
    NimbHTTPRequest* raw = request.get();
    const platform::GuardRef guard = m_guard.ref();
    request->setCompletionBlock([guard, raw] {
        if (!guard.alive())
            return;
        const QJsonObject answer = QJsonDocument::fromJson(raw->responseData()).object();
        const QString phone = answer.value(u"UserPhone"_s).toString();
        // An empty number does not overwrite the one stored by an earlier login, though the
        // manager is still told about it below.
        if (!phone.isEmpty()) {
            platform::UserDefaults::standard().setObject(phone, u"UserPhone"_s);
            platform::UserDefaults::standard().synchronize();
        }
        CarrierCooperationManager::sharedInstance()->finishUpdateCurrentCarrierWithMobilePhoneNumber(phone, false);
    });
    request->setFailedBlock([guard] {
        if (!guard.alive())
            return;
        qCWarning(lcCarrier) << "the partner login's token request failed";
        CarrierCooperationManager::sharedInstance()->finishUpdateCurrentCarrierWithMobilePhoneNumber(QString(), true);
    });
    request->startAsynchronous();
}

// Sends the stored access token as a bearer header and keeps the raw answer. A token in the answer
// replaces the stored one, so the next call uses the new one.
void OAuthManager::makeCall(const QString& address)
{
    auto request = NimbHTTPRequest::requestWithURL(QUrl(address));
    request->addRequestHeader(u"Authorization"_s, u"Bearer %1"_s.arg(secret(u"access_token"_s)));
    // The peer's certificate is checked as for every other request.
    request->setValidatesSecureCertificate(true);
    // Emptied before the request starts, so a failed call leaves no answer of an earlier call
    // behind.
    m_responseData.clear();
    NimbHTTPRequest* raw = request.get();
    const platform::GuardRef guard = m_guard.ref();
    request->setCompletionBlock([this, guard, raw] {
        if (!guard.alive())
            return;
        m_responseData = raw->responseData();
        const QJsonObject answer = QJsonDocument::fromJson(m_responseData).object();
        const QString token = answer.value(u"access_token"_s).toString();
        if (!token.isEmpty())
            storeSecret(u"access_token"_s, token);
        if (answer.contains(u"douban_user_id"_s)) {
            platform::UserDefaults::standard().setObject(answer.value(u"douban_user_id"_s).toVariant(), u"uid"_s);
            platform::UserDefaults::standard().synchronize();
        }
    });
    request->setFailedBlock([guard] {
        if (guard.alive())
            qCWarning(lcCarrier) << "the bearer call failed";
    });
    request->startAsynchronous();
}

// Has to be called before the page reports back, with the same text as the page constant that
// parseCUMBackUrlData looks up; otherwise the result is ignored.
void OAuthManager::openedOperatorPage(const QString& path)
{
    m_openPages.insert(path);
}

void OAuthManager::parseCUMBackUrlData(const QString& url)
{
    // The marker is rebuilt from the address's own scheme; the text after it is the page name
    // followed by its arguments.
    const QString marker = u"%1://%2"_s.arg(QUrl(url).scheme(), u"cum/"_s);
    const qsizetype at = url.indexOf(marker);
    if (at < 0)
        return;
    const QString rest = url.mid(at + marker.size());
    QString page;
    // The first candidate that the text begins with wins, so a page name that is the start of
    // another one has to be listed after it.
    for (const QString& candidate : {kPagePhoneNoQuery, kPageSubscribe, kPageCharge, kPageDissub})
        if (rest.startsWith(candidate)) {
            page = candidate;
            break;
        }
    if (page.isEmpty())
        return;
    // Only the page this client opened may report, and only once.
    if (!m_openPages.remove(page)) {
        qCWarning(lcCarrier).noquote() << "result of an operator page that is not open ignored:" << page;
        return;
    }
    if (page == kPagePhoneNoQuery)
        parseCUMBackUrlDataForPhoneNoQueryFromSms(rest);
    else if (page == kPageSubscribe)
        parseCUMBackUrlDataForSubscribing(rest, true);
    else if (page == kPageCharge)
        parseCUMBackUrlDataForCharging(rest);
    else
        parseCUMBackUrlDataForSubscribing(rest, false);
}

// Ends in one of two events. A number that is missing or cannot be decrypted is still posted as
// finished, with an empty payload, so observers have to test the payload.
void OAuthManager::parseCUMBackUrlDataForPhoneNoQueryFromSms(const QString& rest)
{
    if (isCanceled(rest)) {
        post(kCUMPhoneNumberFromSmsCanceled, {}, false);
        return;
    }
    const qsizetype at = rest.indexOf(u"mob="_s);
    if (at < 0) {
        post(kCUMPhoneNumberFromSmsFinished, {}, false);
        return;
    }
    QVariantMap dict;
    // Skips the four characters of mob=. From mob=abc&flowwarn=5 this leaves abc&flowwarn=5,
    // giving mob abc and flowwarn 5. The flow is looked for just in the piece directly after the
    // number, and text that is no integer becomes 0.
    const QString after = rest.mid(at + 4);
    if (!after.isEmpty()) {
        const QStringList pieces = after.split(u'&');
        const QString mob = URLEncoding::URLDecodedString(pieces.first());
        if (!mob.isEmpty()) {
            dict.insert(u"mob"_s, mob);
            if (pieces.size() > 1 && pieces.at(1).contains(u"flowwarn="_s)) {
                const QString flow = pieces.at(1).section(u"flowwarn="_s, 1);
                if (!flow.isEmpty())
                    dict.insert(u"flowwarn"_s, flow.toInt());
            }
        }
    }
    const auto number = dict.isEmpty() ? std::nullopt : parseCUMNetPhoneNumberDataFromDic(dict);
    post(kCUMPhoneNumberFromSmsFinished, number.value_or(QVariantMap()), false);
}

// Ordering and cancelling the package report in the same form, so the flag merely selects which
// pair of events is posted.
void OAuthManager::parseCUMBackUrlDataForSubscribing(const QString& rest, bool subscribe)
{
    postPageResult(rest, subscribe ? kCUMSubscribeRequestingCanceled : kCUMDissubscribeRequestingCanceled,
                   subscribe ? kCUMSubscribeRequestingFinished : kCUMDissubscribeRequestingFinished);
}

void OAuthManager::parseCUMBackUrlDataForCharging(const QString& rest)
{
    postPageResult(rest, kCUMChargingRequestingCanceled, kCUMChargingRequestingFinished);
}

// Cancellation is tested first and wins over any other argument. The number is passed on only
// together with pay, so a result without pay posts the finished event with an empty payload.
void OAuthManager::postPageResult(const QString& rest, const char* cancelled, const char* finished)
{
    if (isCanceled(rest)) {
        post(cancelled);
        return;
    }
    const QStringList arguments = rest.split(u'&');
    const QString pay = findArgumentValueByKey(u"pay"_s, arguments);
    const QString mob = findArgumentValueByKey(u"usermob"_s, arguments);
    QVariantMap payload;
    if (!pay.isNull()) {
        payload.insert(QString::fromUtf8(kCUMSubscribeRequestingResultDataKeyPay), pay);
        if (!mob.isNull())
            payload.insert(QString::fromUtf8(kCUMSubscribeRequestingResultDataKeyPhoneNo), mob);
    }
    post(finished, payload);
}

QString OAuthManager::findArgumentValueByKey(const QString& key, const QStringList& arguments)
{
    // An empty key would leave "=" as the search text and match the first argument that has a
    // value.
    if (key.isEmpty())
        return {};
    const QString needle = key + u"="_s;
    for (const QString& piece : arguments) {
        // Searched for anywhere in the piece, because the first piece still carries the page name:
        // for pay, page?pay=1 gives 1.
        const qsizetype at = piece.indexOf(needle);
        if (at >= 0)
            return piece.mid(at + needle.size());
    }
    return {};
}

// Nine characters are skipped, the length of canceled=, and the value ends at the next ampersand:
// canceled=1&pay=0 gives 1 and so true. A 0, a text that is no number or a missing argument counts
// as not cancelled.
bool OAuthManager::isCanceled(const QString& rest)
{
    const qsizetype at = rest.indexOf(u"canceled="_s);
    if (at < 0)
        return false;
    return rest.mid(at + 9).section(u'&', 0, 0).toInt() != 0;
}

// Returns the number both as received and decrypted. The decrypted text needs at least 11
// characters and is cut to 11, since an 11-digit number fills two 8-byte blocks and the other 5
// bytes are not part of it.
std::optional<QVariantMap> OAuthManager::parseCUMNetPhoneNumberDataFromDic(const QVariantMap& dict)
{
    const QVariant mob = dict.value(u"mob"_s);
    if (mob.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto clear = decyptCUMPhoneNumber(mob.toString(), CarrierSettings::gatewaySalt());
    if (!clear || clear->size() <= 10)
        return std::nullopt;
    QVariantMap number{{u"EncryptedPhoneNo"_s, mob.toString()}, {u"DecryptedPhoneNo"_s, clear->left(11)}};
    if (dict.contains(u"flowwarn"_s))
        number.insert(u"Flow"_s, dict.value(u"flowwarn"_s));
    return number;
}

// Undoes the percent-encoding, then the Base64, then the DES blocks, and returns nothing when a
// step cannot be done. The output is as long as the decoded input, so any filler at its end is
// left for the caller to cut off.
std::optional<QString> OAuthManager::decyptCUMPhoneNumber(const QString& text, const QString& key)
{
    if (text.isNull() || key.isNull())
        return std::nullopt;
    const QString unescaped = URLEncoding::URLDecodedString(text);
    if (unescaped.isNull())
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(unescaped.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray* decoded = &result.decoded;
    // DES works on whole 8-byte blocks: 16 decoded bytes pass, while 12 are refused before the
    // loop could read past the end.
    if (!result || decoded->isEmpty() || decoded->size() % 8 != 0)
        return std::nullopt;
    // The buffer starts zeroed, so a short key is filled up with zero bytes. Up to 32 bytes are
    // copied in, but DES takes just the first 8.
    unsigned char keyBuffer[33] = {};
    const QByteArray keyBytes = key.toUtf8().left(32);
    std::memcpy(keyBuffer, keyBytes.constData(), size_t(keyBytes.size()));
    QByteArray out(decoded->size(), '\0');
    // The operator's format is single DES; OpenSSL keeps its low-level call
    // only as deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    DES_cblock desKey;
    std::memcpy(desKey, keyBuffer, 8);
    DES_key_schedule schedule;
    // The unchecked call accepts the key bytes as they are; the checked one would reject a key
    // whose parity bits do not fit.
    DES_set_key_unchecked(&desKey, &schedule);
    // Each block is decrypted on its own with the same schedule, so the blocks do not depend on
    // each other.
    for (qsizetype i = 0; i < decoded->size(); i += 8) {
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(const_cast<char*>(decoded->constData()) + i),
                        reinterpret_cast<DES_cblock*>(out.data() + i), &schedule, DES_DECRYPT);
    }
#pragma GCC diagnostic pop
    return QString::fromUtf8(out);
}

QString OAuthManager::storedAuthorizationCode() const
{
    return secret(u"code"_s);
}

QString OAuthManager::storedAccessToken() const
{
    return secret(u"access_token"_s);
}

// Reads the whole item, changes one entry and writes it back, so storing the access token keeps
// the code and the other way round. A failed write is merely logged, and the caller carries on
// with the value it holds.
void OAuthManager::storeSecret(const QString& name, const QString& value)
{
    auto& keychain = platform::Keychain::shared();
    QVariantMap item = keychain.item(oauthKeychainKey()).value_or(QVariantMap());
    item.insert(name, value);
    if (!keychain.setItem(oauthKeychainKey(), item))
        qCWarning(lcCarrier) << "could not keep the partner login in the keychain";
}

// A missing keychain item and a missing entry both give an empty text, so callers cannot tell the
// two apart.
QString OAuthManager::secret(const QString& name) const
{
    return platform::Keychain::shared().item(oauthKeychainKey()).value_or(QVariantMap()).value(name).toString();
}

// The SMS number events pass false and so carry no sender; observers of those cannot rely on one.
void OAuthManager::post(const char* event, const QVariantMap& payload, bool withObject)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(event), withObject ? this : nullptr, payload);
}
