#pragma once
// One screen of a poster episode list: up to four video tiles side by side.
// A tile is a 160 x 120 poster with shadow and frame line, the title under
// it (greyed once played) and a frame over the poster while it plays; a tap
// on the poster asks the list to play that video. Main thread only.
#include "Class/MidPage/VideoListViews/MidPagePosterTileView.h"

#include <vector>

class MidPageVideoListCellDelegate;
class MidPageVideoViewInCell;

class MidPageVideoViewInCellDelegate {
public:
    virtual ~MidPageVideoViewInCellDelegate() = default;
    virtual void didClickVideoView(MidPageVideoViewInCell* view) = 0;
};

class MidPageVideoViewInCell : public MidPagePosterTileView {
    Q_OBJECT
public:
    static constexpr double kWidth = 160;
    static constexpr double kHeight = 166;

    MidPageVideoViewInCell(int listType, const VideoItemPtr& item);
    ~MidPageVideoViewInCell() override;

    // Shows the video (a new video reloads the poster).
    void loadDetailItem(const VideoItemPtr& item);
    bool isPlayed() const { return m_isPlayed; }
    void setIsPlayed(bool played);
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);
    platform::ui::ImageView* playingImageView() const { return m_playingImageView; }
    void setDelegate(MidPageVideoViewInCellDelegate* delegate) { m_delegate = delegate; }

protected:
    void didClickView() override;

private:
    void loadAsListView();

    platform::ui::ImageView* m_shadowView = nullptr;
    platform::ui::ImageView* m_boundsView = nullptr;
    platform::ui::ImageView* m_playingImageView = nullptr;
    bool m_isPlaying = false;
    bool m_isPlayed = false;
    MidPageVideoViewInCellDelegate* m_delegate = nullptr;
};

class MidPageVideoListCell : public platform::ui::View, public MidPageVideoViewInCellDelegate {
    Q_OBJECT
public:
    explicit MidPageVideoListCell(const platform::ui::Rect& frame);
    ~MidPageVideoListCell() override;

    void setListType(int type);
    int viewCountPerCell() const { return m_viewCountPerCell; }
    int currentRowIndex() const { return m_currentRowIndex; }
    void setCurrentRowIndex(int row) { m_currentRowIndex = row; }
    // The list (not owned; it owns the cell).
    void setDelegate(MidPageVideoListCellDelegate* delegate) { m_delegate = delegate; }
    const VideoItemList& videos() const { return m_videos; }
    const std::vector<MidPageVideoViewInCell*>& videoViewArray() const { return m_videoViewArray; }

    void updateContentWithVideos(const VideoItemList& videos);
    void didClickVideoView(MidPageVideoViewInCell* view) override;

private:
    int m_viewCountPerCell = 0;
    int m_currentRowIndex = 0;
    std::vector<MidPageVideoViewInCell*> m_videoViewArray;
    MidPageVideoListCellDelegate* m_delegate = nullptr;
    VideoItemList m_videos;
    int m_listType = 0;
};
