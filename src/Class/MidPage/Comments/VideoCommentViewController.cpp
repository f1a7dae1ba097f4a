/*
 * Fills one table with either users' comments or critics' reviews, each kept in its own list
 * inside the table. A load records the ids and the page number and sends the request through the
 * Comment object. A successful answer changes the rows, redraws the table and then announces the
 * new content height, while a failed comment load only touches the flags, the page number and the
 * footer. The page number decides whether an answer replaces or extends the rows, and the total
 * count decides whether more is asked for. Since the rows live in the table, the view has to be
 * loaded before they are used.
 */
#include "Class/MidPage/Comments/VideoCommentViewController.h"

#include "Class/MidPage/BasicInfoCommentPanel.h"
#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/OtherViews/PostCommentInfoView.h"
#include "Class/View/CustomView/StarView.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// Used for the section header, for the bar drawn in it and for the scroll position after a post,
// so the three stay in step.
constexpr double kCommentHeaderHeight = 60;
constexpr double kCommentFooterHeight = 70;
} // namespace

// ------------------------------------------------------------------ footer

CommentLoadMoreFooter::CommentLoadMoreFooter(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    m_statusLabel = new Label(Rect(0, 20, frame.width(), 20));
    m_statusLabel->setBackgroundColor(Qt::transparent);
    m_statusLabel->setFont(fonts::systemFont(13));
    m_statusLabel->setTextColor(QColor(120, 120, 120));
    m_statusLabel->setTextAlignment(TextAlignment::Center);
    // The same prompt that refreshScrollViewDataSourceDidFinishedLoading() returns to after a
    // load.
    m_statusLabel->setText(QString::fromUtf8(VideoCommentViewController::kPullPrompt));
    addSubview(m_statusLabel);
}

void CommentLoadMoreFooter::setStatusText(const QString& text)
{
    m_statusLabel->setText(text);
}

QString CommentLoadMoreFooter::statusText() const
{
    return m_statusLabel->text();
}

void CommentLoadMoreFooter::refreshScrollViewDataSourceDidFinishedLoading()
{
    m_statusLabel->setText(QString::fromUtf8(VideoCommentViewController::kPullPrompt));
}

void CommentLoadMoreFooter::refreshScrollViewDidEndDragging(ScrollView* scrollView)
{
    // A footer without an m_isLoading callback counts as idle.
    if (!scrollView || (m_isLoading && m_isLoading()))
        return;
    const double bottom = scrollView->contentOffset().y + scrollView->bounds().height();
    // A list shorter than its viewport ends at the viewport's edge. With 300 points of content in
    // a 600-point view the end is 600; taking 300 would make each released drag look like a pull
    // of 300 and load a page.
    const double end = std::max(scrollView->contentSize().height, scrollView->bounds().height());
    // Content of 2000 in a 600-point view: released at offset 1470 the bottom is 2070, 70 past the
    // end, and the trigger runs. At 1465 it is exactly 65 past and nothing happens.
    if (bottom - end > kTriggerDistance && m_trigger)
        m_trigger();
}

// ------------------------------------------------------------------ list

VideoCommentViewController::VideoCommentViewController(int tableType, const Rect& frame)
    : m_initialFrame(frame), m_tableType(tableType), m_comment(std::make_unique<Comment>())
{
    m_comment->setCommentDelegate(this, this);
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QString::fromLatin1(kQVUserLoginNotification), nullptr,
                                             [this](const platform::Notification& n) {
                                                 onLoginNotification(n.userInfo);
                                             }));
    // Once the login view is gone, the wish to open the composer is dropped, so a login made later
    // for another reason does not open it.
    m_observers.push_back(center.addObserver(QString::fromLatin1(kLoginViewDissmissedNotification), nullptr,
                                             [this](const platform::Notification&) { m_isShowComment = false; }));
}

VideoCommentViewController::~VideoCommentViewController()
{
    // The handlers registered in the constructor hold a bare this pointer, so their tokens go
    // before anything else.
    m_observers.clear();
    // The pointer is null when the view was never loaded or the table has already been deleted. A
    // table that still exists must not keep a delegate that is going away.
    if (m_commentTableView)
        m_commentTableView->setDelegate(nullptr);
}

void VideoCommentViewController::loadView()
{
    auto* root = new View(m_initialFrame);
    auto* table = new CommentTableView(Rect(0, 0, m_initialFrame.width(), m_initialFrame.height()), m_tableType);
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setDelegate(this, this);
    root->addSubview(table);
    m_commentTableView = table;
    const Image icon = Image::named(QStringLiteral("DetailsPageTV-VideoInfo－Icon－Feedback.png"));
    m_iconImageView = new ImageView(icon);
    // The picture is a subview of the table and so scrolls with the rows; its centre at 90 lies
    // below the 60-point section header.
    m_iconImageView->setCenter(Point(table->center().x, 90));
    m_iconImageView->setHidden(true);
    table->addSubview(m_iconImageView);
    setView(root);
}

void VideoCommentViewController::viewDidLoad()
{
    MidPageCommonViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    // A controller created for critics gets no footer, which is why the other methods test the
    // pointer before using it. The test uses the type given to the constructor; a later switch of
    // the table's type only hides or shows the footer.
    if (m_tableType != CommentTableTypeComments || m_refreshFooterView)
        return;
    auto* footer = new CommentLoadMoreFooter(
        Rect(0, m_commentTableView->contentSize().height, 300, kCommentFooterHeight));
    // The footer's callbacks hold a guarded pointer: after the controller is gone the trigger does
    // nothing and the loading test answers false.
    QPointer<VideoCommentViewController> self(this);
    footer->setOnTrigger([self] {
        if (self)
            self->loadNextPage();
    });
    footer->setIsLoading([self] { return self && self->m_loading; });
    auto* background = new ImageView(Rect(2, 0, 290, 500));
    background->setImage(Image::named(QStringLiteral("DetailsPage-CommentBottomBg.png")).stretchable(100, 1));
    // Index 0 puts the picture beneath the status label, which the footer's constructor has
    // already added.
    footer->insertSubview(background, 0);
    m_commentTableView->setTableFooterView(footer);
    m_refreshFooterView = footer;
    m_nCurrPage = 0;
    // The real total is unknown until the first answer. Starting from 1 keeps 0 rows below the
    // total, so loadNextPage() and the pull-up are not refused as if the list were complete.
    m_totalCount = 1;
    m_loading = false;
    footer->setLastUpdate(QDateTime::currentDateTime());
}

void VideoCommentViewController::setMidPCVC(BasicInfoCommentPanel* panel)
{
    m_midPCVC = panel;
}

void VideoCommentViewController::setPostCommentInfoView(PostCommentInfoView* composer)
{
    m_postCommentInfoView = composer;
}

void VideoCommentViewController::setStarView(StarView* view)
{
    m_starView = view;
}

// Gives the table's own comment list by reference: a change here changes what the table shows, and
// the caller has to tell the table about it. The table must exist, so entry points that may run
// before the view is loaded call view() first.
QList<CommentItemPtr>& VideoCommentViewController::rows()
{
    return m_commentTableView->commentArray();
}

void VideoCommentViewController::reloadDataWithVideoAlbum(const VideoAlbumPtr& album)
{
    view();
    setVideoAlbum(album);
    // Rows already held are only drawn again, without a request. A request for page 1 goes out
    // only when the list is empty.
    if (!rows().isEmpty()) {
        reloadDataWithType(CommentTableTypeComments);
        return;
    }
    if (!album)
        return;
    // The video id is sent only for a single-video album; other albums send 0 and are asked for by
    // album id and cid.
    const int vid = album->isSingleVideoAlbum() ? album->currVid() : 0;
    loadDataWithAid(album->aid, album->cid(), vid, 1, CommentTableTypeComments);
}

void VideoCommentViewController::reloadDataWithType(int type)
{
    // The table's type decides which of the two lists the row methods below read, so it changes
    // before the reload.
    m_commentTableView->setTableType(type);
    m_commentTableView->reloadData();
    if (type == CommentTableTypeCritics) {
        if (m_refreshFooterView)
            m_refreshFooterView->setHidden(true);
        if (!m_commentTableView->criticsArray().isEmpty())
            m_iconImageView->setHidden(true);
    } else if (type == CommentTableTypeComments) {
        if (m_refreshFooterView)
            m_refreshFooterView->setHidden(false);
        if (rows().isEmpty()) {
            // An empty list has two causes, and m_loadFailed tells them apart: a failed load must
            // not read as if nobody had commented.
            if (m_refreshFooterView)
                m_refreshFooterView->setStatusText(QString::fromUtf8(m_loadFailed ? kLoadFailed : kNobodyCommented));
            return;
        }
        m_iconImageView->setHidden(true);
    }
}

void VideoCommentViewController::loadDataWithAid(int aid, int cid, int vid, int page, int type)
{
    // Loading the view runs viewDidLoad(), which sets the page number and total back to their
    // starting values. It has to happen before the new page number is stored, or that number would
    // be lost.
    view();
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable)
        return;
    // The ids are kept for later calls: loadNextPage() repeats them with a higher page number, and
    // a posted comment is sent with them.
    m_nCurrPage = page;
    m_cid = cid;
    m_aid = aid;
    m_vid = vid;
    m_commentTableView->setTableType(type);
    if (type == CommentTableTypeCritics) {
        if (page == 0) {
            m_loading = true;
            rows().clear();
        }
        m_comment->setCriticsDelegate(this, this);
        // Critics are asked for by page number, unlike comments, which are asked for by the count
        // of rows held.
        m_comment->getCriticsListWithAid(aid, page);
        if (m_refreshFooterView)
            m_refreshFooterView->setHidden(true);
    } else if (type == CommentTableTypeComments) {
        if (page == 0) {
            m_loading = true;
            rows().clear();
        }
        m_comment->setCommentDelegate(this, this);
        // The count of rows already held goes out in place of the page number: with 20 rows
        // loaded, page 2 is asked for with 20. For comments the page number only decides how the
        // answer is merged.
        m_comment->getCommentListWithAid(aid, cid, vid, int(rows().size()));
        if (m_refreshFooterView)
            m_refreshFooterView->setHidden(false);
    }
}

void VideoCommentViewController::loadNextPage()
{
    // With a total of 45, pages bring the list to 20, 40 and 45 rows, and the next call stops
    // here.
    if (rows().size() >= m_totalCount)
        return;
    ++m_nCurrPage;
    loadDataWithAid(m_aid, m_cid, m_vid, m_nCurrPage, CommentTableTypeComments);
}

void VideoCommentViewController::loadAgainIfFailed()
{
    if (!m_loadFailed || m_loading)
        return;
    // With rows present the failed page is the next one: a failure on page 3 put the number back
    // to 2, so loadNextPage() asks for 3 again. Without rows the list starts over from the album.
    if (rows().isEmpty())
        reloadDataWithVideoAlbum(videoAlbum());
    else
        loadNextPage();
}

void VideoCommentViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (m_refreshFooterView && rows().size() < m_totalCount)
        m_refreshFooterView->refreshScrollViewDidEndDragging(scrollView);
}

void VideoCommentViewController::getCommentRequestFinish(const QVariantMap& answer)
{
    m_loading = false;
    m_loadFailed = false;
    // A missing count reads as 0, which the footer below reports as no comments.
    m_totalCount = answer.value(QStringLiteral("count")).toInt();
    if (m_refreshFooterView)
        m_refreshFooterView->setHidden(false);
    QList<CommentItemPtr> list;
    // Entries that do not hold a CommentItemPtr, or hold a null one, are skipped, so the rows can
    // be used without null checks.
    for (const QVariant& v : answer.value(QStringLiteral("list")).toList())
        if (const auto item = v.value<CommentItemPtr>())
            list.append(item);
    // Page 1 replaces the rows, so asking for it twice gives no duplicates; later pages are added
    // at the end.
    if (m_nCurrPage == 1)
        rows() = list;
    else
        rows().append(list);
    m_commentTableView->reloadData();
    if (!rows().isEmpty())
        m_iconImageView->setHidden(true);
    // A first page starts the list from its top, the information above the
    // rows in view (scrolling row 0 itself to the top would hide it).
    if (m_nCurrPage == 1 && m_totalCount != 0 && !rows().isEmpty())
        m_commentTableView->setContentOffset(Point(0, 0), false);
    if (m_refreshFooterView) {
        // The prompt is restored first and then overwritten in the two end cases. Zero has to be
        // tested before the last page, because 0 rows of 0 would also count as complete.
        m_refreshFooterView->refreshScrollViewDataSourceDidFinishedLoading();
        if (m_totalCount == 0)
            m_refreshFooterView->setStatusText(QString::fromUtf8(kNoComments));
        else if (rows().size() >= m_totalCount)
            m_refreshFooterView->setStatusText(QString::fromUtf8(kLastPage));
    }
    // The height is read from the table, so this comes after the reload.
    postNotifiForSizeChange();
}

void VideoCommentViewController::getCommentRequestFailed()
{
    m_loading = false;
    m_loadFailed = true;
    // The page that failed is not held: the next load asks for it again.
    m_nCurrPage = std::max(0, m_nCurrPage - 1);
    // The rows loaded so far stay; only the footer tells of the failure, and it is shown in case
    // it was hidden.
    if (m_refreshFooterView) {
        m_refreshFooterView->setHidden(false);
        m_refreshFooterView->setStatusText(QString::fromUtf8(kLoadFailed));
    }
}

void VideoCommentViewController::getCriticsRequestFinish(const QVariantMap& answer)
{
    // Neither m_loadFailed nor m_totalCount is touched here, as both describe the comment list.
    m_loading = false;
    QList<CommentItemPtr> list;
    for (const QVariant& v : answer.value(QStringLiteral("list")).toList())
        if (const auto item = v.value<CommentItemPtr>())
            list.append(item);
    QList<CommentItemPtr>& critics = m_commentTableView->criticsArray();
    if (m_nCurrPage == 1)
        critics = list;
    else
        critics.append(list);
    if (!critics.isEmpty())
        m_iconImageView->setHidden(true);
    m_commentTableView->reloadData();
    if (m_refreshFooterView)
        m_refreshFooterView->refreshScrollViewDataSourceDidFinishedLoading();
    postNotifiForSizeChange();
}

void VideoCommentViewController::getCriticsRequestFailed()
{
    m_loading = false;
}

void VideoCommentViewController::postCommentRequestFinish()
{
    // A null text means that no post is waiting for its answer, so there is no row to add.
    if (m_postText.isNull())
        return;
    auto item = std::make_shared<CommentItem>();
    item->comment = m_postText;
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    // The user's own name and picture need both a passport and a user object; if either is missing
    // the row is anonymous.
    const bool loggedIn = !platform::service<MidPageShell>()->passport().isEmpty();
    item->name = loggedIn && user ? user->getModelNickname() : QString::fromUtf8(kAnonymousName);
    // The row the user has just posted is the only one with the user's own picture.
    item->avatar = loggedIn && user ? user->getModelProfileImage() : QString();
    // This is the UTC day, which can differ from the local one around midnight.
    item->numberTime = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd"));
    // Read before the insertion, after which the list is never empty.
    const bool hadRows = !rows().isEmpty();
    // The list gets the row before the table is told of the insertion, so the table finds the new
    // item at index 0.
    rows().insert(0, item);
    m_commentTableView->beginUpdates();
    m_commentTableView->insertRowsAtIndexPaths({IndexPath::forRow(0, 0)}, TableViewRowAnimation::Top);
    m_commentTableView->endUpdates();
    // The new first row is brought into view just under the comment bar,
    // which stays at the top while the rows scroll.
    if (hadRows) {
        CommentTableView* table = m_commentTableView;
        const double y = table->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).y() - kCommentHeaderHeight;
        // The list only moves up, never further down. With row 0 at 260, y is 200: from offset 500
        // it scrolls to 200, from offset 50 it stays, and the result is never below 0.
        table->setContentOffset(Point(0, std::max(0.0, std::min(y, table->contentOffset().y))), true);
    }
    m_iconImageView->setHidden(true);
    // The total is not raised by the post, so a list of 20 out of 20 now holds 21 and still counts
    // as complete. A list that had no comments also moves to the last-page text.
    if (rows().size() >= m_totalCount && m_refreshFooterView)
        m_refreshFooterView->setStatusText(QString::fromUtf8(kLastPage));
    // Cleared so that another finish call without a new post adds no second row.
    m_postText = QString();
}

void VideoCommentViewController::postCommentRequestFailed(const QString&)
{
    m_postText = QString();
}

void VideoCommentViewController::postCommentWithCommentText(const QString& text, const QString& siteIds)
{
    const auto shell = platform::service<MidPageShell>();
    // Offline, the method stops before anything is sent or stored, and the composer stays open
    // with what the user typed.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable) {
        shell->cannotConnectAlert();
        return;
    }
    QString passport = shell->passport();
    if (passport.isEmpty())
        passport = EndpointSupport::anonymousCommentAccount();
    // When a host panel is set its album is used, even if that album is null; the video id sent is
    // then 0.
    const VideoAlbumPtr album = m_midPCVC ? m_midPCVC->videoAlbum() : videoAlbum();
    const int vid = album && album->isSingleVideoAlbum() ? m_vid : 0;
    m_comment->postCommentWithAid(m_aid, text, passport, siteIds, vid, m_cid);
    // Kept until the service answers: success turns it into the new first row, failure drops it.
    m_postText = text;
    // The composer closes as soon as the request is sent, without waiting for the answer.
    if (m_postCommentInfoView)
        m_postCommentInfoView->closeInfoView();
}

void VideoCommentViewController::postNotifiForSizeChange()
{
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kContentSubViewContentSizeChanged), nullptr,
        QVariantMap{{QString::fromLatin1(kSubViewContentSizeNewHeight),
                     int(m_commentTableView->contentSize().height)}});
}

void VideoCommentViewController::onLoginNotification(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    // The composer opens only after a successful login that was asked for in order to comment. A
    // non-zero return code leaves the flag set, so a second attempt at logging in can still open
    // it.
    if (!response || response->returnCode != 0 || !m_isShowComment || !m_midPCVC)
        return;
    m_isShowComment = false;
    m_midPCVC->showPostCommentInfoView();
}

double VideoCommentViewController::heightForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (m_commentTableView->tableType() == CommentTableTypeCritics) {
        const QList<CommentItemPtr>& critics = m_commentTableView->criticsArray();
        // A row past the end of the list gets height 0 instead of an out-of-range read.
        if (indexPath.row >= critics.size())
            return 0;
        const CommentItemPtr item = critics.at(indexPath.row);
        // A review starts out at a fixed 150 points; once didSelectRowAtIndexPath() sets its
        // adaptive flag, the height is measured from the text.
        if (!item->adaptive)
            return 150;
        return CommentTableViewCell::getCellHeightForComment(item->comment, CommentTableView::kRowWidth);
    }
    if (indexPath.row >= rows().size())
        return 0;
    return CommentTableViewCell::getCellHeightForComment(rows().at(indexPath.row)->comment,
                                                         CommentTableView::kRowWidth);
}

double VideoCommentViewController::heightForHeaderInSection(TableView*, int)
{
    return kCommentHeaderHeight;
}

View* VideoCommentViewController::viewForHeaderInSection(TableView*, int)
{
    setupPostCommentView();
    return m_postCommentView;
}

void VideoCommentViewController::setupPostCommentView()
{
    // The bar is built once and handed out again on later calls; it is built anew only if it has
    // been deleted.
    if (m_postCommentView)
        return;
    const double width = m_commentTableView->frame().width();
    auto* bar = new View(Rect(0, 0, width, kCommentHeaderHeight));
    auto* background = new ImageView(bar->bounds());
    background->setImage(Image::named(QStringLiteral("DetailsPage-CommentBg.png")));
    bar->addSubview(background);
    auto* field = new ImageView(Rect(3, 0, width - 6, kCommentHeaderHeight));
    field->setImage(Image::named(QStringLiteral("DetailsPageComment-TxtFieldBg.png")));
    bar->addSubview(field);
    auto* tap = new TapGestureRecognizer(this, [this](GestureRecognizer*) {
        if (m_midPCVC)
            m_midPCVC->showPostCommentInfoView();
    });
    bar->addGestureRecognizer(tap);
    m_postCommentView = bar;
}

void VideoCommentViewController::didSelectRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (m_commentTableView->tableType() != CommentTableTypeCritics)
        return;
    QList<CommentItemPtr>& critics = m_commentTableView->criticsArray();
    if (indexPath.row >= critics.size())
        return;
    const CommentItemPtr item = critics.at(indexPath.row);
    if (item->comment.isNull())
        return;
    // The text is measured at a width of 230 with a height limit too large to matter, which gives
    // its full wrapped height.
    const double h = textSize(item->comment, fonts::systemFont(17), Size(230, 100000), LineBreakMode::WordWrap).height;
    // A text lower than 90 points does not toggle, so tapping a short review changes nothing.
    if (h < 90)
        return;
    // The item is shared with the table's list, so the flag set here is what
    // heightForRowAtIndexPath() reads during the reload.
    item->adaptive = !item->adaptive;
    m_commentTableView->reloadData();
}
