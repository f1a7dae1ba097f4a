#pragma once
// One remote notification of the service's push server, read from the
// platform's payload: the alert text, the push type and the content ids, in
// which application state it arrived and what the user did with it, and
// whether the client shows and acts on it at all.
//
// Payload: "aps" {"alert": text or {"body", "action-loc-key"}, "badge"} and
// "usrdefined" {"ptype", "pushid", "appleid", "cid", "aid", "vid", "ex1"}.
// Numbers are read from numbers or texts (0 otherwise), texts from texts or
// numbers; a part that is not a dictionary is ignored.
//
// Push types: 1 version update (or another application in the store),
// 2 activity (the link comes in the feedback answer), 3 and 4 updates of
// subscribed albums, 5 a video or an album, 6 a live channel (ex1 its id).
// Main thread only.
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

class RNPushMsg;
using RNPushMsgPtr = std::shared_ptr<RNPushMsg>;

class RNPushMsg {
public:
    enum AppState { AppStateLaunching = 1, AppStateBackground = 2, AppStateActive = 3 };
    enum ProcessState { ProcessStateNone = 0, ProcessStateOpened = 1, ProcessStateCancelled = 2 };

    // `appState` from the application's state now: 2 in the background, else 3.
    static RNPushMsgPtr initWithRemoteNotification(const QVariantMap& payload);
    // The payload under the launch options' remote-notification key; appState 1.
    static RNPushMsgPtr initWithLaunchOptions(const QVariantMap& launchOptions);
    // The payload read with the state given (tests and the two above).
    static RNPushMsgPtr fromPayload(const QVariantMap& payload, int appState);

    // The client's own store item id: the live edition's when the
    // configuration's poid is "10", else the tablet's or the phone's.
    static QString clientAppleID();
    // Dotted version texts compared number by number ("3.10" > "3.4"; a
    // missing part counts 0; a part reads its leading digits).
    static int compareVersions(const QString& a, const QString& b);

    // Whether the client shows and acts on the message (see the types above).
    bool isMsgValid() const;
    // The base rule: an alert text that is not blank and a push id.
    bool passesBaseRule() const;

    QString alertMsg;    // null when missing or blank
    QString actionLabel; // null when missing or blank
    int badgeNum = 0;
    int pushType = 0;
    bool needsDetail = false; // exactly for type 2
    QString pushID;
    QString appleID; // the client's own when the payload has none
    int cid = 0;
    int aid = 0;
    int vid = 0;
    QString ex1; // the new version (type 1) or the live channel id (type 6)
    int appState = AppStateActive;
    int processState = ProcessStateNone;
};

Q_DECLARE_METATYPE(RNPushMsgPtr)
