#pragma once
// The favourites' records.
//
// FavoriteItem: one favourite of the user's list on the service, a single
// video or a whole album. Built from an entry of the service's list, kept as
// a local-copy dictionary in the account's "favoritelocal.plist", archivable
// with keyed coding, and turned into an album-information dictionary and an
// album for the pages that show it.
//
// FavouriteItem: a record of the logged-out favourites archive
// "favourite.plist" (a keyed archive whose root is an array of them); only
// its album id is used, to upload it after a login.
//
// Both compare equal by album id alone. Integers are 32-bit signed; texts
// hold the service's value unchanged (a null QString when there is none).
#include "platform/foundation/KeyedArchive.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class VideoAlbum;

// The fields both records keep in a keyed archive, under the same keys.
struct FavouriteArchiveFields {
    int aid = 0;
    int playId = 0;
    QString videoURL;
    QString videoUltraURL;
    QString downloadURL;
    QString downloadSize;
    int videoType = 0;
    QString pictureURL;
    QString verPictureURL;
    QString horPictureURL;
    QString albumTitle;
    QString title;
    QString vurl;
    QString director;
    QString year;
    QString timeLength;
    QString mainActor;
    QString type;
    QString description;
    QString playNum;
    int currentTipNum = 0;
    int totalTipNum = 0;
    float score = 0;
    QVariantMap varietyChina_periodicals;
    QString varietyChina_upTime;
    QString varietyChina_pubTime;
    QString varietyChina_picUrl;
    int pid = 0;
    int ipadNot = 0;
    int cid = 0;
    int isDownloadable = 0;
    int isIPLimite = 0;
    QString mediumUrl;
    QString originalUrl;
    QString cateCode;
    QString tip;
    bool fee = false;
    int originalCode = 0;
    QString tvSource;

    void encodeArchiveFields(platform::keyed::ArchiveWriter::Coder& coder) const;
    // A missing integer or flag reads as 0 or NO, except "vTV_IS_DOWNLOAD"
    // (1); "score" is the stored number object's value, or else a stored
    // integer's.
    void decodeArchiveFields(const platform::keyed::ArchiveReader& reader, platform::keyed::ObjectRef ref);
};

class FavoriteItem;
using FavoriteItemPtr = std::shared_ptr<FavoriteItem>;

class FavoriteItem : public FavouriteArchiveFields {
public:
    FavoriteItem() = default;
    // From an entry of the service's favourite list (or a local-copy dictionary).
    static FavoriteItemPtr initWithDictionary(const QVariantMap& entry);

    int favorId = 0;
    int vid = 0;
    QString videoSmallPicture;
    QString verSmallPicture;
    QString horSmallPicture;
    QString videoTitle;
    bool isCategoryItem = false; // the favourite is an album
    QString area;
    QString keyWord;

    // The local-copy dictionary.
    QVariantMap convertToDictionary() const;
    // The album-information dictionary, and the album made from it.
    QVariantMap convertToVideoAlbumDict() const;
    std::shared_ptr<VideoAlbum> convertToVideoAlbum() const;

    // Keyed archiving as the class "FavoriteItem".
    platform::keyed::ObjectRef encodeWithCoder(platform::keyed::ArchiveWriter& writer) const;
    static FavoriteItemPtr initWithCoder(const platform::keyed::ArchiveReader& reader, platform::keyed::ObjectRef ref);

    bool operator==(const FavoriteItem& other) const { return aid == other.aid; }
};

class FavouriteItem;
using FavouriteItemPtr = std::shared_ptr<FavouriteItem>;

class FavouriteItem : public FavouriteArchiveFields {
public:
    static inline const QString kClassName = QStringLiteral("FavouriteItem");

    // Keyed archiving as the class "FavouriteItem".
    platform::keyed::ObjectRef encodeWithCoder(platform::keyed::ArchiveWriter& writer) const;
    static FavouriteItemPtr initWithCoder(const platform::keyed::ArchiveReader& reader, platform::keyed::ObjectRef ref);

    bool operator==(const FavouriteItem& other) const { return aid == other.aid; }
};

Q_DECLARE_METATYPE(FavoriteItemPtr)
