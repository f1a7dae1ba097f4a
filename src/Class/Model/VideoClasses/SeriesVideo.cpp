/*
 * Numbers an album's episodes with play orders and uses the one in nCurrPlayOrder to find the
 * current episode and step to its neighbours. The order list runs parallel to allVideoes, so a
 * position in one is a position in the other; PlaybackSettings decides whether orders are counted
 * or read from the episodes. A record that has loaded its episodes posts them, and records of the
 * same type and "aid" that called addVideoSyncObserver take over the list. Subclasses change the
 * numbering and some texts.
 */
#include "Class/Model/VideoClasses/SeriesVideo.h"

#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/PlaybackSettings.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace {

// The play order an episode carries, 0 when it carries none.
int episodePlayOrder(const BasicVideoPtr& episode)
{
    // The cast gives null for a null episode as well as for one of another class, so both end in
    // 0. An episode still marked as an album also reports 0.
    if (auto* series = dynamic_cast<const SeriesVideo*>(episode.get()))
        return series->getVideoPlayOrder();
    return 0;
}

} // namespace

SeriesVideo::SeriesVideo()
{
    // A new record stands at order 1. Setting 0 instead lets onRequestingAllvideosFinish take the
    // first episode's order.
    nCurrPlayOrder = 1;
}

SeriesVideo::~SeriesVideo() = default;

// ---------------------------------------------------------------- play orders

QVariantList SeriesVideo::getVideoListPlayOrders() const
{
    QVariantList orders;
    for (int i = 1; i <= int(allVideoes.size()); ++i)
        orders.append(i);
    return orders;
}

QVariantList SeriesVideo::getVideoListPlayOrders(bool byEpisodeValues) const
{
    // The call is virtual, so a subclass that counts differently, such as OriginalVideo, keeps its
    // own numbering here.
    if (!byEpisodeValues)
        return getVideoListPlayOrders();
    QVariantList orders;
    // A null episode adds 0 instead of being skipped, which keeps positions in step with
    // allVideoes.
    for (const BasicVideoPtr& episode : allVideoes)
        orders.append(episode ? int(Shortcuts::integerForKey(episode->getVideoInfo(), QStringLiteral("playOrder"))) : 0);
    return orders;
}

QVariantList SeriesVideo::getVideoListRealPlayOrders() const
{
    QVariantList orders;
    for (const BasicVideoPtr& episode : allVideoes) {
        // An episode without a number or text here counts as 1, and a number is passed on as it is
        // stored.
        const QVariant v = episode ? episode->getVideoInfo().value(QStringLiteral("playOrder")) : QVariant();
        if (Shortcuts::isNumber(v))
            orders.append(v);
        else if (Shortcuts::isString(v))
            orders.append(qlonglong(Shortcuts::integerValue(v)));
        else
            orders.append(1);
    }
    return orders;
}

int SeriesVideo::getCurrPlayOrderIndex(const QVariantList& orders) const
{
    for (int i = 0; i < int(orders.size()); ++i)
        if (Shortcuts::integerValue(orders.at(i)) == nCurrPlayOrder)
            return i;
    // The size stands for "not found"; a step forward from there lies outside the list and gives
    // -1.
    return int(orders.size());
}

int SeriesVideo::stepOrder(bool next) const
{
    if (allVideoes.isEmpty())
        return -1;
    // Steps go by position, not by value: with orders 5, 9, 12 and nCurrPlayOrder 9, i is 1, so
    // next returns 12 and previous returns 5. From 12 the next target is 3, outside the list, and
    // the result is -1, which getNextVideoUrl and getPrevVideoUrl take as no neighbour.
    const QVariantList orders = getVideoListPlayOrders(PlaybackSettings::localVideoPriority());
    const int i = getCurrPlayOrderIndex(orders);
    const int target = next ? i + 1 : i - 1;
    if ((next || i >= 1) && target >= 0 && target < int(orders.size()))
        return int(Shortcuts::integerValue(orders.at(target)));
    return -1;
}

int SeriesVideo::getNextPlayOrder() const
{
    return stepOrder(true);
}

int SeriesVideo::getPrevPlayOrder() const
{
    return stepOrder(false);
}

int SeriesVideo::getVideoPlayOrder() const
{
    // An album has no place among the episodes, so it reports 0 whatever its "playOrder" says.
    if (isAlbum)
        return 0;
    const QVariant v = value(QStringLiteral("playOrder"));
    return Shortcuts::isString(v) || Shortcuts::isNumber(v) ? int(Shortcuts::integerValue(v)) : 0;
}

// The plain series does not work out an order from the album; OriginalVideo and NewseelVideo
// override this with the episode's position.
int SeriesVideo::getVideoPlayOrder(const BasicVideo&) const
{
    return -1;
}

// ---------------------------------------------------------------- episodes

BasicVideoPtr SeriesVideo::getCurrentVideo() const
{
    // In a const method weak_from_this points to a const object, hence the cast. The album stands
    // in for the current video when it has no episodes or none carries nCurrPlayOrder; the result
    // is null if no shared_ptr owns the record.
    const auto self = std::const_pointer_cast<BasicVideo>(weak_from_this().lock());
    if (allVideoes.isEmpty())
        return self;
    const QVariantList orders = getVideoListPlayOrders(PlaybackSettings::localVideoPriority());
    for (int i = 0; i < int(orders.size()) && i < int(allVideoes.size()); ++i)
        if (Shortcuts::integerValue(orders.at(i)) == nCurrPlayOrder)
            return allVideoes.at(i);
    return self;
}

QUrl SeriesVideo::getVideoUrl() const
{
    return _getVideoUrl(currentRecord());
}

QUrl SeriesVideo::getVideoUrlByQuality() const
{
    const BasicVideo* current = currentRecord();
    const unsigned long quality = PlaybackSettings::playQuality();
    if (quality == VideoQualityLow || quality == VideoQualityHigh)
        return _getVideoUrl(current);
    // Any quality other than the low and high ones uses the current record's ultra address, with
    // no fallback to the others.
    const QString ultra = current->getUltraQualityUrl();
    return ultra.isNull() ? QUrl() : QUrl(ultra);
}

QUrl SeriesVideo::getNextVideoUrl()
{
    if (allVideoes.isEmpty())
        return {};
    const int order = getNextPlayOrder();
    if (order == -1)
        return {};
    // The order moves before the address is requested, so the request is made for the new
    // position. It stays moved even if that address turns out empty.
    nCurrPlayOrder = order;
    return getVideoUrlByQuality();
}

QUrl SeriesVideo::getPrevVideoUrl()
{
    if (allVideoes.isEmpty())
        return {};
    const int order = getPrevPlayOrder();
    if (order == -1)
        return {};
    nCurrPlayOrder = order;
    return getVideoUrlByQuality();
}

QVariantList SeriesVideo::getVideoPlayIds()
{
    if (m_playIds)
        return *m_playIds;
    if (allVideoes.isEmpty())
        return {};
    QVariantList ids;
    // A null episode takes the id 0, so ids and episodes keep the same positions.
    for (const BasicVideoPtr& episode : allVideoes)
        ids.append(episode ? episode->getVideoPlayID() : 0);
    // Later calls return this stored list. The empty case left earlier without storing, so a call
    // made before the episodes arrive does not fix an empty answer.
    m_playIds = ids;
    return ids;
}

bool SeriesVideo::isDownloadable() const
{
    // One downloadable record is enough; the current one is tried before the whole list.
    if (_isDownloadable(currentRecord()))
        return true;
    for (const BasicVideoPtr& episode : allVideoes)
        if (episode && _isDownloadable(episode.get()))
            return true;
    return false;
}

void SeriesVideo::setAlbumTypes()
{
    // The two classes each have their own isAlbum, which starts as true, so each needs its own
    // cast. Left at true, a series episode would report play order 0.
    for (const BasicVideoPtr& episode : allVideoes) {
        if (auto* series = dynamic_cast<SeriesVideo*>(episode.get()))
            series->isAlbum = false;
        else if (auto* variety = dynamic_cast<VarietyChinaVideo*>(episode.get()))
            variety->isAlbum = false;
    }
}

// ---------------------------------------------------------------- texts

QString SeriesVideo::getVideoTitle() const
{
    return titleText({"videoTitle", "title", "subjectTitle"});
}

QString SeriesVideo::getVideoTitleForVideoPlay() const
{
    return currentRecord()->titleText({"videoTitle", "title", "subjectTitle"});
}

QStringList SeriesVideo::getVideoTitles() const
{
    QStringList titles;
    for (const BasicVideoPtr& episode : allVideoes) {
        const QString title = episode ? episode->getVideoTitle() : QString();
        // The placeholder keeps one title per episode, so an index into the titles fits
        // allVideoes.
        titles.append(title.isEmpty() ? QStringLiteral("无") : title);
    }
    return titles;
}

QString SeriesVideo::firstTipPart() const
{
    const QString tip = firstText({"tipNum"});
    return tip.isEmpty() ? QString() : tip.section(QLatin1Char('/'), 0, 0);
}

QString SeriesVideo::getTVVideoTipNum() const
{
    const QString tip = firstText({"tipNum"});
    // The last part is taken: "12/40" gives "40", while getTVVideoCurrentTipNum gives "12".
    if (!tip.isEmpty())
        return tip.section(QLatin1Char('/'), -1);
    if (has(QStringLiteral("total")))
        return QString::number(intOf(QStringLiteral("total")));
    return {};
}

QString SeriesVideo::getTVVideoCurrentTipNum() const
{
    const QString first = firstTipPart();
    if (!first.isNull())
        return first;
    if (has(QStringLiteral("vcount")))
        return QString::number(intOf(QStringLiteral("vcount")));
    return {};
}

QString SeriesVideo::getVideoDescription() const
{
    return isAlbum ? getWholeVideoDescription() : BasicVideo::getVideoDescription();
}

// ---------------------------------------------------------------- sharing

void SeriesVideo::addVideoSyncObserver()
{
    // The handler holds the record weakly, so observing does not keep it alive. Call this only
    // once a shared_ptr owns the record; in a constructor weak_from_this is still empty and the
    // handler would find nothing.
    const std::weak_ptr<BasicVideo> weakSelf = weak_from_this();
    m_syncToken = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kVideoSyncNotification), nullptr, [weakSelf](const platform::Notification& n) {
            if (auto self = std::dynamic_pointer_cast<SeriesVideo>(weakSelf.lock()))
                self->syncAllVideoes(n);
        });
}

void SeriesVideo::syncAllVideoes(const platform::Notification& notification)
{
    const QVariantMap& info = notification.userInfo;
    // Type and "aid" must both agree. A posting record that also observes passes this test and
    // receives its own list back.
    if (Shortcuts::integerForKey(info, QString::fromLatin1(kVideoSyncNotificationVideoTypeKey)) != videoType
        || Shortcuts::integerForKey(info, QString::fromLatin1(kVideoSyncNotificationAidKey)) != getVideoAid())
        return;
    // The same episode objects, shared between the records of the album.
    allVideoes = info.value(QString::fromLatin1(kVideoSyncNotificationAllVideoesKey)).value<BasicVideoList>();
}

void SeriesVideo::onRequestingAllvideosFinish(const ResponseItemPtr& response)
{
    // Holds the record until the method ends, in case the base class's handling or an observer
    // drops the last other reference.
    const auto keep = weak_from_this().lock();
    BasicVideo::onRequestingAllvideosFinish(response);
    if (allVideoes.isEmpty())
        return;
    const int firstOrder = episodePlayOrder(allVideoes.first());
    // Only an unset order of 0 is replaced, so a position already chosen survives the loading.
    if (firstOrder != 0 && nCurrPlayOrder == 0)
        nCurrPlayOrder = firstOrder;
    QVariantMap info;
    info.insert(QString::fromLatin1(kVideoSyncNotificationAidKey), getVideoAid());
    info.insert(QString::fromLatin1(kVideoSyncNotificationVideoTypeKey), videoType);
    info.insert(QString::fromLatin1(kVideoSyncNotificationAllVideoesKey), QVariant::fromValue(allVideoes));
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kVideoSyncNotification), nullptr, info);
}

// ---------------------------------------------------------------- subclasses

void TVVideo::setVideoInfo(const QVariantMap& info)
{
    // The base class goes first because "cid" is read back from the stored information.
    SeriesVideo::setVideoInfo(info);
    if (intOf(QStringLiteral("cid")) == 16)
        videoType = 16;
}

void OriginalVideo::setVideoInfo(const QVariantMap& info)
{
    SeriesVideo::setVideoInfo(info);
    const QVariant cid = value(QStringLiteral("cid"));
    // Without a number or text in "cid", subCat keeps its earlier value, 6 in a new record.
    if (Shortcuts::isString(cid) || Shortcuts::isNumber(cid))
        subCat = int(Shortcuts::integerValue(cid));
}

QVariantList OriginalVideo::getVideoListPlayOrders() const
{
    // Three episodes give 3, 2, 1, so the first in the list has the highest order and a step to
    // the next one lowers it.
    QVariantList orders;
    for (int i = int(allVideoes.size()); i >= 1; --i)
        orders.append(i);
    return orders;
}

namespace {

int indexOfEpisode(const BasicVideo& album, const BasicVideo* episode)
{
    // Episodes are compared by address; another object describing the same episode is not found.
    for (int i = 0; i < int(album.allVideoes.size()); ++i)
        if (album.allVideoes.at(i).get() == episode)
            return i;
    return -1;
}

} // namespace

int OriginalVideo::getVideoPlayOrder(const BasicVideo& album) const
{
    const int count = int(album.allVideoes.size());
    const int index = indexOfEpisode(album, this);
    // With three episodes, index 0 gives 3 and index 2 gives 1, matching getVideoListPlayOrders.
    // An episode outside the album gets the count, the same as the first one.
    return index < 0 ? count : count - index;
}

QString OriginalVideo::getTVVideoTipNum() const
{
    const QString first = firstTipPart();
    // The first part comes before the last, so "12/40" gives "12" here; the base class is asked
    // only when there is no first part.
    return first.isNull() ? SeriesVideo::getTVVideoTipNum() : first;
}

int NewseelVideo::getVideoPlayOrder(const BasicVideo& album) const
{
    const int index = indexOfEpisode(album, this);
    // Counts upwards from 1, and an episode outside the album is treated like the first.
    return index < 0 ? 1 : index + 1;
}

QString NewseelVideo::getTVVideoTipNum() const
{
    const QString first = firstTipPart();
    return first.isNull() ? SeriesVideo::getTVVideoTipNum() : first;
}

QString NewseelVideo::getPubTime() const
{
    const QString tvYear = getPubTimeByKey(QStringLiteral("tvYear"));
    // "varPubTime" is consulted only when "tvYear" gives null.
    return tvYear.isNull() ? getPubTimeByKey(QStringLiteral("varPubTime")) : tvYear;
}
