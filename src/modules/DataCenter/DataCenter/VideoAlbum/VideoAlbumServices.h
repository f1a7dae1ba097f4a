#pragma once
// What the album family needs from subsystems above the Data center. Those
// subsystems plug their operations in when they start; until then each
// answer is the neutral one named below, so the album works on its own.
// Recommendations are the Data center's own endpoint, in place from the
// start (another requester may replace it, resetDefaultRecommendedVideosRequester
// brings it back).
//
// The player's video manager and the detail page's lists take part through
// VideoAlbumObserver (their answers to videoAlbumShouldClearVideoItems and
// videoAlbumShouldCancelFindIndexPathForVid); the hooks here cover the rest.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <mutex>
#include <optional>

class VideoAlbumServices : public m9::GuardedSingleton<VideoAlbumServices> {
    friend class m9::GuardedSingleton<VideoAlbumServices>;

public:
    static VideoAlbumServices& sharedServices() { return sharedInstance(); }

    // The local play-position store: the play records of an album's videos
    // (dictionaries with "playOrder", "video playId", "videoPlayTimeLength",
    // "videoQuality", "video play ended"), nothing when it has none.
    using LocalHistoryLookup = std::function<std::optional<QVariantList>(int aid)>;
    // The downloads: the file of a finished download of that play id (decimal
    // text) in that quality bit, an empty URL when there is none.
    using DownloadedVideoLookup = std::function<QUrl(const QString& playID, int quality)>;
    // Whether the service limits this client's region (start-up switches).
    using LimitedIPQuery = std::function<bool()>;
    // Sends a recommendation request (a VideoRequestItem with videoTypeID,
    // playID and size; its parse answers a list of VideoAlbumPtr) and answers
    // the request id, 0 when refused.
    using RecommendedVideosRequester = std::function<int(const std::shared_ptr<VideoRequestItem>&)>;

    void setLocalHistoryLookup(LocalHistoryLookup fn) { set(m_history, std::move(fn)); }
    void setDownloadedVideoLookup(DownloadedVideoLookup fn) { set(m_downloads, std::move(fn)); }
    void setLimitedIPQuery(LimitedIPQuery fn) { set(m_limitedIP, std::move(fn)); }
    void setRecommendedVideosRequester(RecommendedVideosRequester fn) { set(m_recommend, std::move(fn)); }

    // Nothing until the play-position store is plugged in.
    std::optional<QVariantList> getLocalHistoryByAid(int aid) const
    {
        auto fn = get(m_history);
        return fn ? fn(aid) : std::nullopt;
    }
    // An empty URL until the downloads are plugged in.
    QUrl getDownloadedVideoUrl(const QString& playID, int quality) const
    {
        auto fn = get(m_downloads);
        return fn ? fn(playID, quality) : QUrl();
    }
    // The start-up switches' region limit unless a test sets its own query.
    bool isLimitedIP() const
    {
        auto fn = get(m_limitedIP);
        return fn ? fn() : false;
    }
    void resetDefaultRecommendedVideosRequester();
    bool hasRecommendedVideosRequester() const { return bool(get(m_recommend)); }
    // 0 (refused) while no recommendation endpoint is plugged in.
    int requestRecommendedVideos(const std::shared_ptr<VideoRequestItem>& item) const
    {
        auto fn = get(m_recommend);
        return fn ? fn(item) : 0;
    }

private:
    VideoAlbumServices();
    ~VideoAlbumServices() = default;
    template <class T>
    T get(const T& field) const
    {
        std::lock_guard lock(m_lock);
        return field;
    }
    template <class T>
    void set(T& field, T value)
    {
        std::lock_guard lock(m_lock);
        field = std::move(value);
    }

    mutable std::mutex m_lock;
    LocalHistoryLookup m_history;
    DownloadedVideoLookup m_downloads;
    LimitedIPQuery m_limitedIP;
    RecommendedVideosRequester m_recommend;
};
