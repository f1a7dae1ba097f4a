/*
 * Translates between a flat video dictionary and the fields of a BaseVideoItem, and decides
 * whether the video can be played or downloaded. The merge goes through small fill helpers that
 * leave a field alone once it has a value, so for those fields the first dictionary wins; the
 * derived flags are then worked out from the values just read. Writing back uses keys that the
 * merge understands. The two permission checks combine the stored flags with the region limit held
 * by VideoAlbumServices.
 */
#include "modules/DataCenter/DataCenter/SupportItems/BaseVideoItem.h"

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

// Values that answer the integer conversion: numbers and texts.
bool isNumeric(const QVariant& value)
{
    return isNumber(value) || isString(value);
}

// 0 means unset here, so a stored 0 can still be replaced by a later merge. The value is narrowed
// to int.
void fillInt(const QVariantMap& d, const char* key, int& field)
{
    const QVariant value = d.value(QString::fromUtf8(key));
    if (field == 0 && isNumeric(value))
        field = int(integerValue(value));
}

void fillText(const QVariantMap& d, const char* key, QString& field)
{
    if (!field.isEmpty() || !d.contains(QString::fromUtf8(key)))
        return;
    const QVariant value = d.value(QString::fromUtf8(key));
    // Without this test a null would go on to descriptionText, and its description could end up as
    // the field's text.
    if (isNullObject(value))
        return;
    const QString text = isString(value) ? value.toString() : descriptionText(value);
    if (!text.isEmpty())
        field = text;
}

// A flag can only go from false to true here: a later dictionary with 0 does not take it back.
void fillFlag(const QVariantMap& d, const char* key, bool& field)
{
    const QVariant value = d.value(QString::fromUtf8(key));
    if (!field && isNumeric(value))
        field = integerValue(value) != 0;
}

void writeText(QVariantMap& d, const QString& value, const char* key)
{
    // Only a null text is left out; an empty one that is not null is written.
    if (!value.isNull())
        d.insert(QString::fromUtf8(key), value);
}

} // namespace

void BaseVideoItem::updateFromDictionary(const QVariantMap& d)
{
    fillInt(d, "vid", videoID);
    fillInt(d, "sid", categoryID);
    fillInt(d, "pid", pID);
    fillInt(d, "tv_year", releaseYear);
    fillText(d, "company", companyIdentifier);
    fillText(d, "tv_area_id", areaId);
    fillText(d, "tvLanguage", languageId);
    fillText(d, "tv_play_count", playCount);
    fillText(d, "tv_source", source);
    fillText(d, "tv_application_time", applicationTime);
    fillText(d, "updateTime", updateTime);
    fillText(d, "time_length", timeLength);
    // Second source for the same field: with time_length 45 and totalDuration 2700 the field stays
    // "45", as the line above has already filled it.
    fillText(d, "totalDuration", timeLength);
    fillText(d, "tip", tip);
    fillText(d, "sub_title", sub_title);
    fillText(d, "tvSubName", tvSubName);
    fillText(d, "tvIssue", tvIssue);
    fillText(d, "ver_big_pic", bigVerImageUrl);
    fillText(d, "hor_big_pic", bigHorImageUrl);
    fillText(d, "video_big_pic", bigVideoImageUrl);
    fillText(d, "video_small_pic", smallVideoImageUrl);
    fillText(d, "tv_source_pic", videoSourceImageUrl);
    fillText(d, "tv_recommend_pic", bigPosterImageUrl);
    // The original stream wins when both codes are set, giving 8 and not 9. A type that is already
    // known is kept.
    if (streamType == 0) {
        if (boolForKey(d, u"orgCode"_s))
            streamType = 8;
        else if (boolForKey(d, u"code"_s))
            streamType = 1;
    }
    fillFlag(d, "status", isTrueVid);
    fillFlag(d, "mobileLimit", mobileLimit);
    hasCopyRight = !mobileLimit;
    fillFlag(d, "ipLimit", isIpLimit);
    fee = boolForKey(d, u"fee"_s);
    // Needs the fee read just above. A paid video is not downloadable whatever the key says; a
    // free one without the key is.
    isDownloadable = !fee && (d.contains(u"isDownload"_s) ? boolForKey(d, u"isDownload"_s) : true);
    // A dictionary without this key leaves the earlier value in place.
    if (d.contains(u"fee_month"_s))
        feeMonth = boolForKey(d, u"fee_month"_s);
    fillInt(d, "fee_rule_id", feeRuleID);
    // isTrailer takes precedence and overwrites the subtype, even with 0; videoTvType is looked at
    // only without it and fills only a subtype of 0.
    if (d.contains(u"isTrailer"_s))
        videoSubType = boolForKey(d, u"isTrailer"_s) ? 5 : 0;
    else if (d.contains(u"videoTvType"_s))
        fillInt(d, "videoTvType", videoSubType);
}

QVariantMap BaseVideoItem::toDictionary() const
{
    QVariantMap d;
    setInteger(d, videoID, u"vid"_s);
    setInteger(d, categoryID, u"sid"_s);
    setInteger(d, pID, u"pid"_s);
    setInteger(d, releaseYear, u"tv_year"_s);
    writeText(d, companyIdentifier, "company");
    writeText(d, areaId, "tv_area_id");
    writeText(d, languageId, "tvLanguage");
    writeText(d, playCount, "tv_play_count");
    writeText(d, source, "tv_source");
    writeText(d, applicationTime, "tv_application_time");
    writeText(d, updateTime, "updateTime");
    writeText(d, timeLength, "time_length");
    writeText(d, tip, "tip");
    writeText(d, sub_title, "sub_title");
    writeText(d, tvSubName, "tvSubName");
    writeText(d, tvIssue, "tvIssue");
    writeText(d, bigVerImageUrl, "ver_big_pic");
    writeText(d, bigHorImageUrl, "hor_big_pic");
    writeText(d, bigVideoImageUrl, "video_big_pic");
    writeText(d, smallVideoImageUrl, "video_small_pic");
    writeText(d, videoSourceImageUrl, "tv_source_pic");
    writeText(d, bigPosterImageUrl, "tv_recommend_pic");
    setBool(d, streamType == 8, u"orgCode"_s);
    setBool(d, streamType == 1, u"code"_s);
    setBool(d, isTrueVid, u"status"_s);
    setBool(d, mobileLimit, u"mobileLimit"_s);
    setBool(d, isIpLimit, u"ipLimit"_s);
    setBool(d, fee, u"fee"_s);
    setBool(d, isDownloadable, u"isDownload"_s);
    setBool(d, feeMonth, u"fee_month"_s);
    setInteger(d, feeRuleID, u"fee_rule_id"_s);
    // Just one of the two keys is written, because the merge lets isTrailer win: a subtype of 3
    // stored next to a false isTrailer would be read back as 0.
    if (videoSubType != 0 && videoSubType != 5)
        setInteger(d, videoSubType, u"videoTvType"_s);
    else
        setBool(d, videoSubType == 5, u"isTrailer"_s);
    return d;
}

bool BaseVideoItem::canPlayed() const
{
    if (!isTrueVid)
        return false;
    // The region limit matters only for videos that carry the flag; others play anywhere.
    if (isIpLimit)
        return !VideoAlbumServices::sharedServices().isLimitedIP();
    return true;
}

bool BaseVideoItem::canDownLoaded() const
{
    if (isIpLimit && VideoAlbumServices::sharedServices().isLimitedIP())
        return false;
    // The fee is tested again because setFree changes it without recomputing isDownloadable.
    return isDownloadable && hasCopyRight && !fee;
}
