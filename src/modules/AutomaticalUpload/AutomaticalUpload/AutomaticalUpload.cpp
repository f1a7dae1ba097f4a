/*
 * Keeps one automatic upload going at a time, driven by notifications about settings, network,
 * activation and upload ends. When ruleHolds() allows it, the stored record is resumed or, with
 * none stored, a background scan looks for the next video and hands it to the upload engine. A
 * finished upload is written to the taken list and starts the next scan, so the library is worked
 * through one video after another. A second path scans the whole library and posts its finds as
 * one batch. Both paths share m_passport, which has to be set before the rule can hold.
 */
#include "modules/AutomaticalUpload/AutomaticalUpload/AutomaticalUpload.h"

#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostFileManager.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/Dispatch.h"
#include "modules/Utility/Classes/Reachability.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Shutdown.h"
#include "platform/net/NetworkMonitor.h"

#include <cmath>
#include <mutex>

namespace {

// Guards only the pointer below, not the state of the instance.
std::mutex g_automaticalUploadLock;
AutomaticalUpload::Ptr g_automaticalUpload;

constexpr int kAutomaticalUploadShortestSeconds = 5; // a video must be longer

} // namespace

AutomaticalUpload::Ptr AutomaticalUpload::shareAutomaticalUpload()
{
    std::lock_guard lock(g_automaticalUploadLock);
    if (!g_automaticalUpload) {
        // The shutdown step is registered once per process, even when the instance is released and
        // created again later.
        static const bool registered = [] {
            platform::shutdown::addStep(platform::shutdown::Services, "automatic upload",
                                        [] { releaseAutomaticalUpload(); });
            return true;
        }();
        Q_UNUSED(registered);
        g_automaticalUpload.reset(new AutomaticalUpload());
        // The observers capture a plain this, so they are added to a finished object and taken off
        // again in releaseAutomaticalUpload().
        g_automaticalUpload->addNotifications();
    }
    return g_automaticalUpload;
}

void AutomaticalUpload::releaseAutomaticalUpload()
{
    // The instance is swapped out under the lock but let go after it, so its destructor does not
    // run while the mutex is held. The observers are cleared explicitly because a caller may still
    // hold a Ptr, and the object would otherwise go on reacting to notifications.
    Ptr released;
    {
        std::lock_guard lock(g_automaticalUploadLock);
        released.swap(g_automaticalUpload);
    }
    if (released)
        released->m_observers.clear();
}

AutomaticalUpload::AutomaticalUpload() = default;
AutomaticalUpload::~AutomaticalUpload() = default;

void AutomaticalUpload::addNotifications()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Four different events share one handler, which looks at the present state and not at what
    // the notification carries.
    const auto reevaluate = [this](const platform::Notification&) { acceptNotificationForAutoUpload(); };
    for (const QString& name : {QStringLiteral("autoUploadNoti"), QStringLiteral("uploadViaWifi"),
                                QString::fromLatin1(platform::kNetworkReachabilityChangedNotification),
                                platform::UIApplicationDidBecomeActiveNotification})
        m_observers.push_back(centre.addObserver(name, nullptr, reevaluate));
    m_observers.push_back(centre.addObserver(QString::fromLatin1(kNotificationPostMediaEndRequestFinish), nullptr,
                                             [this](const platform::Notification& n) { postMediaFinishNotification(n); }));
    m_observers.push_back(centre.addObserver(QString::fromLatin1(kNotificationPostMediaEndRequestFailed), nullptr,
                                             [this](const platform::Notification& n) { postMediaFailedNotification(n); }));
}

// ---------------------------------------------------------------- the rule

bool AutomaticalUpload::ruleHolds() const
{
    // The Wi-Fi setting is a veto: with it on, any other connection ends the check. After that
    // both switches must be on and a passport must be known.
    auto& config = ConfigurationCenter::sharedCenter();
    if (config.onlyUploadViaWifi() && Reachability::currentReachabilityStatus() != Reachability::ReachableViaWiFi)
        return false;
    return config.severAutoUploadControl() && config.shouldAllowAutoUpload() && !m_passport.isEmpty();
}

bool AutomaticalUpload::canAutomaticalUploadVideoWithPassport(const QString& passport)
{
    m_passport = passport;
    return ruleHolds();
}

// Calling this again changes nothing while an upload runs and the rule holds. A start also waits
// until no record in the upload list is marked as uploading.
void AutomaticalUpload::acceptNotificationForAutoUpload()
{
    if (ruleHolds()) {
        if (!m_isUploading && !PostFileManager::isCurrentPosting())
            startAutomaticalUploadVideoWithPassport(m_passport);
    } else if (m_isUploading) {
        endAutomaticalUploadVideo();
    }
}

// ---------------------------------------------------------------- start and end

void AutomaticalUpload::startAutomaticalUploadVideoWithPassport(const QString& passport)
{
    m_passport = passport;
    // An interrupted upload goes before a new find. Without a stored record m_item is null until a
    // scan brings one.
    m_item = PostFileManager::getAutoUploadMediaInfo();
    if (!m_item) {
        loadLibaryVideoAutoUpload();
        return;
    }
    auto engine = PostMediaOperation::sharedPostMediaOperationWithPassport(m_passport);
    engine->setDelegate(this);
    // Set before the engine is called, so that an end reported during the call is not overwritten
    // by this line.
    m_isUploading = true;
    engine->postMedioWithItem(m_item, PostMediaTypeAutomatic);
}

void AutomaticalUpload::endAutomaticalUploadVideo()
{
    // Ending never creates an engine (which would mark every upload stopped).
    if (PostMediaOperation::hasSharedOperation())
        PostMediaOperation::sharedPostMediaOperationWithPassport(m_passport)->cancelCurrentRequest();
    m_isUploading = false;
}

// ---------------------------------------------------------------- records

QString AutomaticalUpload::getDefaultVideoName()
{
    // The counter keeps names made within the same second apart: the first call gives a name
    // ending in 0, the next one in 1.
    const QString now = platform::Scheduler::shared().currentDate().toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral("%1 上传 %2").arg(now).arg(m_nameCounter++);
}

PostMediaItemPtr AutomaticalUpload::getPostMediaItemForAssetRepresentation(
    const std::optional<platform::media::PhotoLibraryAsset>& rep, int duration, const QImage& image)
{
    if (!rep || duration < 1)
        return nullptr;
    const auto user = platform::service<QMPlayerUserCenter>();
    // As long as no passport is stored here, the current user's is taken. The user id comes from
    // the user centre in both cases.
    const QString passport = m_passport.isEmpty() ? user->currentUserPassport() : m_passport;
    auto item = std::make_shared<PostMediaItem>(passport);
    item->image = image;
    item->privacyLevel = 3;
    item->userid = user->currentUserUid();
    // This address is the key under which the video is later found in the taken list and in
    // m_uploadRepList.
    item->autoUrlString = rep->url;
    item->name = getDefaultVideoName();
    item->videoLength = unsigned(duration);
    item->categoryID = QStringLiteral("8");
    item->videoStatus = QString::fromLatin1(kPostStatusUploading);
    item->videoSize = quint64(rep->size);
    item->rep = rep;
    return item;
}

// Searches the finds of the last batch scan. They live in memory, so after a relaunch the answer
// is nullopt until a new batch scan has come back.
std::optional<platform::media::PhotoLibraryAsset> AutomaticalUpload::representationForURL(const QString& url) const
{
    for (const auto& asset : m_uploadRepList)
        if (asset.url == url)
            return asset;
    return std::nullopt;
}

// ---------------------------------------------------------------- library scans

AutomaticalUpload::ScanResult AutomaticalUpload::scanLibrary(const QStringList& taken, bool firstOnly)
{
    // Runs on a worker and is static, so it cannot touch the members that belong to the main
    // thread.
    ScanResult result;
    const platform::media::PhotoLibrary library(platform::media::PhotoLibrary::defaultFolder());
    const auto listing = library.videos();
    result.accessDenied = listing.accessDenied;
    for (const auto& asset : listing.videos) {
        // Fractions are dropped before the comparison: 5.9 seconds count as 5 and are skipped, 6.0
        // seconds pass.
        const int seconds = int(std::floor(asset.duration));
        if (asset.size > kUploadLargestLibraryVideo || taken.contains(asset.url)
            || seconds <= kAutomaticalUploadShortestSeconds)
            continue;
        result.found.append({asset, seconds, platform::media::PhotoLibrary::thumbnailOfFile(asset.path)});
        if (firstOnly)
            break;
    }
    return result;
}

void AutomaticalUpload::scanInBackground(bool firstOnly, void (AutomaticalUpload::*then)(const ScanResult&))
{
    // The taken list is read here and passed by value, so the worker does not read the file while
    // the main thread may be rewriting it.
    const QStringList taken = PostFileManager::getAutomaticalUploadVideoWithURlStringList().value_or(QStringList());
    ++m_scans;
    const platform::GuardRef alive = guard().ref();
    Dispatch::performSelectorInGCDThread([this, alive, taken, firstOnly, then] {
        ScanResult result = scanLibrary(taken, firstOnly);
        platform::mainthread::async(alive, [this, result = std::move(result), then] {
            // Lowered first, so isScanning() no longer counts this scan while its findings are
            // handled.
            --m_scans;
            (this->*then)(result);
        });
    });
}

void AutomaticalUpload::loadLibaryVideoAutoUpload()
{
    scanInBackground(true, &AutomaticalUpload::takeForAutomaticUpload);
}

void AutomaticalUpload::takeForAutomaticUpload(const ScanResult& result)
{
    // m_isUploading stays false during a scan, so two events can start two scans. The one that
    // comes back second stops here if the first has started an upload.
    if (m_isUploading)
        return;
    if (result.accessDenied || result.found.isEmpty()) {
        endAutomaticalUploadVideo();
        return;
    }
    const Found& found = result.found.first();
    auto item = getPostMediaItemForAssetRepresentation(found.asset, found.seconds, found.thumbnail);
    if (!item)
        return;
    m_isUploading = true;
    m_item = item;
    auto engine = PostMediaOperation::sharedPostMediaOperationWithPassport(m_passport);
    engine->setDelegate(this);
    engine->postMedioWithItem(item, PostMediaTypeAutomatic);
}

void AutomaticalUpload::loadLibaryVideoBatchUpload()
{
    m_passport = platform::service<QMPlayerUserCenter>()->currentUserPassport();
    m_uploadRepList.clear();
    scanInBackground(false, &AutomaticalUpload::offerForBatchUpload);
}

void AutomaticalUpload::offerForBatchUpload(const ScanResult& result)
{
    QVariantList offered;
    for (const Found& found : result.found) {
        // Taken meanwhile by another scan: offered once only.
        if (!PostFileManager::canAutomaticalUploadWithURlString(found.asset.url))
            continue;
        m_uploadRepList.append(found.asset);
        auto item = getPostMediaItemForAssetRepresentation(found.asset, found.seconds, found.thumbnail);
        if (!item)
            continue;
        // Marked as taken when offered, not when uploaded, so a later scan leaves it out. As the
        // check above reads the stored list anew for each find, an address that occurs twice in
        // one result is offered once too.
        PostFileManager::saveAutomaticalUploadVideoWithUrlString(found.asset.url);
        offered.append(QVariant::fromValue(item));
    }
    if (offered.isEmpty())
        return;
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationLoadLibaryVideoBatchUpload),
                                                        nullptr, {{QStringLiteral("object"), offered}});
}

// ---------------------------------------------------------------- ends of uploads

void AutomaticalUpload::postMediaFinishNotification(const platform::Notification& note)
{
    // The text "0" marks a finished upload. With another value the flag, the record and the taken
    // list stay as they are.
    if (note.userInfo.value(QStringLiteral("object")).toString() != QLatin1String("0"))
        return;
    m_isUploading = false;
    // The address goes into the taken list before the next scan reads it; in the other order the
    // same video could be found again.
    if (m_item)
        PostFileManager::saveAutomaticalUploadVideoWithUrlString(m_item->autoUrlString);
    PostFileManager::deleteAutoUploadMediaInfo();
    if (ruleHolds())
        loadLibaryVideoAutoUpload();
}

void AutomaticalUpload::postMediaFailedNotification(const platform::Notification& note)
{
    // Every failure clears the flag, but only a missing passport drops the record. After other
    // failures it stays, so the next event that passes the rule can resume from it.
    m_isUploading = false;
    if (note.userInfo.value(QStringLiteral("object")).toInt() != PostMediaFailureNoPassport)
        return;
    PostFileManager::deleteAutoUploadMediaInfo();
    // Scanning again only makes sense when an automatic upload may run: a
    // record without passport would fail the same way, for ever.
    if (ruleHolds())
        loadLibaryVideoAutoUpload();
}
