#pragma once
// Live TV: one live channel with its stream addresses and the programmes
// now and next, one programme of a channel's guide, and the request item
// that names a channel and a day.
//
// Programme times are the service's wall clock ("y-M-d HH:mm:ss"); they are
// read and written in the service's time zone, so a device elsewhere gets
// the same instants as the service's clock.
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class LiveRequestItem : public RequestItem {
public:
    using RequestItem::RequestItem;
    RequestItemPtr copy() const override { return std::make_shared<LiveRequestItem>(*this); }

    int tvId = 0;
    QString dateString = QStringLiteral(""); // "y-M-d", the empty text for no day
};

class LiveVideoItem {
public:
    void fromDictionary(const QVariantMap& dictionary);

    int tvId = 0;
    QString name;
    QString enName;
    QString icoBigPic;
    QString icoSmallPic;
    QString liveLowUrl;
    QString liveHighUrl;
    QString now;  // title of the programme on air
    QString soon; // title of the next programme
    QVariantList programList;
    int count = 0;
    bool ipLimit = false;
    int action = 0;
    QString nowTime;
    QString soonTime;
    QString webUrl;
    // The high address, else the low one, when not blank; else unset.
    QString m3u8Url;
    bool isFromChannelPage = false;
};

enum LiveProgramStatus { LiveProgramStatusEnded = 0, LiveProgramStatusOnAir = 1, LiveProgramStatusComing = 2 };

class LiveProgramItem {
public:
    void fromDictionary(const QVariantMap& dictionary);
    // Copies "now", "nowTime", "soon", "soonTime" of the guide's channel message.
    void fillTVMsg(const QVariantMap& dictionary);
    // Sets status from the server time, the next programme's start (0 for
    // the last programme) and this programme's own start (or 0).
    void getProgramTypeWithServerDate(int serverDate, int nextProgramDate, int lastProgramDate);

    // Seconds since 1970 of a "y-M-d HH:mm:ss" text; 0 when it does not parse.
    static int intDateFromStringDate(const QString& text);
    // The "y-M-d" day of seconds since 1970.
    static QString stringDateFromIntDate(int seconds);
    // Now, in whole seconds since 1970.
    static int intDateFromLocal();

    int programId = 0;
    int tvId = 0;
    QString name;
    QString stringTime; // " HH:mm"
    QString stringDate; // "startDate" without ".0"
    int intDate = 0;
    int status = LiveProgramStatusEnded;
    QString now, nowTime, soon, soonTime;
};

using LiveVideoItemPtr = std::shared_ptr<LiveVideoItem>;
using LiveProgramItemPtr = std::shared_ptr<LiveProgramItem>;
Q_DECLARE_METATYPE(LiveVideoItemPtr)
Q_DECLARE_METATYPE(LiveProgramItemPtr)
