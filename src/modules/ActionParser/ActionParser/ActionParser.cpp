/*
 * Filters an address by length and prefix, has the factory turn it into a command, keeps that
 * command and posts it as a notification for whoever observes this parser. Addresses that yield no
 * command are dropped without a post.
 */
#include "modules/ActionParser/ActionParser/ActionParser.h"

#include "modules/ActionParser/ActionParser/ActionCommandFactory.h"
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "platform/foundation/NotificationCenter.h"

ActionParser::ActionParser(const QString& scheme) : m_prefix(ActionUrlParsUtility::actionUrlPrefix(scheme)) {}

void ActionParser::handleUrl(const QString& url)
{
    // The length is checked before any parsing, which bounds the work spent on one address.
    if (url.isEmpty() || url.size() > kMaxActionUrlLength)
        return;
    const auto actionUrl = ActionUrlParsUtility::getClearLowercaseActionStr(url, m_prefix);
    if (!actionUrl)
        return;
    // A null result also overwrites the earlier command, whereas the returns above leave it in
    // place.
    m_actionCmd = parseActionUrl(*actionUrl);
    if (m_actionCmd)
        platform::NotificationCenter::defaultCenter().post(
            kActionParsingNotification, this,
            {{kActionParserNotificaitonCommandKey, QVariant::fromValue(m_actionCmd)}});
}

ActionCommandPtr ActionParser::parseActionUrl(const QString& actionUrl) const
{
    if (!isValid())
        return nullptr;
    return ActionCommandFactory::read(actionUrl, m_prefix).getActionCommand();
}
