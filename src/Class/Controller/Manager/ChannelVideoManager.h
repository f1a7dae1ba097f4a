#pragma once
// The home page's topic sections and the data source of its table: the
// topics of the home channel (all but the focus column, type "1", and the
// columns of type "2"), one section each with one row of posters; the first
// page of each topic's videos is requested and kept by topic id. A topic of
// layout "4" shows 12 vertical posters in 6 columns, every other topic 10
// horizontal posters in 5 columns. Main thread only.
#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/TableView.h"

#include <QHash>

class ChannelTopicCustomCellDelegate;
class VideoPosterViewDelegate;

// Receives the sections' news (the home page).
class ChannelVideoManagerDelegate : public virtual platform::Guarded {
public:
    // New videos arrived for a topic.
    virtual void updateTopicVideos() {}
    // A topic could not be loaded.
    virtual void onLoadingTopicVideosFailed() {}
};

// The parent of the rows: the owner of their posters and the receiver of
// their title taps (the home page).
class ChannelVideoManagerParent : public virtual platform::Guarded {
public:
    virtual VideoPosterViewDelegate* posterOwner() = 0;
    virtual ChannelTopicCustomCellDelegate* rowDelegate() = 0;
};

class ChannelVideoManager : public platform::ui::TableViewDataSource, public platform::Guarded {
public:
    static constexpr const char* kHorizontalCellIdentifier = "TopicHorizontalCell";
    static constexpr const char* kVerticalCellIdentifier = "TopicVerticalCell";

    ChannelVideoManager(const ChannelItemPtr& channel, ChannelVideoManagerParent* parent);
    ~ChannelVideoManager() override;

    // Takes the channel, derives the sections again and requests every one.
    void updateChannelInfo(const ChannelItemPtr& channel);
    VideoAlbumList topicVideosForTopicID(const QString& topicID) const;
    // A non-empty list is kept under the topic id; an empty one removes it.
    void setTopicVideos(const VideoAlbumList& videos, const QString& topicID);
    // Requests the first page of the topic; the request id, 0 when refused.
    int loadVideosByTopicItem(const ChannelTopicItemPtr& topic);
    void loadVideos();
    bool isVerticalModeAtIndexPath(const platform::ui::IndexPath& path) const;
    int getColumnCount(const platform::ui::IndexPath& path) const;
    // The videos of an answer: its "videos" list.
    static VideoAlbumList jsonArrayFromResponseItem(const ResponseItemPtr& response);
    static bool isVerticalLayout(const ChannelTopicItemPtr& topic);
    // The sections a channel gives: nothing (the sections stay) when it has
    // fewer than 2 topics.
    static std::optional<ChannelTopicList> sectionTopicsOfChannel(const ChannelItemPtr& channel);

    // --- table data source ---
    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;

    const ChannelTopicList& topicItems() const { return m_topicItems; }
    const QHash<QString, VideoAlbumList>& allTopicVideos() const { return m_allTopicVideos; }
    ChannelItemPtr channelItem() const { return m_channelItem; }
    ChannelVideoManagerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ChannelVideoManagerDelegate* delegate) { m_delegate = delegate; }

private:
    void configureTopicItems();
    void onRequestTopicVideosSucceed(const ResponseItemPtr& response);
    void onRequestTopicVideosFailed(const ResponseItemPtr& response);

    ChannelTopicList m_topicItems;
    QHash<QString, VideoAlbumList> m_allTopicVideos;
    ChannelItemPtr m_channelItem;
    platform::GuardedPtr<ChannelVideoManagerDelegate> m_delegate;
    platform::GuardedPtr<ChannelVideoManagerParent> m_parent;
};
