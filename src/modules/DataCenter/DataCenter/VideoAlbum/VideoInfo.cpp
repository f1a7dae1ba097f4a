/*
 * Fills album and video records from dictionaries and writes them back. The derived classes let
 * VideoBaseInfo handle the shared keys first and then their own, and they depend on that order:
 * the variety and podcast branches test the cid that the base has just read, and a variety show
 * reuses keys the base has already handled. channelID, the album tip and sortedYearsAndMonths are
 * worked out from other fields. A video also tracks the age of its play addresses, which decides
 * when they have to be fetched again.
 */
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Scheduler.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

void readInt(const QVariantMap& d, const char* key, int& field)
{
    field = int(integerForKey(d, QString::fromUtf8(key), field));
}

void readBool(const QVariantMap& d, const char* key, bool& field)
{
    field = boolForKey(d, QString::fromUtf8(key), field);
}

void readString(const QVariantMap& d, const char* key, QString& field)
{
    field = stringForKey(d, QString::fromUtf8(key), field);
}

void writeString(QVariantMap& d, const QString& value, const char* key)
{
    // A null string is passed on as an invalid QVariant, an empty but non-null one as a real
    // value. The difference matters on reading back, for instance to the album's tip(), which
    // tests for null.
    setObjectOrNil(d, value.isNull() ? QVariant() : QVariant(value), QString::fromUtf8(key));
}

// The integer of a category code up to its first ";".
int leadingCode(const QString& code)
{
    // "100;101" gives 100, and a code without ";" is converted whole.
    return int(integerValue(code.section(QLatin1Char(';'), 0, 0)));
}

} // namespace

// ------------------------------------------------------------------ base

void VideoBaseInfo::updateWithJSONDictionary(const QVariantMap& d)
{
    readInt(d, "cid", cid);
    readString(d, "cateCode", cateCode);
    readInt(d, "sid", aid);
    readInt(d, "vid", vid);
    readInt(d, "pid", pid);
    readInt(d, "tv_year", releaseYear);
    readString(d, "tv_play_count", playCount);
    readString(d, "tv_application_time", applicationTime);
    readString(d, "updateTime", updateTime);
    readString(d, "tv_source", source);
    readString(d, "time_length", timeLength);
    // The default goes through the virtual tip() and not the field, so for an album it can be the
    // computed text.
    m_tip = stringForKey(d, u"tip"_s, tip());
    readString(d, "sub_title", subTitle);
    readString(d, "tvSubName", tvSubName);
    readString(d, "tvIssue", tvIssue);
    readString(d, "ver_high_pic", bigVerImageUrl);
    // The test is on the field, not on the key: an address held from an earlier merge also keeps
    // the smaller picture from being read. The same holds for the horizontal picture below.
    if (bigVerImageUrl.isEmpty())
        readString(d, "ver_big_pic", bigVerImageUrl);
    readString(d, "hor_high_pic", bigHorImageUrl);
    if (bigHorImageUrl.isEmpty())
        readString(d, "hor_big_pic", bigHorImageUrl);
    readString(d, "video_big_pic", bigVideoImageUrl);
    readString(d, "tv_source_pic", videoSourceImageUrl);
    readBool(d, "status", isVidValid);
    readBool(d, "ipLimit", isIPLimit);
    readBool(d, "mobileLimit", mobileLimit);
    readBool(d, "isDownload", isDownloadable);
    readBool(d, "fee", fee);
    readBool(d, "fee_month", feeMonth);
    readInt(d, "fee_rule_id", feeRuleID);
    readString(d, "tv_area_id", areaID);
    readString(d, "tvLanguage", languageID);
    readString(d, "company", companyID);
    readString(d, "area", area);
    readString(d, "tv_cont_cats", subType);
    readString(d, "keyword", keyword);
    readString(d, "tv_alias", tvAlias);

    // "orgCode" wins when both flags are true. With neither true the field keeps its value, so a
    // type other than 8 or 1 is not changed by the two false flags that toJSONDictionary writes
    // for it.
    if (boolForKey(d, u"orgCode"_s))
        streamType = 8;
    else if (boolForKey(d, u"code"_s))
        streamType = 1;

    // Unlike most fields here, this one does not fall back on its old value: without "isTrailer"
    // it is taken from "videoTvType" alone.
    if (d.contains(u"isTrailer"_s))
        videoSubType = boolForKey(d, u"isTrailer"_s) ? 5 : 0;
    else
        videoSubType = int(integerForKey(d, u"videoTvType"_s));

    // channelID has no key of its own in the dictionary, so a copy gets it back from cateCode. An
    // empty code leaves it as it was.
    if (!cateCode.isEmpty())
        channelID = leadingCode(cateCode);
}

QVariantMap VideoBaseInfo::toJSONDictionary() const
{
    QVariantMap d;
    setInteger(d, cid, u"cid"_s);
    writeString(d, cateCode, "cateCode");
    setInteger(d, aid, u"sid"_s);
    setInteger(d, vid, u"vid"_s);
    setInteger(d, pid, u"pid"_s);
    setBool(d, streamType == 8, u"orgCode"_s);
    setBool(d, streamType == 1, u"code"_s);
    // The reader prefers "isTrailer" whenever the key exists, so it is written just for the two
    // values it can express. A value such as 3 goes under "videoTvType" alone and is read back as
    // 3.
    if (videoSubType == 0 || videoSubType == 5)
        setBool(d, videoSubType == 5, u"isTrailer"_s);
    else
        setInteger(d, videoSubType, u"videoTvType"_s);
    setInteger(d, releaseYear, u"tv_year"_s);
    writeString(d, playCount, "tv_play_count");
    writeString(d, applicationTime, "tv_application_time");
    writeString(d, updateTime, "updateTime");
    writeString(d, source, "tv_source");
    writeString(d, timeLength, "time_length");
    writeString(d, tip(), "tip");
    writeString(d, subTitle, "sub_title");
    writeString(d, tvSubName, "tvSubName");
    writeString(d, tvIssue, "tvIssue");
    // Whichever picture was read, it is written under the "big" key. A new object reading this
    // finds no "high" key, still has an empty field and so takes this one.
    writeString(d, bigVerImageUrl, "ver_big_pic");
    writeString(d, bigHorImageUrl, "hor_big_pic");
    writeString(d, bigVideoImageUrl, "video_big_pic");
    writeString(d, videoSourceImageUrl, "tv_source_pic");
    setBool(d, isVidValid, u"status"_s);
    setBool(d, isIPLimit, u"ipLimit"_s);
    setBool(d, mobileLimit, u"mobileLimit"_s);
    setBool(d, isDownloadable, u"isDownload"_s);
    setBool(d, fee, u"fee"_s);
    setBool(d, feeMonth, u"fee_month"_s);
    setInteger(d, feeRuleID, u"fee_rule_id"_s);
    writeString(d, areaID, "tv_area_id");
    writeString(d, languageID, "tvLanguage");
    writeString(d, companyID, "company");
    writeString(d, area, "area");
    writeString(d, subType, "tv_cont_cats");
    writeString(d, keyword, "keyword");
    writeString(d, tvAlias, "tv_alias");
    return d;
}

// ----------------------------------------------------------------- album

void VideoAlbumInfo::updateWithJSONDictionary(const QVariantMap& d)
{
    // Has to come first: cid, read in here, selects the variety and podcast branches below.
    VideoBaseInfo::updateWithJSONDictionary(d);
    readInt(d, "type", albumType);
    readInt(d, "totalSet", videoTotalCount);
    // The total falls back step by step while it is below 1. With "totalSet" missing on a new
    // album, "tvSets" 0 and "vcount" 24, the total becomes 24.
    if (videoTotalCount < 1)
        videoTotalCount = int(integerForKey(d, u"tvSets"_s));
    if (videoTotalCount < 1)
        videoTotalCount = int(integerForKey(d, u"vcount"_s));
    readInt(d, "vcount", videoUpdateCount);
    readInt(d, "update", latestPlayOrder);
    readString(d, "albumTitle", albumTitle);
    readString(d, "tv_name", videoTitle);
    score = floatForKey(d, u"tv_score"_s, score);
    readString(d, "area", area);
    readString(d, "language", language);
    readString(d, "director", director);
    readString(d, "main_actor", mainActor);
    readString(d, "actor", actors);
    readString(d, "tv_desc", albumDescription);
    readString(d, "actionUrl", actionUrl);

    // For a variety show "Vcount" overrides the "vcount" read above, and "tv_source" and
    // "director" are read a second time into tvStation and presenter.
    if (isVariety()) {
        readInt(d, "Vcount", videoUpdateCount);
        readString(d, "tv_source", tvStation);
        readString(d, "director", presenter);
        std::map<int, QVariantList> years;
        for (const QVariant& element : arrayForKey(d, u"yms"_s)) {
            if (!isDictionary(element))
                continue;
            const QVariantMap entry = element.toMap();
            const int year = int(integerForKey(entry, u"tv_year"_s));
            const QVariant months = entry.value(u"ms"_s);
            // A later entry for the same year replaces the earlier one, and an entry whose "ms" is
            // not an array drops that year from the new map.
            if (isArray(months))
                years[year] = months.toList();
            else
                years.erase(year);
        }
        // An answer without usable years keeps the years already held.
        if (!years.empty())
            yearsAndMonths = years;
        // Runs even when the years were kept, because the order also depends on cid, which this
        // merge may have changed.
        updateSortedYearsAndMonths();
    }
    readString(d, "tv_recommend_pic", bigPosterImageUrl);
    // Done after the base has read "sid" into aid, so that a podcast always ends a merge with aid
    // 0.
    if (isPodcast())
        aid = 0;
}

QVariantMap VideoAlbumInfo::toJSONDictionary() const
{
    QVariantMap d = VideoBaseInfo::toJSONDictionary();
    setInteger(d, albumType, u"type"_s);
    setInteger(d, videoTotalCount, u"totalSet"_s);
    setInteger(d, videoUpdateCount, u"vcount"_s);
    setInteger(d, latestPlayOrder, u"update"_s);
    writeString(d, albumTitle, "albumTitle");
    writeString(d, videoTitle, "tv_name");
    setFloat(d, score, u"tv_score"_s);
    writeString(d, area, "area");
    writeString(d, language, "language");
    writeString(d, director, "director");
    writeString(d, mainActor, "main_actor");
    writeString(d, actors, "actor");
    writeString(d, albumDescription, "tv_desc");
    writeString(d, actionUrl, "actionUrl");
    // These keys follow the general ones because "tv_source" and "director" are shared with them:
    // the values written last are the ones the variety branch of the reader is meant to get back.
    if (isVariety()) {
        setInteger(d, videoUpdateCount, u"Vcount"_s);
        writeString(d, tvStation, "tv_source");
        writeString(d, presenter, "director");
        QVariantList yms;
        for (const auto& [year, months] : yearsAndMonths)
            yms.append(QVariantMap{{u"tv_year"_s, year}, {u"ms"_s, months}});
        d.insert(u"yms"_s, yms);
    }
    writeString(d, bigPosterImageUrl, "tv_recommend_pic");
    return d;
}

int VideoAlbumInfo::channelType() const
{
    // A code that begins with ";" has an empty head and gives -4 too, whereas leadingCode would
    // convert that empty text to a number.
    const QString head = cateCode.section(QLatin1Char(';'), 0, 0);
    return head.isEmpty() ? -4 : int(integerValue(head));
}

bool VideoAlbumInfo::isNews() const
{
    return cid == 5 || cid == 9 || cid == 13 || cid == 25 || cid == 1300;
}

QString VideoAlbumInfo::displayTitle() const
{
    // A single video goes by its own title. Otherwise the album title is preferred, and videoTitle
    // stands in when that is empty.
    if (isSingleVideo() && !videoTitle.isEmpty())
        return videoTitle;
    return albumTitle.isEmpty() ? videoTitle : albumTitle;
}

QString VideoAlbumInfo::tip() const
{
    // The test is for null, so a stored empty tip is returned as it is and suppresses the computed
    // one.
    if (!m_tip.isNull())
        return m_tip;
    // With 24 videos in total, a latestPlayOrder of 24 gives "24集全" and one of 12 gives "更新至12集".
    // Other categories, or a latestPlayOrder of 0, give a null string.
    if ((cid == 2 || cid == 16) && latestPlayOrder != 0) {
        if (latestPlayOrder >= videoTotalCount)
            return QString::fromUtf8("%1集全").arg(videoTotalCount);
        return QString::fromUtf8("更新至%1集").arg(latestPlayOrder);
    }
    return QString();
}

bool VideoAlbumInfo::videoItemsReversedOrder() const
{
    return !(cid == 1 || cid == 2 || cid == 16);
}

QList<int> VideoAlbumInfo::sortedYearsReversedOrder(bool reversed) const
{
    QList<int> years;
    // std::map iterates its keys in ascending order, so reversing is enough and no sort is needed.
    for (const auto& entry : yearsAndMonths)
        years.append(entry.first);
    if (reversed)
        std::reverse(years.begin(), years.end());
    return years;
}

std::optional<QVariantList> VideoAlbumInfo::sortedMonthsOfYear(int year, bool reversed) const
{
    const auto found = yearsAndMonths.find(year);
    if (found == yearsAndMonths.end())
        return std::nullopt;
    QVariantList months = found->second;
    // Sorts a copy by numeric value, so a month stored as the text "10" comes after "9".
    // yearsAndMonths keeps the order it was received in.
    std::stable_sort(months.begin(), months.end(), [reversed](const QVariant& a, const QVariant& b) {
        const double x = doubleValue(a), y = doubleValue(b);
        return reversed ? x > y : x < y;
    });
    return months;
}

// Flattens the map into one list. With 2013 holding 1 and 2, and 2014 holding 3, newest first
// gives 2014/3, 2013/2, 2013/1. Call it again after changing yearsAndMonths or cid, since nothing
// else rebuilds the list.
void VideoAlbumInfo::updateSortedYearsAndMonths()
{
    QVariantList list;
    for (int year : sortedYears())
        for (const QVariant& month : sortedMonthsOfYear(year).value_or(QVariantList()))
            list.append(QVariantMap{{u"year"_s, year}, {u"month"_s, month}});
    sortedYearsAndMonths = list;
}

// ------------------------------------------------------------------ video

void VideoItem::updateWithJSONDictionary(const QVariantMap& d)
{
    VideoBaseInfo::updateWithJSONDictionary(d);
    readString(d, "tv_name", videoTitle);
    readString(d, "tv_desc", videoDescription);
    readString(d, "show_time", showTime);
    // "201305" has 6 characters and is dropped, "2013-05" has 7 and stays.
    if (showTime.size() <= 6)
        showTime = QString();
    readInt(d, "video_order", playOrder);
    readInt(d, "start_time", videoHeaderTime);
    readInt(d, "end_time", videoTailTime);
    if (isArray(d.value(u"eP"_s)))
        viewPointList = d.value(u"eP"_s).toList();
    readString(d, "url_ori", originalM3u8UrlString);
    readString(d, "url_super", superM3u8UrlString);
    readString(d, "url_high", highM3u8UrlString);
    readString(d, "url_nor", mediumM3u8UrlString);
    readString(d, "downloadurl", lowMp4UrlString);
    readString(d, "url_html5", webPlayUriString);
    if (webPlayUriString.isEmpty())
        readString(d, "tv_url", webPlayUriString);
    // "a,b" becomes a list of two. An empty or non-string value leaves the list as it was, and
    // toJSONDictionary joins it with the same comma.
    const QVariant pics = d.value(u"video_photourls"_s);
    if (isString(pics) && !pics.toString().isEmpty())
        musicAlbumPics = pics.toString().split(QLatin1Char(','));
}

QVariantMap VideoItem::toJSONDictionary() const
{
    // timestamp and expiringTimeInterval are not written. A copy made through the dictionary
    // therefore has both at 0 and counts as expired until it is refreshed.
    QVariantMap d = VideoBaseInfo::toJSONDictionary();
    writeString(d, videoTitle, "tv_name");
    writeString(d, videoDescription, "tv_desc");
    writeString(d, showTime, "show_time");
    setInteger(d, playOrder, u"video_order"_s);
    setInteger(d, videoHeaderTime, u"start_time"_s);
    setInteger(d, videoTailTime, u"end_time"_s);
    if (viewPointList)
        d.insert(u"eP"_s, *viewPointList);
    writeString(d, originalM3u8UrlString, "url_ori");
    writeString(d, superM3u8UrlString, "url_super");
    writeString(d, highM3u8UrlString, "url_high");
    writeString(d, mediumM3u8UrlString, "url_nor");
    writeString(d, lowMp4UrlString, "downloadurl");
    writeString(d, webPlayUriString, "url_html5");
    if (musicAlbumPics)
        d.insert(u"video_photourls"_s, musicAlbumPics->join(QLatin1Char(',')));
    return d;
}

void VideoItem::refreshTimestampWithExpiringTimeInterval(double seconds)
{
    expiringTimeInterval = seconds > 0 ? seconds : 18000.0;
    timestamp = platform::Scheduler::shared().now() - kReferenceDateOffset;
}

// The addresses must outlast the whole video plus a margin of a twelfth of their lifetime. With
// 18000 seconds and a video of 2700, the limit is 18000 - 2700 - 1500 = 13800 seconds after the
// fetch. A video longer than 16500 seconds makes even fresh addresses count as expired.
bool VideoItem::isExpiredWithVideoDuration(double duration) const
{
    const double t = expiringTimeInterval;
    const double elapsed = platform::Scheduler::shared().now() - kReferenceDateOffset - timestamp;
    return elapsed > t - duration - t / 12;
}
