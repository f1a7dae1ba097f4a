/*
 * Runs the panel for sharing videos between devices as a chain of screens of one class; the type
 * given at construction chooses which controls are built and which callbacks are acted on. The
 * sender passes from the intro through peer selection and video selection to the transfer, the
 * receiver from waiting to the transfer. Each step creates the next screen, hands it the peer and
 * the videos and pushes it; the screen left behind clears its lists and lets go of the controller
 * before the next one attaches as delegate. Two process-wide flags, cancelled and in one session,
 * decide whether a lost connection raises an alert.
 */
#include "Class/Controller/viewController/WirelessShareViewController.h"

#include "Class/Utility/userDefaultUtility.h"
#include "Class/View/OtherViews/WirelessShareView.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Services.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableViewCell.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

using namespace platform::ui;
using namespace Qt::StringLiterals;

namespace {

// The navigator's view takes the whole rectangle; a screen's root view uses only its size,
// starting at the origin.
const Rect kWirelessSharePanelFrame(190, 124, 657, 429);
constexpr double kWirelessShareTileWidth = 152;
constexpr double kWirelessShareTileHeight = 225;
// Four tiles of 152 make a table 608 wide, which at x 24 leaves 25 of the panel's 657 free on the
// right.
constexpr int kWirelessShareTilesPerRow = 4;
// The tiles of one cell are tagged 700 to 703, so a reused cell finds them again by column.
constexpr int kWirelessShareTileTag = 700;

// The two flags every share screen of this process shares.
bool wirelessShareCanceled = false;
// True from a successful connection, or from the moment the waiting screen appears;
// didDisconnectWithOnePeer raises its alert only while this is set.
bool wirelessShareInOneSession = false;

QString wirelessShareText(const char* key)
{
    return platform::localizedString(QString::fromUtf8(key), QString());
}

Button* wirelessShareButton(const Rect& frame, bool warm, const QString& title)
{
    auto* button = new Button(frame);
    button->setBackgroundImage(
        Image::named(warm ? u"BtnAlertBg-Warm.png"_s : u"BtnAlertBg-Common.png"_s).stretchable(7, 0));
    button->setTitle(title);
    button->setTitleColor(warm ? QColor(Qt::white) : QColor(70, 70, 70));
    if (!warm)
        button->setTitleShadowColor(QColor(255, 255, 255, 200));
    button->titleLabel()->setFont(fonts::boldSystemFont(17));
    return button;
}

Label* wirelessShareLabel(const Rect& frame, double size, const QColor& colour, TextAlignment alignment)
{
    auto* label = new Label(frame);
    label->setFont(fonts::systemFont(size));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

// ------------------------------------------------------------ panel and host

void WirelessSharePanelHost::closeSharePanel(ViewController* navigator)
{
    if (!navigator)
        return;
    // The view is touched only if it is loaded, so closing does not build a view just to remove
    // it.
    if (navigator->isViewLoaded())
        navigator->view()->removeFromSuperview();
    // Deletion waits for the event loop because closePanel calls this from a screen that the
    // navigator may hold, and that screen's code still runs after the call.
    navigator->deleteLater();
}

WirelessShareNavigationBar::WirelessShareNavigationBar(ViewController* root)
    : NavigationController(root)
{
    // The screens draw their own cancel and action buttons, so the navigator's bar stays hidden.
    setNavigationBarHidden(true);
}

void WirelessShareNavigationBar::loadView()
{
    // The base has to run first, as it creates the view that the next lines place and make
    // transparent.
    NavigationController::loadView();
    view()->setFrame(kWirelessSharePanelFrame);
    view()->setBackgroundColor(Qt::transparent);
    navigationBar()->setBackgroundColor(Qt::transparent);
    navigationBar()->setClipsToBounds(false);
}

// ------------------------------------------------------------ screen

bool WirelessShareViewController::isCanceled() { return wirelessShareCanceled; }
bool WirelessShareViewController::inOneSession() { return wirelessShareInOneSession; }

WirelessShareViewController::WirelessShareViewController(int type, WirelessShareController* controller)
    : m_type(type)
    , m_controller(controller)
{
}

WirelessShareViewController::~WirelessShareViewController()
{
    // Asks for the existing shared controller only, so that destroying a screen does not bring one
    // into being.
    WirelessShareController* attachedTo = m_controller ? m_controller : WirelessShareController::existingInstance();
    // The next screen may have taken over as delegate by now; only a registration that still
    // points here is removed.
    if (m_attached && attachedTo && attachedTo->delegate() == this)
        attachedTo->setDelegate(nullptr);
    if (m_currentAlert)
        m_currentAlert->setDelegate(nullptr);
}

// A controller given at construction wins over the shared one. Screens pass m_controller on as it
// is, null included, so a whole chain works with the same controller.
WirelessShareController& WirelessShareViewController::controller() const
{
    return m_controller ? *m_controller : WirelessShareController::sharedInstance();
}

void WirelessShareViewController::loadView()
{
    auto* root = new View(Rect(0, 0, kWirelessSharePanelFrame.size.width, kWirelessSharePanelFrame.size.height));
    root->setBackgroundColor(Qt::transparent);
    // Must come before the switch, because the build methods add their controls through view().
    // The background goes in first and so lies beneath them.
    setView(root);
    auto* background = new ImageView(root->bounds());
    background->setImage(Image::named(u"Upload-Bg.png"_s).resizable(EdgeInsets(100, 25, 50, 25)));
    root->addSubview(background);
    m_leftBtn = wirelessShareButton(Rect(35, 33, 102, 46), false, wirelessShareText("WirelessViewController Cancel"));
    m_leftBtn->addTarget(this, &WirelessShareViewController::cancel, ControlEventTouchUpInside);
    root->addSubview(m_leftBtn);
    switch (m_type) {
    case Intro:
        buildIntroUI();
        break;
    case PeerSelection:
        buildPeerSelectionUI();
        break;
    case VideoSelection:
        buildVideoSelectionUI();
        break;
    case Waiting:
        buildWaitingVideoSelectionUI();
        break;
    // Transfer is built here, along with any type that has no case of its own.
    default:
        buildTransferUI();
        break;
    }
}

// The label is kept in m_subtitleLabel because the video and transfer screens build it empty and
// fill it in on appearing, when the peer or the direction has been set.
Label* WirelessShareViewController::addSubtitle(const QString& text)
{
    m_subtitleLabel = wirelessShareLabel(Rect(150, 45, 357, 24), 20, QColor(70, 70, 70), TextAlignment::Center);
    m_subtitleLabel->setText(text);
    view()->addSubview(m_subtitleLabel);
    return m_subtitleLabel;
}

TableView* WirelessShareViewController::addTable(const Rect& frame, double rowHeight)
{
    auto* table = new TableView(frame);
    table->setRowHeight(rowHeight);
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(Qt::transparent);
    table->setDataSource(this, this);
    table->setDelegate(this, this);
    // Kept for the reloads: the callbacks change the lists and then call reloadData, since the
    // table reads its rows from this screen.
    m_tableView = table;
    view()->addSubview(table);
    return table;
}

void WirelessShareViewController::buildIntroUI()
{
    View* root = view();
    m_rightBtn = wirelessShareButton(Rect(520, 33, 102, 46), true, wirelessShareText("WirelessViewController Skip Intro"));
    m_rightBtn->addTarget(this, &WirelessShareViewController::dismissIntro, ControlEventTouchUpInside);
    root->addSubview(m_rightBtn);
    auto* heading = wirelessShareLabel(Rect(60, 95, 537, 26), 20, QColor(50, 50, 50), TextAlignment::Center);
    heading->setText(u"把影片分享给好友需要满足以下条件"_s);
    root->addSubview(heading);
    const struct {
        double x;
        const char* picture;
        const char* caption;
    } parts[] = {{100, "DownloadWirelesshare-Alert-Ipad.png", "WirelessViewController Intro Text 1"},
                 {357, "DownloadWirelesshare-Alert-Bluetooth.png", "WirelessViewController Intro Text 2"}};
    for (const auto& part : parts) {
        auto* picture = new ImageView(Rect(part.x, 135, 200, 150));
        picture->setImage(Image::named(QString::fromLatin1(part.picture)));
        root->addSubview(picture);
        // The caption starts 10 left of its picture and is 20 wider, so both share a centre: for
        // the first part the picture spans 100 to 300 and the caption 90 to 310.
        auto* caption = wirelessShareLabel(Rect(part.x - 10, 290, 220, 44), 14, QColor(120, 120, 120), TextAlignment::Center);
        // Zero lifts the line limit, so a long caption wraps instead of being cut to one line.
        caption->setNumberOfLines(0);
        caption->setText(wirelessShareText(part.caption));
        root->addSubview(caption);
    }
    m_tickBox = new Button(Rect(270, 355, 24, 24));
    m_tickBox->setImage(Image::named(u"Checkbox-Normal.png"_s));
    // The button does not change state by itself; skipIntro switches it between the two pictures.
    m_tickBox->setImage(Image::named(u"Checkbox-Selected.png"_s), ControlStateSelected);
    m_tickBox->addTarget(this, &WirelessShareViewController::skipIntro, ControlEventTouchUpInside);
    root->addSubview(m_tickBox);
    auto* label = wirelessShareLabel(Rect(300, 355, 100, 24), 16, QColor(90, 90, 90), TextAlignment::Left);
    label->setText(u"不再提醒"_s);
    root->addSubview(label);
}

void WirelessShareViewController::buildPeerSelectionUI()
{
    addSubtitle(wirelessShareText("WirelessViewController Peer Selection Subtitle"));
    m_spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
    m_spinner->setFrame(Rect(510, 47, 20, 20));
    // The spinner shows only during a connection attempt: a tapped row starts it, didConnectToPeer
    // or handlePeerGone stops it.
    m_spinner->setHidesWhenStopped(true);
    view()->addSubview(m_spinner);
    auto* frame = new ImageView(Rect(60, 100, 537, 290));
    frame->setImage(Image::named(u"DetailsPage-AlertRange-Bg.png"_s).stretchable(10, 10));
    view()->addSubview(frame);
    // Inset by 5 on each side of the 537 by 290 frame picture, so the rows stay inside its border.
    addTable(Rect(65, 105, 527, 280), 50);
}

void WirelessShareViewController::buildVideoSelectionUI()
{
    addSubtitle(QString());
    m_shareButton = wirelessShareButton(Rect(520, 33, 102, 46), true, u"分享"_s);
    // Stays disabled until selectOneVideo finds at least one video marked.
    m_shareButton->setEnabled(false);
    m_shareButton->addTarget(this, &WirelessShareViewController::shareSelectedVideo, ControlEventTouchUpInside);
    view()->addSubview(m_shareButton);
    addTable(Rect(24, 95, kWirelessShareTileWidth * kWirelessShareTilesPerRow, 310), kWirelessShareTileHeight);
    m_spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
    m_spinner->setColor(QColor(120, 120, 120));
    m_spinner->setFrame(Rect(310, 220, 37, 37));
    m_spinner->setHidesWhenStopped(true);
    view()->addSubview(m_spinner);
}

// Like the intro, this screen has no table and no subtitle, so a callback that is not limited by
// type has to test m_tableView first, as didGetImage does.
void WirelessShareViewController::buildWaitingVideoSelectionUI()
{
    auto* waiting = wirelessShareLabel(Rect(60, 170, 537, 30), 20, QColor(70, 70, 70), TextAlignment::Center);
    waiting->setText(wirelessShareText("WirelessViewController Waiting"));
    view()->addSubview(waiting);
    m_spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
    m_spinner->setColor(QColor(120, 120, 120));
    m_spinner->setFrame(Rect(310, 230, 37, 37));
    view()->addSubview(m_spinner);
    m_spinner->startAnimating();
}

// Serves both directions; updateTransferUI and tileCell choose the sending or receiving texts by
// m_isServer.
void WirelessShareViewController::buildTransferUI()
{
    addSubtitle(QString());
    addTable(Rect(24, 95, kWirelessShareTileWidth * kWirelessShareTilesPerRow, 310), kWirelessShareTileHeight);
}

// ------------------------------------------------------------ appearing and leaving

void WirelessShareViewController::myViewWillAppear()
{
    // Forces the view to load, since the update methods below write to labels and tables that
    // loadView creates.
    view();
    // Dropping the old observers first keeps a second appearance from registering the background
    // handler twice.
    m_observers.clear();
    if (NimbHTTPRequest::isMultitaskingSupported()) {
        // The handler holds a guarded pointer, so a notification that comes after the screen's
        // deletion does nothing.
        QPointer<WirelessShareViewController> self(this);
        m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            platform::UIApplicationDidEnterBackgroundNotification, nullptr, [self](const platform::Notification&) {
                if (self)
                    self->enterBackground();
            }));
    }
    switch (m_type) {
    case PeerSelection:
        updatePeerSelectionUI();
        break;
    case VideoSelection:
        updateVideoSelectionUI();
        break;
    case Waiting:
        updateWaitingVideoSelectionUI();
        break;
    case Transfer:
        updateTransferUI();
        break;
    // The intro shows fixed content and does not attach to the controller, so it has nothing to
    // refresh.
    default:
        break;
    }
}

// Run by pushScreen and closePanel themselves. It empties the lists and, on some types, the peer,
// so callers must read or copy what they still need beforehand.
void WirelessShareViewController::myViewWillDisappear()
{
    m_observers.clear();
    clearState();
}

void WirelessShareViewController::clearState()
{
    switch (m_type) {
    case PeerSelection:
        m_availablePeerDictionary.clear();
        m_availablePeers.clear();
        m_selectedPeer.clear();
        m_connectedPeer.clear();
        break;
    case VideoSelection:
        m_availableDownloadList.clear();
        m_suggestionDirArray.clear();
        m_selectedVideoIndexList.clear();
        break;
    case Waiting:
        m_connectedPeer.clear();
        break;
    case Transfer:
        m_selectedVideoArray.clear();
        break;
    default:
        break;
    }
    // m_attached is tested first, so a screen that never attached, such as the intro, does not
    // even ask for the controller. The second test spares a delegate that has already been
    // replaced.
    if (m_attached && controller().delegate() == this)
        controller().setDelegate(nullptr);
    m_attached = false;
}

void WirelessShareViewController::updatePeerSelectionUI()
{
    // Appearing here starts a new share, so both flags left over from an earlier one are reset.
    wirelessShareInOneSession = false;
    wirelessShareCanceled = false;
    m_currentlySelectedPeer.clear();
    m_availablePeerDictionary.clear();
    for (const QString& peer : controller().availableList())
        m_availablePeerDictionary.insert(peer, controller().getDisplayNameFromPeerID(peer));
    // The list gives the order of the rows, the dictionary the name shown for each peer; both must
    // be changed together. Later arrivals come in through newPeerFound.
    m_availablePeers = controller().availableList();
    m_tableView->reloadData();
    if (m_availablePeers.isEmpty())
        addRemindLabelWithInfo(wirelessShareText("Wireless Share Blank Remind Peer Selection"));
    controller().setDelegate(this);
    m_attached = true;
}

void WirelessShareViewController::updateVideoSelectionUI()
{
    m_shareButton->setEnabled(false);
    // These local folders are where tilePicture looks first for a picture of the peer's videos;
    // they are read anew, sorted by name, on each appearance.
    m_suggestionDirArray.clear();
    const QString suggestions = AppInfoAdditions::cachesPath() + u"/suggestionVideos"_s;
    for (const QFileInfo& dir : QDir(suggestions).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        m_suggestionDirArray << dir.filePath();
    m_subtitleLabel->setText(wirelessShareText("WirelessViewController Video Selection Subtitle")
                                 .arg(controller().getDisplayNameFromPeerID(m_connectedPeer)));
    // Table and spinner change places until didGetRemoteDownloadList brings the peer's list.
    m_tableView->setHidden(true);
    m_spinner->startAnimating();
    // Attached before the request goes out, so that the answer finds this screen as delegate.
    controller().setDelegate(this);
    m_attached = true;
    controller().getAvailableListFromPeer(m_connectedPeer);
}

void WirelessShareViewController::updateWaitingVideoSelectionUI()
{
    wirelessShareCanceled = false;
    // The receiver counts as in a session while it is still waiting, so losing a peer with a known
    // name at this stage raises the alert too.
    wirelessShareInOneSession = true;
    controller().setDelegate(this);
    m_attached = true;
    // Keeps the device awake while it waits; closePanel and the callbacks that end a share undo
    // this.
    AppInfoAdditions::idleTimerDisabled(true, AppInfoAdditions::IdleTimerReasonWirelessShare);
}

void WirelessShareViewController::updateTransferUI()
{
    // -1 means that no video has begun; the first willBeginDataTransferToPeer raises it to 0.
    m_transferIndex = -1;
    m_progress.clear();
    m_subtitleLabel->setText(wirelessShareText(m_isServer ? "WirelessViewController Receiving" : "WirelessViewController Sending"));
    m_tableView->reloadData();
    controller().setDelegate(this);
    m_attached = true;
    // Only the sender starts the transfer, and only after attaching, so that the callbacks reach
    // this screen. The receiver just follows what the controller reports.
    if (!m_isServer)
        controller().shareVideos(m_selectedVideoArray, m_connectedPeer);
}

// Moves the share on to the next screen. The caller must have given next its peer and videos
// already, because this screen's copies may be cleared here.
void WirelessShareViewController::pushScreen(WirelessShareViewController* next)
{
    if (m_currentAlert) {
        // The delegate goes first, so that dismissing the alert cannot report a button to a screen
        // that is being left.
        m_currentAlert->setDelegate(nullptr);
        m_currentAlert->dismissAlertView();
        m_currentAlert = nullptr;
    }
    if (NavigationController* navigator = navigationController())
        navigator->pushViewController(next, true);
    // The two hooks are called by hand: this screen detaches and clears itself, then the next one
    // loads its view, fills it and attaches.
    myViewWillDisappear();
    next->myViewWillAppear();
}

// ------------------------------------------------------------ actions

void WirelessShareViewController::dismissIntro()
{
    pushScreen(new WirelessShareViewController(PeerSelection, m_controller));
}

// Only flips the tick box and stores its state at once; leaving the intro is the work of
// dismissIntro.
void WirelessShareViewController::skipIntro()
{
    const bool skips = !m_tickBox->isSelected();
    m_tickBox->setSelected(skips);
    userDefaultUtility::setWirelessShareSkipsIntro(skips);
}

void WirelessShareViewController::selectOneVideo(int index)
{
    // The index comes from a tile's handler and may be older than the present list, so it is
    // checked against the list again.
    if (m_type != VideoSelection || index < 0 || index >= m_availableDownloadList.size())
        return;
    // A second tap takes the mark off. Taps on 2, 5 and 2 leave just 5 in the list, and the button
    // then shows a count of 1.
    if (m_selectedVideoIndexList.contains(index))
        m_selectedVideoIndexList.removeAll(index);
    else
        m_selectedVideoIndexList.append(index);
    const bool any = !m_selectedVideoIndexList.isEmpty();
    m_shareButton->setEnabled(any);
    m_shareButton->setTitle(any ? u"分享(%1)"_s.arg(m_selectedVideoIndexList.size()) : u"分享"_s);
    // The marks are drawn in tileCell, so the tiles have to be filled again.
    m_tableView->reloadData();
}

void WirelessShareViewController::shareSelectedVideo()
{
    if (m_selectedVideoIndexList.isEmpty())
        return;
    // The videos go over in the order they were tapped, not in list order: marking 4 and then 1
    // sends 4 first.
    QVariantList videos;
    for (int index : m_selectedVideoIndexList)
        videos << m_availableDownloadList.at(index);
    auto* next = new WirelessShareViewController(Transfer, m_controller);
    next->setSelectedVideoArray(videos);
    next->setConnectedPeer(m_connectedPeer);
    next->setSuggestionDirArray(m_suggestionDirArray);
    // The server is the receiving side here; false makes the next screen show the sending texts
    // and call shareVideos.
    next->setIsServer(false);
    pushScreen(next);
}

void WirelessShareViewController::cancel()
{
    // Set before the question is asked, so that a connection lost while it is open raises no
    // second alert. Declining the question takes it back.
    wirelessShareCanceled = true;
    // A connected peer or a running attempt needs the user's consent; the rest happens in the
    // alert's callback.
    if (!m_connectedPeer.isEmpty() || m_isConnecting) {
        showAlert(u"提示信息"_s, u"您确定要取消连接吗？"_s, u"取消"_s, u"确定"_s, u"CancelComfirmationAlert"_s);
        return;
    }
    // m_connectedPeer is empty at this point, so only peer selection can still name a peer to
    // cancel: the row tapped last.
    const QString peer = m_type == PeerSelection ? m_currentlySelectedPeer : m_connectedPeer;
    if (!peer.isEmpty())
        controller().cancelCommunicationWithPeer(peer);
    closePanel(true);
}

// Detaches the screen, lets the device sleep and has the host take the panel away. With tellOthers
// the end notification follows last, when the panel has been handed over; the cancel confirmation
// passes false and posts it itself after cancelling the peer.
void WirelessShareViewController::closePanel(bool tellOthers)
{
    ViewController* navigator = navigationController();
    myViewWillDisappear();
    // With the panel the share ends on this tablet: it may sleep again.
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonWirelessShare);
    // A screen shown without a navigator is handed over itself.
    platform::service<WirelessSharePanelHost>()->closeSharePanel(navigator ? navigator : this);
    if (tellOthers)
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kWirelessShareDidEndNotification));
}

void WirelessShareViewController::enterBackground()
{
    // An open alert is cut off before the panel goes, so its dismissal does not reach the button
    // handler.
    if (m_currentAlert) {
        m_currentAlert->setDelegate(nullptr);
        m_currentAlert->dismissAlertView();
        m_currentAlert = nullptr;
    }
    if (NavigationController* navigator = navigationController())
        navigator->popToRootViewControllerAnimated(false);
    closePanel(false);
}

// ------------------------------------------------------------ alerts

void WirelessShareViewController::showAlert(const QString& title, const QString& message, const QString& cancelTitle,
                                            const QString& otherTitle, const QString& tag, bool alwaysTag)
{
    // An empty otherTitle is passed for alerts that only inform; the cancel title is then the sole
    // text given for a button.
    auto* alert = new CustomAlertViewController(title, message, this, cancelTitle, otherTitle);
    alert->setDelegate(this, this);
    // With alwaysTag the tag is on the alert before it is shown; otherwise it is added only after
    // showing has succeeded.
    if (alwaysTag)
        alert->setUserInfo(tag);
    // An alert that cannot be shown is deleted at once, and m_currentAlert keeps its former value.
    if (!alert->showAlertView()) {
        delete alert;
        return;
    }
    alert->setUserInfo(tag);
    m_currentAlert = alert;
}

void WirelessShareViewController::hardDiskSpaceAlertForWireless()
{
    showAlert(u"提示"_s, wirelessShareText("Disk Space Alert Wireless"), u"好的"_s, QString(),
              u"DiskSpackAlertWireless"_s, true);
}

void WirelessShareViewController::customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert,
                                                                                 int index)
{
    // The alert has been answered, so pushScreen and enterBackground must no longer try to dismiss
    // it.
    m_currentAlert = nullptr;
    const QString tag = alert ? alert->userInfo().toString() : QString();
    // The tag decides what follows. The connection failure alerts of didConnectToPeer carry an
    // empty tag, match neither branch and leave the panel open.
    if (tag == u"CancelComfirmationAlert"_s) {
        if (index != CustomAlertViewController::kConfirmButtonIndex) {
            // The user stays, so the flag set by cancel is withdrawn; otherwise a later disconnect
            // would pass without an alert.
            wirelessShareCanceled = false;
            return;
        }
        // Read before closePanel, which empties m_connectedPeer on the waiting screen.
        const QString peer = m_type == PeerSelection ? m_currentlySelectedPeer : m_connectedPeer;
        // The panel goes first and the peer is cancelled after it. By then this screen has
        // detached, so the controller's reaction no longer reaches it, and the end notification is
        // posted only when both are done.
        closePanel(false);
        if (!peer.isEmpty())
            controller().cancelCommunicationWithPeer(peer);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kWirelessShareDidEndNotification));
        wirelessShareInOneSession = false;
    } else if (tag == u"kDisconnectAlert"_s || tag == u"kFinishShareAlert"_s || tag == u"DiskSpackAlertWireless"_s) {
        // These alerts report a share that is already over or cannot go on, so either button
        // closes the panel.
        closePanel(true);
        wirelessShareInOneSession = false;
    }
}

// Gives no answer, despite its name: if the peer is no longer connected, it ends the session and
// handles this as a disconnect, alert included.
void WirelessShareViewController::isPeerAlreadyConnected(const QString& peer)
{
    if (controller().isPeerConnected(peer))
        return;
    controller().disconnect();
    didDisconnectWithOnePeer(peer);
}

bool WirelessShareViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const { return true; }

void WirelessShareViewController::addRemindLabelWithInfo(const QString& text)
{
    // One reminder at most: while a label is up, a further call returns and the text already shown
    // stays.
    if (m_remindLabel)
        return;
    m_remindLabel = wirelessShareLabel(Rect(0, 220, kWirelessSharePanelFrame.size.width, 30), 18, Qt::black,
                                       TextAlignment::Center);
    m_remindLabel->setText(text);
    view()->addSubview(m_remindLabel);
}

void WirelessShareViewController::removeRemindLabelWithInfo()
{
    if (m_remindLabel)
        m_remindLabel->removeAndDelete();
}

// ------------------------------------------------------------ tables

int WirelessShareViewController::numberOfRowsInSection(TableView*, int)
{
    if (m_type == PeerSelection)
        return int(m_availablePeers.size());
    // Divides as double so that a partly filled last row counts: 5 entries give 1.25 and so 2
    // rows, where integer division would give 1. No entries give no rows.
    return int(std::ceil(double(tileEntries().size()) / kWirelessShareTilesPerRow));
}

double WirelessShareViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    // Must agree with the row heights passed to addTable when the tables are built.
    return m_type == PeerSelection ? 50 : kWirelessShareTileHeight;
}

TableViewCell* WirelessShareViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    return m_type == PeerSelection ? peerCell(table, indexPath.row) : tileCell(table, indexPath.row);
}

TableViewCell* WirelessShareViewController::peerCell(TableView* table, int row)
{
    const QString identifier = u"WirelessSharePeerCell"_s;
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(identifier);
    // The fixed parts are built once for a new cell; what depends on the row is set below on every
    // call, because a reused cell still shows its former peer.
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, identifier);
        cell->setBackgroundColor(Qt::transparent);
        auto* icon = new ImageView(Rect(15, 7, 30, 36));
        icon->setImage(Image::named(u"share_icon_ipad.png"_s));
        cell->contentView()->addSubview(icon);
        auto* name = wirelessShareLabel(Rect(60, 13, 380, 24), 20, QColor(110, 112, 116), TextAlignment::Left);
        name->setTag(1);
        cell->contentView()->addSubview(name);
        auto* line = new ImageView(Rect(0, 48, 527, 2));
        line->setImage(Image::named(u"Myspace-Line.png"_s));
        cell->contentView()->addSubview(line);
    }
    // value() gives an empty string for a row beyond the list, so an outdated row shows a blank
    // name instead of failing.
    const QString peer = m_availablePeers.value(row);
    if (auto* name = qobject_cast<Label*>(cell->contentView()->viewWithTag(1)))
        name->setText(m_availablePeerDictionary.value(peer));
    // The test for an empty m_connectedPeer keeps such a blank row from being ticked while nothing
    // is connected.
    cell->setAccessoryType(!m_connectedPeer.isEmpty() && peer == m_connectedPeer ? TableViewCellAccessoryType::Checkmark
                                                                                 : TableViewCellAccessoryType::None);
    return cell;
}

// The list that a tile's index refers to: the peer's offer during video selection, otherwise the
// videos being sent or received.
QVariantList WirelessShareViewController::tileEntries() const
{
    return m_type == VideoSelection ? m_availableDownloadList : m_selectedVideoArray;
}

QString WirelessShareViewController::tilePicture(const QVariantMap& entry) const
{
    // Only the file name is used, since the folder part of the path need not exist on this device.
    // "/a/b/x.jpg" becomes "x.jpg" and is tried in each suggestion folder.
    const QString suggestion = QFileInfo(entry.value(u"suggestionPicPath"_s).toString()).fileName();
    QStringList candidates;
    if (!suggestion.isEmpty())
        for (const QString& dir : m_suggestionDirArray)
            candidates << dir + u'/' + suggestion;
    for (const char* key : {"focusPicPath", "picPath", "picVerPath"})
        candidates << entry.value(QString::fromLatin1(key)).toString();
    // The first candidate that is a file and also decodes as an image wins, so a damaged picture
    // is passed over. If none does, the empty result makes tileCell use the placeholder frame.
    for (const QString& path : candidates)
        if (!path.isEmpty() && QFileInfo(path).isFile() && !QImage(path).isNull())
            return path;
    return {};
}

TableViewCell* WirelessShareViewController::tileCell(TableView* table, int row)
{
    const QString identifier = u"WirelessShareTileCell"_s;
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new TableViewCell(TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
        // A new cell gets all four tiles at once; those not needed are hidden when the row is
        // filled.
        for (int i = 0; i < kWirelessShareTilesPerRow; ++i) {
            auto* tile = new WirelessShareView(Rect(i * kWirelessShareTileWidth, 0, kWirelessShareTileWidth,
                                                    kWirelessShareTileHeight));
            tile->setTag(kWirelessShareTileTag + i);
            cell->contentView()->addSubview(tile);
        }
    }
    const QVariantList entries = tileEntries();
    QPointer<WirelessShareViewController> self(this);
    for (int i = 0; i < kWirelessShareTilesPerRow; ++i) {
        auto* tile = qobject_cast<WirelessShareView*>(cell->contentView()->viewWithTag(kWirelessShareTileTag + i));
        if (!tile)
            continue;
        // Row 1, column 2 gives 1 * 4 + 2 = 6.
        const int index = row * kWirelessShareTilesPerRow + i;
        // Set both ways, because a reused cell may have had more or fewer tiles. With 5 entries,
        // row 1 shows its first tile and hides the other three.
        tile->setHidden(index >= entries.size());
        if (index >= entries.size())
            continue;
        const QVariantMap entry = entries.at(index).toMap();
        tile->setIndex(index);
        // Replaced on every fill: outside video selection an empty function clears a handler left
        // by earlier use, so taps select nothing.
        tile->setSelectHandler(m_type == VideoSelection ? std::function<void(int)>([self](int tapped) {
            if (self)
                self->selectOneVideo(tapped);
        })
                                                        : std::function<void(int)>());
        const QString picture = tilePicture(entry);
        tile->imageView()->setImage(picture.isEmpty() ? Image::named(u"video_bg_frame.png"_s) : Image::fromFile(picture));
        tile->titleLabel()->setText(entry.value(u"videoTitle"_s).toString());
        tile->sizeLabel()->setText(u"%1M"_s.arg(entry.value(u"intSize"_s).toString()));
        tile->selectedImageView()->setHidden(!(m_type == VideoSelection && m_selectedVideoIndexList.contains(index)));
        // Without a transfer the status, progress bar and cover have no meaning and are cleared
        // here, as the tile may have been used before.
        if (m_type != Transfer) {
            tile->statusLabel()->setText(QString());
            tile->progressView()->setHidden(true);
            tile->coverView()->setHidden(true);
            continue;
        }
        const bool done = m_transferIndex >= 0 ? index < m_transferIndex : false;
        const bool current = index == m_transferIndex;
        // didFinishOneTransferSessionWithPeer sets the index to the number of entries to mark
        // everything as done. With 3 entries, index 1 means that tile 0 is done, tile 1 shows
        // progress and tile 2 waits; index 3 shows all three as done.
        const bool finishedAll = m_transferIndex >= int(entries.size());
        if (done || finishedAll) {
            tile->statusLabel()->setText(m_isServer ? u"接收完毕"_s : u"发送完毕"_s);
            tile->progressView()->setHidden(true);
            tile->coverView()->setHidden(true);
        } else if (current) {
            tile->statusLabel()->setText(m_isServer ? u"正在接收"_s : u"正在发送"_s);
            tile->progressView()->setHidden(false);
            // Progress is kept per video as a fraction that didSendBytes adds up.
            tile->progressView()->setProgress(m_progress.value(index));
            tile->coverView()->setHidden(true);
        } else {
            tile->statusLabel()->setText(m_isServer ? u"等待接收"_s : u"等待发送"_s);
            tile->progressView()->setHidden(false);
            tile->progressView()->setProgress(0);
            tile->coverView()->setHidden(false);
        }
    }
    return cell;
}

void WirelessShareViewController::didSelectRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (m_type != PeerSelection || indexPath.row >= m_availablePeers.size())
        return;
    const QString peer = m_availablePeers.at(indexPath.row);
    // Noted even if the tap leads to no new attempt, because cancel and connectedPeers go by the
    // row tapped last.
    m_currentlySelectedPeer = peer;
    // The peer already chosen is not connected to again; didConnectToPeer clears m_selectedPeer on
    // failure, so that a retry is possible.
    if (m_selectedPeer == peer)
        return;
    if (m_selectedPeer.isEmpty())
        m_selectedPeer = peer;
    // While this is set the cancel button asks for confirmation, and the rows stay locked until
    // didConnectToPeer or handlePeerGone ends the attempt.
    m_isConnecting = true;
    controller().connectToPeer(peer);
    m_spinner->startAnimating();
    m_tableView->setAllowsSelection(false);
}

// ------------------------------------------------------------ controller callbacks

void WirelessShareViewController::newPeerFound(const QString& peer)
{
    if (m_type != PeerSelection || peer.isEmpty() || m_availablePeers.contains(peer))
        return;
    const QString name = controller().getDisplayNameFromPeerID(peer);
    for (const QString& listed : m_availablePeers) {
        // A known name under a new id is taken as the same device returning: the id is exchanged
        // in place and the row keeps its position. With p1 and p2 listed, a p9 named like p2 gives
        // p1, p9.
        if (m_availablePeerDictionary.value(listed) == name) {
            // Has to come before replace, because listed refers into the list and would then
            // already hold the new id.
            m_availablePeerDictionary.remove(listed);
            m_availablePeerDictionary.insert(peer, name);
            m_availablePeers.replace(m_availablePeers.indexOf(listed), peer);
            m_tableView->reloadData();
            // Leaves the loop at once, since the list it runs over has just been changed.
            return;
        }
    }
    m_availablePeerDictionary.insert(peer, name);
    m_availablePeers.append(peer);
    m_tableView->reloadData();
    // A size of 1 after appending means the list was empty before, so the reminder has to go.
    if (m_availablePeers.size() == 1)
        removeRemindLabelWithInfo();
}

void WirelessShareViewController::handlePeerGone(const QString& peer)
{
    // If the peer vanishes during the attempt to reach it, the attempt is undone too. When
    // didConnectToPeer calls this, m_isConnecting is already false and only the row is removed.
    if (peer == m_currentlySelectedPeer && m_isConnecting) {
        m_spinner->stopAnimating();
        m_tableView->setAllowsSelection(true);
        m_isConnecting = false;
        m_currentlySelectedPeer.clear();
        // Called after the state has been reset, so a callback that it sets off finds no attempt
        // running.
        controller().cancelCommunicationWithPeer(peer);
    }
    m_availablePeerDictionary.remove(peer);
    m_availablePeers.removeAll(peer);
    m_tableView->reloadData();
    if (m_availablePeers.isEmpty())
        addRemindLabelWithInfo(wirelessShareText("Wireless Share Blank Remind Peer Selection"));
}

void WirelessShareViewController::onePeerDidBecomeUnavailable(const QString& peer)
{
    if (m_type == PeerSelection && m_availablePeers.contains(peer))
        handlePeerGone(peer);
}

void WirelessShareViewController::didConnectToPeer(const QString& peer, bool successful, int error)
{
    if (m_type != PeerSelection)
        return;
    // Success or failure, the attempt is over: rows, spinner and flag are reset before the result
    // is looked at.
    m_tableView->setAllowsSelection(true);
    m_spinner->stopAnimating();
    m_isConnecting = false;
    if (successful) {
        // If the controller reports no status for this peer, the user stays on the list without an
        // alert and no session starts.
        if (!controller().getMyStatus(peer))
            return;
        wirelessShareInOneSession = true;
        m_connectedPeer = peer;
        m_selectedPeer = peer;
        m_tableView->reloadData();
        auto* next = new WirelessShareViewController(VideoSelection, m_controller);
        // The peer is handed over before pushScreen, which clears this screen's own
        // m_connectedPeer.
        next->setConnectedPeer(peer);
        AppInfoAdditions::idleTimerDisabled(true, AppInfoAdditions::IdleTimerReasonWirelessShare);
        m_currentlySelectedPeer.clear();
        pushScreen(next);
        return;
    }
    // Lets the same row be tapped again; didSelectRowAtIndexPath ignores a tap on the peer held
    // here.
    if (m_selectedPeer == peer)
        m_selectedPeer.clear();
    QString name = controller().getDisplayNameFromPeerID(peer);
    if (name.isEmpty())
        name = u"对方"_s;
    // A refusal and unknown errors are explained in an alert, a peer that was not found loses its
    // row, and a cancelled attempt ends silently.
    switch (error) {
    case platform::net::PeerSessionErrorConnectionRefused:
        showAlert(u"提示信息"_s, u"连接失败，%1已拒绝或者正在与其他设备分享"_s.arg(name), u"好的"_s, QString(), QString());
        break;
    case platform::net::PeerSessionErrorPeerNotFound:
        handlePeerGone(peer);
        break;
    case platform::net::PeerSessionErrorCancelled:
        break;
    default:
        showAlert(u"提示信息"_s, u"和%1建立连接失败，请重新尝试"_s.arg(name), u"好的"_s, QString(), QString());
        break;
    }
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonWirelessShare);
    m_currentlySelectedPeer.clear();
}

// Answers the request made in updateVideoSelectionUI and turns the spinner back into the table.
// The other two arguments are ignored: it is an empty list that brings up the reminder.
void WirelessShareViewController::didGetRemoteDownloadList(const QVariantList& list, bool, const QString&)
{
    if (m_type != VideoSelection)
        return;
    m_availableDownloadList = list;
    m_spinner->stopAnimating();
    m_tableView->setHidden(false);
    m_tableView->reloadData();
    if (list.isEmpty())
        addRemindLabelWithInfo(wirelessShareText("Wireless Share Blank Remind Video Selection"));
}

void WirelessShareViewController::willBeginDataTransferToPeer(const QString&, const QString&)
{
    if (m_type != Transfer)
        return;
    // Videos are counted by their starts, not looked up by key, so the tiles are right only if the
    // transfers begin in list order.
    ++m_transferIndex;
    // A start beyond the last video falls back to -1, which shows all tiles as waiting.
    if (m_transferIndex >= m_selectedVideoArray.size() || m_transferIndex < 0)
        m_transferIndex = -1;
    m_tableView->reloadData();
}

void WirelessShareViewController::didSendBytes(quint64 bytes, quint64 total, const QString&, const QString&)
{
    // Also keeps a total of 0 from causing a division by zero.
    if (m_type != Transfer || m_transferIndex < 0 || m_transferIndex >= m_selectedVideoArray.size() || total == 0)
        return;
    // The bytes are taken as the amount newly moved, not as a running total: two reports of 250
    // out of 1000 give 0.25 and then 0.5.
    m_progress[m_transferIndex] += double(bytes) / double(total);
    m_tableView->reloadData();
}

void WirelessShareViewController::didReceiveBytes(quint64 bytes, quint64 total, const QString& peer, const QString& key)
{
    // Receiving uses the same sum, as a screen handles one direction only.
    didSendBytes(bytes, total, peer, key);
}

bool WirelessShareViewController::connectedPeers(QStringList& peers)
{
    // Reports the row tapped last, not m_connectedPeer; without one, peers is left untouched and
    // the answer is false.
    if (m_currentlySelectedPeer.isEmpty())
        return false;
    peers = {m_currentlySelectedPeer};
    return true;
}

// On the receiver this announcement of the videos ends the waiting and opens the transfer screen,
// with the list and peer copied before the push clears them here.
void WirelessShareViewController::didGetSharedVideoInfo(const QVariantList& entries, const QString&)
{
    if (m_type != Waiting)
        return;
    auto* next = new WirelessShareViewController(Transfer, m_controller);
    next->setSelectedVideoArray(entries);
    next->setConnectedPeer(m_connectedPeer);
    next->setIsServer(true);
    pushScreen(next);
}

void WirelessShareViewController::didGetImage(const QImage&, const QString&)
{
    // The image itself is not used; the reload makes tilePicture look through the files again.
    if (m_tableView)
        m_tableView->reloadData();
}

void WirelessShareViewController::didFinishOneTransferSessionWithPeer(const QString&)
{
    if (m_type != Transfer)
        return;
    // Marks every tile as done, even if fewer starts than videos were reported.
    m_transferIndex = int(m_selectedVideoArray.size());
    m_tableView->reloadData();
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonWirelessShare);
    // The panel stays open with its finished tiles until this alert is answered; its tag then
    // closes it.
    showAlert(u"提示信息"_s, u"文件分享已结束"_s, u"好的"_s, QString(), u"kFinishShareAlert"_s);
}

// Tells the user first and then breaks off with the peer; the panel closes through the alert's
// tag.
void WirelessShareViewController::localSpaceNotEnoughForPeer(const QString& peer)
{
    hardDiskSpaceAlertForWireless();
    controller().cancelCommunicationWithPeer(peer);
}

void WirelessShareViewController::connectionWasCancelledByPeer(const QString& peer) { didDisconnectWithOnePeer(peer); }

void WirelessShareViewController::didDisconnectWithOnePeer(const QString&)
{
    // Uses the peer of this screen and not the argument. There is no alert if the user cancelled,
    // if no session was running, or if the peer has no name to put into the text.
    const QString name = controller().getDisplayNameFromPeerID(m_connectedPeer);
    if (!wirelessShareCanceled && wirelessShareInOneSession && !name.isEmpty())
        showAlert(u"提示信息"_s, wirelessShareText("WirelessViewController Networking Error").arg(name), u"好的"_s,
                  QString(), u"kDisconnectAlert"_s);
    // The device may sleep again whether or not an alert was shown.
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonWirelessShare);
}

void WirelessShareViewController::didCancelShareWithPeerID(const QString&)
{
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonWirelessShare);
}
