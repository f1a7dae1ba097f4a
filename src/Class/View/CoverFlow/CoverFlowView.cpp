/*
 * Shows a row of covers in perspective, with the selected one flat in the middle and the others
 * turned aside. A window of covers around the selection exists on screen; setSelectedCover moves
 * it, recycling covers that fall out. A cover without a picture gets a waiting panel and asks the
 * data source, whose answer arrives through setImage. Touches scroll the row and change the
 * selection, after which a delayed highlight adds the pulse, caption bar and info button and
 * informs the delegate. The covers are drawn through layers, so layout and hit testing work on
 * those.
 */
#include "Class/View/CoverFlow/CoverFlowView.h"

#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Responder.h"

#include <cmath>

using namespace platform::ui;

namespace {

// The picture with a mirrored copy of `fraction` of its height below it;
// the picture itself for a fraction of (almost) zero.
Image withReflection(const Image& image, double fraction)
{
    // Callers in this code pass 0 and so get the picture back unchanged.
    if (std::fabs(fraction) <= 0.001 || image.isNull())
        return image;
    return Image(ImageAdditions::addImageReflection(image.pixels(), fraction), image.scale());
}

// The black panel over a waiting cover; its layers hold the turning rings.
class WaitingPanel : public View {
public:
    explicit WaitingPanel(const Rect& frame) : View(frame), m_layers(this) {}
    Layer* layer() { return m_layers.syncedRoot(); }

private:
    LayerHost m_layers;
};

} // namespace

// --- CoverItemView ---

CoverItemView::CoverItemView(const Rect& frame) : View(frame), m_layer(Layer::create())
{
    setOpaque(true);
    setBackgroundColor(QColor());
    m_imageView = new ImageView(frame);
    m_imageView->setOpaque(true);
    m_imageView->setClipsToBounds(false);
    addSubview(m_imageView);
    // The cover is shown as the content of its layer, not as a subview of the scroll view; that is
    // how the 3D transforms reach it.
    m_layer->setContentView(this);
    m_layer->setBounds(Rect(Point(), frame.size));
}

CoverItemView::~CoverItemView()
{
    // Detached first, because the layer is a shared handle and may outlive this view.
    m_layer->setContentView(nullptr);
    m_layer->removeFromSuperlayer();
    // A waiting view taken out of the cover belongs to the cover still.
    if (View* w = m_waitingView.data(); w && !w->superview())
        delete w;
}

void CoverItemView::setNumber(int number)
{
    // The number fixes the cover's place in the row, but the layer does not move until layoutCover
    // runs.
    m_number = number;
    m_horizontalPosition = double(number) * CoverFlowView::kCoverSpacing;
}

void CoverItemView::setWaitingView(View* view)
{
    m_waitingView = view;
}

void CoverItemView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    m_imageView->setFrame(frame);
    m_layer->setBounds(Rect(Point(), frame.size));
}

void CoverItemView::setImage(const Image& image, double originalImageHeight, double reflectionFraction)
{
    m_imageView->setImage(image);
    // Half the reflection's height moves the centre down, so that the picture itself stays
    // centred: height 300 with fraction 0.2 gives 30. A fraction of 0 gives no shift.
    m_verticalPosition = originalImageHeight * reflectionFraction / 2;
    m_originalImageHeight = originalImageHeight;
    setFrame(Rect(0, 0, image.size().width, image.size().height));
}

Size CoverItemView::calculateNewSize(Size size, Size box)
{
    // Heights of zero or less would make the ratios below meaningless, so the box itself is
    // returned.
    if (size.height <= 0 || box.height <= 0)
        return box;
    // The wider shape is limited by the box width, the other by its height. In a box of 100 x 100,
    // 200 x 100 becomes 100 x 50 and 100 x 200 becomes 50 x 100.
    if (size.width / size.height > box.width / box.height)
        return Size(box.width, size.height * box.width / size.width);
    return Size(size.width * box.height / size.height, box.height);
}

// --- CoverFlowView ---

CoverFlowView::CoverFlowView(const Rect& frame) : View(frame)
{
    setUpInitialState();
}

CoverFlowView::~CoverFlowView()
{
    // Pending highlight calls go first. The maps hold plain pointers and are emptied before
    // m_allCovers, the owner, deletes the covers; the layer host goes before the scroll view it
    // was built on.
    platform::cancelPreviousPerformRequests(this);
    stopHighlightLayer();
    m_onscreenCovers.clear();
    m_offscreenCovers.clear();
    m_selectedCoverView = nullptr;
    m_layers.reset();
    m_allCovers.clear();
}

void CoverFlowView::setUpInitialState()
{
    m_scrollEnabled = true;
    setExclusiveTouch(true);
    m_ignoresEvents = false;

    m_sharedHighlightLayer = Layer::withContents(Image::named("highlight_frame.png"));

    m_scrollView = new ScrollView(frame());
    // The scroll view takes no touches itself. This view handles them and moves the content offset
    // by hand.
    m_scrollView->setUserInteractionEnabled(false);
    m_scrollView->setMultipleTouchEnabled(false);
    m_scrollView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_scrollView->setBackgroundColor(QColor());
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    addSubview(m_scrollView);
    m_layers = std::make_unique<LayerHost>(m_scrollView);
    setMultipleTouchEnabled(false);
    setUserInteractionEnabled(true);
    setAutoresizesSubviews(true);

    m_upperVisibleCover = m_lowerVisibleCover = -1;
    m_selectedCoverView = nullptr;

    // Covers on either side turn about the vertical axis in opposite directions, and both are made
    // narrower and taller.
    m_leftTransform = Transform3D().rotated(kSideAngle, 0, 1, 0).scaled(0.7, 1.15, 1);
    m_rightTransform = Transform3D().rotated(kSideAngle, 0, -1, 0).scaled(0.7, 1.15, 1);
    Transform3D perspective;
    // This matrix entry makes size depend on depth. Set as the root's sublayer transform, it
    // applies to the covers with one common vanishing point.
    perspective.set(3, 4, kPerspective);
    m_layers->rootLayer()->setSublayerTransform(perspective);

    // Comes last: setBounds computes the half sizes used by the layout and scrolls m_scrollView,
    // which has to exist by then.
    setBounds(frame());
}

void CoverFlowView::setDataSource(CoverFlowDataSource* dataSource, const platform::Guard& owner)
{
    // The plain pointer is read through dataSource(), which gives null once the owner is gone. The
    // owner passed in must therefore live no longer than the data source object.
    m_dataSource = dataSource;
    m_dataSourceGuard = owner.ref();
}

void CoverFlowView::setViewDelegate(CoverFlowDelegate* delegate, const platform::Guard& owner)
{
    m_viewDelegate = delegate;
    m_viewDelegateGuard = owner.ref();
}

CoverFlowDataSource* CoverFlowView::dataSource() const
{
    return m_dataSourceGuard.alive() ? m_dataSource : nullptr;
}

CoverFlowDelegate* CoverFlowView::viewDelegate() const
{
    return m_viewDelegateGuard.alive() ? m_viewDelegate : nullptr;
}

void CoverFlowView::setBounds(const Rect& bounds)
{
    View::setBounds(bounds);
    m_halfScreenWidth = bounds.size.width / 2;
    m_halfScreenHeight = bounds.size.height / 2;
    // The half sizes enter every cover's position, so the whole window is laid out again.
    if (m_selectedCoverView) {
        const int s = selectedIndex();
        layoutCovers(s, std::max(0, s - kWindowRadius), std::min(m_numberOfImages - 1, s + kWindowRadius));
    }
    centerOnSelectedCover(false);
}

void CoverFlowView::setDefaultImage(const Image& image)
{
    m_defaultImage = withReflection(image, 0);
    m_defaultImageHeight = image.size().height;
}

void CoverFlowView::setNumberOfImages(int count)
{
    // Fetched before covers are made, because updateCoverImage puts the default image on those
    // that have no picture yet.
    if (CoverFlowDataSource* ds = dataSource())
        setDefaultImage(ds->defaultImage());
    m_numberOfImages = count;
    // The additional view width lets the last cover reach the middle: its offset (count - 1) *
    // spacing stays below the largest possible offset, count * spacing.
    m_scrollView->setContentSize(Size(count * kCoverSpacing + bounds().size.width, bounds().size.height));
    if (m_selectedCoverView) {
        const int s = selectedIndex();
        layoutCovers(s, std::max(0, s - kWindowRadius), std::min(count - 1, s + kWindowRadius));
    } else {
        // Builds the first window. selectANewCover then finds 0 selected already and just centres
        // it and schedules the highlight. With a count of 0 nothing is selected, and the highlight
        // does nothing either.
        setSelectedCover(0);
        selectANewCover(0, false);
    }
    centerOnSelectedCover(false);
}

CoverItemView* CoverFlowView::dequeueReusableCover()
{
    if (m_offscreenCovers.empty())
        return nullptr;
    CoverItemView* cover = *m_offscreenCovers.begin();
    m_offscreenCovers.erase(m_offscreenCovers.begin());
    return cover;
}

CoverItemView* CoverFlowView::coverForIndex(int index)
{
    CoverItemView* cover = dequeueReusableCover();
    if (!cover) {
        // m_allCovers owns the covers until this view is destroyed; the on-screen map, the pool
        // and m_selectedCoverView merely point to them.
        m_allCovers.push_back(std::make_unique<CoverItemView>(Rect()));
        cover = m_allCovers.back().get();
        setClipsToBounds(false);
    }
    cover->setNumber(index);
    return cover;
}

void CoverFlowView::poolCover(CoverItemView* cover)
{
    // The caller must also take the cover's index out of m_onscreenCovers, or the same cover would
    // count as both shown and free.
    m_offscreenCovers.insert(cover);
    cover->layer()->removeFromSuperlayer();
}

void CoverFlowView::placeNewCover(int index, int selected, bool layOut)
{
    CoverItemView* cover = coverForIndex(index);
    // Entered in the map before the image update, because addWaitingViewForIndex looks the cover
    // up there and would otherwise return without asking for a picture.
    m_onscreenCovers[index] = cover;
    updateCoverImage(cover);
    m_layers->rootLayer()->addSublayer(cover->layer());
    if (layOut)
        layoutCover(cover, selected, false);
}

void CoverFlowView::setSelectedCover(int s)
{
    if (m_selectedCoverView && s == selectedIndex())
        return;
    // Without images there is no valid window, and the selection stays as it was.
    if (m_numberOfImages <= 0)
        return;
    // The window is clipped at both ends. With a radius of 2 and 10 images, selection 0 gives 0 to
    // 2 and selection 5 gives 3 to 7.
    const int newLower = std::max(0, s - kWindowRadius);
    const int newUpper = std::min(m_numberOfImages - 1, s + kWindowRadius);
    LayerPtr root = m_layers->rootLayer();

    // First selection: nothing can be recycled, and s is handed to the layout directly since no
    // cover is selected yet.
    if (!m_selectedCoverView) {
        for (int i = newLower; i <= newUpper; ++i) {
            CoverItemView* cover = coverForIndex(i);
            m_onscreenCovers[i] = cover;
            updateCoverImage(cover);
            root->addSublayer(cover->layer());
            layoutCover(cover, s, false);
        }
        m_lowerVisibleCover = newLower;
        m_upperVisibleCover = newUpper;
        m_selectedCoverView = m_onscreenCovers[s];
        orderCoverLayers();
        return;
    }

    // Read before covers are renumbered, because the selected cover may itself be recycled. With a
    // radius of 2, going from 2 to 5 turns the covers 0, 1 and 2 into 5, 6 and 7.
    const int oldSelected = selectedIndex();
    if (newLower > m_upperVisibleCover || newUpper < m_lowerVisibleCover) {
        // No overlap: pool the whole old window and build the new one.
        for (int i = m_lowerVisibleCover; i <= m_upperVisibleCover; ++i) {
            auto it = m_onscreenCovers.find(i);
            if (it == m_onscreenCovers.end())
                continue;
            poolCover(it->second);
            m_onscreenCovers.erase(it);
        }
        for (int i = newLower; i <= newUpper; ++i)
            placeNewCover(i, s, false);
        m_lowerVisibleCover = newLower;
        m_upperVisibleCover = newUpper;
        m_selectedCoverView = m_onscreenCovers[s];
        // Done in one pass for the whole new window, which is why placeNewCover was told not to
        // lay out.
        layoutCovers(s, newLower, newUpper);
        orderCoverLayers();
        return;
    }

    // Moving right, covers that drop out on the left are renumbered for the right end. With a
    // radius of 2 and window 0 to 4, selecting 3 turns cover 0 into 5; if there are just 5 images,
    // the right end stays at 4 and cover 0 goes to the pool.
    if (s > oldSelected) {
        for (int j = m_lowerVisibleCover; j < newLower; ++j) {
            auto it = m_onscreenCovers.find(j);
            if (it != m_onscreenCovers.end()) {
                CoverItemView* cover = it->second;
                if (m_upperVisibleCover < newUpper) {
                    ++m_upperVisibleCover;
                    cover->setNumber(m_upperVisibleCover);
                    updateCoverImage(cover);
                    m_onscreenCovers[m_upperVisibleCover] = cover;
                    layoutCover(cover, s, false);
                } else {
                    poolCover(cover);
                }
                m_onscreenCovers.erase(j);
            }
        }
        m_lowerVisibleCover = newLower;
        // Fills what recycling could not supply. Near the start no cover drops out: with a radius
        // of 2, going from 0 to 1 keeps 0 to 2 and adds 3.
        for (int i = m_upperVisibleCover + 1; i <= newUpper; ++i)
            placeNewCover(i, s, true);
        m_upperVisibleCover = newUpper;
    } else {
        // The mirror case: covers leaving on the right are reused at the left end, from the
        // nearest missing index outwards.
        for (int j = m_upperVisibleCover; j > newUpper; --j) {
            auto it = m_onscreenCovers.find(j);
            if (it != m_onscreenCovers.end()) {
                CoverItemView* cover = it->second;
                if (m_lowerVisibleCover > newLower) {
                    --m_lowerVisibleCover;
                    cover->setNumber(m_lowerVisibleCover);
                    updateCoverImage(cover);
                    m_onscreenCovers[m_lowerVisibleCover] = cover;
                    layoutCover(cover, s, false);
                } else {
                    poolCover(cover);
                }
                m_onscreenCovers.erase(j);
            }
        }
        m_upperVisibleCover = newUpper;
        for (int i = m_lowerVisibleCover - 1; i >= newLower; --i)
            placeNewCover(i, s, true);
        m_lowerVisibleCover = newLower;
    }
    // Covers between the old and the new selection change side or become flat, so they alone are
    // animated. The rest keep their transform and position.
    layoutCovers(s, std::min(oldSelected, s), std::max(oldSelected, s));
    m_selectedCoverView = m_onscreenCovers[s];
    orderCoverLayers();
}

void CoverFlowView::orderCoverLayers()
{
    // Covers of equal depth draw in insertion order: the side covers nearer
    // the selection come later so that they overlap the ones further out.
    const int s = selectedIndex();
    // With covers 0 to 4 and 2 selected, the insertion order is 0, 1, 4, 3, 2.
    LayerPtr root = m_layers->rootLayer();
    for (const auto& [index, cover] : m_onscreenCovers)
        if (index < s)
            root->addSublayer(cover->layer());
    for (auto it = m_onscreenCovers.rbegin(); it != m_onscreenCovers.rend(); ++it)
        if (it->first > s)
            root->addSublayer(it->second->layer());
    if (m_selectedCoverView)
        root->addSublayer(m_selectedCoverView->layer());
}

void CoverFlowView::layoutCovers(int selected, int from, int to)
{
    for (int i = from; i <= to; ++i) {
        // Indexes without a cover on screen are skipped, so callers may pass a range wider than
        // the window.
        auto it = m_onscreenCovers.find(i);
        if (it != m_onscreenCovers.end())
            layoutCover(it->second, selected, true);
    }
}

void CoverFlowView::layoutCover(CoverItemView* cover, int selectedIndex, bool animated)
{
    const int number = cover->number();
    // Positions are in scroll content coordinates. centerOnSelectedCover scrolls to number *
    // spacing, which leaves the selected cover at exactly half the view's width.
    double x = m_halfScreenWidth + cover->horizontalPosition();
    const double y = m_halfScreenHeight + cover->verticalPosition();
    const LayerPtr& layer = cover->layer();
    if (animated)
        layer->beginGeometryTransition(0.4, AnimationCurve::EaseOut);  // from what is drawn now
    if (number < selectedIndex) {
        layer->setTransform(m_leftTransform);
        // Pushes the side covers away from the middle, leaving a gap around the selected one.
        x -= kSideOffset;
        layer->setZPosition(kSideZPosition);
    } else if (number > selectedIndex) {
        layer->setTransform(m_rightTransform);
        x += kSideOffset;
        layer->setZPosition(kSideZPosition);
    } else {
        layer->setTransform(Transform3D());
        layer->setZPosition(0);
    }
    layer->setPosition(Point(x, y));
    m_scrollView->setNeedsDisplay();
}

void CoverFlowView::updateCoverImage(CoverItemView* cover)
{
    const int index = cover->number();
    if (m_coverImages.contains(index)) {
        if (m_coverImageHeights.contains(index))
            cover->setImage(m_coverImages.value(index), m_coverImageHeights.value(index), 0);
    } else {
        cover->setImage(m_defaultImage, m_defaultImageHeight, 0);
        addWaitingViewForIndex(index);
    }
}

void CoverFlowView::addWaitingViewForIndex(int index)
{
    auto it = m_onscreenCovers.find(index);
    if (it == m_onscreenCovers.end())
        return;
    CoverItemView* cover = it->second;
    if (cover->state() == CoverItemView::Waiting || cover->viewWithTag(CoverItemView::WaitingPanelTag))
        return;
    auto* panel = new WaitingPanel(Rect(1, 1, 538, 298));
    panel->setBackgroundColor(Qt::black);
    panel->setClipsToBounds(false);
    panel->setTag(CoverItemView::WaitingPanelTag);
    cover->addSubview(panel);
    // The waiting picture and the overlay layer below are made once per cover and kept by it,
    // since postHighlight takes them off and touchesMoved puts them back.
    if (!cover->waitingView()) {
        auto* frame = new ImageView(Image::named("waiting_frame.png"));
        frame->setCenter(Point(panel->bounds().size.width / 2, panel->bounds().size.height / 2));
        panel->addSubview(frame);
        cover->setWaitingView(frame);
    }
    // Set before the data source is asked: setImage accepts a picture for a cover on screen just
    // while it is waiting, so an answer from within the request would otherwise be dropped.
    cover->setState(CoverItemView::Waiting);

    const Point middle(panel->bounds().size.width / 2, panel->bounds().size.height / 2);
    LayerPtr inner = Layer::withContents(Image::named("loading_i.png"));
    LayerPtr outer = Layer::withContents(Image::named("loading_o.png"));
    inner->setPosition(middle);
    outer->setPosition(middle);
    panel->layer()->addSublayer(inner);
    panel->layer()->addSublayer(outer);
    if (!cover->coverLayer()) {
        LayerPtr overlay = Layer::withContents(Image::named("cover.png"));
        cover->layer()->addSublayer(overlay);
        cover->setCoverLayer(overlay);
    }
    auto spin = [](double to) {
        LayerAnimation a;
        a.keyPath = QStringLiteral("transform.rotation.z");
        a.fromValue = 0;
        a.toValue = to;
        a.duration = 2.0;
        a.repeatCount = LayerAnimation::forever;
        a.removedOnCompletion = false;
        return a;
    };
    // The two rings make one full turn in 2 s, in opposite directions. Start and end angle look
    // the same, so the repeat shows no jump.
    inner->addAnimation(spin(-2 * M_PI), QStringLiteral("small"));
    outer->addAnimation(spin(2 * M_PI), QStringLiteral("large"));

    if (CoverFlowDataSource* ds = dataSource())
        ds->requestImageForIndex(this, cover->number());
}

void CoverFlowView::setImage(const Image& image, int index)
{
    auto it = m_onscreenCovers.find(index);
    CoverItemView* cover = it == m_onscreenCovers.end() ? nullptr : it->second;
    // A cover that already shows a picture or is flipped keeps what it has. The default image is
    // no answer, so the cover goes on waiting.
    if ((cover && cover->state() != CoverItemView::Waiting) || image == m_defaultImage)
        return;
    const Image picture = withReflection(image, 0);
    // Stored even when the index is off screen; updateCoverImage finds it when that cover comes
    // into the window.
    m_coverImages.insert(index, picture);
    m_coverImageHeights.insert(index, picture.size().height);
    if (!cover)
        return;
    cover->setImage(picture, picture.size().height, 0);
    // The new picture may change the cover's size and vertical shift, so it is placed again,
    // without animation.
    layoutCover(cover, selectedIndex(), false);
    View* panel = cover->viewWithTag(CoverItemView::WaitingPanelTag);
    QPointer<CoverItemView> guarded(cover);
    View::beginAnimations(QString(), nullptr);
    View::setAnimationDuration(0.5);
    // Runs after the 0.5 s fade of the panel. The guarded pointer covers the case that the cover
    // was deleted in the meantime.
    View::setAnimationDidStopCallback(this, [this, guarded](const QString&, bool, void*) {
        m_ignoresEvents = false;
        CoverItemView* c = guarded.data();
        if (!c)
            return;
        if (View* p = c->viewWithTag(CoverItemView::WaitingPanelTag))
            p->removeAndDelete();
        if (View* w = c->waitingView())
            w->removeFromSuperview();
        m_scrollView->setNeedsDisplay();
    });
    if (panel)
        panel->setAlpha(0);
    View::commitAnimations();
    cover->setState(CoverItemView::ShowingPicture);
    m_scrollView->setNeedsDisplay();
}

void CoverFlowView::setTitle(const QString& title, int index)
{
    // Kept for covers that are not selected too: postHighlight reads the title from here when it
    // builds the caption bar. The label changes at once only if that bar is already up.
    m_titleDic.insert(index, title);
    if (m_selectedCoverView && index == selectedIndex())
        if (auto* label = qobject_cast<Label*>(m_selectedCoverView->viewWithTag(CoverItemView::TitleLabelTag)))
            label->setText(title);
}

void CoverFlowView::centerOnSelectedCover(bool animated)
{
    if (!m_scrollView)
        return;
    const int s = std::max(0, selectedIndex());
    m_scrollView->setContentOffset(Point(s * kCoverSpacing, 0), animated);
}

void CoverFlowView::removeCaptionBar(CoverItemView* cover)
{
    if (!cover)
        return;
    if (View* bar = cover->viewWithTag(CoverItemView::CaptionBarTag)) {
        // Off the cover at once, so that the tag lookup in highlight finds no bar and a new one
        // can be built. Deletion waits, so that a call made while the bar's own button handles a
        // tap does not destroy that button.
        bar->removeFromSuperview();
        bar->deleteLater();
    }
}

void CoverFlowView::scheduleHighlight(double delay)
{
    // Earlier pending calls are not cancelled. The first one to run puts up the caption bar, and
    // later ones see it and return.
    platform::performAfterDelay(this, delay, [self = QPointer<CoverFlowView>(this)] {
        if (self)
            self->highlight();
    });
}

void CoverFlowView::selectANewCover(int index, bool animated)
{
    // Must precede the change of selection, while m_selectedCoverView still points to the cover
    // that carries the bar.
    removeCaptionBar(m_selectedCoverView);
    setSelectedCover(index);
    centerOnSelectedCover(animated);
    scheduleHighlight(0.1);
}

void CoverFlowView::stopHighlightLayer()
{
    if (!m_highlightLayer)
        return;
    // The member is emptied before the animations are removed, so a didStop arriving from within
    // that call finds no highlight in startPulse and starts nothing.
    LayerPtr layer = std::move(m_highlightLayer);
    m_highlightLayer.reset();
    layer->removeAllAnimations();
    layer->removeFromSuperlayer();
}

void CoverFlowView::highlight()
{
    CoverItemView* cover = m_selectedCoverView;
    // The caption bar doubles as the mark that this cover is highlighted already.
    if (!cover || cover->viewWithTag(CoverItemView::CaptionBarTag))
        return;
    stopHighlightLayer();
    // One frame layer serves all covers and moves to whichever is selected.
    m_sharedHighlightLayer->removeFromSuperlayer();
    postHighlight();
}

void CoverFlowView::startPulse(double duration)
{
    if (!m_highlightLayer)
        return;
    LayerAnimation pulse;
    pulse.keyPath = QStringLiteral("opacity");
    // Each round fades from the layer's own opacity to 0.4 and back, then didStop starts the next.
    // A pulse that was removed is not finished and so ends the chain.
    pulse.fromValue = m_highlightLayer->opacity();
    pulse.toValue = 0.4;
    pulse.duration = duration;
    pulse.autoreverses = true;
    // The callback captures this, so it is tied to the view's guard.
    pulse.didStopGuard = m_guard.ref();
    pulse.didStop = [this](const LayerAnimation& a, bool finished) {
        // The highlight pulses for as long as it lives.
        if (finished && a.keyPath == QLatin1String("opacity"))
            startPulse(1.0);
    };
    m_highlightLayer->addAnimation(pulse, QString());
}

void CoverFlowView::postHighlight()
{
    CoverItemView* cover = m_selectedCoverView;
    if (!cover)
        return;
    const Rect f = cover->frame();
    // A selected cover shows neither overlay nor waiting picture. Both stay with the cover for
    // when it loses the selection.
    if (cover->coverLayer())
        cover->coverLayer()->removeFromSuperlayer();
    if (View* w = cover->waitingView())
        w->removeFromSuperview();

    m_sharedHighlightLayer->setPosition(Point(f.size.width / 2, f.size.height / 2));
    cover->layer()->addSublayer(m_sharedHighlightLayer);

    if (CoverFlowDelegate* d = viewDelegate())
        d->selectionDidChange(this, selectedIndex());
    // Going on would put the caption bar and pulse on a cover that is no longer selected.
    if (m_selectedCoverView != cover)
        return;  // the delegate changed the selection

    m_highlightLayer = Layer::withContents(Image::named("highlight.png"));
    m_highlightLayer->setPosition(cover->imageView()->center());
    cover->layer()->addSublayer(m_highlightLayer);
    startPulse(0.8);

    const Image gradient = Image::named("gradient.png");
    const double barHeight = gradient.size().height;
    auto* bar = new ImageView(gradient);
    bar->setTag(CoverItemView::CaptionBarTag);
    bar->setFrame(Rect(1, f.size.height - barHeight - 1, 538, barHeight));
    bar->setUserInteractionEnabled(true);
    cover->addSubview(bar);
    if (View* w = cover->waitingView())
        w->removeFromSuperview();
    // The bar was just added on top. While the picture is still loading, the waiting panel has to
    // cover it, and it is raised again after the label is in.
    View* panel = cover->viewWithTag(CoverItemView::WaitingPanelTag);
    if (panel)
        cover->bringSubviewToFront(panel);

    const Image info = Image::named("info.png");
    const Size infoSize = info.size();
    // Bottom right of the bar: an icon 30 wide starts at 540 - 30 - 4 = 506 and ends at 536, 2
    // short of the bar's width of 538.
    auto* button = new Button(Rect(540 - infoSize.width - 4, barHeight - infoSize.height - 1,
                                   infoSize.width, infoSize.height));
    button->setImage(info);
    button->setTag(CoverItemView::InfoButtonTag);
    button->addTarget(this, [this](Control*, const Event*) { flip(); }, ControlEventTouchUpInside);
    bar->addSubview(button);

    // The title takes the lowest 30 percent of the bar; for a bar 100 high it starts at 70 and is
    // 30 high.
    auto* label = new Label(Rect(10, 0.7 * barHeight, bar->bounds().size.width - infoSize.width, 0.3 * barHeight));
    label->setTextColor(Qt::white);
    label->setFont(fonts::systemFont(25));
    label->setBackgroundColor(QColor());
    label->setText(m_titleDic.value(selectedIndex()));
    label->setTag(CoverItemView::TitleLabelTag);
    bar->addSubview(label);
    if (panel)
        cover->bringSubviewToFront(panel);
    m_scrollView->setNeedsDisplay();
}

void CoverFlowView::resumeAllAnimations()
{
    if (!m_highlightLayer)
        return;
    // Old animations go first, so that two pulses do not run on the layer at once.
    m_highlightLayer->removeAllAnimations();
    startPulse(0.8);
}

void CoverFlowView::flip()
{
    CoverFlowDelegate* d = viewDelegate();
    if (!d || !d->answersInfoButtonDidClick() || !m_selectedCoverView)
        return;
    // Held across the delegate call, so the state goes to the cover whose button was tapped even
    // if the delegate selects another. Once flipped, the cover no longer reports coverDidClick.
    CoverItemView* cover = m_selectedCoverView;
    d->infoButtonDidClick(this, cover);
    cover->setState(CoverItemView::Flipped);
}

CoverItemView* CoverFlowView::findCoverOnscreen(const Layer* layer) const
{
    if (!layer)
        return nullptr;
    for (const auto& [index, cover] : m_onscreenCovers) {
        const Layer* own = cover->layer().get();
        // A hit may land on a layer inside the cover, such as the highlight, so parent and
        // grandparent are compared as well. Anything nested deeper is not matched.
        if (layer == own || layer->superlayer() == own
            || (layer->superlayer() && layer->superlayer()->superlayer() == own))
            return cover;
    }
    return nullptr;
}

CoverItemView* CoverFlowView::coverAtTouch(const Touch* touch) const
{
    // The layer host was built on the scroll view, so the point has to be in that view's
    // coordinates.
    const Point inScroll = touch->locationInView(m_scrollView);
    return findCoverOnscreen(m_layers->hitTest(inScroll));
}

View* CoverFlowView::hitTest(Point point, const Event* event)
{
    if (m_ignoresEvents)
        return nullptr;
    m_layers->syncedRoot();
    CoverItemView* cover = m_selectedCoverView;
    if (cover && (cover->state() == CoverItemView::Flipped || cover->state() == CoverItemView::ShowingPicture)) {
        // The cover's own controls are reached through its layer's plane.
        const QTransform toView = cover->layer()->projectiveToAncestor(nullptr)
                                  * QTransform::fromTranslate(-m_scrollView->contentOffset().x,
                                                              -m_scrollView->contentOffset().y)
                                  * QTransform::fromTranslate(m_scrollView->frame().origin.x,
                                                              m_scrollView->frame().origin.y);
        bool invertible = false;
        const QTransform toCover = toView.inverted(&invertible);
        // A plane seen exactly edge-on has no inverse; the ordinary hit test then decides.
        if (invertible) {
            const Point local(toCover.map(point.toQt()));
            const std::vector<int> tags = cover->state() == CoverItemView::Flipped
                                              ? std::vector<int>{3333, 4444, 5555}
                                              : std::vector<int>{CoverItemView::InfoButtonTag};
            for (int tag : tags)
                if (View* target = cover->viewWithTag(tag)) {
                    const Point p = target->convertPointFromView(local, cover);
                    if (target->bounds().contains(p))
                        return target;
                }
        }
    }
    return View::hitTest(point, event);
}

void CoverFlowView::touchesBegan(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    // With scrolling off, a touch does no more than note whether it began outside the selected
    // cover; touchesEnded then posts the notification.
    if (!m_scrollEnabled) {
        if (m_selectedCoverView) {
            const Point p = touch->locationInView(m_scrollView);
            const Layer* hit = m_layers->hitTest(p);
            m_needsDismiss = findCoverOnscreen(hit) != m_selectedCoverView;
        }
        return;
    }
    m_needsDismiss = false;
    m_isDraggingACover = coverAtTouch(touch) != nullptr;
    const Point location = touch->locationInView(this);
    // Finger travel is divided by kDragRatio. If the ratio were 2, a touch at 100 with offset 300
    // would store 350, and moving to 80 would give 350 - 40 = 310, so the row starts without a
    // jump.
    m_startPosition = location.x / kDragRatio + m_scrollView->contentOffset().x;
    m_isSingleTap = touches.count() == 1;
}

void CoverFlowView::touchesMoved(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    if (!m_scrollEnabled)
        return;
    m_isSingleTap = false;
    Touch* touch = touches.anyObject();
    if (!m_isDraggingACover || !touch)
        return;
    const double offset = m_startPosition - touch->locationInView(this).x / kDragRatio;
    m_scrollView->setContentOffset(Point(offset, 0), false);
    const double quotient = offset / kCoverSpacing;
    int candidate = int(quotient);  // toward zero
    // Truncation would turn -0.5 into 0; -1 marks a drag to before the first cover.
    if (quotient > -1 && quotient < 0)
        candidate = -1;
    const int s = selectedIndex();
    // Going back lags and takes one cover at a time. With 3 selected, an offset of 2.4 spacings
    // gives 2 and keeps 3, while 1.9 gives 1 and selects 2. Going forward, 3.9 keeps 3 and 4.0
    // selects 4.
    if (candidate < s)
        candidate = s - candidate == 1 ? s : s - 1;
    if (candidate == s)
        return;
    // Remembered before the selection moves, since this is the cover to be tidied below.
    CoverItemView* previous = m_selectedCoverView;
    if (candidate < 0) {
        setSelectedCover(0);
        return;
    }
    if (candidate >= m_numberOfImages) {
        setSelectedCover(m_numberOfImages - 1);
        return;
    }
    setSelectedCover(candidate);
    // Tidy the cover that lost the selection.
    if (previous) {
        removeCaptionBar(previous);
        // Gives back what postHighlight took off when this cover was selected.
        if (previous->state() == CoverItemView::Waiting && previous->waitingView()
            && !previous->waitingView()->superview())
            previous->addSubview(previous->waitingView());
        if (previous->coverLayer())
            previous->layer()->addSublayer(previous->coverLayer());
    }
    stopHighlightLayer();
    scheduleHighlight(0);
}

void CoverFlowView::touchesEnded(const TouchSet& touches, const Event* event)
{
    Q_UNUSED(event);
    if (m_needsDismiss)
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kAutoFlipBackNotification), this);
    if (!m_scrollEnabled) {
        m_needsDismiss = false;
        return;
    }
    Touch* touch = touches.anyObject();
    // Any movement has cleared m_isSingleTap, so a drag ends without a click. A tap on the
    // selected cover is reported once its picture shows; a tap on another cover selects that one.
    if (m_isSingleTap && touch) {
        CoverItemView* cover = coverAtTouch(touch);
        if (cover && cover == m_selectedCoverView) {
            if (cover->state() == CoverItemView::ShowingPicture)
                if (CoverFlowDelegate* d = viewDelegate())
                    d->coverDidClick(this, cover);
        } else if (cover) {
            stopHighlightLayer();
            removeCaptionBar(m_selectedCoverView);
            setSelectedCover(cover->number());
            scheduleHighlight(0);
        }
    }
    // A drag can stop between two covers, so the row glides to the selected one whatever the touch
    // did.
    centerOnSelectedCover(true);
}
