#pragma once
// One advert as the advert server describes it: its media (the pre-roll
// video or the picture), its length, its click-through address, the advert
// server's own tracking addresses and the pingbacks of outside measurement
// services.
//
// Owned by the main thread.
#include "modules/AdvertSystem/AdvertSystem/Classes/AdRequestItem.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class ASPingbackData;

struct ASAdvertItem {
    ASAdvertItem() = default;
    // `initWithAdInfo:withAdvertType:`: a pre-roll entry (an array read by
    // position) or a picture advert's dictionary. Values of the wrong kind
    // are left out.
    ASAdvertItem(const QVariant& adInfo, int type);

    // Whether a pre-roll entry can be read at all: an array of at least 7 entries.
    static bool isPreRollEntry(const QVariant& entry);
    // An address list: pieces joined by "|http"; only http and https pieces count.
    static QList<QUrl> urlListFromText(const QString& text);
    // A media address: kept only when it begins with "http://" or "https://".
    static QString mediaAddressFromText(const QString& text);

    int advertType = ASAdvertTypePreRoll;
    QString advertURL;  // the video of a pre-roll advert, the picture of the others; empty when none
    QString localURL;   // the cached start-up picture's file; empty while not cached
    double duration = 0; // a pre-roll advert's length in seconds
    QString jumpURLStr; // the click-through address
    QList<QUrl> exposureURLs;
    QList<QUrl> finishedURLs;
    QList<QUrl> clickURLs;
    int showSeconds = 0; // the start-up picture's display time
    std::shared_ptr<ASPingbackData> pingbackData;

    // Ignores an empty address.
    void setJumpURLStr(const QString& address);

    // Forwarded to the pingback data; nothing without one.
    void postPingbackAdvertPreparedTrack();
    void postPingbackAdvertClickedTrack();
    void cancelPingbackAdvertTrack();
    void postOverPreparedPingbackTrack();
};
using ASAdvertItemPtr = std::shared_ptr<ASAdvertItem>;
using ASAdvertItemList = QList<ASAdvertItemPtr>;
Q_DECLARE_METATYPE(ASAdvertItemList)
