#pragma once
// The detail body's list window: a vertical scroll view that stacks the
// episode list (when the album's list type has one and a maker is installed)
// over the recommended videos. Main thread only.
#include "Class/MidPage/MidPageCommonViewController.h"

#include <QPointer>

#include <memory>

namespace platform::ui {
class ScrollView;
}

class MidPageVideoListViewController;
class RecommendVideosViewController;

class VideoListRecommendWindowController : public MidPageCommonViewController {
    Q_OBJECT
public:
    VideoListRecommendWindowController();
    ~VideoListRecommendWindowController() override;

    // The body (not owned).
    void setSuperViewCtrl(platform::ui::ViewController* body) { m_superViewCtrl = body; }
    platform::ui::ViewController* superViewCtrl() const { return m_superViewCtrl.data(); }

    void loadView() override;
    void viewDidLoad() override;
    void setupUi() override;
    void adjustFrame();
    void reloadRemommendVideos();
    void reloadData() override;
    void refreshVideoList();
    // The album's information could not be had: the episode list shows its
    // network-error view instead of waiting.
    void loadingDataErr();
    // The page's player failed to load its video: the window takes the list
    // type the album has by now (a single film drops its list), and a list
    // still waiting for the player says it failed, with its retry.
    void playerVideoFailed();
    void locateCurrentPageAndCurrentIndexWithVideoAlbum(const VideoAlbumPtr& album);
    void cancelLoadingData() override;

    MidPageVideoListViewController* videoListViewCtrl() const { return m_videoListViewCtrl.get(); }
    RecommendVideosViewController* recVideosCtrl() const { return m_recVideosCtrl.get(); }
    platform::ui::ScrollView* scrollView() const { return m_scrollView.data(); }

    // The episode list's height by list type (0 for none).
    static int videoListHeight(int listType);

private:
    QPointer<platform::ui::ViewController> m_superViewCtrl;
    QPointer<platform::ui::ScrollView> m_scrollView;
    std::unique_ptr<MidPageVideoListViewController> m_videoListViewCtrl;
    std::unique_ptr<RecommendVideosViewController> m_recVideosCtrl;
};
