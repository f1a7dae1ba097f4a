#pragma once
// A copy of the home page's data on disk, so a page can show it before the
// network answers: the focus videos, the channel titles and the channel
// video data. Records are stored as {"videoInfoKey": their video
// information, "videoTypeKey": their category} and rebuilt as records of the
// class of that category. Files live in Documents and are written whole.
#include "Class/Model/VideoClasses/BasicVideo.h"
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class BasicVideoArchiveUtility : public m9::PlainSingleton<BasicVideoArchiveUtility> {
    friend class m9::PlainSingleton<BasicVideoArchiveUtility>;

public:
    using ChannelVideoData = QMap<QString, BasicVideoList>;

    QString GetDocumentPath() const;
    QString getFocusVideoPlist() const;
    QString getChannelTitlePlist() const;
    QString getChannelDataPlist() const;

    // Each answers whether the file was written; a value that is no property
    // list leaves the file as it was.
    bool saveFocusVideosInfoToDisk(const QVariantList& records) const;
    bool saveChannelDataInfoToDisk(const QVariantMap& data) const;
    bool saveChannelTitleInfoToDisk(const QVariantList& titles) const;

    static QVariantList getArrayVideoTransformInfo(const BasicVideoList& videos);
    bool archiveFocusVideos(const BasicVideoList& videos) const;
    // An empty list when the file is missing or empty.
    BasicVideoList unArchiveFocusVideos() const;
    bool archiveChannelTitles(const QVariantList& titles) const;
    // Nothing when the file is missing.
    std::optional<QVariantList> unArchiveChannelTitles() const;
    bool archiveChannelVideoData(const ChannelVideoData& data) const;
    // Nothing when the file is missing.
    std::optional<ChannelVideoData> unArchiveChannelVideoData() const;
    static BasicVideoPtr createBasicVideoAccordingToVideoType(int videoType);

private:
    BasicVideoArchiveUtility() = default;
    ~BasicVideoArchiveUtility() = default;
    static BasicVideoList recordsFromStoredList(const QVariant& stored);
};
