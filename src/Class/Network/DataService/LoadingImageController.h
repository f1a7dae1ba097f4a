#pragma once
// The launch loading page's picture: the launch advert when the advert
// service names one whose picture is already cached, else the loading
// picture the service scheduled for now, else none (the launch image with a
// progress bar). It keeps the schedule of loading pictures, downloads them
// into its cache folders for later launches, decides the picture and how
// long the page shows, and tells the home page's loading part when to show
// the page. One per process; main thread only.
#include "Class/VideoPlayer/QMPlayerAdvertInterface.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

// Posted when a scheduled loading picture has been downloaded (object nil).
inline constexpr const char* kQVImageLoadingFinishedNotification = "QVImageLoadingFinishedNotification";
// Posted when the loading video has been downloaded (object nil).
inline constexpr const char* kQVVideoLoadingFinishedNotification = "QVVideoLoadingFinishedNotification";
// Posted when the loading video has finished playing (object nil).
inline constexpr const char* kLoadingVideoDidFinishPlayingNotification = "LoadingVideoDidFinishPlayingNotification";

class NimbHTTPRequest;
namespace platform::media {
class MoviePlayer;
}
namespace platform::ui {
class View;
}

// What the controller tells the page that shows the loading page.
class LoadingImageHome {
public:
    virtual ~LoadingImageHome() = default;
    virtual void showLoadingView() = 0;
    // The view the loading video covers (the root tab bar controller's); none: no video.
    virtual platform::ui::View* loadingVideoHostView() { return nullptr; }
};

class LoadingImageController : public m9::GuardedSingleton<LoadingImageController>,
                               public ASAdvertInitPicDelegate,
                               public QVImageLoaderDelegate {
    friend class m9::GuardedSingleton<LoadingImageController>;

public:
    static LoadingImageController& sharedController() { return sharedInstance(); }
    // Ends the instance when there is one: it stops observing the schedule
    // answers, cancels its downloads, stops its video and answers the advert
    // manager no more; the next sharedController() makes a new one.
    static void releaseInstance();
    // The home page has been told to show its loading page in this process.
    static bool loadingImageHadShown();

    // Not owned; forgotten when the guard goes.
    void setHomeVC(LoadingImageHome* home, platform::GuardRef guard);

    // Start of the launch sequence: asks the advert manager for the launch advert.
    void downloadNewLoadingResource();
    // The advert manager's answers.
    void receiveADItem(const ASAdvertItemPtr& item) override;
    void requestInitADItemFailed() override;

    void downloadLoadingResource();
    void getLocalLoadingResource();
    void downloadLoadingImageIsAdvert(bool advert);
    void downloadAlternateLoadingImage();
    void getLocalLoadingImage();
    void getAlernateLocalLoadingImage();
    // The picture's file name: the MD5 of its address and ".jpg".
    static QString getFileNameByURL(const QString& url);
    // Cancels the picture downloads and the schedule request.
    void cancelLoading();

    // The schedule answer ("kNotificationGotLoadingPage").
    void onRequestingNewLoadingResourceFinish(const platform::Notification& note);

    // Picture loaders.
    void imageLoaderDidLoadImage(QVImageLoader& loader, const QImage& image, const QString& url) override;
    void imageLoaderDidLoadImageFailed(QVImageLoader& loader, const QString& url) override;

    // The picture for the loading page; taken (cleared) by the page.
    QImage loadingImage() const { return m_loadingImage; }
    void setLoadingImage(const QImage& image) { m_loadingImage = image; }
    double timeInterval() const { return m_timeInterval; }
    void setTimeInterval(double seconds) { m_timeInterval = seconds; }
    bool isShowAdvert() const { return m_isShowAdvert; }
    ASAdvertItemPtr adItem() const { return m_adItem; }
    QString videoFilePath() const { return m_videoFilePath; }
    bool didGetLoadingData() const { return m_didGetLoadingData; }
    QString resourceURL() const { return m_resourceURL; }
    QString alternateResourceURL() const { return m_alternateResourceURL; }
    int downloadNewLoadingResourceRequestId() const { return m_requestId; }
    QVImageLoader* loadingImageLoader() const { return m_loader.get(); }
    QVImageLoader* alternateLoadingImageLoader() const { return m_alternateLoader.get(); }

    // Folders under Caches.
    static QString getImageCachePath();
    static QString getAdvertImageCachePath();
    static QString getVideoCachePath();

    // The loading video (a scheduled resource that is a video; the launch
    // sequence does not start it). Downloads `resourceURL` into the video
    // folder (resumable, through a ".download" file); nothing offline, when
    // the file is there or while a download runs.
    void downloadLoadingVideo();
    // The first MP4 of the video folder becomes `videoFilePath`; the display
    // time becomes the launch advert's limit in any case.
    void getLocalLoadingVideoPath();
    // Plays `videoFilePath` over the home's host view, covered by the launch
    // image until it can play through, and stops it after the display time.
    // A player that exists already is dropped instead.
    void playLoadingVideoWithPath();
    void stopPlayingLoadingVideo();
    // Pauses and resumes the loading video (the application resigns and
    // becomes active again).
    void pauseLoadingVideo();
    void resumeLoadingVideo();
    platform::media::MoviePlayer* loadingPlayer() const { return m_loadingPlayer.get(); }
    NimbHTTPRequest* videoRequest() const { return m_videoRequest.get(); }
    void setVideoFilePath(const QString& path) { m_videoFilePath = path; }
    void setResourceURL(const QString& url) { m_resourceURL = url; }
    bool didLoadResource() const { return m_didLoadResource; }

private:
    LoadingImageController();
    ~LoadingImageController() override;
    void tellHome();
    void useScheduledPicture();
    void storeSchedule(const QVariantList& entries);
    void removeOtherPictures(const QString& folder);
    void videoRequestFinished();
    void videoRequestFailed();
    void loadingVideoDidFinishPreload();
    void loadingVideoDidFinishPlaying();
    void retire();

    platform::Guard m_guard;
    platform::ObserverToken m_scheduleObserver;
    LoadingImageHome* m_home = nullptr;
    platform::GuardRef m_homeGuard;
    ASAdvertItemPtr m_adItem;
    bool m_isShowAdvert = false;
    QImage m_loadingImage;
    double m_timeInterval = 0.8;
    QString m_resourceURL;
    QString m_alternateResourceURL;
    std::unique_ptr<QVImageLoader> m_loader;
    std::unique_ptr<QVImageLoader> m_alternateLoader;
    bool m_didGetLoadingData = false;
    bool m_didLoadResource = false;
    bool m_didLoadAlternateResource = false;
    int m_requestId = 0;
    QString m_videoFilePath;
    std::shared_ptr<NimbHTTPRequest> m_videoRequest;
    std::unique_ptr<platform::media::MoviePlayer> m_loadingPlayer;
    std::vector<platform::ObserverToken> m_playerObservers;
    platform::TimerId m_loadingVideoTimer = 0;
};
