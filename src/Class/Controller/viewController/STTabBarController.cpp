/*
 * Runs the client's own tab strip in place of the platform bar: icons on the strip, further icons
 * in a box behind More, and the pages they open. Icon and page are tied by number, the icon's tag
 * minus kBaseTag being the page's index, so both are built from the same saved orders, bar first,
 * then box. A tap on a channel runs dragViewSelected, which passes over bar and box and switches
 * pages through _setSelectedIndex. Once icons exist, a new channel list only sets
 * m_channelInfoUpdated, and a later selection rebuilds icons and pages together.
 */
#include "Class/Controller/viewController/STTabBarController.h"

#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewControllerRegistry.h"

#include <QFileInfo>

using namespace platform::ui;

namespace {
// The title is UTF-8 text; the two file names keep their extension, which bundlePath splits off.
struct ClientRecord {
    int code;
    const char* title;
    const char* normal;
    const char* highlight;
};
// The icons the client makes itself: title, then the normal file (gray and
// white, normal and big) and the highlight file.
constexpr ClientRecord kClientRecords[] = {
    {STTabBarController::kMoreCode, "更多", "Channel-Icon-More-Normal@2x.png", "Channel-Icon-More-Highlighted@2x.png"},
    {STTabBarController::kRankCode, "排行榜", "Channel-Icon-Rank-Normal@2x.png", "Channel-Icon-Rank-Highlighted@2x.png"},
    {STTabBarController::kDownloadCode, "离线缓存", "Channel-Icon-Rank-Normal@2x.png",
     "Channel-Icon-Rank-Highlighted@2x.png"},
};

// Null means the code is not one of the client's own, and callers then turn to the channel. The
// record has to be asked first: rank also has a ChannelItem, whose name and icon paths would
// otherwise be used.
const ClientRecord* clientRecord(int code)
{
    for (const auto& r : kClientRecords)
        if (r.code == code)
            return &r;
    return nullptr;
}

QString bundlePath(const char* file)
{
    const QString name = QString::fromUtf8(file);
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    const QString path = platform::Bundle::main().pathForResource(
        suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1), suffix);
    return path;
}

// A missing channel or a list too short for the index gives an empty path, which _getImageFromPath
// turns into a null image. Only the upper bound is tested, so the index must not be negative.
QString iconPath(const ChannelItemPtr& channel, int index)
{
    if (!channel || index >= channel->iconImagePaths.size())
        return QString();
    return channel->iconImagePaths.at(index);
}
} // namespace

STTabBarController::STTabBarController()
{
    setWantsFullScreenLayout(true);
    registerPlaceholderTabPages();
}

STTabBarController::~STTabBarController()
{
    // Drops the delayed call that setupTabBarController may have left waiting, before the icons it
    // would show are let go.
    platform::cancelPreviousPerformRequests(this);
    releaseResource();
}

ChannelList STTabBarController::channelList() const
{
    return ChannelDataManager::sharedInstance().channelList();
}

// ------------------------------------------------------------ life cycle

void STTabBarController::loadView()
{
    TabBarController::loadView();
    // The bar's geometry is that of the whole landscape screen.
    view()->setFrame(Screen::mainScreen()->bounds());
}

// The page ends where the strip begins: kPageY plus this height is the full height less
// kBarHeight, the same y at which createDragViews places the icons.
Rect STTabBarController::pageAreaFrame(const Rect& bounds, bool barHidden) const
{
    Q_UNUSED(barHidden);  // the platform bar is never shown: our own strip takes its place
    return Rect(0, kPageY, bounds.width(), bounds.height() - kPageY - kBarHeight);
}

void STTabBarController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    // The gap between two icons. It enters every layout sum, so it must be set before
    // viewWillAppear builds the first icons.
    m_nGapValue = 15;
    setTabBarHidden(true);
    tabBar()->removeFromSuperview();
    registerNotifications();
}

void STTabBarController::viewWillAppear(bool animated)
{
    TabBarController::viewWillAppear(animated);
    // True on the first appearance, after an unload, and when the last attempt found no channels,
    // since m_iconsExist is set only once icons have been built.
    if (!m_iconsExist)
        setupTabBarController();
    // Cleared only after the setup, because addTabBarBackgroundImgView reads it to choose the
    // strip's position.
    m_viewDidUnLoad = false;
}

void STTabBarController::viewDidAppear(bool animated)
{
    TabBarController::viewDidAppear(animated);
    reSetupTabBar();
}

void STTabBarController::viewWillUnload()
{
    if (View* bg = view()->viewWithTag(kBarBackgroundTag)) {
        bg->removeAndDelete();
    }
    // The icons are let go while the view that holds them still stands.
    releaseResource();
}

void STTabBarController::viewDidUnload()
{
    removeNotifications();
    m_viewDidUnLoad = true;
}

bool STTabBarController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

void STTabBarController::willRotateToInterfaceOrientation()
{
    removeUnUsedView();
    adjustTabBarViewFrame(false);
}

void STTabBarController::didRotateFromInterfaceOrientation()
{
    reSetupTabBar();
}

double STTabBarController::viewHeight()
{
    return view()->bounds().height();
}

// The order of steps matters. Saved orders are converted before they are read, bar icons exist
// before box items are made, and pages come last, from the orders the icons left behind. Pages
// that survived a view unload are kept, and only the icons are built again.
void STTabBarController::setupTabBarController()
{
    // Added before any icon so that the icons lie above it.
    addTabBarBackgroundImgView();
    // Nothing is built, saved or repaired from an empty channel list: the
    // bar is built when the list arrives.
    if (channelList().isEmpty()) {
        // m_iconsExist stays false here, so either channelBasicInfoUpdated or the next
        // viewWillAppear tries again.
        m_channelInfoUpdated = true;
        return;
    }
    customItemDef::checkNeedClearLocalTabBarItems();
    updateTabBarItemsForUpgrading();
    setTabBar(_getInitInViewItems());
    // Must follow setTabBar: box tags go on from the tag of the downloads icon on the bar. For
    // home, four channels, More, rank and downloads, the tags count from kBaseTag as 0 to 4, 5, 5
    // and 6, because More takes no number of its own; the box starts at 7.
    const auto outItems = _getInitOutViewItems();
    if (!outItems.empty())
        setInitOutDragViews(outItems);
    setAllCustomImageViewHidden(true);
    m_iconsExist = true;

    if (viewControllers().empty()) {
        setViewControllers(_prepareTabBarControllers());
        for (ViewController* vc : viewControllers())
            if (auto* nav = qobject_cast<NavigationController*>(vc))
                nav->setNavigationBarHidden(true);
        moreNavigationController()->setNavigationBarHidden(true);
    }
    // After a rebuild the chosen channel may have another index, so it is found again by its code;
    // if it has gone, the answer is 0, the first page. The platform setter is called directly, so
    // that no page is closed and no selection notification goes out.
    if (m_currChannelCateCode != 0) {
        m_currSelIndex = getCurrSelectedIndex(m_currChannelCateCode);
        setSelectedIndex(m_currSelIndex);
    } else {
        _setSelectedIndex(0);
    }
    const auto n = platform::service<STTabBarNeighbours>();
    QPointer<STTabBarController> self(this);
    // The icons stay hidden for 0.3 seconds when offline and 0.1 otherwise. The guarded pointer
    // covers a bar that goes away during the wait.
    platform::performAfterDelay(this, n && n->isOfflineState() ? 0.3 : 0.1, [self] {
        if (self)
            self->setAllCustomImageViewHidden(false);
    });
}

// Lets go of the icons and the orders held in memory. The stored orders are untouched, so the next
// setup finds the same arrangement. The destructor, an unload and a rebuild all come through here,
// and a second call finds nothing left to do.
void STTabBarController::releaseResource()
{
    removeUnUsedView();
    // Icons may be in the middle of their own touch handling: they go later.
    for (_customImgView* v : m_inViewArray) {
        v->removeFromSuperview();
        v->deleteLater();
    }
    for (customDragView* v : m_outViewArray) {
        v->removeFromSuperview();
        v->deleteLater();
    }
    m_inViewArray.clear();
    m_outViewArray.clear();
    m_inViewSavedOrder.clear();
    m_outViewSavedOrder.clear();
    // The highlight behind the selected icon takes no touches: it goes at once.
    if (m_customBgImgView)
        m_customBgImgView->removeAndDelete();
    m_iconsExist = false;
}

// Reaches the icons on the bar only; those in the box keep their state.
void STTabBarController::setEnable(bool enable)
{
    for (_customImgView* v : m_inViewArray)
        v->setUserInteractionEnabled(enable);
}

// ------------------------------------------------------------ queries

namespace {
// Passes a page through if it is a base page, the personal centre or a detail page, and gives null
// for other kinds.
ViewController* pageKind(ViewController* vc)
{
    if (asBasePage(vc) || dynamic_cast<PersonalCenterPageRole*>(vc) || dynamic_cast<DetailPageRole*>(vc))
        return vc;
    return nullptr;
}
} // namespace

// Answers with the root page of the selected tab, not with whatever is pushed over it. Null means
// no navigation controller is selected or the page is of no known kind.
ViewController* STTabBarController::getSelectedViewController() const
{
    auto* nav = qobject_cast<NavigationController*>(selectedViewController());
    if (!nav)
        return nullptr;
    const auto stack = nav->viewControllers();
    if (!stack.empty())
        return pageKind(stack.front());
    // The page's stack was lent to the More navigation controller.
    auto* self = const_cast<STTabBarController*>(this);
    for (ViewController* vc : self->moreNavigationController()->viewControllers())
        if (ViewController* page = pageKind(vc))
            return page;
    return nullptr;
}

// The test is wider than the name: it holds for any selected stack that is empty or whose root is
// not a base page. Without a selected navigation controller it is false.
bool STTabBarController::isMoreNavigationController() const
{
    auto* nav = qobject_cast<NavigationController*>(selectedViewController());
    if (!nav)
        return false;
    const auto stack = nav->viewControllers();
    return stack.empty() || !asBasePage(stack.front());
}

// Searches the first tab only, so it depends on home being at index 0. Placeholder pages are told
// apart by the name they carry, other base pages by their meta-object's class name.
ViewController* STTabBarController::getHomeViewController() const
{
    const auto pages = viewControllers();
    auto* nav = pages.empty() ? nullptr : qobject_cast<NavigationController*>(pages.front());
    if (!nav)
        return nullptr;
    for (ViewController* vc : nav->viewControllers()) {
        auto* page = dynamic_cast<PlaceholderBasePage*>(vc);
        const auto* base = asBasePage(vc);
        if ((page && page->className() == "HomeViewController")
            || (!page && base && vc->metaObject()->className() == QByteArray("HomeViewController")))
            return vc;
    }
    return nullptr;
}

ViewController* STTabBarController::getPersonalCenterViewController() const
{
    for (ViewController* page : viewControllers())
        if (auto* nav = qobject_cast<NavigationController*>(page))
            for (ViewController* vc : nav->viewControllers())
                if (dynamic_cast<PersonalCenterPageRole*>(vc))
                    return vc;
    return nullptr;
}

ViewController* STTabBarController::getSelectedPersonalCenterViewController() const
{
    ViewController* vc = getSelectedViewController();
    return dynamic_cast<PersonalCenterPageRole*>(vc) ? vc : nullptr;
}

// Zero stands both for the first page and for a code without an icon. A caller that must tell them
// apart can ask hasRelativeChannelWithCatecode first.
int STTabBarController::getCurrSelectedIndex(int cateCode) const
{
    for (_customImgView* v : m_inViewArray)
        if (v->cateCode() == cateCode)
            return v->tag() - kBaseTag;
    for (customDragView* v : m_outViewArray)
        if (v->cateCode() == cateCode)
            return v->tag() - kBaseTag;
    return 0;
}

int STTabBarController::getCurrSelectedChannel(int index) const
{
    // More is skipped because it shares its tag with the icon after it. On a bar of home, four
    // channels, More and rank, index 5 would otherwise give More instead of rank.
    for (_customImgView* v : m_inViewArray)
        if (!qobject_cast<customMoreImgView*>(v) && v->tag() == index + kBaseTag)
            return v->cateCode();
    for (customDragView* v : m_outViewArray)
        if (v->tag() == index + kBaseTag)
            return v->cateCode();
    return 0;
}

// Every call builds a new item, so changes made to one result do not show in the next, and two
// results must be compared by their IDs, not their pointers.
ChannelItemPtr STTabBarController::rankChannelItem()
{
    auto item = ChannelItem::initWithDictionary(QVariantMap(), false);
    item->channelID = QStringLiteral("100001");
    item->channelName = QStringLiteral("排行榜");
    item->channelCid = QStringLiteral("-4");
    const auto& bundle = platform::Bundle::main();
    item->iconImagePaths = {bundle.pathForResource("Channel-Icon-Ranking-Normal@2x", "png"),
                            bundle.pathForResource("Channel-Icon-Ranking-Highlighted@2x", "png")};
    auto sort = std::make_shared<ChannelFilterItem>();
    sort->subFilterNames = {"每日排行", "每周排行", "每月排行", "总排行"};
    sort->subFilterValues = {"1", "2", "3", "0"};
    sort->defaultIndex = 0;
    item->sortFilterItem = sort;
    auto filter = std::make_shared<ChannelFilterItem>();
    filter->subFilterNames = {"电视剧", "电影", "动漫"};
    filter->subFilterValues = {"2", "1", "16", "0"};
    filter->defaultIndex = 0;
    filter->defaultFilterValue = filter->subFilterValues.first();
    item->filterItems = {filter};
    return item;
}

// Rank is answered first, from the client's own item. Null means no channel has the code;
// _prepareTabBarControllers then gives a base page video type 0.
ChannelItemPtr STTabBarController::getChannelItem(int cateCode) const
{
    if (cateCode == kRankCode)
        return rankChannelItem();
    for (const ChannelItemPtr& c : channelList())
        if (c && c->channelID.toInt() == cateCode)
            return c;
    return nullptr;
}

// More and downloads count here too, so true does not promise that
// selectRelativeChannelWithCatecode will act: it refuses those two.
bool STTabBarController::hasRelativeChannelWithCatecode(int cateCode) const
{
    for (_customImgView* v : m_inViewArray)
        if (v->cateCode() == cateCode)
            return true;
    for (customDragView* v : m_outViewArray)
        if (v->cateCode() == cateCode)
            return true;
    return false;
}

void STTabBarController::selectRelativeChannelWithCatecode(int cateCode)
{
    if (cateCode == kMoreCode || cateCode == kDownloadCode)
        return;
    for (_customImgView* v : m_inViewArray)
        if (auto* d = qobject_cast<customDragView*>(v); d && d->cateCode() == cateCode) {
            dragViewSelected(d);
            // Leaving at once is required, not just quicker: the selection may have rebuilt the
            // bar, which empties the array this loop walks. The loop over the box below returns
            // for the same reason.
            return;
        }
    for (customDragView* d : m_outViewArray)
        if (d->cateCode() == cateCode) {
            dragViewSelected(d);
            return;
        }
}

DownLoadDragView* STTabBarController::getDownloadDragView() const
{
    return barIconOfCode<DownLoadDragView>(kDownloadCode);
}

double STTabBarController::getTabBarDownloadViewCenterX() const
{
    const DownLoadDragView* d = getDownloadDragView();
    return d ? d->frame().x() + d->frame().width() / 2 : 0;
}

// Answers null for an index out of range, so callers may pass one computed from a tag without
// testing it first.
NavigationController* STTabBarController::getCurrNavigationController(int index) const
{
    const auto pages = viewControllers();
    if (index < 0 || index >= int(pages.size()))
        return nullptr;
    return qobject_cast<NavigationController*>(pages[size_t(index)]);
}

// A stack with only its root, or one that is empty, is left alone. There is no animation, so the
// root is in place when this returns.
void STTabBarController::popViewControllerIfNeed(int index)
{
    NavigationController* nav = getCurrNavigationController(index);
    if (nav && nav->viewControllers().size() > 1)
        nav->popToRootViewControllerAnimated(false);
}

customMoreImgView* STTabBarController::getCustomMoreImgView() const
{
    for (_customImgView* v : m_inViewArray)
        if (auto* m = qobject_cast<customMoreImgView*>(v))
            return m;
    return nullptr;
}

// ------------------------------------------------------------ icons and pages

QString STTabBarController::_getChannelTitle(int cateCode) const
{
    if (const ClientRecord* r = clientRecord(cateCode))
        return QString::fromUtf8(r->title);
    const ChannelItemPtr c = getChannelItem(cateCode);
    return c ? c->channelName : QString();
}

// A channel's icon paths are read by position: 0 for the normal image, 1 for the highlight, 3 for
// the big gray one and 4 for the big white one.
QString STTabBarController::_getGrayNormalImageFile(int cateCode) const
{
    if (const ClientRecord* r = clientRecord(cateCode))
        return bundlePath(r->normal);
    return iconPath(getChannelItem(cateCode), 0);
}

QString STTabBarController::_getWhiteNormalImageFile(int cateCode) const
{
    return _getGrayNormalImageFile(cateCode);
}

QString STTabBarController::_getHighlightImageFile(int cateCode) const
{
    if (const ClientRecord* r = clientRecord(cateCode))
        return bundlePath(r->highlight);
    return iconPath(getChannelItem(cateCode), 1);
}

QString STTabBarController::_getGrayBigImageFile(int cateCode) const
{
    if (const ClientRecord* r = clientRecord(cateCode))
        return bundlePath(r->normal);
    return iconPath(getChannelItem(cateCode), 3);
}

QString STTabBarController::_getWhiteBigImageFile(int cateCode) const
{
    if (const ClientRecord* r = clientRecord(cateCode))
        return bundlePath(r->normal);
    return iconPath(getChannelItem(cateCode), 4);
}

Image STTabBarController::_getImageFromPath(const QString& path)
{
    if (path.isEmpty())
        return Image();
    return Image::fromFile(path);
}

// Null means no page: More, or a channel whose layout is neither 1 nor 2. This must agree with
// codeHasPage, which decides whether an icon is made; an icon without a page would shift every
// index after it. Layout 1, for example, leads to "HLayoutVideoViewController".
ViewController* STTabBarController::getViewController(int cateCode)
{
    QString name;
    switch (cateCode) {
    case kHomeCode: name = "Home"; break;
    case kLiveCode: name = "LiveTV"; break;
    case kRankCode: name = "RankVideo"; break;
    case kDownloadCode:
        if (const auto n = platform::service<STTabBarNeighbours>())
            if (ViewController* page = n->downloadViewController())
                return page;
        name = "Download";
        break;
    case kMoreCode: return nullptr;
    default: {
        const ChannelItemPtr c = getChannelItem(cateCode);
        const int layout = c ? c->channelLayout.toInt() : 0;
        if (layout == 1)
            name = "HLayoutVideo";
        else if (layout == 2)
            name = "VLayoutVideo";
        else
            return nullptr;
    }
    }
    return registry::createController(name + "ViewController");
}

// Bar codes first, then box codes, the order in which the tags were given out. More yields no page
// and is passed over, just as it took no number of its own. Each page becomes the root of its own
// navigation controller.
std::vector<ViewController*> STTabBarController::_prepareTabBarControllers()
{
    std::vector<ViewController*> out;
    auto add = [&](int code) {
        ViewController* page = getViewController(code);
        if (!page)
            return;
        if (VideoPlayBasePage* base = asBasePage(page)) {
            const ChannelItemPtr item = getChannelItem(code);
            base->setChannelItem(item);
            base->setVideoType(item ? item->channelCid.toInt() : 0);
        }
        out.push_back(new NavigationController(page));
    };
    for (int code : m_inViewSavedOrder)
        add(code);
    for (int code : m_outViewSavedOrder)
        add(code);
    return out;
}

// Centres a row of icons: the width left after icons and gaps is halved, and the fraction dropped.
// Eight icons have seven gaps, 7 * 15 = 105. The count includes the downloads icon although that
// one sits at a fixed x, and reSetupTabBar counts the same way, so both give the same places.
int STTabBarController::getOffSetX(int count, double imageWidth) const
{
    return int((kScreenWidth - imageWidth * count - m_nGapValue * (count - 1)) * 0.5);
}

void STTabBarController::setTabBar(const std::vector<TabBarItem>& items)
{
    if (items.empty())
        return;
    createDragViews(items, getOffSetX(int(items.size()), kIconWidth));
}

namespace {
template <class T>
void giveImages(T* icon, const TabBarItem& item)
{
    icon->gray_normalImg = item.gray_normal;
    icon->white_normalImg = item.white_normal;
    icon->gray_bigImg = item.gray_big;
    icon->white_bigImg = item.white_big;
    icon->highlightImg = item.highlight;
}
} // namespace

void STTabBarController::createDragViews(const std::vector<TabBarItem>& items, int offsetX)
{
    const double y = viewHeight() - kBarHeight;
    for (size_t i = 0; i < items.size(); ++i) {
        const TabBarItem& item = items[i];
        const double x = offsetX + double(i) * m_nGapValue + double(i) * kIconWidth;
        const QString title = _getChannelTitle(item.cateCode);
        _customImgView* icon = nullptr;
        if (item.cateCode == kDownloadCode) {
            // The downloads icon ignores its computed slot and gets none of the item's images. Its
            // highlight image is not set here, and resetTabBarImageState tests for that.
            auto* d = new DownLoadDragView(Rect(kDownloadX, y - 4, kIconWidth, 60), title);
            d->setDelegate(this, this);
            icon = d;
        } else if (item.cateCode == kMoreCode) {
            auto* m = new customMoreImgView(Rect(x, y, kIconWidth, kBarHeight), title);
            giveImages(m, item);
            m->setDelegate(this, this);
            m->setImage(m->gray_normalImg);
            icon = m;
        } else {
            auto* d = new customDragView(Rect(x, y, kIconWidth, kBarHeight), title);
            d->setDelegate(this, this);
            giveImages(d, item);
            icon = d;
            d->setTag(item.tag);
            d->setCateCode(item.cateCode);
            // The icon must be in the view before showBgImgView runs: for the first icon, the
            // highlight is inserted directly below it, which needs a common parent.
            view()->addSubview(d);
            if (item.cateCode == kHomeCode)
                showBgImgView(d, false);
            if (item.cateCode == m_currChannelCateCode) {
                d->setImage(d->highlightImg);
                d->setTitleLabelTextSelectedColor();
                showBgImgView(d, true);
            } else {
                d->setImage(d->gray_normalImg);
            }
            d->setOriginalFrame(Rect(x, y, kIconWidth, kBarHeight));
            d->setContainerViewFrame(getContainerViewFrame());
            // getHomeViewController looks for home only at the front, so home must not be dragged
            // away. Rank anchors the separator line drawn at its left edge.
            if (item.cateCode == kHomeCode || item.cateCode == kRankCode)
                d->setCanDrag(false);
            if (item.cateCode == kRankCode)
                addTabBarSeparatorLineImgView(Rect(x, y, kIconWidth, kBarHeight));
        }
        icon->setTag(item.tag);
        icon->setCateCode(item.cateCode);
        // Channel icons were added in their own branch; this adds the downloads and More icons.
        if (!icon->superview())
            view()->addSubview(icon);
        m_inViewArray.push_back(icon);
    }
}

// Box icons are created without a place and are not added to any view here. Marking them as off
// the bar is what makes dragViewSelected light More for them.
void STTabBarController::setInitOutDragViews(const std::vector<TabBarItem>& items)
{
    for (const TabBarItem& item : items) {
        auto* d = new customDragView(Rect(0, 0, kIconWidth, kBarHeight), _getChannelTitle(item.cateCode));
        d->setDelegate(this, this);
        d->setTag(item.tag);
        d->setCateCode(item.cateCode);
        d->setOriginalFrame(Rect(0, 0, kIconWidth, kBarHeight));
        d->setOnTabBar(false);
        d->setCanDrag(true);
        giveImages(d, item);
        if (item.cateCode == m_currChannelCateCode) {
            d->setImage(d->highlightImg);
            d->setTitleLabelTextSelectedColor();
            // The current channel is in the box, so More stands for it on the bar. This is why the
            // bar icons have to be built first.
            if (customMoreImgView* more = getCustomMoreImgView()) {
                more->setSelected();
                showBgImgView(more, true);
            }
        } else {
            d->setImage(d->white_normalImg);
        }
        m_outViewArray.push_back(d);
    }
}

void STTabBarController::setAllCustomImageViewHidden(bool hidden)
{
    for (_customImgView* v : m_inViewArray)
        v->setHidden(hidden);
    for (customDragView* v : m_outViewArray)
        v->setHidden(hidden);
}

void STTabBarController::addTabBarBackgroundImgView()
{
    if (view()->viewWithTag(kBarBackgroundTag))
        return;
    // During a rebuild or after an unload the fixed kBarY is used instead of the view's height.
    // Both flags must therefore still be set when the setup runs, and their owners clear them
    // afterwards.
    const double y = (m_channelInfoUpdated || m_viewDidUnLoad) ? kBarY : viewHeight() - kBarHeight;
    auto* bg = new ImageView(Rect(0, y, kScreenWidth, kBarHeight));
    bg->setImage(Image::named("Navigation-Bg.png").stretchable(1, 28));
    bg->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    bg->setTag(kBarBackgroundTag);
    view()->addSubview(bg);
}

void STTabBarController::addTabBarSeparatorLineImgView(const Rect& iconFrame)
{
    auto* line = new ImageView(Rect(iconFrame.x() - 3, iconFrame.y(), 3, kBarHeight));
    line->setImage(Image::named("Navigation-Line.png"));
    line->setTag(kSeparatorTag);
    view()->addSubview(line);
}

void STTabBarController::adjustTabBarSeparatorLineImgViewFrame(const Rect& iconFrame)
{
    if (View* line = view()->viewWithTag(kSeparatorTag))
        line->setFrame(Rect(iconFrame.x() - 3, kBarY, 3, kBarHeight));
}

// The one highlight is made on first use and moved from then on, so the animated flag has no
// effect on the first call.
void STTabBarController::showBgImgView(View* icon, bool animated)
{
    if (!icon)
        return;
    if (!m_customBgImgView) {
        m_customBgImgView = new ImageView(icon->frame());
        m_customBgImgView->setImage(Image::named("Navigation-ChannelconBg-Selected.png").stretchable(12, 30));
        m_customBgImgView->setUserInteractionEnabled(false);
        // Going below the first bar icon puts the highlight above the strip's background but
        // behind that icon. If the icon is not in this view there is no sibling to insert under,
        // and the highlight is simply added on top.
        View* below = m_inViewArray.empty() ? icon : m_inViewArray.front();
        if (below->superview() == view())
            view()->insertSubviewBelow(m_customBgImgView, below);
        else
            view()->addSubview(m_customBgImgView);
    } else {
        moveBgImgView(icon, animated);
    }
    m_customBgImgView->setHidden(false);
}

// The highlight must already exist, which showBgImgView ensures. Begin and commit have to stay
// paired, since reSetupTabBar calls this inside an animation block of its own.
void STTabBarController::moveBgImgView(View* icon, bool animated)
{
    if (animated) {
        View::beginAnimations("custImgView animation");
        View::setAnimationDuration(0.2);
        View::setAnimationCurve(AnimationCurve::EaseInOut);
    }
    m_customBgImgView->setFrame(icon->frame());
    if (animated)
        View::commitAnimations();
}

void STTabBarController::hideBgImgView()
{
    if (m_customBgImgView)
        m_customBgImgView->setHidden(true);
}

void STTabBarController::reSetupTabBar()
{
    reSetupTabBar(nullptr);
}

// Lays the bar out in the order of m_inViewArray and saves that order. An icon passed as held
// keeps its present frame and only learns its new slot, so it is not pulled from under a drag.
void STTabBarController::reSetupTabBar(customDragView* held)
{
    // Beyond having no first icon to measure, an empty bar would save an empty order, and the next
    // setup would then fall back to the defaults.
    if (m_inViewArray.empty())
        return;
    View::beginAnimations(held ? "TranslateAnimation" : "Animation");
    View::setAnimationDuration(0.3);
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    m_inViewSavedOrder.clear();
    const int n = int(m_inViewArray.size());
    const double w = m_inViewArray.front()->frame().width();
    const int offsetX = getOffSetX(n, w);
    bool backgroundGiven = false;
    for (int i = 0; i < n; ++i) {
        _customImgView* icon = m_inViewArray[size_t(i)];
        if (!icon->superview())
            view()->addSubview(icon);
        m_inViewSavedOrder.append(icon->cateCode());
        if (auto* d = qobject_cast<DownLoadDragView*>(icon)) {
            d->setFrame(Rect(kDownloadX, 708, d->frame().width(), 60));
            d->setDelegate(this, this);
            continue;
        }
        const double iw = icon->frame().width();
        // Icon 3, for example, starts at the offset plus three gaps of 15 and three icon widths.
        // More counts as a place here.
        const double x = offsetX + i * m_nGapValue + i * iw;
        const Rect slot(x, kBarY, iw, kBarHeight);
        if (icon != held)
            icon->setFrame(slot);
        if (auto* d = qobject_cast<customDragView*>(icon)) {
            d->setDelegate(this, this);
            d->setOriginalFrame(slot);
            d->setContainerViewFrame(getContainerViewFrame());
            if (d->cateCode() == kRankCode)
                adjustTabBarSeparatorLineImgViewFrame(slot);
        } else if (auto* m = qobject_cast<customMoreImgView*>(icon)) {
            m->setDelegate(this, this);
        }
        // A selected icon gets the highlight. With nothing held, the current channel's icon gets
        // it as well, which covers new icons after a rebuild; during a drag only the icon's own
        // state counts.
        if (icon->isDragViewDidSelect() || (!held && icon->cateCode() == m_currChannelCateCode
                                            && qobject_cast<customDragView*>(icon))) {
            showBgImgView(icon, true);
            backgroundGiven = true;
        }
    }
    // No icon took the highlight after a rebuild, so home gets it. This depends on
    // updateChannelBasicInfo clearing the flag only after this layout has run.
    if (!held && !backgroundGiven && m_channelInfoUpdated) {
        for (_customImgView* icon : m_inViewArray)
            if (icon->cateCode() == kHomeCode) {
                icon->setImage(icon->highlightImg);
                icon->setTitleLabelTextSelectedColor();
                showBgImgView(icon, false);
                break;
            }
    }
    customItemDef::saveOnTabBarItems(m_inViewSavedOrder);
    View::commitAnimations();
}

// ------------------------------------------------------------ selection

void STTabBarController::dragViewSelected(customDragView* icon)
{
    // The steps below pop pages, switch tabs and may rebuild the bar, so the icon is tested after
    // each before it is used again.
    QPointer<customDragView> guard(icon);
    const int index = icon->tag() - kBaseTag;
    // A tab chosen again starts on its first page. The pages over it go
    // while the tab is still hidden: shown first, a detail page there would
    // let its player go on for a moment before it went.
    if (getCurrNavigationController(index) != selectedViewController())
        popViewControllerIfNeed(index);
    if (!guard)
        return;
    resetTabBarImageState(icon);
    if (!guard)
        return;
    reSetTTViewImageState(icon);
    if (!guard)
        return;
    customMoreImgView* more = getCustomMoreImgView();
    if (icon->isOnTabBar()) {
        if (more)
            more->setUnSelected();
    } else {
        if (more)
            more->setSelected();
        // For a box channel the rebuild waits until here, when the new selection has been recorded
        // and can be found again by its code. The More icon fetched above is then an old one, so
        // the method ends without touching it.
        if (rebuildIfChannelsChanged())
            return;
        if (more)
            showBgImgView(more, true);
    }
    removeUnUsedView();
    // Does the work when the chosen tab was already showing, the case the pop at the top leaves
    // out.
    popViewControllerIfNeed(index);
}

// Lights the bar icon with the same code, selects its page and puts the others back to normal. A
// null icon stands for More. For a channel in the box nothing matches, so the pass only resets the
// bar.
void STTabBarController::resetTabBarImageState(_customImgView* icon)
{
    const int target = icon ? icon->cateCode() : kMoreCode;
    // Works on a copy because a rebuild inside the loop clears m_inViewArray.
    const std::vector<_customImgView*> bar = m_inViewArray;
    for (_customImgView* v : bar) {
        if (v->cateCode() == target) {
            if (!v->highlightImg.isNull()) {
                v->setImage(v->highlightImg);
                v->setTitleLabelTextSelectedColor();
                showBgImgView(v, true);
            }
            // More carries the tag of the icon after it, so going on would open that icon's page.
            if (qobject_cast<customMoreImgView*>(v))
                continue;
            adjustTabBarViewFrame(false);
            const int index = v->tag() - kBaseTag;
            if (index >= 0 && index < int(viewControllers().size())) {
                _setSelectedIndex(index);
                // The rebuild has already set m_currSelIndex for the new bar; the index computed
                // here belongs to the old one and must not be stored.
                if (rebuildIfChannelsChanged())
                    return;
                m_currSelIndex = index;
            }
        } else if (auto* d = qobject_cast<DownLoadDragView*>(v)) {
            d->setBSelected(false);
        } else {
            v->setImage(v->gray_normalImg);
            if (auto* d = qobject_cast<customDragView*>(v))
                d->setTitleLabelTextColor();
        }
    }
}

// The counterpart for the box. After a bar icon was chosen nothing here matches, so every box icon
// returns to its white image and normal title colour.
void STTabBarController::reSetTTViewImageState(_customImgView* icon)
{
    if (m_outViewArray.empty())
        return;
    const std::vector<customDragView*> box = m_outViewArray;
    for (customDragView* v : box) {
        if (icon && v->cateCode() == icon->cateCode()) {
            v->setImage(v->highlightImg);
            v->setTitleLabelTextSelectedColor();
            adjustTabBarViewFrame(false);
            const int index = icon->tag() - kBaseTag;
            if (index >= 0 && index < int(viewControllers().size())) {
                _setSelectedIndex(index);
                m_currSelIndex = index;
            }
        } else {
            v->setImage(v->white_normalImg);
            if (Label* l = v->titleLabel())
                l->setTextColor(_customImgView::kTitleNormalColor);
        }
    }
}

// Switches the page but leaves m_currSelIndex to the caller, who must update it afterwards. The
// old value is what separates a new selection from a second tap.
void STTabBarController::_setSelectedIndex(int index)
{
    // Both look at the tab that is still selected, so they have to run before the switch. If
    // either closes something, the tap counts as used up: no home notification goes out and the
    // page is not told it was tapped again.
    const bool closedBrief = closeBriefViewPage();
    const bool closedWeb = closeActionWebView();
    auto& centre = platform::NotificationCenter::defaultCenter();
    if (!closedBrief && !closedWeb && index == 0)
        centre.post(kHomePageTabSelectNotification);
    if (index != m_currSelIndex) {
        m_currChannelCateCode = getCurrSelectedChannel(index);
        setSelectedIndex(index);
    } else if (!closedBrief && !closedWeb) {
        ViewController* selected = selectedViewController();
        if (auto* nav = qobject_cast<NavigationController*>(selected); nav && !nav->viewControllers().empty())
            selected = nav->viewControllers().front();
        // A second tap goes to the tab's root page, and only if its view is loaded.
        if (VideoPlayBasePage* page = asBasePage(selected); page && selected->isViewLoaded())
            page->tabSelectedAgain();
    }
    // The observers receive the address of this value, so it is static and outlives the call.
    static const int zero = 0;
    centre.post(kNSNotificationCloseSearchView, &zero);
    centre.post(kNSNotificationClosePersonalCenter);
}

bool STTabBarController::closeBriefViewPage()
{
    auto* nav = qobject_cast<NavigationController*>(selectedViewController());
    if (!nav)
        return false;
    if (ViewController* visible = nav->visibleViewController()) {
        if (auto* detail = dynamic_cast<DetailPageRole*>(visible)) {
            detail->closeWithAnimation(false);
            return true;
        }
        return false;
    }
    // Nothing is visible when the tab's stack has been lent to the More navigation controller, so
    // detail pages are looked for there and each one is closed.
    bool closed = false;
    for (ViewController* vc : moreNavigationController()->viewControllers())
        if (auto* detail = dynamic_cast<DetailPageRole*>(vc)) {
            detail->closeWithAnimation(false);
            closed = true;
        }
    return closed;
}

bool STTabBarController::closeActionWebView()
{
    auto* nav = qobject_cast<NavigationController*>(selectedViewController());
    if (!nav)
        return false;
    // Only the visible page counts. With none visible the cast gives null and the answer is false.
    if (auto* web = dynamic_cast<ActionWebPageRole*>(nav->visibleViewController())) {
        web->closeWithAnimation(true);
        return true;
    }
    return false;
}

// With icons in place only the flag is set, and the bar stays as it is until a selection calls
// rebuildIfChannelsChanged.
void STTabBarController::channelBasicInfoUpdated()
{
    m_channelInfoUpdated = true;
    // A bar that waited for its first channel list is built at once.
    if (!m_iconsExist && isViewLoaded() && !channelList().isEmpty()) {
        updateChannelBasicInfo();
        m_channelInfoUpdated = false;
    }
}

// True tells the caller to treat its icon pointers and page indexes as out of date: it must stop
// or look them up again, as downLoadDragViewTouched does.
bool STTabBarController::rebuildIfChannelsChanged()
{
    if (!m_channelInfoUpdated)
        return false;
    updateChannelBasicInfo();
    m_channelInfoUpdated = false;
    return true;
}

void STTabBarController::updateChannelBasicInfo()
{
    if (channelList().isEmpty())
        return;  // keep the bar (and the saved orders) until a list arrives
    // The bar order is repaired before the box order, because the box is then filled with the
    // channels the bar does not hold.
    updateOnTabBarItemsFromChannelList();
    updateOutsideTabBarItemsFromChannelList();
    releaseResource();
    // The setup builds pages only when there are none; old pages left here would no longer match
    // the new tags.
    setViewControllers({});
    if (const auto n = platform::service<STTabBarNeighbours>())
        n->releasePersonalCenter();
    removeUnUsedView();
    // The setup keeps a background it finds and always adds a new separator, so the old ones must
    // go first: one would keep its old position, the other would be doubled.
    for (int tag : {kBarBackgroundTag, kSeparatorTag})
        if (View* v = view()->viewWithTag(tag))
            v->removeAndDelete();
    adjustTabBarViewFrame(false);
    setupTabBarController();
    reSetupTabBar();
    // Built on the bar the user sees (often under the finger that chose a
    // tab), the new icons take the old ones' places at once: hidden for the
    // short wait a first build gives them, they would let the next tap on
    // the bar fall through to nothing.
    setAllCustomImageViewHidden(false);
    m_channelInfoUpdated = false;
}
