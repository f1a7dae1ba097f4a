/*
 * Builds the address of the bind page and the unbind, bind-list and share requests, and turns
 * their answers into results for the item that asked. Each request checks its arguments, fills the
 * item with an endpoint and a parser and hands it to the request channel, whose answer comes back
 * through parseShareModuleResult. A bind result needs no request: its text is already at hand, so
 * it is parsed at once and only delivered through the channel. The last bind item is the one
 * shared state, kept under m_lock so that a newer result or a cancel can withdraw it.
 */
#include "modules/UserCenter/UserCenter/UserCenterShareManager.h"

#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace {

UserCenterRequestManager& shareChannel()
{
    return UserCenterRequestManager::shareInstace();
}

ParseMethod shareModuleParser()
{
    // The parse function is static and touches no member, so it can run on a worker without
    // m_lock.
    return [](DataParser&, const QString& text) { return UserCenterShareManager::parseShareModuleResult(text); };
}

} // namespace

QString UserCenterShareManager::constructUserBindUrlWithProvider(const QString& passport,
                                                                 const ProviderItemPtr& provider) const
{
    if (passport.isEmpty() || !provider)
        return QString();
    return UserCenterExtend::constructUrlWithBase(
        UserCenterExtend::userCenterHost() + QStringLiteral("/third/bind.json"),
        {{QStringLiteral("provider"), provider->provider}, {QStringLiteral("passport"), passport}}, true);
}

void UserCenterShareManager::parseBindResultWithString(const QString& text, const RequestItemPtr& item)
{
    if (!item)
        return;
    // Only a null text counts as missing; an empty one that is not null goes on to the parser.
    // Leaving here keeps an earlier bind item as it was.
    if (text.isNull()) {
        shareChannel().sendErrorCode(64, {}, item);
        return;
    }
    {
        // The lock covers only the exchange of the item. Delivery runs after its release because
        // the mutex is not recursive: a result handler calling cancelBindRequest on the same
        // thread would otherwise block on it.
        std::lock_guard lock(m_lock);
        if (m_privateItem && m_privateItem->requestState != RequestStateFinished)
            shareChannel().cancelRequest(m_privateItem);
        m_privateItem = item;
    }
    shareChannel().returnSuccessResult(bindParseMethod(text), item);
}

void UserCenterShareManager::cancelBindRequest()
{
    std::lock_guard lock(m_lock);
    // An item that is already finished is let go without a cancel.
    if (m_privateItem && m_privateItem->requestState != RequestStateFinished)
        shareChannel().cancelRequest(m_privateItem);
    m_privateItem.reset();
}

void UserCenterShareManager::unbindUser(const QString& passport, const ProviderItemPtr& provider,
                                        const RequestItemPtr& item)
{
    if (!item)
        return;
    if (passport.isEmpty() || !provider) {
        shareChannel().sendErrorCode(64, {}, item);
        return;
    }
    UserCenterExtend::setUserCenterEndpoint(*item, "/third/unbind.json",
                                            {{QStringLiteral("passport"), passport},
                                             {QStringLiteral("provider"), provider->provider},
                                             {QStringLiteral("gid"), UserCenterExtend::gid()}},
                                            shareModuleParser());
    shareChannel().addRequestToManager(item);
}

void UserCenterShareManager::getBindListFor(const QString& passport, const RequestItemPtr& item)
{
    if (!item)
        return;
    if (passport.isEmpty()) {
        shareChannel().sendErrorCode(64, {}, item);
        return;
    }
    UserCenterExtend::setUserCenterEndpoint(
        *item, "/third/bindlist.json",
        {{QStringLiteral("passport"), passport}, {QStringLiteral("gid"), UserCenterExtend::gid()}},
        shareModuleParser());
    shareChannel().addRequestToManager(item);
}

void UserCenterShareManager::shareUser(const QString& passport, const QString& content, const QString& videoId,
                                       const QString& videoTypeID, const ProviderItemPtr& provider,
                                       const RequestItemPtr& item)
{
    if (!item)
        return;
    if (passport.isEmpty() || content.isEmpty() || videoId.isEmpty() || !provider) {
        shareChannel().sendErrorCode(64, {}, item);
        return;
    }
    // A text that is no number reads as 0, so " 9001 " gives ugc 1 while "", "abc" and "9002" give
    // 0; a missing type id is therefore no error.
    const bool ugc = videoTypeID.trimmed().toInt() == 9001;
    UserCenterExtend::setUserCenterEndpoint(*item, "/share.json",
                                            {{QStringLiteral("passport"), passport},
                                             {QStringLiteral("content"), content},
                                             {QStringLiteral("vid"), videoId},
                                             {QStringLiteral("ugc"), ugc ? 1 : 0},
                                             {QStringLiteral("provider"), provider->provider}},
                                            shareModuleParser());
    shareChannel().addRequestToManager(item);
}

QVariant UserCenterShareManager::bindParseMethod(const QString& text)
{
    const auto checked = UserCenterParser::checkAnswerText(text);
    if (!checked.attachment)
        return UserCenterParser::getFailedPresentationFrom(checked.refused);
    return *checked.attachment;
}

QVariant UserCenterShareManager::parseShareModuleResult(const QString& text)
{
    const auto found = UserCenterParser::attachmentOf(text);
    if (!found.attachment)
        return UserCenterParser::getFailedPresentationFrom(found.decoded);
    const QVariantMap& attachment = *found.attachment;
    // Having an attachment is not yet success; its status decides. 0 returns the attachment
    // itself, 20019 and 21327 get a fixed message, and another code, say 5, becomes a general
    // failure built from the same attachment.
    switch (UserCenterParser::statusCodeOf(attachment)) {
    case 0:
        return attachment;
    case 20019:
        return UserCenterParser::getFailedPresentationFromErrorCode(20019, QStringLiteral("您已分享过相同的内容"),
                                                                    attachment);
    case 21327:
        return UserCenterParser::getFailedPresentationFromErrorCode(21327, QStringLiteral("第三方账号绑定已过期"),
                                                                    attachment);
    default:
        return UserCenterParser::getFailedPresentationFrom(attachment);
    }
}
