#pragma once
// The home page's focus carousel: one 798-point page per promoted album
// (focus item) in a paging strip that pages endlessly both ways, and, in a
// panel at the right, the current item's title, description, a play button
// and a page indicator. It advances one page every 5 seconds by itself; a
// tap on a picture performs the item's action address, opens its detail
// page or plays it.
//
// For n items the strip is n + 4 pages wide: item i lives on page i + 2;
// pages 0 and 1 and n + 2 and n + 3 take pictures moved there from the
// other end, so that paging past either end shows the items of the other
// end; once the strip rests on a wrap page its offset jumps by n pages to
// the same picture at home, which the user does not see. The kit's strip
// computes drags and page moves from where they started, so a jump waits
// until the strip rests (the wrap placement shows the same pictures
// meanwhile). The last step before a jump back shows a part of the page
// past the strip's end, and with fewer than four items one picture cannot
// stand on every page that comes into view: a page in view left without
// its picture gets a copy of it (same picture, spinner and tap). Main
// thread only.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QDateTime>
#include <QVariantMap>

#include <memory>
#include <unordered_map>
#include <vector>

class CustomPageControl;
class QVImageLoader;
class QVLabel;

namespace platform::ui {
class Button;
class Label;
} // namespace platform::ui

// The page that hosts the carousel (the home page).
class FocusScrollViewParent : public virtual platform::Guarded {
public:
    // Opens the album's detail page with animation and the enter source.
    virtual void focusScrollViewOpenDetailPage(const VideoAlbumPtr& album, const QString& enterSource) = 0;
    // Presents the player for the album (on-line play).
    virtual void focusScrollViewPresentPlayer(const VideoAlbumPtr& album, const QVariantMap& userInfo) = 0;
    // Performs an item's action address with the title.
    virtual void focusScrollViewPerformAction(const QString& actionUrl, const QString& title) = 0;
    // The selected index changed (the application keeps the last one).
    virtual void focusScrollViewSelectedIndexChanged(int index) = 0;
};

class FocusImageView;

// Receives a tap on a picture.
class FocusImageViewDelegate {
public:
    virtual ~FocusImageViewDelegate() = default;
    virtual void coverDidClick(int index) = 0;
};

// One page of the strip; its tag is the item's index + 1.
class FocusImageView : public platform::ui::ImageView {
    Q_OBJECT
public:
    explicit FocusImageView(const platform::ui::Rect& frame);
    void setFocusImgViewDelegate(FocusImageViewDelegate* delegate) { m_delegate = delegate; }
    // The spinner shown while the picture loads; null when none.
    platform::ui::ImageView* spinner() const { return m_spinner; }
    void addSpinner();
    void removeSpinner();

    void touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    FocusImageViewDelegate* m_delegate = nullptr;
    platform::ui::ImageView* m_spinner = nullptr;
};

class FocusScrollView : public platform::ui::View,
                        public platform::ui::ScrollViewDelegate,
                        public FocusImageViewDelegate {
    Q_OBJECT
public:
    static constexpr double kPageWidth = 798;
    static constexpr double kAutoScrollInterval = 5.0;
    static constexpr int kPlaceholderCount = 7;
    static constexpr const char* kImageFolder = "focusvideoimages";
    static constexpr const char* kFocusEnterSource = "1000010001";

    // Where the wrap pictures stand.
    enum class Placement { None, Home, LeftWrap, RightWrap, JumpBack, JumpForward };

    explicit FocusScrollView(const platform::ui::Rect& frame);
    ~FocusScrollView() override;

    void setParentViewController(FocusScrollViewParent* parent) { m_parent = parent; }
    void setFocusVideoArray(const VideoAlbumList& videos);
    const VideoAlbumList& focusVideoArray() const { return m_focusVideoArray; }
    void focusScrollViewWillAppear();
    void focusScrollViewWillDisappear();
    void focusScrollViewDidDisappear() {}
    void enableContentView();
    // Moves by that many pages (a signed step).
    void autoScrollFrameNumber(int step);
    void clearInvalidCachedFocusImages();
    int selectedIndex() const { return m_selectedIndex; }
    // Hides or shows the content view only: hidden leaves the background with its spinner.
    void setContentHidden(bool hidden);
    void setPlayButtonHidden(bool hidden);
    void coverDidClick(int index) override;
    void playVideo();

    void imageLoaderDidLoadImage(const QImage& image, const QString& url);

    // --- the strip's delegate ---
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView* scrollView) override;

    // --- state, for the page and its tests ---
    int itemCount() const { return m_itemCount; }
    bool isAnimating() const { return m_isAnimating; }
    bool isAutoScrolling() const { return m_autoScrollTimer.isValid(); }
    bool delaysAutoScroll() const { return m_delaysAutoScroll; }
    Placement lastPlacement() const { return m_placement; }
    const std::vector<FocusImageView*>& pictureViews() const { return m_pictures; }
    // The picture shown on a page of the strip (an item's own or a copy); null when none.
    FocusImageView* pictureOnPage(int page) const;
    platform::ui::ScrollView* scrollView() const { return m_scrollView; }
    platform::ui::View* contentView() const { return m_contentView; }
    platform::ui::ImageView* panel() const { return m_panel; }
    QVLabel* titleLabel() const { return m_titleLabel; }
    platform::ui::Label* descriptionLabel() const { return m_descriptionLabel; }
    platform::ui::Button* playButton() const { return m_playButton; }
    CustomPageControl* pageControl() const { return m_pageControl; }
    QVImageLoader* imageLoader() const { return m_loader.get(); }

private:
    class PictureSink;

    void setSelectedIndex(int index);
    void rebuildPictures(int count, bool placeholders);
    void startAutoScroll();
    void stopAutoScroll();
    void evaluateIndex(double x);
    void placeWrapPictures(double x);
    void applyPlacement(Placement placement);
    void movePicture(int item, int page);
    // Shows copies on the pages the placement leaves without a picture.
    void showCopies();
    void loadPicture(int index);
    // The picture of an address as decoded from its cache file, while that
    // file is the one it was decoded from; a null image otherwise.
    platform::ui::Image keptPicture(const QString& url) const;
    platform::ui::Image keepPicture(const QString& url, const QImage& pixels);
    void configueUIData();
    void stepEnded();
    void moveEnded();
    void logFocusPosterShow(int index) const;
    void pageControlValueChanged(CustomPageControl* control);
    bool isMoving() const;
    int wrapped(int index) const;
    VideoAlbumPtr itemAt(int index) const;
    void playerWillStartPlay();

    platform::GuardedPtr<FocusScrollViewParent> m_parent;
    VideoAlbumList m_focusVideoArray;
    int m_selectedIndex = 0;
    int m_itemCount = 0;
    double m_lastOffset = 0;
    Placement m_placement = Placement::None;
    platform::RepeatingTimer m_autoScrollTimer;
    bool m_delaysAutoScroll = false;
    bool m_isAnimating = false;
    std::unique_ptr<PictureSink> m_sink;
    std::unique_ptr<QVImageLoader> m_loader;
    platform::ui::Image m_focusDefaultImage;
    std::vector<FocusImageView*> m_pictures;
    std::vector<FocusImageView*> m_copies;
    // The list's pictures decoded once: each is delivered when the list is
    // set and shown again as the strip comes to it.
    struct KeptPicture {
        platform::ui::Image image;
        qint64 fileSize = -1;
        QDateTime modified;
    };
    std::unordered_map<QString, KeptPicture> m_keptPictures;
    platform::ui::ImageView* m_background = nullptr;
    platform::ui::ImageView* m_backgroundSpinner = nullptr;
    platform::ui::View* m_contentView = nullptr;
    platform::ui::ScrollView* m_scrollView = nullptr;
    platform::ui::ImageView* m_panel = nullptr;
    QVLabel* m_titleLabel = nullptr;
    platform::ui::Label* m_descriptionLabel = nullptr;
    platform::ui::Button* m_playButton = nullptr;
    CustomPageControl* m_pageControl = nullptr;
    platform::ObserverToken m_playerObserver;
    platform::Guard m_guard;
};
