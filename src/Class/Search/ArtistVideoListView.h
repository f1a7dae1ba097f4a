#pragma once
// A found person's videos of one category under their profile in the
// search results: a strip that pages sideways, five landscape tiles (songs,
// news) or six portrait tiles (films, series) to a page, with page dots
// when there is more than one page. A tapped tile posts
// "touchVideoViewEnterMidpageNotification" with its album (the results page
// opens the album's detail page) and logs the click with the keyword of
// the search on screen (SearchKeywordState). Main thread only.
#include "Class/View/CustomView/CustomPageControl.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace platform::ui {
class ImageView;
class Label;
}

// One tile: poster, tip strip and name; highlighted while touched.
class ArtistVideoView : public platform::ui::View, public QVImageLoaderDelegate {
    Q_OBJECT
public:
    explicit ArtistVideoView(const platform::ui::Rect& frame);
    ~ArtistVideoView() override;

    // Keeps the album, shows its title and tip, lays the tile out as
    // landscape (type 1) or portrait (type 0) and loads the poster.
    void loadDataWithVideoAlbum(const VideoAlbumPtr& album, int listType);
    void showHighLightView(bool show);

    VideoAlbumPtr videoAlbum() const { return m_videoAlbum; }
    int viewType() const { return m_viewType; }
    platform::ui::ImageView* videoImageView() const { return m_videoImageView; }
    platform::ui::Label* nameLabel() const { return m_nameLabel; }
    platform::ui::Label* tipLabel() const { return m_tipLabel; }
    platform::ui::ImageView* highLightView() const { return m_highLightView.data(); }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void imageLoaderDidLoadImage(QVImageLoader& loader, const QImage& image, const QString& url) override;

private:
    void layoutForType(int listType);

    VideoAlbumPtr m_videoAlbum;
    int m_viewType = 0;
    std::unique_ptr<QVImageLoader> m_imageLoader;
    platform::ui::ImageView* m_videoImageView = nullptr;
    platform::ui::ImageView* m_boundsImageView = nullptr;
    platform::ui::ImageView* m_vBgImageView = nullptr;
    platform::ui::View* m_tipBgView = nullptr;
    platform::ui::Label* m_tipLabel = nullptr;
    platform::ui::Label* m_nameLabel = nullptr;
    QPointer<platform::ui::ImageView> m_highLightView;
};

// One page of tiles; tiles are made once per index and refilled.
class ArtistPageVideoListCell : public platform::ui::View {
    Q_OBJECT
public:
    ArtistPageVideoListCell(const platform::ui::Rect& frame, int listType);
    // Fills the tiles with the page's albums; tiles without an album hide.
    void updateContentWithVideos(const VideoAlbumList& videos);
    int listType() const { return m_listType; }
    int viewCountPerCell() const { return m_listType == 1 ? 5 : 6; }
    const std::vector<ArtistVideoView*>& videoViewArray() const { return m_videoViewArray; }

    // The tile frame of an index for the list type.
    static platform::ui::Rect tileFrame(int index, int listType);

private:
    int m_listType = 0;
    std::vector<ArtistVideoView*> m_videoViewArray;
};

class ArtistVideoListView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    // On-screen width of the strip: one page.
    static constexpr double kPageWidth = 982;

    explicit ArtistVideoListView(const platform::ui::Rect& frame);
    ~ArtistVideoListView() override;

    // Keeps the list (when given), sets the list type, rebuilds the strip
    // and its dots and fills it.
    void updateWithVideoList(const std::optional<VideoAlbumList>& list, int listType);
    // 1 landscape (five to a page), 0 portrait (six to a page).
    void setListType(int type);
    int listType() const { return m_listType; }
    int videoNumPerCell() const { return m_videoNumPerCell; }
    int getTotalRowNumber() const;
    VideoAlbumList getVideosByRowIndex(int page) const;
    const VideoAlbumList& videoList() const { return m_videoList; }

    platform::ui::ScrollView* artistTableView() const { return m_artistTableView.data(); }
    CustomPageControl* pageContrl() const { return m_pageContrl.data(); }
    std::vector<ArtistPageVideoListCell*> pages() const;

    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;

private:
    void setupTableView();
    void setupPageControl();
    void adjustPageCount();
    void reloadPages();

    VideoAlbumList m_videoList;
    int m_listType = 0;
    int m_videoNumPerCell = 6;
    platform::ui::ImageView* m_bgArtistImageView = nullptr;
    QPointer<platform::ui::ScrollView> m_artistTableView;
    QPointer<CustomPageControl> m_pageContrl;
};
