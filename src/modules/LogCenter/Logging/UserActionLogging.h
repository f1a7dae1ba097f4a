#pragma once
// The common steps of every user-action logging operation: the test of the
// record statistics switch (skipped by the operations that say so), one
// user-action record with the action id as decimal text, the operation's
// fields, and the hand-over to the Log center. Nothing is reported back.
#include "modules/LogCenter/LogItem/DMLogItem.h"

#include <QVariant>

#include <functional>

namespace UserActionLogging {

enum class Check { SwitchOn, Skip };
using Fill = std::function<void(DMUserActionLogItem&)>;

// Builds and hands over the record; nothing while the switch is off unless
// the check is skipped.
void send(unsigned actionID, const Fill& fill = {}, Check check = Check::SwitchOn);
// Only the aid and vid.
void sendWithIds(unsigned actionID, const QString& aid, const QString& vid, Check check = Check::SwitchOn);
// Stores the value under the key of the memo dictionary; a nil (invalid)
// value leaves the key out.
void setMemo(DMUserActionLogItem& item, const QString& key, const QVariant& value);
// "1" for true, "0" for false.
QString boolText(bool value);
// "1" for false, "0" for true: settings recorded inverted.
QString invertedText(bool value);

} // namespace UserActionLogging
