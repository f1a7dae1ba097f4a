#pragma once
// The pingbacks of outside measurement services that an advert may carry:
// exposure pingbacks in groups, each group posted a number of seconds after
// the exposure, and one group of click pingbacks. Sending them (through the
// measurement reporters or as plain GET requests on the advert manager's
// tracking queue) is done here too; the delayed sends are scheduler tasks
// owned by the pingback data, withdrawn by cancelPingbackAdvertTrack() and
// when the data goes.
//
// Owned by the main thread.
#include "platform/foundation/Guard.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

// One pingback: the measurement service's name and the address to post.
struct ASPingbackItem {
    // From a dictionary of exactly one key whose value is a text; nothing otherwise.
    static std::shared_ptr<ASPingbackItem> initWithItemData(const QVariant& data);
    QString sourceName;
    QString pingbackStr;
    bool havePosted = false; // an exposure pingback sent, or never to be sent
    QString description() const;
};
using ASPingbackItemPtr = std::shared_ptr<ASPingbackItem>;

// A group of pingbacks posted `time` seconds after the event.
struct ASPingbackIndex {
    // {"t": seconds, "v": [items]} or a plain array of items.
    explicit ASPingbackIndex(const QVariant& data);
    double time = 0;
    QList<ASPingbackItemPtr> pingbackList;
    QString description() const;
};
using ASPingbackIndexPtr = std::shared_ptr<ASPingbackIndex>;

class ASPingbackData {
public:
    // From the dictionary cleanupPingbackData() answers.
    explicit ASPingbackData(const QVariantMap& data);
    ~ASPingbackData();
    ASPingbackData(const ASPingbackData&) = delete;
    ASPingbackData& operator=(const ASPingbackData&) = delete;

    // The pingback parts of one advert's reply part: positions 7 and 8 of a
    // pre-roll entry (each a dictionary of one key), or the "mpingback" and
    // "mclickstatistics" values of a picture advert's dictionary. Nothing
    // when there are none.
    static std::optional<QVariantMap> cleanupPingbackData(const QVariant& part);

    QList<ASPingbackIndexPtr> exposurePingbackIndexList;
    ASPingbackIndexPtr clickPingbackIndex;

    // Schedules every exposure pingback after its group's time.
    void postPingbackAdvertPreparedTrack();
    // Schedules every click pingback after its group's time.
    void postPingbackAdvertClickedTrack();
    // Sends one exposure pingback, once.
    void postPreparedTrack(const ASPingbackItemPtr& item);
    // Sends one click pingback (every click sends again).
    void postClickedTrack(const ASPingbackItemPtr& item);
    // Withdraws every scheduled send of this data.
    void cancelPingbackAdvertTrack();
    // Sends at once the exposure pingbacks not sent yet.
    void postOverPreparedPingbackTrack();

    QString description() const;

private:
    // An item of the first measurement service whose address that service's
    // reporter does not recognise: it is never sent.
    static bool isUnrecognised(const ASPingbackItem& item);
    platform::Guard m_guard; // owner of the scheduled sends
};
