#pragma once
// Cache policy bits and storage policies of the HTTP client's response
// caches, as the request engine sets them on its requests.
namespace ResponseCacheStores {

enum CachePolicyBits {
    DoNotReadFromCache = 1,
    DoNotWriteToCache = 2,
    AskServerIfModifiedWhenStale = 4,
    AskServerIfModified = 8,
    OnlyLoadIfNotCached = 16,
    DontLoad = 32,
    FallbackToCacheIfLoadFails = 64,
};
// Where a stored answer lives.
enum StoragePolicy { SessionStorage = 0, PermanentStorage = 1 };

} // namespace ResponseCacheStores
