#pragma once
// The recommended videos under the episode list of the detail page: asks the
// album for the videos recommended for its playing video, shows up to
// sixteen posters in pages of four on a paged strip with dots under it, and
// turns a tap into a new detail body for that video. Main thread only.
#include "Class/MidPage/MidPageCommonViewController.h"
#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/VideoViews/PosterHosts.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

class VideoPosterView;

namespace platform::ui {
class ImageView;
}

class RecommendVideosViewController : public MidPageCommonViewController,
                                      public VideoAlbumObserver,
                                      public VideoPosterViewDelegate,
                                      public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr int kAskedCount = 17;
    static constexpr int kMaxShown = 16;
    static constexpr int kPerPage = 4;
    static constexpr const char* kEnterSource = "1000060002";
    static constexpr int kFirstPosterTag = 100;

    RecommendVideosViewController();
    ~RecommendVideosViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    // Clears the posters and asks for the recommendations of the album's current video.
    void reloadData() override;

    bool videoAlbumShouldClearVideoItems(VideoAlbum&) override { return true; }
    void videoAlbumLoadRecommendVideoItems(VideoAlbum& album, const VideoAlbumList& videos, int vid,
                                           bool success) override;
    void videoViewTouched(platform::ui::View* tile, const QString& enterSource) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override;

    platform::ui::ScrollView* scrollView() const { return m_scrollView.data(); }
    CustomPageControl* pageContrl() const { return m_pageContrl.data(); }
    const VideoAlbumList& recommendVideos() const { return m_recommendVideos; }
    // The poster of index 0..15.
    VideoPosterView* poster(int index) const;

private:
    void clearPosters();
    void centrePageControl();
    void stopObservingAlbum();

    QPointer<platform::ui::ScrollView> m_scrollView;
    QPointer<CustomPageControl> m_pageContrl;
    QPointer<platform::ui::ImageView> m_backgroundImageView;
    VideoAlbumList m_recommendVideos;
    VideoAlbum* m_observedAlbum = nullptr;
};
