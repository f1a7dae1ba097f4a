#pragma once
// The home page's launch loading page: once per process and online, it
// covers the root tab bar controller's view with the launch image, then with
// the loading page (the controller's picture, or the launch image with a
// red progress bar), and ends it after the controller's display time (with
// the bar: when the bar, growing by 0.01 per tick of a hundredth of that
// time, has reached its end). A launch advert is tracked as shown when the
// page appears and as finished when it ends. Offline no page is shown.
// Main thread only.
#include "Class/Network/DataService/LoadingImageController.h"
#include "Class/Network/DataService/LoadingView.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/ImageView.h"

#include <QPointer>


// What the loading page needs of the application shell and the home page.
class LaunchLoadingHost {
public:
    virtual ~LaunchLoadingHost() = default;
    // The view the page covers (the root tab bar controller's); null: none yet.
    virtual platform::ui::View* coveredView() = 0;
    // The launch found no network.
    virtual bool isOffline() const = 0;
    // The application delegate's own launch image goes.
    virtual void removeDefaultImageView() {}
    virtual void hideTabBarAndNavBar(bool hide) { Q_UNUSED(hide); }
    virtual void setShouldAutorotate(bool on) { Q_UNUSED(on); }
    // The home page asks for its content.
    virtual void requestContent() {}
    // The page has ended (the home page's reminder and guidance follow).
    virtual void loadingDidFinish() {}
};

class LaunchLoadingPage : public LoadingImageHome {
public:
    // The host is not owned and must outlive the page.
    explicit LaunchLoadingPage(LaunchLoadingHost& host);
    ~LaunchLoadingPage() override;

    void showLoadingView() override;
    platform::ui::View* loadingVideoHostView() override { return m_host.coveredView(); }
    void dealWithOnlineState();
    void loading(bool on);
    void updateTimer();
    void recoverHomePageAfterLoading();

    bool isLoading() const { return m_loading; }
    bool loadingViewFinished() const { return m_loadingViewFinished; }
    bool haveEnteredHomePage() const { return m_haveEnteredHomePage; }
    bool needsLoadingProgress() const { return m_needsLoadingProgress; }
    LoadingView* loadingPage() const { return m_loadingPage; }
    platform::ui::ImageView* launchImageCover() const { return m_bgView; }

private:
    void addLoadingPageBgView();
    void addLoadingPageView();
    void clearLoadingPageView();
    void clearLoadingPageBgView();

    LaunchLoadingHost& m_host;
    platform::Guard m_guard;
    bool m_appLaunched = false;
    bool m_loading = false;
    bool m_needsLoadingProgress = false;
    bool m_loadingViewFinished = false;
    bool m_haveEnteredHomePage = false;
    QPointer<LoadingView> m_loadingPage;
    QPointer<platform::ui::ImageView> m_pictureView;
    QPointer<platform::ui::ImageView> m_bgView;
    platform::RepeatingTimer m_timer;
};
