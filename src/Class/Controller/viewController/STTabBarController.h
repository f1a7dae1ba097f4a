#pragma once
// The root view controller of the window: a tab bar controller that hides
// the kit's own bar and draws a bar of channel icons along the bottom edge
// (home, up to four channels, the More icon, rank and downloads), with a
// More box of the remaining channels above it. Each icon but the More icon
// stands for one page in a navigation controller of its own; the pages are
// `viewControllers` in icon order, the bar's first, then the box's. The user
// arranges icons by dragging; the arrangement is saved in the Documents
// folder and repaired against the channel list. Main thread only.
#include "Class/Controller/viewController/VideoPlayBasePage.h"
#include "platform/foundation/Services.h"
#include "Class/Utility/customItemDef.h"
#include "Class/View/CustomView/customDragView.h"
#include "Class/View/CustomView/customMaskView.h"
#include "Class/View/CustomView/customMoreImgView.h"
#include "Class/View/DownLoadDragView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/TabBarController.h"

#include <QPointer>

#include <vector>

namespace platform::ui {
class ImageView;
class NavigationController;
}

inline constexpr const char* kHomePageTabSelectNotification = "homePageTabSelectNotification";
inline constexpr const char* kNSNotificationCloseSearchView = "kNSNotificationCloseSearchView";
inline constexpr const char* kNSNotificationClosePersonalCenter = "kNSNotificationClosePersonalCenter";
inline constexpr const char* kSubscribedAlbumVideoUpdated = "subscribedAlbumVideoUpdated";
inline constexpr const char* kSubscribedAlbumVideoUnUpdated = "subscribedAlbumVideoUnUpdated";
inline constexpr const char* kLILoadingViewDidFinishedNotification = "LILoadingViewDidFinishedNotification";
inline constexpr const char* kLoadLibaryVideoBatchUpload = "loadLibaryVideoBatchUpload";

// Pages that the bar closes before it selects another page.
class DetailPageRole {
public:
    virtual ~DetailPageRole() = default;
    virtual void closeWithAnimation(bool animated) = 0;
};
class ActionWebPageRole {
public:
    virtual ~ActionWebPageRole() = default;
    virtual void closeWithAnimation(bool animated) = 0;
};
// The personal centre page (found in the pages' stacks).
class PersonalCenterPageRole {
public:
    virtual ~PersonalCenterPageRole() = default;
};

// What the bar asks of parts of the client built elsewhere: the application
// delegate, the shared player, the downloads and personal-centre pages and
// the uploads. A slot of the services root; every operation of the default
// does nothing (or answers no).
class STTabBarNeighbours {
public:
    virtual ~STTabBarNeighbours() = default;
    // The application delegate's offline state.
    virtual bool isOfflineState() const { return false; }
    // The shared player is on screen.
    virtual bool isPlayerShown() const { return false; }
    // The downloads page singleton; null lets the bar make one by class name.
    virtual platform::ui::ViewController* downloadViewController() { return nullptr; }
    // Drops the personal-centre singleton (the bar is being rebuilt).
    virtual void releasePersonalCenter() {}
    // Opens a row of the personal centre's menu (3 uploads, 4 subscriptions, 8 applications).
    virtual void enterPersonalCenterSubPage(int row) { Q_UNUSED(row); }
    // Closes the detail page opened inside the personal centre, without
    // animation (a push message about subscriptions was confirmed).
    virtual void closePersonalCenterDetailPage() {}
    // The application delegate asks the service which subscriptions were updated.
    virtual void requestVideosUpdateStatus() {}
    // The batch-upload page looks for new videos; it posts "loadLibaryVideoBatchUpload".
    virtual void checkVideoLibaryForBatchUpload() {}
    // Shows the batch-upload page over the view.
    virtual void showVideoBatchUploadView(platform::ui::View* view) { Q_UNUSED(view); }
};

// One icon to build: its tag, category code and the five images.
struct TabBarItem {
    int tag = 0;
    int cateCode = 0;
    platform::ui::Image gray_normal, white_normal, white_big, gray_big, highlight;
};

class STTabBarController : public platform::ui::TabBarController,
                           public dragViewDelegate,
                           public customImgViewDelegate,
                           public customMaskViewDelegate,
                           public DownLoadDragViewDelegate {
    Q_OBJECT
public:
    // Category codes the client reserves.
    static constexpr int kHomeCode = 0;
    static constexpr int kLiveCode = 9002;
    static constexpr int kPersonalCenterCode = 100000;
    static constexpr int kRankCode = 100001;
    static constexpr int kDownloadCode = 100002;
    static constexpr int kMoreCode = 989999;
    static constexpr int kBaseTag = 10000;
    // View tags.
    static constexpr int kBarBackgroundTag = 724;
    static constexpr int kSeparatorTag = -10002;
    static constexpr int kMoreBoxTag = -10000;
    static constexpr int kPageMaskTag = -10001;
    // Geometry (points).
    static constexpr double kIconWidth = 100;
    static constexpr double kBarHeight = 56;
    static constexpr double kBarY = 712;
    static constexpr double kScreenWidth = 1024;
    static constexpr double kDownloadX = 919;
    static constexpr double kBoxRowHeight = 65;
    static constexpr int kBoxIconsPerRow = 8;
    static constexpr int kBarCapacity = 8;

    STTabBarController();
    ~STTabBarController() override;

    // --- set-up and life cycle ---
    void setupTabBarController();
    void releaseResource();
    void setEnable(bool enable);
    bool shouldAutorotate() const { return true; }
    void setShouldAutorotate(bool on) { m_shouldAutorotate = on; }
    bool storedShouldAutorotate() const { return m_shouldAutorotate; }
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;
    void willRotateToInterfaceOrientation();
    void didRotateFromInterfaceOrientation();
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillUnload() override;
    void viewDidUnload() override;

    // --- queries ---
    platform::ui::ViewController* getSelectedViewController() const;
    bool isMoreNavigationController() const;
    platform::ui::ViewController* getHomeViewController() const;
    platform::ui::ViewController* getPersonalCenterViewController() const;
    platform::ui::ViewController* getSelectedPersonalCenterViewController() const;
    int getCurrSelectedIndex(int cateCode) const;
    int getCurrSelectedChannel(int index) const;
    ChannelItemPtr getChannelItem(int cateCode) const;
    static ChannelItemPtr rankChannelItem();
    bool hasRelativeChannelWithCatecode(int cateCode) const;
    void selectRelativeChannelWithCatecode(int cateCode);
    DownLoadDragView* getDownloadDragView() const;
    double getTabBarDownloadViewCenterX() const;
    static platform::ui::Rect getContainerViewFrame() { return {0, kBarY, kScreenWidth, kBarHeight}; }
    platform::ui::NavigationController* getCurrNavigationController(int index) const;
    void popViewControllerIfNeed(int index);
    customMoreImgView* getCustomMoreImgView() const;

    // --- icons and pages ---
    platform::ui::ViewController* getViewController(int cateCode);
    std::vector<platform::ui::ViewController*> _prepareTabBarControllers();
    QString _getChannelTitle(int cateCode) const;
    QString _getGrayNormalImageFile(int cateCode) const;
    QString _getWhiteNormalImageFile(int cateCode) const;
    QString _getHighlightImageFile(int cateCode) const;
    QString _getGrayBigImageFile(int cateCode) const;
    QString _getWhiteBigImageFile(int cateCode) const;
    static platform::ui::Image _getImageFromPath(const QString& path);
    void setTabBar(const std::vector<TabBarItem>& items);
    int getOffSetX(int count, double imageWidth) const;
    void createDragViews(const std::vector<TabBarItem>& items, int offsetX);
    void setInitOutDragViews(const std::vector<TabBarItem>& items);
    void setAllCustomImageViewHidden(bool hidden);
    void addTabBarBackgroundImgView();
    void addTabBarSeparatorLineImgView(const platform::ui::Rect& iconFrame);
    void adjustTabBarSeparatorLineImgViewFrame(const platform::ui::Rect& iconFrame);
    void showBgImgView(platform::ui::View* icon, bool animated);
    void hideBgImgView();
    platform::ui::ImageView* customBgImgView() const { return m_customBgImgView.data(); }
    void reSetupTabBar();
    void reSetupTabBar(customDragView* held);

    // --- selection ---
    void dragViewSelected(customDragView* icon) override;
    void resetTabBarImageState(_customImgView* icon);
    void reSetTTViewImageState(_customImgView* icon);
    void _setSelectedIndex(int index);
    bool closeBriefViewPage();
    bool closeActionWebView();
    void channelBasicInfoUpdated();
    void updateChannelBasicInfo();
    bool channelInfoUpdated() const { return m_channelInfoUpdated; }
    int currSelIndex() const { return m_currSelIndex; }
    int currChannelCateCode() const { return m_currChannelCateCode; }

    // --- saved order ---
    std::vector<TabBarItem> _getInitInViewItems();
    std::vector<TabBarItem> _getInitOutViewItems();
    int getInViewItemsMaxTag() const;
    static TabBarOrder getAllChannelCateCode(const ChannelList& channels);
    void updateOnTabBarItems(const ChannelList& channels);
    void removeNonExistOutsideTabBarItems(const ChannelList& channels);
    void addNewOutsideTabBarItems(const ChannelList& channels);
    void updateOnTabBarItemsFromChannelList();
    void updateOutsideTabBarItemsFromChannelList();
    void updateTabBarItemsForUpgrading();
    const TabBarOrder& inViewSavedOrder() const { return m_inViewSavedOrder; }
    const TabBarOrder& outViewSavedOrder() const { return m_outViewSavedOrder; }

    // --- arrangement ---
    void dragViewTouchedBegan(customDragView* icon) override;
    void dragViewTouchedEnd(customDragView* icon) override;
    void dragViewMoved(customDragView* icon) override;
    void dragViewMoving(customDragView* icon) override;
    void insertDragView(customDragView* icon) override;
    void dragViewErase(customDragView* icon) override;
    void dragViewAddToTabBar(customDragView* icon) override;
    void customImgViewSelected(customMoreImgView* more) override;
    void customMaskViewTouched(customMaskView* mask) override;
    _customImgView* findPositionNearestDragView(customDragView* dragged) const;
    static double calcuCenterDistance(const platform::ui::Rect& a, const platform::ui::Rect& b);
    static bool getInsertPos(const _customImgView* dragged, const _customImgView* other);
    void insertAfter(_customImgView* target, _customImgView* dragged);
    void insertBefore(_customImgView* target, _customImgView* dragged);
    void _dragViewAddToTabBar(customDragView* icon, _customImgView* nearest, bool after);
    void _dragViewErase(customDragView* icon);
    void addDragViewToOutViewArray(customDragView* icon);
    platform::ui::View* getTTView() const;
    void addTTView(customMoreImgView* more);
    void addOutDragView();
    bool adjustTTViewFrame();
    void adjustOutDragViews();
    void removeUnUsedView();
    void dragViewFadeOut(customDragView* icon);
    void addGrayMask();
    void removeGrayMask();
    void adjustTabBarViewFrame(bool show);
    bool isOutDragViewDidSelect() const;
    static platform::ui::Rect dropZoneOf(const customDragView* icon);
    const std::vector<_customImgView*>& inViewArray() const { return m_inViewArray; }
    const std::vector<customDragView*>& outViewArray() const { return m_outViewArray; }

    // --- notifications and entry points ---
    void registerNotifications();
    void removeNotifications();
    void subscribedAlbumUpdated();
    void subscribedAlbumUnUpdated();
    // The object of "kNotificationChannelImageUpdate".
    void channelImageUpdated(const ChannelItem* channel);
    void updateChannelImage(_customImgView* icon, int cateCode);
    void showUserGuidance();
    void loadLibaryVideoBatchUpload(const QVariant& object);
    void enterDownloadPage();
    void downLoadDragViewTouched(DownLoadDragView* icon) override;
    void enterPersonalCenter();
    void enterPersonalCenterSubPage(int row);
    void enterPersonalCenterUploadPage() { enterPersonalCenterSubPage(3); }
    void enterPersonalCenterHotAppPage() { enterPersonalCenterSubPage(8); }
    void enterPersonalCenterSubscribePage(bool fromPush);
    void checkVideoLibaryForBatchUpload();
    customDragView* getPersonalCenterDragView() const;
    customDragView* getTabBarPersonalCenterView() const { return getPersonalCenterDragView(); }
    int getPersonalCenterDragViewTag() const;
    int getTabBarPersonalCenterViewPos() const;
    int getPersonalCenterViewControllerIndexInViewControllers() const;
    void addNewImgViewOnPersonalCenterDragView();
    void removeNewImgViewOnPersonalCenterDragView();
    void selectPersonalCenterDragView();

    // Pages sit below the 20-point status bar and end at the bar strip.
    static constexpr double kPageY = 20;

protected:
    platform::ui::Rect pageAreaFrame(const platform::ui::Rect& bounds, bool barHidden) const override;

private:
    // The first bar icon of that code and class, or null.
    template <class T>
    T* barIconOfCode(int cateCode) const
    {
        for (_customImgView* v : m_inViewArray)
            if (v->cateCode() == cateCode)
                if (auto* t = qobject_cast<T*>(v))
                    return t;
        return nullptr;
    }
    // After an icon moved between places: a released icon re-lays the bar
    // (and the box when it is open); a held one lets the others slide.
    void relayoutAfterMove(customDragView* icon, bool released);
    void relayoutBoxIfOpen();
    // Lays box icon k out in its grid slot of the open box.
    void placeInBox(customDragView* icon, int k, platform::ui::View* box);
    // Rebuilds the bar when the channel list changed since; answers whether it did.
    bool rebuildIfChannelsChanged();
    TabBarItem makeItem(int tag, int code) const;
    double viewHeight();
    platform::ui::Rect boxIconFrame(int k, const platform::ui::Rect& box, const platform::ui::Rect& icon) const;
    void moveBgImgView(platform::ui::View* icon, bool animated);
    void resetIconLook(_customImgView* icon, bool inBox);
    ChannelList channelList() const;

    std::vector<_customImgView*> m_inViewArray;
    std::vector<customDragView*> m_outViewArray;
    bool m_iconsExist = false;
    int m_nGapValue = 15;
    TabBarOrder m_inViewSavedOrder;
    TabBarOrder m_outViewSavedOrder;
    QPointer<platform::ui::ImageView> m_customBgImgView;
    int m_currSelIndex = 0;
    int m_currChannelCateCode = 0;
    bool m_shouldAutorotate = false;
    bool m_channelInfoUpdated = false;
    bool m_viewDidUnLoad = false;
    bool m_batchUploadActive = false;
    std::vector<platform::ObserverToken> m_observers;
    platform::ObserverToken m_batchUploadObserver;
};
