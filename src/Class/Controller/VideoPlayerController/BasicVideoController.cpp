/*
 * Keeps the video being played, its place in the episode list and the playing quality, and turns
 * them into addresses, titles and history answers. Setting a record decides whether it is a series
 * and, if so, brings in its episodes; the outcome is announced through notifications. The play
 * order is held twice, here and in the record, and the record's copy must be set before an address
 * is looked up, since look-ups go through the record. Choosing an address can itself change the
 * current quality. With no record, getters give zero, empty or false values.
 */
#include "Class/Controller/VideoPlayerController/BasicVideoController.h"

#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/SeriesVideo.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace {

void post(const char* name)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

// True for T and its subclasses; an empty handle gives false, so callers need no null test first.
template <class T>
bool is(const BasicVideoPtr& video)
{
    return dynamic_cast<const T*>(video.get()) != nullptr;
}

// An HLS play address: "http://" ... ".m3u8", in any letter case. The address
// keeps its own text (paths and tokens may be case-sensitive).
QUrl playlistAddress(const QString& text)
{
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && text.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive))
        return QUrl(text);
    return {};
}

} // namespace

std::shared_ptr<BasicVideoController> BasicVideoController::sharedInstance()
{
    auto instance = m9::PlainSingleton<BasicVideoController>::sharedInstance();
    // Runs on each call and hands over the same object again, so the playback settings are read
    // from this controller as soon as anyone has asked for it.
    PlaybackSettings::setSource(std::static_pointer_cast<const PlaybackSettingsSource>(instance));
    return instance;
}

BasicVideoController::~BasicVideoController()
{
    // Puts the record back to its first episode, since others may still hold it. This also posts
    // the play order notification.
    setCurrPlayOrder(1);
    if (m_bsVideo)
        m_bsVideo->setBsVideoDelegate(nullptr);
}

const BasicVideo* BasicVideoController::subject() const
{
    if (!m_bsVideo)
        return nullptr;
    if (m_bTVVideo) {
        const BasicVideoPtr current = m_bsVideo->getCurrentVideo();
        return current ? current.get() : m_bsVideo.get();
    }
    return m_bsVideo.get();
}

// ---------------------------------------------------------------- record and episodes

void BasicVideoController::setBasicVideo(const BasicVideoPtr& video)
{
    if (m_bsVideo != video)
        m_bsVideo = video;
    // Done even when the same record is set again, which gives a series without its list another
    // chance to load.
    setIsTVVideo();
}

void BasicVideoController::setIsTVVideo()
{
    // This flag steers subject(), stepping and the dictionaries, so it has to be renewed whenever
    // the record changes.
    m_bTVVideo = is<SeriesVideo>(m_bsVideo);
    if (!m_bTVVideo)
        return;
    if (bLocalVideoPriority)
        resetLocalVideos();
    else
        requestAllVideoes();
}

void BasicVideoController::requestAllVideoes()
{
    // A list that is already there is not asked for again.
    if (!m_bsVideo || m_bsVideo->getVideoArray())
        return;
    // The delegate and the retry count are set before the request starts, so that an answer finds
    // the controller in place and the retries begin from zero.
    m_bsVideo->setBsVideoDelegate(this);
    m_bsVideo->requestAllVideosRetryCount = 0;
    m_bsVideo->requestAllVideoes();
}

// More than a query: a TVVideo without a "url" text is marked as a series here, and that mark
// stays for later calls. Records that are neither series, newsreel nor original have no list and
// give false.
bool BasicVideoController::isVideoListReady()
{
    if (!m_bsVideo)
        return false;
    if (m_bsVideo->firstText({"url"}).isEmpty() && is<TVVideo>(m_bsVideo))
        m_bTVVideo = true;
    if (!m_bTVVideo && !is<NewseelVideo>(m_bsVideo) && !is<OriginalVideo>(m_bsVideo))
        return false;
    return m_bsVideo->getVideoArray();
}

bool BasicVideoController::isHavePrevVideo()
{
    if (!m_bsVideo || !(m_bTVVideo || m_bsVideo->videoType == 8 || is<OriginalVideo>(m_bsVideo)))
        return false;
    // Must come before the index is used, since without a loaded list a position says nothing
    // about neighbours.
    if (!isVideoListReady())
        return false;
    const int i = getCurrPlayOrderIndex();
    // With orders 2, 5, 9 and current order 5 the index is 1, so there is a previous one. Index 0
    // is the first entry, and -1 means the current order is not in the list; both give false.
    return i > 0 && i < m_bsVideo->getVideoCount();
}

bool BasicVideoController::isHaveNextVideo()
{
    if (!m_bsVideo || !(m_bTVVideo || m_bsVideo->videoType == 8 || is<OriginalVideo>(m_bsVideo)))
        return false;
    if (!isVideoListReady())
        return false;
    const int i = getCurrPlayOrderIndex();
    // The lower bound matters: for an order not in the list the index is -1, and -1 + 1 = 0 would
    // pass the count test alone.
    return i >= 0 && i + 1 < m_bsVideo->getVideoCount();
}

void BasicVideoController::getAllVideosSussess()
{
    if (m_bsVideo && (m_bTVVideo || m_bsVideo->videoType == 8 || is<OriginalVideo>(m_bsVideo)))
        post(kUpdateTVVideoList);
}

void BasicVideoController::getAllVideosFailed()
{
    if (m_bsVideo && (m_bTVVideo || m_bsVideo->videoType == 8 || is<OriginalVideo>(m_bsVideo))) {
        // Observers hear of the failure first; with downloaded copies preferred, the local
        // episodes are then set up in place of the missing list.
        post(kGetTVVideoListFailed);
        if (bLocalVideoPriority)
            resetLocalVideos();
    }
}

void BasicVideoController::getVideoDetailInfoSuccess()
{
    // A blog video's download address may arrive only with its details, so the state is announced
    // once there is one.
    if (is<BlogVideo>(m_bsVideo) && !m_bsVideo->getDownloadUrl().isEmpty())
        post(kVideoDownloadableStateChanged);
}

// ---------------------------------------------------------------- play order

void BasicVideoController::setCurrPlayOrder(unsigned order)
{
    // Own copy first, then the record's, then the notification, so that observers already read the
    // new order from both. It is posted even when the order is unchanged.
    m_nCurrPlayOrder = order;
    if (m_bsVideo)
        m_bsVideo->setCurrPlayOrder(int(order));
    pushPlayOrderChangedNotification();
}

void BasicVideoController::setCurrPlayOrderByIndex(int index)
{
    // Translates a list position into an order: with 2, 5, 9 index 1 selects order 5. An index
    // outside the list is ignored and nothing is posted.
    const QVariantList orders = getVideoListPlayOrders();
    if (index >= 0 && index < int(orders.size()))
        setCurrPlayOrder(unsigned(Shortcuts::integerValue(orders.at(index))));
}

// The reverse of setCurrPlayOrderByIndex: order 9 in 2, 5, 9 gives 2, and an order not in the list
// gives -1.
int BasicVideoController::getCurrPlayOrderIndex() const
{
    const QVariantList orders = getVideoListPlayOrders();
    for (int i = 0; i < int(orders.size()); ++i)
        if (Shortcuts::integerValue(orders.at(i)) == qint64(m_nCurrPlayOrder))
            return i;
    return -1;
}

QVariantList BasicVideoController::getVideoListPlayOrders() const
{
    // The list depends on bLocalVideoPriority, so an index is good only as long as that flag and
    // the list stay the same.
    return m_bsVideo ? m_bsVideo->getVideoListPlayOrders(bLocalVideoPriority) : QVariantList();
}

void BasicVideoController::_reverseMutableArray(QVariantList& array)
{
    const qsizetype count = array.size();
    // Swaps pairs from both ends towards the middle; with an odd count the middle item stays where
    // it is.
    for (qsizetype i = 0; i < count / 2; ++i)
        array.swapItemsAt(i, count - 1 - i);
}

void BasicVideoController::pushPlayOrderChangedNotification() const
{
    post(kPlayorderChanged);
}

// Moves only the controller's own copy of the order. The caller must pass it to the record and
// post the notification, as the stepping methods below do. On false nothing has changed.
bool BasicVideoController::setNextOrPrevVideoOrder(bool next)
{
    if (!m_bsVideo)
        return false;
    const int order = next ? m_bsVideo->getNextPlayOrder() : m_bsVideo->getPrevPlayOrder();
    // The order must name an episode of the list. With downloaded copies
    // first the orders are the episodes' own numbers (2, 5, 9, ...), so a
    // range check against the episode count would refuse real episodes.
    const QVariantList orders = getVideoListPlayOrders();
    if (order < 1 || std::none_of(orders.cbegin(), orders.cend(), [order](const QVariant& v) {
            return Shortcuts::integerValue(v) == order;
        }))
        return false;
    m_nCurrPlayOrder = unsigned(order);
    return true;
}

// A record that is no series works out its next address itself. For a series the new order goes to
// the record before the address is asked for, or the address would belong to the old episode. No
// notification is sent from here.
QUrl BasicVideoController::_getNextVideoUrl()
{
    if (!m_bsVideo)
        return {};
    if (!m_bTVVideo)
        return m_bsVideo->getNextVideoUrl();
    if (!setNextOrPrevVideoOrder(true))
        return {};
    m_bsVideo->setCurrPlayOrder(int(m_nCurrPlayOrder));
    return getVideoUrlByCurQuality();
}

QUrl BasicVideoController::_getPrevVideoUrl()
{
    if (!m_bsVideo)
        return {};
    if (!m_bTVVideo)
        return m_bsVideo->getPrevVideoUrl();
    if (!setNextOrPrevVideoOrder(false))
        return {};
    m_bsVideo->setCurrPlayOrder(int(m_nCurrPlayOrder));
    return getVideoUrlByCurQuality();
}

namespace {

// Shared by both public steps. With downloaded copies first only a series can step, and a copy in
// any quality beats the network address. The change is announced only when an address was found,
// so observers are not sent to an episode that can't be played.
QUrl stepWithNotification(BasicVideoController& controller, bool next)
{
    QUrl address;
    if (controller.bLocalVideoPriority) {
        const BasicVideoPtr& record = controller.bsVideo();
        if (!dynamic_cast<const SeriesVideo*>(record.get()) || !controller.setNextOrPrevVideoOrder(next))
            return {};
        // getLocalUrl searches by the record's play id, so the record has to be on the new episode
        // first.
        record->setCurrPlayOrder(int(controller.nCurrPlayOrder()));
        address = controller.getLocalUrl();
        if (address.isEmpty())
            address = controller.getVideoUrlByCurQuality();
    } else {
        address = next ? controller._getNextVideoUrl() : controller._getPrevVideoUrl();
    }
    if (address.isEmpty())
        return {};
    controller.pushPlayOrderChangedNotification();
    return address;
}

} // namespace

QUrl BasicVideoController::getNextVideoUrl()
{
    return stepWithNotification(*this, true);
}

QUrl BasicVideoController::getPrevVideoUrl()
{
    return stepWithNotification(*this, false);
}

// Steps and returns the episode object rather than an address. It relies on the record's order
// being at least 1 and does not check it against the list as setNextOrPrevVideoOrder does. The
// result can be null even after the order has moved.
BasicVideoPtr BasicVideoController::getVideo(bool next)
{
    if (!m_bsVideo)
        return nullptr;
    const int order = next ? m_bsVideo->getNextPlayOrder() : m_bsVideo->getPrevPlayOrder();
    if (order < 1)
        return nullptr;
    setCurrPlayOrder(unsigned(order));
    m_bsVideo->setCurrPlayOrder(order);
    // Ask for the address before reading videoQuality below: the call may fall back to high
    // quality, and the episode must be given the quality that fits its address.
    const QUrl address = getVideoUrlByCurQuality();
    const BasicVideoPtr episode = m_bsVideo->getCurrentVideo();
    if (episode)
        episode->setVideoQualityURL(address, videoQuality);
    return episode;
}

BasicVideoPtr BasicVideoController::currentVideo() const
{
    return m_bsVideo ? m_bsVideo->getCurrentVideo() : nullptr;
}

// ---------------------------------------------------------------- addresses by quality

QUrl BasicVideoController::downloadedCopy(unsigned long quality) const
{
    // Copies are looked up by play id, as decimal text, together with the quality; an empty
    // address means there is none.
    return VideoAlbumServices::sharedServices().getDownloadedVideoUrl(QString::number(getVideoPlayID()),
                                                                       int(quality));
}

QUrl BasicVideoController::getLocalLowQualityUrl() const
{
    return downloadedCopy(VideoQualityLow);
}

QUrl BasicVideoController::getSegmentLocalVideoUrlWithQulity(unsigned long quality) const
{
    return downloadedCopy(quality);
}

QUrl BasicVideoController::getWebLowQualityUrl() const
{
    const BasicVideo* s = subject();
    return s ? playlistAddress(s->getLowQualityUrl()) : QUrl();
}

QUrl BasicVideoController::getLowQualityUrl() const
{
    const QUrl local = getLocalLowQualityUrl();
    // A downloaded copy wins over the network, as it does for the high and ultra qualities.
    return local.isEmpty() ? getWebLowQualityUrl() : local;
}

QUrl BasicVideoController::getHighQualityUrl() const
{
    const QUrl local = getSegmentLocalVideoUrlWithQulity(VideoQualityHigh);
    if (!local.isEmpty())
        return local;
    // Taken from the record itself, without subject() or the playlist check used for the other
    // qualities, so this address may have another form.
    return m_bsVideo ? m_bsVideo->getVideoUrl() : QUrl();
}

QUrl BasicVideoController::getUltraQualityUrl() const
{
    const QUrl local = getSegmentLocalVideoUrlWithQulity(VideoQualityUltra);
    if (!local.isEmpty())
        return local;
    const BasicVideo* s = subject();
    return s ? playlistAddress(s->getUltraQualityUrl()) : QUrl();
}

QUrl BasicVideoController::get720PUrl() const
{
    const BasicVideo* s = subject();
    return s ? playlistAddress(s->get720PUrl()) : QUrl();
}

// Not a plain getter: when the wanted quality has no address, videoQuality itself is switched to
// high and stays so for later calls. For example, ultra without an address returns the high
// quality address and leaves the controller on high. The result can still be empty if high has
// none either.
QUrl BasicVideoController::getVideoUrlByCurQuality()
{
    QUrl address;
    switch (videoQuality) {
    case VideoQualityUltra:
        address = getUltraQualityUrl();
        break;
    case VideoQualityHigh:
        address = getHighQualityUrl();
        break;
    case VideoQualityLow:
        address = getLowQualityUrl();
        break;
    case VideoQuality720P:
        address = get720PUrl();
        break;
    // A value outside the four known qualities is reset to high.
    default:
        videoQuality = VideoQualityHigh;
        return getHighQualityUrl();
    }
    if (address.isEmpty() && videoQuality != VideoQualityHigh) {
        videoQuality = VideoQualityHigh;
        return getHighQualityUrl();
    }
    return address;
}

// Returns the first downloaded copy in the order listed, so low is preferred when several exist.
// videoQuality is set to the one found, and is left alone when there is no copy.
QUrl BasicVideoController::getLocalUrl()
{
    for (unsigned long quality : {VideoQualityLow, VideoQualityHigh, VideoQualityUltra, VideoQuality720P}) {
        const QUrl local = downloadedCopy(quality);
        if (!local.isEmpty()) {
            videoQuality = quality;
            return local;
        }
    }
    return {};
}

QUrl BasicVideoController::getVideoUrl() const
{
    return m_bsVideo ? m_bsVideo->getVideoUrl() : QUrl();
}

QUrl BasicVideoController::getVUrl() const
{
    if (!m_bsVideo)
        return {};
    const QUrl list = m_bsVideo->getVideoListUrl();
    if (!list.isEmpty())
        return list;
    const int aid = getVideoAid();
    const ConfigurationCenter& center = ConfigurationCenter::sharedCenter();
    // Category 6, which getVideoCid gives for every original video, is served from a different
    // base address and path. For id 1234 the other branch ends in
    // "/api/view.action?subjectId=1234&device=ipad&ipadNot=0".
    if (getVideoCid() != 6)
        return QUrl(center.urlBase() + QStringLiteral("/api/view.action?subjectId=%1&device=ipad&ipadNot=0").arg(aid));
    return QUrl(center.urlBase_yule() + QStringLiteral("/client/tv/view.action?subjectId=%1&device=ipad&ipadNot=0").arg(aid));
}

QString BasicVideoController::getDownloadUrl() const
{
    if (!hasCopyRight())
        return {};
    const BasicVideo* s = subject();
    return s ? s->getDownloadUrl() : QString();
}

QString BasicVideoController::getVideoImagePath() const
{
    return m_bsVideo ? m_bsVideo->firstText({"pic"}) : QString();
}

QString BasicVideoController::getVideoSmallImagePath() const
{
    return m_bsVideo ? m_bsVideo->firstText({"wpic"}) : QString();
}

QString BasicVideoController::getVideoPicUrl() const
{
    return m_bsVideo ? m_bsVideo->getVideoPicUrl() : QString();
}

QString BasicVideoController::getVideoSmallPicUrl() const
{
    return m_bsVideo ? m_bsVideo->getVideoSmallPicUrl() : QString();
}

// ---------------------------------------------------------------- facts

#define FORWARD(Type, name, empty)                                                                                    \
    Type BasicVideoController::name() const { return m_bsVideo ? m_bsVideo->name() : empty; }

// Each line defines a getter that asks the record itself, not subject(), and returns the last
// argument when there is no record.
FORWARD(int, getVideoTypeId, 0)
FORWARD(int, getVideoPlayID, 0)
FORWARD(int, getVideoAid, 0)
FORWARD(int, getVideoPid, 0)
FORWARD(QStringList, getVideoTitles, QStringList())
FORWARD(QString, getVideoDescription, QString())
FORWARD(float, getVideoStart_time, 0.0f)
FORWARD(float, getVideoEnd_time, 0.0f)
FORWARD(float, getVideoScore, 0.0f)
FORWARD(QString, getVideoMainActior, QString())
FORWARD(QString, getVideoDirector, QString())
FORWARD(QString, getVideoYear, QString())
FORWARD(QString, getVideoTimeLength, QString())
FORWARD(QString, getOriginalVideoTimeLength, QString())
FORWARD(QString, getVideoPlayedTimes, QString())
FORWARD(QString, getOriginalVideoPlayedTimes, QString())
FORWARD(QString, getTVVideoTipNum, QString())
FORWARD(QString, getVideoTypeStr, QString())
FORWARD(bool, isVIPMovie, false)
#undef FORWARD

int BasicVideoController::getVideoType() const
{
    return m_bsVideo ? m_bsVideo->videoType : 0;
}

int BasicVideoController::getVideoCid() const
{
    if (!m_bsVideo)
        return 0;
    if (is<OriginalVideo>(m_bsVideo))
        return 6;
    const QVariantMap& info = m_bsVideo->getVideoInfo();
    // The first key present decides, even if its value is 0: with categoryId 2 and videoType 7 the
    // result is 2. The record's videoType field counts only when all three keys are missing.
    for (const char* key : {"cid", "categoryId", "videoType"})
        if (info.contains(QLatin1String(key)))
            return int(Shortcuts::integerForKey(info, QLatin1String(key)));
    return m_bsVideo->videoType;
}

QString BasicVideoController::getFirstVideoTitle() const
{
    return m_bsVideo ? m_bsVideo->getVideoTitle() : QString();
}

QString BasicVideoController::getTVBaseVideoTitle() const
{
    if (m_bsVideo && (m_bTVVideo || is<VarietyChinaVideo>(m_bsVideo)))
        return m_bsVideo->getVideoTitle();
    return {};
}

QString BasicVideoController::getVideoTitle() const
{
    if (!m_bsVideo)
        return {};
    const QString title = m_bsVideo->getVideoTitleForVideoPlay();
    // Returned as it came, so a null title stays null and putIfSet can still leave its key out.
    if (title.isEmpty())
        return title;
    const QString firstEpisode = QStringLiteral("第1集");
    // The first episode of a TVVideo gets its number appended, unless the title already has it.
    // Later episodes are left as they are.
    if (is<TVVideo>(m_bsVideo) && m_nCurrPlayOrder == 1 && !title.contains(firstEpisode))
        return title + firstEpisode;
    return title;
}

QString BasicVideoController::getVideoSize() const
{
    const BasicVideo* s = subject();
    return s ? s->getVideoSize() : QString();
}

bool BasicVideoController::hasCopyRight() const
{
    const BasicVideo* s = subject();
    return s && s->hasCopyRight();
}

int BasicVideoController::getTVVideoIntTipNum() const
{
    return int(Shortcuts::integerValue(getTVVideoTipNum()));
}

int BasicVideoController::getTVVideoCurrentTipNum() const
{
    return m_bsVideo ? int(Shortcuts::integerValue(m_bsVideo->getTVVideoCurrentTipNum())) : 0;
}

bool BasicVideoController::isVideoDownloadable() const
{
    // Blog videos and type 9001 are refused before the record's own answer is asked for.
    if (!m_bsVideo || is<BlogVideo>(m_bsVideo) || m_bsVideo->videoType == 9001)
        return false;
    return m_bsVideo->isDownloadable();
}

bool BasicVideoController::isCurQltVideoDownloadable() const
{
    if (!m_bsVideo || is<BlogVideo>(m_bsVideo) || m_bsVideo->videoType == 9001 || !m_bsVideo->hasCopyRight()
        || m_bsVideo->isDownloadLimit())
        return false;
    // Past the checks above, high and ultra need nothing more and 720P is refused. What remains,
    // such as low quality, depends on having a download address.
    if (videoQuality == VideoQualityHigh || videoQuality == VideoQualityUltra)
        return true;
    if (videoQuality == VideoQuality720P)
        return false;
    return !getDownloadUrl().isNull();
}

// ---------------------------------------------------------------- local play history

std::optional<QVariantList> BasicVideoController::getVideoesPlayed() const
{
    // No value means that the question does not apply or that there is no history; it differs from
    // an empty list.
    if (!m_bTVVideo)
        return std::nullopt;
    return getVideoesPlayedByAid(getVideoAid());
}

// Collects one field from the local history of an album, in the history's order and with
// duplicates kept. No records give no value, while records that all lack the key give an empty
// list.
std::optional<QVariantList> BasicVideoController::historyValuesByAid(int aid, const QString& key)
{
    const auto records = VideoAlbumServices::sharedServices().getLocalHistoryByAid(aid);
    if (!records || records->isEmpty())
        return std::nullopt;
    QVariantList values;
    for (const QVariant& record : *records) {
        // Entries that are not dictionaries are skipped instead of spoiling the whole result.
        if (!Shortcuts::isDictionary(record))
            continue;
        const QVariantMap entry = record.toMap();
        if (entry.contains(key))
            values.append(entry.value(key));
    }
    return values;
}

std::optional<QVariantList> BasicVideoController::getVideoesPlayedByAid(int aid) const
{
    return historyValuesByAid(aid, QStringLiteral("playOrder"));
}

std::optional<QVariantList> BasicVideoController::getVideoesPlayedWithVidByAid(int aid) const
{
    return historyValuesByAid(aid, QStringLiteral("video playId"));
}

float BasicVideoController::getVideoPositionPlayedLastTime(int* quality) const
{
    return getVideoPositionPlayedLastTime(getVideoAid(), getVideoPlayID(), quality);
}

// Returns the stored position of the first history entry for this play id. -1 means no entry or no
// stored position, and -2 means the video was played to its end, so callers must test for negative
// values before seeking.
float BasicVideoController::getVideoPositionPlayedLastTime(int aid, int playId, int* quality) const
{
    const auto records = VideoAlbumServices::sharedServices().getLocalHistoryByAid(aid);
    if (!records || records->isEmpty())
        return -1.0f;
    for (const QVariant& record : *records) {
        const QVariantMap entry = record.toMap();
        if (!entry.contains(QStringLiteral("video playId"))
            || Shortcuts::integerForKey(entry, QStringLiteral("video playId")) != playId)
            continue;
        float position = -1.0f;
        // The ended mark goes before a stored time, so a finished video is not resumed near its
        // end.
        if (Shortcuts::boolForKey(entry, QStringLiteral("video play ended")))
            position = -2.0f;
        else if (entry.contains(QStringLiteral("videoPlayTimeLength")))
            position = Shortcuts::floatForKey(entry, QStringLiteral("videoPlayTimeLength"));
        // Written only when the entry has a quality; otherwise the caller's value stays, so set it
        // beforehand. Null is allowed when the quality is not wanted.
        if (quality && entry.contains(QStringLiteral("videoQuality")))
            *quality = int(Shortcuts::integerForKey(entry, QStringLiteral("videoQuality")));
        return position;
    }
    return -1.0f;
}
