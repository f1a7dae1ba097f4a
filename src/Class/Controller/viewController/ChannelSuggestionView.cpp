#include "Class/Controller/viewController/ChannelSuggestionView.h"

#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

namespace {
constexpr int kSuggestionsPerPage = 3;
constexpr double kSuggestionPictureSeconds = 2592000; // thirty days
const Rect kSuggestionPictureFrame(7, 4, 300, 176);
const char* const kSuggestionDefaultPicture = "Recommendation-Default-Post.png";

Image suggestionDefaultPicture()
{
    return Image::named(QString::fromLatin1(kSuggestionDefaultPicture));
}
} // namespace

// ------------------------------------------------------------ ChannelSuggestionVideoView

ChannelSuggestionVideoView::ChannelSuggestionVideoView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setExclusiveTouch(true);
    m_posterImageView = new ImageView(kSuggestionPictureFrame);
    m_posterImageView->setImage(suggestionDefaultPicture());
    m_posterImageView->setClipsToBounds(true);
    addSubview(m_posterImageView);
    m_posterFrameView = new ImageView(Rect(0, 0, 314, 190));
    m_posterFrameView->setImage(Image::named(QStringLiteral("ChannelRecommendation-Default-PostShadow.png")));
    addSubview(m_posterFrameView);
    m_posterHighlightView = new ImageView(Rect(-6, -9, 326, 204));
    m_posterHighlightView->setImage(Image::named(QStringLiteral("Recommendation-Default-Post-Highlighted.png")));
    m_posterHighlightView->setAlpha(0);
    addSubview(m_posterHighlightView);
    m_titleLabel = new Label(Rect(6, 192, 300, 19));
    m_titleLabel->setTextAlignment(TextAlignment::Left);
    m_titleLabel->setFont(fonts::systemFont(16));
    m_titleLabel->setTextColor(QColor(65, 66, 68));
    m_titleLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_titleLabel);
    m_tipBgView = new ImageView(Rect());
    m_tipBgView->setImage(ImageAdditions::stretchImage(QStringLiteral("Recommendation-Default-Bg-Episode.png"),
                                                       EdgeInsets(0, 20, 0, 1)));
    m_tipBgView->setHidden(true);
    addSubview(m_tipBgView);
    m_tipLabel = new Label(Rect());
    m_tipLabel->setTextAlignment(TextAlignment::Right);
    m_tipLabel->setFont(fonts::systemFont(15));
    m_tipLabel->setTextColor(Qt::white);
    m_tipLabel->setBackgroundColor(Qt::transparent);
    m_tipLabel->setHidden(true);
    addSubview(m_tipLabel);
}

ChannelSuggestionVideoView::~ChannelSuggestionVideoView()
{
    cancelImageRequest();
}

void ChannelSuggestionVideoView::setVideoAlbum(const VideoAlbumPtr& album)
{
    if (!album) {
        cancelImageRequest();
        m_videoAlbum = nullptr;
        m_isLoadedPoster = false;
        m_requestedURL.clear();
        m_posterImageView->setImage(suggestionDefaultPicture());
        m_titleLabel->setText(QString());
        m_tipBgView->setHidden(true);
        m_tipLabel->setHidden(true);
        return;
    }
    if (album == m_videoAlbum)
        return;
    m_videoAlbum = album;
    const auto info = album->albumInfo;
    if (!m_isLoadedPoster) {
        m_posterImageView->setImage(suggestionDefaultPicture());
        QString url;
        for (const QString& candidate : {info ? info->bigPosterImageUrl : QString(), info ? info->bigHorImageUrl : QString(),
                                         info ? info->bigVerImageUrl : QString()})
            if (!candidate.isEmpty()) {
                url = candidate;
                break;
            }
        startLoadImage(url);
    }
    m_titleLabel->setText(info ? info->displayTitle() : QString());
    const QString tip = info ? info->tip() : QString();
    if (tip.isEmpty()) {
        m_tipBgView->setHidden(true);
        m_tipLabel->setHidden(true);
        return;
    }
    const QFont font = fonts::systemFont(15);
    const double width = std::max(122.0, std::min(230.0, textSize(tip, font).width));
    const double right = kSuggestionPictureFrame.maxX() - 1;
    const double y = kSuggestionPictureFrame.maxY() - 25;
    m_tipLabel->setFrame(Rect(right - width, y, width, 25));
    m_tipLabel->setText(tip);
    m_tipBgView->setFrame(Rect(right - width - 20, y, width + 21, 25));
    m_tipBgView->setHidden(false);
    m_tipLabel->setHidden(false);
}

void ChannelSuggestionVideoView::startLoadImage(const QString& url)
{
    m_isLoadedPoster = false;
    cancelImageRequest();
    m_requestedURL = url;
    if (url.isEmpty())
        return;
    auto request = NimbHTTPRequest::requestWithURL(QUrl(url));
    request->setCachePolicy(4);
    request->setCacheStoragePolicy(1);
    request->setDownloadCache(&NimbDownloadCache::sharedCache());
    request->setSecondsToCache(kSuggestionPictureSeconds);
    QPointer<ChannelSuggestionVideoView> self(this);
    std::weak_ptr<NimbHTTPRequest> weak = request;
    const auto finish = [self, weak, url](bool succeeded) {
        const auto finished = weak.lock();
        if (!self || !finished || finished != self->m_currentRequest)
            return;
        const QByteArray data = succeeded ? finished->responseData() : QByteArray();
        self->cancelImageRequest();
        // A picture for an address the view no longer shows is dropped.
        if (url != self->m_requestedURL)
            return;
        QImage picture;
        if (succeeded && picture.loadFromData(data)) {
            self->m_posterImageView->setContentMode(picture.width() > picture.height() ? ContentMode::ScaleToFill
                                                                                        : ContentMode::ScaleAspectFit);
            self->m_posterImageView->setImage(Image(picture));
            self->m_isLoadedPoster = true;
        } else {
            self->m_isLoadedPoster = false;
        }
    };
    request->setCompletionBlock([finish] { finish(true); });
    request->setFailedBlock([finish] { finish(false); });
    m_currentRequest = request;
    request->startAsynchronous();
}

void ChannelSuggestionVideoView::cancelImageRequest()
{
    if (auto request = std::move(m_currentRequest))
        request->clearDelegatesAndCancel();
}

void ChannelSuggestionVideoView::didClickView()
{
    if (!m_videoAlbum)
        return;
    if (ChannelSuggestionVideoViewDelegate* receiver = m_delegate.get())
        receiver->didClickSuggestionVideoView(this);
}

bool ChannelSuggestionVideoView::insidePoster(const TouchSet& touches) const
{
    const Touch* touch = touches.anyObject();
    return touch && kSuggestionPictureFrame.contains(touch->locationInView(this));
}

void ChannelSuggestionVideoView::showHighlight(bool on)
{
    QPointer<ImageView> highlight = m_posterHighlightView;
    View::animate(0.2, [highlight, on] {
        if (highlight)
            highlight->setAlpha(on ? 1 : 0);
    });
}

void ChannelSuggestionVideoView::touchesBegan(const TouchSet& touches, const Event*)
{
    if (!insidePoster(touches))
        return;
    m_tracksTouch = true;
    showHighlight(true);
}

void ChannelSuggestionVideoView::touchesMoved(const TouchSet& touches, const Event*)
{
    if (m_tracksTouch && !insidePoster(touches)) {
        m_tracksTouch = false;
        showHighlight(false);
    }
}

void ChannelSuggestionVideoView::touchesEnded(const TouchSet& touches, const Event*)
{
    if (!m_tracksTouch)
        return;
    m_tracksTouch = false;
    showHighlight(false);
    if (insidePoster(touches))
        didClickView();
}

void ChannelSuggestionVideoView::touchesCancelled(const TouchSet&, const Event*)
{
    if (!m_tracksTouch)
        return;
    m_tracksTouch = false;
    showHighlight(false);
}

// ------------------------------------------------------------ ChannelSuggestionView

ChannelSuggestionView::ChannelSuggestionView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    const Rect b = bounds();
    m_bgImageView = new ImageView(Rect(0, -160, b.width(), 401));
    m_bgImageView->setImage(Image::named(QStringLiteral("ChannelRecommendation-Bg.png")));
    addSubview(m_bgImageView);
    m_scrollView = new ScrollView(b);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBackgroundColor(Qt::transparent);
    m_scrollView->setDelegate(this, this);
    addSubview(m_scrollView);
}

ChannelSuggestionView::~ChannelSuggestionView()
{
    if (m_scrollView)
        m_scrollView->setDelegate(nullptr);
    for (ChannelSuggestionVideoView* poster : m_suggestionsVideoViews)
        poster->setDelegate(nullptr);
}

ChannelSuggestionView* ChannelSuggestionView::make(const Rect& frame)
{
    return platform::service<ChannelSuggestionViewMaker>()->make(frame);
}

void ChannelSuggestionView::reloadWithSuggestionsVideos(const VideoAlbumList& videos, bool isLoadingFailed)
{
    m_suggestionsVideos = videos;
    m_isLoadingFailed = isLoadingFailed;
    reloadVideoViews();
}

void ChannelSuggestionView::reloadVideoViews()
{
    for (ChannelSuggestionVideoView* poster : m_suggestionsVideoViews) {
        poster->setDelegate(nullptr);
        poster->removeAndDelete();
    }
    m_suggestionsVideoViews.clear();
    const int count = int(m_suggestionsVideos.size());
    const double width = m_scrollView->bounds().width();
    if (count > 0) {
        showLoadingState(false);
        showFailedState(false);
        for (int i = 0; i < count; ++i) {
            const int page = i / kSuggestionsPerPage, column = i % kSuggestionsPerPage;
            auto* poster = new ChannelSuggestionVideoView(Rect(page * width + 16 + column * 340, 12, 320, 222));
            poster->setVideoAlbum(m_suggestionsVideos.at(i));
            poster->setDelegate(this);
            m_scrollView->addSubview(poster);
            m_suggestionsVideoViews.push_back(poster);
        }
    } else if (m_isLoadingFailed) {
        showLoadingState(false);
        showFailedState(true);
    } else {
        showFailedState(false);
        showLoadingState(true);
    }
    const int pages = std::max(1, (count + kSuggestionsPerPage - 1) / kSuggestionsPerPage);
    m_scrollView->setContentSize(Size(pages * width, m_scrollView->bounds().height()));
    updatePageControl(pages);
}

void ChannelSuggestionView::updatePageControl(int pages)
{
    if (pages < 2) {
        if (m_pageControl)
            m_pageControl->setHidden(true);
        return;
    }
    const Rect b = bounds();
    if (!m_pageControl) {
        m_pageControl = new CustomPageControl(Rect(0, b.height() - 14, b.width(), 10));
        m_pageControl->setUserInteractionEnabled(false);
        m_pageControl->setDotImgName(QStringLiteral("Point-Normal.png"), 0);
        m_pageControl->setDotImgName(QStringLiteral("Point-Selected.png"), 1);
        m_pageControl->setDotGap(6);
        addSubview(m_pageControl);
    }
    m_pageControl->setNumberOfPages(pages);
    m_pageControl->setSelectedIndex(0);
    m_pageControl->setCenter(Point(b.width() / 2, b.height() - 5));
    m_pageControl->setHidden(false);
}

void ChannelSuggestionView::showLogo(bool show)
{
    if (show && !m_logoView) {
        m_logoView = new ImageView(Rect(392, 70, 239, 60));
        m_logoView->setImage(Image::named(QStringLiteral("Channle-Recommend-Logo.png")));
        addSubview(m_logoView);
    } else if (!show && m_logoView && !m_loadingInd && !m_retryBt) {
        m_logoView->removeAndDelete();
        m_logoView = nullptr;
    }
}

void ChannelSuggestionView::showLoadingState(bool show)
{
    if (show) {
        showLogo(true);
        if (!m_loadingInd) {
            m_loadingInd = ImageViewAdditions::activityIndicatorView();
            m_loadingInd->setCenter(Point(bounds().width() / 2, bounds().height() / 2));
            addSubview(m_loadingInd);
            m_loadingInd->startAnimating();
        }
        return;
    }
    if (m_loadingInd) {
        m_loadingInd->stopAnimating();
        m_loadingInd->removeAndDelete();
        m_loadingInd = nullptr;
    }
    showLogo(false);
}

void ChannelSuggestionView::showFailedState(bool show)
{
    if (show) {
        showLogo(true);
        if (!m_retryBt) {
            m_retryLabel = new Label(Rect(0, 149, 1024, 25));
            m_retryLabel->setTextAlignment(TextAlignment::Center);
            m_retryLabel->setFont(fonts::systemFont(20));
            m_retryLabel->setTextColor(QColor(165, 165, 165));
            m_retryLabel->setShadowColor(QColor(223, 225, 228));
            m_retryLabel->setBackgroundColor(Qt::transparent);
            m_retryLabel->setText(QStringLiteral("点击屏幕,重新加载"));
            addSubview(m_retryLabel);
            m_retryBt = new Button(bounds(), ButtonType::Custom);
            m_retryBt->setBackgroundColor(Qt::transparent);
            m_retryBt->addTarget(this, &ChannelSuggestionView::didClickSuggestionRetryBt, ControlEventTouchUpInside);
            addSubview(m_retryBt);
        }
        return;
    }
    if (m_retryBt) {
        m_retryLabel->removeAndDelete();
        m_retryBt->removeAndDelete();
        m_retryLabel = nullptr;
        m_retryBt = nullptr;
    }
    showLogo(false);
}

void ChannelSuggestionView::didClickSuggestionVideoView(ChannelSuggestionVideoView* view)
{
    if (!view)
        return;
    if (ChannelSuggestionViewDelegate* receiver = m_delegate.get())
        receiver->didClickCateVideoItem(view->videoAlbum(), QStringLiteral("1000020001"));
}

void ChannelSuggestionView::didClickSuggestionRetryBt()
{
    if (ChannelSuggestionViewDelegate* receiver = m_delegate.get())
        receiver->didClickSuggestionRetryBt();
}

void ChannelSuggestionView::scrollViewDidScroll(ScrollView* scrollView)
{
    if (!m_pageControl)
        return;
    const double width = std::trunc(scrollView->bounds().width());
    if (width <= 0)
        return;
    const int page = int(std::floor((scrollView->contentOffset().x - width / 2) / width)) + 1;
    if (page >= 0 && page != m_pageControl->selectedIndex())
        m_pageControl->setSelectedIndex(page);
}

void ChannelSuggestionView::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    const int width = int(scrollView->bounds().width());
    if (!m_pageControl || m_suggestionsVideos.size() < 5 || width <= 0)
        return;
    const int page = int(scrollView->contentOffset().x) / width;
    if (page >= 0)
        m_pageControl->setSelectedIndex(page);
}
