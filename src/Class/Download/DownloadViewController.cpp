/*
 * Runs the download page: a table of album tiles, a bar with edit, share and start-all, a folder
 * that opens over the table, and the alerts around starting and deleting. The engine's list is
 * copied on the main thread, grouped on a worker and handed to applyGroups, which stores list and
 * groups and redraws from them. Engine callbacks refresh a single tile or repeat that load, and
 * leave the views alone while the page is not showing. An open folder works on its own task list,
 * and its dimming layer shares one member with the wireless share screen. Views are built by the
 * first refresh after a load, so code that may run earlier checks their pointers.
 */
#include "Class/Download/DownloadViewController.h"

#include "Class/MidPage/MidPageDownloadSelectionViewController.h"

#include "Class/Download/CapacityView.h"
#include "Class/Download/DownloadFolderView.h"
#include "Class/Download/DownloadPageGroups.h"
#include "Class/Utility/userDefaultUtility.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadAdapter.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/Utility/Classes/Additions/Dispatch.h"
#include "modules/Utility/Classes/FileOperations.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QVariantList>

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr double kPageRowHeight = 238;
// Used both to cut the groups into rows and to find a group's tile again, so it must stay equal to
// the five tiles a DownloadCell holds.
constexpr int kPageTilesPerRow = 5;
constexpr int kDownloadedPlayerType = 0x10;
const QString kPageCellIdentifier = QStringLiteral("downloadCell");
// The bar covers y 53 to 111, the table 111 to 612 and the capacity view 612 to 692, the page's
// full height. They meet without a gap, so moving one means moving its neighbours. closeFolder
// animates table and bar back to these frames.
const Rect kPageTableFrame(0, 111, 1024, 501);
const Rect kPageBarFrame(0, 53, 1024, 58);
const Rect kPageMaskFrame(0, 20, 1024, 748);

// The page may be deleted by the tab bar's stack that shows it (a rebuilt
// bar): the pointer then reads empty and the next caller makes a new page.
QPointer<DownloadViewController>& downloadPageInstance()
{
    static QPointer<DownloadViewController> instance;
    return instance;
}

// A task without a video id goes in as 0 instead of being skipped, so the result has one entry per
// task, in list order.
QVariantList downloadPageVideoIDs(const DownloadTaskList& tasks)
{
    QVariantList ids;
    for (const auto& task : tasks)
        ids.append(task->videoID.value_or(0));
    return ids;
}

QString downloadPageIdText(const std::optional<qint64>& id)
{
    return QString::number(int(id.value_or(0)));
}

// At 38 high and y 10 a button sits centred in the 58-high bar. With a width of 86, the x values
// 20, 118 and 216 leave gaps of 12 between the buttons.
Button* downloadPageBarButton(double x, const char* picture)
{
    auto* button = new Button(Rect(x, 10, 86, 38));
    button->setImage(Image::named(QString::fromLatin1(picture)));
    button->setExclusiveTouch(true);
    return button;
}

// A start on a cellular network: where cellular downloads are allowed, the
// hint (once) and the start; where the user is to be asked, the question and
// the start on consent; while a question is on screen, nothing. The hint
// goes with the download page.
void downloadPageStartOnCellular(ViewController* page, const std::function<void()>& start)
{
    ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
    const HugeFlowAlertStyle style = config.getHugeFlowActionAlertStyle();
    if (style == HugeFlowAlertStyle::GoAhead) {
        if (config.needsShow3GDownloadAlert()) {
            // The flag is cleared straight after the toast, so the next cellular start goes ahead
            // without the hint unless something sets the flag again.
            GrowlView::showPageToast(QStringLiteral("您目前在3G/2G环境下缓存视频"), page);
            config.setNeedsShow3GDownloadAlert(false);
        }
        start();
    } else if (style == HugeFlowAlertStyle::AskNow) {
        // The callback keeps its own copy of start, because the answer may come after this
        // function has returned and the caller's function object is gone.
        config.showHugeAction3GAlertWithCallBack([start](bool consent) {
            if (consent)
                start();
        });
    }
}

// The dimming layer over the root view: a button that swallows touches.
Button* downloadPageMask(double alpha)
{
    auto* mask = new Button(kPageMaskFrame);
    // The alpha is cut to a whole number: 0.2 gives 51 and 0.3 gives 76.
    mask->setBackgroundColor(QColor(0, 0, 0, int(alpha * 255)));
    return mask;
}
} // namespace

// ------------------------------------------------------------ the one page

DownloadViewController* DownloadViewController::sharedInstance()
{
    QPointer<DownloadViewController>& instance = downloadPageInstance();
    if (!instance) {
        // The static makes the shutdown step register once per process, even when the page is
        // deleted and made again. The step goes through releaseInstance and holds no page pointer,
        // so it fits whichever page exists at that time.
        static const bool registered = [] {
            platform::shutdown::addStep(platform::shutdown::Services, "download page", [] { releaseInstance(); });
            return true;
        }();
        (void)registered;
        instance = new DownloadViewController();
    }
    return instance.data();
}

bool DownloadViewController::hasInstance()
{
    // Looks without creating, unlike sharedInstance.
    return downloadPageInstance() != nullptr;
}

void DownloadViewController::releaseInstance()
{
    // Deleting a null pointer does nothing, so this may also run when the page was never made or
    // has already been deleted elsewhere.
    delete downloadPageInstance().data();
    downloadPageInstance() = nullptr;
}

// Returns null when there is no key window or it has no root controller. The share screen and the
// selection sheet are then not shown, while the folder code falls back to the page's own view.
View* DownloadViewController::rootView()
{
    Window* window = Application::shared().keyWindow();
    ViewController* root = window ? window->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

DownloadViewController::DownloadViewController()
{
    // From here on the engine can call back, although no view is loaded yet. The callbacks
    // therefore test m_isShowing, and the refresh code tests its view pointers.
    DownloadManager::sharedInstance().setDelegate(this);
}

DownloadViewController::~DownloadViewController()
{
    // The guard goes first: the delayed first load and the main-thread half of a running load both
    // carry this object's pointer and must not run once it is being destroyed.
    m_loadGuard.invalidate();
    platform::cancelPreviousPerformRequests(m_loadGuard);
    // The delegate is cleared if it is still this page; one set by someone else in the meantime
    // stays in place.
    if (DownloadManager::hasInstance() && DownloadManager::sharedInstance().delegate() == this)
        DownloadManager::sharedInstance().setDelegate(nullptr);
    // The table calls back into this object, and its view may live on until the base class
    // destructor runs, so it is cut loose here.
    if (m_downloadTableView) {
        m_downloadTableView->setDataSource(nullptr);
        m_downloadTableView->setDelegate(nullptr);
    }
    releaseFolderViews();
    safeReleaseNavigator();
    if (m_maskView)
        m_maskView->removeAndDelete();
    m_downloadSelectionViewCtrl.reset();
}

// ------------------------------------------------------------ life cycle

void DownloadViewController::loadView()
{
    setView(new View(Rect(0, 0, 1024, 692)));
}

void DownloadViewController::viewDidLoad()
{
    VideoPlayBaseController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true);
    m_bgImageView = new ImageView(Rect(0, 0, 1024, 692));
    m_bgImageView->setImage(Image::named(QStringLiteral("Bg.png")).resizable(EdgeInsets()));
    view()->insertSubview(m_bgImageView, 0);
    addHeaderBar();
    m_waitDataActivity = ImageViewAdditions::activityIndicatorView();
    m_waitDataActivity->setCenter(Point(512, 320));
    view()->addSubview(m_waitDataActivity);
    showSpinner(false);
    // The first load waits half a second behind the spinner. Until it has finished,
    // m_isFirstLoadData keeps myViewWillAppear from starting a second one. When the view is loaded
    // again later the flag is already false, and the appearance does the loading.
    if (m_isFirstLoadData) {
        showSpinner(true);
        platform::performAfterDelay(m_loadGuard, 0.5, [this] { reloadDataSourceAndRefreshUI(); });
    }
}

void DownloadViewController::viewDidUnload()
{
    // The folder is closed while table and header still exist, because closeFolder reads and
    // animates both. It hands its views to the animation and empties the members, so
    // releaseFolderViews then finds nothing to remove.
    closeFolder();
    releaseFolderViews();
    removeNotifications();
    if (m_downloadTableView) {
        m_downloadTableView->setDataSource(nullptr);
        m_downloadTableView->setDelegate(nullptr);
    }
    safeReleaseNavigator();
    setMaskView(nullptr);
    // The list holds guarded pointers because the views are nested: the logo sits inside the table
    // and may go with it, in which case its entry reads null and is skipped.
    for (QPointer<View> v : {QPointer<View>(m_downloadTableView.data()), QPointer<View>(m_headerView.data()),
                             QPointer<View>(m_capacityView.data()), QPointer<View>(m_waitDataActivity.data()),
                             QPointer<View>(m_remindView.data()), QPointer<View>(m_logoView.data()),
                             QPointer<View>(m_bgImageView.data())})
        if (v)
            v->removeAndDelete();
    VideoPlayBaseController::viewDidUnload();
}

void DownloadViewController::viewWillAppear(bool animated)
{
    VideoPlayBaseController::viewWillAppear(animated);
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true);
    setTitle(QString());
    m_isShowing = true;
    // Paired with endWirelessService in viewWillDisappear, so the service runs while the page is
    // on screen.
    startWirelessService();
    myViewWillAppear();
}

// Puts the page back to its plain state before loading: folder closed, a table left pulled below
// its top returned to 0, edit mode off. The reload then draws tiles without delete buttons.
void DownloadViewController::myViewWillAppear()
{
    m_isShowing = true;
    closeFolder();
    if (m_downloadTableView && m_downloadTableView->contentOffset().y < 0)
        m_downloadTableView->setContentOffset(Point(0, 0));
    cancelEdit();
    // While the first load is outstanding, the delayed call from viewDidLoad will do the work.
    if (!m_isFirstLoadData)
        reloadDataSourceAndRefreshUI();
}

void DownloadViewController::viewWillDisappear(bool animated)
{
    VideoPlayBaseController::viewWillDisappear(animated);
    myViewWillDisappear();
    endWirelessService();
}

void DownloadViewController::myViewWillDisappear()
{
    // From here the engine callbacks stop touching tiles and starting reloads. What they skip is
    // made up for by the reload in myViewWillAppear.
    m_isShowing = false;
    if (m_isFolderOpened) {
        closeFolder();
        if (m_downloadTableView)
            m_downloadTableView->setContentInset(EdgeInsets());
    }
}

// Redraws the rows from the groups already loaded, on any kind of connection; the task list is not
// fetched again.
void DownloadViewController::networkChangedReachable()
{
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable
        && m_downloadTableView)
        m_downloadTableView->reloadData();
}

// ------------------------------------------------------------ loading

void DownloadViewController::reloadDataSourceAndRefreshUI()
{
    // A request that comes during a load is dropped, not queued. applyGroups clears the flag when
    // the load is done.
    if (m_isLoadingData)
        return;
    m_isLoadingData = true;
    showSpinner(true);
    // The engine changes its list on this thread: the copy is taken here,
    // and only the copy goes to the worker.
    DownloadPageSnapshot snapshot = DownloadPageGroups::takeSnapshot(DownloadManager::sharedInstance().getAllDownloadTasks());
    // The worker works on the snapshot and merely carries the page pointer along. Whether the
    // main-thread block may use that pointer is decided by the guard, which the destructor
    // invalidates.
    platform::GuardRef guard = m_loadGuard.ref();
    Dispatch::performSelectorInGCDThread([this, guard, snapshot = std::move(snapshot)]() mutable {
        // Grouping has to come before the next statement, which moves the tasks out of the
        // snapshot. The lambda is mutable so that this move is possible.
        QList<DownloadTaskList> groups = DownloadPageGroups::categorize(snapshot);
        platform::mainthread::async(guard, [this, list = std::move(snapshot.tasks), groups = std::move(groups)] {
            applyGroups(list, groups);
        });
    });
}

// Takes over list and groups from the same snapshot together: the list decides the bar buttons and
// the empty-page hint, the groups fill the table. The loading flag falls after refreshUI, so a
// reload asked for during the redraw is dropped and cannot nest.
void DownloadViewController::applyGroups(const DownloadTaskList& list, const QList<DownloadTaskList>& groups)
{
    m_listData = list;
    m_categorizedList = groups;
    showSpinner(false);
    refreshUI();
    m_isLoadingData = false;
    m_isFirstLoadData = false;
}

void DownloadViewController::showSpinner(bool shown)
{
    if (!m_waitDataActivity)
        return;
    m_waitDataActivity->setHidden(!shown);
    if (shown) {
        // Brought forward on each showing, because buildViews and refreshUI may have added views
        // above the spinner since the last time.
        view()->bringSubviewToFront(m_waitDataActivity);
        m_waitDataActivity->startAnimating();
    } else {
        view()->sendSubviewToBack(m_waitDataActivity);
        m_waitDataActivity->stopAnimating();
    }
}

// ------------------------------------------------------------ building and refreshing

void DownloadViewController::buildViews()
{
    // Runs on each refresh and makes just the parts whose pointers are empty. The first load thus
    // builds everything, and a load after viewDidUnload builds it again.
    View* root = view();
    if (!m_headerView) {
        m_headerView = new View(kPageBarFrame);
        auto* barBackground = new ImageView(m_headerView->bounds());
        barBackground->setImage(Image::named(QStringLiteral("MyspaceDownload-TopBarBg.png")).resizable(EdgeInsets()));
        m_headerView->addSubview(barBackground);
        m_editButton = downloadPageBarButton(20, "Myspace-Button-Editor-Normal.png");
        m_editButton->addTarget(this, &DownloadViewController::didClickEdit, ControlEventTouchUpInside);
        m_wirelessShareButton = downloadPageBarButton(118, "Myspace-Button-Share.png");
        m_wirelessShareButton->addTarget(this, &DownloadViewController::didClickShare, ControlEventTouchUpInside);
        m_allStartButton = downloadPageBarButton(216, "Myspace-Button-Start-Normal.png");
        // The tag is the button's mode: didClickAllStartButton reads it to choose between starting
        // and pausing.
        m_allStartButton->setTag(kAllStartStartMode);
        m_allStartButton->addTarget(this, &DownloadViewController::didClickAllStartButton, ControlEventTouchUpInside);
        for (Button* b : {m_editButton.data(), m_wirelessShareButton.data(), m_allStartButton.data()})
            m_headerView->addSubview(b);
        if (headerBar() && headerBar()->superview() == root)
            root->insertSubviewBelow(m_headerView, headerBar());
        else
            root->addSubview(m_headerView);
    }
    if (!m_downloadTableView) {
        m_downloadTableView = new TableView(kPageTableFrame);
        m_downloadTableView->setBackgroundColor(Qt::transparent);
        m_downloadTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        m_downloadTableView->setClipsToBounds(true);
        m_downloadTableView->setDataSource(this, this);
        m_downloadTableView->setDelegate(this, this);
        // The header must exist by now, as the table is placed beneath it. While a tall folder
        // opens or closes, bar and table both move, and the bar stays on top.
        root->insertSubviewBelow(m_downloadTableView, m_headerView);
    }
    if (!m_capacityView) {
        m_capacityView = new CapacityView(Rect(0, 612, 1024, 80));
        root->addSubview(m_capacityView);
    }
}

void DownloadViewController::refreshUI()
{
    // A load can finish after the view was unloaded. The data is then stored by applyGroups, and
    // drawing waits for the next appearance.
    if (!isViewLoaded())
        return;
    buildViews();
    View* root = view();
    if (!m_listData.isEmpty()) {
        if (!m_logoView) {
            const Image logo = Image::named(QStringLiteral("Default-Logo.png"));
            m_logoView = new ImageView(logo);
            const Size size = logo.size();
            // The logo hangs above the first row and shows when the table is pulled down. With a
            // picture 80 high, y is -90 and its lower edge ends 10 above the row.
            m_logoView->setFrame(Rect((1024 - size.width) / 2, -10 - size.height, size.width, size.height));
        }
        if (m_logoView->superview() != m_downloadTableView)
            m_downloadTableView->addSubview(m_logoView);
        if (m_remindView)
            m_remindView->removeAndDelete();
        m_headerView->setHidden(false);
    } else {
        if (!m_remindView) {
            m_remindView = new View(Rect(0, 0, 1024, 692));
            m_remindView->setBackgroundColor(Qt::transparent);
            const Image picture = Image::named(QStringLiteral("Cache-Nodecision.png"));
            auto* pictureView = new ImageView(picture);
            const Size size = picture.size();
            pictureView->setFrame(Rect((1024 - size.width) / 2, 692 - 100 - size.height, size.width, size.height));
            m_remindView->addSubview(pictureView);
            auto* title = new Label(Rect(195, 95, 500, 25));
            title->setFont(fonts::systemFont(20));
            title->setTextColor(QColor(68, 68, 68));
            title->setBackgroundColor(Qt::transparent);
            title->setText(platform::localizedString(QStringLiteral("No Downloading Video Title")));
            m_remindView->addSubview(title);
            auto* info = new Label(Rect(195, 130, 500, 20));
            info->setFont(fonts::systemFont(16));
            info->setTextColor(QColor(93, 93, 93));
            info->setBackgroundColor(Qt::transparent);
            info->setText(platform::localizedString(QStringLiteral("No Downloading Video")));
            m_remindView->addSubview(info);
        }
        if (m_remindView->superview() != root) {
            if (headerBar() && headerBar()->superview() == root)
                root->insertSubviewBelow(m_remindView, headerBar());
            else
                root->addSubview(m_remindView);
        }
        m_headerView->setHidden(true);
        // The bar has just been hidden and with it the button that ends edit mode, so the page
        // leaves that mode by itself.
        cancelEdit();
    }
    adjustControlButtons();
    m_downloadTableView->reloadData();
    // An open folder is a view of its own over the table and does not follow from reloadData, so
    // it is refreshed separately.
    if (m_isFolderOpened)
        refreshFolderView();
    m_capacityView->reloadDeviceSpaceInfo();
}

// buildViews makes the three buttons together, so testing one pointer stands for all. Edit stays
// enabled during editing, since it is also the way out. Sharing needs at least one completed task
// and edit mode off.
void DownloadViewController::adjustControlButtons()
{
    if (!m_editButton)
        return;
    m_editButton->setEnabled(!m_listData.isEmpty());
    m_wirelessShareButton->setEnabled(!m_isEditing
                                      && !DownloadManager::sharedInstance().getAllCompletedDownloadTasks().isEmpty());
    refreshAllStartButton();
}

void DownloadViewController::refreshAllStartButton()
{
    if (!m_allStartButton)
        return;
    // Enabled state and mode are worked out separately. One paused and one waiting task give an
    // enabled pause-all, paused tasks alone an enabled start-all, and finished tasks alone a
    // disabled start-all.
    const bool unfinished = std::any_of(m_listData.cbegin(), m_listData.cend(), [](const DownloadTaskPtr& t) {
        return t->downloadState != DownloadTaskStateFinished;
    });
    m_allStartButton->setEnabled(!m_isEditing && unfinished);
    // Pause-all while any task runs or waits its turn, whatever the tasks
    // before it in the list; start-all when none does.
    const bool running = std::any_of(m_listData.cbegin(), m_listData.cend(), [](const DownloadTaskPtr& t) {
        return t->downloadState == DownloadTaskStateWaiting || t->downloadState == DownloadTaskStateDownloading;
    });
    setAllStartMode(!m_isEditing && running ? kAllStartPauseMode : kAllStartStartMode);
}

// Changes tag and picture together, so that what the button shows is also what a click does.
void DownloadViewController::setAllStartMode(int tag)
{
    if (!m_allStartButton)
        return;
    m_allStartButton->setTag(tag);
    m_allStartButton->setImage(Image::named(tag == kAllStartPauseMode ? QStringLiteral("Myspace-Button-Pause-Normal.png")
                                                                      : QStringLiteral("Myspace-Button-Start-Normal.png")));
}

// ------------------------------------------------------------ buttons

void DownloadViewController::didClickAllStartButton()
{
    if (!m_allStartButton)
        return;
    DownloadManager& manager = DownloadManager::sharedInstance();
    // The ids come from the engine's current list, not from m_listData, which dates from the last
    // load.
    const QVariantList ids = downloadPageVideoIDs(manager.getAllDownloadTasks());
    if (m_allStartButton->tag() == kAllStartPauseMode) {
        setAllStartMode(kAllStartStartMode);
        LogCenterDownloadExtend::loggingClickPauseAllDownloadTaskWithIntegerVids(ids);
        manager.pauseAllDownloadTasks();
        reloadDataSourceAndRefreshUI();
        return;
    }
    // Logged before the network is checked, so a click without a connection, or one whose cellular
    // question is refused, is recorded too.
    LogCenterDownloadExtend::loggingClickStartAllDownloadTaskWithIntegerVids(ids);
    ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
    const platform::NetworkStatus network = config.currentReachabilityStatus();
    if (network == platform::NotReachable) {
        showNoNetworkAlert();
        return;
    }
    // On a cellular network the user's consent may arrive after the page is gone. The guarded
    // pointer then reads null, and nothing is started.
    QPointer<DownloadViewController> self(this);
    const auto startAll = [self] {
        if (!self)
            return;
        self->setAllStartMode(kAllStartPauseMode);
        DownloadManager::sharedInstance().startAllDownloadTasks();
        self->reloadDataSourceAndRefreshUI();
    };
    if (network == platform::ReachableViaWWAN) {
        downloadPageStartOnCellular(this, startAll);
        return;
    }
    startAll();
}

// Toggles the mode; startEdit and cancelEdit come through here as well. Tiles read the edit state
// from the page when drawn, so table and open folder are redrawn after the flag has changed.
void DownloadViewController::didClickEdit()
{
    m_isEditing = !m_isEditing;
    if (m_isEditing) {
        if (m_editButton)
            m_editButton->setImage(Image::named(QStringLiteral("Myspace-Button-Cancel-Normal.png")));
        // m_isActiveToEdit tells the log that startEdit, not the edit button, led here. It is
        // cleared after use so that the next click on the button is logged as a click.
        LogCenterDownloadExtend::loggingDownloadEnterEditEventUseGesture(m_isActiveToEdit);
        m_isActiveToEdit = false;
    } else if (m_editButton) {
        m_editButton->setImage(Image::named(QStringLiteral("Myspace-Button-Editor-Normal.png")));
    }
    if (m_downloadTableView)
        m_downloadTableView->reloadData();
    if (m_isFolderOpened)
        refreshFolderView();
    adjustControlButtons();
}

void DownloadViewController::startEdit()
{
    if (m_isEditing)
        return;
    // Must be set before the toggle, which reads and clears it.
    m_isActiveToEdit = true;
    didClickEdit();
}

// Does nothing outside edit mode, so callers need not ask first.
void DownloadViewController::cancelEdit()
{
    if (m_isEditing)
        didClickEdit();
}

void DownloadViewController::didClickShare()
{
    View* root = rootView();
    if (!root)
        return;
    safeReleaseNavigator();
    const auto share = platform::service<DownloadPageWirelessShare>();
    ViewController* navigator = share->makeShareNavigator(userDefaultUtility::getWirelessShareSkipsIntro() ? 1 : 0);
    // Without a share screen no dimming layer goes up: nothing could take it down.
    if (!navigator)
        return;
    if (!m_maskView)
        m_maskView = downloadPageMask(0.2);
    // The dimming layer goes in before the share screen's view so that it lies beneath it.
    root->addSubview(m_maskView);
    setWirelessNavigator(navigator);
    root->addSubview(navigator->view());
    share->shareScreenWillAppear(navigator);
}

// ------------------------------------------------------------ wireless share

void DownloadViewController::setWirelessNavigator(ViewController* navigator)
{
    // Setting the current navigator again must return early: the release below would otherwise
    // destroy the very object being stored.
    if (m_wirelessNavigator == navigator)
        return;
    safeReleaseNavigator();
    m_wirelessNavigator = navigator;
}

// The member is emptied first, then the view leaves the screen. The object itself goes through
// deleteLater, so a call that came from the share screen can still return into it. The dimming
// layer stays up; the caller decides about it.
void DownloadViewController::safeReleaseNavigator()
{
    if (ViewController* navigator = m_wirelessNavigator.data()) {
        m_wirelessNavigator = nullptr;
        if (navigator->isViewLoaded())
            navigator->view()->removeFromSuperview();
        navigator->deleteLater();
    }
}

// Deletes the old layer at once. closeFolder therefore sets m_maskView directly instead of calling
// this, because its layer has to live on until it has faded out.
void DownloadViewController::setMaskView(View* mask)
{
    if (m_maskView == mask)
        return;
    if (View* old = m_maskView.data())
        old->removeAndDelete();
    m_maskView = mask;
}

void DownloadViewController::startWirelessService()
{
    platform::service<DownloadPageWirelessShare>()->startWirelessService();
}

void DownloadViewController::endWirelessService()
{
    platform::service<DownloadPageWirelessShare>()->endService();
    // The notification and the removal of the dimming layer belong to an open share screen;
    // without one, just the service is ended.
    if (m_wirelessNavigator) {
        safeReleaseNavigator();
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("kWirelessShareWirelessShareDidEndNotification"));
        setMaskView(nullptr);
    }
}

// ------------------------------------------------------------ tiles

void DownloadViewController::downloadAction(const DownloadTaskPtr& task)
{
    // In edit mode a tap on a tile must neither start, pause nor play.
    if (m_isEditing || !task)
        return;
    DownloadManager& manager = DownloadManager::sharedInstance();
    const QString aid = downloadPageIdText(task->categoryID);
    const QString vid = downloadPageIdText(task->videoID);
    switch (task->downloadState) {
    case DownloadTaskStateWaiting:
        judgeToStartDownloadTask(task);
        break;
    case DownloadTaskStateDownloading:
        manager.pauseDownloadTask(task);
        LogCenterDownloadExtend::loggingDownloadPauseOneVideoWithAid(aid, vid);
        break;
    case DownloadTaskStatePaused:
        judgeToStartDownloadTask(task);
        LogCenterDownloadExtend::loggingDownloadStartOneVideoWithAid(aid, vid);
        break;
    case DownloadTaskStateMerging:
        break;
    case DownloadTaskStateFailed:
        // A cancelled merge goes straight back to the engine, without the network check or the
        // cellular question. The next two error codes offer deletion instead of another try, and
        // any other code goes through judgeToStartDownloadTask.
        if (task->errorCode == DownloadTaskErrorMergeCancelled)
            manager.startDownloadTask(task);
        else if (task->errorCode == DownloadTaskErrorDataMissing)
            showDeleteOfferAlert(QStringLiteral("缓存失败"), "Download Merge Broken", task);
        else if (task->errorCode == DownloadTaskErrorNotDownloadable)
            showDeleteOfferAlert(QStringLiteral("缓存失败"), "Download URL changed", task);
        else
            judgeToStartDownloadTask(task);
        break;
    case DownloadTaskStateFinished:
        // The finished state does not prove that the file is still on disk, so the path is checked
        // before playing; a missing file leads to the offer to delete the task.
        if (FileOperations::fileExistAtPath(task->savePathVideoFile())) {
            closeFolder();
            playOneDownloadedVideo(task);
            LogCenterDownloadExtend::loggingDownloadPlayVideoWithAid(aid, vid);
        } else {
            showDeleteOfferAlert(QStringLiteral("未找到该视频"), "Download File Broken", task);
        }
        break;
    default:
        break;
    }
    refreshAllStartButton();
}

void DownloadViewController::judgeToStartDownloadTask(const DownloadTaskPtr& task)
{
    ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
    const platform::NetworkStatus network = config.currentReachabilityStatus();
    if (network == platform::NotReachable) {
        // Without a network, a paused task or a failed one with error code 1 to 3 gets the alert
        // and is not started. Other cases, such as a waiting task or a failure with code 4, fall
        // through to the start at the end and are left to the engine.
        const bool needsNetwork = task->downloadState == DownloadTaskStatePaused
                                  || (task->downloadState == DownloadTaskStateFailed && task->errorCode >= 1
                                      && task->errorCode <= 3);
        if (needsNetwork) {
            showNoNetworkAlert();
            return;
        }
    } else if (network == platform::ReachableViaWWAN) {
        // The callback holds the task and no page, so consent still starts the download if the
        // page has gone by then.
        downloadPageStartOnCellular(this, [task] { DownloadManager::sharedInstance().startDownloadTask(task); });
        return;
    }
    DownloadManager::sharedInstance().startDownloadTask(task);
}

void DownloadViewController::playOneDownloadedVideo(const DownloadTaskPtr& task)
{
    const auto album = DownloadAdapter::getVideoAlbumWithDownloadTask(task);
    platform::service<DownloadPagePlayer>()->presentVideoPlayerViewControllerWithVideoAlbum(
        this, album, kDownloadedPlayerType,
        QVariantMap{{QString::fromLatin1(kUserInfoKeyPlayerSourceID), QStringLiteral("1000040001")}});
}

void DownloadViewController::deleteAlbumn(DownloadView* tile)
{
    if (!tile || tile->downloadTasks().isEmpty())
        return;
    const QString quoted = QStringLiteral("\"%1\"").arg(tile->downloadTasks().first()->categoryTitle);
    auto* alert = new M9AlertView(QStringLiteral("删除") + quoted, QStringLiteral("确定删除") + quoted
                                                                     + QStringLiteral("的所有视频?"));
    // The list is copied now, because by the time the user answers the tile may show another album
    // or no longer exist.
    const DownloadTaskList tasks = tile->downloadTasks();
    alert->addButtonWithTitle(QStringLiteral("删除"), [tasks](int, const QString&) {
        DownloadManager::sharedInstance().removeDownloadTasks(tasks);
    });
    alert->addButtonWithTitle(QStringLiteral("取消"));
    alert->show();
}

void DownloadViewController::deleteSingleDownloadTaskOfDownloadView(DownloadView* tile)
{
    if (!tile || tile->downloadTasks().isEmpty())
        return;
    // Held by value, since giving the folder its new list below may change the tile that the task
    // came from.
    const DownloadTaskPtr task = tile->downloadTasks().first();
    if (tile->isInFolder()) {
        // Loads never update the folder's list, so the task has to be taken out by hand. This
        // happens before the engine removes it, because the engine's report leads to a redraw of
        // the folder from this list. A folder left empty is closed.
        DownloadTaskList remaining = m_downloadTasksInFolder;
        remaining.removeIf([&task](const DownloadTaskPtr& t) { return t == task; });
        m_downloadTasksInFolder = remaining;
        if (m_folderView)
            m_folderView->setDownloadTasks(remaining);
        if (remaining.isEmpty())
            closeFolder();
    }
    DownloadManager::sharedInstance().removeDownloadTasks({task});
}

void DownloadViewController::didClickAddMoreDownloadTasksBt(DownloadCell* cell)
{
    Q_UNUSED(cell);
    if (m_downloadTasksInFolder.isEmpty())
        return;
    // The album must be built before closeFolder, which clears the list it is read from. The
    // folder's first task stands for the whole album.
    const VideoAlbumPtr album = VideoAlbum::videoAlbumWithJSONDictionary(
        m_downloadTasksInFolder.first()->toCategoryVideoDict(0));
    cancelEdit();
    closeFolder();
    if (!m_downloadSelectionViewCtrl)
        m_downloadSelectionViewCtrl = std::make_unique<MidPageDownloadSelectionViewControlller>();
    View* sheet = m_downloadSelectionViewCtrl->view();
    sheet->setFrame(Rect(0, 0, 1024, 768));
    m_downloadSelectionViewCtrl->setSheetDelegate(this);
    // A folder of downloads has no episode playing: its first one, which
    // the album names, is no current episode to mark.
    m_downloadSelectionViewCtrl->setMarksAlbumsCurrentEpisode(false);
    m_downloadSelectionViewCtrl->setVideoAlbum(album);
    View* root = rootView();
    // A sheet that is already on screen gets the new album but is not set up or added a second
    // time.
    if (root && sheet->superview() != root) {
        m_downloadSelectionViewCtrl->setupUi();
        m_downloadSelectionViewCtrl->reloadData();
        root->addSubview(sheet);
    }
}

// The view leaves the screen at once and the member is emptied, so the next request makes a fresh
// sheet, even though the old controller lives until the deferred call has run.
void DownloadViewController::closeDownloadSelectionViewController()
{
    if (!m_downloadSelectionViewCtrl)
        return;
    if (m_downloadSelectionViewCtrl->isViewLoaded())
        m_downloadSelectionViewCtrl->view()->removeFromSuperview();
    // The sheet may be the caller: it goes once the call has returned.
    platform::performAfterDelay(this, 0, [closing = std::shared_ptr<MidPageDownloadSelectionViewControlller>(
                                              m_downloadSelectionViewCtrl.release())] {});
}

void DownloadViewController::showTipView(const QString& text, bool successed)
{
    MidPageCommonViewController::showTipView(text, successed, this);
}

void DownloadViewController::refreshDownloadViewByDownloadTask(const DownloadTaskPtr& task)
{
    // Turns the task into a position: group 7 is in row 1 at place 2. If no group holds the task,
    // the search ends at the list's size, and the test below skips the table.
    const qsizetype group = std::find_if(m_categorizedList.cbegin(), m_categorizedList.cend(),
                                         [&task](const DownloadTaskList& g) { return g.contains(task); })
                            - m_categorizedList.cbegin();
    if (group < m_categorizedList.size() && m_downloadTableView) {
        const IndexPath path = IndexPath::forRow(int(group / kPageTilesPerRow), 0);
        // Without a cell for that row there is nothing to refresh; cellForRowAtIndexPath draws the
        // tile from the current task when the row is next needed. Hidden tiles are passed over, as
        // they stand for no group.
        if (auto* cell = qobject_cast<DownloadCell*>(m_downloadTableView->cellForRowAtIndexPath(path))) {
            const size_t place = size_t(group % kPageTilesPerRow);
            if (place < cell->downloadViewList().size() && !cell->downloadViewList()[place]->isHidden())
                cell->downloadViewList()[place]->refreshState();
        }
    }
    if (m_isFolderOpened && m_folderView)
        m_folderView->refreshStateWithDownloadTask(task);
}

// ------------------------------------------------------------ engine callbacks

void DownloadViewController::downloadManagerDidUpdateStatusOfDownloadTask(DownloadManager& manager,
                                                                         const DownloadTaskPtr& task)
{
    Q_UNUSED(manager);
    // Comes before the showing test, so running out of space is reported even while the page is
    // not on screen.
    if (task && task->downloadState == DownloadTaskStateFailed && task->errorCode == DownloadTaskErrorNoSpace)
        showDiskSpaceAlert();
    if (!m_isShowing)
        return;
    refreshDownloadViewByDownloadTask(task);
    adjustControlButtons();
    if (m_capacityView)
        m_capacityView->reloadDeviceSpaceInfo();
}

void DownloadViewController::downloadManagerDidUpdateDownloadProgressOfDownloadTask(DownloadManager& manager,
                                                                                   const DownloadTaskPtr& task)
{
    Q_UNUSED(manager);
    if (!m_isShowing)
        return;
    // Progress refreshes the one tile and the buttons but leaves the capacity view alone, unlike a
    // change of status.
    refreshDownloadViewByDownloadTask(task);
    adjustControlButtons();
}

void DownloadViewController::downloadManagerDidAddOneNewDownloadTask(DownloadManager& manager,
                                                                    const DownloadTaskPtr& task)
{
    Q_UNUSED(manager); Q_UNUSED(task);
    // A new task can add a group or shift the later ones to other places, so refreshing a single
    // tile is not enough; the same goes for removed tasks.
    if (m_isShowing)
        reloadDataSourceAndRefreshUI();
}

void DownloadViewController::downloadManagerDidUpdateStatusOfDownloadTasks(DownloadManager& manager,
                                                                          const DownloadTaskList& tasks)
{
    Q_UNUSED(manager); Q_UNUSED(tasks);
    if (m_isShowing)
        reloadDataSourceAndRefreshUI();
}

void DownloadViewController::downloadManagerDidRemoveDownloadTasks(DownloadManager& manager)
{
    Q_UNUSED(manager);
    if (m_isShowing)
        reloadDataSourceAndRefreshUI();
}

// ------------------------------------------------------------ alerts

void DownloadViewController::showDiskSpaceAlert()
{
    QPointer<DownloadViewController> self(this);
    auto* alert = new M9AlertView(QStringLiteral("磁盘空间不足"), platform::localizedString(QStringLiteral("Disk Space Alert")));
    alert->addCancelButtonWithTitle(QStringLiteral("好的"), [self](int, const QString&) {
        if (self)
            self->reloadDataSourceAndRefreshUI();
    });
    alert->show();
}

void DownloadViewController::showNoNetworkAlert()
{
    // Asks again, so no alert appears if the connection has returned since the caller looked. This
    // also lets any caller use the method without a check of its own.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable)
        return;
    QPointer<DownloadViewController> self(this);
    auto* alert = new M9AlertView(QStringLiteral("网络连接失败"),
                                  platform::localizedString(QStringLiteral("Download No NetWork")));
    alert->addCancelButtonWithTitle(QStringLiteral("好的"), [self](int, const QString&) {
        if (self)
            self->reloadDataSourceAndRefreshUI();
    });
    alert->show();
}

// Offers cancel or delete for a task that cannot be used as it is. The messageKey is looked up in
// the localized strings, while the title is shown as given.
void DownloadViewController::showDeleteOfferAlert(const QString& title, const char* messageKey,
                                                  const DownloadTaskPtr& task)
{
    QPointer<DownloadViewController> self(this);
    auto* alert = new M9AlertView(title, platform::localizedString(QString::fromLatin1(messageKey)));
    alert->addCancelButtonWithTitle(QStringLiteral("取消"), [self](int, const QString&) {
        if (self)
            self->reloadDataSourceAndRefreshUI();
    });
    alert->addButtonWithTitle(QStringLiteral("删除"), [self, task](int, const QString&) {
        // The folder is closed first, because its own list would go on showing the removed task.
        // The removal itself does not depend on the page. The pointer is tested again afterwards,
        // since the engine may call out during the removal.
        if (self)
            self->closeFolder();
        DownloadManager::sharedInstance().removeDownloadTasks({task});
        if (self)
            self->reloadDataSourceAndRefreshUI();
    });
    alert->show();
}

// ------------------------------------------------------------ table

int DownloadViewController::numberOfRowsInSection(TableView* table, int section)
{
    Q_UNUSED(table); Q_UNUSED(section);
    // Rounds up: 11 groups give (11 + 4) / 5 = 3 rows, and an empty list gives 4 / 5 = 0.
    return int((m_categorizedList.size() + kPageTilesPerRow - 1) / kPageTilesPerRow);
}

TableViewCell* DownloadViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<DownloadCell*>(table->dequeueReusableCellWithIdentifier(kPageCellIdentifier));
    if (!cell)
        cell = new DownloadCell(kPageCellIdentifier, false);
    cell->setDelegate(this);
    cell->setCurrentIndex(indexPath.row);
    // mid stops at the end of the list, so with 11 groups row 2 starts at 10 and gets a single
    // group. Index and groups must be set before reloadCellView, which draws from them, because a
    // reused cell still holds those of another row.
    cell->setCategoriedTaskList(m_categorizedList.mid(qsizetype(indexPath.row) * kPageTilesPerRow, kPageTilesPerRow));
    cell->reloadCellView();
    return cell;
}

double DownloadViewController::heightForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    Q_UNUSED(table);
    // The open row makes room for the folder: a height of 299 gives 299 + 238 - 34 = 503, and 537
    // gives 741. With no folder open the index is -1 after closeFolder, which matches no row.
    if (indexPath.row == m_currentOpenedCellIndex)
        return m_folderHeight + kPageRowHeight - 34;
    return kPageRowHeight;
}

double DownloadViewController::heightForFooterInSection(TableView* table, int section)
{
    Q_UNUSED(table); Q_UNUSED(section);
    return 30;
}

View* DownloadViewController::viewForFooterInSection(TableView* table, int section)
{
    Q_UNUSED(table); Q_UNUSED(section);
    auto* footer = new View(Rect(0, 0, 1024, 30));
    footer->setBackgroundColor(Qt::transparent);
    return footer;
}

void DownloadViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    // Limits the pull-down to 160 points and keeps the horizontal offset.
    if (scrollView == m_downloadTableView && scrollView->contentOffset().y <= -160)
        scrollView->setContentOffset(Point(scrollView->contentOffset().x, -160));
}

// ------------------------------------------------------------ the album folder

int DownloadViewController::folderPlaces() const
{
    // Outside edit mode the add-more button takes a place of its own. Five tasks thus need six
    // places, which means the tall folder, but five places and the low one while editing.
    return int(m_downloadTasksInFolder.size()) + (m_isEditing ? 0 : 1);
}

// The order matters: the task list decides the folder's height, the row index decides the height
// of the open row, and the animation needs both dimming layer and folder view in place. A second
// folder cannot open while one is open.
void DownloadViewController::openFolder(DownloadCell* cell)
{
    if (m_isFolderOpened || !cell)
        return;
    m_isFolderOpened = true;
    m_tableViewOffsetBeforeOpenFolder = 0;
    m_downloadTasksInFolder = cell->taskListInFolder();
    m_currentOpenedCellIndex = cell->currentIndex();
    showFolderMaskView();
    setupFolderViewWithOpenedFolderIndex(cell->openedFolderIndex());
    startOpenFolderAnimationWithDownloadCell(cell);
}

void DownloadViewController::showFolderMaskView()
{
    if (!m_maskView) {
        Button* mask = downloadPageMask(0.3);
        // A tap beside the folder lands on this layer and closes it.
        mask->addTarget(this, &DownloadViewController::closeFolder, ControlEventTouchUpInside);
        m_maskView = mask;
    }
    View* root = rootView();
    if (!root)
        root = view();
    root->addSubview(m_maskView);
}

void DownloadViewController::setupFolderViewWithOpenedFolderIndex(int index)
{
    if (m_folderView)
        m_folderView->removeAndDelete();
    // Up to five places fit in one row of tiles. From the sixth on the folder is taller by 238,
    // the height of one page row.
    m_folderHeight = folderPlaces() < 6 ? 299 : 537;
    auto* folder = new DownloadFolderView(Rect(view()->frame().x(), 0, 1024, m_folderHeight));
    folder->setDownloadTasks(m_downloadTasksInFolder);
    folder->setCurrentFolderIndex(index);
    folder->setTotalHeight(m_folderHeight);
    folder->setShouldAddCacheBtn(!m_isEditing);
    // Comes after the setters, so that it builds the tiles from the new list, height and button
    // choice.
    folder->reload();
    m_folderView = folder;
}

void DownloadViewController::startOpenFolderAnimationWithDownloadCell(DownloadCell* cell)
{
    TableView* table = m_downloadTableView.data();
    if (!table || !m_folderView)
        return;
    const int places = folderPlaces();
    const auto path = table->indexPathForCell(cell);
    const double rowTop = path ? kPageRowHeight * path->row : 0;
    // The offset the table will scroll to. A low folder brings the opened row to the top. A tall
    // one scrolls 238 - 76 = 162 further, so row 2 goes to 476 + 162 = 638.
    double t = rowTop;
    if (places >= 6)
        t += kPageRowHeight - 76;
    // Adds space at the bottom when the content is too short to scroll that far. Three rows and
    // the footer make 744; for an offset of 476 and a 501-high table the inset is 476 + 501 - 744
    // = 233. A negative result becomes 0.
    const double inset = std::max(0.0, t + table->bounds().height() - table->contentSize().height);
    table->setContentInset(EdgeInsets{0, 0, inset, 0});
    view()->setClipsToBounds(true);
    // Where the row's lower edge is now. Row 1 with the table scrolled by 100 gives 238 + 238 -
    // 100 = 376, so the folder starts at 456, with 687 as the lowest start. The value is kept
    // because closeFolder sends the folder of the last row back there.
    const double rowBottomOnScreen = rowTop + kPageRowHeight - table->contentOffset().y;
    m_tableViewOffsetBeforeOpenFolder = std::min(687.0, rowBottomOnScreen + 80);
    Rect start = m_folderView->frame();
    // Starts with no height, so the animation makes the folder grow out of this line.
    m_folderView->setFrame(Rect(start.x(), m_tableViewOffsetBeforeOpenFolder, start.width(), 0));
    View* root = rootView();
    if (!root)
        root = view();
    // Above the dimming layer, so that touches on the folder reach its tiles and do not close it.
    root->insertSubviewAbove(m_folderView, m_maskView);
    // Makes the table ask for the row height again, which now includes the folder.
    if (path)
        table->reloadRowsAtIndexPaths({*path}, TableViewRowAnimation::None);

    // What the block uses is copied into locals, so [=] does not capture the page, and the guarded
    // pointers cover views that disappear before it runs.
    QPointer<DownloadFolderView> folder = m_folderView;
    QPointer<View> mask = m_maskView;
    QPointer<View> bar = m_headerView;
    const double x = view()->frame().x();
    const double height = m_folderHeight;
    QPointer<TableView> tableRef = table;
    View::animate(0.3, 0, AnimationOptionCurveEaseInOut, [=] {
        if (places < 6) {
            if (folder)
                folder->setFrame(Rect(x, 318, 1024, height));
        } else {
            // A tall folder needs the page's upper part: the bar slides up to -5, the table
            // follows to 53, and the folder comes to rest at 612 - 537 + 21 = 96.
            if (tableRef)
                tableRef->setFrame(Rect(0, 53, 1024, 514));
            if (bar)
                bar->setFrame(Rect(0, -5, 1024, 58));
            if (folder)
                folder->setFrame(Rect(x, 612 - height + 21, 1024, height));
        }
        if (tableRef)
            tableRef->setContentOffset(Point(0, t));
        if (mask)
            mask->setBackgroundColor(QColor(0, 0, 0, int(0.3 * 255)));
    });
    // The cell is looked up again by its path, because reloading the row may have replaced the one
    // passed in.
    if (path)
        if (auto* row = qobject_cast<DownloadCell*>(table->cellForRowAtIndexPath(*path)))
            row->reloadCellView();
    // The folder is placed for this one offset, so the table stays still until closeFolder allows
    // scrolling again.
    table->setScrollEnabled(false);
}

void DownloadViewController::closeFolder()
{
    if (!m_isFolderOpened)
        return;
    // Cleared first, so a further call during the closing returns at once.
    m_isFolderOpened = false;
    TableView* table = m_downloadTableView.data();
    // Row, row count and task count are read now, because the index and the task list are reset
    // below while the animation still needs values based on them.
    const int c = m_currentOpenedCellIndex;
    const int rows = table ? table->numberOfRowsInSection(0) : 0;
    const int k = int(m_downloadTasksInFolder.size());
    DownloadCell* below = table ? qobject_cast<DownloadCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(c + 1, 0)))
                                : nullptr;
    double offset = 0;
    double endTop = 0;
    // The first row, and any row but the last, is left at the top of the table. The last of
    // several rows is left one place down: with four rows, closing row 3 scrolls to 238 * 2 = 476,
    // and the folder shrinks towards the place it opened from.
    if (c == 0 || c < rows - 1) {
        offset = kPageRowHeight * c;
        endTop = k >= 4 ? 318 : (m_folderView ? m_folderView->frame().y() : 0);
    } else if (c == rows - 1) {
        offset = kPageRowHeight * (c - 1);
        endTop = m_tableViewOffsetBeforeOpenFolder;
    }
    // Must come before the reload, so that heightForRowAtIndexPath gives the row its normal height
    // again. The range test covers a row that no longer exists after tasks were removed.
    m_currentOpenedCellIndex = -1;
    if (table && c >= 0 && c < rows)
        table->reloadRowsAtIndexPaths({IndexPath::forRow(c, 0)}, TableViewRowAnimation::None);

    // The local pointers carry the views through the fade while the members are emptied at once. A
    // folder opened in the meantime then gets its own view and layer, and the completion block
    // deletes just the old ones.
    QPointer<DownloadFolderView> folder = m_folderView;
    QPointer<View> mask = m_maskView;
    QPointer<View> bar = m_headerView;
    QPointer<TableView> tableRef = table;
    QPointer<DownloadCell> belowRef = below;
    m_folderView = nullptr;
    m_maskView = nullptr;
    View::animate(0.3, 0, AnimationOptionCurveEaseInOut,
                  [=] {
                      if (folder)
                          folder->setFrame(Rect(folder->frame().x(), endTop, 1024, 0));
                      if (k >= 4) {
                          if (tableRef)
                              tableRef->setFrame(kPageTableFrame);
                          if (bar) {
                              bar->setFrame(kPageBarFrame);
                              bar->setAlpha(1);
                          }
                      }
                      if (tableRef) {
                          tableRef->setContentInset(EdgeInsets());
                          tableRef->setContentOffset(Point(0, offset));
                      }
                      if (mask)
                          mask->setAlpha(0);
                      if (folder)
                          folder->setAlpha(0);
                  },
                  [=](bool) {
                      for (QPointer<View> v : {QPointer<View>(folder.data()), mask})
                          if (v)
                              v->removeAndDelete();
                      // The row below is redrawn at the end, if its cell still exists.
                      if (belowRef)
                          belowRef->reloadCellView();
                  });
    if (table)
        table->setScrollEnabled(true);
    m_downloadTasksInFolder.clear();
    if (m_headerView)
        m_headerView->setUserInteractionEnabled(true);
}

void DownloadViewController::refreshFolderView()
{
    // Hands over the page's list and edit state and redraws. The height stays as
    // setupFolderViewWithOpenedFolderIndex chose it on opening.
    if (!m_folderView)
        return;
    m_folderView->setDownloadTasks(m_downloadTasksInFolder);
    m_folderView->setShouldAddCacheBtn(!m_isEditing);
    m_folderView->reload();
}

// Removes the folder view at once and without animation, as the destructor needs; closeFolder is
// the animated way.
void DownloadViewController::releaseFolderViews()
{
    if (m_folderView)
        m_folderView->removeAndDelete();
}
