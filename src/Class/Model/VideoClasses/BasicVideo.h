#pragma once
// The older, dictionary-backed video records.
//
// A record keeps a video or album exactly as an answer of the older mobile
// web API delivered it (its video information) and answers every question
// about it by reading keys of that dictionary, trying the alternative
// spellings the different answers use. Missing keys or values of the wrong
// kind always give an empty answer ("" / null / 0), never a failure.
//
// An album record can also hold its episode list: records of the same family
// loaded from the album's list address ("vurl").
//
// Records are shared objects: make them with std::make_shared (or the
// factory in VideoRecordFactory.h) so episodes, requests and notifications
// can refer to them.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class BasicVideo;
class QWidget;

using BasicVideoPtr = std::shared_ptr<BasicVideo>;
using BasicVideoList = QList<BasicVideoPtr>;

// Asked to play or show a record. Every operation is optional (empty by
// default); the record holds its delegate without keeping it alive.
class videoPlayDelegate : public NimbGuarded {
public:
    virtual void playVideo(BasicVideo&) {}
    virtual void getAllVideoesSuccess(BasicVideo&) {}
    virtual void showBriefWithVideoView(BasicVideo&, QWidget*) {}
};

// Told about the episode list and the detail information of a record.
class basicVideoDelegate : public NimbGuarded {
public:
    virtual void getAllVideosSussess() {}
    virtual void getAllVideosFailed() {}
    virtual void getVideoDetailInfoSuccess() {}
};

// Quality bits of the play addresses.
enum VideoQuality : unsigned long {
    VideoQualityUltra = 1, // "highUrl"
    VideoQualityHigh = 2,  // "url"
    VideoQualityLow = 4,   // "lowUrl"
    VideoQuality720P = 8,  // "url31"
};

class BasicVideo : public std::enable_shared_from_this<BasicVideo> {
public:
    BasicVideo();
    virtual ~BasicVideo();
    BasicVideo(const BasicVideo&) = delete;
    BasicVideo& operator=(const BasicVideo&) = delete;

    // ------------------------------------------------------------ fields
    virtual void setVideoInfo(const QVariantMap& info);
    const QVariantMap& getVideoInfo() const { return m_videoInfo; }
    bool hasVideoInfo() const { return m_hasVideoInfo; }

    BasicVideoList allVideoes;
    int requestAllVideosRetryCount = 0;
    int videoType = 0;
    int plErrCode = 6;
    int nCurrPlayOrder = 1;
    bool bDelayPlaying = false;
    int allVideosRequestingId() const { return m_allVideosRequestingId; }

    void setPlayDelegate(videoPlayDelegate* delegate) { m_playDelegate = delegate; }
    videoPlayDelegate* playDelegate() const { return m_playDelegate.get(); }
    void setBsVideoDelegate(basicVideoDelegate* delegate) { m_bsVideoDelegate = delegate; }
    basicVideoDelegate* bsVideoDelegate() const { return m_bsVideoDelegate.get(); }

    // ------------------------------------------------------------ delegation
    void play();
    void showVideoBrief(QWidget* view);

    // ------------------------------------------------------------ identity
    int getVideoPlayID() const;
    int getVideoAid() const;
    int getVideoPid() const;
    int getCompanyId() const;
    int getLanguageId() const;
    int getAreaId() const;
    int getChannelId() const;
    int getCateId() const { return videoType; }
    int getCategoryId() const;
    int getCategoryIdByKey(const QString& key) const;
    int getVideoTypeId() const;

    // ------------------------------------------------------------ texts
    virtual QString getVideoTitle() const;
    QString getSubjectTitle() const;
    virtual QString getVideoTitleForVideoPlay() const;
    virtual QStringList getVideoTitles() const;
    QString getVideoTypeStr() const;
    QString getVideoMainActior() const;
    QString getVideoDirector() const;
    QString getVideoYear() const;
    QString getOriginalVideoTimeLength() const;
    virtual QString getVideoTimeLength() const;
    virtual QString getTVVideoTipNum() const;
    virtual QString getTVVideoCurrentTipNum() const;
    QString getOriginalVideoPlayedTimes() const;
    QString getVideoPlayedTimes() const { return getOriginalVideoPlayedTimes(); }
    QString getVideoArea() const;
    virtual QString getVideoDescription() const;
    virtual QString getVideoSize() const;

    // ------------------------------------------------------------ numbers
    float getVideoScore() const;
    float getVideoStart_time() const;
    float getVideoEnd_time() const;

    // ------------------------------------------------------------ addresses
    QString getHighQualityUrl() const;
    QString getUltraQualityUrl() const;
    QString getLowQualityUrl() const;
    QString get720PUrl() const;
    void setVideoQualityURL(const QUrl& url, unsigned long quality);
    static QString getVideoUrlStringByVideo(const BasicVideo* video);
    static QUrl _getVideoUrl(const BasicVideo* video);
    virtual QUrl getVideoUrl() const;
    QUrl getVideoListUrl() const;
    QUrl getWebURL() const;
    virtual QString getVideoPicUrl() const;
    QString getVideoSmallPicUrl() const;
    virtual QString getDownloadUrl() const;
    virtual QUrl getNextVideoUrl() { return {}; }
    virtual QUrl getPrevVideoUrl() { return {}; }

    // ------------------------------------------------------------ flags
    bool hasCopyRight() const;
    bool isIpLimited() const;
    bool isDownloadLimit() const;
    bool isVIPMovie() const;
    virtual bool isDownloadable() const { return _isDownloadable(this); }
    bool _isDownloadable(const BasicVideo* record) const;

    // ------------------------------------------------------------ episodes
    bool getVideoArray() const { return !allVideoes.isEmpty(); }
    virtual int getVideoCount() const { return 1; }
    // The current episode; the record itself when there is none of its own.
    virtual BasicVideoPtr getCurrentVideo() const;
    virtual void setCurrPlayOrder(int order);
    int getCurrPlayOrder() const { return nCurrPlayOrder; }
    virtual QVariantList getVideoListPlayOrders() const { return {}; }
    virtual QVariantList getVideoListPlayOrders(bool /*byEpisodeValues*/) const { return {}; }
    // Next and previous play orders; -1 when there is none.
    virtual int getNextPlayOrder() const { return -1; }
    virtual int getPrevPlayOrder() const { return -1; }

    void requestAllVideoes();
    void cancelRequestAllVideoes();
    virtual void onRequestingAllvideosFinish(const ResponseItemPtr& response);
    void onRequestingAllvideosFail(const ResponseItemPtr& response);
    QVariantMap getVideoDetails(const QVariantList& data);
    void gotAllVideoesSuccess();
    void gotAllVideoesFailed();
    virtual void reprocessVideoFromVurl() {}
    virtual quint32 videoInfoFilter() const { return 0xF3EFFFFDu; }
    static void removeKeyFromDictionary(QVariantMap& dictionary, const QStringList& keys);

    // ------------------------------------------------------------ type map
    static int getVideoTypeId(int category);
    static int getVideoType(int typeId);

    // The category the list parser uses for this record's episodes.
    int episodeParserCategory() const;

    // The text of the first present key (as stored, numbers as their text);
    // null when none is present.
    QString firstText(std::initializer_list<const char*> keys) const;
    // A title: the first present key; "" for a record without information,
    // nothing when the information has none of the keys.
    QString titleText(std::initializer_list<const char*> keys) const
    {
        return m_hasVideoInfo ? firstText(keys) : QStringLiteral("");
    }

protected:
    // The record that answers for the current episode (this one when none).
    const BasicVideo* currentRecord() const;
    // The value under key; nil for a missing key and the null object.
    QVariant value(const QString& key) const;
    bool has(const QString& key) const { return value(key).isValid(); }
    qint64 intOf(const QString& key) const;
    // A text as stored, a number as its text, anything else null.
    QString textOrNumber(const QString& key) const;
    // The base picture rule: "pic", else "verBigPic", else "bigPic", kept
    // only when it begins with "http://".
    QString basePicUrl() const;
    // The integer value of "cid" when it reads non-zero on the current
    // episode (for `key`), else the record's own.
    int episodeOrOwn(const QString& key) const;

    QVariantMap m_videoInfo;
    bool m_hasVideoInfo = false;

private:
    int m_allVideosRequestingId = 0;
    NimbGuardedPtr<videoPlayDelegate> m_playDelegate;
    NimbGuardedPtr<basicVideoDelegate> m_bsVideoDelegate;
};

// Records travel in notifications as a QVariant holding the list.
Q_DECLARE_METATYPE(BasicVideoPtr)
Q_DECLARE_METATYPE(BasicVideoList)
