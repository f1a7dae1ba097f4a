/*
 * Runs a page of two web panes around an inline video player, with one contestant record,
 * m_singerItem, deciding what plays and what the bottom pane's address says. Opening just stores
 * addresses and title, because the views are built later in viewDidLoad(); reloading acts on panes
 * that already exist. A next-song command replaces the record, reloads the bottom pane and starts
 * the song, while a vote changes the record in place. Leaving the page backs the record up, and
 * loadWebView() recovers it. The player is shared with other screens, so the page checks that it
 * is showing a contest before closing it.
 */
#include "Class/RurodAvuvu/CVRurodAvuvuViewController.h"

#include "Class/Controller/viewController/WebPages/WebPageLinks.h"
#include "Class/VideoPlayer/QMPlayerVideoManager_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

#include <QPainter>
#include <QPixmap>
#include <QPointer>

using namespace platform::ui;

namespace {

const char* const kRurodAvuvuClassName = "CVRurodAvuvuViewController";
// The page's own geometry (points, in its 1024 x 748 view).
const Rect kRurodAvuvuLeftPaneFrame(30, 66, 340, 672);
// 624 x 351 is 16:9. The frame ends at y 417, which leaves 20 points before the bottom pane at
// 437.
const Rect kRurodAvuvuPlayerFrame(390, 66, 624, 351);
// Ends at y 738 (437 + 301), level with the left pane (66 + 672).
const Rect kRurodAvuvuBottomPaneFrame(390, 437, 624, 301);
// Two flags in one value; isRurodAvuvuPlayerShowing() tests the contest flag alone.
constexpr int kRurodAvuvuPlayerType = QMPlayerTypeSingingContest | QMPlayerTypeInline;
const char* const kRurodAvuvuSourceID = "1000010003";

// A null result from the decoder falls back to the text as received; an empty but non-null result
// is kept.
QString rurodAvuvuDecoded(const QString& text)
{
    const QString decoded = URLEncoding::URLDecodedString(text);
    return decoded.isNull() ? text : decoded;
}

// Arguments are taken by position, and a list that is too short gives a null string instead of an
// out-of-range read.
QString rurodAvuvuArg(const QVariantList& args, int index)
{
    return index < args.size() ? args[index].toString() : QString();
}

QStringList rurodAvuvuUrls(const QVariantList& args, int index)
{
    // A variant holding a single string converts to a list of one, which setAddresses() then turns
    // down as too few.
    return index < args.size() ? args[index].toStringList() : QStringList();
}

// The page's background: its picture repeated over the whole view.
class RurodAvuvuPatternView : public View {
public:
    RurodAvuvuPatternView(const Rect& frame, const Image& tile) : View(frame), m_tile(tile)
    {
        setUserInteractionEnabled(false);
    }
    void drawRect(QPainter& painter, const Rect& rect) override
    {
        // Without the picture just the part being redrawn is filled, with a plain dark grey.
        if (m_tile.isNull()) {
            painter.fillRect(rect.toQt(), QColor(41, 41, 41));
            return;
        }
        // Tiled from the corner of the whole view, not of the redrawn part, so the pattern does
        // not shift when a portion is painted again.
        painter.drawTiledPixmap(bounds().toQt(), QPixmap::fromImage(m_tile.pixels()));
    }

private:
    Image m_tile;
};

// The contest player's shared screen when it is on screen.
QMVideoPlayerViewController_iPad* rurodAvuvuShownPlayer()
{
    // Callers read null as "nothing on screen", so they need no separate test before using the
    // player.
    if (!QMVideoPlayerViewController::isBeingShowed())
        return nullptr;
    return QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
}

} // namespace

CVRurodAvuvuViewController::CVRurodAvuvuViewController() = default;

// Needed besides viewWillDisappear(), which leaves the player running while another controller is
// presented over the page. The panes are guarded pointers and are null if the view was never
// built.
CVRurodAvuvuViewController::~CVRurodAvuvuViewController()
{
    if (isRurodAvuvuPlayerShowing())
        QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController()->destoryVideoPlayerWithCompletion(nullptr);
    for (CVWebView* pane : {m_voiceItroducWebView.data(), m_voiceControlPanelWebView.data()})
        if (pane) {
            pane->stopLoading();
            // Detached so that a pane living longer than the page does not call back into it. The
            // cast gives the null a definite pointer type for choosing the overload.
            pane->setDelegate(static_cast<WebViewDelegate*>(nullptr));
        }
}

// Files the page and its four operations under one name. The lambdas unpack arguments by position,
// so their indexes must follow the order in the operation's name. Each returns true whatever the
// page did with the values: a vote for another contestant is dropped and still answers true.
void CVRurodAvuvuViewController::registerActionTargets(ActionTargets& targets)
{
    const QString name = QString::fromLatin1(kRurodAvuvuClassName);
    targets.registerPage(name, typeid(CVRurodAvuvuViewController), [] { return new CVRurodAvuvuViewController(); });
    // sid, cid, cateCode, vid, urls, title, video title, main role, more.
    targets.registerPageOperation<CVRurodAvuvuViewController>(
        name, QStringLiteral("initWithSid:cid:cateCode:vid:urls:title:videoTitle:mainRole:moreArg:"),
        [](CVRurodAvuvuViewController& page, const QVariantList& a) {
            page.initWithSid(rurodAvuvuArg(a, 0), rurodAvuvuArg(a, 1), rurodAvuvuArg(a, 2), rurodAvuvuArg(a, 3),
                             rurodAvuvuUrls(a, 4), rurodAvuvuArg(a, 5), rurodAvuvuArg(a, 6), rurodAvuvuArg(a, 7),
                             rurodAvuvuArg(a, 8));
            return true;
        });
    targets.registerPageOperation<CVRurodAvuvuViewController>(
        name, QStringLiteral("reloadWithSid:cid:cateCode:vid:urls:title:videoTitle:mainRole:moreArg:"),
        [](CVRurodAvuvuViewController& page, const QVariantList& a) {
            page.reloadWithSid(rurodAvuvuArg(a, 0), rurodAvuvuArg(a, 1), rurodAvuvuArg(a, 2), rurodAvuvuArg(a, 3),
                               rurodAvuvuUrls(a, 4), rurodAvuvuArg(a, 5), rurodAvuvuArg(a, 6), rurodAvuvuArg(a, 7),
                               rurodAvuvuArg(a, 8));
            return true;
        });
    // sid, cid, cateCode, vid, video title, main role, more.
    targets.registerPageOperation<CVRurodAvuvuViewController>(
        name, QStringLiteral("onNextSongWithSid:cid:cateCode:vid:videoTitle:mainRole:moreArg:"),
        [](CVRurodAvuvuViewController& page, const QVariantList& a) {
            // No addresses or page title here, so index 4 is the video title, whereas in the two
            // operations above it is the address list.
            page.onNextSongWithSid(rurodAvuvuArg(a, 0), rurodAvuvuArg(a, 1), rurodAvuvuArg(a, 2), rurodAvuvuArg(a, 3),
                                   rurodAvuvuArg(a, 4), rurodAvuvuArg(a, 5), rurodAvuvuArg(a, 6));
            return true;
        });
    // vid, vote number, more.
    targets.registerPageOperation<CVRurodAvuvuViewController>(
        name, QStringLiteral("onIWantYouWithVid:voteNumber:moreArg:"),
        [](CVRurodAvuvuViewController& page, const QVariantList& a) {
            page.onIWantYouWithVid(rurodAvuvuArg(a, 0), rurodAvuvuArg(a, 1), rurodAvuvuArg(a, 2));
            return true;
        });
}

// ------------------------------------------------------------ opening

void CVRurodAvuvuViewController::setAddresses(const QStringList& urls, bool addPlatform)
{
    // Both addresses change together or not at all.
    if (urls.size() < 2)
        return;
    auto address = [addPlatform](const QString& text) {
        QString decoded = rurodAvuvuDecoded(text);
        // Tested after decoding, so "page%3Fplat=2" counts as "page?plat=2" and stays, while
        // "page" becomes "page?plat=1". An empty address stays empty. loadWebView() later appends
        // "&want=..." to the bottom address, which relies on a query having been started; on
        // reload nothing is added, so the address received has to bring its own.
        if (addPlatform && !decoded.isEmpty() && !decoded.contains(QLatin1String("?plat")))
            decoded = QStringLiteral("%1?plat=1").arg(decoded);
        return decoded;
    };
    m_leftHTMLUrl = address(urls[0]);
    m_buttomHTMLUrl = address(urls[1]);
}

// Uses just the addresses and the title; the unnamed arguments are ignored. With fewer than two
// addresses the title is dropped as well, unlike in reloadWithSid(). It has to run before the view
// loads, since it starts no loading itself.
void CVRurodAvuvuViewController::initWithSid(const QString&, const QString&, const QString&, const QString&,
                                             const QStringList& urls, const QString& title, const QString&,
                                             const QString&, const QString&)
{
    if (urls.size() < 2)
        return;
    setAddresses(urls, true);
    setViewTitle(rurodAvuvuDecoded(title));
}

// With fewer than two addresses the open page keeps its panes.
void CVRurodAvuvuViewController::reloadWithSid(const QString&, const QString&, const QString&, const QString&,
                                               const QStringList& urls, const QString& title, const QString&,
                                               const QString&, const QString&)
{
    // Stored before loadWebView() reads them. If the list was too short, the panes load their
    // former addresses again.
    setAddresses(urls, false);
    const QString decodedTitle = rurodAvuvuDecoded(title);
    // This sets the controller's own title; setViewTitle() below sets the label drawn in the
    // page's bar.
    setTitle(decodedTitle);
    loadWebView();
    setViewTitle(decodedTitle);
}

// ------------------------------------------------------------ views

void CVRurodAvuvuViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The order matters: layoutShadows() reads the frames of the panes and the player container,
    // and loadWebView() may put the player into that container at once.
    buildViews();
    layoutShadows();
    m_voiceItroducWebView->disableWebScroll();
    m_voiceControlPanelWebView->disableWebScroll();
    m_replayButton->setHidden(true);
    loadWebView();
    // Told last, when the page is complete; viewWillDisappear() takes the entry back.
    platform::service<RurodAvuvuShell>()->setRurodAvuvuVC(this);
}

// Later subviews lie above earlier ones, so the background goes in first and the replay button,
// which must stay above the player container, last.
void CVRurodAvuvuViewController::buildViews()
{
    View* root = view();
    root->setFrame(Rect(0, 20, 1024, 748));
    root->addSubview(new RurodAvuvuPatternView(
        root->bounds(), ImageNamed::ImageWithResourceName(QStringLiteral("CVRurodAvuvuViewController_bg.png"))));

    auto* head = new ImageView(Rect(0, 0, 1024, kHeadHeight));
    head->setImage(Image::named(QStringLiteral("TopBar-Bg.png")).stretchable(1, 28));
    // The bar is an image view that holds the back button, so it has to let touches in.
    head->setUserInteractionEnabled(true);
    root->addSubview(head);
    auto* back = new Button(Rect(30, 16, 33, 26), ButtonType::Custom);
    back->setBackgroundImage(Image::named(QStringLiteral("Back.png")));
    back->addTarget(this, [this](Control*, const Event*) { onBack(); }, ControlEventTouchUpInside);
    head->addSubview(back);
    // Centred on x 512 (100 + 824 / 2), the middle of the 1024-point page.
    m_titleLabel = new Label(Rect(100, 3, 824, 50));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setBackgroundColor(Qt::transparent);
    m_titleLabel->setFont(fonts::systemFont(20));
    m_titleLabel->setTextColor(QColor(56, 56, 56));
    // The title given at opening, kept in m_title because there was no label yet.
    m_titleLabel->setText(m_title);
    head->addSubview(m_titleLabel);

    m_voiceItroducWebView = new CVWebView(kRurodAvuvuLeftPaneFrame);
    m_voiceControlPanelWebView = new CVWebView(kRurodAvuvuBottomPaneFrame);
    for (CVWebView* pane : {m_voiceItroducWebView.data(), m_voiceControlPanelWebView.data()}) {
        pane->setBackgroundColor(QColor(30, 30, 32));
        pane->setDelegate(this, this);
        root->addSubview(pane);
    }
    m_playerContainerView = new View(kRurodAvuvuPlayerFrame);
    m_playerContainerView->setBackgroundColor(Qt::black);
    root->addSubview(m_playerContainerView);

    m_replayButton = new Button(Rect(), ButtonType::Custom);
    m_replayButton->setImage(ImageNamed::ImageWithResourceName(QStringLiteral("CVRurodAvuvuViewController_btn_replay_a.png")));
    // Size first, then centre: the button starts with an empty frame and takes its size from the
    // picture. As a child of the root view it is centred in page coordinates, at (702, 241.5).
    m_replayButton->sizeToFit();
    m_replayButton->setCenter(kRurodAvuvuPlayerFrame.center());
    m_replayButton->addTarget(this, [this](Control*, const Event*) { onReplay(); }, ControlEventTouchUpInside);
    root->addSubview(m_replayButton);
}

// A shadow left of the introduction and one under the player.
void CVRurodAvuvuViewController::layoutShadows()
{
    const Image vertical = ImageNamed::ImageWithResourceName(QStringLiteral("CVRurodAvuvuViewController_shadow_vertical.png"));
    const Rect left = m_voiceItroducWebView->frame();
    // Placed by the picture's own width so that its right edge touches the pane at x 30; only the
    // height is stretched to the pane's.
    auto* side = new ImageView(
        Rect(left.x() - vertical.size().width, left.y(), vertical.size().width, left.height()));
    side->setImage(vertical.stretchable(25, 5));
    view()->addSubview(side);
    const Image horizontal = ImageNamed::ImageWithResourceName(QStringLiteral("CVRurodAvuvuViewController_shadow_horizontal.png"));
    const Rect player = m_playerContainerView->frame();
    // Starts at the player's lower edge, y 417, in the gap above the bottom pane.
    auto* under = new ImageView(Rect(player.x(), player.maxY(), player.width(), horizontal.size().height));
    under->setImage(horizontal.stretchable(4, 5));
    view()->addSubview(under);
}

// A null title is ignored, while an empty non-null one clears the label. Before the views exist
// the text is just stored for buildViews().
void CVRurodAvuvuViewController::setViewTitle(const QString& title)
{
    if (title.isNull())
        return;
    m_title = title;
    if (!m_titleLabel)
        return;
    // sizeToFit() changes the label's width, so the centre is saved and put back; otherwise the
    // title would move off the middle with its length.
    const Point centre = m_titleLabel->center();
    m_titleLabel->setText(title);
    m_titleLabel->sizeToFit();
    m_titleLabel->setCenter(centre);
}

bool CVRurodAvuvuViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

// Action links of the panes go to the application, from the service's pages only.
bool CVRurodAvuvuViewController::webViewShouldStart(WebView* webView, const WebRequest& request, WebNavigationType)
{
    // Negated because a link taken as an action must not also be opened by the pane.
    return !WebPageLinks::takeActionLink(webView, request);
}

// ------------------------------------------------------------ panes and player

void CVRurodAvuvuViewController::loadControlPanel(const QString& address)
{
    // Recorded even when the pane does not exist, so controlPanelAddress() gives the last request,
    // not proof of a load.
    m_controlPanelAddress = address;
    if (m_voiceControlPanelWebView)
        m_voiceControlPanelWebView->loadURLWithString(address);
}

// Loads both panes, and resumes the backed-up contestant if there is one. A record with vid 12,
// sid 34 and a vote gives the panel "&want=y&vid=12&sid=34". Without a backup the three values are
// sent empty, no song is started and m_singerItem stays as it was.
void CVRurodAvuvuViewController::loadWebView()
{
    if (CVSingerItemPtr saved = CVSingerItem::recoverFromBackup()) {
        m_singerItem = saved;
        loadControlPanel(QStringLiteral("%1&want=%2&vid=%3&sid=%4")
                             .arg(m_buttomHTMLUrl, saved->beenHaveWanted ? QStringLiteral("y") : QStringLiteral("n"))
                             .arg(saved->vid)
                             .arg(saved->sid));
        loadVideoPlayer();
    } else {
        loadControlPanel(QStringLiteral("%1&want=&vid=&sid=").arg(m_buttomHTMLUrl));
    }
    if (m_voiceItroducWebView)
        m_voiceItroducWebView->loadURLWithString(m_leftHTMLUrl);
}

// Another kind of video on the shared screen fails the type test, so leaving this page does not
// close it.
bool CVRurodAvuvuViewController::isRurodAvuvuPlayerShowing()
{
    QMVideoPlayerViewController_iPad* player = rurodAvuvuShownPlayer();
    return player && player->isVideoPlayerType(QMPlayerTypeSingingContest);
}

// Serves resuming, the next song and replay alike. If a contest player is already up, the song is
// swapped inside it; otherwise a new manager is made and the player is opened in the container.
void CVRurodAvuvuViewController::loadVideoPlayer()
{
    // The animation below captures this copy, so it plays the contestant chosen now even if
    // m_singerItem is replaced meanwhile.
    const CVSingerItemPtr item = m_singerItem;
    if (!item)
        return;
    if (isRurodAvuvuPlayerShowing()) {
        // The video slides out, the next song starts, and it slides back in.
        QMVideoPlayerViewController_iPad* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
        // The view can be deleted while the animations run, so each step tests the guard. The
        // lambdas do not capture the page, which may be gone by then.
        QPointer<View> video(player->videoPlayerView());
        // Without a view the height is 0: the video does not move, but the song is still changed
        // on completion.
        const double height = player->view() ? player->view()->bounds().height() : 0;
        View::animate(
            0.3, [video, height] { if (video) video->setOrigin(Point(0, height)); },
            [video, item](bool) {
                // Looked up again, because the player may have been closed during the 0.3 seconds.
                // The completion flag is ignored, so a cut-short slide still changes the song.
                if (QMVideoPlayerViewController_iPad* shown = rurodAvuvuShownPlayer())
                    shown->playRurodAvuvuVideo(item);
                View::animate(0.5, 0.1, 0, [video] { if (video) video->setOrigin(Point(0, 0)); });
            });
        return;
    }
    // Before buildViews() has run there is nowhere to put an inline player, so nothing starts.
    if (!m_playerContainerView)
        return;
    QMVideoPlayerViewController_iPad* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    player->setSupportAirPlay(false);
    player->supportReplayMode = true;
    auto manager = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(
        VideoAlbum::videoAlbumWithAid(item->sid, item->vid, item->cid), kRurodAvuvuPlayerType,
        QVariantMap{{QString::fromLatin1(kUserInfoKeyPlayerSourceID), QString::fromLatin1(kRurodAvuvuSourceID)}});
    // Attached before the manager is handed over, so the player has the contestant from the start.
    manager->singerItem = item;
    QMVideoPlayerViewController_iPadEntry::showInlineVideoPlayerViewControllerWithPlayerManager(m_playerContainerView,
                                                                                              manager);
}

// ------------------------------------------------------------ commands

void CVRurodAvuvuViewController::onNextSongWithSid(const QString& sid, const QString& cid, const QString& cateCode,
                                                   const QString& vid, const QString& videoTitle,
                                                   const QString& mainRole, const QString&)
{
    // Stands ahead of the logging and the new record, so a vid such as "0" leaves the current
    // contestant playing.
    if (vid.isEmpty() || ActionUrlParsUtility::intValue(vid) < 1) {
        auto* alert = new M9AlertView(QStringLiteral("服务器异常"), QStringLiteral("加载数据失败"));
        alert->addButtonWithTitle(QStringLiteral("确定"));
        alert->show();
        return;
    }
    // Logged before m_singerItem is replaced, because the entry names the song being left. With no
    // contestant yet, the command counts as the first start.
    if (m_singerItem)
        LogCenterSingingContestExtend::loggingSingingContestShakeToPlayNextWithVid(m_singerItem->vid,
                                                                                  m_singerItem->singerName);
    else
        LogCenterSingingContestExtend::loggingSingingContestClickStartUseButton();
    // vid comes first and sid fourth here, the reverse of this method's own parameters. All are
    // strings, so the compiler would not notice a swap.
    m_singerItem = CVSingerItem::initWithVid(vid, cid, cateCode, sid, videoTitle, mainRole);
    // The panel is told the contestant's numbers as integers, never the texts as received.
    loadControlPanel(QStringLiteral("%1&want=n&vid=%2&sid=%3").arg(m_buttomHTMLUrl).arg(m_singerItem->vid).arg(m_singerItem->sid));
    // Needs the new record in place, since loadVideoPlayer() reads m_singerItem.
    onNextSong();
}

void CVRurodAvuvuViewController::onIWantYouWithVid(const QString& vid, const QString& voteNumber, const QString&)
{
    // A vote that arrives after the contestant has changed is dropped: with vid 12 current, a link
    // for 13 does nothing.
    if (!m_singerItem || ActionUrlParsUtility::intValue(vid) != m_singerItem->vid)
        return;
    // loadWebView() reads this flag from a recovered record to send want=y.
    m_singerItem->beenHaveWanted = true;
    // The count is the one sent with the link; it is not added up here.
    m_singerItem->wantNum = ActionUrlParsUtility::intValue(voteNumber);
    onIWantYou();
    // The introduction lists every contestant's votes as the service counts
    // them: read again, it shows this vote too.
    if (m_voiceItroducWebView)
        m_voiceItroducWebView->loadURLWithString(m_leftHTMLUrl);
}

void CVRurodAvuvuViewController::onIWantYou()
{
    // Tested again because this method is public and can be called without onIWantYouWithVid().
    if (!m_singerItem)
        return;
    LogCenterSingingContestExtend::loggingSingingContestClickIWantUButtonWithVid(m_singerItem->vid,
                                                                                m_singerItem->singerName);
    // The vote is logged even when no player is on screen; just the mask needs one.
    if (QMVideoPlayerViewController_iPad* player = rurodAvuvuShownPlayer())
        player->showRurodAvuvuMask(false);
}

// ------------------------------------------------------------ leaving

void CVRurodAvuvuViewController::onBack()
{
    // Leaves the way the page was opened: popped from a navigation stack, otherwise dismissed by
    // its presenter. With neither, nothing happens. Backup and closing the player are left to
    // viewWillDisappear().
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    if (ViewController* presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

void CVRurodAvuvuViewController::viewWillDisappear(bool animated)
{
    // A controller presented over the page also makes it disappear, but the page will come back,
    // so record, player and shell entry are left alone in that case.
    if (!presentedViewController()) {
        if (m_singerItem)
            m_singerItem->backup();
        if (isRurodAvuvuPlayerShowing())
            QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController()->destoryVideoPlayerWithCompletion(
                nullptr);
        // Cleared so that the shell does not keep a pointer to a page that may soon be deleted.
        platform::service<RurodAvuvuShell>()->setRurodAvuvuVC(nullptr);
    }
    ViewController::viewWillDisappear(animated);
}
