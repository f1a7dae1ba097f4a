/*
 * Connects the tablet player screen with its navigation bar and singing contest. tabletBoards()
 * returns a factory whose functions wrap a screen in a NavigationBar or a SingingContest. Both
 * wrappers make their own TabletHost, through which the board calls back into the screen, and pass
 * the player's calls on to the board. Screen and bar are held by QPointer, so a call made after
 * one of them is gone does nothing or answers null or false.
 */
#include "Class/VideoPlayer/Boards/QMPlayerBoardsPlug.h"

#include "Class/VideoPlayer/Boards/QMVPControllerNavigationBar.h"
#include "Class/VideoPlayer/Contest/RurodAvuvuAddition.h"
#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"
#include "Class/VideoPlayer/MusicAlbum/MAAlbumViewController.h"
#include "Class/VideoPlayer/QMPlayerBoardsInterface.h"
#include "Class/VideoPlayer/QMPlayerControlPanelInterface.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"

#include <QPointer>

namespace {

// The tablet screen as the boards' host.
class TabletHost : public QMPlayerBoardsHost {
public:
    explicit TabletHost(QMVideoPlayerViewController_iPad* screen) : m_screen(screen) {}
    // Null once the screen is deleted; QMPlayerBoards::managerOf() accepts that and answers null
    // as well.
    QMVideoPlayerViewController* playerViewController() override { return m_screen.data(); }
    void layoutWidgetsForStyle(int style) override
    {
        if (m_screen)
            m_screen->layoutWidgetsForStyle(style);
    }
    platform::ui::View* controlPanel() const override
    {
        // Either the screen or its panel may be missing, and both cases give null.
        auto* panel = m_screen ? m_screen->controlPanel() : nullptr;
        return panel ? panel->view() : nullptr;
    }
    void playRecommandCategoryVideo(const VideoAlbumPtr& album, std::function<void()> completion) override
    {
        if (m_screen)
            m_screen->playRecommandCategoryVideo(album, std::move(completion));
    }
    void showPlayerGrowlViewWithMessage(const QString& message) override
    {
        // Replaces the base class's default, which would look up the page from this host's player.
        PlayerGrowlViewAddition::showPlayerGrowlViewWithMessage(message);
    }

private:
    QPointer<QMVideoPlayerViewController_iPad> m_screen;
};

class NavigationBar : public QMPlayerNavigationBarInterface {
public:
    explicit NavigationBar(QMVideoPlayerViewController_iPad* screen)
        : m_host(std::make_unique<TabletHost>(screen)),
          m_bar(new QMVPControllerNavigationBar_iPad(screen, m_host.get()))
    {
        // The newest bar's host receives the boards' toasts, also while an older bar still exists.
        // A SingingContest does not register its host.
        QMPlayerBoards::setToastHost(m_host.get());
    }
    // The bar goes with its maker: out of the overlay at once, deleted on a
    // later pass (the screen may drop the bar from inside its back button).
    // The bar holds its host guarded.
    ~NavigationBar() override
    {
        // The bar may already have been deleted elsewhere, which empties the pointer. Otherwise it
        // outlives m_host, which is destroyed right after this body, so the bar's late deletion
        // must not count on its host.
        if (m_bar) {
            m_bar->removeFromSuperview();
            m_bar->deleteLater();
        }
    }
    platform::ui::View* view() override { return m_bar.data(); }
    void reloadData() override
    {
        if (m_bar)
            m_bar->reloadData();
    }
    bool beVideoListShowing() const override { return m_bar && m_bar->beVideoListShowing(); }
    void showVideoListViewController(bool show) override
    {
        if (m_bar)
            m_bar->showVideoListViewController(show);
    }
    bool isNavigationBarActivating() const override { return m_bar && m_bar->isNavigationBarActivating(); }
    void resetRecommendedVideoListView() override
    {
        if (m_bar)
            m_bar->resetRecommendedVideoListView();
    }
    void removeFromSuperview() override
    {
        // Takes the bar's own state-storing way out, whereas the destructor removes it plainly.
        if (m_bar)
            m_bar->removeFromSuperviewStoringState();
    }

private:
    // Declared before m_bar because the bar's constructor is given this host; swapping the two
    // would pass a pointer not yet set.
    std::unique_ptr<TabletHost> m_host;
    QPointer<QMVPControllerNavigationBar_iPad> m_bar;
};

class SingingContest : public QMPlayerSingingContestMode {
public:
    explicit SingingContest(QMVideoPlayerViewController_iPad* screen)
        : m_host(std::make_unique<TabletHost>(screen)), m_mode(RurodAvuvuPlayer::forHost(m_host.get()))
    {
    }
    void showRurodAvuvuMask(bool show) override { m_mode.showRurodAvuvuMask(show); }
    void playRurodAvuvuVideo(const CVSingerItemPtr& item) override { m_mode.playRurodAvuvuVideo(item); }
    void layoutSingerDetailBoard() override { m_mode.layoutSingerDetailBoard(); }
    void showSingerDetailBoard(bool show) override { m_mode.showSingerDetailBoard(show); }
    void showRurodAvuvuReplayLoadingView() override { m_mode.showRurodAvuvuReplayLoadingView(); }
    void removeRurodAvuvuView() override { m_mode.removeRurodAvuvuView(); }

private:
    // Has to stay above m_mode: it is built first for forHost(), and destroyed last, after the
    // mode that was made for it.
    std::unique_ptr<TabletHost> m_host;
    RurodAvuvuAddition m_mode;
};

} // namespace

QMPlayerBoardsFactory QMPlayerBoards::tabletBoards()
{
    QMPlayerBoardsFactory boards;
    boards.navigationBar = [](QMVideoPlayerViewController_iPad* screen) {
        // The caller owns the wrapper, and dropping it takes the bar off the overlay.
        return std::unique_ptr<QMPlayerNavigationBarInterface>(std::make_unique<NavigationBar>(screen));
    };
    boards.singingContest = [](QMVideoPlayerViewController_iPad* screen) {
        return std::unique_ptr<QMPlayerSingingContestMode>(std::make_unique<SingingContest>(screen));
    };
    return boards;
}

// Makes no boards itself; those are created when the functions from tabletBoards() are called with
// a screen.
void QMPlayerBoards::installTabletBoards()
{
    // The boards are the default of their slot. The slideshow is the library
    // screen's (made and fed on its ticks), so the tablet screen makes none
    // of its own.
    MAAlbumSlideshow::registerWithPlayer();
}
