#pragma once
// The play history's value classes.
//
// HistoryItem: one entry of the play history, one album (or single video)
// the user watched, with the episode last watched, how far, when, on which
// kind of device, and the titles, pictures and addresses to show and reopen
// it. Built from a record of the service's history list or from a local
// record dictionary (the player's play record, the entries of the history
// files), and turned back into the local record dictionary the files keep.
//
// VideoContinuePlayItem: one continue-play position, which video of an
// album, where playback stopped, whether it ran to the end, in which
// definition and which episode.
//
// Integers are 32-bit signed; a text that holds none is a null QString and
// a date that holds none an invalid QDateTime.
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class HistoryItem;
using HistoryItemPtr = std::shared_ptr<HistoryItem>;

class HistoryItem {
public:
    HistoryItem() = default;

    static HistoryItemPtr initWithRemoteRecordingInfo(const QVariant& record);
    static HistoryItemPtr initWithRecordingInfo(const QVariant& record) { return initWithRemoteRecordingInfo(record); }
    static HistoryItemPtr initWithLocalRecordingInfo(const QVariantMap& record);

    // From a service record (keys "sid", "vid", "t", "title", ...): the
    // record is kept; a value that is not a dictionary changes nothing else.
    void updateWithRemoteRecordingInfo(const QVariant& record);
    // From a local record ("video aid", "video playId", ...); the service
    // record, the page and next addresses and the status stay as they are.
    void updateWithLocalRecordingInfo(const QVariantMap& record);
    // The local record dictionary: integers as integer numbers, the fee flag
    // as a boolean, the view time as a date under "videoViewTime" and
    // "view time"; keys of texts and dates that hold none are left out.
    QVariantMap convertToDictionary() const;

    // A view time: a date as it is; a "yyyy-MM-dd HH:mm:ss Z" text, read as
    // UTC when it holds no "+"; none for anything else.
    static QDateTime viewTimeFrom(const QVariant& value);

    QVariant recordingInfo; // the service record, none for a local one
    int deviceType = 0;     // 2 is this client
    bool tvIsFee = false;
    QString videoTitle;
    QString albumTitle;
    int categoryID = 0; // the album id: one entry per album
    int videoID = 0;
    int version = 0; // the service's version code, or the player's definition
    int videoPlayDuration = 0;
    int videoLength = 0;
    QString tvBigPicture;
    QString tvHorBigPic;
    QString tvPicture;
    QString tvVerBigPic;
    QDateTime viewTime;
    int videoIndex = 0; // order of the episode
    int videoType = 0;  // category id of the album
    int nextVid = 0;
    int historyID = 0;
    QString videoUrl; // the video's page (service records only)
    QString nextVideoUrl;
    QString m3u8;
    QString m3u8Supper;
    QString m3u8High;
    QString mobileUrl;
    int status = 0; // 2 watched to the end; 2147483647 when the record has none
};

Q_DECLARE_METATYPE(HistoryItemPtr)

class VideoContinuePlayItem {
public:
    VideoContinuePlayItem() = default;
    // From a stored position record (either layout of "PlayedVideo.plist");
    // empty when the value is not a dictionary.
    static VideoContinuePlayItem initWithLocalRecordingInfo(const QVariant& record);
    // From a service history record; empty when it is not a dictionary.
    static VideoContinuePlayItem initWithRemoteRecordingInfo(const QVariant& record);
    // Only meaningful values are taken: an id and an order of 1 or more,
    // seconds of 0 or more, a definition other than 0, a title when given.
    static VideoContinuePlayItem initWithValues(int vid, int playOrder, float seconds, int quality, bool ended,
                                                const QString& videoTitle);

    bool shouldContinuePlay() const { return !isPlayEnd; }

    int playId = 0;
    bool isPlayEnd = false;
    float playTime = 0; // seconds
    int playVideoQuality = 0;
    int playOrder = 0;
    QString videoTitle;
};
