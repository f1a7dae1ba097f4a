#pragma once
// The strip of suggested videos shown above a channel's list: the albums of
// the channel's first column, three posters to a page, a page indicator
// when there is more than one page, a loading state while the column is
// asked for and a failed state whose tap asks the page to try again. A
// tapped poster is reported to the page. ChannelSuggestionVideoView is one
// poster: its picture (from the HTTP client's download cache), its title
// and the album's tip in a corner. The list page makes the strip through
// the services root's maker and drives it with
// reloadWithSuggestionsVideos; doubles override the virtual operations.
// Main thread only.
#include "Class/Utility/ActivityZoneAction.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/Services.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <memory>
#include <vector>

class CustomPageControl;
class NimbHTTPRequest;
namespace platform::ui {
class Button;
class ImageView;
class Label;
} // namespace platform::ui

// Receives taps on the strip.
class ChannelSuggestionViewDelegate : public virtual platform::Guarded {
public:
    virtual ~ChannelSuggestionViewDelegate() = default;
    // A suggested video was tapped (enter source "1000020001").
    virtual void didClickCateVideoItem(const VideoAlbumPtr& album, const QString& enterSource) = 0;
    virtual void didClickSuggestionRetryBt() = 0;
};

class ChannelSuggestionVideoView;

// Receives a tap on a poster (the strip).
class ChannelSuggestionVideoViewDelegate : public virtual platform::Guarded {
public:
    virtual void didClickSuggestionVideoView(ChannelSuggestionVideoView* view) = 0;
};

// One suggested album, 320 x 222.
class ChannelSuggestionVideoView : public platform::ui::View {
    Q_OBJECT
public:
    explicit ChannelSuggestionVideoView(const platform::ui::Rect& frame);
    ~ChannelSuggestionVideoView() override;

    // Shows the album (nil empties the view); the same album again changes nothing.
    void setVideoAlbum(const VideoAlbumPtr& album);
    VideoAlbumPtr videoAlbum() const { return m_videoAlbum; }
    void setDelegate(ChannelSuggestionVideoViewDelegate* delegate) { m_delegate = delegate; }
    ChannelSuggestionVideoViewDelegate* delegate() const { return m_delegate.get(); }
    // Tells the delegate, when the view shows an album.
    void didClickView();
    // Asks for the picture at the address; a running request is cancelled.
    void startLoadImage(const QString& url);

    bool isLoadedPoster() const { return m_isLoadedPoster; }
    bool tracksTouch() const { return m_tracksTouch; }
    QString requestedPictureURL() const { return m_requestedURL; }
    platform::ui::ImageView* posterImageView() const { return m_posterImageView; }
    platform::ui::ImageView* posterHighlightView() const { return m_posterHighlightView; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::ImageView* tipBgView() const { return m_tipBgView; }
    platform::ui::Label* tipLabel() const { return m_tipLabel; }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void showHighlight(bool on);
    void cancelImageRequest();
    bool insidePoster(const platform::ui::TouchSet& touches) const;

    VideoAlbumPtr m_videoAlbum;
    platform::GuardedPtr<ChannelSuggestionVideoViewDelegate> m_delegate;
    bool m_isLoadedPoster = false;
    bool m_tracksTouch = false;
    QString m_requestedURL;
    std::shared_ptr<NimbHTTPRequest> m_currentRequest;
    platform::ui::ImageView* m_posterImageView = nullptr;
    platform::ui::ImageView* m_posterFrameView = nullptr;
    platform::ui::ImageView* m_posterHighlightView = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::ImageView* m_tipBgView = nullptr;
    platform::ui::Label* m_tipLabel = nullptr;
};

// The paged strip of suggested videos, 1024 x 232.
class ChannelSuggestionView : public platform::ui::View,
                              public platform::ui::ScrollViewDelegate,
                              public ChannelSuggestionVideoViewDelegate {
    Q_OBJECT
public:
    explicit ChannelSuggestionView(const platform::ui::Rect& frame);
    ~ChannelSuggestionView() override;

    // The delegate is not owned.
    virtual void setDelegate(ChannelSuggestionViewDelegate* delegate) { m_delegate = delegate; }
    // Stores the videos and the failed flag and rebuilds: no videos and not
    // failed is the loading state, no videos and failed the retry state.
    virtual void reloadWithSuggestionsVideos(const VideoAlbumList& videos, bool isLoadingFailed);
    virtual VideoAlbumList suggestionsVideos() const { return m_suggestionsVideos; }
    bool isLoadingFailed() const { return m_isLoadingFailed; }

    void didClickSuggestionVideoView(ChannelSuggestionVideoView* view) override;
    void didClickSuggestionRetryBt();
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override;

    const std::vector<ChannelSuggestionVideoView*>& suggestionsVideoViews() const { return m_suggestionsVideoViews; }
    platform::ui::ScrollView* scrollView() const { return m_scrollView; }
    CustomPageControl* pageControl() const { return m_pageControl; }
    // Whether the loading and the failed states show.
    bool showsLoadingState() const { return m_loadingInd != nullptr; }
    bool showsFailedState() const { return m_retryBt != nullptr; }
    platform::ui::Label* retryLabel() const { return m_retryLabel; }
    platform::ui::Button* retryButton() const { return m_retryBt; }

    // Makes a strip through the services root's maker; null while none is installed.
    static ChannelSuggestionView* make(const platform::ui::Rect& frame);

private:
    void reloadVideoViews();
    void showLoadingState(bool show);
    void showFailedState(bool show);
    void showLogo(bool show);
    void updatePageControl(int pages);

    VideoAlbumList m_suggestionsVideos;
    bool m_isLoadingFailed = false;
    std::vector<ChannelSuggestionVideoView*> m_suggestionsVideoViews;
    platform::GuardedPtr<ChannelSuggestionViewDelegate> m_delegate;
    platform::ui::ImageView* m_bgImageView = nullptr;
    platform::ui::ScrollView* m_scrollView = nullptr;
    CustomPageControl* m_pageControl = nullptr;
    platform::ui::ImageView* m_logoView = nullptr;
    platform::ui::ImageView* m_loadingInd = nullptr;
    platform::ui::Label* m_retryLabel = nullptr;
    platform::ui::Button* m_retryBt = nullptr;
};

// Makes the strip (a slot of the services root); the default makes none.
class ChannelSuggestionViewMaker {
public:
    virtual ~ChannelSuggestionViewMaker() = default;
    virtual ChannelSuggestionView* make(const platform::ui::Rect& frame)
    {
        Q_UNUSED(frame);
        return nullptr;
    }
};

// The maker of the real strip, installed by the application.
class ChannelSuggestionStripMaker : public ChannelSuggestionViewMaker {
public:
    ChannelSuggestionView* make(const platform::ui::Rect& frame) override { return new ChannelSuggestionView(frame); }
};
