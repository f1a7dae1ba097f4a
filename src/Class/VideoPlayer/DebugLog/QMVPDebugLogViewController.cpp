/*
 * Implements two log displays: a modal viewer that keeps appending the player's log summary to a
 * text view, and a shared overlay window listing posted lines. The viewer builds its views and
 * starts its timer when it appears, and stops the timer and drops the text view when it
 * disappears, so each appearance starts a fresh log. In the window, posting threads change the
 * item list under m_lock and then schedule a refresh on the main thread, where the table reads the
 * list back through the data source methods. Each of those methods takes the lock itself, so none
 * may be called with it held.
 */
#include "Class/VideoPlayer/DebugLog/QMVPDebugLogViewController.h"

#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextView.h"

#include <QUrl>

#include <cmath>

using namespace platform::ui;

// ------------------------------------------------------------------ loading-log viewer

QMVPDebugLogViewController::QMVPDebugLogViewController(QMVideoPlayerViewController* player, LogSource log)
    : m_player(player), m_log(std::move(log))
{
}

// The timer callback captures this, so the timer is stopped here even if viewDidDisappear() never
// ran.
QMVPDebugLogViewController::~QMVPDebugLogViewController()
{
    m_readTimer.invalidate();
}

// Returns null when there is no player or it already presents something. Otherwise the player
// takes ownership of the viewer, and the returned pointer only observes it, so callers must not
// delete it.
QMVPDebugLogViewController* QMVPDebugLogViewController::openFrom(QMVideoPlayerViewController* player, LogSource log)
{
    if (!player || player->presentedViewController())
        return nullptr;
    player->showOverlayView(true);
    auto viewer = std::make_unique<QMVPDebugLogViewController>(player, std::move(log));
    viewer->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    viewer->setModalTransitionStyle(ModalTransitionStyle::FlipHorizontal);
    // The raw pointer has to be taken before the move, which leaves viewer empty.
    QMVPDebugLogViewController* shown = viewer.get();
    player->presentViewController(std::move(viewer), true);
    return shown;
}

bool QMVPDebugLogViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const
{
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

void QMVPDebugLogViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Starts at the player's size; without a player the view keeps its own bounds. layoutToolBar()
    // and layoutLogView() later measure from these bounds.
    if (m_player)
        view()->setBounds(m_player->view()->bounds());
    view()->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

// The log view has to exist before the monitor is registered, because registering reads the log at
// once and a read without a log view is dropped.
void QMVPDebugLogViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    layoutToolBar();
    layoutLogView();
    registerVideoPlayerAccessLogMonitor();
}

void QMVPDebugLogViewController::layoutToolBar()
{
    // The bar survives a disappearance, unlike the log view, so a second appearance must not build
    // another one.
    if (m_toolBar)
        return;
    const double w = view()->bounds().width();
    auto* bar = new View(Rect(0, 0, w, 44));
    bar->setBackgroundColor(QColor(200, 200, 204));
    bar->setAutoresizingMask(AutoresizingFlexibleWidth);
    auto* cancel = new Button(Rect(8, 7, 60, 30), ButtonType::RoundedRect);
    cancel->setTitle(QStringLiteral("取消"));
    cancel->addTarget(this, [this](Control*, const Event*) { onCancel(); }, ControlEventTouchUpInside);
    // Leaves the same 8 point margin on the right that the other button has on the left: with a
    // width of 540 the button runs from 472 to 532. The flexible left margin keeps it there when
    // the width changes.
    auto* send = new Button(Rect(w - 68, 7, 60, 30), ButtonType::RoundedRect);
    send->setTitle(QStringLiteral("发送"));
    send->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    send->addTarget(this, [this](Control*, const Event*) { onSend(); }, ControlEventTouchUpInside);
    auto* title = new Label();
    title->setText(QStringLiteral("视频加载日志"));
    title->setFont(fonts::systemFont(20));
    title->setTextColor(Qt::black);
    title->setBackgroundColor(Qt::transparent);
    title->sizeToFit();
    title->setCenter(Point(w / 2, 22));
    bar->addSubview(cancel);
    bar->addSubview(send);
    bar->addSubview(title);
    view()->addSubview(bar);
    m_toolBar = bar;
}

void QMVPDebugLogViewController::layoutLogView()
{
    // Null on the first appearance and again after viewDidDisappear() deleted the view. The new
    // view fills the space below the 44 point bar and begins with the device information, to which
    // the log reads are appended.
    if (!m_logView) {
        const Rect b = view()->bounds();
        auto* log = new TextView(Rect(0, 44, b.width(), b.height() - 44));
        log->setBackgroundColor(Qt::black);
        log->setTextColor(Qt::white);
        log->setFont(fonts::systemFont(12));
        log->setEditable(false);
        log->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        log->setAlwaysBounceVertical(true);
        log->setScrollEnabled(true);
        log->setText(QMVideoPlayerUtil::deviceBaseInfo());
        m_logView = log;
    }
    view()->addSubview(m_logView);
}

void QMVPDebugLogViewController::registerVideoPlayerAccessLogMonitor()
{
    // Calling this again keeps the running timer instead of starting a second one. After
    // viewDidDisappear() the timer is no longer valid, so the next appearance starts it anew.
    if (!m_readTimer.isValid())
        m_readTimer.start(5.0, [this] { videoPlayerAccessLogMonitor(); });
    // Reads once right away; otherwise the first summary would show only after 5 seconds.
    videoPlayerAccessLogMonitor();
}

void QMVPDebugLogViewController::videoPlayerAccessLogMonitor()
{
    std::lock_guard lock(m_monitorLock);
    // An empty log source counts as having no summary, so the viewer also works without one.
    const std::optional<QString> summary = m_log ? m_log() : std::nullopt;
    if (!summary || summary->isEmpty() || !m_logView)
        return;
    // The whole summary is added to the end at every read, and earlier reads stay above it.
    m_logView->setText(m_logView->text() + *summary);
    // The layout must be up to date before contentSize is read below, so that the height includes
    // the text just added.
    m_logView->layoutIfNeeded();
    const Rect frame = m_logView->frame();
    // Scrolls to the last screenful: with content 900 high and a frame of 300, the rectangle
    // starts at 600.
    m_logView->scrollRectToVisible(
        Rect(0, m_logView->contentSize().height - frame.height(), frame.width(), frame.height()), true);
}

void QMVPDebugLogViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    m_readTimer.invalidate();
    // Deleting the view clears the QPointer. A late read then returns early, and layoutLogView()
    // knows it has to build a new view.
    if (m_logView) {
        m_logView->removeAndDelete();
    }
}

void QMVPDebugLogViewController::onCancel()
{
    // A local copy, because dismissing may release this viewer while the player is still needed
    // afterwards. It turns null by itself if the player goes away.
    QPointer<QMVideoPlayerViewController> player = m_player;
    if (player)
        player->showOverlayView(true);
    if (ViewController* presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(true);
    if (player)
        player->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
}

QString QMVPDebugLogViewController::mailURL() const
{
    const QString body = QStringLiteral("请提供您的IP:________________<br><br>感谢您的配合!<br><br><br>视频日志:<br>%1")
                             .arg(m_logView ? m_logView->text() : QString());
    // Both places are filled by one arg() call, so a "%2" that happens to be in the log text is
    // not mistaken for a place marker.
    const QString text = QStringLiteral("mailto://%1?subject=视频加载日志&body=%2")
                             .arg(QString::fromLatin1(kQMVPDebugLogSupportAddress), body);
    // Percent-escaped as UTF-8; the separators of the address stay.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, ":/?&=@"));
}

// The address is built before onCancel(), since the dismissal leads to the log view being deleted
// and the log text lives only there.
void QMVPDebugLogViewController::onSend()
{
    Application::shared().openURL(mailURL());
    onCancel();
}

// ------------------------------------------------------------------ log window

namespace {

std::mutex g_windowLock;
// Returns a reference to the pointer so that getInstance() can fill it and resetInstance() can
// clear it. Both hold g_windowLock while they use it.
PKLogWindow*& sharedWindow()
{
    static PKLogWindow* window = nullptr;
    return window;
}

// A row of the log window: green text on a clear background.
class PKLogWndCell : public TableViewCell {
public:
    PKLogWndCell() : TableViewCell(TableViewCellStyle::Default, QStringLiteral("PKLogWndCellIdentifier"))
    {
        setSelectionStyle(TableViewCellSelectionStyle::None);
        setBackgroundColor(Qt::transparent);
        label = new Label();
        label->setBackgroundColor(Qt::transparent);
        label->setNumberOfLines(0);
        label->setTextColor(QColor(0, 255, 0, 178));
        label->setShadowColor(QColor(0, 0, 0, 153));
        label->setShadowOffset(Size(0, 0.2));
        // postLog() measures lines with this same font; changing only one of the two makes the row
        // heights wrong for the text drawn.
        label->setFont(fonts::systemFont(12));
        contentView()->addSubview(label);
    }
    void setItem(const PKLogWndItem& item)
    {
        label->setText(item.log);
        label->setFrame(Rect(0, 0, contentView()->bounds().width(), item.cellHeight));
    }
    Label* label = nullptr;
};

} // namespace

// The height is fixed when the line is posted: 5 points of padding plus the wrapped text, so text
// 30 high gives 35 and an empty line gives 5. A width below 1, such as the 0 held before
// setFrame() stores one, is measured as 1. Later width changes do not measure the item again.
PKLogWndItem PKLogWndItem::itemWithLog(const QString& log, const QFont& font, double width)
{
    PKLogWndItem item;
    item.log = log;
    item.cellHeight = 5;
    if (!log.isEmpty())
        item.cellHeight += textSize(log, font, Size(std::max(1.0, width), 1e7), LineBreakMode::CharacterWrap).height;
    return item;
}

PKLogWindow* PKLogWindow::getInstance()
{
    std::lock_guard lock(g_windowLock);
    PKLogWindow*& window = sharedWindow();
    if (!window)
        window = new PKLogWindow();
    return window;
}

// Pointers obtained earlier from getInstance() dangle after this; the next getInstance() makes a
// new window.
void PKLogWindow::resetInstance()
{
    std::lock_guard lock(g_windowLock);
    delete sharedWindow();
    sharedWindow() = nullptr;
}

PKLogWindow::PKLogWindow() : Window(Rect())
{
    m_panel = new View(bounds());
    m_panel->setBackgroundColor(QColor(0, 0, 0, 51));
    m_panel->setBorder(0.5, QColor(255, 255, 255, 128));
    m_panel->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_table = new TableView(bounds(), TableViewStyle::Plain);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_table->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_table->setScrollsToTop(false);
    m_table->setDataSource(this, this);
    m_table->setDelegate(this, this);
    m_panel->addSubview(m_table);
    addSubview(m_panel);
    setBackgroundColor(Qt::transparent);
    setWindowLevel(999);
    setUserInteractionEnabled(false);
    setHidden(true);
    // Comes last because it works on m_panel, which must exist by then. It leaves the panel fully
    // transparent and the window deaf to touches.
    setLogWndShow(false);
}

void PKLogWindow::setFrame(const Rect& frame)
{
    Window::setFrame(frame);
    if (m_panel) {
        m_panel->setFrame(bounds());
        m_table->setFrame(bounds());
    }
    // Posting threads measure with m_tableWidth, so only this copy needs the lock; the views above
    // are touched without it.
    std::lock_guard lock(m_lock);
    m_tableWidth = bounds().width();
}

QStringList PKLogWindow::logs() const
{
    std::lock_guard lock(m_lock);
    QStringList out;
    for (const auto& item : m_logItems)
        out << item.log;
    return out;
}

void PKLogWindow::postLog(const QString& log)
{
    {
        std::lock_guard lock(m_lock);
        m_logItems.append(PKLogWndItem::itemWithLog(log, fonts::systemFont(12), m_tableWidth));
        // Drops the oldest lines from the front: with 101 items, one is removed and 100 stay.
        if (m_logItems.size() > kMaxItems)
            m_logItems.remove(0, m_logItems.size() - kMaxItems);
    }
    // Scheduled after the block has released m_lock, because refresh() reaches methods that take
    // this non-recursive lock.
    platform::mainthread::async(guard().ref(), [this] { refresh(); });
}

void PKLogWindow::clear()
{
    {
        std::lock_guard lock(m_lock);
        m_logItems.clear();
    }
    platform::mainthread::async(guard().ref(), [this] { refresh(); });
}

void PKLogWindow::refresh()
{
    m_table->reloadData();
    // Counts again under the lock, as other threads may have posted or cleared since the reload.
    const int rows = numberOfRowsInSection(m_table, 0);
    if (m_autoScrollToBottom && rows > 1)
        m_table->scrollToRowAtIndexPath(IndexPath::forRow(rows - 1, 0), TableViewScrollPosition::Bottom, true);
}

// Hiding leaves m_wndAlpha and m_isWndEnable alone, so the next show restores them: an alpha of
// 0.5 is 0.5 again after hide and show.
void PKLogWindow::setLogWndShow(bool show)
{
    m_isWndShow = show;
    if (show) {
        setTransformForCurrentOrientation(true);
        m_panel->setAlpha(m_wndAlpha);
        setUserInteractionEnabled(m_isWndEnable);
    } else {
        m_panel->setAlpha(0);
        setUserInteractionEnabled(false);
    }
}

void PKLogWindow::setLogWndAlpha(double alpha)
{
    m_wndAlpha = alpha;
    // A window with alpha 0 must not catch touches meant for what lies beneath it.
    setUserInteractionEnabled(alpha > 0 && m_isWndEnable);
    m_panel->setAlpha(alpha);
}

void PKLogWindow::setLogWndEnable(bool enable)
{
    m_isWndEnable = enable;
    setUserInteractionEnabled(enable);
    // While the window takes touches, new lines no longer scroll the list away from where the
    // reader left it. Disabling brings back the scroll setting recorded here, and the red border
    // marks the touchable state.
    if (enable) {
        m_recordedAutoScroll = m_autoScrollToBottom;
        m_autoScrollToBottom = false;
        m_panel->setBorder(0.5, Qt::red);
    } else {
        m_autoScrollToBottom = m_recordedAutoScroll;
        m_panel->setBorder(0.5, QColor(255, 255, 255, 128));
    }
}

void PKLogWindow::setTransformForCurrentOrientation(bool animated)
{
    platform::mainthread::async(guard().ref(), [this, animated] {
        // The orientation is read when the task runs, not when it was asked for, so the turn
        // matches the status bar at that moment.
        const InterfaceOrientation o = Application::shared().statusBarOrientation();
        double angle = 0;
        if (o == InterfaceOrientation::PortraitUpsideDown)
            angle = M_PI;
        else if (o == InterfaceOrientation::LandscapeLeft)
            angle = -M_PI / 2;
        else if (o == InterfaceOrientation::LandscapeRight)
            angle = M_PI / 2;
        const bool landscape = o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
        const Rect b = bounds();
        setBounds(landscape ? Rect(0, 0, b.height(), b.width()) : Rect(0, 0, b.width(), b.height()));
        // Built from a fresh transform, so the angle is absolute and does not add to an earlier
        // turn. Portrait gives 0 and so undoes any rotation.
        const Transform turn = Transform().rotateRadians(angle);
        if (animated)
            View::animate(0.1, [this, turn] { setTransform(turn); });
        else
            setTransform(turn);
    });
}

int PKLogWindow::numberOfRowsInSection(TableView*, int)
{
    std::lock_guard lock(m_lock);
    return int(m_logItems.size());
}

TableViewCell* PKLogWindow::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    // The identifier must equal the one in the PKLogWndCell constructor. It also makes the cast
    // valid, as cells with this identifier are made only as PKLogWndCell.
    auto* cell = static_cast<PKLogWndCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("PKLogWndCellIdentifier")));
    if (!cell)
        cell = new PKLogWndCell();
    cell->setFrame(Rect(0, 0, table->bounds().width(), cell->frame().height()));
    std::lock_guard lock(m_lock);
    // The list may have been trimmed or cleared since the table asked for its row count. Such a
    // row keeps whatever the cell showed before, until the pending refresh.
    if (indexPath.row >= 0 && indexPath.row < m_logItems.size())
        cell->setItem(m_logItems.at(indexPath.row));
    return cell;
}

double PKLogWindow::heightForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    std::lock_guard lock(m_lock);
    // A row that has vanished since the count gets a stand-by height of 36 instead of an
    // out-of-range read.
    if (indexPath.row < 0 || indexPath.row >= m_logItems.size())
        return 36;
    return m_logItems.at(indexPath.row).cellHeight;
}
