#pragma once
// A second response cache object of the Data center with the HTTP client's
// usual setup: it obeys cache-control headers, has the default policy and
// keeps its files in the default folder "NimbHTTPRequestCache" of the caches
// folder, the one the shared response cache uses.
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/Utility/Classes/M9/Singleton.h"

// The singleton guard comes first, so a stray construction fails before the
// cache touches its folder.
class CacheManager : public m9::GuardedSingleton<CacheManager>, public NimbDownloadCache {
    friend class m9::GuardedSingleton<CacheManager>;

public:
    static CacheManager& sharedManager() { return sharedInstance(); }

private:
    CacheManager() = default;
    ~CacheManager() override = default;
};
