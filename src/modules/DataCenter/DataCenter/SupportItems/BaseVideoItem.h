#pragma once
// A flat description of one video in the service's older keys, filled from
// a dictionary and written back to one, with the play and download rules
// that depend on its flags and on the region limit of the start-up switches.
//
// A merge fills, it does not overwrite: integers only while 0, texts only
// while empty, flags only while NO. The fee, downloadable, monthly-fee,
// copyright and trailer values are recomputed by every merge.
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

class BaseVideoItem {
public:
    BaseVideoItem() = default;
    explicit BaseVideoItem(const QVariantMap& dictionary) { updateFromDictionary(dictionary); }
    static std::shared_ptr<BaseVideoItem> initFromDictionary(const QVariantMap& dictionary)
    {
        return std::make_shared<BaseVideoItem>(dictionary);
    }

    void updateFromDictionary(const QVariantMap& dictionary);
    QVariantMap toDictionary() const;

    bool canPlayed() const;
    bool canDownLoaded() const;
    bool hasOriginal() const { return (streamType & 8) != 0; }
    bool free() const { return !fee; }
    void setFree(bool value) { fee = !value; }

    int videoID = 0;
    int categoryID = 0;
    int pID = 0;
    int releaseYear = 0;
    QString companyIdentifier;
    QString areaId;
    QString languageId;
    QString playCount;
    QString source;
    QString applicationTime;
    QString updateTime;
    QString timeLength;
    QString tip;
    QString sub_title;
    QString tvSubName;
    QString tvIssue;
    QString bigVerImageUrl;
    QString bigHorImageUrl;
    QString bigVideoImageUrl;
    QString smallVideoImageUrl;
    QString videoSourceImageUrl;
    QString bigPosterImageUrl;
    QString smallVerImageUrl;
    QString smallHorImageUrl;
    int streamType = 0; // 8 original, 1 high
    bool isTrueVid = false;
    bool mobileLimit = false;
    bool hasCopyRight = true;
    bool isIpLimit = false;
    bool fee = false;
    bool isDownloadable = false;
    bool feeMonth = false;
    int feeRuleID = 0;
    int videoSubType = 0; // 5: a trailer
};

using BaseVideoItemPtr = std::shared_ptr<BaseVideoItem>;
Q_DECLARE_METATYPE(BaseVideoItemPtr)
