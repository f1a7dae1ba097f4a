/*
 * Declares a view controller that serves as its own table's data source and delegate, and the
 * interface through which it reports to its owner. The controller keeps a copy of the page store's
 * episodes for the table to count and draw, so that copy and the table's rows have to change
 * together. The table exists from viewDidLoad on; calls that need it return early before that.
 * Selection and load failures go out through the delegate, and band heights are asked of it.
 */
#pragma once
// The episode board: a narrow column of poster cells that lists the playing
// album's episodes page by page, marks the playing one, loads the page
// above or below when the list is pulled past either end, and hands a
// tapped episode to its delegate (the player's navigation bar).
//
// Main thread only.
#include "Class/VideoPlayer/Boards/QMVideoListDataMananger.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>

class QMVPVideoListViewController;

// Optional questions: `answers...` says whether the delegate takes each one.
class QMVideoListViewControllerDelegate : public virtual platform::Guarded {
public:
    virtual ~QMVideoListViewControllerDelegate() = default;
    // Taps are passed on by default, while load failures are not: a delegate that wants those must
    // override answersRequestDataFailed as well as the handler.
    virtual bool answersDidSelectedVideo() const { return true; }
    virtual void videoListDelegateDidSelectedVideo(QMVPVideoListViewController*, const VideoItemPtr&) {}
    virtual bool answersRequestDataFailed() const { return false; }
    virtual void videoListDelgateRequestDataFailed(QMVPVideoListViewController*) {}
    // Heights of the bands above the first row and below the last; nullopt: not answered.
    virtual std::optional<double> videoListViewControllerHeightForHeaderView(QMVPVideoListViewController*)
    {
        // The controller turns this into a height of 0, so a delegate that does not override it
        // gets no band.
        return std::nullopt;
    }
    virtual std::optional<double> videoListViewControllerHeightForFooterView(QMVPVideoListViewController*)
    {
        return std::nullopt;
    }
};

// Negative, so it can never be a real row; test for it before building an IndexPath from the
// result of vidoCellRowForOrder.
inline constexpr int kVideoListRowUnset = -9999;

class QMVPVideoListViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public virtual platform::Guarded {
    Q_OBJECT
public:
    explicit QMVPVideoListViewController(QMPlayerVideoManagerPtr manager);
    ~QMVPVideoListViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation) const override { return false; }

    void updateVideoListSelectedVideo();
    void updateVideoList();
    // Takes a QMVideoListPageOrder value; one that is neither previous nor next loads the current
    // episode's page, as reload does.
    void loadVidoListData(int order);
    void refreshVideoListViewWithVideo(const VideoItemList& items, int pageIndex);
    int vidoCellRowForOrder(int vid) const;

    QMVideoListViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QMVideoListViewControllerDelegate* delegate) { m_delegate = delegate; }
    const QMPlayerVideoManagerPtr& videoManager() const { return m_videoManager; }
    QMVideoListDataMananger* dataManager() const { return m_dataManager.get(); }
    // Null until viewDidLoad has run.
    platform::ui::TableView* videoListView() const { return m_videoListView; }
    const VideoItemList& data() const { return m_data; }
    std::optional<platform::ui::IndexPath> selectedVideoIndexPath() const { return m_selectedVideoIndexPath; }
    bool isLoading() const { return m_loading; }

    // Table.
    int numberOfRowsInSection(platform::ui::TableView*, int) override { return int(m_data.size()); }
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView*,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(platform::ui::TableView*, int) override;
    double heightForFooterInSection(platform::ui::TableView*, int) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView*, int) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView*, int) override;
    void didSelectRowAtIndexPath(platform::ui::TableView*, const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override;

private:
    QMPlayerVideoManagerPtr m_videoManager;
    // Made once in the constructor for the album the manager has then; null when there is no
    // manager.
    std::unique_ptr<QMVideoListDataMananger> m_dataManager;
    platform::ui::TableView* m_videoListView = nullptr;
    // The table's row count. Change it only together with a row insertion or reloadData, or the
    // table's idea of its rows no longer matches.
    VideoItemList m_data;
    // The row marked last, by a tap, a video change or the drawing of the playing cell; unset
    // until the first mark.
    std::optional<platform::ui::IndexPath> m_selectedVideoIndexPath;
    // Not owned; a guarded pointer, tested before each use because the delegate may go first.
    platform::GuardedPtr<QMVideoListViewControllerDelegate> m_delegate;
    // Gates requests from all sources: first load, list update and scrolling.
    bool m_loading = false;
    // Declared last and so destroyed first, while the members its callbacks use still exist.
    std::vector<platform::ObserverToken> m_observers;
};
