/*
 * Shows a menu of nine rows beside a content area that holds one hosted page at a time. A tap, an
 * appearance or a call from elsewhere ends in selectRow, which has showOrRefresh swap or refresh
 * the page, logs the entry unless it was automatic, and then moves the marker. Pages are owned by
 * m_pages, while m_curCtrl only points at the one on screen. The centre itself is one shared
 * object behind a lock: navigation controllers borrow it and hand it back when they are destroyed,
 * and shutdown deletes it.
 */
#include "Class/Controller/viewController/PersonalCenterViewController.h"

#include "Class/Controller/viewController/PersonalCenterStandInPage.h"
#include "Class/Controller/viewController/PersonalSettingViewController.h"
#include "Class/PersonalCenter/About/PersonalCenterAboutViewController.h"
#include "Class/Utility/userScoreUtility.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QUrl>

#include <mutex>

using namespace platform::ui;

namespace {
const QColor kPersonalCenterCurrentTitle(80, 82, 85);
const QColor kPersonalCenterOtherTitle(120, 121, 123);

// Guards the instance pointer only, not the object behind it. The mutex is not recursive, so code
// that holds it must not call another function that takes it.
std::mutex& personalCenterLock()
{
    static std::mutex lock;
    return lock;
}

// Returned by reference so that callers can set or swap the pointer; hold personalCenterLock while
// using it.
PersonalCenterViewController*& personalCenterInstance()
{
    static PersonalCenterViewController* instance = nullptr;
    return instance;
}

// The scheme and host of the service's mobile web pages: those of the
// configured mobile web base.
QString personalCenterMobileWebRoot()
{
    // Dropping the path, query and trailing slash lets the callers append a path that begins with
    // a slash.
    const QUrl base(ConfigurationCenter::sharedCenter().urlBase());
    return base.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

// The navigation controller the header bar holds while the centre is open:
// it tells the centre it appears and disappears, and gives the shared
// centre back instead of deleting it.
class PersonalCenterNavigationController : public NavigationController {
public:
    explicit PersonalCenterNavigationController(PersonalCenterViewController* centre)
        : NavigationController(centre), m_centre(centre)
    {
    }
    // This has to happen here, before the base destructor runs, while the centre is still a child.
    // The centre is told it disappears while its view is still in place, then the view and the
    // parent link are undone.
    ~PersonalCenterNavigationController() override
    {
        // The pointer is null when the centre was deleted first, for example by the shutdown step;
        // there is nothing to give back then.
        if (!m_centre)
            return;
        if (m_centre->isVisible())
            m_centre->runAppearance(false, false, {});
        if (m_centre->isViewLoaded())
            m_centre->view()->removeFromSuperview();
        m_centre->removeFromParentViewController();
    }

private:
    QPointer<PersonalCenterViewController> m_centre;
};
} // namespace

// ------------------------------------------------------------ the menu row

PersonalCenterTableViewCell::PersonalCenterTableViewCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(TableViewCellSelectionStyle::None);
    Label* title = textLabel();
    title->setBackgroundColor(Qt::transparent);
    title->setFont(fonts::boldSystemFont(18));
    title->setTextAlignment(TextAlignment::Left);
    title->setShadowColor(QColor(229, 229, 229));
    title->setShadowOffset(Size(0, 1));
    title->setHighlightedTextColor(Qt::white);
    m_icon = new ImageView(Rect(55, 16, 30, 30));
    contentView()->addSubview(m_icon);
}

// Centres the icon vertically in the row at the picture's own size. A missing picture counts as 30
// by 30, so the frame stays valid.
void PersonalCenterTableViewCell::setIcons(const Image& normal, const Image& selected)
{
    m_icon->setImage(normal);
    m_icon->setHighlightedImage(selected);
    const Size s = normal.isNull() ? Size(30, 30) : normal.size();
    m_icon->setFrame(Rect(55, (PersonalCenterViewController::kRowHeight - s.height) / 2, s.width, s.height));
}

void PersonalCenterTableViewCell::setIconHighlighted(bool on)
{
    m_icon->setHighlighted(on);
}

bool PersonalCenterTableViewCell::iconHighlighted() const
{
    return m_icon->isHighlighted();
}

void PersonalCenterTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The standard row would put the title after a 30-point icon, at x 50.
    const Rect b = bounds();
    // Leaves 100 points on the left for the icon and 10 on the right: a row 204 wide gives a title
    // 94 wide, and one narrower than 110 gives width 0 instead of a negative one.
    textLabel()->setFrame(Rect(100, 0, std::max(0.0, b.width() - 110), b.height()));
}

// ------------------------------------------------------------ the shared instance

PersonalCenterViewController* PersonalCenterViewController::sharedInstance()
{
    std::lock_guard lock(personalCenterLock());
    PersonalCenterViewController*& instance = personalCenterInstance();
    if (!instance) {
        // The step is added once per process, even if the centre is released and made again. It
        // looks the instance up when it runs, so it also covers a later one.
        static const bool registered = [] {
            platform::shutdown::addStep(platform::shutdown::Services, "personal centre", [] { releaseInstance(); });
            return true;
        }();
        (void)registered;
        // Built with the lock held, so the constructor must not ask for the shared instance.
        instance = new PersonalCenterViewController();
    }
    return instance;
}

void PersonalCenterViewController::releaseInstance()
{
    PersonalCenterViewController* old = nullptr;
    {
        std::lock_guard lock(personalCenterLock());
        // The pointer is taken out under the lock but deleted after it is released, because the
        // destructor takes the same lock and would otherwise block on itself.
        std::swap(old, personalCenterInstance());
    }
    delete old;
}

// Unlike sharedInstance this does not build the centre; it gives null when there is none.
PersonalCenterViewController* PersonalCenterViewController::existingInstance()
{
    std::lock_guard lock(personalCenterLock());
    return personalCenterInstance();
}

bool PersonalCenterViewController::hasInstance()
{
    std::lock_guard lock(personalCenterLock());
    return personalCenterInstance() != nullptr;
}

// The caller owns the returned controller, but not the centre inside it. The view is loaded before
// the appearance is run, so the menu is there when the current row is selected.
NavigationController* PersonalCenterViewController::makeNavigationController()
{
    PersonalCenterViewController* centre = sharedInstance();
    auto* nav = new PersonalCenterNavigationController(centre);
    nav->setNavigationBarHidden(true);
    nav->view();
    // The centre shows its current row each time it is opened.
    nav->runAppearance(true, false, {});
    return nav;
}

// Closes a detail page on top of the tab's stack, opens the centre from the header bar of the
// stack's root page, and then selects the row. Without a stack, or with a root page of another
// kind, only the selection is made.
void PersonalCenterViewController::openOnRow(NavigationController* tabStack, int row)
{
    if (tabStack) {
        if (auto* detail = dynamic_cast<DetailPageRole*>(tabStack->topViewController()))
            detail->closeWithAnimation(false);
        // Read after the detail page was told to close, so the list reflects whatever that call
        // did to the stack.
        const auto stack = tabStack->viewControllers();
        auto* page = stack.empty() ? nullptr : dynamic_cast<VideoPlayBaseController*>(stack.front());
        // When the centre is itself the root page it must not be opened from its own header bar.
        if (page && page != existingInstance()) {
            _QVHeaderBar* bar = page->headerBar();
            if (bar && !bar->bPersonalCenterShowing())
                bar->openPersonalCenterWithAnimated(true);
        }
    }
    sharedInstance()->enterSubViewControllerWithType(row);
}

PersonalCenterViewController::PersonalCenterViewController()
    : m_rootArray(rowTitles())
{
}

PersonalCenterViewController::~PersonalCenterViewController()
{
    {
        std::lock_guard lock(personalCenterLock());
        // After releaseInstance the pointer is already null, or may belong to a newer centre. It
        // is cleared only when this object is still the registered one, as when it is deleted
        // directly.
        if (personalCenterInstance() == this)
            personalCenterInstance() = nullptr;
    }
    releasePages();
}

// Views are taken off the screen before their pages are deleted, and m_curCtrl is cleared because
// it points into m_pages.
void PersonalCenterViewController::releasePages()
{
    for (auto& page : m_pages) {
        if (page && page->isViewLoaded())
            page->view()->removeFromSuperview();
        page.reset();
    }
    m_curCtrl = nullptr;
}

// ------------------------------------------------------------ rows and addresses

QStringList PersonalCenterViewController::rowTitles()
{
    return {QStringLiteral("账 号"), QStringLiteral("播放记录"), QStringLiteral("收 藏"),
            QStringLiteral("上 传"), QStringLiteral("订 阅"), QStringLiteral("设 置"),
            QStringLiteral("反 馈"), QStringLiteral("关于"), QStringLiteral("应 用")};
}

std::pair<QString, QString> PersonalCenterViewController::rowIconNames(int row)
{
    static const std::pair<const char*, const char*> names[kRowCount] = {
        {"Myspace-Icon-User-Normal.png", "Myspace-Icon-User-selected.png"},
        {"Myspace-Icon-History-Normal.png", "Myspace-Icon-History-Selected.png"},
        {"Myspace-Icon-User-Collection-Normal.png", "Myspace-Icon-User-Collection-Selected.png"},
        {"Myspace-Icon-Upload-Normal.png", "Myspace-Icon-Upload-selected.png"},
        {"Myspace-Icon-Subscribe-Normal.png", "Myspace-Icon-Subscribe-Selected.png"},
        {"Myspace-Icon-Setting-Normal.png", "Myspace-Icon-Setting-Selected.png"},
        {"Myspace-Icon-Feedback-Normal.png", "Myspace-Icon-Feedback-selected.png"},
        {"Myspace-Icon-Help-Normal.png", "Myspace-Icon-Help-Selected.png"},
        {"Myspace-Icon-App-Normal.png", "Myspace-Icon-App-Selected.png"},
    };
    // A row outside the menu gives two empty names instead of reading past the table.
    if (row < 0 || row >= kRowCount)
        return {};
    return {QString::fromUtf8(names[row].first), QString::fromUtf8(names[row].second)};
}

// The app version goes in twice, as a parameter and after the hash. One call to arg fills all the
// places in a single pass, so a percent sign with a digit inside a value is not taken for a place.
QString PersonalCenterViewController::feedbackUrl()
{
    const auto& c = ConfigurationCenter::sharedCenter();
    return personalCenterMobileWebRoot()
        + QStringLiteral("/mobile/feedback-ipad/index.shtml?uid=%1&sysver=%2&sver=%3&pu=%4&plat=1#%5")
              .arg(c.userID(), c.systemVersion(), c.appVersion(), c.hardwarePlatform(), c.appVersion());
}

QString PersonalCenterViewController::appCentreUrl()
{
    const auto& c = ConfigurationCenter::sharedCenter();
    return personalCenterMobileWebRoot()
        + QStringLiteral("/mobile/rec-ipad/index.shtml?uid=%1&sysver=%2&sver=%3&plat=1#%4")
              .arg(c.userID(), c.systemVersion(), c.appVersion(), c.appVersion());
}

// The plate is larger than its row: it starts 8 points above the row's top and is 75 high, so for
// row 0 it covers y -8 to 67.
Rect PersonalCenterViewController::selectionFrame(int row)
{
    return Rect(1, kRowHeight * row - 8, 202, 75);
}

// Rows 6 and 8 are both web pages and share one page object: row 8 gives slot 6, every other row
// its own number. Going from one to the other therefore only loads a different address.
int PersonalCenterViewController::slotOfRow(int row)
{
    return row == 8 ? 6 : row;
}

ViewController* PersonalCenterViewController::pageInSlotOfRow(int row) const
{
    if (row < 0 || row >= kRowCount)
        return nullptr;
    return m_pages[size_t(slotOfRow(row))].get();
}

// ------------------------------------------------------------ the view

void PersonalCenterViewController::loadView()
{
    setView(new View(Rect(0, 0, 1024, 692)));
}

void PersonalCenterViewController::viewDidLoad()
{
    VideoPlayBaseController::viewDidLoad();
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true);

    // The order of adding is the stacking order: the page background lies lowest, and the menu's
    // background is slipped in just below the table, whose own background is transparent.
    m_rightBgImageView = new ImageView(Rect(0, 52, 1024, 640));
    m_rightBgImageView->setImage(Image::named(QStringLiteral("Bg.png")).resizable(EdgeInsets()));
    view()->addSubview(m_rightBgImageView);

    m_tableView = new TableView(kMenuFrame, TableViewStyle::Plain);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(this, this);
    m_tableView->setDelegate(this, this);
    view()->addSubview(m_tableView);

    m_leftBgImageView = new ImageView(kMenuFrame);
    m_leftBgImageView->setImage(Image::named(QStringLiteral("MyspaceTab-Bg.png")));
    view()->insertSubviewBelow(m_leftBgImageView, m_tableView);

    for (int i = 0; i < kRowCount; ++i) {
        // Line i sits 60 points below the top of row i. The lines and the plate are children of
        // the table, so they scroll with the rows.
        auto* line = new ImageView(Rect(13, kRowHeight * i + 60, 182, 2));
        line->setImage(Image::named(QStringLiteral("Myspace-Line.png")));
        m_tableView->addSubview(line);
        m_sepLines->emplace_back(line);
    }
    m_selectionImageView = new ImageView(selectionFrame(m_currentIndex));
    m_selectionImageView->setImage(
        Image::named(QStringLiteral("MyspaceTab-Bg-Selected.png")).resizable(EdgeInsets(12, 33, 12, 0)));
    m_tableView->addSubview(m_selectionImageView);
    reStack();

    addHeaderBar();
    // Only the starting state is read here; later changes come through the two notifications.
    m_bSubscribeUpdate = platform::service<PersonalCenterShell>()->bSubscribeUpdate();
}

void PersonalCenterViewController::addHeaderBar()
{
    // A bar that is already installed is kept, so a second call adds nothing.
    if (headerBar())
        return;
    installHeaderBar(new _QVHeaderBar(getChannelTitle(), Image(), 5));
}

void PersonalCenterViewController::registerNotifications()
{
    // In place of the base's network observation: the subscription updates.
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The observers hold a guarded pointer, so a notification that arrives after the centre is
    // gone does nothing.
    QPointer<PersonalCenterViewController> self(this);
    m_observers.push_back(centre.addObserver(QString::fromUtf8(kSubscribedAlbumVideoUpdated), nullptr,
                                             [self](const platform::Notification&) {
                                                 if (self)
                                                     self->subscribedAlbumUpdated();
                                             }));
    m_observers.push_back(centre.addObserver(QString::fromUtf8(kSubscribedAlbumVideoUnUpdated), nullptr,
                                             [self](const platform::Notification&) {
                                                 if (self)
                                                     self->subscribedAlbumUnUpdated();
                                             }));
}

// Slot 6 covers both web rows. m_curCtrl is cleared before its page is reset so that it never
// points at a deleted page. m_currentIndex is left alone, so the next appearance selects the same
// row and builds its page again.
void PersonalCenterViewController::viewDidUnload()
{
    // The account and about pages stay held; the others go with the view.
    for (int slot : {1, 2, 3, 4, 5, 6}) {
        if (m_pages[size_t(slot)].get() == m_curCtrl)
            m_curCtrl = nullptr;
        m_pages[size_t(slot)].reset();
    }
    // Reached when the current page is one of the held ones: only its view is detached, because
    // the view it sits in is going away.
    if (m_curCtrl && m_curCtrl->isViewLoaded())
        m_curCtrl->view()->removeFromSuperview();
    m_curCtrl = nullptr;
    VideoPlayBaseController::viewDidUnload();
}

void PersonalCenterViewController::viewWillAppear(bool animated)
{
    VideoPlayBaseController::viewWillAppear(animated);
    myViewWillAppear();
}

void PersonalCenterViewController::viewWillDisappear(bool animated)
{
    VideoPlayBaseController::viewWillDisappear(animated);
    myViewWillDisappear();
}

// Reloads the about row so that its update mark is current, then selects the current row again,
// which shows or refreshes its page. The flag set in between marks this selection as automatic, so
// it is not logged as an entry.
void PersonalCenterViewController::myViewWillAppear()
{
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true);
    reloadAboutRow();
    m_bTabAutoSelected = true;
    enterSubViewControllerWithType(m_currentIndex);
}

// ------------------------------------------------------------ selection

void PersonalCenterViewController::enterSubViewControllerWithType(int row)
{
    if (row < 0 || row >= kRowCount)
        return;
    view(); // the menu exists
    m_tableView->selectRowAtIndexPath(IndexPath::forRow(row, 0), false, TableViewScrollPosition::None);
    selectRow(row);
}

void PersonalCenterViewController::didSelectRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    selectRow(indexPath.row);
}

// The order matters. The page is changed first, then the entry is logged, and m_currentIndex is
// set last because moveSelection still reads the old row from it: going from 0 to 3, it dims row 0
// and lights row 3.
void PersonalCenterViewController::selectRow(int row)
{
    m_isActive = true;
    showOrRefresh(row);
    if (!m_bTabAutoSelected)
        logEntry(row);
    // The flag counts for one selection only; the next tap is logged again.
    m_bTabAutoSelected = false;
    moveSelection(row);
    // Repeated here because showOrRefresh leaves the frame alone when it only refreshes the
    // current page.
    if (m_curCtrl)
        m_curCtrl->view()->setFrame(kPageFrame);
    m_currentIndex = row;
}

void PersonalCenterViewController::logEntry(int row)
{
    using namespace LogCenterPersonalCenterExtend;
    switch (row) {
    case 0: loggingEnterUserInfoEventWithActivity(m_isActive); break;
    case 1: loggingClickPlayingHistory(); break;
    case 2: loggingEnterFavouriteEventWithActivity(m_isActive); break;
    case 3: loggingEnterUploadEventWithActivity(m_isActive); break;
    case 4: loggingEnterSubscribeEventWithActivity(m_isActive); break;
    case 5: loggingEnterSettingEventWithActivity(m_isActive); break;
    case 6: loggingEnterFeedBackEventWithActivity(m_isActive); break;
    case 7: loggingEnterCopyRightEventWithActivity(m_isActive); break;
    case 8: loggingHotAppEventWithActivity(m_isActive); break;
    default: break;
    }
}

// Gives null for a null page or one without the hosting protocol. Pages from makePage always have
// it, so the callers use the result for pages in m_pages without a check.
static PersonalCenterHostedPage* personalCenterHostedPage(ViewController* page)
{
    return dynamic_cast<PersonalCenterHostedPage*>(page);
}

// Refreshes the page when the row's slot is already on screen; otherwise takes the old page away,
// finds or makes the new one and puts it under the menu. What a page is told differs by row: the
// web rows get an address, favourites and subscriptions reload their data, and the rest are told
// that they appear.
void PersonalCenterViewController::showOrRefresh(int row)
{
    const size_t slot = size_t(slotOfRow(row));
    const QString address = row == 6 ? feedbackUrl() : row == 8 ? appCentreUrl() : QString();
    // Slots are compared, not rows: with feedback shown, choosing row 8 finds slot 6 current and
    // just loads the other address.
    if (m_curCtrl && m_curCtrl == m_pages[slot].get()) {
        PersonalCenterHostedPage* page = personalCenterHostedPage(m_curCtrl);
        switch (row) {
        case 2: page->cancelEdit(); page->refreshData(); break;
        case 4: page->refreshData(); break;
        case 6:
        case 8: page->loadWebViewWithUrlString(address); break;
        case 7: page->myViewWillAppear(); reloadAboutRow(); break;
        default: page->myViewWillAppear(); break;
        }
        return;
    }
    removeCurrentPage();
    // Noted before the page is made, since a page found in its slot is treated differently from a
    // new one below.
    const bool existed = bool(m_pages[slot]);
    if (!existed)
        m_pages[slot].reset(makePage(row));
    ViewController* controller = m_pages[slot].get();
    m_curCtrl = controller;
    // The page keeps the content area's size whatever the centre's view does.
    controller->view()->setAutoresizingMask(AutoresizingNone);
    // A held page lost its superview when it was last taken away, so it is put back. It goes below
    // the table to keep the menu on top.
    if (!controller->view()->superview())
        view()->insertSubviewBelow(controller->view(), m_tableView);
    controller->view()->setFrame(kPageFrame);
    PersonalCenterHostedPage* page = personalCenterHostedPage(controller);
    switch (row) {
    case 2:
        if (existed) {
            page->refreshData();
            page->cancelEdit();
        }
        break;
    // Refreshed whether new or held, so a list kept from an earlier visit is brought up to date.
    case 4: page->refreshData(); break;
    case 6:
    case 8:
        page->myViewWillAppear();
        page->loadWebViewWithUrlString(address);
        break;
    case 7: page->myViewWillAppear(); reloadAboutRow(); break;
    default: page->myViewWillAppear(); break;
    }
}

// Takes the current page off the screen and tells it so if it answers that call. m_curCtrl is
// cleared first, so anything called from here on finds no current page.
void PersonalCenterViewController::removeCurrentPage()
{
    ViewController* current = m_curCtrl;
    if (!current)
        return;
    m_curCtrl = nullptr;
    if (current->isViewLoaded())
        current->view()->removeFromSuperview();
    if (PersonalCenterHostedPage* page = personalCenterHostedPage(current); page && page->answersMyViewWillDisappear())
        page->myViewWillDisappear();
    // The subscriptions page is kept with its loaded list; the others are released.
    for (size_t slot = 0; slot < m_pages.size(); ++slot)
        if (m_pages[slot].get() == current && slot != size_t(kSubscribeRow))
            m_pages[slot].release()->deleteLater();
}

// Returns a new page owned by the caller, and never null. The settings and about pages are made
// here, the others by the installed page maker.
ViewController* PersonalCenterViewController::makePage(int row)
{
    ViewController* page = nullptr;
    if (row == 5)
        page = new PersonalSettingViewController();
    else if (row == kAboutRow)
        page = new PersonalCenterAboutViewController();
    else
        page = platform::service<PersonalCenterPageMaker>()->makePage(row, platform::service<PersonalCenterShell>()->passport());
    // No page, or one without the hosting protocol, is replaced by a plain page with the row's
    // title. The spacing inside the title is removed, so "账 号" becomes "账号".
    if (!personalCenterHostedPage(page)) {
        delete page;
        page = new PersonalCenterStandInPage(m_rootArray.value(row).remove(QLatin1Char(' ')));
    }
    return page;
}

// ------------------------------------------------------------ the marker and the marks

void PersonalCenterViewController::reStack()
{
    if (!m_tableView)
        return;
    View* below = nullptr;
    for (const auto& line : m_sepLines.get()) {
        if (!line)
            continue;
        if (below)
            m_tableView->insertSubviewAbove(line, below);
        else
            m_tableView->insertSubview(line, 0);
        below = line;
    }
    if (m_selectionImageView) {
        if (below)
            m_tableView->insertSubviewAbove(m_selectionImageView, below);
        else
            m_tableView->insertSubview(m_selectionImageView, 0);
    }
}

// Slides the plate to the new row and swaps the colours within one animation. The old row is
// m_currentIndex, so this must run before selectRow changes it.
void PersonalCenterViewController::moveSelection(int row)
{
    reStack();
    const int old = m_currentIndex;
    QPointer<TableView> table = m_tableView;
    QPointer<ImageView> marker = m_selectionImageView;
    View::animate(0.2, [table, marker, old, row] {
        if (!table)
            return;
        auto* oldCell = dynamic_cast<PersonalCenterTableViewCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(old, 0)));
        auto* newCell = dynamic_cast<PersonalCenterTableViewCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
        // The old row is dimmed before the new one is lit; when both are the same row, as on each
        // reappearance, it ends up lit. A row without a cell is skipped and gets its colours when
        // its cell is next prepared.
        if (oldCell) {
            oldCell->textLabel()->setTextColor(kPersonalCenterOtherTitle);
            oldCell->setIconHighlighted(false);
        }
        if (newCell) {
            newCell->textLabel()->setTextColor(kPersonalCenterCurrentTitle);
            newCell->setIconHighlighted(true);
        }
        if (marker)
            marker->setFrame(selectionFrame(row));
    });
}

// Scrolling can bring in cells, which may land below the lines and the plate.
void PersonalCenterViewController::scrollViewDidScroll(ScrollView*)
{
    reStack();
}

// Reloading has the row's cell prepared again, and with it the update mark. The reload may add a
// cell and lose the row's selection, so the stacking is restored and the row selected again if it
// is the current one.
void PersonalCenterViewController::reloadAboutRow()
{
    if (!m_tableView)
        return;
    m_tableView->reloadRowsAtIndexPaths({IndexPath::forRow(kAboutRow, 0)}, TableViewRowAnimation::None);
    reStack();
    if (m_currentIndex == kAboutRow)
        m_tableView->selectRowAtIndexPath(IndexPath::forRow(kAboutRow, 0), false, TableViewScrollPosition::None);
}

// Each mark is a single view that moves to whichever cell shows its row; it is made on first use.
// Its right edge lies 32 points inside a width of 204: a picture 30 wide starts at x 142.
void PersonalCenterViewController::setMark(QPointer<ImageView>& mark, TableViewCell* cell, bool shown)
{
    if (shown) {
        if (!mark) {
            const Image picture = Image::named(QStringLiteral("Myspace-Info-Subscribe.png"));
            mark = new ImageView(picture);
            mark->setFrame(Rect(204 - picture.size().width - 32, 9, picture.size().width, picture.size().height));
        }
        if (mark->superview() != cell->contentView())
            cell->contentView()->addSubview(mark);
        return;
    }
    // Removed only from the cell that carries it. A reused cell that now serves another row loses
    // its old mark, while preparing row 3 leaves the mark in row 4's cell alone.
    if (mark && mark->superview() == cell->contentView()) {
        mark->removeAndDelete();
        mark = nullptr;
    }
}

// Both marks are checked for every row, because a reused cell may still carry one from the row it
// served before.
void PersonalCenterViewController::updateMarks(TableViewCell* cell, int row)
{
    setMark(m_subscribeNewImageView, cell, row == kSubscribeRow && m_bSubscribeUpdate);
    setMark(m_updateNewImageView, cell, row == kAboutRow && ConfigurationCenter::sharedCenter().updateState() != 0);
}

void PersonalCenterViewController::subscribedAlbumUpdated()
{
    // The flag is kept even when the row has no cell at the moment; cellForRowAtIndexPath reads it
    // when the row is next shown.
    m_bSubscribeUpdate = true;
    if (m_tableView)
        if (TableViewCell* cell = m_tableView->cellForRowAtIndexPath(IndexPath::forRow(kSubscribeRow, 0)))
            updateMarks(cell, kSubscribeRow);
}

void PersonalCenterViewController::subscribedAlbumUnUpdated()
{
    m_bSubscribeUpdate = false;
    if (m_tableView)
        if (TableViewCell* cell = m_tableView->cellForRowAtIndexPath(IndexPath::forRow(kSubscribeRow, 0)))
            updateMarks(cell, kSubscribeRow);
}

void PersonalCenterViewController::refreshSubscribedAlbumVideosOnPushNotification()
{
    ViewController* page = subscribeAlbumViewCtrl();
    // Only a page that is on screen is refreshed. A held but hidden one needs nothing here, as
    // showOrRefresh refreshes it when its row is chosen.
    if (page && page->isViewLoaded() && page->view()->superview())
        personalCenterHostedPage(page)->refreshSubscribedAlbumVideos();
}

// ------------------------------------------------------------ the menu's table

int PersonalCenterViewController::numberOfRowsInSection(TableView*, int)
{
    return kRowCount;
}

TableViewCell* PersonalCenterViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("UITableViewCell");
    auto* cell = dynamic_cast<PersonalCenterTableViewCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = new PersonalCenterTableViewCell(identifier);
    const int row = indexPath.row;
    cell->textLabel()->setText(m_rootArray.value(row));
    // Set on every call because a reused cell keeps the colour of its former row. The icons follow
    // in willDisplayCell.
    cell->textLabel()->setTextColor(row == m_currentIndex ? kPersonalCenterCurrentTitle : kPersonalCenterOtherTitle);
    updateMarks(cell, row);
    return cell;
}

void PersonalCenterViewController::willDisplayCell(TableView*, TableViewCell* cell, const IndexPath& indexPath)
{
    auto* row = dynamic_cast<PersonalCenterTableViewCell*>(cell);
    if (!row)
        return;
    const auto [normal, selected] = rowIconNames(indexPath.row);
    row->setIcons(Image::named(normal), Image::named(selected));
    row->setIconHighlighted(indexPath.row == m_currentIndex);
    // A row the table adds may go below the lines and the plate.
    reStack();
}

double PersonalCenterViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return kRowHeight;
}

double PersonalCenterViewController::heightForHeaderInSection(TableView*, int)
{
    return 0;
}

// The footer fills whatever height the nine rows leave free, and has none when they are taller
// than the table.
double PersonalCenterViewController::heightForFooterInSection(TableView* table, int)
{
    return std::max(0.0, table->bounds().height() - kRowCount * kRowHeight);
}

View* PersonalCenterViewController::viewForFooterInSection(TableView* table, int)
{
    // The same sum as in heightForFooterInSection; change both together, or the button will be off
    // centre.
    const double height = std::max(0.0, table->bounds().height() - kRowCount * kRowHeight);
    auto* footer = new View(Rect(0, 0, table->bounds().width(), height));
    footer->setBackgroundColor(Qt::transparent);
    auto* grade = new Button(Rect((footer->bounds().width() - 100) / 2, (height - 40) / 2, 100, 40));
    grade->setImage(Image::named(QStringLiteral("Myspace-Grade.png")));
    grade->addTarget(this, &PersonalCenterViewController::gradeButtonClicked, ControlEventTouchUpInside);
    footer->addSubview(grade);
    // A new footer is built on each call, so this refers to the latest button.
    m_gradeButton = grade;
    return footer;
}

void PersonalCenterViewController::gradeButtonClicked()
{
    LogCenterPersonalCenterExtend::loggingClickRatingEvent();
    userScoreUtility::enterItunesUserScore();
}
