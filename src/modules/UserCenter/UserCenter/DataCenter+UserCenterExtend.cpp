/*
 * Prepares and sends the requests of the user center. setUserCenterEndpoint() gives an item its
 * address, parameters and default validate method; sendUserCenterRequest() turns its caching off
 * and hands it to DataCenter together with that method. The validate methods then write the
 * parameters into the address as an encoded query. Host and salt come from the application bundle,
 * and gid() makes a device identifier once and stores it in the user defaults.
 */
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"

#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"

#include <array>
#include <mutex>
#include <utility>

namespace UserCenterExtend {

namespace {

const QString kUserCenterGidKey = QStringLiteral("userCenterGid");
const QString kUserCenterPostDataKey = QStringLiteral("KUserCenterReqestPostData");

// Read anew for each address, so that a changed setting shows in the next request.
QVariantMap userCenterDefaultParams()
{
    auto& config = ConfigurationCenter::sharedCenter();
    auto& channel = UserCenterRequestManager::shareInstace();
    return {{QStringLiteral("poid"), config.poid()},
            {QStringLiteral("plat"), config.plat()},
            {QStringLiteral("partner"), config.partnerID()},
            {QStringLiteral("sver"), config.appVersion()},
            {QStringLiteral("sysver"), config.systemVersion()},
            {QStringLiteral("api_key"), config.getOpenApiKey()},
            {QStringLiteral("ts"), channel.ts()},
            {QStringLiteral("verify"), channel.verify()}};
}

void userCenterSetSignedAddress(RequestItem& item, const QVariantMap& params, bool defaults)
{
    // Replaces the address with its finished form, so this must run once per item: a second run
    // would append another "?" and the parameters again.
    item.finalUrl = constructUrlWithBase(item.finalUrl, params, defaults);
    // The query is already percent-encoded; encoding it again would turn "%20" into "%2520".
    item.shouldEncodeUrl = false;
}

} // namespace

QString userCenterHost()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("UserCenterBase"));
}

QString userCenterSalt()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("UserCenterSalt"));
}

QString signatureOf(const QString& ts)
{
    // The salt follows the text directly: "100" with a salt "abc" hashes "100abc".
    return StringAdditions::md5Hash(ts + userCenterSalt());
}

QString constructUrlWithBase(const QString& base, const QVariantMap& params, bool appendDefaultParams)
{
    QVariantMap all = params;
    if (appendDefaultParams) {
        const QVariantMap defaults = userCenterDefaultParams();
        // A default replaces a parameter of the same name given by the caller. An empty default is
        // skipped, so there the caller's value stays.
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
            if (!it.value().toString().isEmpty())
                all.insert(it.key(), it.value());
    }
    // A null base becomes an empty text, so the result is never null.
    QString url = base.isNull() ? QStringLiteral("") : base;
    QStringList pairs;
    // The map is walked in key order, so {b: 2, a: 1} gives "a=1&b=2" whatever the order of
    // insertion.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // Only a null text leaves the parameter out; an empty one is sent as "key=".
        const QString value = Shortcuts::descriptionText(it.value());
        if (value.isNull())
            continue; // a parameter without value is left out
        pairs << EndpointSupport::encodedComponent(it.key()) + QLatin1Char('=')
                + EndpointSupport::encodedComponent(value);
    }
    // The "?" is added without a look at the base, which therefore must not carry a query of its
    // own.
    if (!pairs.isEmpty())
        url += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    return url;
}

bool defaultValidateMethod(DataCenter&, RequestItem& item)
{
    userCenterSetSignedAddress(item, item.additionalParams, true);
    return true;
}

bool withoutDefaultParamsValidateMethod(DataCenter&, RequestItem& item)
{
    userCenterSetSignedAddress(item, item.additionalParams, false);
    return true;
}

bool postRequestValidateMethod(DataCenter&, RequestItem& item)
{
    QVariantMap params = item.additionalParams;
    // take() removes the form from the parameters, so its fields stay out of the address. Without
    // an entry under that key the form is an empty map.
    const QVariantMap form = params.take(kUserCenterPostDataKey).toMap();
    userCenterSetSignedAddress(item, params, true);
    // From here on the item holds the form fields alone. With {uid: 7, form: {name: x}} the
    // address gets uid=7 and the defaults, and {name: x} stays in the item.
    item.additionalParams = form;
    return true;
}

void setUserCenterEndpoint(RequestItem& item, const char* path, const QVariantMap& params, ParseMethod parse)
{
    // Joined without a separator, so the slash between host and path has to be part of one of
    // them.
    item.finalUrl = userCenterHost() + QString::fromLatin1(path);
    item.additionalParams = params;
    // Overwrites any earlier choice: an item that needs one of the other validate methods must be
    // given it after this call.
    item.validateMethod = &defaultValidateMethod;
    item.parseMethod = std::move(parse);
}

int sendUserCenterRequest(const RequestItemPtr& item)
{
    // Uses the parse method stored in the item; a null item sends nothing and gives 0.
    return item ? sendUserCenterRequest(item, item->parseMethod) : 0;
}

int sendUserCenterRequest(const RequestItemPtr& item, const ParseMethod& parse)
{
    if (!item)
        return 0;
    // Overrides whatever cache settings the caller gave the item.
    item->getDataFromCache = false;
    item->needsCacheResponse = false;
    item->cachePolicy = 0;
    return DataCenter::sharedCenter().sendRequestWithRequestItem(item, item->validateMethod, parse);
}

QString deviceCodeForModel(const QString& model)
{
    // The platform's model names and the older ones the service knows.
    static const std::array<std::pair<const char*, const char*>, 6> codes{{
        {"iPhone", "0101"},
        {"Phone", "0101"},
        {"iPad", "0102"},
        {"Tablet", "0102"},
        {"iPod", "0103"},
        {"Media Player", "0103"},
    }};
    // The first name contained in the model wins, with case respected: "iPhone14,2" gives "0101"
    // and "iPad13,1" gives "0102". A model that holds none of the names gets "ffff".
    for (const auto& [name, code] : codes)
        if (model.contains(QLatin1String(name)))
            return QString::fromLatin1(code);
    return QStringLiteral("ffff");
}

QString gid()
{
    static std::mutex lock; // workers and the main thread may ask first together
    // Held from the lookup to the store, so that two first callers get the same identifier.
    std::lock_guard guard(lock);
    auto& defaults = platform::UserDefaults::standard();
    // A stored identifier wins, so a later change of the user ID or model does not alter it.
    const QString stored = defaults.stringForKey(kUserCenterGidKey);
    if (!stored.isEmpty())
        return stored;
    // For a phone the text begins "01" + "0101" + "1074" + "1000", that is "01010110741000", and
    // the hash of the user ID follows.
    const QString made = QStringLiteral("01") + deviceCodeForModel(platform::Device::current().facts().model)
        + QStringLiteral("1074") + QStringLiteral("1000")
        + StringAdditions::md5Hash(ConfigurationCenter::sharedCenter().userID());
    defaults.setObject(made, kUserCenterGidKey);
    defaults.synchronize();
    return made;
}

} // namespace UserCenterExtend
