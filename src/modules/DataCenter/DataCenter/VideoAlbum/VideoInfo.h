#pragma once
// What the service knows about an album and about one video.
//
// VideoBaseInfo holds the fields albums and videos share, VideoAlbumInfo an
// album, VideoItem one video with its play addresses. They are read from the
// dictionaries of the open API's answers and write themselves back with the
// same keys, which is also the form in which videos are stored and copied
// (write toJSONDictionary, read it back). Plain data: no networking.
//
// A merge reads each key through the typed getters with the field's current
// value as default, so absent or ill-typed keys leave the field as it was.
#include "modules/Utility/Classes/JSONObject/JSONObject.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>

class VideoBaseInfo : public JSONObjectProtocol {
public:
    VideoBaseInfo() = default;
    explicit VideoBaseInfo(const QVariantMap& dictionary) { VideoBaseInfo::updateWithJSONDictionary(dictionary); }

    void updateWithJSONDictionary(const QVariantMap& dictionary) override;
    QVariantMap toJSONDictionary() const override;

    int cid = 0;
    QString cateCode;
    int aid = 0;
    int vid = 0;
    int pid = 0;
    int streamType = 0;
    int videoSubType = 0;
    int releaseYear = 0;
    QString playCount;
    QString applicationTime;
    QString updateTime;
    QString source;
    QString timeLength;
    QString subTitle;
    QString tvSubName;
    QString tvIssue;
    QString bigVerImageUrl;
    QString bigHorImageUrl;
    QString bigVideoImageUrl;
    QString videoSourceImageUrl;
    bool isVidValid = true;
    bool isIPLimit = false;
    bool mobileLimit = false;
    bool isDownloadable = true;
    bool fee = false;
    bool feeMonth = false;
    int feeRuleID = 0;
    QString areaID;
    QString languageID;
    QString companyID;
    QString area;
    QString subType;
    QString keyword;
    QString tvAlias;
    int channelID = 0;

    // The stored tip; albums compute one when none is stored.
    virtual QString tip() const { return m_tip; }
    void setTip(const QString& tip) { m_tip = tip; }

protected:
    QString m_tip;
};

class VideoAlbumInfo : public VideoBaseInfo {
public:
    VideoAlbumInfo() = default;
    explicit VideoAlbumInfo(const QVariantMap& dictionary) { VideoAlbumInfo::updateWithJSONDictionary(dictionary); }

    void updateWithJSONDictionary(const QVariantMap& dictionary) override;
    QVariantMap toJSONDictionary() const override;

    int albumType = 0; // 0: the album is one single video
    int videoTotalCount = 0;
    int videoUpdateCount = 0;
    int latestPlayOrder = 0;
    QString albumTitle;
    QString videoTitle;
    float score = 0;
    QString language;
    QString director;
    QString mainActor;
    QString actors;
    QString albumDescription;
    QString actionUrl;
    QString tvStation;
    QString presenter;
    // Year → its month values (variety shows).
    std::map<int, QVariantList> yearsAndMonths;
    // {"year": year, "month": month} entries, newest first unless the
    // category lists oldest first; rebuilt by updateSortedYearsAndMonths.
    QVariantList sortedYearsAndMonths;
    QString bigPosterImageUrl;

    // The integer of cateCode up to its first ";", -4 for an empty code.
    int channelType() const;
    bool isSingleVideo() const { return albumType == 0; }
    bool isNews() const;
    bool isVariety() const { return cid == 7; }
    bool isPodcast() const { return cid == 9001; }
    QString displayTitle() const;
    QString tip() const override;
    bool videoItemsReversedOrder() const;
    QList<int> sortedYears() const { return sortedYearsReversedOrder(videoItemsReversedOrder()); }
    QList<int> sortedYearsReversedOrder(bool reversed) const;
    // The month list of that year, or nothing.
    std::optional<QVariantList> sortedMonthsOfYear(int year) const
    {
        return sortedMonthsOfYear(year, videoItemsReversedOrder());
    }
    std::optional<QVariantList> sortedMonthsOfYear(int year, bool reversed) const;
    void updateSortedYearsAndMonths();
};

class VideoItem : public VideoBaseInfo {
public:
    VideoItem() = default;
    explicit VideoItem(const QVariantMap& dictionary) { VideoItem::updateWithJSONDictionary(dictionary); }

    void updateWithJSONDictionary(const QVariantMap& dictionary) override;
    QVariantMap toJSONDictionary() const override;

    QString videoTitle;
    QString videoDescription;
    QString showTime; // "yyyy-mm..." air date; null when 6 characters or fewer
    int playOrder = 0;
    int videoHeaderTime = 0;
    int videoTailTime = 0;
    std::optional<QVariantList> viewPointList;
    QString originalM3u8UrlString;
    QString superM3u8UrlString;
    QString highM3u8UrlString;
    QString mediumM3u8UrlString;
    QString lowMp4UrlString;
    QString webPlayUriString;
    std::optional<QStringList> musicAlbumPics;
    // Seconds since 2001-01-01 UTC when the play addresses were fetched.
    double timestamp = 0;
    double expiringTimeInterval = 0;

    // Records that the play addresses were fetched now; T <= 0 means five hours.
    void refreshTimestampWithExpiringTimeInterval(double seconds);
    // Whether the addresses must be fetched again before playing a video
    // that lasts `duration` seconds.
    bool isExpiredWithVideoDuration(double duration) const;
};

using VideoBaseInfoPtr = std::shared_ptr<VideoBaseInfo>;
using VideoAlbumInfoPtr = std::shared_ptr<VideoAlbumInfo>;
using VideoItemPtr = std::shared_ptr<VideoItem>;
using VideoItemList = QList<VideoItemPtr>;

// Seconds between the Unix epoch and the platform's reference date (2001-01-01 UTC).
inline constexpr double kReferenceDateOffset = 978307200.0;

Q_DECLARE_METATYPE(VideoItemPtr)
