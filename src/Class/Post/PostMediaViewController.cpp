/*
 * Runs a page that lists an account's uploaded videos and its uploads in progress, with paging,
 * reloading, editing, deleting and a logged-out placeholder. Requests go to a shared
 * PostMediaOperation, which answers through delegate methods that update the item lists and reload
 * the table. The table's row-count callback then decides what is visible: rows, the empty-list
 * words or the failure tip. m_type picks the list behind the tab, while m_nCurrPage and
 * m_reloading govern paging. Login, logout, network and upload notifications feed the same paths.
 * An operation must be set before loading, and the placeholder controller must exist before the
 * table is asked for rows.
 */
#include "Class/Post/PostMediaViewController.h"
#include "Class/View/OtherViews/LoginWaitingFrame.h"

#include "Class/Post/PostMediaView.h"
#include "Class/Post/UploadPagesShell.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/Utility/Classes/FileOperations.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ScrollView.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimeZone>
#include <QUrl>

#include <cmath>

using namespace platform::ui;

Q_LOGGING_CATEGORY(lcUploadsPage, "nimb.uploads.page")

namespace {
const QColor kUploadsPageButtonText(70, 70, 70);

// The key passes through fromLatin1, so it must be plain Latin-1 text; the Chinese wording used
// directly elsewhere goes through fromUtf8 instead.
QString uploadsPageText(const char* key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

// The result can be null, so callers test it before asking for a passport.
UserInterfacePtr uploadsPageUser()
{
    return UserCenter::shareInstance().getCurrentUser();
}

// Adds the button to the parent before returning it. The page keeps the result in a QPointer and
// deletes it itself in buildTopBar and logOut, so the pointer turns null once the button is gone.
Button* uploadsPageTopButton(View* parent, double x, const QString& title, const QString& icon)
{
    auto* b = new Button(Rect(x, 7, 107, 48));
    b->setTitle(title);
    // An empty icon name means a button with a title alone, as for the upload button.
    if (!icon.isEmpty())
        b->setImage(Image::named(icon));
    b->setBackgroundImage(Image::named(QStringLiteral("BtnAlertBg-Common.png")).stretchable(10, 10));
    b->setTitleColor(kUploadsPageButtonText);
    b->setTitleShadowColor(Qt::white);
    b->titleLabel()->setShadowOffset(Size(0, 1));
    b->titleLabel()->setFont(fonts::boldSystemFont(16));
    parent->addSubview(b);
    return b;
}
} // namespace

// ==================================================================== the load-more footer

PostMediaLoadMoreFooter::PostMediaLoadMoreFooter(const Rect& frame) : View(frame)
{
    m_label = new Label(Rect(0, 10, frame.width(), 30));
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setTextColor(QColor(130, 130, 130));
    m_label->setFont(fonts::systemFont(15));
    m_label->setBackgroundColor(Qt::transparent);
    m_label->setText(QString::fromUtf8("上拉加载更多"));
    addSubview(m_label);
}

// Tells how far the list is dragged past its end. With content 1000 high in a 700 high view the
// end is at offset 300, so an offset of 360 gives 60. Content shorter than the view would give a
// negative end; it is held at 0, so the pull is measured from the top.
double PostMediaLoadMoreFooter::overscroll(ScrollView* scrollView)
{
    const double end = std::max(scrollView->contentSize().height - scrollView->bounds().height(), 0.0);
    return scrollView->contentOffset().y - end;
}

// Switches between the "pull" and "release" wording as the drag crosses kTriggerDistance. It
// leaves the text alone during a request, otherwise scrolling would overwrite the loading message.
void PostMediaLoadMoreFooter::refreshScrollViewDidScroll(ScrollView* scrollView)
{
    if (!m_page || m_page->reloading())
        return;
    m_label->setText(overscroll(scrollView) > kTriggerDistance ? QString::fromUtf8("松开加载更多")
                                                               : QString::fromUtf8("上拉加载更多"));
}

// Loading starts when the finger lifts, not when the threshold is crossed, so a user can still
// drag back to cancel. The reloading test keeps a second drag from raising the page number while a
// request is under way.
void PostMediaLoadMoreFooter::refreshScrollViewDidEndDragging(ScrollView* scrollView)
{
    if (!m_page || m_page->reloading() || overscroll(scrollView) <= kTriggerDistance)
        return;
    m_label->setText(QString::fromUtf8("正在加载..."));
    m_page->loadMoreTriggered();
}

void PostMediaLoadMoreFooter::refreshScrollViewDataSourceDidFinishedLoading()
{
    m_label->setText(QString::fromUtf8("上拉加载更多"));
}

// ==================================================================== the guide

NoLoginPostMediaViewController::NoLoginPostMediaViewController() : NoLoginViewController(kUploads)
{
    // The observer captures a QPointer rather than this, so a login notification arriving after
    // the object has gone does nothing.
    QPointer<NoLoginPostMediaViewController> self(this);
    m_loginObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVUserLoginNotification), nullptr, [self](const platform::Notification&) {
            if (self)
                self->loginSuccess();
        });
}

NoLoginPostMediaViewController::~NoLoginPostMediaViewController() = default;

// Hides the placeholder first, even when no page or user is available. With both present it moves
// the page to the new account, loads it and opens the upload form.
void NoLoginPostMediaViewController::loginSuccess()
{
    view()->setHidden(true);
    PostMediaViewController* page = m_postVC.data();
    const UserInterfacePtr user = uploadsPageUser();
    if (!page || !user)
        return;
    const QString passport = user->getModelPassport();
    // The operation has to be replaced before loading, because loadDataWithPassport sends its list
    // and category requests through whatever operation the page holds.
    page->setOperation(PostMediaOperation::sharedPostMediaOperationWithPassport(passport));
    page->loadDataWithPassport(passport);
    if (page->view()->superview() && page->operation())
        page->operation()->getCategoryList();
    page->showPostInfoView();
}

// ==================================================================== creation

PostMediaViewController::PostMediaViewController(const QString& passport, const Rect& frame)
{
    registerObservers();
    view()->setFrame(frame);
    // The list's logo header sits above the page until the list is pulled down.
    view()->setClipsToBounds(true);
    // Created before any loading: showPlaceholder and numberOfRowsInSection use m_noLoginVC
    // without a null test. Index 0 puts its view behind the list and the bar.
    m_noLoginVC = std::make_unique<NoLoginPostMediaViewController>();
    m_noLoginVC->setPostVC(this);
    m_noLoginVC->view()->setFrame(Rect(0, 0, frame.width(), frame.height()));
    view()->insertSubview(m_noLoginVC->view(), 0);

    // A passport given by the caller wins; an empty one falls back to the current user if that
    // user is valid. If it is still empty, the page shows the login placeholder and builds no
    // table.
    QString current = passport;
    if (current.isEmpty())
        if (const UserInterfacePtr user = uploadsPageUser(); user && user->isValid())
            current = user->getModelPassport();
    setOperation(PostMediaOperation::sharedPostMediaOperationWithPassport(current));
    // Set before loadDataWithPassport, which requests the page held in this counter.
    m_nCurrPage = 1;
    m_isShowPostInfoView = false;
    if (!current.isEmpty())
        loadDataWithPassport(current);
    else
        showPlaceholder(QString::fromUtf8("登录后才可上传视频"), true);
}

PostMediaViewController::~PostMediaViewController()
{
    // Observers go first, because a QPointer to this object still reads as non-null until the
    // QObject base destructor runs and would not stop a callback into a half-destroyed page.
    m_observers.clear();
    platform::cancelPreviousPerformRequests(static_cast<const void*>(this));
    if (m_operation) {
        m_operation->cancelListRequest();
        // The operation is shared and may outlive this page. Its delegate is cleared only if it is
        // still this page, so another object that has since taken the slot keeps it.
        if (m_operation->delegate() == static_cast<PostMediaOperationDelegate*>(this))
            m_operation->setDelegate(nullptr);
        m_operation->setPostIndexDelegate(nullptr);
    }
    if (m_popOverCtrl)
        m_popOverCtrl->dismissPopoverAnimated(false);
    // The form and the dimming layer may sit in the host's view.
    delete m_postInfoView.data();
    delete m_postInfoBackgroundView.data();
    // Checks isViewLoaded first so that teardown does not create a view merely to remove it.
    if (m_noLoginVC && m_noLoginVC->isViewLoaded())
        m_noLoginVC->view()->removeFromSuperview();
}

// Makes the page the delegate of the new operation at once, so answers have somewhere to go. A
// null operation is accepted; the request methods test for it.
void PostMediaViewController::setOperation(const PostMediaOperation::Ptr& operation)
{
    m_operation = operation;
    if (m_operation)
        m_operation->setDelegate(this);
}

void PostMediaViewController::registerObservers()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<PostMediaViewController> self(this);
    // The inner lambda copies self and fn because both are locals that end with this function,
    // while the observer runs later. Handlers get the page as a parameter, after the QPointer
    // test, and so need no capture of their own.
    auto on = [&](const QString& name, std::function<void(PostMediaViewController*, const platform::Notification&)> fn) {
        m_observers.push_back(center.addObserver(name, nullptr, [self, fn](const platform::Notification& n) {
            if (self)
                fn(self.data(), n);
        }));
    };
    on(QString::fromLatin1(kChangePostVideoStatusNotification),
       [](PostMediaViewController* p, const platform::Notification&) { p->reloadUpdateList(); });
    on(QString::fromLatin1(platform::kNetworkReachabilityChangedNotification),
       [](PostMediaViewController* p, const platform::Notification&) { p->reachabilityChanged(); });
    on(QString::fromLatin1(kQVUserLogoutNotification),
       [](PostMediaViewController* p, const platform::Notification&) { p->logOut(); });
    on(platform::UIApplicationWillEnterForegroundNotification,
       [](PostMediaViewController* p, const platform::Notification&) { p->onEnterForeGround(); });
    on(QString::fromLatin1(kNotificationPostMediaFormRequestFinish),
       [](PostMediaViewController* p, const platform::Notification& n) { p->postMediaFormRequestFinishNotification(n); });
    on(QString::fromLatin1(kNotificationPostMediaFormRequestFailed),
       [](PostMediaViewController* p, const platform::Notification& n) { p->postMediaFormFailedNotification(n); });
    on(QString::fromLatin1(kNotificationPostMediaEndRequestFinish),
       [](PostMediaViewController* p, const platform::Notification&) { p->postMediaFinishNotification(); });
    on(QString::fromLatin1(kNotificationPostMediaEndRequestFailed),
       [](PostMediaViewController* p, const platform::Notification&) { p->postMediaFailedNotification(); });
}

// Mobile data counts as network here; reachabilityChanged applies the stricter rule for running
// uploads.
bool PostMediaViewController::hasNetwork() const
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable;
}

// List and delete actions check the account service's passport, not the one held by the operation.
// It can still be empty while the page already has an operation for a stored account.
QString PostMediaViewController::appPassport() const
{
    return platform::service<PersonalCenterShell>()->passport();
}

// Returns null when the alert could not be shown. The alert is deleted here in that case, so
// callers must not assume they get a pointer back.
CustomAlertViewController* PostMediaViewController::showAlertMessage(const QString& message,
                                                                     const QString& otherButtonTitle,
                                                                     CustomAlertViewControllerDelegate* delegate,
                                                                     QObject* guard)
{
    auto* alert = new CustomAlertViewController(uploadsPageText("Notice"), message, delegate, uploadsPageText("OK"),
                                                otherButtonTitle);
    if (guard)
        alert->setDelegate(delegate, guard);
    if (!alert->showAlertView()) {
        delete alert;
        return nullptr;
    }
    return alert;
}

// Remembers the text and the alert of the latest notice. With answered set, the page is both
// delegate and guard, so it hears which button was pressed; otherwise nobody is told.
void PostMediaViewController::notice(const QString& message, const QString& otherButtonTitle, bool answered)
{
    m_lastNoticeMessage = message;
    m_lastNotice = showAlertMessage(message, otherButtonTitle, answered ? this : nullptr, answered ? this : nullptr);
}

// ==================================================================== loading and building

void PostMediaViewController::loadDataWithPassport(const QString& passport)
{
    // Drops the items, selection and queued deletes of the previous account before anything is
    // rebuilt, so none of them can be shown or deleted under the new passport.
    m_videoArray.clear();
    m_deleteVideoArray.clear();
    m_updateArray.clear();
    m_pendingDeletes.clear();
    setupUIWithPassport(passport);
    // Tested here although loadPostMediaDataForPage tests it too: that method would raise an alert
    // when offline, while this path stays quiet.
    if (hasNetwork())
        loadPostMediaDataForPage(int(m_nCurrPage));
    // Fills the form with the saved categories right away. The request that follows replaces them
    // through getCategoryListRequestFinish.
    if (m_postInfoView)
        m_postInfoView->setCategoryArray(PostFileManager::getCategoryUploadArray());
    if (m_operation)
        m_operation->getCategoryList();
}

void PostMediaViewController::setupUIWithPassport(const QString& passport)
{
    // May run again for another login: parts that still exist are kept, and those deleted by
    // logOut are built anew. The null tests on the members are what make this repeatable.
    View* page = view();
    const double width = page->bounds().width();
    if (!m_tableView) {
        auto* table = new TableView(Rect(0, 20, width, 610));
        table->setRowHeight(200);
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        table->setBackgroundColor(Qt::transparent);
        table->setDataSource(this, this);
        table->setDelegate(this, this);
        m_tableView = table;
        page->addSubview(table);
    }
    if (!m_tableView->tableHeaderView()) {
        auto* header = new View(Rect(0, 0, width, 132));
        const Image logo = Image::named(QStringLiteral("Myspace-Logo.png"));
        auto* logoView = new ImageView(logo);
        logoView->setFrame(Rect((width - logo.size().width) / 2, (132 - logo.size().height) / 2, logo.size().width,
                                logo.size().height));
        header->addSubview(logoView);
        m_tableView->setTableHeaderView(header);
        // Makes room for the 132 high logo header by moving the table up from y 20 to -80 and
        // growing it from 610 to 700. The header then ends at 52, behind the 60 high top bar, and
        // shows when the list is pulled down. Done only along with the header, so repeated setup
        // does not shift the table again.
        const Rect f = m_tableView->frame();
        m_tableView->setFrame(Rect(f.x(), f.y() - 100, f.width(), f.height() + 90));
    }
    if (!m_refreshHeaderView) {
        m_refreshHeaderView = new PostMediaLoadMoreFooter(Rect(0, 0, width, 50));
        m_refreshHeaderView->setDelegate(this);
        m_tableView->setTableFooterView(m_refreshHeaderView);
    }
    if (!m_postInfoView) {
        m_postInfoView = new PostMediaInfoView(kHiddenFormFrame, passport);
        m_postInfoView->setDelegate(this, this);
    }
    // Rebuilt on each setup, unlike the form above, which is kept. Deleting through the QPointer
    // does nothing if there is no layer yet.
    delete m_postInfoBackgroundView.data();
    m_postInfoBackgroundView = new PostMediaInfoBackgroundView(Rect(0, 0, 1024, 768));
    // Must agree with the default index given to the tab control below, since m_type decides which
    // list the rows come from.
    m_type = 0;
    buildTopBar();
    if (!m_segmentCtr) {
        m_segmentCtr = new MidPageDownloadQualitySelectionView(Rect(30, 10, 240, 45));
        m_segmentCtr->createDownloadQualityBarWithQualityData({QString::fromUtf8("全部视频"), QString::fromUtf8("正在上传")});
        m_segmentCtr->setDownloadQualityDelegate(this);
    }
    if (!m_segmentCtr->superview())
        page->addSubview(m_segmentCtr);
    m_segmentCtr->setDefaultIndex(0);
}

// Replaces the bar and its buttons as a whole. Buttons are 107 wide at steps of 120 from the right
// edge: on a page 900 wide they start at 770, 650, 530 and 410, leaving gaps of 13.
void PostMediaViewController::buildTopBar()
{
    View* page = view();
    const double width = page->bounds().width();
    // The old bar is found by its tag, as no member points to it. Without this, repeated setup
    // would pile bars on top of each other.
    if (View* old = page->viewWithTag(kTopBarTag))
        delete old;
    for (QPointer<Button>* b : {&m_postVideoBtn, &m_reloadBtn, &m_editeBtn, &m_deleteBtn})
        delete b->data();
    auto* bar = new ImageView(Image::named(QStringLiteral("MyspaceDownload-TopBarBg.png")).stretchable(5, 5));
    bar->setFrame(Rect(0, -1, width, 60));
    bar->setTag(kTopBarTag);
    page->addSubview(bar);
    m_postVideoBtn = uploadsPageTopButton(page, width - 130, QString::fromUtf8("上传视频"), QString());
    m_postVideoBtn->addTarget(this, &PostMediaViewController::showPostInfoView, ControlEventTouchUpInside);
    m_reloadBtn = uploadsPageTopButton(page, width - 250, QString::fromUtf8(" 刷新 "),
                                       QStringLiteral("Upload-Icon-Renovate.png"));
    m_reloadBtn->addTarget(this, &PostMediaViewController::reloadPostMediaData, ControlEventTouchUpInside);
    m_editeBtn = uploadsPageTopButton(page, width - 370, QString::fromUtf8("  编辑 "),
                                      QStringLiteral("Upload-Icon-Edit.png"));
    m_editeBtn->addTarget(this, &PostMediaViewController::editePostMediaView, ControlEventTouchUpInside);
    m_deleteBtn = new Button(Rect(width - 490, 7, 107, 48));
    m_deleteBtn->setImage(Image::named(QStringLiteral("Myspace-Button-Delete-Normal.png")));
    m_deleteBtn->setHidden(true);
    m_deleteBtn->setEnabled(false);
    m_deleteBtn->addTarget(this, &PostMediaViewController::deleteMeida, ControlEventTouchUpInside);
    page->addSubview(m_deleteBtn);
    // On a repeated setup the tab control is older than the new bar and would lie under it, so it
    // is raised again.
    if (m_segmentCtr)
        page->bringSubviewToFront(m_segmentCtr);
}

void PostMediaViewController::setEditTitleNormal()
{
    if (!m_editeBtn)
        return;
    m_editeBtn->setTitle(QString::fromUtf8(" 编辑"));
    m_editeBtn->setImage(Image::named(QStringLiteral("Upload-Icon-Edit.png")));
}

// Hides and disables together, so the button does not come back enabled the next time edit mode
// reveals it.
void PostMediaViewController::hideDeleteButton()
{
    if (!m_deleteBtn)
        return;
    m_deleteBtn->setHidden(true);
    m_deleteBtn->setEnabled(false);
}

// The selected mark lives on the item itself, not just in the list. It is reset on the items
// first; emptying the list alone would leave tiles drawn as selected with nothing to delete.
void PostMediaViewController::clearSelection()
{
    for (const auto& item : std::as_const(m_deleteVideoArray))
        item->hasSelected = false;
    m_deleteVideoArray.clear();
}

// Used for both the logged-out page and an empty list; the login button tells them apart. The
// second text line is blanked because this page uses the title alone.
void PostMediaViewController::showPlaceholder(const QString& title, bool loginButton)
{
    m_noLoginVC->view()->setHidden(false);
    if (m_noLoginVC->loginButton())
        m_noLoginVC->loginButton()->setHidden(!loginButton);
    if (m_noLoginVC->titleLabel())
        m_noLoginVC->titleLabel()->setText(title);
    if (m_noLoginVC->textLabel())
        m_noLoginVC->textLabel()->setText(QString());
}

void PostMediaViewController::showListFailure(bool shown)
{
    if (!shown) {
        CustomNetWorkErrTipView::removeRetryTip(m_listFailureTip);
        return;
    }
    // In place of the list and of the empty list's words, below the top bar.
    if (m_tableView)
        m_tableView->setHidden(true);
    m_noLoginVC->view()->setHidden(true);
    // Row counting may run many times while the list is failed; an existing tip is kept instead of
    // adding another.
    if (m_listFailureTip)
        return;
    const platform::ui::Rect page = view()->bounds();
    // Centred in the space below the 60 high bar: for a page 700 high, y is 60 + 640 / 2 = 380.
    m_listFailureTip = CustomNetWorkErrTipView::addRetryTip(
        view(), platform::ui::Point(page.width() / 2, 60 + (page.height() - 60) / 2), this);
}

// The delegate goes together with visibility: the scroll handlers forward to the footer only while
// it has one, so a hidden footer cannot trigger loading.
void PostMediaViewController::setFooterShown(bool shown)
{
    if (!m_refreshHeaderView)
        return;
    m_refreshHeaderView->setHidden(!shown);
    m_refreshHeaderView->setDelegate(shown ? this : nullptr);
}

void PostMediaViewController::readUpdateArray()
{
    m_updateArray = PostFileManager::getPostMediaArray();
}

// ==================================================================== appearing

void PostMediaViewController::myViewWillAppear()
{
    // Without an account there is nothing to restore, and the placeholder stays as it is.
    if (!m_operation || m_operation->passport().isEmpty())
        return;
    m_nCurrPage = 1;
    m_editing = false;
    hideDeleteButton();
    if (m_postVideoBtn)
        m_postVideoBtn->setEnabled(true);
    setEditTitleNormal();
    // myViewWillDisappear empties this list, so coming back to the page normally requests page 1
    // again and returns to the first tab. A list already filled is kept.
    if (m_videoArray.isEmpty()) {
        loadPostMediaDataForPage(1);
        if (m_segmentCtr)
            m_segmentCtr->selectIndex(0);
    }
    if (m_isShowPostInfoView)
        showPostInfoView();
}

void PostMediaViewController::myViewWillDisappear()
{
    // Cancelled before the lists are emptied, so that a late answer does not refill a page that is
    // no longer shown.
    if (m_operation)
        m_operation->cancelListRequest();
    // Shown again, the page asks for its list itself.
    NimbServiceRecovery::shared().dropAll(m_recoveryGuard.ref());
    m_updateArray.clear();
    m_videoArray.clear();
    clearSelection();
    m_editing = false;
    m_nCurrPage = 1;
    m_isShowPostInfoView = false;
    if (m_postInfoView)
        hiddenPostInfoView(this);
}

// ==================================================================== tabs and the list

void PostMediaViewController::didSelectQualityWithIndex(int index)
{
    // Set before the reload at the end, because the row and tile callbacks read it. The rest
    // brings buttons and footer in line with the new tab and leaves edit mode.
    m_type = index;
    if (index == 1) {
        if (m_editeBtn)
            m_editeBtn->setEnabled(!m_updateArray.isEmpty());
        if (m_reloadBtn)
            m_reloadBtn->setEnabled(false);
        setFooterShown(false);
    } else {
        if (m_editeBtn)
            m_editeBtn->setEnabled(!m_videoArray.isEmpty());
        if (m_reloadBtn)
            m_reloadBtn->setEnabled(true);
        // A total that is a whole multiple of the page size means that the last page was full and
        // more may follow. With pages of 20, 40 items bring the footer back and 45 leave it
        // hidden.
        if (m_videoArray.size() % kPageSize == 0)
            setFooterShown(true);
    }
    hideDeleteButton();
    // Selected items belong to the tab being left; kept, they could be deleted from the other one.
    clearSelection();
    if (m_postVideoBtn)
        m_postVideoBtn->setEnabled(true);
    setEditTitleNormal();
    m_editing = false;
    if (m_tableView)
        m_tableView->reloadData();
}

void PostMediaViewController::reloadPostMediaData()
{
    m_nCurrPage = 1;
    setFooterShown(false);
    loadPostMediaDataForPage(1);
}

void PostMediaViewController::loadPostMediaDataForPage(int page)
{
    if (page < 1)
        page = 1;
    // Comes before the list is emptied, so items already loaded stay in memory when offline; the
    // table is just hidden.
    if (!hasNetwork()) {
        if (m_tableView)
            m_tableView->setHidden(true);
        notice(uploadsPageText("PostAlert"));
        return;
    }
    if (m_tableView)
        m_tableView->setHidden(false);
    // Page 1 replaces the list, later pages extend it. Emptying it here is what lets
    // getRequestFinishWithPostMediaList take the new answer as a whole.
    if (page == 1)
        m_videoArray.clear();
    if (!m_operation)
        return;
    const QString passport = appPassport();
    if (passport.isEmpty()) {
        // The stored account's login has not answered: the list cannot be
        // had yet, which is not an empty list. The login's answer loads it.
        getMediaListRequestFailed(PostMediaFailureNoPassport);
        return;
    }
    // Stays set until either answer arrives; the footer reads it to hold back further loading.
    m_reloading = true;
    m_listFailed = false;
    showListFailure(false);
    setFooterShown(false);
    // The operation has a single delegate slot that another user of the shared object may have
    // taken, so the page claims it again before asking.
    m_operation->setDelegate(this);
    addWaitingView(QString::fromUtf8("正在刷新"));
    m_operation->getUserPostMediaList(page, passport);
}

// Raises the page number first, as the answer handler uses it to tell an added page from a first
// one.
void PostMediaViewController::loadMoreTriggered()
{
    ++m_nCurrPage;
    loadPostMediaDataForPage(int(m_nCurrPage));
}

void PostMediaViewController::getRequestFinishWithPostMediaList(const QList<PostMediaItemPtr>& list)
{
    // An empty list takes the answer whole; a filled one grows only from page 2 on. A page 1
    // answer meeting a filled list is ignored, which keeps items from appearing twice.
    if (m_videoArray.isEmpty())
        m_videoArray = list;
    else if (m_nCurrPage >= 2)
        m_videoArray.append(list);
    // A full page suggests that there is more; a short one is the last. The tab is tested as well
    // because the user may have moved to the uploading tab while waiting.
    setFooterShown(list.size() == kPageSize && m_type == 0);
    readUpdateArray();
    m_reloading = false;
    m_listFailed = false;
    // The key must be the same text that getMediaListRequestFailed registers, or the pending
    // recovery would not be matched.
    NimbServiceRecovery::shared().drop(m_recoveryGuard.ref(), QStringLiteral("uploads list"));
    if (m_tableView)
        m_tableView->reloadData();
    if (m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading();
    removeWaitingView();
}

void PostMediaViewController::getMediaListRequestFailed(int code)
{
    qCInfo(lcUploadsPage) << "the list of uploaded videos failed, code" << code;
    // Both flags are set before the table reloads, since numberOfRowsInSection turns m_listFailed
    // into the visible tip.
    m_reloading = false;
    m_listFailed = true;
    removeWaitingView();
    // Shown by the list's own count, like every other state of the list.
    if (m_tableView)
        m_tableView->reloadData();
    // Only a request that got no answer is marked for recovery; a refusal or a missing passport is
    // not. Recovery starts again at page 1, not at the page that failed.
    NimbServiceRecovery::shared().settle(m_recoveryGuard.ref(), QStringLiteral("uploads list"),
                                         code == PostMediaFailureNoAnswer, [this] { reloadPostMediaData(); });
}

void PostMediaViewController::reTryButtonClicked()
{
    // The tip goes once the request is on its way; a retry refused at once
    // (no network) leaves it for the next one.
    reloadPostMediaData();
}

void PostMediaViewController::changeMediaFinish(const QString&)
{
    reloadPostMediaData();
}

// Besides updating the form, saves the categories so that the next loadDataWithPassport can show
// them before the service replies.
void PostMediaViewController::getCategoryListRequestFinish(const QVariantList& categories)
{
    if (m_postInfoView)
        m_postInfoView->setCategoryArray(categories);
    PostFileManager::saveCategoryUploadArray(categories);
}

void PostMediaViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (m_refreshHeaderView && m_refreshHeaderView->delegate())
        m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
    // Limits the downward pull: an offset of -180 is put back to -150, so the logo area cannot be
    // dragged open without end.
    if (scrollView->contentOffset().y <= -150)
        scrollView->setContentOffset(Point(scrollView->contentOffset().x, -150));
}

void PostMediaViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (m_refreshHeaderView && m_refreshHeaderView->delegate())
        m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

// Does more than count: as each reload passes through here, this is where tip, placeholder, table
// and edit button are matched to the list's state. A change to visibility elsewhere can be undone
// by the next reload.
int PostMediaViewController::numberOfRowsInSection(TableView*, int)
{
    const QList<PostMediaItemPtr>& shown = m_type == 0 ? m_videoArray : m_updateArray;
    // Four tiles to a row, rounded up: 5 items give 8 / 4 = 2 rows, 8 give 11 / 4 = 2, and none
    // give 0.
    m_cellCount = int((shown.size() + 3) / 4);
    const bool failed = m_type == 0 && m_listFailed;
    showListFailure(failed);
    if (failed) {
        // A list that could not be had is not an empty one.
        if (m_editeBtn)
            m_editeBtn->setEnabled(false);
        hideDeleteButton();
        setEditTitleNormal();
        // Items of earlier pages may still be in m_videoArray, so the count is forced to 0 while
        // the failure tip stands in for the list.
        m_cellCount = 0;
    } else if (shown.isEmpty()) {
        if (m_tableView)
            m_tableView->setHidden(true);
        // The uploading tab is empty once uploads end: that is not "no videos".
        showPlaceholder(m_type == 1 ? QString::fromUtf8("没有正在上传的视频") : QString::fromUtf8("您还没有上传视频"),
                        false);
        if (m_editeBtn)
            m_editeBtn->setEnabled(false);
        hideDeleteButton();
        setEditTitleNormal();
    } else {
        if (m_tableView)
            m_tableView->setHidden(false);
        m_noLoginVC->view()->setHidden(true);
        if (m_type == 0 && m_editeBtn)
            m_editeBtn->setEnabled(true);
    }
    return m_cellCount;
}

TableViewCell* PostMediaViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    const QString identifier = QString::fromLatin1(PostMediaTableViewCell::kReuseIdentifier);
    auto* cell = static_cast<PostMediaTableViewCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = new PostMediaTableViewCell(identifier);
    // A reused cell still has the tiles of its former row. They are hidden first, and the loop
    // fills just those that have an item.
    cell->hiddenMediaView();
    const QList<PostMediaItemPtr>& shown = m_type == 0 ? m_videoArray : m_updateArray;
    for (int i = 0; i < 4; ++i) {
        // Row 2 covers items 8 to 11; with 10 items in the list, its last two tiles stay hidden.
        const int index = indexPath.row * 4 + i;
        if (index < shown.size())
            loadPostMediaView(cell->mediaView(i), shown.at(index));
    }
    return cell;
}

void PostMediaViewController::loadPostMediaView(PostMediaView* tile, const PostMediaItemPtr& item)
{
    if (!tile)
        return;
    tile->setPage(this);
    tile->fill(item, m_type, m_editing);
}

// Searches the visible cells only, so null is a normal result for an item scrolled out of view.
// Hidden tiles are skipped because a reused cell may still hold an item it no longer shows.
PostMediaView* PostMediaViewController::tileForItem(const PostMediaItemPtr& item) const
{
    if (!m_tableView)
        return nullptr;
    for (TableViewCell* cell : m_tableView->visibleCells())
        if (auto* row = qobject_cast<PostMediaTableViewCell*>(cell))
            for (int i = 0; i < 4; ++i)
                if (row->mediaView(i) && !row->mediaView(i)->isHidden() && row->mediaView(i)->postItem() == item)
                    return row->mediaView(i);
    return nullptr;
}

void PostMediaViewController::reloadUpdateList()
{
    readUpdateArray();
    if (m_tableView)
        m_tableView->reloadData();
}

// Stops uploads when the network is lost, or on mobile data unless the configuration allows large
// transfers there. The configuration is asked only in the mobile case. Statuses change before the
// list is read again, so the tiles show the stopped state.
void PostMediaViewController::reachabilityChanged()
{
    const platform::NetworkStatus status = platform::NetworkMonitor::shared().currentReachabilityStatus();
    if (status == platform::NotReachable
        || (status == platform::ReachableViaWWAN
            && !ConfigurationCenter::sharedCenter().shouldProcessHugeFlowActionWhenWiFiTo3G())) {
        PostFileManager::changeAllPostStatusForStop();
        reloadUpdateList();
    }
}

void PostMediaViewController::onEnterForeGround()
{
    if (m_tableView)
        m_tableView->reloadData();
}

// ==================================================================== edit mode and deleting

void PostMediaViewController::editePostMediaView()
{
    // One button both enters and leaves edit mode. The flag flips first because the reload at the
    // end hands it to the tiles, which are filled for editing or for normal use.
    m_editing = !m_editing;
    if (m_editing) {
        if (m_reloadBtn)
            m_reloadBtn->setEnabled(false);
        if (m_postVideoBtn)
            m_postVideoBtn->setEnabled(false);
        if (m_editeBtn) {
            m_editeBtn->setTitle(QString::fromUtf8("取消编辑"));
            m_editeBtn->setImage(Image());
        }
        // Changes visibility alone; the button's enabled state is not touched here.
        if (m_deleteBtn)
            m_deleteBtn->setHidden(false);
    } else {
        if (m_reloadBtn)
            m_reloadBtn->setEnabled(true);
        if (m_postVideoBtn)
            m_postVideoBtn->setEnabled(true);
        hideDeleteButton();
        setEditTitleNormal();
        clearSelection();
    }
    if (m_tableView)
        m_tableView->reloadData();
}

void PostMediaViewController::startEdit()
{
    if (!m_editing)
        editePostMediaView();
}

void PostMediaViewController::deleteMeida()
{
    if (!hasNetwork()) {
        notice(uploadsPageText("PostAlert"));
        return;
    }
    if (appPassport().isEmpty()) {
        notice(QString::fromUtf8("未登录!"));
        return;
    }
    addWaitingView(QString::fromUtf8("正在删除"));
    // A copy, because clearSelection empties the selection after the first answer while the
    // remaining deletes still have to be sent.
    m_pendingDeletes = m_deleteVideoArray;
    if (m_deleteBtn)
        m_deleteBtn->setEnabled(false);
    sendNextDelete();
}

// Sends one delete at a time; the answer, good or bad, calls this again through
// finishDeleteAnswer. With A, B and C selected, B is sent only after A has been answered. An empty
// queue ends the chain.
void PostMediaViewController::sendNextDelete()
{
    if (m_pendingDeletes.isEmpty() || !m_operation)
        return;
    const PostMediaItemPtr item = m_pendingDeletes.takeFirst();
    m_operation->setDelegate(this);
    m_operation->deleteMeidaWithPostMediaItem(item);
}

// Shared end of a successful and a failed delete. The waiting view is removed before the reload,
// because the reload puts up its own and would otherwise lose it at once. Edit mode is left on the
// first answer; later answers find it already off.
void PostMediaViewController::finishDeleteAnswer(const PostMediaItemPtr&)
{
    clearSelection();
    removeWaitingView();
    reloadPostMediaData();
    if (m_editing)
        editePostMediaView();
    sendNextDelete();
}

void PostMediaViewController::deleteMediaRequestFinish(const PostMediaItemPtr& item)
{
    // The service confirmed: the local copy and record go now.
    if (item) {
        PostFileManager::deleteMediaWithPostMediaItem(*item);
        // Takes the video out of the uploading list by vid. Stopping after the first match also
        // keeps the index valid, as the list shrinks.
        for (qsizetype i = 0; i < m_updateArray.size(); ++i)
            if (m_updateArray.at(i)->vid == item->vid) {
                m_updateArray.removeAt(i);
                break;
            }
    }
    finishDeleteAnswer(item);
}

void PostMediaViewController::deleteMediaRequestFailed(const PostMediaItemPtr& item)
{
    // The video is still at the service: its local file and record stay.
    qCWarning(lcUploadsPage) << "a delete was not confirmed by the upload service; the record is kept";
    // Read before finishDeleteAnswer, which takes the next item off the queue. If A fails while B
    // waits, reading it afterwards would find the queue empty and raise the notice while B is
    // still being deleted.
    const bool last = m_pendingDeletes.isEmpty();
    finishDeleteAnswer(item);
    if (last)
        notice(QString::fromUtf8("删除失败，请稍后再试"));
}

// ==================================================================== waiting view, share, logout

void PostMediaViewController::addWaitingView(const QString& text)
{
    // Blocks input to the whole page, so each use has to be matched by removeWaitingView. A second
    // call reuses the view and changes just its text.
    view()->setUserInteractionEnabled(false);
    if (!m_waitingView) {
        m_waitingView = LoginWaitingFrame::make(view()->bounds().width(), 180, 111);
        view()->addSubview(m_waitingView);
    }
    LoginWaitingFrame::setText(m_waitingView, 111, text);
}

// Calls are not counted: one removal restores input however many times the view was asked for.
// With no view present it does nothing more.
void PostMediaViewController::removeWaitingView()
{
    view()->setUserInteractionEnabled(true);
    delete m_waitingView.data();
}

void PostMediaViewController::shareAlbumWithVideoAlbum(const VideoAlbumPtr& album)
{
    // Posted before the network test, so listeners hear of it even when sharing is refused.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("QMVideoPlayerShowOverlayNotification"), this);
    if (!hasNetwork()) {
        platform::service<UploadPagesShell>()->CannotConnectToQumaVideoAlert();
        return;
    }
    // Prefers the superview as host, and falls back to the page's own view when it is not in a
    // hierarchy.
    platform::service<UploadPagesShell>()->shareAlbum(album, view()->superview() ? view()->superview() : view());
}

void PostMediaViewController::logOut()
{
    // Runs while the old operation is still held, so its list request is cancelled before that
    // operation is replaced below.
    myViewWillDisappear();
    // Cleared along with the tip, so that the failure of the old account is not shown to the next
    // one.
    m_listFailed = false;
    showListFailure(false);
    delete m_tableView.data();
    showPlaceholder(QString::fromUtf8("登录后才可上传视频"), true);
    clearSelection();
    // Deleting through the QPointers leaves them null, which is how setupUIWithPassport and
    // buildTopBar know to build these parts again after the next login.
    for (QPointer<Button>* b : {&m_postVideoBtn, &m_reloadBtn, &m_editeBtn, &m_deleteBtn})
        delete b->data();
    delete m_segmentCtr.data();
    // Assigned directly, not through setOperation, so the page does not become delegate of an
    // operation without an account.
    if (m_operation)
        m_operation = PostMediaOperation::sharedPostMediaOperationWithPassport(QString());
    if (View* bar = view()->viewWithTag(kTopBarTag))
        delete bar;
}

// ==================================================================== engine events

void PostMediaViewController::postMediaFinishNotification()
{
    // m_updateArray has not been read again yet and still counts the finished upload. A size of 1
    // therefore means nothing is left to edit, while 2 means that one upload remains.
    if (m_type == 1) {
        if (m_updateArray.size() < 2) {
            if (m_editeBtn)
                m_editeBtn->setEnabled(false);
            if (m_deleteBtn)
                m_deleteBtn->setEnabled(false);
            m_editing = false;
        } else if (m_editeBtn) {
            m_editeBtn->setEnabled(true);
        }
    }
    m_deleteVideoArray.clear();
    // With nothing left uploading, the finished video is shown where it now
    // is, among all videos, instead of an empty uploading tab.
    readUpdateArray();
    if (m_type == 1 && m_updateArray.isEmpty() && m_segmentCtr)
        m_segmentCtr->selectIndex(0);
    // Fetched from page 1, since the finished video now belongs to the service's list.
    reloadPostMediaData();
    LogCenterUploadExtend::loggingUploadSuccess();
}

// Ends the waiting state and logs the failure; the item lists are not touched here.
void PostMediaViewController::postMediaFailedNotification()
{
    removeWaitingView();
    LogCenterUploadExtend::loggingUploadFailed();
}
