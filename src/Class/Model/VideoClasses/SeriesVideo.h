#pragma once
// Multi-episode albums of the older model: how they number their episodes
// with play orders, find the current episode, step to the next and previous
// one, and share a freshly loaded episode list with the other records of the
// same album ("VideoSyncNotification").
//
// Two settings of the player steer them (PlaybackSettings.h): whether
// downloaded copies come first, which makes the play orders come from the
// episodes' own "playOrder" values, and the wanted play quality.
#include "Class/Model/VideoClasses/BasicVideo.h"
#include "platform/foundation/NotificationCenter.h"

#include <optional>

inline constexpr const char* kVideoSyncNotification = "VideoSyncNotification";
inline constexpr const char* kVideoSyncNotificationAidKey = "VideoSyncNotificationAidKey";
inline constexpr const char* kVideoSyncNotificationVideoTypeKey = "VideoSyncNotificationVideoTypeKey";
inline constexpr const char* kVideoSyncNotificationAllVideoesKey = "VideoSyncNotificationAllVideoesKey";

class SeriesVideo : public BasicVideo {
public:
    SeriesVideo();
    ~SeriesVideo() override;

    // The record is the album, not one of its episodes.
    bool isAlbum = true;

    // ------------------------------------------------------------ play orders
    QVariantList getVideoListPlayOrders() const override;
    QVariantList getVideoListPlayOrders(bool byEpisodeValues) const override;
    QVariantList getVideoListRealPlayOrders() const;
    int getCurrPlayOrderIndex(const QVariantList& orders) const;
    int getNextPlayOrder() const override;
    int getPrevPlayOrder() const override;
    void setCurrPlayOrder(int order) override { nCurrPlayOrder = order; }
    int getVideoPlayOrder() const;
    virtual int getVideoPlayOrder(const BasicVideo& album) const;

    // ------------------------------------------------------------ episodes
    BasicVideoPtr getCurrentVideo() const override;
    int getVideoCount() const override { return int(allVideoes.size()); }
    QUrl getVideoUrl() const override;
    QUrl getVideoUrlByQuality() const;
    QUrl getNextVideoUrl() override;
    QUrl getPrevVideoUrl() override;
    QVariantList getVideoPlayIds();
    bool isDownloadable() const override;
    void setAlbumTypes();
    void reprocessVideoFromVurl() override { setAlbumTypes(); }
    quint32 videoInfoFilter() const override { return 0; }

    // ------------------------------------------------------------ texts
    QString getVideoTitle() const override;
    QString getVideoTitleForVideoPlay() const override;
    QStringList getVideoTitles() const override;
    QString getTVVideoTipNum() const override;
    QString getTVVideoCurrentTipNum() const override;
    QString getTotalTipNum() const { return BasicVideo::getTVVideoTipNum(); }
    QString getWholeVideoDescription() const { return firstText({"des"}); }
    QString getVideoDescription() const override;

    // ------------------------------------------------------------ sharing
    void addVideoSyncObserver();
    void syncAllVideoes(const platform::Notification& notification);
    void onRequestingAllvideosFinish(const ResponseItemPtr& response) override;

protected:
    // "source" for an album, else nothing.
    QString albumSource() const { return isAlbum ? firstText({"source"}) : QString(); }
    // The first "/" part of a non-empty "tipNum", else null.
    QString firstTipPart() const;

private:
    int stepOrder(bool next) const;

    std::optional<QVariantList> m_playIds;
    platform::ObserverToken m_syncToken;
};

// A TV series (category 2, or 16 when its "cid" says so).
class TVVideo : public SeriesVideo {
public:
    TVVideo() { videoType = 2; }
    void setVideoInfo(const QVariantMap& info) override;
};

// A self-produced programme; its episodes are numbered from the newest down.
class OriginalVideo : public SeriesVideo {
public:
    OriginalVideo() { videoType = 100; }
    int subCat = 6;

    void setVideoInfo(const QVariantMap& info) override;
    QVariantList getVideoListPlayOrders() const override;
    using SeriesVideo::getVideoListPlayOrders;
    using SeriesVideo::getVideoPlayOrder;
    int getVideoPlayOrder(const BasicVideo& album) const override;
    QString getTVVideoTipNum() const override;
    QString getUpTime() const { return {}; }
    QString getVideoSource() const { return albumSource(); }
};

// A news reel series (also a film record that turned out to have parts).
class NewseelVideo : public SeriesVideo {
public:
    NewseelVideo() { videoType = 8; }
    bool isFromMovie = false;

    using SeriesVideo::getVideoPlayOrder;
    int getVideoPlayOrder(const BasicVideo& album) const override;
    QString getTVVideoTipNum() const override;
    QString getVideoSource() const { return albumSource(); }
    QString getPubTimeByKey(const QString& key) const { return textOrNumber(key); }
    QString getPubTime() const;
    QString getUpTime() const { return textOrNumber(QStringLiteral("upTime")); }
};
