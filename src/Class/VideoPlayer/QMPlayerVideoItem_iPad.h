#pragma once
// The tablet's playable item: the base item with four kind flags and the
// dictionaries a play record is made of.
//
// Owned by the main thread.
#include "modules/VideoPlayer/QMPlayerVideoItem.h"

#include <QVariantMap>

class QMPlayerVideoItem_iPad : public QMPlayerVideoItem {
public:
    using QMPlayerVideoItem::QMPlayerVideoItem;

    // "videoTitle", the kind flags that are set, "playOrder".
    QVariantMap baseInfo() const;
    // The base information with the addresses, quality, ids and length.
    QVariantMap playRecordInfo() const;

    bool isTVVideo = false;
    bool isOriginalVideo = false;
    bool isNewseelVideo = false;
    bool isBlogVideo = false;
};

using QMPlayerVideoItem_iPadPtr = std::shared_ptr<QMPlayerVideoItem_iPad>;
