/*
 * Gathers what endpoint code draws on: build values from the main bundle's information file,
 * address filling, the search settings and answer checks. The host and signing-text getters go
 * through infoText and read the bundle on each call, and the search settings pass straight to the
 * shared ConfigurationCenter, so no state is kept here. fillURL builds an address, and
 * setFilledURL stores it in a request item.
 */
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"

#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

#include <mutex>

namespace EndpointSupport {

namespace {

QString infoText(const char* key)
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QString::fromLatin1(key));
}

} // namespace

bool isTablet()
{
    return platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
}

ConfigurationCenter& config()
{
    return ConfigurationCenter::sharedCenter();
}

QString encodedComponent(const QString& value)
{
    return URLEncoding::URLEncodedString(value);
}

QString fillURL(const QString& urlTemplate, const QString& base, const QStringList& values)
{
    // Walks the template once and writes to a separate text, so a "%@" inside the base or a value
    // is never taken for a placeholder. Template "%@/s?k=%@&p=%d" with base "B" and values "a&b"
    // and "2" gives "B/s?k=a%26b&p=2".
    QString out;
    out.reserve(urlTemplate.size() + base.size() + 16 * values.size());
    int next = -1; // -1: the base
    for (qsizetype i = 0; i < urlTemplate.size(); ++i) {
        const QChar c = urlTemplate.at(i);
        // A "%" followed by anything else, or standing last, is copied as it is, so escapes
        // already in the template survive.
        const bool placeholder = c == QLatin1Char('%') && i + 1 < urlTemplate.size()
            && (urlTemplate.at(i + 1) == QLatin1Char('@') || urlTemplate.at(i + 1) == QLatin1Char('d'));
        if (!placeholder) {
            out += c;
            continue;
        }
        ++i;
        if (next < 0)
            out += base;
        else if (next < values.size())
            out += encodedComponent(values.at(next));
        // Counts on past the last value too, so surplus placeholders vanish from the address.
        ++next;
    }
    return out;
}

void setFilledURL(RequestItem& item, const QString& urlTemplate, const QString& base, const QStringList& values)
{
    item.finalUrl = fillURL(urlTemplate, base, values);
    item.shouldEncodeUrl = false;
}

QString userVideoHost()
{
    return infoText("UserVideoSiteBase");
}

QString mobileSiteHost()
{
    return infoText("MobileSiteBase");
}

QString commentServiceHost()
{
    return infoText("CommentServiceBase");
}

QString voteServiceHost()
{
    return infoText("VoteServiceBase");
}

QString storeServiceHost()
{
    return infoText("PaidVideoStoreBase");
}

QString commentSigningText()
{
    return infoText("CommentSigningText");
}

QString anonymousCommentAccount()
{
    return infoText("AnonymousCommentAccount");
}

QString permissionSigningText()
{
    return infoText("PermissionSignKey");
}

QString developmentPushToken()
{
    return infoText("DevelopmentPushToken");
}

SearchSettings searchSettings()
{
    const ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
    return {config.globalSearchScope(), config.globalSearchFilter(), config.globalSearchIncludingUgc()};
}

void setSearchSettings(const SearchSettings& settings)
{
    ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
    config.setGlobalSearchScope(settings.globalSearchScope);
    config.setGlobalSearchFilter(settings.globalSearchFilter);
    config.setGlobalSearchIncludingUgc(settings.globalSearchIncludingUgc);
}

QTimeZone serviceTimeZone()
{
    // A fixed UTC+8 zone, so dates do not depend on the device's own setting: 20:00 UTC is already
    // 04:00 of the next day.
    return QTimeZone(QByteArrayLiteral("Asia/Harbin"));
}

QVariant parsedJSON(const QString& text)
{
    return JSON::parse(text).value_or(QVariant());
}

std::optional<QVariantMap> answerWithStatus(const QString& text, int status)
{
    const auto dict = JSON::JSONDictionary(text);
    if (!dict || Shortcuts::integerForKey(*dict, QStringLiteral("status")) != status)
        return std::nullopt;
    return dict;
}

} // namespace EndpointSupport
