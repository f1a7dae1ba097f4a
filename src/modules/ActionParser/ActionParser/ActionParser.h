#pragma once
// The parser of action addresses: it finds the accepted prefix in an
// address, reads the command that follows and hands it on with the event
// "kActionParsingNotification" (object: the parser; userInfo
// {"kActionParserNotificaitonCommandKey": the command}), posted
// synchronously, so its listener acts before handleUrl() returns. Addresses
// that give no command are dropped silently. Main thread only.
#include "modules/ActionParser/ActionParser/ActionCommand.h"

#include <QString>

inline const QString kActionParsingNotification = QStringLiteral("kActionParsingNotification");
inline const QString kActionParserNotificaitonCommandKey = QStringLiteral("kActionParserNotificaitonCommandKey");

class ActionParser {
public:
    // Addresses longer than this are dropped unread.
    static constexpr qsizetype kMaxActionUrlLength = 64 * 1024;

    // Accepts "<scheme>://qva://action.cmd?action=" in lower case; an empty
    // scheme accepts nothing.
    explicit ActionParser(const QString& scheme);

    bool isValid() const { return !m_prefix.isEmpty(); }
    QString prefix() const { return m_prefix; }

    // Parses the address and posts the command when one results. An address
    // without the prefix changes nothing; otherwise the result, command or
    // none, replaces actionCmd().
    void handleUrl(const QString& url);
    // The command of an address that begins with the prefix, or null.
    ActionCommandPtr parseActionUrl(const QString& actionUrl) const;
    // The command of the latest parse.
    ActionCommandPtr actionCmd() const { return m_actionCmd; }

private:
    QString m_prefix;
    ActionCommandPtr m_actionCmd;
};
