/*
 * Fills request items for two account calls, hands them to the shared request channel and turns
 * the answers into result values. The parser set on an item gets the answer text later and gives
 * back either the payload or a failed presentation. The token refresh also acts on the state held
 * by UserCenter: it can log the current user out or update its fields.
 */
#include "modules/UserCenter/UserCenter/UserCenterCommonManager.h"

#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QVariantList>

void UserCenterCommonManager::requestThirdPartyList(const QString& passport, const RequestItemPtr& item)
{
    if (!item)
        return;
    QVariantMap params;
    if (!passport.isEmpty())
        params.insert(QStringLiteral("passport"), passport);
    UserCenterExtend::setUserCenterEndpoint(*item, "/third/provider.json", params,
                                            [](DataParser&, const QString& text) { return parseProviderListResult(text); });
    UserCenterRequestManager::shareInstace().addRequestToManager(item);
}

void UserCenterCommonManager::reflushWithPassport(const QString& passport, const QString& token,
                                                  const RequestItemPtr& item)
{
    if (!item)
        return;
    // Nothing is sent here, yet the item still gets an answer, so its owner is not left waiting.
    if (passport.isEmpty() || token.isEmpty()) {
        UserCenterRequestManager::shareInstace().sendErrorCode(64, {}, item);
        return;
    }
    UserCenterExtend::setUserCenterEndpoint(
        *item, "/loginwithtoken.json",
        {{QStringLiteral("passport"), passport},
         {QStringLiteral("gid"), UserCenterExtend::gid()},
         {QStringLiteral("token"), token}},
        [](DataParser&, const QString& text) { return reflashViaTokenParseMethod(text); });
    UserCenterRequestManager::shareInstace().addRequestToManager(item);
}

QVariant UserCenterCommonManager::parseProviderListResult(const QString& text)
{
    const auto checked = UserCenterParser::checkAnswerText(text);
    if (!checked.attachment)
        return UserCenterParser::getFailedPresentationFrom(checked.refused);
    QVariantList providers;
    // Entries that are not dictionaries are skipped: two dictionaries and a bare string give two
    // providers.
    for (const QVariant& entry : Shortcuts::arrayForKey(*checked.attachment, QStringLiteral("providers")))
        if (Shortcuts::isDictionary(entry))
            providers.append(QVariant::fromValue(std::make_shared<ProviderItem>(entry.toMap())));
    return providers;
}

QVariant UserCenterCommonManager::reflashViaTokenParseMethod(const QString& text)
{
    // The attachment is taken before its status is judged, because -1 has to be told apart from
    // the other refusals.
    const auto found = UserCenterParser::attachmentOf(text);
    if (!found.attachment)
        return UserCenterParser::getFailedPresentationFrom(found.decoded);
    const QVariantMap& attachment = *found.attachment;
    const int status = UserCenterParser::statusCodeOf(attachment);
    if (status == -1) {
        // The logout broadcast is waited for, so observers have seen the user go before this
        // failure is returned.
        UserCenter::shareInstance().logoutCurrentUser();
        return UserCenterParser::getFailedPresentationFrom(
            QVariantMap{{QString::fromLatin1(kUserCenterReqestError), 4}});
    }
    if (status != 0)
        return UserCenterParser::getFailedPresentationFrom(attachment);
    const UserInterfacePtr current = UserCenter::shareInstance().getCurrentUser();
    if (!current)
        return UserCenterParser::getFailedPresentationFrom(
            QVariantMap{{QString::fromLatin1(kUserCenterReqestError), 8}});
    // Another account may have logged in since the request was sent. The uid check keeps one
    // account's fields out of another, which is then returned unchanged.
    if (current->getModelUid() == Shortcuts::descriptionText(attachment.value(QStringLiteral("uid"))))
        current->updateWithDic(attachment);
    return QVariant::fromValue(current);
}
