/*
 * Turns a play position into a picture of the album and changes to it with a randomly drawn
 * transition. The controller makes one item per URL and starts the loads; each position then picks
 * an item by index. A ready picture goes through show() to the view, while one still loading is
 * remembered, and its finish notification leads back to show(). The view performs flips and layer
 * transitions on one image view and keeps a flag for each kind, of which show() reads only the
 * flip's.
 */
#include "Class/VideoPlayer/MusicAlbum/MAAlbumViewController.h"

#include "platform/ui/ImageView.h"

#include <QPointer>
#include <QRandomGenerator>

#include <cmath>

using namespace platform::ui;

namespace {

// One source shared by all controllers, created on first use; while it is empty, draw() uses Qt's
// global generator.
std::function<int(int)>& randomSource()
{
    static std::function<int(int)> source;
    return source;
}

// Gives a number from 0 to bound - 1, so the result can index an array of bound entries directly.
int draw(int bound)
{
    if (randomSource())
        return randomSource()(bound);
    return int(QRandomGenerator::global()->bounded(bound));
}

// The kit's transition for a layer transition type and direction.
ViewTransition layerTransition(int type, const QString& direction)
{
    // Only the left direction has its own variants; top and right both get the plain transition of
    // the type.
    const bool fromLeft = direction == QLatin1String(kMATransitionFromLeft);
    switch (type) {
    case MAAlbumAnimationFade:
        return ViewTransition::CrossDissolve;
    case MAAlbumAnimationMoveIn:
        return fromLeft ? ViewTransition::MoveInFromLeft : ViewTransition::MoveIn;
    case MAAlbumAnimationPush:
        return fromLeft ? ViewTransition::PushFromLeft : ViewTransition::Push;
    case MAAlbumAnimationReveal:
        return fromLeft ? ViewTransition::RevealFromLeft : ViewTransition::Reveal;
    default:
        return ViewTransition::None;
    }
}

} // namespace

// ------------------------------------------------------------------ view

MAAlbumView::MAAlbumView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    layoutPictureView();
}

void MAAlbumView::layoutPictureView()
{
    // The constructor calls this, so the other methods can use m_pictureView without a null check.
    if (m_pictureView)
        return;
    m_pictureView = new ImageView(frame());
    m_pictureView->setBackgroundColor(Qt::transparent);
    m_pictureView->setAutoresizingMask(AutoresizingNone);
    m_pictureView->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(m_pictureView);
}

void MAAlbumView::showPictureWithAlbumItem(const MAAlbumItemPtr& item, int animationType,
                                           const QString& animationSubType)
{
    // The player asks on every tick, so the item already on show is skipped and its transition is
    // not restarted. An item without a picture is skipped before m_currentItem changes, so a later
    // call can still show it.
    if (!item || item == m_currentItem || item->picture.isNull())
        return;
    if (!m_pictureView->image().isNull()) {
        doAnimationWithImage(item->picture, animationType, animationSubType);
    } else {
        m_pictureView->setImage(Image(item->picture));
        // The first picture has nothing to change from and is set directly, which -1 records.
        m_lastAnimationType = -1;
    }
    m_currentItem = item;
}

void MAAlbumView::doAnimationWithImage(const QImage& image, int animationType, const QString& animationSubType)
{
    // Types 0 to 2 are view transitions and 3 to 6 layer transitions; a number outside both ranges
    // changes nothing.
    if (animationType >= MAAlbumAnimationNone && animationType <= MAAlbumAnimationFlipFromRight)
        doUIViewAnimationWithImage(image, animationType);
    else if (animationType >= MAAlbumAnimationFade && animationType <= MAAlbumAnimationReveal)
        doCATransitionWithImage(image, animationType, animationSubType);
}

void MAAlbumView::doUIViewAnimationWithImage(const QImage& image, int animationType)
{
    // Stays set until the completion runs or cancelAnimation() clears it; show() reads it to end a
    // flip before starting the next change.
    m_albumTransforming = true;
    m_lastAnimationType = animationType;
    const ViewTransition transition = animationType == MAAlbumAnimationFlipFromLeft    ? ViewTransition::FlipFromLeft
                                      : animationType == MAAlbumAnimationFlipFromRight ? ViewTransition::FlipFromRight
                                                                                       : ViewTransition::None;
    // The completion can run after the view is gone, so it goes through a guarded pointer.
    QPointer<MAAlbumView> self(this);
    View::transitionWithView(
        m_pictureView, transition == ViewTransition::None ? 0 : 1.0, transition,
        [this, image] { m_pictureView->setImage(Image(image)); },
        [self](bool) {
            if (self)
                self->m_albumTransforming = false;
        });
}

void MAAlbumView::doCATransitionWithImage(const QImage& image, int animationType, const QString& subType)
{
    // A layer transition does not count as transforming, so show() leaves it running;
    // m_layerTransitionRunning tracks it instead.
    m_albumTransforming = false;
    m_lastAnimationType = animationType;
    m_layerTransitionRunning = true;
    QPointer<MAAlbumView> self(this);
    View::transitionWithView(
        m_pictureView, 1.0, layerTransition(animationType, subType),
        [this, image] { m_pictureView->setImage(Image(image)); },
        [self](bool) {
            if (self) {
                self->m_albumTransforming = false;
                self->m_layerTransitionRunning = false;
            }
        });
}

void MAAlbumView::cancelAnimation()
{
    // A new transition without movement ends the running one where it is.
    View::transitionWithView(m_pictureView, 0, ViewTransition::None, nullptr);
    m_pictureView->removeAllAnimations();
    removeAllAnimations();
    // Cleared here directly, so the caller can start a new change at once without waiting for a
    // completion.
    m_albumTransforming = false;
    m_layerTransitionRunning = false;
}

// ------------------------------------------------------------------ controller

MAAlbumViewController::MAAlbumViewController(const Rect& albumViewFrame) : m_albumViewFrame(albumViewFrame)
{
    setWantsFullScreenLayout(true);
}

MAAlbumViewController::MAAlbumViewController(const Rect& albumViewFrame, const QStringList& albumPics,
                                             bool localPlay)
    : MAAlbumViewController(albumViewFrame)
{
    picUrls = albumPics;
    isLocalPlay = localPlay;
    // Loading starts before viewDidLoad() registers the observer. A picture that finishes in
    // between is still found by the ready check in showPicture().
    loadPics();
}

MAAlbumViewController::~MAAlbumViewController() = default;

// Affects every controller; passing an empty function returns to the global generator.
void MAAlbumViewController::setRandomSource(std::function<int(int)> source)
{
    randomSource() = std::move(source);
}

void MAAlbumViewController::loadPics()
{
    QList<MAAlbumItemPtr> items;
    for (const QString& url : picUrls) {
        auto item = std::make_shared<MAAlbumItem>(url);
        item->imagePrepared = false;
        items << item;
        item->loadPictureWithPermanentDownload(isLocalPlay);
    }
    // The new list replaces the old one only once it is complete. The duration goes back to 5 s
    // here, so a different value must be set after this call.
    m_albumItemList = items;
    pictureShowDuration = 5.0;
}

void MAAlbumViewController::loadView()
{
    setView(new MAAlbumView(m_albumViewFrame));
}

void MAAlbumViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Listens to the items of all albums; the handler picks out its own by comparing pointers.
    m_pictureObserver = platform::NotificationCenter::defaultCenter().addObserver(
        MAAlbumItemLoadImageDidFinishNotification, nullptr,
        [this](const platform::Notification& note) { albumItemLoadImageDidFinish(note); });
}

MAAlbumView* MAAlbumViewController::albumView()
{
    return static_cast<MAAlbumView*>(view());
}

void MAAlbumViewController::showPictureOnTime(double seconds)
{
    if (m_albumItemList.isEmpty())
        return;
    // Negative positions count as 0. With three pictures at 5 s each, 12.7 s gives 12 / 5 = 2, the
    // third picture, and 15 s gives 3 % 3 = 0, the first again.
    const long long whole = seconds > 0 ? (long long)std::floor(seconds) : 0;
    // Fractions of the duration are dropped, and the minimum of 1 keeps the division below from
    // dividing by zero.
    const long long per = std::max<long long>(1, (long long)pictureShowDuration);
    showPicture(int((whole / per) % m_albumItemList.size()));
}

void MAAlbumViewController::showPicture(int index)
{
    if (index < 0 || index >= m_albumItemList.size())
        return;
    // Set even when the picture is not ready, because the finish notification is matched against
    // this item.
    m_currentAlbumItem = m_albumItemList.at(index);
    if (m_currentAlbumItem->isPicutreReady())
        show();
    else
        m_currentAlbumItem->loadPictureWithPermanentDownload(isLocalPlay);
}

void MAAlbumViewController::show()
{
    MAAlbumView* v = albumView();
    if (v->albumTransforming())
        v->cancelAnimation();
    // Draws anew on every call, even if the view then skips the item, so these fields may differ
    // from the transition last performed; the view's lastAnimationType() tells that one.
    configAnimationType();
    v->showPictureWithAlbumItem(m_currentAlbumItem, animationMainType, animationSubType);
}

void MAAlbumViewController::configAnimationType()
{
    // The direction is drawn before the type, an order a fixed random source has to follow. Draws
    // of 0 and 4 give "fromLeft" and type 5, a push from the left. The type runs from 1 to 6, so
    // "none" is never drawn, and the flips ignore the direction.
    static const char* const directions[] = {kMATransitionFromLeft, kMATransitionFromTop, kMATransitionFromRight};
    animationSubType = QString::fromLatin1(directions[draw(3)]);
    animationMainType = 1 + draw(6);
}

void MAAlbumViewController::albumItemLoadImageDidFinish(const platform::Notification& note)
{
    // A picture that arrives after the position has moved on to another item is not shown.
    if (m_currentAlbumItem && note.object == m_currentAlbumItem.get())
        show();
}

void MAAlbumSlideshow::registerWithPlayer()
{
    QMVideoPlayerViewController::setMusicAlbumSlideshowFactory(
        [](const Rect& frame, const QStringList& pictures, bool isLocalPlay) {
            // The caller owns the slideshow and knows it only by its interface.
            return std::unique_ptr<QMMusicAlbumSlideshow>(std::make_unique<MAAlbumSlideshow>(frame, pictures, isLocalPlay));
        });
}
