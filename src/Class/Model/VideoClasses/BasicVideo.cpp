/*
 * Answers questions about a video or album by reading a stored dictionary on demand, so a change
 * to the dictionary shows in the next answer. Most getters go through value, which treats a null
 * object as missing, or firstText, which tries keys in order. Some ask currentRecord, so that a
 * lone loaded episode answers for its album. requestAllVideoes fetches the episode list from the
 * record's own list address, and the finish handler parses it into allVideoes before telling the
 * delegates. That path needs a record owned by a shared pointer.
 */
#include "Class/Model/VideoClasses/BasicVideo.h"

#include "Class/Model/VideoClasses/VideoRecordFactory.h"
#include "modules/DataCenter/DataCenter/DataCenter+CustomExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <array>
#include <limits>
#include <utility>

namespace {

// Category and type id pairs of the older catalogue.
constexpr std::array<std::pair<int, int>, 25> kTypeMap{{
    {100, 1}, {101, 2}, {102, 3}, {25, 4},  {13, 5},  {7, 7},   {1, 601},  {2, 602},  {8, 608},
    {16, 616}, {3, 603}, {4, 604}, {5, 605}, {9, 609}, {10, 610}, {11, 611}, {12, 612}, {14, 614},
    {15, 615}, {17, 617}, {18, 618}, {19, 619}, {21, 620}, {22, 622}, {24, 624},
}};

// Letter case is ignored, but an https address or one with a query after the suffix does not
// match.
bool isHttpAddress(const QString& text, const char* suffix)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && text.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

} // namespace

BasicVideo::BasicVideo() = default;

BasicVideo::~BasicVideo()
{
    // Cancelling needs only the stored request id, so it works here although weak references to
    // the record have already expired.
    cancelRequestAllVideoes();
}

void BasicVideo::setVideoInfo(const QVariantMap& info)
{
    m_videoInfo = info;
    // The flag is kept apart from the map so that an empty dictionary still counts as information;
    // titleText then answers null instead of "".
    m_hasVideoInfo = true;
}

// ---------------------------------------------------------------- helpers

QVariant BasicVideo::value(const QString& key) const
{
    const QVariant v = m_videoInfo.value(key);
    // Because has is built on this, a key holding the null object counts as absent everywhere has
    // is used.
    return Shortcuts::isNullObject(v) ? QVariant() : v;
}

QString BasicVideo::firstText(std::initializer_list<const char*> keys) const
{
    for (const char* key : keys) {
        // Presence decides, not content: an empty "title" ends the search and hides a filled
        // "subjectTitle". Null is returned only when no key is present, and callers rely on that
        // difference.
        const QVariant v = value(QLatin1String(key));
        if (v.isValid())
            return Shortcuts::descriptionText(v);
    }
    return {};
}

qint64 BasicVideo::intOf(const QString& key) const
{
    return Shortcuts::integerForKey(m_videoInfo, key);
}

QString BasicVideo::textOrNumber(const QString& key) const
{
    const QVariant v = value(key);
    if (Shortcuts::isString(v) || Shortcuts::isNumber(v))
        return Shortcuts::descriptionText(v);
    return {};
}

const BasicVideo* BasicVideo::currentRecord() const
{
    // The local shared pointer ends with this call, so the raw pointer depends on another owner,
    // such as allVideoes. Use it at once and do not store it. A record without a shared owner
    // answers for itself.
    const BasicVideoPtr current = getCurrentVideo();
    return current ? current.get() : this;
}

int BasicVideo::episodeOrOwn(const QString& key) const
{
    // Zero stands for missing here: an episode whose "pid" is 0 gives way to the album's 12.
    const qint64 episodeValue = currentRecord()->intOf(key);
    return int(episodeValue != 0 ? episodeValue : intOf(key));
}

// ---------------------------------------------------------------- delegation

void BasicVideo::play()
{
    if (auto* delegate = playDelegate())
        delegate->playVideo(*this);
}

void BasicVideo::showVideoBrief(QWidget* view)
{
    if (auto* delegate = playDelegate())
        delegate->showBriefWithVideoView(*this, view);
}

// ---------------------------------------------------------------- identity

int BasicVideo::getVideoPlayID() const
{
    // The choice goes by presence, so a "playId" of 0 is returned as 0 and "id" is not consulted.
    const BasicVideo* current = currentRecord();
    return int(current->has(QStringLiteral("playId")) ? current->intOf(QStringLiteral("playId"))
                                                      : current->intOf(QStringLiteral("id")));
}

int BasicVideo::getVideoAid() const
{
    // The first key present wins even when it reads 0, and the record itself is asked, not its
    // current episode.
    for (const char* key : {"aid", "detailsubjectId", "subjectId"})
        if (has(QLatin1String(key)))
            return int(intOf(QLatin1String(key)));
    return 0;
}

int BasicVideo::getVideoPid() const
{
    return episodeOrOwn(QStringLiteral("pid"));
}

int BasicVideo::getCompanyId() const
{
    return episodeOrOwn(QStringLiteral("company"));
}

int BasicVideo::getLanguageId() const
{
    return episodeOrOwn(QStringLiteral("language"));
}

int BasicVideo::getAreaId() const
{
    return episodeOrOwn(QStringLiteral("area"));
}

int BasicVideo::getChannelId() const
{
    return episodeOrOwn(QStringLiteral("channel"));
}

int BasicVideo::getCategoryIdByKey(const QString& key) const
{
    const QVariant v = value(key);
    // An empty text counts as no category, the same as a missing key or a value of another kind.
    if ((Shortcuts::isString(v) && !v.toString().isEmpty()) || Shortcuts::isNumber(v))
        return int(Shortcuts::integerValue(v));
    return 0;
}

int BasicVideo::getCategoryId() const
{
    // Unlike getVideoAid, this falls back on the value: a "cid" that is present but 0 still lets
    // "categoryId" answer.
    const int cid = getCategoryIdByKey(QStringLiteral("cid"));
    return cid != 0 ? cid : getCategoryIdByKey(QStringLiteral("categoryId"));
}

int BasicVideo::getVideoTypeId() const
{
    return getVideoTypeId(videoType);
}

// ---------------------------------------------------------------- texts

QString BasicVideo::getVideoTitle() const
{
    return titleText({"title", "subjectTitle", "videoTitle"});
}

QString BasicVideo::getSubjectTitle() const
{
    // Uses the same keys as getVideoTitle with the first two swapped, so the results differ only
    // when both are present.
    return titleText({"subjectTitle", "title", "videoTitle"});
}

QString BasicVideo::getVideoTitleForVideoPlay() const
{
    // The call is virtual, so a subclass that overrides getVideoTitle changes this text and
    // getVideoTitles too.
    return getVideoTitle();
}

QStringList BasicVideo::getVideoTitles() const
{
    const QString title = getVideoTitle();
    // The list has exactly one entry, with a placeholder text when the title is empty or null.
    return {title.isEmpty() ? QStringLiteral("无") : title};
}

QString BasicVideo::getVideoTypeStr() const
{
    // A missing text becomes "" here and in the three getters that follow, while getVideoArea and
    // getOriginalVideoPlayedTimes pass the null on.
    const QString text = firstText({"type", "typeName"});
    return text.isNull() ? QStringLiteral("") : text;
}

QString BasicVideo::getVideoMainActior() const
{
    const QString text = firstText({"mainActor", "mA"});
    return text.isNull() ? QStringLiteral("") : text;
}

QString BasicVideo::getVideoDirector() const
{
    const QString text = firstText({"director", "dt"});
    return text.isNull() ? QStringLiteral("") : text;
}

QString BasicVideo::getVideoYear() const
{
    const QString text = firstText({"year", "tvYear"});
    return text.isNull() ? QStringLiteral("") : text;
}

QString BasicVideo::getOriginalVideoTimeLength() const
{
    // A present "timeLength" wins even at 0; the parts are added up only without it.
    if (has(QStringLiteral("timeLength")))
        return QString::number(intOf(QStringLiteral("timeLength")));
    if (has(QStringLiteral("splitTimeLength"))) {
        qint64 sum = 0;
        // The parts are separated by commas: "600,620,35" gives "1255".
        const QString parts = Shortcuts::descriptionText(value(QStringLiteral("splitTimeLength")));
        for (const QString& part : parts.split(QLatin1Char(','))) {
            // The sum saturates like each part does.
            const qint64 seconds = Shortcuts::integerValue(part);
            // A sum can overflow only in the direction of the part being added, so the sign of
            // that part picks the limit.
            if (__builtin_add_overflow(sum, seconds, &sum))
                sum = seconds > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        }
        return QString::number(sum);
    }
    return QStringLiteral("0");
}

QString BasicVideo::getVideoTimeLength() const
{
    // Text that is not an unsigned number, a negative sum included, reads as 0 and gives an empty
    // text.
    const quint64 seconds = getOriginalVideoTimeLength().toULongLong();
    if (seconds == 0)
        return QStringLiteral("");
    QString text;
    const quint64 rest = seconds % 3600;
    quint64 minutes = 0;
    // 5400 seconds give 1 hour 30 minutes, 3630 give 1 hour 0 minutes, 125 give 2 minutes and 45
    // give 1 minute.
    if (seconds >= 3600) {
        text = QStringLiteral("%1小时").arg(seconds / 3600);
        // Whole hours show their minutes plainly (0 for a whole hour).
        minutes = rest / 60;
    } else {
        // A video shorter than a minute still shows one minute.
        minutes = rest >= 60 ? rest / 60 : 1;
    }
    return text + QStringLiteral("%1分").arg(minutes);
}

QString BasicVideo::getTVVideoTipNum() const
{
    // The part after the slash is used: "3/24" gives "24". Without a slash or without the key,
    // "vcount" answers, as "0" when it is missing too.
    const QStringList parts = Shortcuts::descriptionText(value(QStringLiteral("tipNum"))).split(QLatin1Char('/'));
    if (has(QStringLiteral("tipNum")) && parts.size() >= 2)
        return parts.at(1);
    return QString::number(intOf(QStringLiteral("vcount")));
}

QString BasicVideo::getTVVideoCurrentTipNum() const
{
    return QStringLiteral("");
}

QString BasicVideo::getOriginalVideoPlayedTimes() const
{
    return firstText({"playNum", "pC"});
}

QString BasicVideo::getVideoArea() const
{
    return firstText({"area"});
}

QString BasicVideo::getVideoDescription() const
{
    // The current episode alone is asked; if it has no "des", the album's own text is not used
    // instead.
    return currentRecord()->firstText({"des"});
}

QString BasicVideo::getVideoSize() const
{
    const QVariant v = value(QStringLiteral("tvFileLen10"));
    // An empty text is returned as null, so it looks the same to the caller as a missing size.
    if (Shortcuts::isString(v))
        return v.toString().isEmpty() ? QString() : v.toString();
    if (Shortcuts::isNumber(v))
        return Shortcuts::descriptionText(v);
    return {};
}

// ---------------------------------------------------------------- numbers

float BasicVideo::getVideoScore() const
{
    return has(QStringLiteral("score")) ? Shortcuts::floatForKey(m_videoInfo, QStringLiteral("score")) : 0.0f;
}

float BasicVideo::getVideoStart_time() const
{
    // Start and end times come from the current episode without falling back to the album, unlike
    // the ids read through episodeOrOwn.
    return Shortcuts::floatForKey(currentRecord()->m_videoInfo, QStringLiteral("tv_start_time"));
}

float BasicVideo::getVideoEnd_time() const
{
    return Shortcuts::floatForKey(currentRecord()->m_videoInfo, QStringLiteral("tv_end_time"));
}

// ---------------------------------------------------------------- addresses

QString BasicVideo::getHighQualityUrl() const
{
    return firstText({"url"});
}

QString BasicVideo::getUltraQualityUrl() const
{
    return firstText({"highUrl"});
}

QString BasicVideo::getLowQualityUrl() const
{
    return firstText({"lowUrl"});
}

QString BasicVideo::get720PUrl() const
{
    return firstText({"url31"});
}

void BasicVideo::setVideoQualityURL(const QUrl& url, unsigned long quality)
{
    const char* key = nullptr;
    // The value must equal one quality bit; a combination such as 3 reaches the default and
    // changes nothing.
    switch (quality) {
    case VideoQualityUltra:
        key = "highUrl";
        break;
    case VideoQualityHigh:
        key = "url";
        break;
    case VideoQualityLow:
        key = "lowUrl";
        break;
    case VideoQuality720P:
        key = "url31";
        break;
    default:
        return;
    }
    // An invalid address leaves the stored one in place instead of erasing it.
    if (!url.isValid())
        return;
    // Written under the key the matching getter reads, so that getter returns the new address from
    // now on.
    m_videoInfo.insert(QLatin1String(key), url.toString());
    // A record that had no information counts as having some from here on, which changes what
    // titleText answers.
    m_hasVideoInfo = true;
}

QString BasicVideo::getVideoUrlStringByVideo(const BasicVideo* video)
{
    if (!video)
        return {};
    const QString url = video->firstText({"url"});
    return url.size() >= 8 ? url : QString();
}

QUrl BasicVideo::_getVideoUrl(const BasicVideo* video)
{
    if (!video)
        return {};
    // The record's own address comes first, then the first episode's. A null first episode does no
    // harm, since the helper accepts null.
    QString text = getVideoUrlStringByVideo(video);
    if (text.isNull() && !video->allVideoes.isEmpty())
        text = getVideoUrlStringByVideo(video->allVideoes.first().get());
    return text.isNull() ? QUrl() : QUrl(text);
}

QUrl BasicVideo::getVideoUrl() const
{
    return _getVideoUrl(this);
}

QUrl BasicVideo::getVideoListUrl() const
{
    const QString vurl = firstText({"vurl"});
    return vurl.size() > 7 ? QUrl(vurl) : QUrl();
}

QUrl BasicVideo::getWebURL() const
{
    const QString web = firstText({"webUrl"});
    return web.isNull() ? QUrl() : QUrl(web);
}

QString BasicVideo::basePicUrl() const
{
    const QString pic = firstText({"pic", "verBigPic", "bigPic"});
    return pic.startsWith(QLatin1String("http://")) ? pic : QString();
}

QString BasicVideo::getVideoPicUrl() const
{
    return basePicUrl();
}

QString BasicVideo::getVideoSmallPicUrl() const
{
    const QString pic = firstText({"verBigPic"});
    return pic.startsWith(QLatin1String("http://")) ? pic : QString();
}

QString BasicVideo::getDownloadUrl() const
{
    // A lone episode answers for the album, but only if it has an address; otherwise the record's
    // "mobileUrl" is used. The suffix is tested again on the episode's answer because
    // getDownloadUrl can be overridden.
    if (allVideoes.size() == 1 && allVideoes.first()) {
        const QString episodeUrl = allVideoes.first()->getDownloadUrl();
        if (!episodeUrl.isNull())
            return episodeUrl.endsWith(QLatin1String(".mp4")) ? episodeUrl : QString();
    }
    const QString mobile = firstText({"mobileUrl"});
    return mobile.endsWith(QLatin1String(".mp4")) ? mobile : QString();
}

// ---------------------------------------------------------------- flags

bool BasicVideo::hasCopyRight() const
{
    // A missing key means the rights are there; only a present, non-zero value denies them.
    return !has(QStringLiteral("ipadNot")) || intOf(QStringLiteral("ipadNot")) == 0;
}

bool BasicVideo::isIpLimited() const
{
    return intOf(QStringLiteral("vIP_LIMIT")) == 1;
}

bool BasicVideo::isDownloadLimit() const
{
    // The presence test is needed because a missing key also reads as 0, which would limit every
    // record without the key.
    return has(QStringLiteral("vTV_IS_DOWNLOAD")) && intOf(QStringLiteral("vTV_IS_DOWNLOAD")) == 0;
}

bool BasicVideo::isVIPMovie() const
{
    return intOf(QStringLiteral("tvIsFee")) == 1;
}

bool BasicVideo::_isDownloadable(const BasicVideo* record) const
{
    // The flags are read from this record, while the addresses below come partly from the one
    // passed in, so the two can be an album and its episode.
    if (!record || !hasCopyRight() || isDownloadLimit() || isVIPMovie())
        return false;
    // An mp4 file counts only together with an m3u8 low-quality address on this record; otherwise
    // the high-quality address decides.
    if (isHttpAddress(record->getDownloadUrl(), ".mp4") && isHttpAddress(getLowQualityUrl(), ".m3u8"))
        return true;
    QString high = record->getHighQualityUrl();
    // getVideoUrl is virtual and, in this class, can also take the address of the first episode.
    if (high.isNull())
        high = getVideoUrl().toString();
    return isHttpAddress(high, ".m3u8");
}

// ---------------------------------------------------------------- episodes

BasicVideoPtr BasicVideo::getCurrentVideo() const
{
    // With two or more episodes loaded, this class does not pick one and the record stands for
    // itself.
    if (allVideoes.size() == 1 && allVideoes.first())
        return allVideoes.first();
    // In a const method the weak reference yields a pointer to const, hence the cast. The result
    // is null for a record that no shared pointer owns.
    return std::const_pointer_cast<BasicVideo>(weak_from_this().lock());
}

void BasicVideo::setCurrPlayOrder(int)
{
    // A single video has one episode only.
    nCurrPlayOrder = 1;
}

int BasicVideo::episodeParserCategory() const
{
    // The result goes to the list parser: 5 stays 5, 101 becomes 6, and 150 becomes 0.
    if (videoType >= 1 && videoType <= 99)
        return videoType;
    if (videoType >= 100 && videoType <= 102)
        return 6;
    if (videoType == 9001)
        return 9001;
    return 0;
}

void BasicVideo::requestAllVideoes()
{
    const QUrl listUrl = getVideoListUrl();
    if (listUrl.isEmpty()) {
        // The call ends here without a request or a delegate call; only this code tells the
        // caller.
        plErrCode = 1;
        return;
    }
    // The request refers to the record by a weak reference, so only a shared record can send one.
    const BasicVideoPtr self = weak_from_this().lock();
    if (!self)
        return;
    // The handlers hold the record weakly, so they do not keep it alive themselves, and an answer
    // that arrives after its end is ignored.
    const std::weak_ptr<BasicVideo> weakSelf = self;
    auto item = RequestItem::requestItemWithOwner(self);
    item->finalUrl = listUrl.toString();
    item->setDelegateTarget(
        self,
        [weakSelf](const ResponseItemPtr& response) {
            if (auto record = weakSelf.lock())
                record->onRequestingAllvideosFinish(response);
        },
        [weakSelf](const ResponseItemPtr& response) {
            if (auto record = weakSelf.lock())
                record->onRequestingAllvideosFail(response);
        });
    // The id is kept for cancelRequestAllVideoes; 0 is reserved for no pending request.
    m_allVideosRequestingId = CustomExtend::requestWithRequestItem(item);
}

void BasicVideo::cancelRequestAllVideoes()
{
    // This makes the call harmless when nothing is pending, which the destructor relies on.
    if (m_allVideosRequestingId == 0)
        return;
    requestAllVideosRetryCount = 0;
    DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_allVideosRequestingId);
    m_allVideosRequestingId = 0;
}

QVariantMap BasicVideo::getVideoDetails(const QVariantList& data)
{
    // Only the first entry of the list is looked at; without "details" in it the result is an
    // empty map.
    const QVariantMap first = Shortcuts::firstObject(data).toMap();
    if (!first.contains(QStringLiteral("details"))) {
        // During a list request this code does not last, since onRequestingAllvideosFinish sees
        // the empty map and sets 4.
        plErrCode = 2;
        return {};
    }
    QVariantMap copy = first;
    copy.remove(QStringLiteral("des"));
    return copy;
}

void BasicVideo::onRequestingAllvideosFinish(const ResponseItemPtr& response)
{
    // Cleared before the delegates run, so that a new request sent from one of them keeps its id.
    m_allVideosRequestingId = 0;
    // The answer is wrapped in a list because getVideoDetails reads the first entry of one; a
    // missing response becomes an empty value.
    const QVariantMap details = getVideoDetails({response ? response->responseData : QVariant()});
    if (!details.isEmpty()) {
        // The old list is dropped before parsing, so earlier episodes are gone even if the parser
        // refuses the new data.
        allVideoes = BasicVideoList();
        allVideoes.reserve(details.size());
        const bool refused = VideoRecordFactory::parseJsonDataToVideos(
            details.value(QStringLiteral("details")), videoInfoFilter(), false, allVideoes, episodeParserCategory(),
            true);
        // The parser returns true for a refusal, hence the negation.
        if (!refused) {
            // This hook runs before the delegates are told, so a subclass can adjust the list
            // before they see it.
            reprocessVideoFromVurl();
            gotAllVideoesSuccess();
            return;
        }
    }
    // An answer without details and a refused parse both end here, with no delegate call.
    plErrCode = 4;
}

void BasicVideo::onRequestingAllvideosFail(const ResponseItemPtr&)
{
    // Cleared first for the same reason as on success: the delegate may send a new request.
    m_allVideosRequestingId = 0;
    gotAllVideoesFailed();
}

void BasicVideo::gotAllVideoesSuccess()
{
    requestAllVideosRetryCount = 0;
    // Keep this record alive while the delegates look at it.
    const auto keep = weak_from_this().lock();
    // Each delegate is fetched just before its call, so the first may clear or replace the second.
    if (auto* delegate = bsVideoDelegate())
        delegate->getAllVideosSussess();
    if (auto* delegate = playDelegate())
        delegate->getAllVideoesSuccess(*this);
}

void BasicVideo::gotAllVideoesFailed()
{
    requestAllVideosRetryCount = 0;
    // Only this delegate hears of a failure; videoPlayDelegate has no operation for it.
    if (auto* delegate = bsVideoDelegate())
        delegate->getAllVideosFailed();
}

void BasicVideo::removeKeyFromDictionary(QVariantMap& dictionary, const QStringList& keys)
{
    // The caller's dictionary is changed in place, and keys it lacks are skipped.
    for (const QString& key : keys)
        dictionary.remove(key);
}

// ---------------------------------------------------------------- type map

int BasicVideo::getVideoTypeId(int category)
{
    // The table has to be searched because the ids follow no single formula: 1 gives 601, but 21
    // gives 620 and 101 gives 2. Unlisted categories give 0.
    for (const auto& [cat, typeId] : kTypeMap)
        if (cat == category)
            return typeId;
    return 0;
}

int BasicVideo::getVideoType(int typeId)
{
    // The reverse search, 620 back to 21, is unambiguous only while each type id appears once in
    // the table, so keep new pairs unique on both sides.
    for (const auto& [cat, id] : kTypeMap)
        if (id == typeId)
            return cat;
    return 0;
}
