#pragma once
// What the video tiles of the episode lists share: the video shown, its
// poster (the default picture until the video's picture has loaded; a wide
// picture fills the poster, a tall one is fitted inside), and a highlight
// that follows the finger: a touch that begins on the poster shows it,
// leaving the poster hides it, and lifting the finger on the poster counts
// as a tap. Main thread only.
#include "Class/MidPage/VideoListViews/MidPagePosterLoader.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
}

class MidPagePosterTileView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kHighlightSeconds = 0.2;

    MidPagePosterTileView(int listType, const VideoItemPtr& item);
    ~MidPagePosterTileView() override;

    int listType() const { return m_listType; }
    VideoItemPtr detailItem() const { return m_detailItem; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    bool isLoadedPoster() const { return m_isLoadedPoster; }
    bool tracksTouch() const { return m_tracksTouch; }
    platform::ui::Label* nameLabel() const { return m_nameLabel; }
    platform::ui::ImageView* posterImageView() const { return m_posterImageView; }
    platform::ui::ImageView* highlightImageView() const { return m_highlightImageView; }
    const MidPagePosterLoader& posterLoader() const { return m_loader; }

    // Loads the picture at the address into the poster.
    void startLoadImage(const QString& url);
    // Fades the highlight in or out.
    void highLightShow(bool show);
    // The first address the video has among its pictures.
    static QString posterAddressOf(const VideoItemPtr& item);

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

protected:
    // A tap on the poster.
    virtual void didClickView() = 0;
    // Stores the video; a different video counts its poster as not loaded.
    void takeItem(const VideoItemPtr& item);
    // Makes the poster (with its default picture) at the frame, once, and
    // loads the video's picture unless it has loaded.
    void layoutPoster(const platform::ui::Rect& frame);
    // Makes the highlight once and puts it above the poster.
    void layoutHighlight(const platform::ui::Rect& frame);
    bool touchIsOnPoster(const platform::ui::TouchSet& touches) const;

    platform::ui::Label* m_nameLabel = nullptr;

private:
    int m_listType = 0;
    VideoItemPtr m_detailItem;
    int m_currentIndex = 0;
    bool m_isLoadedPoster = false;
    bool m_tracksTouch = false;
    platform::ui::ImageView* m_posterImageView = nullptr;
    platform::ui::ImageView* m_highlightImageView = nullptr;
    MidPagePosterLoader m_loader;
};
