#pragma once
// How hard a video task works: its download window, whether it cleans up
// after itself, whether it fetches the whole video, the priority of its
// downloads and the byte limit of its segment pool. Every field is atomic,
// so any thread may read a strategy while the main thread sets it.
#include <atomic>
#include <memory>

class VideoDownloadStrategy {
public:
    using Ptr = std::shared_ptr<VideoDownloadStrategy>;

    int requestCountLimit() const { return m_requestCountLimit; }
    void setRequestCountLimit(int v) { m_requestCountLimit = v; }
    bool releaseCacheBySelf() const { return m_releaseCacheBySelf; }
    void setReleaseCacheBySelf(bool v) { m_releaseCacheBySelf = v; }
    bool completeBySelf() const { return m_completeBySelf; }
    void setCompleteBySelf(bool v) { m_completeBySelf = v; }
    int requestPriority() const { return m_requestPriority; }
    void setRequestPriority(int v) { m_requestPriority = v; }
    // 4294967295 stands for no practical limit, 0 for no check.
    unsigned cacheCapacity() const { return m_cacheCapacity; }
    void setCacheCapacity(unsigned v) { m_cacheCapacity = v; }
    bool shouldReportWhenComplete() const { return m_shouldReportWhenComplete; }
    void setShouldReportWhenComplete(bool v) { m_shouldReportWhenComplete = v; }

private:
    std::atomic<int> m_requestCountLimit{10};
    std::atomic<bool> m_releaseCacheBySelf{true};
    std::atomic<bool> m_completeBySelf{false};
    std::atomic<int> m_requestPriority{0};
    std::atomic<unsigned> m_cacheCapacity{4294967295u};
    std::atomic<bool> m_shouldReportWhenComplete{false};
};

class VideoDownloadStrategyFactory {
public:
    // Preset 0 plays, 2 preloads; 1 and 3 fetch whole videos; any other
    // type gives the defaults.
    static VideoDownloadStrategy::Ptr getVideoDownloadStrategyViaType(int type);
};
