/*
 * Runs the play-history board from load to close. viewDidLoad builds the fixed parts and starts a
 * request; its answer fills m_items and puts up either the table or a status view. In edit mode a
 * tap on a row adds the record to m_selected, and deletePlayRecording later takes those records
 * out of m_items and sends one removal. A login made through the tip throws the table away and
 * loads afresh. The subviews are held by QPointer, so a null pointer doubles as the sign that a
 * view is not up.
 */
#include "Class/PlayRecording/PRPlayRecordingViewController.h"

#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/PlayRecording/Logging.h"
#include "Class/PlayRecording/PRPlayRecordingViewManager.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

const QColor kPRBoardDarkGrey(62, 63, 66);
const QColor kPRBoardGrey(110, 111, 114);

// An image stretched between a left and a top cap of `cap` points, the rest
// of its width and height kept at the far ends.
Image prBoardCappedImage(const QString& name, double cap)
{
    // One point between the caps is left to stretch. With a cap of 10, a 30 x 40 image gets a
    // right inset of 30 - 10 - 1 = 19 and a bottom inset of 40 - 10 - 1 = 29. An image smaller
    // than that gets 0 rather than a negative inset.
    const Image image = Image::named(name);
    const Size size = image.size();
    return image.resizable(EdgeInsets(cap, cap, std::max(0.0, size.height - cap - 1),
                                      std::max(0.0, size.width - cap - 1)));
}

} // namespace

// The list is allocated once here and afterwards changed in place, because the table is handed
// this same pointer when it is built.
PRPlayRecordingViewController::PRPlayRecordingViewController()
    : m_items(std::make_shared<QList<PRPlayRecordingItemPtr>>())
{
}

PRPlayRecordingViewController::~PRPlayRecordingViewController()
{
    // Answers are bound to this board and are dropped once it is gone; a
    // request still running is cancelled.
    if (m_loading)
        UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(this));
}

bool PRPlayRecordingViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

void PRPlayRecordingViewController::loadView()
{
    // The origin is only a start: the view manager moves the view to its place over the mask.
    setView(new View(Rect(0, 0, kBoardWidth, kBoardHeight)));
}

void PRPlayRecordingViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    View* board = view();
    board->setBackgroundColor(Qt::transparent);

    // The background is larger than the board: it reaches 21 points past each side, 16 above the
    // top and 34 below the bottom (699 - 16 - 649).
    m_backgroundView = new ImageView(Rect(-21, -16, kBoardWidth + 42, 699));
    m_backgroundView->setImage(Image::named(QStringLiteral("History-Bg.png")).resizable(EdgeInsets(70, 0, 50, 0)));
    board->addSubview(m_backgroundView);

    m_titleLabel = new Label();
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setFont(platform::ui::fonts::systemFont(18));
    m_titleLabel->setTextColor(kPRBoardDarkGrey);
    m_titleLabel->setText(QStringLiteral("播放记录"));
    m_titleLabel->sizeToFit();
    m_titleLabel->setOrigin(Point(20, 18));
    board->addSubview(m_titleLabel);

    m_editButton = new Button(Rect(278, 4, 90, 45));
    m_editButton->setBackgroundImage(prBoardCappedImage(QStringLiteral("BtnAlertBg-Common.png"), 10));
    m_editButton->titleLabel()->setFont(platform::ui::fonts::systemFont(18));
    m_editButton->addTarget(this, [this](Control*, const Event*) { onEdit(); }, ControlEventTouchUpInside);
    board->addSubview(m_editButton);
    matchEditButtonState();

    // The tip starts at 49, just under the edit button (4 + 45). It has to be in place before the
    // load below, since showPlayRecordingListView reads its height to place the table.
    if (!UserCenter::shareInstance().currentUserIsValid()) {
        m_loginTipView = new PRLoginTipView(PRLoginTipView::BoardStyle);
        m_loginTipView->setOrigin(Point(0, 49));
        m_loginTipView->setDelegate(this);
        board->addSubview(m_loginTipView);
    }
    loadPlayRecordingData();
}

// Derives the button's look from m_editing, so it has to be called after each change of that flag.
void PRPlayRecordingViewController::matchEditButtonState()
{
    if (!m_editButton)
        return;
    m_editButton->setTitle(m_editing ? QStringLiteral("取消") : QStringLiteral("编辑"));
    m_editButton->setTitleColor(kPRBoardGrey);
    m_editButton->setTitleShadowColor(QColor(255, 255, 255, 200));
    m_editButton->titleLabel()->setShadowOffset(Size(0, 1));
}

// Starts a load with a request item of its own. Success and failure share one callback, and
// historyDataRequestFinished tells them apart by the return code.
void PRPlayRecordingViewController::loadPlayRecordingData()
{
    showLoadingView(kLoading);
    m_request = std::make_shared<RequestItem>();
    const auto answer = [this](const ResponseItemPtr& response) { historyDataRequestFinished(response); };
    m_request->setDelegateTarget(RequestOwner(this), answer, answer);
    // Set before the request goes out, so that an answer arriving during the call still leaves the
    // flag cleared. While it is true the destructor cancels the request.
    m_loading = true;
    UserCenter::shareInstance().getHistoryListWithRequestItem(m_request, 1, kPageSize);
}

// Turns an answer into what the board shows. A null response counts as a failure, and a failure
// yields no items, so both outcomes without records pass through the empty branch.
void PRPlayRecordingViewController::historyDataRequestFinished(const ResponseItemPtr& response)
{
    m_loading = false;
    // The board shows page 1 alone, which starts a listing: it is never
    // folded to nothing, so no further page is asked for.
    QList<PRPlayRecordingItemPtr> items = playRecordingPageOfAnswer(response).items;
    if (items.isEmpty()) {
        // A list that could not be loaded says so, never "nothing here"; the
        // board asks again each time it opens.
        const bool failed = !response || response->returnCode != RequestReturnCodeSuccess;
        if (failed)
            qCDebug(lcPlayRecording) << "the board's history list failed with" << (response ? response->returnCode : -1);
        showLoadingView(failed ? PRLoadingView::kFailed : kEmpty);
        return;
    }
    // Sorted before it is stored, as the order of m_items also gives the position that is logged
    // when a record is opened.
    PRPlayRecordingItem::sortByViewTime(items);
    *m_items = items;
    showPlayRecordingListView();
}

// Builds the table on first use and then takes the status view away. An existing table is kept as
// it is, which is why a reload after login removes the old one first.
void PRPlayRecordingViewController::showPlayRecordingListView()
{
    if (m_items->isEmpty()) {
        showLoadingView(kEmpty);
        return;
    }
    if (!m_tableView) {
        // The table fills the board below the title row: 49 + 600 = 649. A login tip pushes its
        // top down and shortens it by the same amount, so the bottom edge stays put; a tip 50 high
        // gives a top of 99 and a height of 550.
        Rect frame(0, 49, kBoardWidth, 600);
        if (m_loginTipView) {
            const double tip = m_loginTipView->bounds().height();
            frame.origin.y += tip;
            frame.size.height -= tip;
        }
        m_tableView = new PRPlayRecordingTableView(frame, m_items);
        m_tableView->setPlayRecordingDelegate(this);
        view()->addSubview(m_tableView);
    }
    showLoadingView(kListShown);
}

// Switches between the list and the status view. kListShown deletes the status view, the other
// known states create it on demand, and an unknown state changes nothing. The edit button has to
// exist already.
void PRPlayRecordingViewController::showLoadingView(int state)
{
    if (state == kListShown) {
        m_editButton->setHidden(false);
        if (m_loadingView)
            m_loadingView->removeAndDelete();
        return;
    }
    if (state != kLoading && state != kEmpty && state != PRLoadingView::kFailed)
        return;
    // The button stays visible while loading and goes when there is nothing to edit, that is for
    // an empty or failed list.
    m_editButton->setHidden(state != kLoading);
    if (!m_loadingView) {
        m_loadingView = new PRLoadingView(PRLoadingView::BoardStyle);
        m_loadingView->setOrigin(Point(0, 234));
        view()->addSubview(m_loadingView);
    }
    m_loadingView->showLoadingView(state);
}

// Toggles edit mode. Besides the button, the 20th selected record calls this to end the mode.
void PRPlayRecordingViewController::onEdit()
{
    // The button can be tapped while the history still loads; without a table there is nothing to
    // edit.
    if (!m_tableView)
        return;
    m_editing = !m_editing;
    matchEditButtonState();
    // Has to come before the deletion, which may take the table away and leave m_tableView null.
    m_tableView->showEditState(m_editing);
    // Leaving edit mode sends the deletions (and may remove the emptied list).
    if (!m_editing)
        deletePlayRecording();
    // Each edit session starts and ends with no selection.
    m_selected.clear();
}

// Without a selection no request is sent, so it can be called on each way out of edit mode and
// again on closing.
void PRPlayRecordingViewController::deletePlayRecording()
{
    if (m_selected.isEmpty())
        return;
    // Built first, because the selection it is made from is cleared below.
    const QVariantList removals = playRecordingRemovals(m_selected);
    for (const PRPlayRecordingItemPtr& item : std::as_const(m_selected))
        m_items->removeOne(item);
    m_selected.clear();
    // The records have already left the local list; the board does not wait for an answer to the
    // removal.
    UserCenter::shareInstance().removeHistoryRecords(removals);
    if (m_items->isEmpty()) {
        removeTableView();
        showLoadingView(kEmpty);
    }
}

void PRPlayRecordingViewController::removeTableView()
{
    // Deleted later: the list may be the one reporting the deletion that emptied it.
    if (PRPlayRecordingTableView* list = m_tableView.data()) {
        // Cleared at once, since the list object lives on until the deferred deletion;
        // showPlayRecordingListView can then build a new table straight away.
        m_tableView = nullptr;
        list->takeFromSuperview().release()->deleteLater();
    }
}

// The manager calls this after the fade and before it destroys the board, as a selection not yet
// sent would be lost with it.
void PRPlayRecordingViewController::closePlayRecordingBoard()
{
    deletePlayRecording();
}

// The list reports both kinds of tap here: in edit mode the record is collected for deletion,
// otherwise it is opened and logged.
void PRPlayRecordingViewController::playRecordingTableViewDidSelectPlayRecording(PRPlayRecordingTableView*,
                                                                                 const PRPlayRecordingItemPtr& item)
{
    if (!item)
        return;
    if (m_editing) {
        m_selected << item;
        if (m_selected.size() == kPageSize)
            onEdit();
        return;
    }
    PRPlayRecordingViewManager::playVideoWithRecordingItem(item, kEnterSource);
    // The logged position counts from 1, so the first record of the list is logged as 1.
    LogCenterPlayingHistory::loggingPlayingHistoryTapVideoWithAid(
        QString::number(item->categoryID), QString::number(item->videoID), int(m_items->indexOf(item)) + 1);
}

// Watches for the login board's removal only once the tip is about to show it. A new token
// replaces the one from an earlier showing.
void PRPlayRecordingViewController::loginTipViewDelegateWillShowLoginBoard(PRLoginTipView*)
{
    m_loginRemovedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kLoginViewDidRemoveUI), nullptr,
        [this](const platform::Notification&) { loginBoardDidRemove(); });
}

// Runs when the login board has gone, whether or not the user logged in. An empty passport means
// no login, and the tip then stays for another try.
void PRPlayRecordingViewController::loginBoardDidRemove()
{
    m_loginRemovedObserver.reset();
    if (platform::service<PersonalCenterShell>()->passport().isEmpty() || !m_loginTipView)
        return;
    // Read before the animation, which sets the tip's height to 0; the table has to grow by the
    // original height.
    const double tip = m_loginTipView->bounds().height();
    // The board can be destroyed while the animation runs, so the completion checks this pointer
    // before it touches a member.
    QPointer<PRPlayRecordingViewController> alive(this);
    View::animate(
        0.3,
        [this, tip] {
            if (m_tableView) {
                Rect frame = m_tableView->frame();
                frame.origin.y -= tip;
                frame.size.height += tip;
                m_tableView->setFrame(frame);
            }
            Rect tipFrame = m_loginTipView->frame();
            tipFrame.size.height = 0;
            m_loginTipView->setFrame(tipFrame);
        },
        [this, alive](bool) {
            if (!alive)
                return;
            if (m_loginTipView)
                m_loginTipView->removeAndDelete();
            // The old table goes before the reload, so that the new answer gets a table built at
            // full height without the tip.
            removeTableView();
            loadPlayRecordingData();
        });
}
