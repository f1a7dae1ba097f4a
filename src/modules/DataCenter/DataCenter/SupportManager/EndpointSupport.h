#pragma once
// What the endpoint sets share: the device kind, the service hosts and
// signing texts that are build configuration (never logged), filling
// address templates, and reading the service's answers.
//
// Address templates use "%@" and "%d" as placeholders, filled in order.
// Every value but the leading base is percent-encoded as a URL component
// (UTF-8), so that what a user typed ("&", "=", "+", "#", spaces, Chinese
// text) stays one value and can never add a parameter or cut the query
// short. An address filled this way is complete: validate operations that
// use it turn the engine's whole-address escaping off (it would escape the
// values' own escapes a second time).
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace EndpointSupport {

// The empty text in place of a null one.
inline QString orEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The tablet idiom; every other device counts as a phone.
bool isTablet();
ConfigurationCenter& config();

// The template with its first placeholder replaced by `base` unchanged and
// each further one by the next value, encoded. Missing values fill in as
// the empty text.
QString fillURL(const QString& urlTemplate, const QString& base, const QStringList& values);
// Sets the item's address from fillURL and turns the engine's escaping off.
void setFilledURL(RequestItem& item, const QString& urlTemplate, const QString& base, const QStringList& values);
// One value as a URL component.
QString encodedComponent(const QString& value);

// Hosts of services outside the configured bases, and the client's signing
// texts: values of the information file.
QString userVideoHost();      // "UserVideoSiteBase": user-video API and site
QString mobileSiteHost();     // "MobileSiteBase": theme list
QString commentServiceHost(); // "CommentServiceBase": comment and critics lists
QString voteServiceHost();    // "VoteServiceBase": score votes
QString storeServiceHost();   // "PaidVideoStoreBase": play permission of fee videos
QString commentSigningText();
// The account a comment is posted under when nobody is logged in.
QString anonymousCommentAccount();
QString permissionSigningText();
QString developmentPushToken();

// The search settings of the start-up switches ("globalSoCtrl"), as the
// configuration centre holds them: scope -1 means every scope.
struct SearchSettings {
    int globalSearchScope = -1;
    QString globalSearchFilter = QStringLiteral("");
    bool globalSearchIncludingUgc = false;
};
SearchSettings searchSettings();
void setSearchSettings(const SearchSettings& settings);

// The service's own time zone.
QTimeZone serviceTimeZone();

// The decoded JSON value, nothing for a text that is not JSON.
QVariant parsedJSON(const QString& text);
// The decoded dictionary when its "status" has that integer value.
std::optional<QVariantMap> answerWithStatus(const QString& text, int status);

} // namespace EndpointSupport
