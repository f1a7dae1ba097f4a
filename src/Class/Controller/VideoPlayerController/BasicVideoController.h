#pragma once
// The one holder of the older-model video that is being played or acted on:
// the record, the play order of the current episode, the wanted play and
// download qualities and whether downloaded copies come first. It answers the
// current video's addresses by quality (a downloaded file first where asked),
// steps through the episodes of a series, tells observers by notification
// when the episode list arrives or fails and when the play order changes,
// reads the album's local play history, and describes the video to the
// stores of play records, downloads, favourites and sync.
//
// The play-position store and the downloads are reached through the
// services the album model offers to the subsystems above it.
#include "Class/Model/VideoClasses/BasicVideo.h"
#include "Class/Model/VideoClasses/PlaybackSettings.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

inline constexpr const char* kPlayorderChanged = "PlayorderChanged";
inline constexpr const char* kUpdateTVVideoList = "updateTVVideoList";
inline constexpr const char* kGetTVVideoListFailed = "get TV Video List failed";
inline constexpr const char* kVideoDownloadableStateChanged = "video downloadable state changed";

class BasicVideoController : public m9::PlainSingleton<BasicVideoController>,
                             public PlaybackSettingsSource,
                             public basicVideoDelegate {
    friend class m9::PlainSingleton<BasicVideoController>;

public:
    // The instance; it is also the source of the series records' settings.
    static std::shared_ptr<BasicVideoController> sharedInstance();

    // ------------------------------------------------------------ fields
    const BasicVideoPtr& bsVideo() const { return m_bsVideo; }
    unsigned nCurrPlayOrder() const { return m_nCurrPlayOrder; }
    bool isTVVideo() const { return m_bTVVideo; }
    unsigned long videoQuality = 2;
    unsigned long videoDownloadQuality = 4;
    bool bLocalVideoPriority = false;
    QString varityChinaVideoSubjectTitle;

    bool localVideoPriority() const override { return bLocalVideoPriority; }
    unsigned long playQuality() const override { return videoQuality; }

    // ------------------------------------------------------------ record and episodes
    void setBasicVideo(const BasicVideoPtr& video);
    void setIsTVVideo();
    void requestAllVideoes();
    void resetLocalVideos() {}
    void setLocalVideoPriority(bool flag) { bLocalVideoPriority = flag; }
    bool isVideoListReady();
    bool isHavePrevVideo();
    bool isHaveNextVideo();
    void getAllVideosSussess() override;
    void getAllVideosFailed() override;
    void getVideoDetailInfoSuccess() override;

    // ------------------------------------------------------------ play order
    void setCurrPlayOrder(unsigned order);
    void setCurrPlayOrderByIndex(int index);
    unsigned getCurrPlayOrder() const { return m_nCurrPlayOrder; }
    int getCurrPlayOrderIndex() const;
    QVariantList getVideoListPlayOrders() const;
    static void _reverseMutableArray(QVariantList& array);
    void pushPlayOrderChangedNotification() const;
    bool setNextOrPrevVideoOrder(bool next);
    QUrl getNextVideoUrl();
    QUrl getPrevVideoUrl();
    QUrl _getNextVideoUrl();
    QUrl _getPrevVideoUrl();
    BasicVideoPtr getVideo(bool next);
    BasicVideoPtr getNextVideo() { return getVideo(true); }
    BasicVideoPtr getPreviousVideo() { return getVideo(false); }
    BasicVideoPtr currentVideo() const;

    // ------------------------------------------------------------ addresses by quality
    QUrl getLocalLowQualityUrl() const;
    QUrl getSegmentLocalVideoUrlWithQulity(unsigned long quality) const;
    QUrl getWebLowQualityUrl() const;
    QUrl getLowQualityUrl() const;
    QUrl getHighQualityUrl() const;
    QUrl getUltraQualityUrl() const;
    bool canBePalyInUltraQuality() const { return !getUltraQualityUrl().isEmpty(); }
    QUrl get720PUrl() const;
    QUrl getVideoUrlByCurQuality();
    QUrl getLocalUrl();
    QUrl getVideoUrl() const;
    QUrl getVUrl() const;
    QString getDownloadUrl() const;
    QString getVideoImagePath() const;
    QString getVideoSmallImagePath() const;
    QString getVideoPicUrl() const;
    QString getVideoSmallPicUrl() const;

    // ------------------------------------------------------------ facts
    int getVideoType() const;
    bool getIsLive() const { return getVideoType() == -1; }
    int getVideoCid() const;
    int getVideoTypeId() const;
    int getVideoPlayID() const;
    int getVideoAid() const;
    int getVideoPid() const;
    QStringList getVideoTitles() const;
    QString getVideoDescription() const;
    float getVideoStart_time() const;
    float getVideoEnd_time() const;
    float getVideoScore() const;
    QString getVideoMainActior() const;
    QString getVideoDirector() const;
    QString getVideoYear() const;
    QString getVideoTimeLength() const;
    QString getOriginalVideoTimeLength() const;
    QString getVideoPlayedTimes() const;
    QString getOriginalVideoPlayedTimes() const;
    QString getTVVideoTipNum() const;
    QString getVideoTypeStr() const;
    bool isVIPMovie() const;
    QString getFirstVideoTitle() const;
    QString getTVBaseVideoTitle() const;
    QString getVideoTitle() const;
    QString getVideoSize() const;
    bool hasCopyRight() const;
    int getTVVideoIntTipNum() const;
    int getTVVideoCurrentTipNum() const;
    bool isVideoDownloadable() const;
    bool isCurQltVideoDownloadable() const;

    // ------------------------------------------------------------ local play history
    std::optional<QVariantList> getVideoesPlayed() const;
    std::optional<QVariantList> getVideoesPlayedByAid(int aid) const;
    std::optional<QVariantList> getVideoesPlayedWithVidByAid(int aid) const;
    // -1 without a record of the video, -2 when it was played to its end.
    float getVideoPositionPlayedLastTime(int* quality) const;
    float getVideoPositionPlayedLastTime(int aid, int playId, int* quality) const;

    // ------------------------------------------------------------ record dictionaries
    QVariantMap getSyncRecordInfo() const;
    void saveTVVideoInfo(QVariantMap& info) const;
    // `notEnded` is non-zero while the video has not been played to its end.
    QVariantMap getVideoRecordInfo(int notEnded, float playedTime) const;
    QVariantMap getDownloadUsrInfo() const;
    QVariantMap getFavouriteUsrInfo() const;

    ~BasicVideoController() override;

private:
    BasicVideoController() = default;

    // The current episode of a series, else the record (null without one).
    const BasicVideo* subject() const;
    static std::optional<QVariantList> historyValuesByAid(int aid, const QString& key);
    QUrl downloadedCopy(unsigned long quality) const;

    BasicVideoPtr m_bsVideo;
    unsigned m_nCurrPlayOrder = 1;
    bool m_bTVVideo = false;
};
