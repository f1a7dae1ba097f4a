#pragma once
// Albums found by the search service, with the web sites that offer them
// (each with its own videos) and the site the user picked; and albums made
// of downloaded videos, which answer from the records they were given.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <QList>
#include <QString>

class SearchVideoItem : public JSONObjectProtocol {
public:
    SearchVideoItem() = default;
    explicit SearchVideoItem(const QVariantMap& dictionary) { updateWithJSONDictionary(dictionary); }
    // Replaces every field, absent keys included.
    void updateWithJSONDictionary(const QVariantMap& dictionary) override;
    QVariantMap toJSONDictionary() const override;

    int vid = 0;
    QString videoTitle;
    QString html5URL;
};

class SearchVideoSource : public JSONObjectProtocol {
public:
    SearchVideoSource() = default;
    explicit SearchVideoSource(const QVariantMap& dictionary) { updateWithJSONDictionary(dictionary); }
    // Replaces every field, absent keys included.
    void updateWithJSONDictionary(const QVariantMap& dictionary) override;
    // The video list is not written.
    QVariantMap toJSONDictionary() const override;
    void updateSearchVideoItemsWithJSONArray(const std::optional<QVariantList>& array);
    // Site id 1 is this service itself.
    bool isFromQUMA() const { return sourceID == 1; }

    QString nameEN;
    QString nameCN;
    QString imageURL;
    int sourceID = 0;
    std::optional<QList<std::shared_ptr<SearchVideoItem>>> searchVideoItems;
};

using SearchVideoSourcePtr = std::shared_ptr<SearchVideoSource>;

class SearchVideoAlbum : public VideoAlbum {
public:
    // The album record, then the sources of "video_list".
    explicit SearchVideoAlbum(const QVariantMap& albumInfoDictionary);
    static std::shared_ptr<SearchVideoAlbum> videoAlbumWithJSONDictionary(const QVariantMap& dict)
    {
        return std::make_shared<SearchVideoAlbum>(dict);
    }

    std::optional<QList<SearchVideoSourcePtr>> searchVideoSources;
    void updateSearchVideoSourcesWithJSONArray(const std::optional<QVariantList>& array);

    bool isFromQUMA() const;
    bool isOnlyFromQUMA() const;
    int selectedVideoSourceID() const;
    // kVideoAlbumNotFound forgets the choice.
    void setSelectedVideoSourceID(int sourceID);
    SearchVideoSourcePtr selectedVideoSource() const;
    void setSelectedVideoSource(const SearchVideoSourcePtr& source);
    bool isLoadMoreVideoSource() const;
    void setIsLoadMoreVideoSource(bool flag);
};

class LocalVideoAlbum : public VideoAlbum {
public:
    LocalVideoAlbum(const VideoAlbumInfoPtr& info, const VideoItemList& items);
    static std::shared_ptr<LocalVideoAlbum> videoAlbumWithLocalAlbumInfo(const VideoAlbumInfoPtr& info,
                                                                        const VideoItemList& items)
    {
        return std::make_shared<LocalVideoAlbum>(info, items);
    }

    // Its one page (index 0); nothing until set.
    std::optional<VideoItemList> localVideoItems;
    // Replaces the videos and sets the record's total count to their number.
    void updateVideoItemArray(const VideoItemList& items);

    using VideoAlbum::loadVideoItemsOfPageIndex;
    using VideoAlbum::loadVideoItemWithVid;
    using VideoAlbum::videoItemWithVid;

    int videoAlbumType() const override { return 1; }
    bool shouldLoopPlay() const override { return false; }
    int albumInfoLoadStatus() const override { return VideoAlbumLoadStatusLoaded; }
    void loadAlbumInfoForced(bool forced, AlbumInfoCallback cb) override;
    int singleVideoItemLoadStatus() const override { return 0; }
    void loadSingleVideoItemForced(bool forced, VideoItemCallback cb) override;
    VideoItemPtr videoItemWithVid(int vid) const override;
    void loadVideoItemWithVid(int vid) override { loadVideoItemWithVid(vid, VideoItemCallback()); }
    void loadVideoItemWithVid(int vid, VideoItemCallback cb) override;
    int usingDataLoadStatus() const override { return 0; }
    void loadUsingDataForced(bool forced, UsingDataCallback cb) override;
    int videoItemsCount() const override { return localVideoItems ? int(localVideoItems->size()) : 0; }
    int videoItemsPageCount() const override { return localVideoItems ? 1 : 0; }
    int videoItemsPageSize() const override { return videoItemsCount(); }
    std::optional<QList<int>> availableVideoItemPageIndexes() const override;
    std::optional<VideoItemList> videoItemsOfPageIndex(int index) const override;
    int videoItemsLoadStatusForPageIndex(int index) const override;
    std::optional<QStringList> pageTitlesOfAllPagesIndexs() const override;
    void loadVideoItemsOfPageIndex(int index) override;
    void loadVideoItemsOfPageIndex(int index, VideoItemsCallback cb, VideoItemsOwnnerCallback owner) override;
};
