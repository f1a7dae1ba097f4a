#pragma once
// Reads the values of a promotion item's action text: a URL-like text whose
// query (after the first "?") holds "&"-separated key=value pairs. Keys are
// case-sensitive ("cateCode", not "catecode").
//
// The number readers answer -1 when "<key>=" occurs nowhere in the text
// (not even before the "?"), else the leading integer of the key's value
// (0 for no value or no digits). The address stays percent-encoded.
#include <QString>

namespace ActivityZoneInfoParser {

// The value after "<prefix>" in the first query component that begins with
// it; a null text when the text has no "?" or no component begins so.
// `prefix` is the key followed by "=".
QString getSufStringByPreString(const QString& prefix, const QString& sourceString);

int getActivityType(const QString& info);     // "urlFlag"
int getActivityActionId(const QString& info); // "action"
int getActivityVid(const QString& info);      // "vid"
int getActivitySid(const QString& info);      // "sid"
int getActivityCateCode(const QString& info); // "cateCode"
// "url": a null text when "url=" occurs nowhere in the text.
QString getActivityActionUrl(const QString& info);

} // namespace ActivityZoneInfoParser
