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

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>

// Posted when a scheduled loading picture has been downloaded (object nil).
inline constexpr const char* kQVImageLoadingFinishedNotification = "QVImageLoadingFinishedNotification";

// What the controller tells the page that shows the loading page.
class LoadingImageHome {
public:
    virtual ~LoadingImageHome() = default;
    virtual void showLoadingView() = 0;
};

class LoadingImageController : public m9::GuardedSingleton<LoadingImageController>,
                               public ASAdvertInitPicDelegate,
                               public QVImageLoaderDelegate {
    friend class m9::GuardedSingleton<LoadingImageController>;

public:
    static LoadingImageController& sharedController() { return sharedInstance(); }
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

private:
    LoadingImageController();
    ~LoadingImageController() override;
    void tellHome();
    void useScheduledPicture();
    void storeSchedule(const QVariantList& entries);
    void removeOtherPictures(const QString& folder);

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
};
