/*
 * Builds a paged row of posters and keeps the row, the page control and the selected index
 * together. setThemeVideoViews fits the number of posters to the themes, then gives each poster
 * its delegate and theme; the poster asks its own loader for the picture, which comes back through
 * a sink. Scrolling changes the index from the offset, while the page control changes the index
 * and then scrolls. setParentViewCtrl only stores its argument, so it must be called before
 * setThemeVideoViews for the posters to get it.
 */
#include "Class/View/OtherViews/ThemeScrollView.h"

#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/QVLabel/QVLabel.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"

#include <QPointer>

#include <cmath>

using namespace platform::ui;

namespace {
// Places the picture inside the poster and is also the area in which a lifted finger counts as a
// tap.
const Rect kThemePosterPictureFrame(9, 8, 300, 176);
constexpr double kThemePageTurnDistance = 480;
} // namespace

// The poster's picture loader reports here; the poster is not a loader
// delegate itself, so that it carries one guard only.
class ThemeVideoView::PictureSink : public QVImageLoaderDelegate {
public:
    explicit PictureSink(ThemeVideoView* owner) : m_owner(owner) {}
    void imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url) override
    {
        if (m_owner)
            m_owner->imageLoaderDidLoadImage(image, url);
    }
    bool answers(QVImageLoaderOperation op) const override { return op == QVImageLoaderOperation::DidLoadImage; }

private:
    // A QPointer, so a picture that arrives after the poster is gone is dropped.
    QPointer<ThemeVideoView> m_owner;
};

ThemeVideoView::ThemeVideoView(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(false);
    setExclusiveTouch(true);
    setBackgroundColor(Qt::transparent);

    m_videoImageView = new ImageView(kThemePosterPictureFrame);
    m_videoImageView->setImage(Image::named(QStringLiteral("Theme-Default-Post.png")));
    addSubview(m_videoImageView);

    // Covers the last 24 points of the picture, whose foot is at 8 + 176 = 184.
    m_videoTitleLabel = new QVLabel(Rect(9, 160, 300, 24));
    m_videoTitleLabel->setBackgroundColor(QColor(0, 0, 0, int(0.7 * 255)));
    m_videoTitleLabel->setFont(fonts::systemFont(18));
    m_videoTitleLabel->setAlignment(TextAlignment::Center);
    m_videoTitleLabel->setTextColor(QColor(221, 223, 222));
    m_videoTitleLabel->setTextOrigin(Point(2, 1));
    addSubview(m_videoTitleLabel);

    // Added after the picture and the title so that the frame is drawn over both; the highlight
    // later goes above it.
    m_bgImageView = new ImageView(Rect(0, 0, 318, 191));
    m_bgImageView->setImage(Image::named(QStringLiteral("Theme-Default-PostShadow.png")));
    addSubview(m_bgImageView);

    // The sink is made first because the loader's constructor takes its pointer.
    m_sink = std::make_unique<PictureSink>(this);
    m_imageLoader = std::make_unique<QVImageLoader>(QString::fromUtf8(kImageFolder), m_sink.get(), true, false);
}

ThemeVideoView::~ThemeVideoView()
{
    // The loader was handed a raw pointer to the sink, so it is destroyed while the sink still
    // exists.
    m_imageLoader.reset();
}

void ThemeVideoView::setThemeInfo(const ThemeItemPtr& theme)
{
    if (!theme) {
        m_videoTitleLabel->setText(QString());
        m_videoImageView->setImage(Image::named(QStringLiteral("Theme-Default-Post.png")));
        return;
    }
    // The same text object as before: QString shares its data, so the test
    // of "the same string" is whether both point at the same characters.
    const bool samePicture = m_themeItem && m_themeItem->imageUrl.isSharedWith(theme->imageUrl);
    // Stored only after the comparison above, which needs the old theme, and before the load
    // below, because an arriving picture is checked against this theme's address.
    m_themeItem = theme;
    m_videoTitleLabel->setText(theme->title);
    if (!samePicture) {
        // The default picture goes in first, so the former theme's picture does not stand under
        // the new title while the load runs.
        m_videoImageView->setImage(Image::named(QStringLiteral("Theme-Default-Post.png")));
        ++m_pictureRequests;
        m_imageLoader->loadImageWithURL(theme->imageUrl, m_sink.get());
    }
}

void ThemeVideoView::imageLoaderDidLoadImage(const QImage& image, const QString& url)
{
    // Drops late results: if the poster went from theme A to theme B while A's picture was
    // loading, A's address no longer matches. This compares the text itself, so an equal address
    // in another string is accepted.
    if (image.isNull() || !m_themeItem || m_themeItem->imageUrl != url)
        return;
    m_videoImageView->setImage(Image(image));
}

void ThemeVideoView::showHighlight(bool on)
{
    // Made on the first touch and fully transparent, so that the first highlight fades in like
    // later ones.
    if (!m_highLightView) {
        m_highLightView = new ImageView(Rect(3, 3, 311, 187));
        m_highLightView->setImage(Image::named(QStringLiteral("Theme-Default-Post-Highlighted.png")));
        m_highLightView->setAlpha(0);
        insertSubviewAbove(m_highLightView, m_bgImageView);
    }
    QPointer<ImageView> highlight = m_highLightView;
    View::animate(0.5, [highlight, on] {
        if (highlight)
            highlight->setAlpha(on ? 1 : 0);
    });
}

void ThemeVideoView::touchesBegan(const TouchSet&, const Event*)
{
    showHighlight(true);
}

void ThemeVideoView::touchesEnded(const TouchSet& touches, const Event*)
{
    // Comes before the checks, so the highlight fades also when the finger is lifted outside the
    // picture or no theme is set.
    showHighlight(false);
    const Touch* touch = touches.anyObject();
    // The point is taken in the poster's own coordinates: (5, 5) is on the poster but outside the
    // picture, which starts at (9, 8), and is no tap.
    if (!touch || !m_themeItem || !kThemePosterPictureFrame.contains(touch->locationInView(this)))
        return;
    if (ThemeVideoViewDelegate* receiver = m_delegate.get())
        receiver->themeVideoViewTouched(this);
}

void ThemeVideoView::touchesCancelled(const TouchSet&, const Event*)
{
    // A touch taken away, as when the scroll view turns it into a swipe, ends the highlight
    // without reporting a tap.
    showHighlight(false);
}

// ------------------------------------------------------------ ThemeScrollView

ThemeScrollView::ThemeScrollView(const Rect& frame, const QString& title) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    m_titleLeftImgView = new ImageView(Rect(25, 13, 5, 20));
    m_titleLeftImgView->setImage(Image::named(QStringLiteral("Home-TitleLine.png")));
    addSubview(m_titleLeftImgView);

    m_titleButton = new Button(Rect(36, 12, 132, 24), ButtonType::Custom);
    m_titleButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    const QFont titleFont = fonts::systemFont(20);
    m_titleButton->titleLabel()->setFont(titleFont);
    m_titleButton->setTitle(title);
    m_titleButton->setTitleColor(QColor(61, 61, 63));
    m_titleButton->setTitleShadowColor(QColor(198, 200, 203));
    m_titleButton->titleLabel()->setShadowOffset(Size(0, 1));
    m_titleButton->setBackgroundColor(Qt::transparent);
    const Image arrow = Image::named(QStringLiteral("Home-Arrow-Normal.png"));
    m_titleButton->setImage(arrow);
    m_titleButton->setImage(Image::named(QStringLiteral("Home-Arrow-Highlighted.png")), ControlStateHighlighted);
    const double titleWidth = VideoPosterView::getProperStringSize(title, titleFont).width;
    // Swaps the button's usual order of image before title. The title moves left by the arrow's
    // width and the arrow moves right past the title with a gap of 5: a 20 wide arrow and an 80
    // wide title give left insets of -20 and 85.
    m_titleButton->setTitleEdgeInsets(EdgeInsets(0, -arrow.size().width, 0, 0));
    m_titleButton->setImageEdgeInsets(EdgeInsets(4, titleWidth + 5, 0, 0));
    m_titleButton->addTarget(this, &ThemeScrollView::titleButtonClicked, ControlEventTouchUpInside);
    addSubview(m_titleButton);

    // As wide as one page and clipping, so posters of the neighbouring pages stay out of sight.
    m_contentView = new View(Rect(11, 43, 1002, 191));
    m_contentView->setClipsToBounds(true);
    m_contentView->setBackgroundColor(Qt::transparent);
    addSubview(m_contentView);

    // Paging moves by the scroll view's own width, so this width has to stay equal to a page of
    // three posters, 3 * 334 = 1002.
    m_tmScrollView = new ScrollView(Rect(0, 0, kPageWidth, 191));
    m_tmScrollView->setPagingEnabled(true);
    m_tmScrollView->setDelaysContentTouches(true);
    m_tmScrollView->setCanCancelContentTouches(true);
    m_tmScrollView->setExclusiveTouch(true);
    m_tmScrollView->setShowsHorizontalScrollIndicator(false);
    m_tmScrollView->setShowsVerticalScrollIndicator(false);
    m_tmScrollView->setBackgroundColor(Qt::transparent);
    m_tmScrollView->setDelegate(this, this);
    m_tmScrollView->setContentSize(Size(kPageWidth, 191));
    m_contentView->addSubview(m_tmScrollView);

    m_bottomImageView = new ImageView(Rect(4, 166, 1016, 98));
    m_bottomImageView->setImage(ImageAdditions::stretchImage(QStringLiteral("Theme-Bg-PostShadow.png"),
                                                             EdgeInsets(47, 54, 47, 54)));
    // Put below the content view so that the shadow lies behind the posters.
    insertSubviewBelow(m_bottomImageView, m_contentView);

    // One page of posters with the default picture stands here until themes arrive.
    for (int i = 0; i < kPostersPerPage; ++i)
        m_tmScrollView->addSubview(makePoster(i));
}

ThemeScrollView::~ThemeScrollView()
{
    // The scroll view must not call back into a strip that is being destroyed.
    if (m_tmScrollView)
        m_tmScrollView->setDelegate(nullptr);
}

ThemeVideoView* ThemeScrollView::makePoster(int index)
{
    // The spacing carries over from page to page: poster 3 is at 8 + 1002 = 1010, again 8 points
    // into its page.
    auto* poster = new ThemeVideoView(Rect(8 + 334 * index, 0, 318, 191));
    poster->setTag(index);
    m_themeViews.push_back(poster);
    return poster;
}

void ThemeScrollView::setThemeVideoViews(const QList<ThemeItemPtr>& themes)
{
    const int n = int(themes.size());
    if (n < 1)
        return;
    m_themeVideos = themes;
    // makePoster appends to m_themeViews, so the size is both the next free index and what ends
    // the loop. Posters already there are reused and can keep their pictures.
    while (int(m_themeViews.size()) < n)
        m_tmScrollView->addSubview(makePoster(int(m_themeViews.size())));
    while (int(m_themeViews.size()) > n) {
        ThemeVideoView* surplus = m_themeViews.back();
        // Taken out of the list before it is deleted, so m_themeViews holds no pointer to a
        // deleted poster.
        m_themeViews.pop_back();
        surplus->removeAndDelete();
    }
    // Rounds up: 3 themes give 1 page, 4 give (4 + 2) / 3 = 2 and 7 give 3.
    const int pages = (n + kPostersPerPage - 1) / kPostersPerPage;
    if (!m_customPageControl) {
        m_customPageControl = new CustomPageControl(Rect(0, 0, 0, 28), 3);
        m_customPageControl->addTarget(this, &ThemeScrollView::pageControlIndexChanged, ControlEventValueChanged);
        addSubview(m_customPageControl);
    }
    if (n <= kPostersPerPage) {
        m_customPageControl->setHidden(true);
    } else {
        m_customPageControl->setNumberOfPages(pages);
        m_customPageControl->setHidden(false);
        m_customPageControl->setSelectedIndex(m_selectedIndex);
    }
    m_customPageControl->setCenter(Point(bounds().width() / 2, bounds().height() - 18));
    m_tmScrollView->setContentSize(Size(pages * kPageWidth, 191));
    for (int i = 0; i < n; ++i) {
        // Set anew on every call, so posters just made and posters kept both get the current
        // parent.
        m_themeViews[size_t(i)]->setDelegate(m_parentViewCtrl.get());
        m_themeViews[size_t(i)]->setThemeInfo(themes[i]);
    }
}

void ThemeScrollView::titleButtonClicked()
{
    if (ThemeScrollViewDelegate* receiver = m_delegate.get())
        receiver->themeListBtnClicked();
}

void ThemeScrollView::scrollViewDidScroll(ScrollView* scrollView)
{
    // Measured from the start of the page counted last, not from the previous call; one call
    // changes the index by one at most.
    const double d = scrollView->contentOffset().x - m_preScrollOffsetX;
    if (d > kThemePageTurnDistance)
        ++m_selectedIndex;
    else if (d < -kThemePageTurnDistance)
        --m_selectedIndex;
    else
        return;
    // The page control does not exist until the first themes are set.
    if (m_customPageControl)
        m_customPageControl->setSelectedIndex(m_selectedIndex);
    m_preScrollOffsetX = m_selectedIndex * kPageWidth;
}

void ThemeScrollView::pageControlIndexChanged(CustomPageControl* control)
{
    // Goes one page towards the wanted index however far away it is: from page 0 a wanted 2 leads
    // to page 1.
    const int wanted = control->selectedIndex();
    if (wanted < m_selectedIndex)
        --m_selectedIndex;
    else if (wanted > m_selectedIndex)
        ++m_selectedIndex;
    m_preScrollOffsetX = m_selectedIndex * kPageWidth;
    m_tmScrollView->setContentOffset(Point(m_preScrollOffsetX, 0), true);
}
