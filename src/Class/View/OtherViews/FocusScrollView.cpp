/*
 * Runs an endlessly wrapping picture carousel with a text panel, a page control and timed steps.
 * setFocusVideoArray lays item i on page i + 2 of the strip, so two spare pages at either end can
 * show the wrapped neighbours. Finger moves and timed steps both end in placeWrapPictures, which
 * shifts the outer pictures or jumps the strip by a whole round, and in configueUIData, which
 * refills the panel. Pictures come from the kept images first and then from the loader, which
 * reports back through PictureSink. Taps and the play button are handed to the parent and logged.
 */
#include "Class/View/OtherViews/FocusScrollView.h"

#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/QVLabel/QVLabel.h"
#include "modules/ImageDownloader/QVDownloadCache.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/Utility/Classes/Additions/FactText.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
// Posted by the shared player just before it presents itself.
const char* const kFocusPlayerWillStartPlay = "the player will start palay";
const char* const kFocusPlayerSourceKey = "kUserInfoKeyPlayerSourceID";
// Offsets within this distance of the last evaluated one are ignored, so index and placement are
// not worked out again for each small scroll report.
constexpr double kFocusIndexMoveThreshold = 100;
// An item with this cid and no action URL opens in the player instead of on the detail page.
constexpr int kFocusLiveCid = 9002;

// A missing album, missing info and a missing address all come out as an empty string, so callers
// need only one test.
QString focusPictureUrl(const VideoAlbumPtr& album)
{
    return album && album->albumInfo ? album->albumInfo->bigVideoImageUrl : QString();
}

QString focusActionUrl(const VideoAlbumPtr& album)
{
    return album && album->albumInfo ? album->albumInfo->actionUrl : QString();
}
} // namespace

// ------------------------------------------------------------ FocusImageView

FocusImageView::FocusImageView(const Rect& frame) : ImageView(frame)
{
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(false);
    setExclusiveTouch(true);
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
}

// A second call while a spinner exists does nothing, so loadPicture and showCopies can ask again
// without stacking spinners.
void FocusImageView::addSpinner()
{
    if (m_spinner)
        return;
    m_spinner = ImageViewAdditions::activityIndicatorView();
    m_spinner->setCenter(Point(350, 170));
    addSubview(m_spinner);
    m_spinner->startAnimating();
}

void FocusImageView::removeSpinner()
{
    if (!m_spinner)
        return;
    m_spinner->stopAnimating();
    m_spinner->removeAndDelete();
    m_spinner = nullptr;
}

void FocusImageView::touchesEnded(const TouchSet& touches, const Event*)
{
    const Touch* touch = touches.anyObject();
    if (!touch || !bounds().contains(touch->locationInView(this)))
        return;
    // Not while the strip moves under the finger.
    if (auto* strip = qobject_cast<ScrollView*>(superview()))
        if (strip->isTracking() || strip->isDragging() || strip->isDecelerating())
            return;
    // Tags are the item index plus one, so tag 1 reports item 0, and a copy carries the tag of the
    // picture it stands for. Placeholders get no delegate and report nothing.
    if (m_delegate)
        m_delegate->coverDidClick(tag() - 1);
}

// ------------------------------------------------------------ FocusScrollView

// The loader reports here; the carousel itself carries one guard only.
class FocusScrollView::PictureSink : public QVImageLoaderDelegate {
public:
    explicit PictureSink(FocusScrollView* owner) : m_owner(owner) {}
    void imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url) override
    {
        // The owner is a QPointer, so a load that finishes after the carousel is gone is dropped
        // here.
        if (m_owner)
            m_owner->imageLoaderDidLoadImage(image, url);
    }
    bool answers(QVImageLoaderOperation op) const override
    {
        return op == QVImageLoaderOperation::DidLoadImage || op == QVImageLoaderOperation::DidLoadImageFailed;
    }

private:
    QPointer<FocusScrollView> m_owner;
};

FocusScrollView::FocusScrollView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    // Shown until the real picture arrives, and also the mark by which loadPicture tells an
    // unfilled view from a filled one.
    m_focusDefaultImage = Image::named(QStringLiteral("Default-Focus.png"));

    m_background = new ImageView(Rect(0, 0, 1008, 350));
    m_background->setImage(Image::named(QStringLiteral("HomeFoucs-Bg.png")).stretchable(16, 173));
    addSubview(m_background);
    m_backgroundSpinner = ImageViewAdditions::activityIndicatorView();
    m_backgroundSpinner->setCenter(Point(350, 173));
    m_background->addSubview(m_backgroundSpinner);
    m_backgroundSpinner->startAnimating();

    m_contentView = new View(Rect(0, 0, 1008, 330));
    m_contentView->setBackgroundColor(Qt::transparent);
    m_contentView->setCornerRadius(6);
    m_contentView->setClipsToBounds(true);
    // Touches stay off until setFocusVideoArray has put pictures or placeholders into the strip.
    m_contentView->setUserInteractionEnabled(false);
    addSubview(m_contentView);

    m_scrollView = new ScrollView(Rect(0, 0, kPageWidth, 330));
    m_scrollView->setPagingEnabled(true);
    // The strip is one page wide so that it pages picture by picture, yet it draws past its own
    // edge. The content view does the clipping, which is why pages beside the current one can be
    // in view and must not be empty.
    m_scrollView->setClipsToBounds(false);
    m_scrollView->setDelaysContentTouches(true);
    m_scrollView->setCanCancelContentTouches(true);
    m_scrollView->setExclusiveTouch(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBackgroundColor(Qt::transparent);
    m_scrollView->setDelegate(this, this);
    m_contentView->addSubview(m_scrollView);

    m_panel = new ImageView(Rect(698, 0, 310, 330));
    m_panel->setImage(Image::named(QStringLiteral("HomepageFoucs-Bg-Masking.png")));
    m_panel->setUserInteractionEnabled(true);
    m_contentView->addSubview(m_panel);

    m_titleLabel = new QVLabel(Rect(96, 72, 198, 24));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setFont(fonts::boldSystemFont(22));
    m_titleLabel->setAlignment(TextAlignment::Right);
    m_titleLabel->setAutoBreakLine(true);
    m_titleLabel->setBFocusUsed(true);
    m_panel->addSubview(m_titleLabel);

    m_descriptionLabel = new Label(Rect(75, 110, 219, 120));
    m_descriptionLabel->setBackgroundColor(Qt::transparent);
    m_descriptionLabel->setTextColor(QColor(212, 214, 216));
    m_descriptionLabel->setFont(fonts::systemFont(14));
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_panel->addSubview(m_descriptionLabel);

    m_playButton = new Button(Rect(109.25, 207.25, 105.5, 105), ButtonType::Custom);
    m_playButton->setImage(Image::named(QStringLiteral("Homepage-Focus-Play-Normal.png")));
    m_playButton->setImage(Image::named(QStringLiteral("Homepage-Focus-Play-Highlighted.png")), ControlStateHighlighted);
    m_playButton->setExclusiveTouch(true);
    m_playButton->addTarget(this, &FocusScrollView::playVideo, ControlEventTouchUpInside);
    m_panel->addSubview(m_playButton);

    auto* line = new ImageView(Rect(0, 0, 1008, 333));
    line->setImage(Image::named(QStringLiteral("HomePageFocus-Line.png")).stretchable(27, 165));
    addSubview(line);

    m_sink = std::make_unique<PictureSink>(this);
    m_loader = std::make_unique<QVImageLoader>(QString::fromUtf8(kImageFolder), m_sink.get(), true, true);

    const platform::GuardRef guard = m_guard.ref();
    m_playerObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kFocusPlayerWillStartPlay), nullptr, [this, guard](const platform::Notification&) {
            if (guard)
                playerWillStartPlay();
        });
}

FocusScrollView::~FocusScrollView()
{
    m_playerObserver.reset();
    m_autoScrollTimer.invalidate();
    if (m_scrollView)
        m_scrollView->setDelegate(nullptr);
    // Released by hand because it was given the raw address of m_sink and must not outlive it.
    m_loader.reset();
}

// Brings an index that ran off one end back in at the other: with 5 items, -1 gives 4 and 5 gives
// 0. The added n is needed because % keeps the sign of a negative index. An empty list gives 0,
// which is no valid item, so itemAt still has to be checked.
int FocusScrollView::wrapped(int index) const
{
    const int n = int(m_focusVideoArray.size());
    if (n == 0)
        return 0;
    return ((index % n) + n) % n;
}

// Gives null outside the list instead of wrapping, so callers can pass an index that may not exist
// and skip the result.
VideoAlbumPtr FocusScrollView::itemAt(int index) const
{
    return index >= 0 && index < m_focusVideoArray.size() ? m_focusVideoArray[index] : nullptr;
}

// Tells the parent on each call, also when the index has not changed, and does not check the
// range.
void FocusScrollView::setSelectedIndex(int index)
{
    m_selectedIndex = index;
    if (FocusScrollViewParent* parent = m_parent.get())
        parent->focusScrollViewSelectedIndexChanged(index);
}

// Throws away all picture views and copies and builds count new ones in the Home placement. With 5
// items the strip has 9 pages: items 0 to 4 on pages 2 to 6, and pages 0, 1, 7 and 8 spare for
// wrapping. It starts on page 2, which is item 0.
void FocusScrollView::rebuildPictures(int count, bool placeholders)
{
    for (FocusImageView* picture : m_pictures)
        picture->removeAndDelete();
    m_pictures.clear();
    for (FocusImageView* copy : m_copies)
        copy->removeAndDelete();
    m_copies.clear();
    m_itemCount = count;
    for (int i = 0; i < count; ++i) {
        auto* picture = new FocusImageView(Rect((i + 2) * kPageWidth, 0, kPageWidth, 330));
        picture->setTag(i + 1);
        picture->setImage(m_focusDefaultImage);
        picture->addSpinner();
        if (!placeholders)
            picture->setFocusImgViewDelegate(this);
        m_pictures.push_back(picture);
        m_scrollView->addSubview(picture);
    }
    m_scrollView->setContentSize(Size((count + 4) * kPageWidth, 330));
    // Set directly, not through applyPlacement, because the new views already stand on their home
    // pages.
    m_placement = Placement::Home;
    // Detached so that going back to the first item is not evaluated as a scroll by hand;
    // m_lastOffset is set below to match instead.
    m_scrollView->setDelegate(nullptr);
    m_scrollView->setContentOffset(Point(2 * kPageWidth, 0));
    m_scrollView->setDelegate(this, this);
    m_lastOffset = 2 * kPageWidth;
    showCopies();
}

void FocusScrollView::setFocusVideoArray(const VideoAlbumList& videos)
{
    if (videos.isEmpty()) {
        m_focusVideoArray.clear();
        m_keptPictures.clear();
        // m_itemCount becomes the placeholder count while the video list stays empty. The strip
        // can therefore still move and wrap, and the code that needs real items tests the list.
        rebuildPictures(kPlaceholderCount, true);
        if (m_pageControl)
            m_pageControl->setHidden(true);
        m_titleLabel->setText(QString());
        m_descriptionLabel->setText(QString());
        m_contentView->setHidden(false);
        m_contentView->setUserInteractionEnabled(true);
        m_playButton->setHidden(true);
        return;
    }
    // Stored before rebuildPictures, which ends in showCopies: that reads the list to map pages to
    // items and to decide whether copies take taps.
    m_focusVideoArray = videos;
    m_keptPictures.clear();
    const int n = int(videos.size());
    m_playButton->setUserInteractionEnabled(true);
    setSelectedIndex(0);
    rebuildPictures(n, false);
    if (!m_pageControl) {
        m_pageControl = new CustomPageControl(Rect(0, 0, 0, 28), 0);
        m_pageControl->addTarget(this, &FocusScrollView::pageControlValueChanged, ControlEventValueChanged);
        m_panel->addSubview(m_pageControl);
    }
    m_pageControl->setNumberOfPages(n);
    m_pageControl->setCenter(Point(m_panel->bounds().width() - 71, m_panel->bounds().height() - 14));
    m_pageControl->setHidden(false);
    m_playButton->setHidden(false);
    configueUIData();
    // Requests the pictures of the whole list up front. Those of the current item and its
    // neighbours are shown on arrival, and the others are picked up by loadPicture when their item
    // comes near.
    for (const VideoAlbumPtr& album : m_focusVideoArray)
        m_loader->loadImageWithURL(focusPictureUrl(album), m_sink.get());
    m_contentView->setHidden(false);
    m_contentView->setUserInteractionEnabled(true);
    m_backgroundSpinner->stopAnimating();
    // An earlier startAutoScroll found no items and left this flag, so the timer is started now.
    if (m_delaysAutoScroll)
        startAutoScroll();
}

// With no items the wish is only remembered, and setFocusVideoArray acts on it once it has a list.
void FocusScrollView::startAutoScroll()
{
    if (m_focusVideoArray.isEmpty()) {
        m_delaysAutoScroll = true;
        return;
    }
    m_delaysAutoScroll = false;
    QPointer<FocusScrollView> self(this);
    m_autoScrollTimer.start(kAutoScrollInterval, [self] {
        if (self)
            self->autoScrollFrameNumber(1);
    });
}

void FocusScrollView::stopAutoScroll()
{
    m_autoScrollTimer.invalidate();
}

void FocusScrollView::focusScrollViewWillAppear()
{
    startAutoScroll();
    if (!m_focusVideoArray.isEmpty()) {
        // The neighbours are filled too, because a swipe can go either way.
        loadPicture(m_selectedIndex);
        loadPicture(wrapped(m_selectedIndex + 1));
        loadPicture(wrapped(m_selectedIndex - 1));
    }
    // A page move of the carousel's own that the strip did not finish.
    if (m_isAnimating && !isMoving())
        stepEnded();
}

void FocusScrollView::focusScrollViewWillDisappear()
{
    stopAutoScroll();
}

void FocusScrollView::enableContentView()
{
    if (m_focusVideoArray.isEmpty())
        return;
    startAutoScroll();
    // Takes the first step at once instead of waiting for the timer interval.
    autoScrollFrameNumber(1);
    m_contentView->setUserInteractionEnabled(true);
    m_panel->setUserInteractionEnabled(true);
}

void FocusScrollView::setContentHidden(bool hidden)
{
    m_contentView->setHidden(hidden);
    // The background spinner stands in for the content while that is hidden.
    if (hidden)
        m_backgroundSpinner->startAnimating();
    else
        m_backgroundSpinner->stopAnimating();
}

void FocusScrollView::setPlayButtonHidden(bool hidden)
{
    m_playButton->setHidden(hidden);
}

bool FocusScrollView::isMoving() const
{
    return m_scrollView->isTracking() || m_scrollView->isDragging() || m_scrollView->isDecelerating();
}

// Moves the strip by step pages with an animation; the timer and the page control both come
// through here. A call during a running step is dropped, so steps do not pile up. Index, texts and
// the log follow the target item, while the strip itself may run onto a spare page and is put back
// by stepEnded.
void FocusScrollView::autoScrollFrameNumber(int step)
{
    if (m_isAnimating || step == 0 || m_focusVideoArray.isEmpty())
        return;
    // The strip settling after a hand's move stops where it is, its end
    // heard here as any (texts, timer, panel), before the strip is detached
    // below; the step goes on from the page the strip's left edge is on,
    // the item shown there.
    if (m_scrollView->isDecelerating()) {
        // Ending the settling move runs moveEnded, which reaches the parent through
        // setSelectedIndex or a jump, and the parent may delete the carousel.
        QPointer<FocusScrollView> self(this);
        m_scrollView->setContentOffset(m_scrollView->contentOffset(), false);
        if (!self)
            return;
        // Page 4.3 truncates to 4, which is item 2 once the two spare pages are taken off.
        m_selectedIndex = wrapped(int(std::trunc(m_scrollView->contentOffset().x / kPageWidth)) - 2);
    }
    if (m_pageControl)
        m_pageControl->setEnabled(false);
    setSelectedIndex(wrapped(m_selectedIndex + step));
    loadPicture(m_selectedIndex);
    // The item after the target, in the direction of travel, is fetched ahead of the next step.
    loadPicture(wrapped(step > 0 ? m_selectedIndex + 1 : m_selectedIndex - 1));
    const double x = m_scrollView->contentOffset().x;
    // Counted from the page under the strip's left edge, not from the index, since item 0 may
    // stand on page 2 or on page n + 2. From page 6 a step of 1 goes to page 7.
    const Point target(std::trunc(x / kPageWidth) * kPageWidth + step * kPageWidth, m_scrollView->contentOffset().y);
    // Detached while the move is started, so that an immediate arrival is handled once, by the
    // check at the end of this method, and not by a scroll report as well.
    m_scrollView->setDelegate(nullptr);
    // Set before the offset changes, because placeWrapPictures must not jump the strip during the
    // step.
    m_isAnimating = true;
    m_scrollView->setContentOffset(target, true);
    m_scrollView->setDelegate(this, this);
    // No taps while the pictures move; stepEnded turns them on again.
    m_contentView->setUserInteractionEnabled(false);
    logFocusPosterShow(m_selectedIndex);
    // Without animations the strip is there at once.
    if (m_scrollView->contentOffset() == target) {
        // Does what the scroll reports would have done, with m_isAnimating still set; the jump, if
        // one is due, is left to stepEnded.
        evaluateIndex(target.x);
        stepEnded();
    }
}

void FocusScrollView::stepEnded()
{
    // Cleared first, because placeWrapPictures only jumps when no step is running. With 5 items, a
    // step from page 7 to page 8 shows item 1 and then jumps back to page 3, where item 1 is at
    // home.
    m_isAnimating = false;
    // A wrap page reached by the move jumps home now that the strip rests.
    placeWrapPictures(m_scrollView->contentOffset().x);
    if (m_pageControl)
        m_pageControl->setEnabled(true);
    configueUIData();
    m_contentView->setUserInteractionEnabled(true);
}

void FocusScrollView::logFocusPosterShow(int index) const
{
    const VideoAlbumPtr album = itemAt(index);
    if (!album)
        return;
    LogCenterHomePageExtend::loggingFocusPosterShowWithAid(
        QString::number(album->aid), QString::number(album->albumInfo ? album->albumInfo->vid : album->singleVid),
        focusActionUrl(album), index);
}

void FocusScrollView::scrollViewDidScroll(ScrollView* scrollView)
{
    evaluateIndex(scrollView->contentOffset().x);
}

// Works out from the offset which item is nearest, loads it and the one ahead, and updates the
// wrap placement. With 5 items, page 7 gives 5 and wraps to item 0, and page 1 gives -1 and wraps
// to item 4.
void FocusScrollView::evaluateIndex(double x)
{
    const int n = m_itemCount;
    if (n == 0 || std::abs(x - m_lastOffset) <= kFocusIndexMoveThreshold)
        return;
    const double p = x / kPageWidth - 2;
    if (std::abs(p) <= 0.000001)
        return;
    // The conversion to int cuts towards zero, so half is added or taken away by sign to round to
    // the nearest page on both sides.
    int f = int(p > 0 ? p + 0.5 : p - 0.5);
    if (f < 0)
        f += n;
    if (f >= n)
        f -= n;
    // The neighbour lies in the direction of travel since the last evaluation: right when the
    // offset grew, left when it shrank.
    int neighbour = x - m_lastOffset > kFocusIndexMoveThreshold ? f + 1 : f - 1;
    if (neighbour < 0)
        neighbour += n;
    if (neighbour >= n)
        neighbour -= n;
    // Stored before placeWrapPictures, whose jump changes the offset and can lead back into this
    // method.
    m_lastOffset = x;
    // Placeholders have no item to select or load, but they still need the wrap placement below.
    if (!m_focusVideoArray.isEmpty()) {
        setSelectedIndex(f);
        loadPicture(f);
        loadPicture(neighbour);
    }
    placeWrapPictures(x);
}

// Keeps pictures under the visible part of the strip. Between pages 2.5 and n + 0.5 the Home
// placement is enough; nearer an end the outer two pictures move to the spare pages there. Past
// the middle of the outermost two pages, a resting strip jumps by n pages to the same picture at
// the other end.
void FocusScrollView::placeWrapPictures(double x)
{
    const int n = m_itemCount;
    if (n == 0)
        return;
    const double w = kPageWidth;
    // While the strip moves by itself or under the finger, a jump would be
    // undone by its next step: the wrap placement shows the same pictures
    // until it rests.
    const bool moving = m_isAnimating || isMoving();
    if (x > (n + 2.5) * w) {
        if (moving) {
            applyPlacement(Placement::RightWrap);
            return;
        }
        if (m_placement == Placement::JumpBack)
            return;
        // Pictures are moved before the strip, so the landing page is filled when it gets there.
        // With 5 items, page 8 becomes page 3, and both show item 1.
        applyPlacement(Placement::JumpBack);
        m_scrollView->setContentOffset(Point(x - n * w, m_scrollView->contentOffset().y));
    } else if (x < 0.5 * w) {
        if (moving) {
            applyPlacement(Placement::LeftWrap);
            return;
        }
        if (m_placement == Placement::JumpForward)
            return;
        // The mirror case: with 5 items, page 0 becomes page 5, and both show item 3.
        applyPlacement(Placement::JumpForward);
        m_scrollView->setContentOffset(Point(x + n * w, m_scrollView->contentOffset().y));
    } else if (x > 2.5 * w && x < (n + 0.5) * w) {
        applyPlacement(Placement::Home);
    } else if (x > (n + 0.5) * w) {
        applyPlacement(Placement::RightWrap);
    } else {
        applyPlacement(Placement::LeftWrap);
    }
}

// An index without a picture is ignored, which lets applyPlacement name a second or last but one
// item even when there is only one.
void FocusScrollView::movePicture(int item, int page)
{
    if (item < 0 || item >= int(m_pictures.size()))
        return;
    FocusImageView* picture = m_pictures[size_t(item)];
    Rect f = picture->frame();
    f.origin.x = page * kPageWidth;
    picture->setFrame(f);
}

// Moves only the first two and the last two pictures; those between stay on their home pages. A
// placement already in force is left alone, so repeated scroll reports cost nothing here.
void FocusScrollView::applyPlacement(Placement placement)
{
    if (placement == m_placement)
        return;
    m_placement = placement;
    const int n = m_itemCount;
    const int last = n - 1;
    const int beforeLast = n - 2;
    // The order matters when there are fewer than four items.
    switch (placement) {
    case Placement::Home:
        movePicture(0, 2);
        movePicture(1, 3);
        movePicture(last, n + 1);
        movePicture(beforeLast, n);
        break;
    case Placement::LeftWrap:
        // With 3 items, item 1 is both second and last but one: it goes to page 0 and then to page
        // 3, where it stays because the later move wins. showCopies fills page 0.
        movePicture(last, 1);
        movePicture(beforeLast, 0);
        movePicture(0, 2);
        movePicture(1, 3);
        break;
    case Placement::RightWrap:
        movePicture(0, n + 2);
        movePicture(1, n + 3);
        movePicture(last, n + 1);
        movePicture(beforeLast, n);
        break;
    case Placement::JumpBack:
        movePicture(0, 2);
        movePicture(1, 3);
        movePicture(last, 1);
        movePicture(beforeLast, 0);
        break;
    case Placement::JumpForward:
        movePicture(last, n + 1);
        movePicture(beforeLast, n);
        movePicture(0, n + 2);
        movePicture(1, n + 3);
        break;
    case Placement::None:
        break;
    }
    showCopies();
}

// Finds the visible view on a page, looking at the pictures before their copies, and returns null
// when the page is empty. Positions are compared with half a point of tolerance.
FocusImageView* FocusScrollView::pictureOnPage(int page) const
{
    const double x = page * kPageWidth;
    for (const std::vector<FocusImageView*>* views : {&m_pictures, &m_copies})
        for (FocusImageView* picture : *views)
            if (!picture->isHidden() && std::abs(picture->frame().x() - x) < 0.5)
                return picture;
    return nullptr;
}

void FocusScrollView::showCopies()
{
    const int n = int(m_pictures.size());
    size_t used = 0;
    // The last step before a jump back shows the page past the strip's end
    // too. With four items or more the placements leave no other page in
    // view empty.
    for (int page = n < 4 ? 0 : n + 4; n > 0 && page <= n + 4; ++page) {
        bool held = false;
        for (FocusImageView* picture : m_pictures)
            held = held || std::abs(picture->frame().x() - page * kPageWidth) < 0.5;
        if (held)
            continue;
        // While placeholders are shown the list is empty and wrapped gives 0, so the copies follow
        // the first placeholder.
        const FocusImageView* own = m_pictures[size_t(wrapped(page - 2))];
        // Copies are reused from one call to the next, and a new one is made only when the
        // existing ones have run out.
        if (used == m_copies.size()) {
            auto* copy = new FocusImageView(Rect(page * kPageWidth, 0, kPageWidth, 330));
            m_scrollView->addSubview(copy);
            m_copies.push_back(copy);
        }
        FocusImageView* copy = m_copies[used++];
        copy->setFrame(Rect(page * kPageWidth, 0, kPageWidth, 330));
        copy->setTag(own->tag());
        // Copies take taps like the picture they stand for, but not while placeholders are shown.
        copy->setFocusImgViewDelegate(m_focusVideoArray.isEmpty() ? nullptr : this);
        if (!(copy->image() == own->image()))
            copy->setImage(own->image());
        if (own->spinner())
            copy->addSpinner();
        else
            copy->removeSpinner();
        copy->setHidden(false);
    }
    // Left-over copies are hidden and kept for later; their spinners are removed.
    for (; used < m_copies.size(); ++used) {
        m_copies[used]->removeSpinner();
        m_copies[used]->setHidden(true);
    }
}

// Fills one item's view if it still lacks its picture: from the kept images, else from what the
// loader can give at once, else by a request whose result arrives in imageLoaderDidLoadImage. The
// default image and a spinner show until then. An index outside the list does nothing.
void FocusScrollView::loadPicture(int index)
{
    const VideoAlbumPtr album = itemAt(index);
    if (!album || index >= int(m_pictures.size()))
        return;
    FocusImageView* picture = m_pictures[size_t(index)];
    const Image shown = picture->image();
    if (!shown.isNull() && !(shown == m_focusDefaultImage))
        return;
    const QString url = focusPictureUrl(album);
    Image cached = keptPicture(url);
    // When the loader has nothing, keepPicture gets null pixels and returns a null image, which
    // leads on to the request below.
    if (cached.isNull() && !url.isEmpty())
        cached = keepPicture(url, m_loader->imageWithURL(url));
    if (!cached.isNull()) {
        picture->setImage(cached);
        picture->removeSpinner();
        showCopies();
        return;
    }
    picture->addSpinner();
    picture->setImage(m_focusDefaultImage);
    showCopies();
    m_loader->loadImageWithURL(url, m_sink.get());
}

void FocusScrollView::imageLoaderDidLoadImage(const QImage& image, const QString& url)
{
    if (image.isNull() || url.isEmpty())
        return;
    const Image picture = keepPicture(url, image);
    // The current item is tried first, then its two neighbours, and the first match takes the
    // picture. An index past an end finds no item and is skipped. A picture for an item further
    // off is not shown now; loadPicture deals with it later.
    for (int index : {m_selectedIndex, m_selectedIndex + 1, m_selectedIndex - 1}) {
        const VideoAlbumPtr album = itemAt(index);
        if (!album || focusPictureUrl(album) != url || index >= int(m_pictures.size()))
            continue;
        m_pictures[size_t(index)]->setImage(picture);
        m_pictures[size_t(index)]->removeSpinner();
        showCopies();
        return;
    }
}

// Returns a kept image only while the cached file behind it is unchanged. A missing file, another
// size or another modification time gives a null image, and the caller then asks the loader again.
Image FocusScrollView::keptPicture(const QString& url) const
{
    const auto it = m_keptPictures.find(url);
    QVDownloadCache* cache = m_loader->downloadCache();
    if (it == m_keptPictures.end() || !cache)
        return Image();
    const QFileInfo file(cache->filePathWithName(cache->fileNameWithURL(url)));
    if (!file.exists() || file.size() != it->second.fileSize || file.lastModified() != it->second.modified)
        return Image();
    return it->second.image;
}

// Turns pixels into an image and remembers it with the size and time of its cache file, which
// keptPicture compares later. The image is returned in any case with pixels, also when it could
// not be kept.
Image FocusScrollView::keepPicture(const QString& url, const QImage& pixels)
{
    if (pixels.isNull())
        return Image();
    Image image(pixels);
    QVDownloadCache* cache = m_loader->downloadCache();
    // Only pictures of the current list are kept, so a late result for an earlier list does not
    // add to the store that setFocusVideoArray has cleared.
    const bool listed = std::any_of(m_focusVideoArray.cbegin(), m_focusVideoArray.cend(),
                                    [&](const VideoAlbumPtr& album) { return focusPictureUrl(album) == url; });
    if (!cache || !listed)
        return image;
    // Read from the file as it is now; a picture whose file is gone or
    // replaced later is read again.
    const QFileInfo file(cache->filePathWithName(cache->fileNameWithURL(url)));
    if (file.exists())
        m_keptPictures[url] = KeptPicture{image, file.size(), file.lastModified()};
    return image;
}

void FocusScrollView::clearInvalidCachedFocusImages()
{
    QVDownloadCache* cache = m_loader->downloadCache();
    if (!cache)
        return;
    // Names the cache files that belong to the current items; the cache is given this list as the
    // files to keep.
    QStringList keep;
    for (const VideoAlbumPtr& album : m_focusVideoArray)
        if (const QString url = focusPictureUrl(album); !url.isEmpty())
            keep << cache->fileNameWithURL(url);
    cache->clearExtraFiles(keep);
}

// Brings title, description, page control and play button in line with m_selectedIndex, and leaves
// them alone when there is no such item. It runs after each finished move, so a play button state
// set through setPlayButtonHidden lasts only until then.
void FocusScrollView::configueUIData()
{
    const VideoAlbumPtr album = itemAt(m_selectedIndex);
    if (!album)
        return;
    const VideoAlbumInfoPtr info = album->albumInfo;
    const QString title = info ? info->displayTitle() : QString();
    // Titles of more than 9 characters get the label's other layout; the flag is set before the
    // text.
    m_titleLabel->setBReLayout(title.size() > 9);
    m_titleLabel->setText(title);
    const QString description = FactText::labelled(QString(), info ? info->albumDescription : QString());
    m_descriptionLabel->setText(description);
    Rect d = m_descriptionLabel->frame();
    // The label takes the height its text needs, up to 120: a text 48 high gives 48, one 200 high
    // gives 120.
    d.size.height =
        std::min(120.0, textSize(description, m_descriptionLabel->font(), Size(d.width(), 1000), LineBreakMode::WordWrap)
                            .height);
    m_descriptionLabel->setFrame(d);
    if (m_pageControl)
        m_pageControl->setSelectedIndex(m_selectedIndex);
    // An item with an action URL has no play button; a tap on its picture performs the action.
    m_playButton->setHidden(!focusActionUrl(album).isEmpty());
}

void FocusScrollView::scrollViewWillBeginDragging(ScrollView*)
{
    stopAutoScroll();
    // The panel holds the play button and the page control, which would act on an item that is
    // just changing; moveEnded turns them on again.
    m_panel->setUserInteractionEnabled(false);
}

void FocusScrollView::scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate)
{
    configueUIData();
    if (!willDecelerate)
        placeWrapPictures(scrollView->contentOffset().x);
}

void FocusScrollView::moveEnded()
{
    // Goes first because a jump can set the selected index again, and the texts and the log below
    // read it.
    placeWrapPictures(m_scrollView->contentOffset().x);
    configueUIData();
    startAutoScroll();
    m_panel->setUserInteractionEnabled(true);
    logFocusPosterShow(m_selectedIndex);
}

void FocusScrollView::scrollViewDidEndDecelerating(ScrollView*)
{
    moveEnded();
}

void FocusScrollView::scrollViewDidEndScrollingAnimation(ScrollView*)
{
    // An animation end that comes when no step is running is ignored, so a step is not finished
    // twice.
    if (m_isAnimating)
        stepEnded();
}

void FocusScrollView::pageControlValueChanged(CustomPageControl* control)
{
    const int wanted = control->selectedIndex();
    if (wanted < m_selectedIndex)
        autoScrollFrameNumber(-1);
    else if (wanted > m_selectedIndex)
        autoScrollFrameNumber(1);
    setSelectedIndex(wanted);
}

void FocusScrollView::coverDidClick(int index)
{
    const VideoAlbumPtr album = itemAt(index);
    if (!album)
        return;
    const VideoAlbumInfoPtr info = album->albumInfo;
    const QString aid = QString::number(album->aid);
    const QString vid = QString::number(info ? info->vid : album->singleVid);
    const QString action = focusActionUrl(album);
    // The parent may delete the carousel while it opens the page, so what the logging needs is
    // copied into locals first and self is checked before the last entry.
    QPointer<FocusScrollView> self(this);
    FocusScrollViewParent* parent = m_parent.get();
    if (!action.isEmpty()) {
        if (parent)
            parent->focusScrollViewPerformAction(action, info ? info->videoTitle : QString());
    } else if (album->cid() != kFocusLiveCid && album->hasCopyRight()) {
        // Stopped before the parent opens the page, so the strip does not go on stepping behind
        // it.
        stopAutoScroll();
        if (parent)
            parent->focusScrollViewOpenDetailPage(album, QString::fromUtf8(kFocusEnterSource));
        LogCenterHomePageExtend::loggingClickFocusVideoWithVideoTitle(info ? info->displayTitle() : QString(), aid, vid);
    } else {
        if (parent)
            parent->focusScrollViewPresentPlayer(
                album, {{QString::fromUtf8(kFocusPlayerSourceKey), QString::fromUtf8(kFocusEnterSource)}});
        LogCenterHomePageExtend::loggingClickFocusVideoWithVideoTitle(info ? info->displayTitle() : QString(), aid, vid);
    }
    if (!self)
        return;
    LogCenterHomePageExtend::loggingFocusPosterTapWithAid(aid, vid, action, index);
}

void FocusScrollView::playVideo()
{
    const VideoAlbumPtr album = itemAt(m_selectedIndex);
    if (!album)
        return;
    const VideoAlbumInfoPtr info = album->albumInfo;
    const QString action = focusActionUrl(album);
    // Copied because the parent's call may change the selection or delete the carousel, while the
    // log needs the item that was played.
    const int index = m_selectedIndex;
    QPointer<FocusScrollView> self(this);
    if (FocusScrollViewParent* parent = m_parent.get()) {
        if (!action.isEmpty())
            parent->focusScrollViewPerformAction(action, info ? info->videoTitle : QString());
        else
            parent->focusScrollViewOpenDetailPage(album, QString::fromUtf8(kFocusEnterSource));
    }
    if (!self)
        return;
    LogCenterHomePageExtend::loggingFocusPosterTapWithAid(
        QString::number(album->aid), QString::number(info ? info->vid : album->singleVid), action, index);
}

// Stops the timed steps twice, once as soon as the current call is over and once half a second
// later. The second stop catches a timer that moveEnded or focusScrollViewWillAppear started again
// in between.
void FocusScrollView::playerWillStartPlay()
{
    QPointer<FocusScrollView> self(this);
    platform::performAfterDelay(m_guard, 0, [self] {
        if (self)
            self->stopAutoScroll();
    });
    platform::performAfterDelay(m_guard, 0.5, [self] {
        if (self)
            self->stopAutoScroll();
    });
}
