/*
 * Builds a user-action record, lets the caller's callback set its fields and hands it to the
 * shared Log center.
 */
#include "modules/LogCenter/Logging/UserActionLogging.h"

#include "modules/LogCenter/LogCenter.h"

namespace UserActionLogging {

void send(unsigned actionID, const Fill& fill, Check check)
{
    auto& center = LogCenter::sharedCenter();
    // Tested before the record is built, so a refused call never runs the callback.
    if (check == Check::SwitchOn && !center.recordStatisticsOn())
        return;
    auto item = LogItem::logItem<DMUserActionLogItem>();
    item->actionID = QString::number(actionID);
    if (fill)
        fill(*item);
    center.sendLogItem(item);
}

void sendWithIds(unsigned actionID, const QString& aid, const QString& vid, Check check)
{
    // Capturing by reference is enough, since send runs the callback before it returns.
    send(
        actionID,
        [&](DMUserActionLogItem& item) {
            item.aid = aid;
            item.vid = vid;
        },
        check);
}

void setMemo(DMUserActionLogItem& item, const QString& key, const QVariant& value)
{
    if (value.isValid())
        item.memoDictionary.insert(key, value);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString invertedText(bool value)
{
    return boolText(!value);
}

} // namespace UserActionLogging
