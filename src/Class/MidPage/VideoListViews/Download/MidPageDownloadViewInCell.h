#pragma once
// The ticking tiles of the download-selection lists and their rows. A tile
// is an episode number (60 x 44) or a poster with its title (141 x 144); it
// marks a video already in the download list, a ticked video and the
// playing one. A tap flips the tick of a video not yet downloaded and tells
// the row, which tells the list the video's index. Main thread only.
#include "Class/MidPage/VideoListViews/MidPagePosterTileView.h"
#include "platform/ui/TableViewCell.h"

#include <vector>

class MidPageDownloadViewInCell;

class MidPageDownloadViewDelegate {
public:
    virtual ~MidPageDownloadViewDelegate() = default;
    virtual void didClickDownloadView(MidPageDownloadViewInCell* view) = 0;
};

// What a row asks of its list.
class MidPageDownloadCellDelegate {
public:
    virtual ~MidPageDownloadCellDelegate() = default;
    // The index in the list's videos.
    virtual void didClickVideoItemWithIndex(int index) = 0;
    virtual bool isVideoItemSelected(const VideoItemPtr& video) = 0;
    virtual bool isVideoItemDownloaded(const VideoItemPtr& video) = 0;
    virtual bool isVideoItemPlaying(const VideoItemPtr& video) = 0;
};

class MidPageDownloadViewInCell : public MidPagePosterTileView {
    Q_OBJECT
public:
    MidPageDownloadViewInCell(int listType, const VideoItemPtr& item);
    ~MidPageDownloadViewInCell() override;

    static double getViewWidth(int listType) { return listType == 0 ? 60 : 141; }
    static double getViewHeight(int listType) { return listType == 0 ? 44 : 144; }
    static double getViewGapWidth(int listType) { return listType == 0 ? 0 : 10; }

    void loadDetailItem(const VideoItemPtr& item);
    bool isDownloaded() const { return m_isDownloaded; }
    void setIsDownloaded(bool downloaded);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);
    // Flips the tick (not for a downloaded video) and tells the delegate.
    void didSelectDownloadView();
    void setDelegate(MidPageDownloadViewDelegate* delegate) { m_delegate = delegate; }

    platform::ui::ImageView* selectedImageView() const { return m_selectedImageView; }
    platform::ui::ImageView* playingImage() const { return m_playingImage; }
    platform::ui::ImageView* downloadedImageView() const { return m_downloadedImageView; }

    // A number tile acts when the touch begins.
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

protected:
    void didClickView() override;

private:
    void loadAsSeriesView();
    void loadAsListView();
    void refreshMarks();
    void refreshSeriesMarks();
    void refreshListMarks();
    platform::ui::ImageView* makeMark(const platform::ui::Rect& frame);

    bool m_isDownloaded = false;
    bool m_isSelected = false;
    bool m_isPlaying = false;
    MidPageDownloadViewDelegate* m_delegate = nullptr;
    platform::ui::ImageView* m_backgroundView = nullptr;
    platform::ui::ImageView* m_boundsView = nullptr;
    platform::ui::ImageView* m_selectedImageView = nullptr;
    platform::ui::ImageView* m_playingImage = nullptr;
    platform::ui::ImageView* m_downloadedImageView = nullptr;
};

class MidPageVideoListDownloadCell : public platform::ui::TableViewCell, public MidPageDownloadViewDelegate {
    Q_OBJECT
public:
    explicit MidPageVideoListDownloadCell(const QString& reuseIdentifier);
    ~MidPageVideoListDownloadCell() override;

    void setListType(int type);
    int listType() const { return m_listType; }
    int viewCountPerCell() const { return m_viewCountPerCell; }
    int currentRowIndex() const { return m_currentRowIndex; }
    void setCurrentRowIndex(int row) { m_currentRowIndex = row; }
    // The list (not owned; the table it owns holds the cell).
    void setDelegate(MidPageDownloadCellDelegate* delegate) { m_delegate = delegate; }
    const VideoItemList& videos() const { return m_videos; }
    const std::vector<MidPageDownloadViewInCell*>& downloadBtArray() const { return m_downloadBtArray; }

    void updateContentWithVideos(const VideoItemList& videos);
    void didClickDownloadView(MidPageDownloadViewInCell* view) override;

private:
    int m_viewCountPerCell = 0;
    std::vector<MidPageDownloadViewInCell*> m_downloadBtArray;
    MidPageDownloadCellDelegate* m_delegate = nullptr;
    int m_currentRowIndex = 0;
    int m_listType = 0;
    VideoItemList m_videos;
};
