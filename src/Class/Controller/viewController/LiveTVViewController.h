#pragma once
// The tab page of live TV (channel 9002): on the left the live channels,
// twenty a page, further pages loaded by pulling the list up past its end;
// on the right the shared player playing the selected channel inline and,
// under it, the channel's programmes by weekday. Selecting a channel starts
// its stream and asks for its programmes; the first channel is selected
// each time the page appears, without a click record. The views are built
// each time the page appears and thrown away when it has gone; while a
// panel covers the page (the search overlay, the personal centre) its player
// is held, as every inline player is (`QMPlayerCovers`).
// Main thread only.
#include "Class/Controller/viewController/BaseControl.h"
#include "Class/View/OtherViews/LiveProgramListView.h"

#include <functional>

inline constexpr const char* kNSNotificationShowSearchView = "kNSNotificationShowSearchView";

// The shared player as the live TV page drives it: a slot of the services
// root, installed by the application; the default plays nothing.
class LiveTVPlayer {
public:
    virtual ~LiveTVPlayer() = default;
    virtual bool isBeingShowed() const { return false; }
    // The play-type bits of the shared player's request (12: live, inline).
    virtual int videoPlayerType() const { return 0; }
    // 0 while the player is shown inline.
    virtual int viewMode() const { return 0; }
    virtual bool isDestroying() const { return false; }
    // The view the shared player draws in; null without a player.
    virtual platform::ui::View* playerView() const { return nullptr; }
    // Switches the running inline player to the channel.
    virtual void playLiveVideo(const LiveVideoItemPtr& channel) { Q_UNUSED(channel); }
    // Shows the shared player inside `host` (whose page is `page`) playing
    // the channel's album with the play type (the inline bit is added) and
    // the userInfo.
    virtual void showInlineLiveVideo(platform::ui::View* host, platform::ui::ViewController* page,
                                     const LiveVideoItemPtr& channel, int playerType, const QVariantMap& userInfo)
    {
        Q_UNUSED(host); Q_UNUSED(page); Q_UNUSED(channel); Q_UNUSED(playerType); Q_UNUSED(userInfo);
    }
    // Whether the shown player is held, paused, for a page out of sight.
    virtual bool isHeld() const { return false; }
    // Closes the shared player; `done` runs once it is closed.
    virtual void destroyVideoPlayer(std::function<void()> done = {})
    {
        if (done)
            done();
    }
    virtual void stop() {}
};

class LiveTVViewController : public BaseControl, public LiveProgramListViewDelegate {
    Q_OBJECT
public:
    static constexpr int kChannelsPerPage = 20;
    static void registerTabPage();

    LiveTVViewController();
    ~LiveTVViewController() override;

    // --- life cycle ---
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void registerNotifications() override;

    // --- the base's list is not used ---
    void myViewWillAppear() override {}
    void loadVideos() override {}
    void reLoadCategoriesData() override {}
    unsigned getVideoCountPerPage() const override { return kChannelsPerPage; }
    bool needsHeadFooterView() const override { return false; }
    bool needsButtomMask() const override { return false; }

    // --- views ---
    void loadViews();
    void clearData();
    void showLiveView(bool show);
    void reTryButtonClicked() override;
    // A channel whose programmes failed: no programmes of another channel,
    // the offline tip in their place, whose retry selects the channel again.
    void showChannelFailure();
    void removeChannelFailure();
    CustomNetWorkErrTipView* channelFailureTip() const { return m_channelFailureTip.data(); }

    // --- requests and answers ---
    void startLoadLiveTVList();
    // The channels asked again after their first page got no answer, once
    // the service answers again; the tip stays until they come.
    void reloadFailedLiveList();
    void cancelAllRequests();
    void liveTvListDataRequestFinished(const ResponseItemPtr& response);
    void liveTvInfoDataRequestFinished(const ResponseItemPtr& response);

    // --- channels and playing ---
    // A null table view is the page's own selection (no click record).
    void didSelectChannel(platform::ui::TableView* table, const platform::ui::IndexPath& path);
    void playLiveVideo(const LiveVideoItemPtr& channel);
    void createLiveVideoPlayer();
    bool shouldReloadView() const;
    platform::ui::View* getVideoPlayerView() const;
    // The weekday bar's choice (index 0 Sunday).
    void didSelectQualityWithIndex(int index);
    void liveProgramListViewScroll(platform::ui::ScrollView* scrollView) override;
    void loadNextChannelPage();

    // --- the channel list's table ---
    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;
    double heightForHeaderInSection(platform::ui::TableView*, int) override { return 0; }
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView*, int) override { return nullptr; }
    void willDisplayCell(platform::ui::TableView*, platform::ui::TableViewCell*, const platform::ui::IndexPath&) override {}
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;

    // --- state ---
    int liveTVRequestID() const { return m_liveTVRequestID; }
    int liveTVInfoRequestID() const { return m_liveTVInfoRequestID; }
    int tvListcount() const { return m_tvListcount; }
    int isNativeIp() const { return m_isNativeIp; }
    bool reloading() const { return m_reloading; }
    bool canStartLoadPlayer() const { return m_canStartLoadPlayer; }
    int channelPageNum() const { return m_currentPageNum; }
    const QList<LiveVideoItemPtr>& liveVideoArray() const { return m_liveVideoArray; }
    platform::ui::IndexPath curSelectedIndex() const { return m_curSelectedIndex; }
    platform::ui::TableView* channelTableView() const { return m_channelTable.data(); }
    platform::ui::View* livePlayerView() const { return m_livePlayerView.data(); }
    LiveProgramListView* programListView() const { return m_programListView.data(); }
    platform::ui::Label* loadMoreLabel() const { return m_loadMoreLabel.data(); }

private:
    void addView(platform::ui::View* view);
    void setLoadMoreText();
    bool hasNetwork() const;

    class WeekdayBarReceiver;
    std::unique_ptr<WeekdayBarReceiver> m_weekdayBarReceiver;
    class ChannelRetryReceiver;
    std::unique_ptr<ChannelRetryReceiver> m_channelRetryReceiver;
    QPointer<CustomNetWorkErrTipView> m_channelFailureTip;
    int m_liveTVRequestID = 0;
    int m_liveTVInfoRequestID = 0;
    int m_tvListcount = 0;
    int m_isNativeIp = 0;
    bool m_reloading = false;
    bool m_canStartLoadPlayer = false;
    bool m_bViewAscend = false;
    bool m_loadMorePulled = false;
    int m_currentPageNum = 1;
    QList<LiveVideoItemPtr> m_liveVideoArray;
    platform::ui::IndexPath m_curSelectedIndex{0, 0};
    QPointer<platform::ui::TableView> m_channelTable;
    QPointer<platform::ui::ImageView> m_tableMask;
    QPointer<platform::ui::View> m_livePlayerView;
    QPointer<platform::ui::ImageView> m_playerShadowImageView;
    QPointer<LiveProgramListView> m_programListView;
    QPointer<platform::ui::Label> m_loadMoreLabel;
};
