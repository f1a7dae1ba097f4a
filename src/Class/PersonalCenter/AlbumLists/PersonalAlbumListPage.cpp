/*
 * Switches a paged poster list between its looks: rows under a header bar, a guide laid over the
 * page, or an offline tip with a retry. buildListViews creates the views for each view the page
 * makes, and the later helpers toggle or fill them through pointers that may be null by then.
 * Requests and notifications registered here wrap the derived page's handlers in a guard, so a
 * late answer cannot reach a destroyed page. Paging rests on the base's current page number, which
 * giveBackFailedPage steps back and receivedLastPage compares with the total.
 */
#include "Class/PersonalCenter/AlbumLists/PersonalAlbumListPage.h"

#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/PersonalCenter/NoLoginViewController.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "Class/View/OtherViews/LoginWaitingFrame.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

QString personalAlbumListText(const char* key)
{
    return platform::localizedString(QString::fromLatin1(key), QString());
}

// The guide controller is made here and never replaced, so the helpers below use m_noLoginVC
// without a null test.
PersonalAlbumListPage::PersonalAlbumListPage(int guideType)
    : m_noLoginVC(std::make_unique<NoLoginViewController>(guideType))
{
}

PersonalAlbumListPage::~PersonalAlbumListPage()
{
    // view() makes a view when there is none, so the loaded check keeps the destructor from
    // building a guide just to remove it.
    if (m_noLoginVC && m_noLoginVC->isViewLoaded())
        m_noLoginVC->view()->removeFromSuperview();
}

void PersonalAlbumListPage::buildListViews()
{
    view()->setBackgroundColor(Qt::transparent);
    m_tableView->setAutoresizingMask(AutoresizingNone);
    // The table starts at 60, just under the 58 point header, and 60 + 580 ends at 640, the height
    // of the guide.
    m_tableView->setFrame(kTableFrame);

    auto* header = new ImageView(Rect(0, 0, kGuideFrame.width(), 58));
    header->setImage(Image::named(QStringLiteral("MyspaceDownload-TopBarBg.png")));
    header->setUserInteractionEnabled(true);
    m_editButton = new Button(kEditButtonFrame, ButtonType::Custom);
    // Exclusive touch keeps edit and delete from being pressed at the same moment.
    m_editButton->setExclusiveTouch(true);
    // The handler is virtual, so the tap lands in the derived page's own edit mode.
    m_editButton->addTarget(this, &PersonalAlbumListPage::onEditButton, ControlEventTouchUpInside);
    header->addSubview(m_editButton);
    m_deleteButton = new Button(kDeleteButtonFrame, ButtonType::Custom);
    m_deleteButton->setImage(Image::named(QStringLiteral("Myspace-Button-Delete-Normal.png")));
    m_deleteButton->setExclusiveTouch(true);
    m_deleteButton->addTarget(this, &PersonalAlbumListPage::onDeleteButton, ControlEventTouchUpInside);
    // Hidden and disabled until updateDeleteButton shows it for edit mode.
    m_deleteButton->setHidden(true);
    m_deleteButton->setEnabled(false);
    header->addSubview(m_deleteButton);
    setEditButtonEditing(false);
    // Like the buttons, this is kept as a QPointer and turns null when the view tree is destroyed,
    // hence the tests in the helpers below.
    m_headerView = header;
    view()->addSubview(header);

    addFooterTableView();

    // The guide's view goes with the page's (its controller stays) and is
    // made again with it.
    m_noLoginVC->view()->setFrame(kGuideFrame);
    view()->addSubview(m_noLoginVC->view());
}

// ------------------------------------------------------------ table

int PersonalAlbumListPage::numberOfSectionsInTableView(TableView*)
{
    return 1;
}

int PersonalAlbumListPage::numberOfRowsInSection(TableView*, int)
{
    return getRowCount();
}

double PersonalAlbumListPage::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return 195;
}

double PersonalAlbumListPage::heightForHeaderInSection(TableView*, int)
{
    return 20;
}

View* PersonalAlbumListPage::viewForHeaderInSection(TableView*, int)
{
    auto* header = new View(Rect(0, 0, kGuideFrame.width(), 20));
    header->setBackgroundColor(Qt::transparent);
    return header;
}

// ------------------------------------------------------------ header, guide, logo

void PersonalAlbumListPage::setHeaderViewHidden(bool hidden)
{
    if (m_headerView)
        m_headerView->setHidden(hidden);
}

void PersonalAlbumListPage::showGuide(bool withLoginButton, const char* titleKey, const char* textKey)
{
    m_noLoginVC->view()->setHidden(false);
    if (m_noLoginVC->loginButton())
        m_noLoginVC->loginButton()->setHidden(!withLoginButton);
    if (m_noLoginVC->titleLabel())
        m_noLoginVC->titleLabel()->setText(personalAlbumListText(titleKey));
    if (m_noLoginVC->textLabel())
        m_noLoginVC->textLabel()->setText(personalAlbumListText(textKey));
}

void PersonalAlbumListPage::hideGuide()
{
    m_noLoginVC->view()->setHidden(true);
    // A list loaded again has no failure to show either.
    removeOfflineTipView();
}

void PersonalAlbumListPage::reTryButtonClicked()
{
    // The old tip goes first, so a tip raised by the new load is not the one taken away.
    removeOfflineTipView();
    refreshData();
}

void PersonalAlbumListPage::showFailedLoad(const QString& failure, bool unreachable)
{
    showNetworkErrTip(failure);
    // With albums still on screen the transient tip is enough, and the list stays usable.
    if (!videoAlbums().isEmpty())
        return;
    setHeaderViewHidden(true);
    if (unreachable) {
        m_noLoginVC->view()->setHidden(true);
        createOfflineTipView();
        return;
    }
    // The labels are filled directly and not through showGuide, because the failure is already
    // readable text and not a key to look up.
    m_noLoginVC->view()->setHidden(false);
    if (m_noLoginVC->loginButton())
        m_noLoginVC->loginButton()->setHidden(true);
    if (m_noLoginVC->titleLabel())
        m_noLoginVC->titleLabel()->setText(failure);
    if (m_noLoginVC->textLabel())
        m_noLoginVC->textLabel()->setText(QStringLiteral("请稍后再打开这一页重试"));
}

void PersonalAlbumListPage::giveBackFailedPage()
{
    // Only a further page leaves albums shown; a failed first page has none.
    if (currentPageNum() <= 1 || videoAlbums().isEmpty())
        return;
    // The counter already stands at the page that failed: when page 3 fails it goes back to 2. The
    // test above keeps it from dropping below 1.
    setCurrentPageNum(currentPageNum() - 1);
    setHaveMoreVideos();
}

void PersonalAlbumListPage::addLogoView()
{
    // Table updates call this again and again; the first test keeps the list to a single logo.
    if (m_logoView || !m_tableView)
        return;
    // Above the first row, seen when the list is pulled down.
    const Image logo = Image::named(QStringLiteral("Default-Logo.png"));
    const Size size = logo.size();
    auto* logoView = new ImageView(logo);
    logoView->setUserInteractionEnabled(false);
    // Centred across the table, with its lower edge 10 points above the content: a logo 100 points
    // high gets y = -110 and ends at -10.
    logoView->setFrame(Rect((m_tableView->bounds().width() - size.width) / 2, -10 - size.height, size.width, size.height));
    m_tableView->addSubview(logoView);
    m_logoView = logoView;
}

void PersonalAlbumListPage::removeLogoView()
{
    if (m_logoView)
        m_logoView->removeAndDelete();
    m_logoView = nullptr;
}

void PersonalAlbumListPage::setEditButtonEditing(bool editing)
{
    if (m_editButton)
        m_editButton->setImage(Image::named(editing ? QStringLiteral("Favourite-Button-Cancel-Normal.png")
                                                    : QStringLiteral("Myspace-Button-Editor-Normal.png")));
}

void PersonalAlbumListPage::updateDeleteButton(bool enabled)
{
    if (!m_deleteButton)
        return;
    // Visibility follows m_isEditing, so the mode must be changed before this is called.
    m_deleteButton->setHidden(!m_isEditing);
    m_deleteButton->setEnabled(enabled);
}

bool PersonalAlbumListPage::posterIsEditing(View* tile)
{
    // A cross-cast to the edit interface: a null tile, or one without that interface, counts as
    // not editing.
    const auto* editable = dynamic_cast<const PosterEditMode*>(tile);
    return editable && editable->isEditing();
}

void PersonalAlbumListPage::openDetailPage(const VideoAlbumPtr& album, const QString& enterSource)
{
    if (PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance())
        centre->enterMidPageWithVideoAlbum(album, true, enterSource);
    else
        enterMidPageWithVideoAlbum(album, true, enterSource);
}

bool PersonalAlbumListPage::receivedLastPage(const VideoAlbumList* received, int total) const
{
    // A short page ends the list: 13 albums where 20 fit. An empty page counts as short too.
    if (received && received->size() < kPageSize)
        return true;
    // A full page can also be the last: page 3 of a list of 60 gives 20 * 3 = 60. The product is
    // widened to 64 bits before it is compared.
    if (qint64(kPageSize) * currentPageNum() == total)
        return true;
    // Covers a reload that fetched several pages at once: 40 albums received out of 40 while the
    // counter stands at 1.
    return received && received->size() == total;
}

void PersonalAlbumListPage::updateFooterAfterPage(bool lastPage)
{
    if (!m_tableView || !m_tableView->dataSource() || !m_tableView->tableDelegate())
        return;
    if (lastPage)
        setHaveNoMoreVideos();
    else
        setHaveMoreVideos();
}

void PersonalAlbumListPage::observeNotification(const QString& name,
                                                std::function<void(const platform::Notification&)> handle)
{
    // The closure holds a reference to the guard and not to the page, so observing does not keep
    // the page alive, and the handler may capture a bare this.
    const platform::GuardRef guard = this->guard().ref();
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [guard, handle](const platform::Notification& n) {
            if (guard)
                handle(n);
        }));
}

RequestItemPtr PersonalAlbumListPage::makeUserCenterRequest(std::function<void(const ResponseItemPtr&)> succeeded,
                                                            std::function<void(const ResponseItemPtr&)> failed)
{
    // Nothing is sent here; the caller hands the item to the user centre. The owner set on it is
    // what lets a page cancel all its requests together.
    auto item = std::make_shared<RequestItem>();
    const platform::GuardRef guard = this->guard().ref();
    item->setDelegateTarget(
        RequestOwner(this),
        [guard, succeeded](const ResponseItemPtr& r) {
            if (guard)
                succeeded(r);
        },
        [guard, failed](const ResponseItemPtr& r) {
            if (guard)
                failed(r);
        });
    return item;
}

// ------------------------------------------------------------ waiting view and tip

void PersonalAlbumListPage::addWaitingView(const QString& text)
{
    // Touches stay off for the whole page until removeWaitingView runs, so each path that starts
    // waiting must reach it. A second call reuses the frame and changes its text only.
    view()->setUserInteractionEnabled(false);
    if (!m_waitingView) {
        m_waitingView = LoginWaitingFrame::make(view()->bounds().width(), 180, kWaitingLabelTag);
        view()->addSubview(m_waitingView);
    }
    LoginWaitingFrame::setText(m_waitingView, kWaitingLabelTag, text);
}

void PersonalAlbumListPage::removeWaitingView()
{
    // Can be called with no frame shown, and one call undoes any number of addWaitingView calls.
    view()->setUserInteractionEnabled(true);
    if (m_waitingView)
        m_waitingView->removeAndDelete();
    m_waitingView = nullptr;
}

QString PersonalAlbumListPage::waitingText() const
{
    return LoginWaitingFrame::text(m_waitingView, kWaitingLabelTag);
}

void PersonalAlbumListPage::showNetworkErrTip(const QString& text)
{
    const Rect bounds = view()->bounds();
    // In a page of 823 x 640 this gives the point (214.5, 290).
    createNetworkErrTipView(text, Size(300, 170), Point(bounds.width() / 2 - 197, bounds.height() / 2 - 30));
}
