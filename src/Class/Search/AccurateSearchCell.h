#pragma once
// A row of the exact search results: a found person (profile card, then a
// tab bar of their video categories over a strip of that category's videos)
// or a found album (poster, title with its category, credits, description).
// An album other sites offer carries a row of site buttons; picking one
// asks for that site's play address, which the results page opens in a web
// page, and logs the choice with the keyword of the search on screen
// (SearchKeywordState). Rows are reused: every configuration rewrites all
// text lines.
// Main thread only.
#include "Class/View/CustomView/MidPageDownloadQualitySelectionView.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace platform::ui {
class ImageView;
class Label;
}
class ArtistVideoListView;

// A site's button: its logo (the site's name until the logo arrives) on a
// button background that shows whether the site is the chosen one.
class ThirdPartBtn : public platform::ui::Button, public QVImageLoaderDelegate {
    Q_OBJECT
public:
    static constexpr double kWidth = 84;
    static constexpr double kHeight = 34;

    ThirdPartBtn(double x, double y);
    ~ThirdPartBtn() override;
    // Keeps the source and loads its logo.
    void loadViewWithVideoSource(const SearchVideoSourcePtr& source);
    void selected(bool isSelected);
    bool isShownSelected() const { return m_shownSelected; }
    SearchVideoSourcePtr videoSource() const { return m_videoSource; }
    platform::ui::ImageView* iconView() const { return m_iconView.data(); }

    void imageLoaderDidLoadImage(QVImageLoader& loader, const QImage& image, const QString& url) override;

private:
    SearchVideoSourcePtr m_videoSource;
    bool m_shownSelected = false;
    std::unique_ptr<QVImageLoader> m_imageLoader;
    QPointer<platform::ui::ImageView> m_iconView;
};

// The row of site buttons of an album: the chosen site first, a "more"
// button until the user asks for every site (at most six shown).
class ThirdPartView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr int kCaptionTag = 9;
    static constexpr int kMaxSources = 6;

    explicit ThirdPartView(const platform::ui::Rect& frame);
    // Cancels the outstanding play-address request.
    ~ThirdPartView() override;

    void updateVideoAlbumSearch(const std::shared_ptr<SearchVideoAlbum>& album);
    void loadSeachVideoSourceMoreBtn();
    void loadSeachVideoSources();
    void selectedVideoSource(ThirdPartBtn* button);
    void removeAllSeachVideoSourceBtn();

    std::shared_ptr<SearchVideoAlbum> album() const { return m_album; }
    int got3rdPartPlayInfoRequestID() const { return m_got3rdPartPlayInfoRequestID; }
    std::vector<ThirdPartBtn*> sourceButtons() const;
    platform::ui::Button* moreButton() const { return m_moreButton.data(); }

private:
    ThirdPartBtn* addSourceButton(const SearchVideoSourcePtr& source, int index);

    std::shared_ptr<SearchVideoAlbum> m_album;
    int m_got3rdPartPlayInfoRequestID = 0;
    QPointer<platform::ui::Button> m_moreButton;
};

class AccurateSearchCell : public platform::ui::TableViewCell,
                           public QVImageLoaderDelegate,
                           public DownloadQualitySelectionDelegate {
    Q_OBJECT
public:
    enum CellType { Artist = 0, OwnAlbum = 1, OutsideAlbum = 2 };

    explicit AccurateSearchCell(const QString& reuseIdentifier);
    ~AccurateSearchCell() override;

    // An album row: type 1 (offered by the service itself) or 2 (only by
    // other sites).
    void updataWithVideoAlbum(const VideoAlbumPtr& album, int type);
    // The person's row (type 0).
    void updataWithArtistItem(const ArtistItemPtr& artist);

    // Title prefix of a category ("[电影]" ...); empty for others.
    static QString titlePrefixForCid(int cid);

    void didSelectQualityWithIndex(int index) override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void imageLoaderDidLoadImage(QVImageLoader& loader, const QImage& image, const QString& url) override;

    int cellType() const { return m_cellType; }
    ArtistItemPtr artistItem() const { return m_artistItem; }
    VideoAlbumPtr videoAlbum() const { return m_videoAlbum; }
    platform::ui::ImageView* bgImageView() const { return m_bgImageView; }
    platform::ui::ImageView* videoImageView() const { return m_videoImageView; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::Label* directorLabel() const { return m_directorLabel; }
    platform::ui::Label* actorLabel() const { return m_actorLabel; }
    platform::ui::Label* tipLabel() const { return m_tipLabel; }
    platform::ui::Label* descripLabel() const { return m_descripLabel; }
    ThirdPartView* thirdPartView() const { return m_thirdPartView.data(); }
    MidPageDownloadQualitySelectionView* segmentCtrView() const { return m_segmentCtrView.data(); }
    ArtistVideoListView* artistVideoListView() const { return m_artistVideoListView.data(); }

private:
    void loadView();
    void updataAccurateSearchCell();
    void updataArtistSearchCell();
    void loadTitleName(const QString& prefix, const QString& title);
    void setCardHeight(double height);
    void loadPoster(const QString& url);
    void segmentCyrlSetDefaultIndex();

    int m_cellType = Artist;
    ArtistItemPtr m_artistItem;
    VideoAlbumPtr m_videoAlbum;
    QString m_posterUrl;
    // The tab to select when the person's row is built next: the last one
    // chosen, back to the first at each new search.
    int m_tabIndex = 0;
    std::unique_ptr<QVImageLoader> m_imageLoader;
    platform::ObserverToken m_defaultIndexObserver;

    platform::ui::ImageView* m_bgImageView = nullptr;
    platform::ui::ImageView* m_videoImageView = nullptr;
    platform::ui::ImageView* m_boundsImageView = nullptr;
    platform::ui::ImageView* m_vBgImageView = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::Label* m_directorLabel = nullptr;
    platform::ui::Label* m_actorLabel = nullptr;
    platform::ui::Label* m_tipLabel = nullptr;
    platform::ui::Label* m_descripLabel = nullptr;
    QPointer<ThirdPartView> m_thirdPartView;
    QPointer<MidPageDownloadQualitySelectionView> m_segmentCtrView;
    QPointer<ArtistVideoListView> m_artistVideoListView;
};
