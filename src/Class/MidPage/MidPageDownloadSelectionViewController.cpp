/*
 * Lets the user pick episodes of an album and a picture quality, and hands the picks to the
 * download manager. setVideoAlbum comes first, because the list type it settles decides the
 * panel's height and the list class that setupUi builds. reloadData then asks the album for its
 * information and a page of episodes, and the answers return through the album observer methods,
 * which fill the list and build the quality bar. Taps collect in m_selectedDetailItems, which
 * drives the commit button and its count badge. Committing turns the picks into tasks, shows the
 * answer as a tip and ends in closeDownloadPage, with or without the badge's flight.
 */
#include "Class/MidPage/MidPageDownloadSelectionViewController.h"

#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/View/DownLoadDragView.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadAdapter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;
using namespace platform::ui::fonts;

namespace {

const char* const kDownloadSheetCloseAllNotification = "kNotificationCloseAllPopUpViews";
constexpr double kDownloadSheetPanelWidth = 625;
constexpr int kDownloadSheetBadgeSize = 26;

// The qualities are single bits, so that an album's offer fits in one mask; by these names a lower
// number is the finer picture. Another value gives an empty name.
QString downloadSheetQualityName(int quality)
{
    switch (quality) {
    case 4: return QStringLiteral("标清");
    case 2: return QStringLiteral("高清");
    case 1: return QStringLiteral("超清");
    default: return {};
    }
}

ImageView* downloadSheetImageView(const Rect& frame, const Image& image)
{
    auto* view = new ImageView(frame);
    view->setImage(image);
    return view;
}

// Null when the shell's controller is not an STTabBarController; holderView and downloadAnimation
// both have a way on without it.
STTabBarController* downloadSheetTabBar()
{
    return qobject_cast<STTabBarController*>(platform::service<QMPlayerAppShell>()->tabBarController());
}

} // namespace

// Code 0 is the one success, and showAddDownloadTaskTipe relies on that. A code not listed gives
// an empty string, which means that no tip is shown.
QString downloadSheetTipOfAnswer(int code)
{
    switch (code) {
    case 0: return QStringLiteral("成功加入缓存列表");
    case 1: return QStringLiteral("添加失败，任务已存在");
    case 2: return QStringLiteral("添加失败，下载任务达到最大数");
    case 3: return QStringLiteral("添加失败，磁盘空间不足");
    case 4: return QStringLiteral("添加失败，下载地址无效");
    case 5: return QStringLiteral("添加失败，当前地区不允许下载");
    case 6: return QStringLiteral("添加失败，当前网络不支持添加下载任务");
    case -1: return QStringLiteral("添加失败，未知错误");
    default: return {};
    }
}

// Picks the quality to preselect from the preferred one, d, and the mask of offered ones. The
// result can be a quality that is not offered: with offered 0 it is 2. getDefaultQualityIndex
// deals with that by falling back to the first entry.
int downloadSheetDefaultQuality(int d, int offered)
{
    const bool has1 = offered & 1;
    const bool has2 = offered & 2;
    const bool has4 = offered & 4;
    switch (d) {
    case 1:
    case 8:
        if (has1)
            return 1;
        // Without 1 the next finer one wins: offered 6 (2 and 4) gives 2, and offered 4 alone
        // gives 4.
        return has4 && !has2 ? 4 : 2;
    case 2:
        if (has2)
            return 2;
        // A missing 2 goes down before it goes up: offered 5 (1 and 4) gives 4, and only offered 1
        // alone gives 1.
        if (has4)
            return 4;
        return has1 ? 1 : 2;
    case 4:
        if (has4)
            return 4;
        // Without 4 the nearest one wins: offered 3 (1 and 2) gives 2, and offered 1 alone gives
        // 1.
        return has1 && !has2 ? 1 : 2;
    default:
        return 2;
    }
}

MidPageDownloadSelectionViewControlller::MidPageDownloadSelectionViewControlller()
{
    // The callback holds a guarded pointer instead of this, so a notification that finds the sheet
    // gone does nothing.
    const QPointer<MidPageDownloadSelectionViewControlller> self(this);
    m_closeAllObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kDownloadSheetCloseAllNotification), nullptr, [self](const platform::Notification&) {
            if (self)
                self->closeDownloadPage();
        });
}

MidPageDownloadSelectionViewControlller::~MidPageDownloadSelectionViewControlller()
{
    // The badge can hang in the tab bar's view or in the superview, outside this controller's own
    // view, so it would not go away with that view and has to be removed here.
    removeCacheNumberView();
    m_closeAllObserver.reset();
    if (m_observed)
        m_observed->removeObserver(this);
    m_observed = nullptr;
    m_delegate = nullptr;
}

void MidPageDownloadSelectionViewControlller::loadView()
{
    auto* root = new View(Rect(0, 0, 1024, 768));
    root->setBackgroundColor(Qt::transparent);
    root->setAutoresizesSubviews(false);
    setView(root);
}

void MidPageDownloadSelectionViewControlller::viewDidLoad()
{
    MidPageCommonViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    view()->setAutoresizesSubviews(false);
}

void MidPageDownloadSelectionViewControlller::setVideoAlbum(const VideoAlbumPtr& album)
{
    // Setting the same album again changes nothing, so the observer is not registered twice and
    // the list type stays.
    if (album == videoAlbum())
        return;
    // m_observed is a plain pointer that does not keep the album alive, so the observer is taken
    // off before the base class is given the new album and may let go of the old one.
    if (m_observed)
        m_observed->removeObserver(this);
    m_observed = nullptr;
    MidPageCommonViewController::setVideoAlbum(album);
    if (!album)
        return;
    // Asked only after the base class has been given the new album. An album without a list type
    // of its own is shown as posters, so m_listType is not None once an album is set.
    const int base = getVideoListType();
    m_listType = base == MidPageVideoListTypeNone ? MidPageVideoListTypePosters : base;
    album->addObserver(this);
    m_observed = album.get();
}

// ==================================================================== layout

void MidPageDownloadSelectionViewControlller::setupUi()
{
    setupBackgroundView();
    setupSelectionView();
}

void MidPageDownloadSelectionViewControlller::setupBackgroundView()
{
    if (!m_maskView) {
        auto* mask = new View(Rect(0, 0, view()->frame().width(), view()->frame().height()));
        mask->setBackgroundColor(QColor(0, 0, 0, 51));
        mask->setUserInteractionEnabled(false);
        m_maskView = mask;
    }
    if (!m_maskView->superview())
        view()->addSubview(m_maskView);
}

void MidPageDownloadSelectionViewControlller::setupSelectionView()
{
    // The number button grid is 204 high against 333 for the other lists, hence the lower panel.
    // In a 1024 by 768 view the panel's origin is (199, 219) for the grid and (199, 160)
    // otherwise.
    const double height = m_listType == MidPageVideoListTypeNumberButtons ? 330 : 448;
    if (!m_selectionView) {
        auto* panel = new View();
        panel->setBackgroundColor(Qt::transparent);
        m_selectionView = panel;
    }
    m_selectionView->setFrame(Rect(std::floor((view()->frame().width() - kDownloadSheetPanelWidth) / 2),
                                   std::floor((view()->frame().height() - height) / 2), kDownloadSheetPanelWidth,
                                   height));
    if (!m_selectionView->superview())
        view()->addSubview(m_selectionView);
    if (!m_backgroundImageView) {
        auto* bg = new ImageView();
        bg->setUserInteractionEnabled(false);
        m_backgroundImageView = bg;
    }
    if (m_listType == MidPageVideoListTypeNumberButtons) {
        m_backgroundImageView->setImage(
            Image::named(QStringLiteral("DetailsPageTV-AlertBg-AddCache.png")).resizable(EdgeInsets(25, 25, 40, 25)));
        // The picture reaches past the panel to leave room for its border: 15 on the left and
        // right (655 = 625 + 30), 7 above and 23 below.
        m_backgroundImageView->setFrame(Rect(-15, -7, 655, height + 30));
    } else {
        m_backgroundImageView->setImage(
            Image::named(QStringLiteral("Upload-Bg.png")).resizable(EdgeInsets(100, 25, 50, 25)));
        // This picture has a deeper border: 25 above the panel and 30 below it.
        m_backgroundImageView->setFrame(Rect(-15, -25, 655, height + 55));
    }
    if (!m_backgroundImageView->superview())
        m_selectionView->insertSubview(m_backgroundImageView, 0);
    // The list has to exist before the buttons are laid out, since setupButtons places the commit
    // button under the list's frame.
    loadVideoListView();
    setupButtons();
}

void MidPageDownloadSelectionViewControlller::loadVideoListView()
{
    // The list is built anew on each call, as its class depends on the list type. The old one is
    // cut off from this controller first, so that it cannot call back while it is being taken
    // down.
    if (m_listView) {
        m_listView->setDelegate(nullptr);
        m_listView->setDataSource(nullptr);
        m_listView->removeAndDelete();
    }
    MidPageVideoListBaseDownloadView* list = nullptr;
    switch (m_listType) {
    case MidPageVideoListTypeNumberButtons:
        list = new MidPageVideoListDownloadSeriesView(Rect(10, 60, 605, 204));
        break;
    case MidPageVideoListTypeYearMonth:
        list = new MidPageVideoListDownloadIndexListView(Rect(10, 60, 605, 333));
        break;
    default:
        list = new MidPageVideoListDownloadListView(Rect(10, 60, 605, 333));
        break;
    }
    // Type, delegate and data source are set before the list joins the panel, so it is already
    // able to ask its questions when it is first laid out.
    list->setListType(m_listType);
    list->setDelegate(this);
    list->setDataSource(this);
    m_selectionView->addSubview(list);
    m_listView = list;
}

void MidPageDownloadSelectionViewControlller::setupButtons()
{
    const Rect panel = m_selectionView->frame();
    if (!m_closeBt) {
        auto* close = new Button();
        close->setBackgroundImage(Image::named(QStringLiteral("DetailsPageTV-AddCache-Exit.png")));
        close->addTarget(this, &MidPageDownloadSelectionViewControlller::closeDownloadPage, ControlEventTouchUpInside);
        m_closeBt = close;
    }
    // The button belongs to the outer view, so its frame is in that view's coordinates and has to
    // follow the panel's. It juts out 13 to the right of the panel and 10 above it.
    m_closeBt->setFrame(Rect(panel.x() + panel.width() - 30, panel.y() - 10, 43, 44));
    if (!m_closeBt->superview())
        view()->addSubview(m_closeBt);
    if (!m_commitBt) {
        auto* commit = new Button();
        commit->setTitle(QStringLiteral("立即缓存"));
        commit->setBackgroundImage(
            Image::named(QStringLiteral("Download-AddCache-Commit.png")).resizable(EdgeInsets(0, 10, 0, 10)));
        commit->setTitleColor(QColor(96, 97, 97));
        commit->setTitleShadowColor(QColor(232, 232, 232));
        commit->titleLabel()->setShadowOffset(Size(0, 1));
        commit->titleLabel()->setFont(systemFont(19));
        // Nothing is chosen at first; videoDidClick enables the button with the first pick and
        // disables it again when the last one is dropped.
        commit->setEnabled(false);
        commit->addTarget(this, &MidPageDownloadSelectionViewControlller::didClickCommitBt, ControlEventTouchUpInside);
        m_commitBt = commit;
    }
    // With the list at 60 and 333 high, the button starts at 401 and ends at 445, just inside the
    // panel's 448; with the number grid it runs from 272 to 316 of 330.
    const Rect list = m_listView ? m_listView->frame() : Rect(10, 60, 605, 333);
    m_commitBt->setFrame(Rect(239, list.y() + list.height() + 8, 146, 44));
    if (!m_commitBt->superview())
        m_selectionView->addSubview(m_commitBt);
}

void MidPageDownloadSelectionViewControlller::setupQualitySelectionView()
{
    // The bar is built once. With no quality known yet the method leaves without a bar, and the
    // next page of episodes that loads tries again.
    if (m_qualitySelectionView || !m_selectionView)
        return;
    const QList<int> values = getAvaliableDownloadQuality();
    if (values.isEmpty())
        return;
    auto* bar = new MidPageDownloadQualitySelectionView(Rect(0, 0, 351, 50));
    bar->createDownloadQualityBarWithQualityData(getAvaliableDownloadQualityNames());
    // Names and numbers come from the same list in the same order, so an index in the bar picks
    // the matching value in chosenQuality.
    QVariantList numbers;
    for (int q : values)
        numbers.append(q);
    bar->setQualityValues(numbers);
    // The frame is read back after the bar has been filled, so the centring uses the width the bar
    // has by then and not necessarily the 351 given above.
    const Rect f = bar->frame();
    bar->setFrame(Rect(std::floor((kDownloadSheetPanelWidth - f.width()) / 2), 10, f.width(), f.height()));
    bar->setDownloadQualityDelegate(this);
    m_selectionView->addSubview(bar);
    m_qualitySelectionView = bar;
    // A preselection is made only where there is a choice between two or more qualities.
    if (values.size() >= 2)
        bar->selectIndex(getDefaultQualityIndex());
}

// ==================================================================== loading

void MidPageDownloadSelectionViewControlller::reloadData()
{
    const VideoAlbumPtr album = videoAlbum();
    if (!album)
        return;
    // The episodes need the album's information. The load's answer arrives in
    // videoAlbumLoadAlbumInfo, which calls this method again to go on from here. An album whose
    // aid is not positive skips this step.
    if (album->albumInfoLoadStatus() != VideoAlbumLoadStatusLoaded && album->aid > 0) {
        if (m_listView)
            m_listView->loadingViewShow(true);
        album->loadAlbumInfo();
        return;
    }
    if (m_listView)
        m_listView->loadingViewShow(false);
    // A single video without an aid has nothing to fetch, so its current item is handed to the
    // observer method as if page 0 had just loaded. Without a current item the list is simply
    // empty.
    if (album->isSingleVideoAlbum() && album->aid < 1) {
        const VideoItemPtr item = album->currVideoItem();
        videoAlbumLoadVideoItems(*album, item ? VideoItemList{item} : VideoItemList{}, 0, true);
        return;
    }
    // The list opens where the episode it marks lies; with none marked, at
    // its start.
    const OptionalIndexPath path = getCurVideoVid().value_or(0) != 0 ? album->currIndexPath() : std::nullopt;
    int page = path ? path->page : 0;
    int index = path ? path->index : -1;
    // The number grid counts through the whole album instead of page by page, so page and index
    // are folded into one number: page 2, index 3 with 50 to a page becomes 103 on page 0.
    if (m_listType == MidPageVideoListTypeNumberButtons && path) {
        index = page * album->videoItemsPageSize() + index;
        page = 0;
    }
    if (m_listView) {
        if (album->isSingleVideoAlbum()) {
            m_listView->loadingViewShow(true);
            m_listView->selectPageByPageIndexWithoutAction(page);
            m_listView->setCurrentSectitonIndex(page);
            m_listView->setCurrentPlayingVideoIndex(index);
        } else {
            m_listView->setCurrentSectitonIndex(page);
            m_listView->setCurrentPlayingVideoIndex(index);
            m_listView->loadingViewShow(true);
        }
        // Scrolling makes sense only when an episode is marked; otherwise the index is -1 and the
        // list stays at its start.
        m_listView->setShouldScrollToCurrentPlayingVideo(path.has_value());
    }
    // The page is read back from the list, so the page requested is the one that
    // videoAlbumLoadVideoItems will compare the answer with.
    album->loadVideoItemsOfPageIndex(m_listView ? m_listView->currentSectitonIndex() : page);
}

void MidPageDownloadSelectionViewControlller::videoAlbumLoadAlbumInfo(VideoAlbum& album, const VideoAlbumInfoPtr&,
                                                                      bool success)
{
    if (&album != videoAlbum().get())
        return;
    if (m_listView)
        m_listView->loadingViewShow(false);
    if (success)
        reloadData();
    else if (m_listView)
        m_listView->networkErrShow(true);
}

void MidPageDownloadSelectionViewControlller::videoAlbumLoadVideoItems(VideoAlbum& album, const VideoItemList& items,
                                                                       int page, bool success)
{
    if (&album != videoAlbum().get())
        return;
    if (!success) {
        if (m_listView) {
            m_listView->loadingViewShow(false);
            m_listView->networkErrShow(true);
        }
        return;
    }
    if (m_listView) {
        // An answer for a page the user has since left is dropped, so it cannot overwrite the page
        // now showing.
        if (page != m_listView->currentSectitonIndex())
            return;
        m_listView->loadingViewShow(false);
        int total = album.videoItemsCount();
        int pages = album.videoItemsPageCount();
        // An album that reports no count, as a single video may, is shown as one page holding just
        // the items that came.
        if (total == 0) {
            total = int(items.size());
            pages = 1;
        }
        m_listView->setVideoTotalCount(total, pages, album.videoItemsPageSize());
        m_listView->showVideos(items, page);
    }
    if (!m_qualitySelectionView)
        setupQualitySelectionView();
}

void MidPageDownloadSelectionViewControlller::retryToLoadVideoList(MidPageVideoListBaseView* listView)
{
    if (listView == m_listView.data())
        reloadData();
}

void MidPageDownloadSelectionViewControlller::videoPageChanged(int page)
{
    // A list without paging shows the loading view in place of its content, so its page control is
    // hidden too until the new page is there.
    if (m_listView && !m_listView->supportPaging()) {
        m_listView->loadingViewShow(true);
        if (m_listView->pageContrl())
            m_listView->pageContrl()->setHidden(true);
    }
    if (const VideoAlbumPtr album = videoAlbum())
        album->loadVideoItemsOfPageIndex(page);
}

bool MidPageDownloadSelectionViewControlller::isLoadingPageVideos()
{
    const VideoAlbumPtr album = videoAlbum();
    return album && m_listView
           && album->videoItemsLoadStatusForPageIndex(m_listView->currentSectitonIndex()) == VideoAlbumLoadStatusLoading;
}

std::optional<QVariantList> MidPageDownloadSelectionViewControlller::getIndexingData()
{
    // Only an album with cid 7 whose information has arrived has an index of years and months; for
    // others the empty optional says that there is none.
    const VideoAlbumPtr album = videoAlbum();
    if (album && album->cid() == 7 && album->albumInfo)
        return album->albumInfo->sortedYearsAndMonths;
    return std::nullopt;
}

std::optional<bool> MidPageDownloadSelectionViewControlller::hasNextPage()
{
    const VideoAlbumPtr album = videoAlbum();
    // With 3 pages, page 1 has a next one and page 2 has not. A page count of 0 also gives false,
    // since 0 is not below -1.
    return album && m_listView && m_listView->currentSectitonIndex() < album->videoItemsPageCount() - 1;
}

std::optional<int> MidPageDownloadSelectionViewControlller::getCurVideoVid()
{
    const VideoAlbumPtr album = videoAlbum();
    // 0 stands for no marked episode; reloadData then opens the list at its start.
    return album && m_marksAlbumsCurrentEpisode ? album->currVid() : 0;
}

// ==================================================================== qualities

QList<int> MidPageDownloadSelectionViewControlller::getAvaliableDownloadQuality() const
{
    const VideoAlbumPtr album = videoAlbum();
    const int offered = album ? album->availableDownloadQualities() : 0;
    QList<int> values;
    for (int q : kDownloadSheetQualities)
        if (offered & q)
            values.append(q);
    return values;
}

QStringList MidPageDownloadSelectionViewControlller::getAvaliableDownloadQualityNames() const
{
    QStringList names;
    for (int q : getAvaliableDownloadQuality())
        names.append(downloadSheetQualityName(q));
    return names;
}

int MidPageDownloadSelectionViewControlller::getDefaultQualityIndex() const
{
    const VideoAlbumPtr album = videoAlbum();
    const int value = downloadSheetDefaultQuality(ConfigurationCenter::sharedCenter().defaultDownloadQuality(),
                                                  album ? album->availableDownloadQualities() : 0);
    // The preferred quality may be missing from the offer, in which case indexOf gives -1 and the
    // first entry is taken.
    const int index = getAvaliableDownloadQuality().indexOf(value);
    return index < 0 ? 0 : index;
}

void MidPageDownloadSelectionViewControlller::didSelectQualityWithIndex(int index)
{
    // Only leaving the suggested quality counts as a decision; downloadVideosWithAnimation then
    // stores the chosen quality as the new default.
    if (index != getDefaultQualityIndex())
        m_shouldSaveDefalutQuality = true;
}

int MidPageDownloadSelectionViewControlller::chosenQuality() const
{
    // 0 means that no quality was chosen: there is no bar, or its index lies outside the values.
    // It goes to the download adapter as it is.
    if (!m_qualitySelectionView)
        return 0;
    const QVariantList& values = m_qualitySelectionView->qualityValues();
    const int index = m_qualitySelectionView->currentIndex();
    return index >= 0 && index < values.size() ? values.at(index).toInt() : 0;
}

// ==================================================================== choosing

void MidPageDownloadSelectionViewControlller::videoDidClick(const VideoItemPtr& item)
{
    if (!item)
        return;
    // A tap toggles the episode. New picks go to the end, so the tasks are later made in the order
    // of the taps.
    const int at = m_selectedDetailItems.indexOf(item);
    if (at >= 0)
        m_selectedDetailItems.removeAt(at);
    else
        m_selectedDetailItems.append(item);
    if (!m_commitBt)
        return;
    if (!m_selectedDetailItems.isEmpty()) {
        // The trailing spaces push the centred title to the left and make room for the count badge
        // at the button's right.
        m_commitBt->setTitle(QStringLiteral("立即缓存     "));
        m_commitBt->setEnabled(true);
        addCacheNumberView(int(m_selectedDetailItems.size()));
    } else {
        m_commitBt->setTitle(QStringLiteral("立即缓存"));
        m_commitBt->setEnabled(false);
        removeCacheNumberView();
    }
}

bool MidPageDownloadSelectionViewControlller::videoIsSelected(const VideoItemPtr& item)
{
    return m_selectedDetailItems.contains(item);
}

bool MidPageDownloadSelectionViewControlller::videoIsDownloaded(const VideoItemPtr& item)
{
    // The vids are collected at the first question and kept, so that the list can ask for each
    // episode without going through the download manager again. Any task of the album counts,
    // whatever its state, unless it carries no video ID.
    if (!m_downloadedVids) {
        m_downloadedVids.emplace();
        const VideoAlbumPtr album = videoAlbum();
        if (album)
            for (const auto& task : DownloadManager::sharedInstance().getAllDownloadTasksByCategoryID(album->aid))
                if (task->videoID)
                    m_downloadedVids->append(*task->videoID);
    }
    return item && m_downloadedVids->contains(qint64(item->vid));
}

// ==================================================================== adding

void MidPageDownloadSelectionViewControlller::didClickCommitBt()
{
    // The setting has three outcomes: an alert already on screen swallows the tap, AskNow waits
    // for the user's answer, and any other style starts at once. A refusal leaves the sheet open
    // with its picks.
    const HugeFlowAlertStyle style = ConfigurationCenter::sharedCenter().getHugeFlowActionAlertStyle();
    if (style == HugeFlowAlertStyle::AlertShowing)
        return;
    if (style == HugeFlowAlertStyle::AskNow) {
        const QPointer<MidPageDownloadSelectionViewControlller> self(this);
        platform::service<DownloadSheetShell>()->showHugeAction3GAlertWithCallBack([self](bool goOn) {
            if (self && goOn)
                self->downloadVideosWithAnimation();
        });
        return;
    }
    downloadVideosWithAnimation();
}

void MidPageDownloadSelectionViewControlller::downloadVideosWithAnimation()
{
    const QList<VideoItemPtr> chosen = m_selectedDetailItems;
    const int quality = chosenQuality();
    DownloadTaskList tasks;
    // An episode for which the adapter makes no task is left out; the others still go to the
    // manager in one call, which gives one answer for the lot.
    for (const VideoItemPtr& item : chosen)
        if (auto task = DownloadAdapter::getDownloadTaskWithVideoAlbum(videoAlbum(), quality, item))
            tasks.append(task);
    const DownloadManagerAddResult answer = DownloadManager::sharedInstance().addNewDownloadTasks(tasks);
    showAddDownloadTaskTipe(int(answer));
    if (m_shouldSaveDefalutQuality)
        ConfigurationCenter::sharedCenter().setDefaultDownloadQuality(quality);
    // Both ways end in closeDownloadPage, whatever the manager answered; the tip has been shown by
    // then.
    if (m_shouldShowDownloadAnimation)
        downloadAnimation();
    else
        closeDownloadPage();
}

void MidPageDownloadSelectionViewControlller::showAddDownloadTaskTipe(int code)
{
    const QString tip = downloadSheetTipOfAnswer(code);
    if (tip.isEmpty())
        return;
    // The delegate comes first because this sheet is about to close, and a tip shown in its own
    // view would go with it.
    if (m_delegate)
        m_delegate->showTipView(tip, code == 0);
    else
        MidPageCommonViewController::showTipView(tip, code == 0);
}

void MidPageDownloadSelectionViewControlller::closeDownloadPage()
{
    // The badge may lie outside the sheet's view, so it is removed explicitly. The delegate is
    // called last, and nothing here touches the sheet after that.
    removeCacheNumberView();
    if (m_delegate)
        m_delegate->closeDownloadSelectionViewController();
}

// ==================================================================== badge and flight

View* MidPageDownloadSelectionViewControlller::holderView()
{
    // A badge that is to fly to the tab bar has to live in the tab bar's view, above the sheet.
    // Without the flight, or without a tab bar, the sheet's superview will do, and failing that
    // its own view.
    if (m_shouldShowDownloadAnimation)
        if (STTabBarController* tabs = downloadSheetTabBar())
            return tabs->view();
    return view()->superview() ? view()->superview() : view();
}

void MidPageDownloadSelectionViewControlller::addCacheNumberView(int count)
{
    // The badge is made with the first pick and then kept, so further picks change only the number
    // in it.
    if (!m_cacheNumberBgView) {
        View* holder = holderView();
        // The holder is not the button's parent, so the button's corner is converted to the
        // holder's coordinates. The badge sits 102 to the right of it and, on a button 44 high, 9
        // below its top.
        const Point origin = m_commitBt->convertPointToView(Point(0, 0), holder);
        auto* badge = downloadSheetImageView(
            Rect(origin.x + 102, origin.y + std::floor((m_commitBt->frame().height() - kDownloadSheetBadgeSize) / 2),
                 kDownloadSheetBadgeSize, kDownloadSheetBadgeSize),
            Image::named(QStringLiteral("Download-AddCache-Point.png")));
        holder->addSubview(badge);
        m_cacheNumberBgView = badge;
    }
    if (!m_cacheNumberLabel) {
        auto* label = new Label(Rect(0, 0, kDownloadSheetBadgeSize, kDownloadSheetBadgeSize));
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
        label->setTextColor(Qt::white);
        label->setFont(systemFont(18));
        m_cacheNumberBgView->addSubview(label);
        m_cacheNumberLabel = label;
    }
    m_cacheNumberLabel->setText(QString::number(count));
}

void MidPageDownloadSelectionViewControlller::removeCacheNumberView()
{
    if (m_cacheNumberBgView)
        m_cacheNumberBgView->removeAndDelete();
    // The label is a subview of the badge, so both pointers are cleared together;
    // addCacheNumberView then builds both anew. A second call finds null and does nothing.
    m_cacheNumberBgView = nullptr;
    m_cacheNumberLabel = nullptr;
}

void MidPageDownloadSelectionViewControlller::downloadAnimation()
{
    STTabBarController* tabs = downloadSheetTabBar();
    // Without a tab bar to fly to or a badge to fly, the sheet closes at once.
    if (!tabs || !m_cacheNumberBgView) {
        closeDownloadPage();
        return;
    }
    // The sheet's work is done: while the badge flies to the tab bar, it
    // takes no touch, so that a tap on the tab bar reaches the tab bar.
    view()->setUserInteractionEnabled(false);
    View* host = tabs->view();
    // The copies fill the bottom right corner of a 1024 by 768 screen: 919 + 105 = 1024 and 708 +
    // 60 = 768.
    auto* dragBg = downloadSheetImageView(Rect(919, 708, 105, 60), Image::named(QStringLiteral("Channel-Icon-Download-Bg.png")));
    auto* dragFront =
        downloadSheetImageView(Rect(919, 708, 105, 60), Image::named(QStringLiteral("Channel-Icon-Download-Normal-Bg.png")));
    dragFront->addSubview(
        downloadSheetImageView(Rect(36, 2, 43, 43), Image::named(QStringLiteral("Channel-Icon-Download-Normal.png"))));
    auto* dragLabel = new Label(Rect(5, 38, 105, 20));
    dragLabel->setText(QStringLiteral("离线缓存"));
    dragLabel->setTextAlignment(TextAlignment::Center);
    dragLabel->setBackgroundColor(Qt::transparent);
    dragLabel->setFont(systemFont(14));
    dragLabel->setTextColor(QColor(147, 147, 147));
    dragFront->addSubview(dragLabel);
    host->addSubview(dragBg);
    host->addSubview(dragFront);
    // The copy of the tab bar's 离线缓存 lies over the entry itself, which
    // stays shown under it: a hidden entry would let a tap on it fall
    // through to the bar.
    View* badge = m_cacheNumberBgView;
    // The centre is taken in the host's coordinates before the badge is moved and set again after
    // it, so the badge does not jump if it had another parent.
    const Point from = badge->convertPointToView(Point(badge->frame().width() / 2, badge->frame().height() / 2), host);
    // This order puts the badge between the two copies: over the background but under the front,
    // so it slips behind the icon on arrival.
    host->insertSubviewAbove(badge, dragBg);
    badge->setCenter(from);
    const Point to(std::floor(tabs->getTabBarDownloadViewCenterX()) + 10, 732);
    m_closeBt->setEnabled(false);
    const QPointer<MidPageDownloadSelectionViewControlller> self(this);
    // The timer and the end of the animation run later, when the picture may already be gone, so
    // they hold a guarded pointer to it.
    const QPointer<ImageView> front(dragFront);
    // The icon lights up early in the half second of flight.
    platform::performAfterDelay(this, 0.1, [front] {
        if (front)
            front->setImage(Image::named(QStringLiteral("Channel-Icon-Download-Highlighted-Bg.png")));
    });
    // The end handler ignores whether the flight ran to its end, so the copies are removed and the
    // sheet is closed in either case. Closing also removes the badge.
    View::animate(
        0.5, [badge, to] { badge->setCenter(to); },
        [self, dragBg = QPointer<View>(dragBg), front](bool) {
            if (dragBg)
                dragBg->removeAndDelete();
            if (front)
                front->removeAndDelete();
            if (self)
                self->closeDownloadPage();
        });
}
