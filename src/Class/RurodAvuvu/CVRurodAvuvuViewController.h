#pragma once
// The singing contest's page: the contest's introduction in the left pane,
// its control panel (a web page told which contestant is current and
// whether the user voted for them) in the bottom pane, and the current
// contestant's song in the shared player inline. It is opened by action
// addresses only (1.20; 2.2 the next contestant, 2.3 a vote, both issued by
// the control panel as action links). The current contestant is backed up
// when the page goes away and plays again when it is opened next time.
//
// Action links of the panes are obeyed only from the service's own pages.
// Main thread only.
#include "Class/VideoPlayer/Contest/CVSingerItem.h"
#include "Class/RurodAvuvu/CVWebView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QStringList>

class ActionTargets;
class CVRurodAvuvuViewController;

// The application shell's record of the open contest page (so that closing
// all pop-up views can close it). A slot of the services root; the default
// keeps nothing.
class RurodAvuvuShell {
public:
    virtual ~RurodAvuvuShell() = default;
    virtual void setRurodAvuvuVC(CVRurodAvuvuViewController* page) { Q_UNUSED(page); }
};

class CVRurodAvuvuViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
    Q_OBJECT
public:
    // Geometry of the page's view (points).
    static constexpr double kHeadHeight = 56;

    CVRurodAvuvuViewController();
    ~CVRurodAvuvuViewController() override;

    // The page as the action layer's target "CVRurodAvuvuViewController":
    // its opening and reloading operations and the two commands.
    static void registerActionTargets(ActionTargets& targets);

    // With two addresses or more: the first for the left pane, the second for
    // the bottom pane, each freed of percent escapes and given "?plat=1"
    // unless it holds "?plat"; fewer addresses set nothing.
    void initWithSid(const QString& sid, const QString& cid, const QString& cateCode, const QString& vid,
                     const QStringList& urls, const QString& title, const QString& videoTitle,
                     const QString& mainRole, const QString& moreArg);
    // The open page with new addresses (without the "?plat=1" rule) and title.
    void reloadWithSid(const QString& sid, const QString& cid, const QString& cateCode, const QString& vid,
                       const QStringList& urls, const QString& title, const QString& videoTitle,
                       const QString& mainRole, const QString& moreArg);
    // The control panel's next contestant (2.2): their song plays and the
    // panel is told them; a missing or bad vid alerts and changes nothing.
    void onNextSongWithSid(const QString& sid, const QString& cid, const QString& cateCode, const QString& vid,
                           const QString& videoTitle, const QString& mainRole, const QString& moreArg);
    // The control panel's vote (2.3) for the current contestant; the
    // introduction is loaded again, so that its list shows the vote.
    void onIWantYouWithVid(const QString& vid, const QString& voteNumber, const QString& moreArg);

    void loadWebView();
    void loadVideoPlayer();
    void onNextSong() { loadVideoPlayer(); }
    void onIWantYou();
    void onReplay() { loadVideoPlayer(); }
    void onBack();
    void setViewTitle(const QString& title);
    // The shared player is shown in the contest mode.
    static bool isRurodAvuvuPlayerShowing();

    QString leftHTMLUrl() const { return m_leftHTMLUrl; }
    QString buttomHTMLUrl() const { return m_buttomHTMLUrl; }
    CVSingerItemPtr singerItem() const { return m_singerItem; }
    CVWebView* voiceItroducWebView() const { return m_voiceItroducWebView.data(); }
    CVWebView* voiceControlPanelWebView() const { return m_voiceControlPanelWebView.data(); }
    platform::ui::View* playerContainerView() const { return m_playerContainerView.data(); }
    platform::ui::Label* titleLabel() const { return m_titleLabel.data(); }
    platform::ui::Button* replayButton() const { return m_replayButton.data(); }
    // The address the bottom pane was last asked to load.
    QString controlPanelAddress() const { return m_controlPanelAddress; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;
    bool webViewShouldStart(platform::ui::WebView* webView, const platform::ui::WebRequest& request,
                            platform::ui::WebNavigationType type) override;

private:
    void buildViews();
    void layoutShadows();
    void setAddresses(const QStringList& urls, bool addPlatform);
    void loadControlPanel(const QString& address);

    QString m_leftHTMLUrl;
    QString m_buttomHTMLUrl;
    QString m_title;
    QString m_controlPanelAddress;
    CVSingerItemPtr m_singerItem;
    QPointer<CVWebView> m_voiceItroducWebView;
    QPointer<CVWebView> m_voiceControlPanelWebView;
    QPointer<platform::ui::View> m_playerContainerView;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Button> m_replayButton;
};
