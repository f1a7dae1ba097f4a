#pragma once
// The poster cell of the player's two list boards: a poster loaded through
// the shared picture cache (placeholder until it arrives), a two-line title
// under it and a frame around it whose picture says whether the cell is the
// marked one (the playing episode, a tapped album), touched, or neither.
// The episode variant numbers the episodes of a series.
//
// Main thread only.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}

class QMRecommendedListCell : public platform::ui::TableViewCell, public QVWebImageRequester {
    Q_OBJECT
public:
    explicit QMRecommendedListCell(const QString& reuseIdentifier);
    ~QMRecommendedListCell() override;

    // The item shown: an episode on the episode board, an album on the related board.
    void resetWithRecommendedVideoData(const VideoItemPtr& item);
    void resetWithRecommendedVideoData(const VideoAlbumPtr& album);
    const VideoItemPtr& baseVideoItem() const { return m_videoItem; }
    const VideoAlbumPtr& baseVideoAlbum() const { return m_videoAlbum; }

    void selectedVideo(bool selected);
    bool isMarked() const { return m_selected; }
    void setHighlighted(bool highlighted, bool animated = false) override;

    platform::ui::ImageView* posterView() const { return m_posterView; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::ImageView* frameView() const { return m_frameView; }
    // The poster address of the item shown (empty when it has none).
    QString posterURL() const;

    void webImageDidLoad(const QImage& image, const QString& url) override;

protected:
    void didMoveToSuperview() override;
    virtual QString titleText() const;
    void layoutContent();

private:
    VideoItemPtr m_videoItem;
    VideoAlbumPtr m_videoAlbum;
    platform::ui::ImageView* m_posterView = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::ImageView* m_frameView = nullptr;
    platform::ui::Image m_selectedImage;
    platform::ui::Image m_normalImage;
    bool m_selected = false;
    QString m_loadingURL;
};

class QMVideosListCell : public QMRecommendedListCell {
    Q_OBJECT
public:
    using QMRecommendedListCell::QMRecommendedListCell;
    void resetVideoWithData(const VideoItemPtr& item) { resetWithRecommendedVideoData(item); }
    bool isSeriesVideo() const { return m_isSeriesVideo; }
    void setIsSeriesVideo(bool series) { m_isSeriesVideo = series; }

protected:
    QString titleText() const override;

private:
    bool m_isSeriesVideo = false;
};
