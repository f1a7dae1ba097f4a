#pragma once
// The personal centre as the application plugs it in: what its pages ask
// of the application delegate (passport, subscription poll, login overlay,
// store pages, cache clearing, current popover), the pages of its rows that
// live in other libraries (the web page of the feedback and app-centre
// rows), and the centre itself for the delegate and the action assistant.
// Installed by installServices() (ClientStartup.cpp). Main thread only.
#include "AppNeighbours.h"
#include "Class/RurodAvuvu/CVRurodAvuvuViewController.h"
#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/Post/UploadPagesShell.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"

#include "platform/ui/PopoverController.h"

#include <QPointer>

// Closes the detail page open inside the personal centre, without animation.
void closeDetailPageInPersonalCenter();

class AppPersonalCenterShell : public PersonalCenterShell {
public:
    QString passport() const override;
    bool bSubscribeUpdate() const override;
    void showLoginView() override;
    platform::ui::View* rootView() override;
    void showAppStoreUpdateVC() override;
    bool showAppStoreConnectWithiTunesUrl(const QString& url) override;
    void clearCache() override;
    void setCurrentPopover(platform::ui::PopoverController* popover) override;
    QList<ProviderItemPtr> providerList() const override;
    void reloadProviderList() override;
    void CannotConnectToQumaVideoAlert() override;
    // Over the personal centre.
    void showBindViewWithProviderItem(const ProviderItemPtr& provider) override;
    void closeThirdPartBindView() override;
    platform::ui::View* personalCenterView() override;
    platform::ui::PopoverController* currentPopover() const { return m_currentPopover.data(); }
    // Dismisses the popover (animated) and forgets it.
    void dismissCurrentPopover();

private:
    QPointer<platform::ui::PopoverController> m_currentPopover;
};

// The account page, the web page for the feedback and app-centre rows, the
// uploads, play-history, favourites and subscriptions pages.
class AppPersonalCenterPages : public PersonalCenterPageMaker {
public:
    platform::ui::ViewController* makePage(int row, const QString& passport) override;
};

// What the upload pages ask of the application delegate; the agreement is
// a web view of the upload service's page.
class AppUploadPagesShell : public UploadPagesShell, public QMPlayerShareBoardDelegate {
public:
    ~AppUploadPagesShell() override;
    void showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback) override;
    void CannotConnectToQumaVideoAlert() override;
    void presentVideoPlayer(const VideoAlbumPtr& album, const QVariantMap& userInfo) override;
    // The detail page's share panel over the host, one at a time.
    void shareAlbum(const VideoAlbumPtr& album, platform::ui::View* host) override;
    platform::ui::View* makeAgreementView(const platform::ui::Rect& frame, const QString& address) override;
    QMPlayerShareBoard* sharePanel() const { return m_sharePanel.get(); }

    // The share panel's outcome.
    void userNotLogin() override {}
    void shareSuccess() override;
    void shareFailed() override;
    void shareManagerViewClosed() override;
    void sendingPostCommentInfo() override {}

private:
    std::unique_ptr<QMPlayerShareBoard> m_sharePanel;
};

// The bind page of an outside provider over the personal centre, with its mask.
class ThirdPartUserBindView;
class AppBindPanel : public BindPanel {
public:
    AppBindPanel();
    ~AppBindPanel() override;
    platform::ui::View* view() override;
    platform::ui::View* maskView() override;
    void loadBindPage(const QVariant& provider) override;

private:
    QPointer<ThirdPartUserBindView> m_page;
};

class AppPersonalCenterService : public PersonalCenterService {
public:
    std::unique_ptr<BindPanel> makeBindPanel() override;
    platform::ui::ViewController* personalCenterViewController() override;
    // The play-position store is dropped on memory pressure; the player's
    // next use reads it again from its file.
    void releasePlayRecordStore() override;
    // Goes back from the singing-contest page the shell records as open.
    void closeRurodAvuvuPage() override;
};

// The singing-contest page the application shell records as open.
class AppRurodAvuvuShell : public RurodAvuvuShell {
public:
    void setRurodAvuvuVC(CVRurodAvuvuViewController* page) override;
    CVRurodAvuvuViewController* rurodAvuvuVC() const { return m_page.data(); }

private:
    QPointer<CVRurodAvuvuViewController> m_page;
};
