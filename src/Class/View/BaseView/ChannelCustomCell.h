#pragma once
// Table rows that lay poster tiles out side by side: the paged lists' row
// (with its search, favourites and subscriptions kinds) and the home page's
// topic section with its title button and one or more rows of home tiles.
// Rows keep their tiles for life and are refilled for every table row they
// show. The page that owns a row is every tile's delegate. Main thread only.
#include "Class/View/VideoViews/VideoPosterView.h"
#include "platform/ui/TableViewCell.h"

#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

class ChannelCustomCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    ChannelCustomCell(platform::ui::TableViewCellStyle style, const QString& reuseIdentifier);

    // Makes `count` tiles of the view type after the existing ones (x
    // positions start again at the first tile's place).
    void addVideoPosterView(int viewType, int count, bool isVerticalMode);
    void updateCellWithVideos(const VideoAlbumList& albums);
    // Empties every tile without hiding it.
    void clearVideoPosterView();
    // Takes every tile out and drops the list.
    void removeAllPosterViews();

    VideoPosterViewDelegate* parentViewController() const { return m_parentViewController.get(); }
    void setParentViewController(VideoPosterViewDelegate* page) { m_parentViewController = page; }
    QString enterSource() const { return m_enterSource; }
    void setEnterSource(const QString& source) { m_enterSource = source; }
    // Null after removeAllPosterViews.
    const std::vector<VideoPosterView*>* videoPosterViews() const
    {
        return m_videoPosterViews ? &*m_videoPosterViews : nullptr;
    }

    // First tile's x, gap and y of the view type's row.
    struct Geometry {
        double firstX;
        double gap;
        double y;
    };
    static Geometry geometryForViewType(int viewType, bool isVerticalMode);
    static platform::ui::Size tileSize(bool isVerticalMode);

protected:
    platform::GuardedPtr<VideoPosterViewDelegate> m_parentViewController;
    std::optional<std::vector<VideoPosterView*>> m_videoPosterViews;
    QString m_enterSource;
};

class ChannelCustomCellForSearch : public ChannelCustomCell {
    Q_OBJECT
public:
    using ChannelCustomCell::ChannelCustomCell;
    // A title above the row; nil or empty removes it.
    void setSectionTitle(const QString& title);
    platform::ui::Label* titleLabel() const { return m_titleLabel; }

private:
    platform::ui::Label* m_titleLabel = nullptr;
};

class ChannelCustomCellForFavourite : public ChannelCustomCell {
    Q_OBJECT
public:
    using ChannelCustomCell::ChannelCustomCell;
    void updateCellWithVideos(const VideoAlbumList& albums, bool isEditing);
};

class ChannelCustomCellForSubscribe : public ChannelCustomCell {
    Q_OBJECT
public:
    using ChannelCustomCell::ChannelCustomCell;
    void updateCellWithVideos(const VideoAlbumList& albums, bool isEditing);
};

// Receiver of taps on a topic's title.
class ChannelTopicCustomCellDelegate : public virtual platform::Guarded {
public:
    virtual bool answersTitleButtonDidClick() const { return true; }
    virtual void titleButtonDidClick(const ChannelTopicItemPtr& topic) { Q_UNUSED(topic); }
};

class VideoPosterViewForHome;

class ChannelTopicCustomCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    ChannelTopicCustomCell(platform::ui::TableViewCellStyle style, const QString& reuseIdentifier);

    void addVideoPosterView(int count, int columnCount, bool isVerticalMode);
    void updateCellWithTopicItem(const ChannelTopicItemPtr& topic, const VideoAlbumList& albums);
    void clearVideoPosterView();
    void titleButtonClicked();

    platform::ui::Button* titleButton() const { return m_titleButton; }
    platform::ui::ImageView* titleLeftImgView() const { return m_titleLeftImgView; }
    platform::ui::ImageView* splitImageView() const { return m_splitImageView; }
    ChannelTopicItemPtr topicItem() const { return m_topicItem; }
    const std::vector<VideoPosterViewForHome*>& videoPosterViews() const { return m_videoPosterViews; }
    VideoPosterViewDelegate* parentViewController() const { return m_parentViewController.get(); }
    void setParentViewController(VideoPosterViewDelegate* page) { m_parentViewController = page; }
    ChannelTopicCustomCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ChannelTopicCustomCellDelegate* delegate) { m_delegate = delegate; }

private:
    platform::ui::Button* m_titleButton = nullptr;
    platform::ui::ImageView* m_titleLeftImgView = nullptr;
    platform::ui::ImageView* m_splitImageView = nullptr;
    ChannelTopicItemPtr m_topicItem;
    std::vector<VideoPosterViewForHome*> m_videoPosterViews;
    platform::GuardedPtr<VideoPosterViewDelegate> m_parentViewController;
    platform::GuardedPtr<ChannelTopicCustomCellDelegate> m_delegate;
};
