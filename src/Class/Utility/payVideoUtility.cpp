/*
 * Asks a service whether a passport may play a video and announces the answer through the
 * notification centre. A signed form post is kept in pendingRequest so that it can be cancelled;
 * the unsigned query is started and not kept. Both report to one shared listener, which hands the
 * result to userAuthDidSucceed or userAuthDidFailed, where the notification is posted. The
 * notifications carry no video or request, so observers cannot tell from them which check was
 * answered.
 */
#include "Class/Utility/payVideoUtility.h"

#include "Class/Utility/JsonDataAnalyser.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbFormDataRequest.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"

#include <QUrl>

namespace {

// The class answers the requests' reports itself.
class UserAuthListener : public NimbHTTPRequestDelegate {
public:
    void requestFinished(NimbHTTPRequest& request) override { payVideoUtility::userAuthDidSucceed(request); }
    void requestFailed(NimbHTTPRequest& request) override { payVideoUtility::userAuthDidFailed(request); }
};

// The function-local static lives until the program ends, so the delegate pointer given to a
// request stays valid however late it reports.
UserAuthListener& listener()
{
    static UserAuthListener instance;
    return instance;
}

// The pending signed request (main thread only).
std::shared_ptr<NimbHTTPRequest>& pendingRequest()
{
    static std::shared_ptr<NimbHTTPRequest> request;
    return request;
}

void post(const char* name, const QVariantMap& userInfo = {})
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
}

void startWithListener(const std::shared_ptr<NimbHTTPRequest>& request)
{
    request->setDelegate(&listener());
    request->setNumberOfTimesToRetryOnTimeout(3);
    request->startAsynchronous();
}

} // namespace

// The order of the parts is fixed, and the literal 0 has to equal the "channel" field that
// sendUserAuthRequest posts. For passport "u", pid "12" and vid "34" the hashed text is "u12340"
// followed by the key.
QString payVideoUtility::signature(const QString& passport, const QString& pid, const QString& vid)
{
    // The signing text is a configuration value; it is never logged.
    const QString key = platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("PermissionSignKey"));
    return StringAdditions::md5Hash(passport + pid + vid + QStringLiteral("0") + key);
}

void payVideoUtility::sendUserAuthRequest(const QString& passport, const QString& pid, const QString& vid)
{
    // Comes before the passport check, so a call with an empty passport also ends the earlier
    // check. The cancel has to precede the reset, which drops the reference needed for it.
    cancelUserAuthRequest();
    pendingRequest().reset();
    if (passport.isEmpty()) {
        post(kUserAuthFailed);
        return;
    }
    const QString store = platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("PaidVideoStoreBase"));
    auto request = NimbFormDataRequest::requestWithURL(QUrl(store + QStringLiteral("/view/checkpermission")));
    pendingRequest() = request;
    request->setPostValue(passport, QStringLiteral("passport"));
    request->setPostValue(pid, QStringLiteral("pid"));
    request->setPostValue(vid, QStringLiteral("vid"));
    request->setPostValue(QStringLiteral("0"), QStringLiteral("channel"));
    request->setPostValue(signature(passport, pid, vid), QStringLiteral("sign"));
    startWithListener(request);
}

void payVideoUtility::sendUserAuthRequest(const QString& passport, const QString& cid, const QString& pid,
                                          const QString& vid)
{
    // The values are escaped so that none of them can add or change a field of the query.
    auto escaped = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // All four values go into one arg call, which fills the places in a single pass. Chained calls
    // would misread escaped text: "+" becomes "%2B", whose "%2" looks like a place marker.
    const QString address = ConfigurationCenter::sharedCenter().urlBase_yule()
        + QStringLiteral("/client/tv/checkUserForFeeVideo.action?")
        + QStringLiteral("ppt=%1&cid=%2&subjectId=%3&vid=%4").arg(escaped(passport), escaped(cid), escaped(pid), escaped(vid));
    startWithListener(NimbHTTPRequest::requestWithURL(QUrl(address)));
}

// Does nothing before the first signed request. The reference is kept after the cancel; the next
// signed call drops it.
void payVideoUtility::cancelUserAuthRequest()
{
    if (const auto request = pendingRequest())
        request->cancel();
}

void payVideoUtility::userAuthDidSucceed(NimbHTTPRequest& request)
{
    bool success = false;
    QString memberKey;
    const QString text = request.responseString();
    // Anything ahead of the first brace is skipped before parsing. A response without a brace ends
    // as userAuthFailed.
    const qsizetype brace = text.indexOf(QLatin1Char('{'));
    if (brace >= 0) {
        const QVariant result = JsonDataAnalyser::analyse(text.mid(brace));
        for (const QVariant& element : result.toList()) {
            if (!Shortcuts::isDictionary(element))
                continue;
            const QVariantMap answer = element.toMap();
            // The dictionaries are read as one answer: a "state" of 1 in any of them grants the
            // right and no later one withdraws it, while the last member key read replaces earlier
            // ones.
            for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
                if (it.key() == QLatin1String("state") && Shortcuts::integerValue(it.value()) == 1)
                    success = true;
                else if (it.key() == QLatin1String(kAntileechKey))
                    memberKey = Shortcuts::descriptionText(it.value());
            }
        }
    }
    // A member key that was read is attached whatever the outcome, so observers must go by the
    // notification's name and not by the presence of the key.
    QVariantMap userInfo;
    if (!memberKey.isNull())
        userInfo.insert(QString::fromLatin1(kAntileechKey), memberKey);
    post(success ? kUserAuthSuccess : kUserAuthFailed, userInfo);
}

void payVideoUtility::userAuthDidFailed(NimbHTTPRequest&)
{
    post(kUserAuthFailed);
}
