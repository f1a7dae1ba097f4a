#pragma once
// One playable video as the player sees it: its place in the album, the
// addresses of the four definitions, the skip points, the view points, the
// member key of a fee video, the carrier free-traffic addresses already got
// and the position to resume at. Made from the Data center's VideoItem and
// filled again from it when the addresses have expired.
//
// Definitions are bits: 1 super, 2 high, 4 fluent, 8 original.
//
// Owned by the main thread.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <memory>
#include <optional>

// A time or position that is not set.
inline constexpr float kPlayerTimeUnset = -9999.0f;
// The category id of live channels.
inline constexpr int kLiveVideoCategoryID = 9002;

// The label of a definition: 1 "超清", 4 "流畅", 8 "原画", anything else "高清".
QString DefinitionStr(int definition);

class QMPlayerVideoItem {
public:
    QMPlayerVideoItem();
    // Keeps the record as originVideo and fills the item from it.
    explicit QMPlayerVideoItem(const VideoItemPtr& baseVideo);
    virtual ~QMPlayerVideoItem() = default;

    // Resume position, member key, playable list and web address cleared;
    // free again. The carrier addresses stay.
    void reset();
    // Identity fields on the first fill only; addresses on every fill.
    void adapterWithVideoItem(const VideoItemPtr& record);
    // The URL of a non-empty text whose lower-cased form begins with "http://".
    static QUrl urlWithStr(const QString& text);

    float getVideoHeadTime() const;
    float getVideoTailTime() const;
    // 0 once 95 % of the video has been watched.
    float historyPlaybackTime() const;
    void setHistoryPlaybackTime(float seconds) { m_historyPlaybackTime = seconds; }
    // The client-wide default play quality.
    int currentVideoDefinition() const;
    // In the order 8, 1, 2, 4, those that have an address; built once.
    QList<int> playableDefinitionsList();
    void setPlayableDefinitionsList(const std::optional<QList<int>>& list) { m_playableDefinitions = list; }
    QUrl videoURLForDefinition(int definition) const;
    QUrl videoLocalURL() const;
    QUrl videoLocalURLForVideoDefinition(int definition) const;
    // The address to hand to the movie player for that definition.
    QUrl adapterVideoURL(int definition) const;
    QUrl currentVideoURL() const { return adapterVideoURL(currentVideoDefinition()); }
    // nil removes the carrier address of the current definition.
    void recordChinaUnicomVideoURL(const QUrl& url);
    QUrl currentCCVideoURL() const;

    int type = 0; // category id; 9002 for live channels
    // Carrier free-traffic address by definition ("%i").
    QMap<QString, QUrl> tmpCCVideoUrlMap;
    float tailTime = 0;
    float headTime = 0;
    int vid = 0;
    bool copyright = true;
    QString posterURLStr_normal;
    int pid = 0;
    int videoOrder = 1;
    QString tempAuthenticationKey;
    QUrl videoWebURL;
    QString videoTitle;
    VideoItemPtr originVideo;
    QUrl videoURL_720;
    bool localPlay = false;
    std::optional<QVariantList> viewPointsList;
    int aid = 0;
    QUrl videoURL_UD;
    bool isIPLimit = false;
    QUrl videoURL_HD;
    QUrl videoURL_SD;
    QString albumName;
    std::optional<QStringList> musicAlbumPics;
    float duration = 0;
    bool isFreeVideo = true;
    QString videoDesc;
    QString posterURLStr_vertical;

private:
    float m_historyPlaybackTime = kPlayerTimeUnset;
    std::optional<QList<int>> m_playableDefinitions;
};

using QMPlayerVideoItemPtr = std::shared_ptr<QMPlayerVideoItem>;
