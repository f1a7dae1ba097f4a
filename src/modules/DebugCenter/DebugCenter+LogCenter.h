#pragma once
// The Log center's counters, one integer each under its own name, counting
// records at each stage of their way (created, received, cached, sent, handed
// on, dropped). They live on the instance named "LogCenter".
#include "modules/DebugCenter/DebugCenter.h"

#include <array>

// The 17 counters, in the order the debug record sends them.
#define DEBUG_CENTER_LOG_COUNTERS(X)                                                                      \
    X(actionStartupLogGenerated, setActionStartupLogGenerated)                                            \
    X(actionStartup1LogGenerated, setActionStartup1LogGenerated)                                          \
    X(actionWakeupLogGenerated, setActionWakeupLogGenerated)                                              \
    X(playingVVLogGenerated, setPlayingVVLogGenerated)                                                    \
    X(playingRealVVLogGenerated, setPlayingRealVVLogGenerated)                                            \
    X(playingFinishLogGenerated, setPlayingFinishLogGenerated)                                            \
    X(playingTimeLogGenerated, setPlayingTimeLogGenerated)                                                \
    X(playingBGVVLogGenerated, setPlayingBGVVLogGenerated)                                                \
    X(allLogGenerated, setAllLogGenerated)                                                                \
    X(realTimeLogReceived, setRealTimeLogReceived)                                                        \
    X(realTimeLogCached, setRealTimeLogCached)                                                            \
    X(realTimeLogSent, setRealTimeLogSent)                                                                \
    X(realTimeLogForward, setRealTimeLogForward)                                                          \
    X(delayedLogReceived, setDelayedLogReceived)                                                          \
    X(delayedLogCached, setDelayedLogCached)                                                              \
    X(delayedLogSent, setDelayedLogSent)                                                                  \
    X(logCenterDiscarded, setLogCenterDiscarded)

namespace DebugCenterLogCenter {

// The counter names in order.
const std::array<QString, 17>& counterNames();

// Reads the counter of that name on the "LogCenter" instance, adds `delta`
// and writes the sum back (nothing sticks without a debug store).
void addToCounter(const QString& name, qlonglong delta = 1);

#define DEBUG_CENTER_DECLARE_COUNTER(getter, setter)                                                      \
    qlonglong getter(const DebugCenter& center);                                                          \
    void setter(DebugCenter& center, qlonglong value);
DEBUG_CENTER_LOG_COUNTERS(DEBUG_CENTER_DECLARE_COUNTER)
#undef DEBUG_CENTER_DECLARE_COUNTER

} // namespace DebugCenterLogCenter
