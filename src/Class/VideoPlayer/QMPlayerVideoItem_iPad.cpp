/*
 * Turns a tablet item's fields into dictionaries with string keys. The play record starts from the
 * base information and adds addresses, ids, quality and length. QMPlayerVideoManager_iPad reads
 * several values back by these keys, so a renamed key must change there too.
 */
#include "Class/VideoPlayer/QMPlayerVideoItem_iPad.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"

QVariantMap QMPlayerVideoItem_iPad::baseInfo() const
{
    QVariantMap info{{QStringLiteral("videoTitle"), videoTitle}};
    // A kind flag is written only when set; a missing key means false.
    if (isTVVideo)
        info.insert(QStringLiteral("isTVVideo"), 1);
    if (isOriginalVideo)
        info.insert(QStringLiteral("isOriginal_StarVideo"), 1);
    if (isNewseelVideo)
        info.insert(QStringLiteral("isIsNewsreelVideo"), 1);
    info.insert(QStringLiteral("playOrder"), videoOrder);
    return info;
}

QVariantMap QMPlayerVideoItem_iPad::playRecordInfo() const
{
    QVariantMap info = baseInfo();
    info.insert(QStringLiteral("videoTitle"), videoTitle);
    const auto addAddress = [&](const char* name, const QUrl& url) {
        // An empty address leaves its key out instead of storing an empty string.
        if (!url.isEmpty())
            info.insert(QString::fromLatin1(name), url.toString());
    };
    addAddress("videoUrl", videoURL_HD);
    addAddress("videoLowUrl", videoURL_SD);
    addAddress("videoUltraUrl", videoURL_UD);
    addAddress("720PUrl", videoURL_720);
    // The quality is the configured default, not a property of this item.
    info.insert(QStringLiteral("videoQuality"), ConfigurationCenter::sharedCenter().defaultPlayQuality());
    info.insert(QStringLiteral("videoDescription"), videoDesc);
    info.insert(QStringLiteral("videoType"), type);
    info.insert(QStringLiteral("video playId"), vid);
    info.insert(QStringLiteral("video aid"), aid);
    info.insert(QStringLiteral("isFromCloud"), 0);
    info.insert(QStringLiteral("device"), 2);
    info.insert(QStringLiteral("playOrder"), videoOrder);
    // The fraction is dropped: 95.7 is stored as 95.
    info.insert(QStringLiteral("tvLength"), int(duration));
    return info;
}
