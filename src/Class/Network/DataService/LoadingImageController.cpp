#include "Class/Network/DataService/LoadingImageController.h"

#include "Class/Utility/userDefaultUtility.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kLoadingImageFolder = QStringLiteral("loadingImageFolder");
const QString kLoadingAdvertImageFolder = QStringLiteral("loadingAdvertImageFolder");
const QString kLoadingImageNormalKey = QStringLiteral("normal");
const QString kLoadingImageAlternateKey = QStringLiteral("alternate");
constexpr double kLoadingImageDefaultInterval = 0.8;

// Told once per process.
bool loadingImageShownThisProcess = false;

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
    return (!begin.isValid() || now > begin) && (!end.isValid() || now < end);
}

// Remembers which stored picture was last taken; an older plain text is
// read as the entry of that kind.
void loadingImageRememberLast(const QString& kind, const QString& fileName)
{
    const QVariant last = userDefaultUtility::getLastLoadingImagePaths();
    const QString current = last.typeId() == QMetaType::QString ? last.toString()
                                                                 : last.toMap().value(kind).toString();
    if (current == fileName && (last.typeId() != QMetaType::QString || kind == kLoadingImageNormalKey))
        return;
    userDefaultUtility::setLastLoadingImagePaths(QVariantMap{{kind, fileName}});
}

} // namespace

bool LoadingImageController::loadingImageHadShown()
{
    return loadingImageShownThisProcess;
}

LoadingImageController::LoadingImageController()
{
    QDir().mkpath(QDir(platform::folders::caches()).filePath(QStringLiteral("loadingVideoFolder")));
    m_scheduleObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationGotLoadingPage), nullptr,
        [this](const platform::Notification& note) { onRequestingNewLoadingResourceFinish(note); });
    platform::service<ASAdvertManager>()->setInitPicDelegate(this, m_guard.ref());
    // A new process (and each test) starts with the page not yet shown.
    loadingImageShownThisProcess = false;
}

LoadingImageController::~LoadingImageController()
{
    m_scheduleObserver.reset();
    cancelLoading();
}

QString LoadingImageController::getImageCachePath()
{
    return QDir(platform::folders::caches()).filePath(kLoadingImageFolder);
}

QString LoadingImageController::getAdvertImageCachePath()
{
    return QDir(platform::folders::caches()).filePath(kLoadingAdvertImageFolder);
}

QString LoadingImageController::getFileNameByURL(const QString& url)
{
    return StringAdditions::md5Hash(url) + QStringLiteral(".jpg");
}

void LoadingImageController::setHomeVC(LoadingImageHome* home, platform::GuardRef guard)
{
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
        if (!m_loadingImage.isNull() && !loadingImageShownThisProcess)
            LogCenterInitExtend::loggingAppShowLoadingViewWithUrl(item->advertURL);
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
    downloadLoadingResource();
    getLocalLoadingResource();
}

void LoadingImageController::tellHome()
{
    if (!m_home || !m_homeGuard.alive())
        return;
    loadingImageShownThisProcess = true;
    m_home->showLoadingView();
}

void LoadingImageController::downloadLoadingResource()
{
    if (!m_didGetLoadingData) {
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
    const ResponseItemPtr response = responseItemFromUserInfo(note.userInfo);
    if (!response || response->returnCode != 0)
        return;
    if (response->requestItem && response->requestItem->requestID == m_requestId)
        m_requestId = 0;
    QVariantList entries;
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
    for (const QVariant& value : entries) {
        const QVariantMap entry = value.toMap();
        if (entry.value(QStringLiteral("flag")).toInt() != 0)
            continue;
        const QDateTime begin = loadingImageDate(entry.value(QStringLiteral("beginDate")));
        const QDateTime end = loadingImageDate(entry.value(QStringLiteral("endDate")));
        const bool running = loadingImageValidNow(begin, end, now);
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
    m_loader = std::make_unique<QVImageLoader>(advert ? kLoadingAdvertImageFolder : kLoadingImageFolder, this, true,
                                               true);
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == 0 || m_resourceURL.isEmpty())
        return;
    if (!m_loader->isImageCachedWithURL(m_resourceURL))
        m_loader->loadImageWithURL(m_resourceURL, nullptr);
}

void LoadingImageController::downloadAlternateLoadingImage()
{
    if (m_alternateLoader)
        return;
    m_alternateLoader = std::make_unique<QVImageLoader>(kLoadingImageFolder, this, true, true);
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == 0 || m_alternateResourceURL.isEmpty())
        return;
    if (!m_alternateLoader->isImageCachedWithURL(m_alternateResourceURL))
        m_alternateLoader->loadImageWithURL(m_alternateResourceURL, nullptr);
}

void LoadingImageController::removeOtherPictures(const QString& folder)
{
    QDir dir(folder);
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
    userDefaultUtility::setLastLoadingResourceIsVideo(false);
}

void LoadingImageController::imageLoaderDidLoadImageFailed(QVImageLoader& loader, const QString&)
{
    if (&loader == m_loader.get())
        platform::Scheduler::shared().schedule(0, [this] { m_loader.reset(); }, m_guard.ref());
    else if (&loader == m_alternateLoader.get())
        platform::Scheduler::shared().schedule(0, [this] { m_alternateLoader.reset(); }, m_guard.ref());
}

void LoadingImageController::getLocalLoadingResource()
{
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
    m_timeInterval = m_loadingImage.isNull() ? kLoadingImageDefaultInterval
                                             : ConfigurationCenter::sharedCenter().initAdvertPlayTimeLimit();
}

void LoadingImageController::getAlernateLocalLoadingImage()
{
    const QDir folder(getImageCachePath());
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
