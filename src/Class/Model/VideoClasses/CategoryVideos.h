#pragma once
// The record classes of the categories that have no episode navigation of
// their own: films, other categories, variety shows and user videos.
#include "Class/Model/VideoClasses/BasicVideo.h"

// A film.
class MovieVideo : public BasicVideo {
public:
    MovieVideo() { videoType = 1; }
};

// A record of a category without a class of its own.
class OtherVideo : public BasicVideo {
public:
    int categoryId = 0;
};

// A variety show: an album of periodicals or one of its episodes.
class VarietyChinaVideo : public BasicVideo {
public:
    VarietyChinaVideo() { videoType = 7; }

    bool isAlbum = true;
    // The album an episode belongs to.
    std::shared_ptr<VarietyChinaVideo> albumVideo;

    void setCurrPlayOrder(int order) override { nCurrPlayOrder = order; }
    QString getVideoTitleForDownload() const;
    // Periodicals by year: "yms" itself when it is a dictionary; for a list
    // of {"year", "ms"} entries, the year's text to its "ms" sorted largest
    // first. Nothing for an episode or without "yms".
    QVariantMap getPeriodicalsData() const;
    QString getUpTime() const;
    // "varPubTime" (yyyymmdd) as "yyyy-mm-dd" with space-padded fields.
    QString getPubTime() const;
    QString getVideoPicUrl() const override;
    QString _getVideoPicUrl() const;
    QString getSubVideoPicUrl() const;
    QString getSubVideoPicForDownload() const;
    QString getTVStation() const;
    QString getTVVideoTipNum() const override;
    QString getTVVideoCurrentTipNum() const override;
};

// A video uploaded by a user.
class BlogVideo : public BasicVideo {
public:
    BlogVideo() { videoType = 9001; }

    // 2 once the detail information with the download address is known.
    int detailState = 0;

    QString getVideoId() const;
    // The play list of the user-video site for the id.
    QUrl getVideoUrl() const override;
    QString getVideoPicUrl() const override;
    QString getDownloadUrl() const override;
    QString getVideoTimeLength() const override;
    QString getVideoSize() const override;
    // Copies a non-empty "flvUrl" of the detail information.
    void appendVideoInfo(const QVariantMap& info);
    void getDetailInfoSuccess();

    // The user-video site's base address (configuration value "UserVideoSiteBase").
    static QString userVideoSiteBase();
};
