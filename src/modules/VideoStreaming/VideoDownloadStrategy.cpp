/*
 * Maps a type number to a row of presets and copies that row into a new strategy.
 */
#include "modules/VideoStreaming/VideoDownloadStrategy.h"

VideoDownloadStrategy::Ptr VideoDownloadStrategyFactory::getVideoDownloadStrategyViaType(int type)
{
    struct Preset {
        int window;
        bool release;
        bool complete;
        int priority;
        unsigned capacity;
    };
    static constexpr Preset presets[] = {
        {10, true, false, 0, 524288000u},
        {10, false, true, -4, 4294967295u},
        {3, true, false, 0, 524288000u},
        {10, false, true, 0, 4294967295u},
    };
    auto strategy = std::make_shared<VideoDownloadStrategy>();
    // Guards the table index: type 5 or -1 returns the untouched defaults, a window of 10 and a
    // capacity of 4294967295.
    if (type < 0 || type > 3)
        return strategy;
    const Preset& p = presets[type];
    strategy->setRequestCountLimit(p.window);
    strategy->setReleaseCacheBySelf(p.release);
    strategy->setCompleteBySelf(p.complete);
    strategy->setRequestPriority(p.priority);
    strategy->setCacheCapacity(p.capacity);
    return strategy;
}
