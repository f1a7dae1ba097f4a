#pragma once
// The response store for answers and pictures that must outlive cache
// clearing: the channel structure, channel icons and music-album pictures.
// It works like the HTTP client's response cache (same policies, expiry,
// keys and files) but keeps its two stores in the folder "Permanent" of the
// offline-data folder, apart from the shared cache that clearing empties.
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"

class PermanentDataCache : public NimbDownloadCache {
public:
    // A store in defaultStoragePath() that obeys the server's cache-control
    // headers. Creating one never touches the shared cache's folder.
    PermanentDataCache();

    // The one store the client uses, created on first use.
    static PermanentDataCache& sharedCache();
    // The folder "Permanent" of the offline-data folder; empty when that
    // folder cannot be made, and a store without a folder finds nothing.
    static QString defaultStoragePath();
};
