#pragma once
// A horizontally browsable row of picture covers in perspective: the
// selected cover faces the viewer in the middle, the others stand turned and
// shrunk to its left and right. Covers are item views whose layers sit in a
// non-interactive scroll view's layer; at most the selection +- 6 exist, and
// covers leaving that window are reused at its other end or pooled. Pictures
// and titles come from a data source, taps and selection changes go to a
// delegate. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QHash>
#include <QPointer>

#include <map>
#include <memory>
#include <set>
#include <vector>

class CoverFlowView;

inline constexpr const char* kAutoFlipBackNotification = "autoFlipBackNotification";

// One cover: its picture, the waiting panel while the picture is on its way,
// and (when selected) the caption bar with the info button and title.
class CoverItemView : public platform::ui::View {
    Q_OBJECT
public:
    enum Tag { CaptionBarTag = 1111, InfoButtonTag = 2222, WaitingPanelTag = 6666, TitleLabelTag = 7777 };
    enum State { Waiting = 0, ShowingPicture = 1, Flipped = 2 };

    explicit CoverItemView(const platform::ui::Rect& frame = platform::ui::Rect());
    ~CoverItemView() override;

    int number() const { return m_number; }
    // Also places the cover 120 points per index along the row.
    void setNumber(int number);
    double horizontalPosition() const { return m_horizontalPosition; }
    double verticalPosition() const { return m_verticalPosition; }
    platform::ui::ImageView* imageView() const { return m_imageView; }
    double originalImageHeight() const { return m_originalImageHeight; }
    bool isFlipped() const { return m_isFlipped; }
    void setIsFlipped(bool flipped) { m_isFlipped = flipped; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    const platform::ui::LayerPtr& coverLayer() const { return m_coverLayer; }
    void setCoverLayer(platform::ui::LayerPtr layer) { m_coverLayer = std::move(layer); }
    platform::ui::View* waitingView() const { return m_waitingView.data(); }
    void setWaitingView(platform::ui::View* view);
    // The layer that draws this cover (the cover's view tree and its own sublayers).
    const platform::ui::LayerPtr& layer() const { return m_layer; }

    void setImage(const platform::ui::Image& image, double originalImageHeight, double reflectionFraction);
    // The size fitted into the box with its aspect ratio.
    static platform::ui::Size calculateNewSize(platform::ui::Size size, platform::ui::Size boundingBox);

    void setFrame(const platform::ui::Rect& frame) override;

private:
    int m_number = 0;
    double m_horizontalPosition = 0;
    double m_verticalPosition = 0;
    platform::ui::ImageView* m_imageView = nullptr;
    double m_originalImageHeight = 0;
    bool m_isFlipped = false;
    int m_state = ShowingPicture;
    platform::ui::LayerPtr m_coverLayer;
    QPointer<platform::ui::View> m_waitingView;
    platform::ui::LayerPtr m_layer;
};

class CoverFlowDataSource {
public:
    virtual ~CoverFlowDataSource() = default;
    virtual platform::ui::Image defaultImage() = 0;
    // The cover at `index` waits for its picture; answer later with setImage().
    virtual void requestImageForIndex(CoverFlowView* view, int index) = 0;
};

class CoverFlowDelegate {
public:
    virtual ~CoverFlowDelegate() = default;
    virtual void selectionDidChange(CoverFlowView* view, int index) { Q_UNUSED(view); Q_UNUSED(index); }
    virtual void coverDidClick(CoverFlowView* view, CoverItemView* cover) { Q_UNUSED(view); Q_UNUSED(cover); }
    // The info button flips the cover only for a delegate that takes the call.
    virtual bool answersInfoButtonDidClick() const { return false; }
    virtual void infoButtonDidClick(CoverFlowView* view, CoverItemView* cover) { Q_UNUSED(view); Q_UNUSED(cover); }
};

class CoverFlowView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kCoverSpacing = 120;
    static constexpr double kSideOffset = 400;
    static constexpr double kSideZPosition = -20;
    static constexpr double kSideAngle = 0.2;
    static constexpr double kPerspective = -0.01;
    static constexpr int kWindowRadius = 6;
    static constexpr double kDragRatio = 1.5;

    explicit CoverFlowView(const platform::ui::Rect& frame = platform::ui::Rect());
    ~CoverFlowView() override;

    // Non-owning; guarded by the owner's guard.
    void setDataSource(CoverFlowDataSource* dataSource, const platform::Guard& owner);
    void setViewDelegate(CoverFlowDelegate* delegate, const platform::Guard& owner);

    int numberOfImages() const { return m_numberOfImages; }
    void setNumberOfImages(int count);
    void setImage(const platform::ui::Image& image, int index);
    void setTitle(const QString& title, int index);
    platform::ui::Image defaultImage() const { return m_defaultImage; }
    void setDefaultImage(const platform::ui::Image& image);
    void setSelectedCover(int index);
    void selectANewCover(int index, bool animated);
    void centerOnSelectedCover(bool animated);
    void flip();
    void highlight();
    void postHighlight();
    void resumeAllAnimations();

    CoverItemView* selectedCoverView() const { return m_selectedCoverView; }
    int selectedIndex() const { return m_selectedCoverView ? m_selectedCoverView->number() : -1; }
    int lowerVisibleCover() const { return m_lowerVisibleCover; }
    int upperVisibleCover() const { return m_upperVisibleCover; }
    const std::map<int, CoverItemView*>& onscreenCovers() const { return m_onscreenCovers; }
    const std::set<CoverItemView*>& offscreenCovers() const { return m_offscreenCovers; }
    // Every cover object the view holds (on screen and pooled).
    int coverObjectCount() const { return int(m_allCovers.size()); }
    platform::ui::ScrollView* scrollView() const { return m_scrollView; }
    const platform::ui::LayerPtr& highlightLayer() const { return m_highlightLayer; }
    bool ignoresEvents() const { return m_ignoresEvents; }
    void setIgnoresEvents(bool on) { m_ignoresEvents = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    platform::ui::Transform3D leftTransform() const { return m_leftTransform; }
    platform::ui::Transform3D rightTransform() const { return m_rightTransform; }
    bool hasImageForIndex(int index) const { return m_coverImages.contains(index); }

    void setBounds(const platform::ui::Rect& bounds) override;
    platform::ui::View* hitTest(platform::ui::Point point, const platform::ui::Event* event = nullptr) override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void setUpInitialState();
    CoverItemView* coverForIndex(int index);
    CoverItemView* dequeueReusableCover();
    void poolCover(CoverItemView* cover);
    void placeNewCover(int index, int selected, bool layOut);
    void updateCoverImage(CoverItemView* cover);
    void addWaitingViewForIndex(int index);
    void layoutCover(CoverItemView* cover, int selectedIndex, bool animated);
    void layoutCovers(int selected, int from, int to);
    void orderCoverLayers();
    CoverItemView* findCoverOnscreen(const platform::ui::Layer* layer) const;
    CoverItemView* coverAtTouch(const platform::ui::Touch* touch) const;
    void stopHighlightLayer();
    void removeCaptionBar(CoverItemView* cover);
    void startPulse(double duration);
    void scheduleHighlight(double delay);
    CoverFlowDataSource* dataSource() const;
    CoverFlowDelegate* viewDelegate() const;

    platform::Guard m_guard;
    CoverFlowDataSource* m_dataSource = nullptr;
    platform::GuardRef m_dataSourceGuard;
    CoverFlowDelegate* m_viewDelegate = nullptr;
    platform::GuardRef m_viewDelegateGuard;
    int m_numberOfImages = 0;
    platform::ui::Image m_defaultImage;
    double m_defaultImageHeight = 0;
    CoverItemView* m_selectedCoverView = nullptr;
    QHash<int, QString> m_titleDic;
    platform::ui::LayerPtr m_sharedHighlightLayer;
    platform::ui::LayerPtr m_highlightLayer;
    bool m_ignoresEvents = false;
    bool m_scrollEnabled = true;
    std::vector<std::unique_ptr<CoverItemView>> m_allCovers;
    std::map<int, CoverItemView*> m_onscreenCovers;
    std::set<CoverItemView*> m_offscreenCovers;
    QHash<int, platform::ui::Image> m_coverImages;
    QHash<int, double> m_coverImageHeights;
    platform::ui::ScrollView* m_scrollView = nullptr;
    std::unique_ptr<platform::ui::LayerHost> m_layers;
    int m_lowerVisibleCover = -1;
    int m_upperVisibleCover = -1;
    platform::ui::Transform3D m_leftTransform;
    platform::ui::Transform3D m_rightTransform;
    double m_halfScreenWidth = 0;
    double m_halfScreenHeight = 0;
    bool m_isSingleTap = false;
    bool m_isDraggingACover = false;
    bool m_needsDismiss = false;
    double m_startPosition = 0;
};
