#pragma once
// One upload of the user's (a local record) or one uploaded video listed by
// the upload service. A local record carries the "t" value and signature of
// its signed requests, made for its passport when it is created.
//
// Upload status of a local record: "0" uploading, "1" stopped, "2" waiting.
// Main thread, except that the engine's part readers read copies.
#include "platform/media/PhotoLibrary.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

inline constexpr const char* kPostStatusUploading = "0";
inline constexpr const char* kPostStatusStopped = "1";
inline constexpr const char* kPostStatusWaiting = "2";

class PostMediaItem {
public:
    // A record without passport, time or signature (the offline list copy).
    PostMediaItem() = default;
    // initWithPassport: a record signed for that passport.
    explicit PostMediaItem(const QString& passport);

    // typeID "8", the passport, "t", the signature, agreePostProtocol.
    void loadPostMediaItemWithPassport(const QString& passport);
    // Fills the record from one entry of the service's list of uploaded videos.
    void updateWithDictionary(const QVariantMap& entry);
    QVariantMap convertToDictionary() const;
    bool isMusicVideo() const { return videoType == 20; }
    void clearPostMediaItem();

    QString name;        // title
    QString tag;
    QString description; // introduction
    QString categoryID;
    int privacyLevel = 0; // 0 public, 2 password, 3 owner only
    QString password;
    int videoType = 0;
    unsigned int videoLength = 0; // whole seconds
    quint64 videoSize = 0;
    QString vid;
    QString passport;
    QString userid;
    QString userName; // percent-escaped UTF-8
    QString time;     // "t" of signed requests
    QString sigMD5;
    QString typeID;
    QString mediaPath;
    QString autoUrlString; // photo-library address
    std::optional<platform::media::PhotoLibraryAsset> rep;
    QString mediaPostUrlString; // part base address
    QString playUrlString;
    QString imageUrlString;
    QString coverIndex;
    QImage image;
    QString videoStatus;
    QString lastModified;
    bool agreePostProtocol = false;
    bool hasSelected = false;
};

using PostMediaItemPtr = std::shared_ptr<PostMediaItem>;
