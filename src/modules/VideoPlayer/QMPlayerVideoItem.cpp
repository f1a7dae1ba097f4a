/*
 * Turns a data-centre record into the address the movie player opens. adapterWithVideoItem copies
 * the record into the item, and adapterVideoURL then chooses between a downloaded file, the asked
 * definition, another definition and the carrier address. The current quality is not kept in the
 * item: it is read from the shared ConfigurationCenter, and a look-up that settles for another
 * quality writes that quality back, so merely asking for an address can change the client-wide
 * setting. Carrier addresses are stored under the current quality and are found again only while
 * it stays the same.
 */
#include "modules/VideoPlayer/QMPlayerVideoItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/net/NetworkMonitor.h"

QString DefinitionStr(int definition)
{
    switch (definition) {
    case 1:
        return QStringLiteral("超清");
    case 4:
        return QStringLiteral("流畅");
    case 8:
        return QStringLiteral("原画");
    default:
        return QStringLiteral("高清");
    }
}

QMPlayerVideoItem::QMPlayerVideoItem() = default;

QMPlayerVideoItem::QMPlayerVideoItem(const VideoItemPtr& baseVideo)
{
    if (!baseVideo)
        return;
    originVideo = baseVideo;
    adapterWithVideoItem(baseVideo);
}

void QMPlayerVideoItem::reset()
{
    // A refill of an item that already has a vid does not copy the fee flag again, so isFreeVideo
    // stays true until the caller sets it. QMPlayerVideoManager does that with
    // fillAlbumInfoForVideoItem straight after the refill.
    m_historyPlaybackTime = kPlayerTimeUnset;
    isFreeVideo = true;
    tempAuthenticationKey.clear();
    m_playableDefinitions.reset();
    videoWebURL.clear();
}

void QMPlayerVideoItem::adapterWithVideoItem(const VideoItemPtr& record)
{
    reset();
    if (!record)
        return;
    // With vid 0 the whole record is taken over; with vid 501 the title, poster and originVideo
    // stay and only the addresses below change. A caller that wants originVideo renewed must
    // update that object itself.
    if (vid < 1) {
        originVideo = record;
        vid = record->vid;
        aid = record->aid;
        pid = record->pid;
        type = record->cid;
        duration = record->timeLength.toFloat();
        headTime = float(record->videoHeaderTime);
        tailTime = float(record->videoTailTime);
        videoTitle = record->videoTitle;
        videoDesc = record->videoDescription;
        // Only a null string falls back to the general image; an empty but non-null one is kept.
        posterURLStr_normal = record->bigHorImageUrl.isNull() ? record->bigVideoImageUrl : record->bigHorImageUrl;
        posterURLStr_vertical = record->bigVerImageUrl.isNull() ? record->bigVideoImageUrl : record->bigVerImageUrl;
        videoOrder = record->playOrder;
        viewPointsList = record->viewPointList;
        musicAlbumPics = record->musicAlbumPics;
        copyright = !record->mobileLimit;
        isIPLimit = record->isIPLimit;
        isFreeVideo = !record->fee;
    }
    videoURL_HD = urlWithStr(record->highM3u8UrlString);
    videoURL_SD = urlWithStr(record->mediumM3u8UrlString);
    videoURL_UD = urlWithStr(record->superM3u8UrlString);
    videoURL_720 = urlWithStr(record->originalM3u8UrlString);
    videoWebURL = urlWithStr(record->webPlayUriString);
}

QUrl QMPlayerVideoItem::urlWithStr(const QString& text)
{
    // An empty QUrl stands for "no address" throughout this class, and any other scheme ends up as
    // one too.
    if (text.isEmpty() || !text.toLower().startsWith(QLatin1String("http://")))
        return {};
    const QUrl url(text);
    return url.isValid() ? url : QUrl();
}

float QMPlayerVideoItem::getVideoHeadTime() const
{
    return headTime > 1 ? headTime : kPlayerTimeUnset;
}

float QMPlayerVideoItem::getVideoTailTime() const
{
    return tailTime > 1 ? tailTime : kPlayerTimeUnset;
}

float QMPlayerVideoItem::historyPlaybackTime() const
{
    // At 96 s of 100 s the ratio is 0.96, so the video starts over from 0; at 90 s it resumes at
    // 90. The duration test avoids a division by zero, and the unset value passes through
    // unchanged.
    if (duration > 0 && m_historyPlaybackTime > 0 && m_historyPlaybackTime / duration > 0.95f)
        return 0;
    return m_historyPlaybackTime;
}

int QMPlayerVideoItem::currentVideoDefinition() const
{
    return ConfigurationCenter::sharedCenter().defaultPlayQuality();
}

QList<int> QMPlayerVideoItem::playableDefinitionsList()
{
    // An empty list also counts as built; only reset() or the setter makes it be worked out again.
    if (!m_playableDefinitions) {
        QList<int> list;
        for (int definition : {8, 1, 2, 4})
            if (!videoURLForDefinition(definition).isEmpty())
                list.append(definition);
        m_playableDefinitions = list;
    }
    return *m_playableDefinitions;
}

QUrl QMPlayerVideoItem::videoURLForDefinition(int definition) const
{
    switch (definition) {
    case 1:
        return videoURL_UD;
    case 2:
        return videoURL_HD;
    case 4:
        return videoURL_SD;
    case 8:
        return videoURL_720;
    default:
        return {};
    }
}

QUrl QMPlayerVideoItem::videoLocalURL() const
{
    int quality = 0;
    const QString path = platform::service<QMPlayerDownloads>()->downloadedFilePathByVideoID(vid, &quality);
    if (path.isEmpty())
        return {};
    auto& config = ConfigurationCenter::sharedCenter();
    // When the download service reports no quality, the default stands in, so the comparison below
    // finds no difference and the setting is left alone. Otherwise the setting follows the quality
    // of the file found.
    if (quality == 0)
        quality = config.defaultPlayQuality();
    if (quality != currentVideoDefinition())
        config.setDefaultPlayQuality(quality);
    return QUrl::fromLocalFile(path);
}

QUrl QMPlayerVideoItem::videoLocalURLForVideoDefinition(int definition) const
{
    const QString path = platform::service<QMPlayerDownloads>()->downloadedFilePathByVideoIDAndQuality(vid, definition);
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QUrl QMPlayerVideoItem::adapterVideoURL(int definition) const
{
    // A downloaded play takes the file in whatever quality it has; an on-line play uses a file
    // only if it has exactly the asked definition.
    QUrl chosen = localPlay ? videoLocalURL() : videoLocalURLForVideoDefinition(definition);
    if (chosen.isEmpty())
        chosen = videoURLForDefinition(definition);
    if (chosen.isEmpty()) {
        // Asked for 8 when only 4 and 1 have addresses, the loop skips 2, takes 4 and makes 4 the
        // default quality.
        for (int fallback : {2, 4, 1, 8}) {
            chosen = videoURLForDefinition(fallback);
            if (chosen.isEmpty())
                continue;
            if (fallback != definition)
                ConfigurationCenter::sharedCenter().setDefaultPlayQuality(fallback);
            break;
        }
    }
    // Looked up after the fallback, because the fallback may just have changed the quality that
    // serves as the key. The carrier address is returned as stored, without the fkey and plat
    // parameters.
    if (platform::NetworkMonitor::shared().currentReachabilityStatus() == platform::ReachableViaWWAN) {
        const QUrl carrier = currentCCVideoURL();
        if (!carrier.isEmpty())
            return carrier;
    }
    if (chosen.isEmpty())
        return {};
    QString text = chosen.toString();
    if (!tempAuthenticationKey.isEmpty())
        text = UrlComponents::stringByAppendingUrlParameter(text, tempAuthenticationKey, QStringLiteral("fkey"));
    if (!text.contains(QLatin1String("plat=")))
        text = UrlComponents::stringByAppendingUrlParameter(text, ConfigurationCenter::sharedCenter().plat(),
                                                            QStringLiteral("plat"));
    return QUrl(text);
}

void QMPlayerVideoItem::recordChinaUnicomVideoURL(const QUrl& url)
{
    const QString key = QString::number(currentVideoDefinition());
    if (url.isEmpty())
        tmpCCVideoUrlMap.remove(key);
    else
        tmpCCVideoUrlMap.insert(key, url);
}

QUrl QMPlayerVideoItem::currentCCVideoURL() const
{
    return tmpCCVideoUrlMap.value(QString::number(currentVideoDefinition()));
}
