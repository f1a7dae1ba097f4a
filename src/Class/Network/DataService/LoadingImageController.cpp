/*
 * Chooses what the launch page shows and for how long, and fetches pictures for later launches.
 * downloadNewLoadingResource() asks for a launch advert; the answer arrives in receiveADItem() or
 * requestInitADItemFailed(), and both end in tellHome(), which has the home raise its page.
 * Without an advert the picture comes from the cache folder, picked by the file names and dates
 * that storeSchedule() keeps in the user defaults. There are two slots, a normal and an alternate
 * one, each with its own loader. Late callbacks are tied to m_guard, which retire() invalidates.
 * The last part downloads and plays a loading video, whose end by itself or by time limit takes
 * one path.
 */
#include "Class/Network/DataService/LoadingImageController.h"

#include "Class/Utility/userDefaultUtility.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/AppFolders.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kLoadingImageFolder = QStringLiteral("loadingImageFolder");
const QString kLoadingAdvertImageFolder = QStringLiteral("loadingAdvertImageFolder");
const QString kLoadingVideoFolder = QStringLiteral("loadingVideoFolder");
// The loading video is fetched as a desktop browser would.
const QString kLoadingVideoUserAgent = QStringLiteral(
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_6_8) AppleWebKit/534.30 (KHTML, like Gecko) Chrome/12.0.742.112 "
    "Safari/534.30");
const platform::ui::Rect kLoadingVideoFrame(0, 20, 1024, 748);
constexpr int kLoadingVideoCoverTag = 1111;
const QString kLoadingImageNormalKey = QStringLiteral("normal");
const QString kLoadingImageAlternateKey = QStringLiteral("alternate");
constexpr double kLoadingImageDefaultInterval = 0.8;

// Told once per process.
bool loadingImageShownThisProcess = false;

// An invalid date means "no bound" to the callers. Empty text gives one, and so does text that
// does not fit the format, such as a date without a time. The text is read as local time.
QDateTime loadingImageDate(const QVariant& text)
{
    const QString s = text.toString();
    if (s.isEmpty())
        return {};
    return QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Valid now: after its begin (when it has one) and before its end (when it has one).
bool loadingImageValidNow(const QDateTime& begin, const QDateTime& end, const QDateTime& now)
{
    // Both bounds are exclusive. With a begin of 10:00 and no end, 09:59 fails and 10:01 passes;
    // with neither date the answer is always true.
    return (!begin.isValid() || now > begin) && (!end.isValid() || now < end);
}

// Remembers which stored picture was last taken; an older plain text is
// read as the entry of that kind.
void loadingImageRememberLast(const QString& kind, const QString& fileName)
{
    const QVariant last = userDefaultUtility::getLastLoadingImagePaths();
    // The stored value is either a plain string or a map from kind to file name. A plain "a.jpg"
    // matches a normal "a.jpg" and is left alone, while the same name taken as alternate is
    // written anew as a map.
    const QString current = last.typeId() == QMetaType::QString ? last.toString()
                                                                 : last.toMap().value(kind).toString();
    if (current == fileName && (last.typeId() != QMetaType::QString || kind == kLoadingImageNormalKey))
        return;
    // The new map replaces the whole value, so only the kind taken last has an entry.
    userDefaultUtility::setLastLoadingImagePaths(QVariantMap{{kind, fileName}});
}

} // namespace

bool LoadingImageController::loadingImageHadShown()
{
    return loadingImageShownThisProcess;
}

LoadingImageController::LoadingImageController()
{
    // The video is downloaded straight into this folder, so it has to exist before a request
    // starts.
    QDir().mkpath(getVideoCachePath());
    m_scheduleObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationGotLoadingPage), nullptr,
        [this](const platform::Notification& note) { onRequestingNewLoadingResourceFinish(note); });
    // As the manager's delegate this object receives the advert answer; the guard lets the manager
    // tell when it has ended.
    platform::service<ASAdvertManager>()->setInitPicDelegate(this, m_guard.ref());
    // A new process (and each test) starts with the page not yet shown.
    loadingImageShownThisProcess = false;
}

LoadingImageController::~LoadingImageController()
{
    retire();
}

void LoadingImageController::releaseInstance()
{
    // Checked first, so that releasing does not create an instance merely to end it.
    if (!hasInstance())
        return;
    sharedInstance().retire();
    autoreleaseSingleton();
}

// Nothing reaches an ended instance any more, and it starts nothing.
void LoadingImageController::retire()
{
    // May run twice, from releaseInstance() and again from the destructor: after the first run the
    // loaders, the player and the request id are empty, and their steps are skipped.
    m_scheduleObserver.reset();
    cancelLoading();
    if (m_loadingPlayer) {
        // The observers go before stop(), so a finish notification sent while stopping cannot lead
        // back into loadingVideoDidFinishPlaying().
        m_playerObservers.clear();
        platform::Scheduler::shared().cancel(m_loadingVideoTimer);
        m_loadingPlayer->stop();
        if (platform::ui::View* view = m_loadingPlayer->view())
            view->removeFromSuperview();
        m_loadingPlayer.reset();
    }
    m_home = nullptr;
    m_homeGuard = {};
    // Makes the references handed to the scheduler and captured by the video request read as dead,
    // so their callbacks no longer touch this object.
    m_guard.invalidate();
}

QString LoadingImageController::getImageCachePath()
{
    return QDir(platform::folders::caches()).filePath(kLoadingImageFolder);
}

QString LoadingImageController::getAdvertImageCachePath()
{
    return QDir(platform::folders::caches()).filePath(kLoadingAdvertImageFolder);
}

QString LoadingImageController::getVideoCachePath()
{
    return QDir(platform::folders::caches()).filePath(kLoadingVideoFolder);
}

// The hash turns a URL of any length or characters into a plain file name. storeSchedule() saves
// this name, getLocalLoadingImage() opens it and removeOtherPictures() compares it, so it has to
// match the name under which the image loader stores the file.
QString LoadingImageController::getFileNameByURL(const QString& url)
{
    return StringAdditions::md5Hash(url) + QStringLiteral(".jpg");
}

void LoadingImageController::setHomeVC(LoadingImageHome* home, platform::GuardRef guard)
{
    // The home is not owned. Its guard is kept beside the pointer and has to be asked before each
    // use, because the home may go first.
    m_home = home;
    m_homeGuard = std::move(guard);
}

void LoadingImageController::downloadNewLoadingResource()
{
    m_isShowAdvert = false;
    platform::service<ASAdvertManager>()->startRequestInitADPic();
}

void LoadingImageController::receiveADItem(const ASAdvertItemPtr& item)
{
    m_adItem = item;
    if (item && !item->localURL.isEmpty()) {
        m_loadingImage = QImage(item->localURL);
        // The view is logged only for a picture that could be read, and only before the home has
        // been told for the first time.
        if (!m_loadingImage.isNull() && !loadingImageShownThisProcess)
            LogCenterInitExtend::loggingAppShowLoadingViewWithUrl(item->advertURL);
        // The shorter time wins: an item asking for 5 s under a limit of 3 s is shown for 3 s.
        m_timeInterval = std::min<double>(item->showSeconds, ConfigurationCenter::sharedCenter().initAdvertPlayTimeLimit());
        m_isShowAdvert = true;
    } else {
        useScheduledPicture();
    }
    tellHome();
}

void LoadingImageController::requestInitADItemFailed()
{
    useScheduledPicture();
    tellHome();
}

void LoadingImageController::useScheduledPicture()
{
    m_isShowAdvert = false;
    // The download serves the schedule and the cache; the picture for this launch is then looked
    // up among what is already stored.
    downloadLoadingResource();
    getLocalLoadingResource();
}

void LoadingImageController::tellHome()
{
    if (!m_home || !m_homeGuard.alive())
        return;
    // Set before the call, so loadingImageHadShown() already answers true while the home builds
    // its page.
    loadingImageShownThisProcess = true;
    m_home->showLoadingView();
}

void LoadingImageController::downloadLoadingResource()
{
    // Each call takes one step at most: the schedule until it has been answered, then the normal
    // picture, then the alternate one. A step that failed leaves its flag false and is tried again
    // by the next call.
    if (!m_didGetLoadingData) {
        // A request still open is cancelled first, so that m_requestId stands for the latest one
        // alone.
        if (m_requestId != 0)
            DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_requestId);
        m_requestId = StartupExtend::requestOpenLoadingPage(DataCenter::sharedCenter());
    } else if (!m_didLoadResource && !m_resourceURL.isEmpty()) {
        downloadLoadingImageIsAdvert(false);
    } else if (!m_didLoadAlternateResource && !m_alternateResourceURL.isEmpty()) {
        downloadAlternateLoadingImage();
    }
}

void LoadingImageController::onRequestingNewLoadingResourceFinish(const platform::Notification& note)
{
    // A failed answer returns before m_didGetLoadingData is set, so the next
    // downloadLoadingResource() asks again.
    const ResponseItemPtr response = responseItemFromUserInfo(note.userInfo);
    if (!response || response->returnCode != 0)
        return;
    if (response->requestItem && response->requestItem->requestID == m_requestId)
        m_requestId = 0;
    QVariantList entries;
    // The answer may be one dictionary or a list of them; a single one becomes a list of one. A
    // list that does not begin with a dictionary is not stored, yet the schedule still counts as
    // received.
    if (response->responseData.typeId() == QMetaType::QVariantMap)
        entries << response->responseData;
    else
        entries = response->responseData.toList();
    if (!entries.isEmpty() && entries.first().typeId() == QMetaType::QVariantMap)
        storeSchedule(entries);
    m_didGetLoadingData = true;
}

void LoadingImageController::storeSchedule(const QVariantList& entries)
{
    const QDateTime now = platform::Scheduler::shared().currentDate();
    QVariantMap current;
    QVariantMap alternate;
    bool haveCurrent = false;
    // Takes the first two usable entries in the order of the answer, not by date. If the first
    // ended yesterday, the second runs today and the third begins tomorrow, the second fills the
    // normal slot and the third the alternate one.
    for (const QVariant& value : entries) {
        const QVariantMap entry = value.toMap();
        if (entry.value(QStringLiteral("flag")).toInt() != 0)
            continue;
        const QDateTime begin = loadingImageDate(entry.value(QStringLiteral("beginDate")));
        const QDateTime end = loadingImageDate(entry.value(QStringLiteral("endDate")));
        const bool running = loadingImageValidNow(begin, end, now);
        // A coming entry is accepted too, so its picture can be fetched ahead.
        // getLocalLoadingResource() tests the stored dates again and does not show it before its
        // begin.
        const bool coming = begin.isValid() && begin > now && (!end.isValid() || begin < end);
        if (!running && !coming)
            continue;
        if (!haveCurrent) {
            haveCurrent = true;
            current = entry;
            userDefaultUtility::setLoadingResourceBeginDate(begin);
            userDefaultUtility::setLoadingResourceEndDate(end);
            continue;
        }
        alternate = entry;
        userDefaultUtility::setAlternateLoadingResourceBeginDate(begin);
        userDefaultUtility::setAlternateLoadingResourceEndDate(end);
        break;
    }
    if (!haveCurrent) {
        // Nothing scheduled now or later: no stored picture is valid any more.
        m_didLoadResource = true;
        m_didLoadAlternateResource = true;
        // An end date in 1970 makes loadingImageValidNow() fail for both slots, while the stored
        // file names stay as they are.
        const QDateTime past = QDateTime::fromSecsSinceEpoch(0);
        userDefaultUtility::setLoadingResourceEndDate(past);
        userDefaultUtility::setAlternateLoadingResourceEndDate(past);
        return;
    }
    const QString picture = current.value(QStringLiteral("picUrl")).toString();
    if (!picture.isEmpty()) {
        m_resourceURL = picture;
        userDefaultUtility::setLoadingResourcePath(getFileNameByURL(picture));
        userDefaultUtility::setLoadingResourceUrl(picture);
    } else {
        m_resourceURL.clear();
    }
    downloadLoadingImageIsAdvert(false);
    if (!alternate.isEmpty()) {
        const QString other = alternate.value(QStringLiteral("picUrl")).toString();
        if (!other.isEmpty()) {
            m_alternateResourceURL = other;
            userDefaultUtility::setAlternateLoadingResourcePath(getFileNameByURL(other));
        } else {
            m_alternateResourceURL.clear();
        }
        downloadAlternateLoadingImage();
    }
}

void LoadingImageController::downloadLoadingImageIsAdvert(bool advert)
{
    // A new loader replaces an earlier one for this slot, which is destroyed here. It is made even
    // when there is nothing to load, offline or with an empty URL.
    m_loader = std::make_unique<QVImageLoader>(advert ? kLoadingAdvertImageFolder : kLoadingImageFolder, this, true,
                                               true);
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable
        || m_resourceURL.isEmpty())
        return;
    // A picture already in the cache is not fetched again; no report follows then, and
    // m_didLoadResource keeps its value.
    if (!m_loader->isImageCachedWithURL(m_resourceURL))
        m_loader->loadImageWithURL(m_resourceURL, nullptr);
}

void LoadingImageController::downloadAlternateLoadingImage()
{
    // Unlike the normal slot, a loader that is already there is kept, and the call does nothing.
    if (m_alternateLoader)
        return;
    m_alternateLoader = std::make_unique<QVImageLoader>(kLoadingImageFolder, this, true, true);
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable
        || m_alternateResourceURL.isEmpty())
        return;
    if (!m_alternateLoader->isImageCachedWithURL(m_alternateResourceURL))
        m_alternateLoader->loadImageWithURL(m_alternateResourceURL, nullptr);
}

void LoadingImageController::removeOtherPictures(const QString& folder)
{
    QDir dir(folder);
    // Both names are kept because the two slots share a folder: the slot that finishes first must
    // not delete the other's picture. An empty URL gives an empty name, which matches no file, so
    // that slot protects nothing.
    const QString keep = m_resourceURL.isEmpty() ? QString() : getFileNameByURL(m_resourceURL);
    const QString keepAlternate = m_alternateResourceURL.isEmpty() ? QString() : getFileNameByURL(m_alternateResourceURL);
    for (const QString& name : dir.entryList(QDir::Files))
        if (name != keep && name != keepAlternate)
            dir.remove(name);
}

void LoadingImageController::imageLoaderDidLoadImage(QVImageLoader& loader, const QImage&, const QString&)
{
    if (loader.downloadCache())
        removeOtherPictures(loader.downloadCache()->workingFolder());
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kQVImageLoadingFinishedNotification));
    // The loader is let go of after its report has returned.
    if (&loader == m_loader.get()) {
        m_didLoadResource = true;
        platform::Scheduler::shared().schedule(0, [this] { m_loader.reset(); }, m_guard.ref());
    } else if (&loader == m_alternateLoader.get()) {
        m_didLoadAlternateResource = true;
        platform::Scheduler::shared().schedule(0, [this] { m_alternateLoader.reset(); }, m_guard.ref());
    }
    // getLocalLoadingResource() looks at the stored pictures only while this setting is false.
    userDefaultUtility::setLastLoadingResourceIsVideo(false);
}

void LoadingImageController::imageLoaderDidLoadImageFailed(QVImageLoader& loader, const QString&)
{
    // The loader is still running its own code here, so the reset waits for the scheduler. The
    // "did load" flags stay false, which lets downloadLoadingResource() try again.
    if (&loader == m_loader.get())
        platform::Scheduler::shared().schedule(0, [this] { m_loader.reset(); }, m_guard.ref());
    else if (&loader == m_alternateLoader.get())
        platform::Scheduler::shared().schedule(0, [this] { m_alternateLoader.reset(); }, m_guard.ref());
}

void LoadingImageController::getLocalLoadingResource()
{
    // The normal slot is tried first, and the alternate only if there is still no picture, be it
    // out of date, absent or unreadable. When neither slot is valid, the picture and the display
    // time keep their earlier values.
    const QDateTime now = platform::Scheduler::shared().currentDate();
    const bool video = userDefaultUtility::getLastLoadingResourceIsVideo();
    if (!video && !userDefaultUtility::getLoadingResourcePath().isEmpty()
        && loadingImageValidNow(userDefaultUtility::getLoadingResourceBeginDate(),
                                userDefaultUtility::getLoadingResourceEndDate(), now))
        getLocalLoadingImage();
    if (m_loadingImage.isNull() && !video && !userDefaultUtility::getAlternateLoadingResourcePath().isEmpty()
        && loadingImageValidNow(userDefaultUtility::getAlternateLoadingResourceBeginDate(),
                                userDefaultUtility::getAlternateLoadingResourceEndDate(), now))
        getAlernateLocalLoadingImage();
}

void LoadingImageController::getLocalLoadingImage()
{
    const QString name = userDefaultUtility::getLoadingResourcePath();
    m_loadingImage = QImage(QDir(getImageCachePath()).filePath(name));
    loadingImageRememberLast(kLoadingImageNormalKey, name);
    // An unreadable file gives a null image and the short time of 0.8 s, during which the page
    // shows its progress bar; a good picture stays for the configured limit.
    m_timeInterval = m_loadingImage.isNull() ? kLoadingImageDefaultInterval
                                             : ConfigurationCenter::sharedCenter().initAdvertPlayTimeLimit();
}

void LoadingImageController::getAlernateLocalLoadingImage()
{
    const QDir folder(getImageCachePath());
    // An empty folder ends the search early, and the last taken picture is then not changed in the
    // user defaults.
    if (folder.entryList(QDir::Files).isEmpty()) {
        m_timeInterval = kLoadingImageDefaultInterval;
        return;
    }
    const QString name = userDefaultUtility::getAlternateLoadingResourcePath();
    m_loadingImage = QImage(folder.filePath(name));
    loadingImageRememberLast(kLoadingImageAlternateKey, name);
    m_timeInterval = m_loadingImage.isNull() ? kLoadingImageDefaultInterval
                                             : ConfigurationCenter::sharedCenter().initAdvertPlayTimeLimit();
}

void LoadingImageController::cancelLoading()
{
    // Each request or loader is cut off from this object before it is let go, so that ending it
    // cannot report back. All parts are optional, and the call does nothing when none is under
    // way.
    if (m_videoRequest) {
        m_videoRequest->clearDelegatesAndCancel();
        m_videoRequest.reset();
    }
    if (m_loader) {
        m_loader->setDelegate(nullptr);
        m_loader.reset();
    }
    if (m_alternateLoader) {
        m_alternateLoader->setDelegate(nullptr);
        m_alternateLoader.reset();
    }
    if (m_requestId != 0) {
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_requestId);
        m_requestId = 0;
    }
}

// ------------------------------------------------------------ loading video

void LoadingImageController::downloadLoadingVideo()
{
    if (m_resourceURL.isEmpty())
        return;
    const QString target = getVideoCachePath() + QStringLiteral("/%1.mp4").arg(StringAdditions::md5Hash(m_resourceURL));
    // A file under the final name counts as complete, and a request that is still held blocks a
    // second one for the same target.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable
        || QFileInfo::exists(target)
        || m_videoRequest)
        return;
    auto request = NimbHTTPRequest::requestWithURL(QUrl(m_resourceURL));
    request->addRequestHeader(QStringLiteral("User-Agent"), kLoadingVideoUserAgent);
    request->setDownloadDestinationPath(target);
    // A partial download carries the extra ending ".download", so the "*.mp4" search of
    // getLocalLoadingVideoPath() passes over it, and it stays there to be resumed.
    request->setTemporaryFileDownloadPath(target + QStringLiteral(".download"));
    request->setAllowResumeForFileDownloads(true);
    const platform::GuardRef alive = m_guard.ref();
    request->setCompletionBlock([this, alive] {
        if (alive)
            videoRequestFinished();
    });
    request->setFailedBlock([this, alive] {
        if (alive)
            videoRequestFailed();
    });
    // Stored before the start, since videoRequestFinished() reads the destination path from it to
    // know which file to keep.
    m_videoRequest = request;
    request->startAsynchronous();
}

void LoadingImageController::videoRequestFinished()
{
    // Only the new video stays in the folder; older videos and partial downloads are removed.
    // Without a request the kept name is empty and every file goes.
    const QString kept = m_videoRequest ? QFileInfo(m_videoRequest->downloadDestinationPath()).fileName() : QString();
    QDir folder(getVideoCachePath());
    for (const QString& name : folder.entryList(QDir::Files))
        if (name != kept)
            folder.remove(name);
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kQVVideoLoadingFinishedNotification));
    // The request is let go of after its report has returned.
    platform::Scheduler::shared().schedule(0, [this] { m_videoRequest.reset(); }, m_guard.ref());
    // The video shares this flag with the normal picture, so downloadLoadingResource() goes on to
    // the alternate slot afterwards.
    m_didLoadResource = true;
}

void LoadingImageController::videoRequestFailed()
{
    platform::Scheduler::shared().schedule(0, [this] { m_videoRequest.reset(); }, m_guard.ref());
}

void LoadingImageController::getLocalLoadingVideoPath()
{
    const QDir folder(getVideoCachePath());
    const QStringList videos = folder.entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
    // The first video by name is taken. A path that is not empty also tells
    // LaunchLoadingPage::dealWithOnlineState() to start no timer of its own.
    if (!videos.isEmpty())
        m_videoFilePath = folder.filePath(videos.first());
    m_timeInterval = ConfigurationCenter::sharedCenter().initAdvertPlayTimeLimit();
}

void LoadingImageController::playLoadingVideoWithPath()
{
    using namespace platform::media;
    using namespace platform::ui;
    if (m_loadingPlayer) {
        m_playerObservers.clear();
        m_loadingPlayer.reset();
        return;
    }
    // A video needs a living home with a view to cover and a path found earlier; otherwise nothing
    // is created.
    View* host = m_home && m_homeGuard.alive() ? m_home->loadingVideoHostView() : nullptr;
    if (!host || m_videoFilePath.isEmpty())
        return;
    m_loadingPlayer = std::make_unique<MoviePlayer>();
    m_loadingPlayer->setMovieSourceType(MovieSourceType::File);
    m_loadingPlayer->setControlStyle(MovieControlStyle::None);
    m_loadingPlayer->setScalingMode(MovieScalingMode::AspectFit);
    View* video = m_loadingPlayer->view();
    video->setFrame(kLoadingVideoFrame);
    video->setBackgroundColor(Qt::black);
    const Image launch = Image::named(QStringLiteral("Default-Landscape.png"));
    // The cover lies inside the video view, which begins at y 20, so its y of -20 puts it at the
    // top of the host view: 20 - 20 = 0. The launch image thus stays where it was until the video
    // is ready.
    auto* cover = new ImageView(Rect(0, -20, launch.size().width, launch.size().height));
    cover->setImage(launch);
    cover->setTag(kLoadingVideoCoverTag);
    video->addSubview(cover);
    host->addSubview(video);
    auto& center = platform::NotificationCenter::defaultCenter();
    MoviePlayer* player = m_loadingPlayer.get();
    const platform::GuardRef alive = m_guard.ref();
    // Both observers listen to this player alone and are added before the content is set, so an
    // early change of state is not missed.
    m_playerObservers.push_back(center.addObserver(MoviePlayerPlaybackDidFinishNotification, player,
                                                   [this, alive](const platform::Notification&) {
                                                       if (alive)
                                                           loadingVideoDidFinishPlaying();
                                                   }));
    m_playerObservers.push_back(center.addObserver(MoviePlayerLoadStateDidChangeNotification, player,
                                                   [this, alive](const platform::Notification&) {
                                                       if (alive)
                                                           loadingVideoDidFinishPreload();
                                                   }));
    m_loadingPlayer->setContentURL(QUrl::fromLocalFile(m_videoFilePath));
    m_loadingPlayer->prepareToPlay();
    m_loadingPlayer->play();
    // Ends a video that is longer than the display time; one that ends sooner cancels this timer
    // in loadingVideoDidFinishPlaying().
    m_loadingVideoTimer = platform::Scheduler::shared().schedule(m_timeInterval, [this] { stopPlayingLoadingVideo(); },
                                                                 m_guard.ref());
}

// The launch image goes once the video can play through.
void LoadingImageController::loadingVideoDidFinishPreload()
{
    using namespace platform::ui;
    if (!m_loadingPlayer)
        return;
    const int wanted = platform::media::MovieLoadStatePlayable | platform::media::MovieLoadStatePlaythroughOK;
    // Both bits have to be set. A state that is merely playable leaves the cover up, and a later
    // change of state brings another call.
    if ((m_loadingPlayer->loadState() & wanted) != wanted)
        return;
    View* cover = m_loadingPlayer->view()->viewWithTag(kLoadingVideoCoverTag);
    if (!cover)
        return;
    QPointer<View> fading(cover);
    View::animate(0.3, [fading] { if (fading) fading->setAlpha(0); }, [fading](bool) {
        if (fading)
            fading->removeAndDelete();
    });
}

void LoadingImageController::stopPlayingLoadingVideo()
{
    // The timer has just fired, so its id is cleared and nobody cancels it later.
    m_loadingVideoTimer = 0;
    if (!m_loadingPlayer)
        return;
    m_loadingPlayer->pause();
    m_loadingPlayer->stop();
    // Posted in the player's name, so the observer from playLoadingVideoWithPath() runs
    // loadingVideoDidFinishPlaying() just as it does when the video ends by itself.
    platform::NotificationCenter::defaultCenter().post(platform::media::MoviePlayerPlaybackDidFinishNotification,
                                                       m_loadingPlayer.get());
}

void LoadingImageController::loadingVideoDidFinishPlaying()
{
    using namespace platform::ui;
    platform::Scheduler::shared().cancel(m_loadingVideoTimer);
    m_loadingVideoTimer = 0;
    if (!m_loadingPlayer)
        return;
    // From here a second finish notification finds no observer, so the end is handled once.
    m_playerObservers.clear();
    // The player goes after its report has returned; its view fades out first.
    std::shared_ptr<platform::media::MoviePlayer> player(m_loadingPlayer.release());
    // The completion block shares ownership of the player, which keeps it alive through the fade.
    // m_loadingPlayer is already empty, so pausing or resuming does nothing now.
    QPointer<View> video(player->view());
    View::animate(0.3, [video] { if (video) video->setAlpha(0); }, [video, player](bool) {
        if (video)
            video->removeFromSuperview();
    });
    // Posted as soon as the fade has been started; observers should not expect the video view to
    // be gone yet.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kLoadingVideoDidFinishPlayingNotification));
}

void LoadingImageController::pauseLoadingVideo()
{
    // Only the playback is held; the display time set in playLoadingVideoWithPath() runs on.
    if (m_loadingPlayer)
        m_loadingPlayer->pause();
}

void LoadingImageController::resumeLoadingVideo()
{
    if (m_loadingPlayer)
        m_loadingPlayer->play();
}
