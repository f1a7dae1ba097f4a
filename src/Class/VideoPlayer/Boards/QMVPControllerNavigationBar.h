#pragma once
// The strip across the top of the full-screen player: a back button, the
// playing video's title and one list button at its right end, "剧集" for an
// album with several episodes or "相关" for a single video with related
// albums. The list button slides the episode board or the related board in
// from the overlay's right edge and out again; the bar is the delegate of
// both boards and turns their choices into play requests.
//
// Main thread only.
#include "Class/VideoPlayer/Boards/QMPlayerBoardsHost.h"
#include "Class/VideoPlayer/Boards/QMRecommendedListViewController.h"
#include "Class/VideoPlayer/Boards/QMVPVideoListViewController.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"

#include <QPointer>

#include <memory>


enum QMVPNavigationBarTags {
    kNavigationBarBackButtonTag = 10030,
    kNavigationBarTitleLabelTag = 10031,
    kNavigationBarVideoListButtonTag = 10032,
    kNavigationBarRecommendedListButtonTag = 10033,
};

// A list button: an optional title and icon laid out side by side, and a
// shown mark that turns the icon by half a turn. It keeps one target and
// action for touch-up-inside and flips its mark after sending it.
class QMNavigationBarListButton : public platform::ui::Button {
    Q_OBJECT
public:
    explicit QMNavigationBarListButton(const platform::ui::Rect& frame);

    std::optional<QString> listTitle() const;
    void setListTitle(const QString& title);
    std::optional<platform::ui::Image> listIcon() const;
    void setListIcon(const platform::ui::Image& icon);
    // Records the one action of touch-up-inside (a later one replaces it).
    void setListAction(std::function<void(QMNavigationBarListButton*)> action);
    void markShow(bool show);
    bool beShowing() const { return m_beShowing; }
    void onTouch();

protected:
    void didMoveToSuperview() override;

private:
    void layoutListContent();
    platform::ui::ImageView* m_iconView = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    bool m_beShowing = false;
    std::function<void(QMNavigationBarListButton*)> m_action;
};

class QMVPControllerNavigationBar : public platform::ui::View, public virtual platform::Guarded {
    Q_OBJECT
public:
    explicit QMVPControllerNavigationBar(QMVideoPlayerViewController* controller);
    ~QMVPControllerNavigationBar() override;

    virtual void reloadData() {}
    void back();
    bool isNavigationBarActivating() const { return m_activating; }
    QMVideoPlayerViewController* videoPlayerVC() const { return m_videoPlayerVC.data(); }

private:
    QPointer<QMVideoPlayerViewController> m_videoPlayerVC;
    bool m_activating = false;
};

class QMVPControllerNavigationBar_iPad : public QMVPControllerNavigationBar,
                                         public QMVideoListViewControllerDelegate,
                                         public QMRecommendedListViewControllerDelegate {
    Q_OBJECT
public:
    // The host is the tablet player screen (not owned).
    QMVPControllerNavigationBar_iPad(QMVideoPlayerViewController* controller, QMPlayerBoardsHost* host);
    ~QMVPControllerNavigationBar_iPad() override;

    void reloadData() override;
    void layoutWidgets();
    void shouldShowVideoCorrelativeListButton();
    void showVideoListViewController(bool show);
    void showSeriesVideosListViewController(bool show);
    void showRecommendedVideosListViewController(bool show);
    void resetRecommendedVideoListView();
    // Stores the list preference, drops the boards and leaves the overlay.
    void removeFromSuperviewStoringState();

    bool beVideoListShowing() const { return m_beVideoListShowing; }
    void setBeVideoListShowing(bool showing) { m_beVideoListShowing = showing; }
    QMVPVideoListViewController* videoListViewController() const { return m_videoList.get(); }
    QMRecommendedListViewController* recommendedListViewController() const { return m_recommendedList.get(); }

    void onShowVideoSeries();
    void onShowRecommendedVideosListViewController();

    // Episode board.
    void videoListDelegateDidSelectedVideo(QMVPVideoListViewController* board, const VideoItemPtr& video) override;
    bool answersRequestDataFailed() const override { return false; }
    std::optional<double> videoListViewControllerHeightForHeaderView(QMVPVideoListViewController*) override;
    std::optional<double> videoListViewControllerHeightForFooterView(QMVPVideoListViewController*) override;
    // Related board.
    void recommendedListViewControllerDelegate(QMRecommendedListViewController* board,
                                               const VideoAlbumPtr& album) override;
    std::optional<double> recommendedListViewControllerDelegateHeightForHeaderView(
        QMRecommendedListViewController*) override;
    std::optional<double> recommendedListViewControllerDelegateHeightForFooterView(
        QMRecommendedListViewController*) override;
    void recommendedListViewControllerDelegateRequestRecommendedVideosDataFailed(
        QMRecommendedListViewController*) override;

private:
    void layoutBackgroundImage();
    void layoutBackButton();
    void layoutTitleLabel();
    void layoutListButton(int tag, const QString& title);
    QMNavigationBarListButton* listButton(int tag) const;
    platform::ui::View* overlayView() const;
    void slideIn(platform::ui::ViewController* board);
    void slideOut(platform::ui::ViewController* board);
    // Opens or closes a board, making it on its first opening.
    template <class Board>
    void showBoard(std::unique_ptr<Board>& board, int buttonTag, bool show);
    QMPlayerVideoManagerPtr manager() const;
    double footerBand() const;

    platform::GuardedPtr<QMPlayerBoardsHost> m_host;
    std::unique_ptr<QMVPVideoListViewController> m_videoList;
    std::unique_ptr<QMRecommendedListViewController> m_recommendedList;
    bool m_beVideoListShowing = false;
    std::vector<platform::ObserverToken> m_observers;
};
