/*
 * Expands one macro list twice, into the table of names and into a getter and setter per counter,
 * so names, order and accessors stay in step. A counter's key is the text of its getter's name, so
 * renaming a getter also changes which stored value it reads.
 */
#include "modules/DebugCenter/DebugCenter+LogCenter.h"

namespace DebugCenterLogCenter {

const std::array<QString, 17>& counterNames()
{
#define DEBUG_CENTER_NAME(getter, setter) QStringLiteral(#getter),
    // A list longer than 17 fails to compile, while a shorter one would leave empty names at the
    // end.
    static const std::array<QString, 17> names{DEBUG_CENTER_LOG_COUNTERS(DEBUG_CENTER_NAME)};
#undef DEBUG_CENTER_NAME
    return names;
}

void addToCounter(const QString& name, qlonglong delta)
{
    auto center = DebugCenter::debugCenterForLogCenter();
    center->setInteger(center->integerForKey(name) + delta, name);
}

#define DEBUG_CENTER_DEFINE_COUNTER(getter, setter)                                                       \
    qlonglong getter(const DebugCenter& center) { return center.integerForKey(QStringLiteral(#getter)); } \
    void setter(DebugCenter& center, qlonglong value) { center.setInteger(value, QStringLiteral(#getter)); }
DEBUG_CENTER_LOG_COUNTERS(DEBUG_CENTER_DEFINE_COUNTER)
#undef DEBUG_CENTER_DEFINE_COUNTER

} // namespace DebugCenterLogCenter
