/*
 * Runs the launch page from the controller's call to its end. showLoadingView() is the entry:
 * offline it goes straight to the content, online dealWithOnlineState() raises the page through
 * loading(true) and starts the timer. updateTimer() advances the bar or finishes, and
 * recoverHomePageAfterLoading() takes the page down through loading(false) before the host and the
 * observers are told. The views are held by QPointer, so one deleted elsewhere reads as null.
 * m_needsLoadingProgress, set while the page is built, decides how the timer works.
 */
#include "Class/Network/DataService/LaunchLoadingPage.h"

#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Network/DataService/LoadingView.h"
#include "Class/Network/Logging.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {
const Rect kLaunchLoadingPageFrame(0, 20, 1024, 748);
// Tracking kinds of the advert manager.
constexpr int kLaunchLoadingTrackShown = 1;
constexpr int kLaunchLoadingTrackFinished = 4;
} // namespace

LaunchLoadingPage::LaunchLoadingPage(LaunchLoadingHost& host) : m_host(host)
{
    LoadingImageController::sharedController().setHomeVC(this, m_guard.ref());
}

LaunchLoadingPage::~LaunchLoadingPage()
{
    // The timer's callback holds a bare this, so it has to stop before the members go.
    m_timer.invalidate();
    if (m_loadingPage)
        m_loadingPage->deleteLater();
    if (m_bgView)
        m_bgView->deleteLater();
}

void LaunchLoadingPage::showLoadingView()
{
    LoadingImageController& controller = LoadingImageController::sharedController();
    if (m_host.isOffline()) {
        // The picture is dropped, as no page will take it. m_appLaunched stays false on this path,
        // so a later call that finds the network still raises the page.
        controller.setLoadingImage(QImage());
        m_host.requestContent();
        m_haveEnteredHomePage = true;
        return;
    }
    dealWithOnlineState();
}

void LaunchLoadingPage::dealWithOnlineState()
{
    if (!m_appLaunched) {
        m_appLaunched = true;
        // Must come before the timer is chosen, because building the page sets
        // m_needsLoadingProgress. Without a covered view the flag stays false, and the single shot
        // below still ends the launch.
        loading(true);
        const LoadingImageController& controller = LoadingImageController::sharedController();
        if (controller.videoFilePath().isEmpty()) {
            const double interval = controller.timeInterval();
            if (m_needsLoadingProgress) {
                // With an interval of 0.8 s the bar moves every 0.008 s; the direct call below
                // makes the first step without waiting for a tick.
                m_timer.start(interval / 100, [this] { updateTimer(); }, true);
                updateTimer();
            } else {
                m_timer.start(interval, [this] { updateTimer(); }, false);
            }
        }
    }
    m_host.requestContent();
}

void LaunchLoadingPage::loading(bool on)
{
    // A call that changes nothing is ignored, so the bars are switched and the advert is tracked
    // only on a real change of state.
    if (on == m_loading)
        return;
    m_loading = on;
    const LoadingImageController& controller = LoadingImageController::sharedController();
    const bool advert = controller.isShowAdvert() && controller.adItem();
    if (on) {
        m_host.hideTabBarAndNavBar(true);
        addLoadingPageBgView();
        addLoadingPageView();
        if (advert)
            platform::service<ASAdvertManager>()->postAdvertTrack(controller.adItem(), kLaunchLoadingTrackShown);
        return;
    }
    clearLoadingPageView();
    m_host.hideTabBarAndNavBar(false);
    clearLoadingPageBgView();
    if (View* covered = m_host.coveredView())
        covered->setHidden(false);
    if (advert)
        platform::service<ASAdvertManager>()->postAdvertTrack(controller.adItem(), kLaunchLoadingTrackFinished);
}

void LaunchLoadingPage::addLoadingPageBgView()
{
    m_host.removeDefaultImageView();
    View* covered = m_host.coveredView();
    if (!m_loading || m_bgView || !covered)
        return;
    m_bgView = new ImageView(kLaunchLoadingPageFrame);
    m_bgView->setImage(Image::named(QStringLiteral("Default-Landscape.png")));
    m_bgView->setUserInteractionEnabled(true);
    covered->addSubview(m_bgView);
}

void LaunchLoadingPage::addLoadingPageView()
{
    View* covered = m_host.coveredView();
    if (!m_loading || !covered)
        return;
    LoadingImageController& controller = LoadingImageController::sharedController();
    if (!m_pictureView) {
        m_pictureView = new ImageView(Rect(0, 0, 1024, 748));
        const QImage picture = controller.loadingImage();
        if (!picture.isNull()) {
            m_pictureView->setImage(Image(picture));
            m_needsLoadingProgress = false;
            // The page now holds the picture, and the controller gives it up. An empty picture
            // there lets getLocalLoadingResource() consider the alternate one again.
            controller.setLoadingImage(QImage());
        } else {
            m_pictureView->setImage(Image::named(QStringLiteral("Default-Landscape.png")));
            m_pictureView->setUserInteractionEnabled(true);
            m_needsLoadingProgress = true;
        }
    }
    if (!m_loadingPage)
        m_loadingPage = new LoadingView(kLaunchLoadingPageFrame);
    else
        m_loadingPage->setFrame(kLaunchLoadingPageFrame);
    m_loadingPage->insertSubview(m_pictureView, 0);
    m_loadingPage->locateProgressView();
    // The page goes in below the launch image, which then fades over 0.5 s to reveal it. The faded
    // cover stays in place at alpha 0 until clearLoadingPageBgView().
    if (m_bgView && m_bgView->superview() == covered)
        covered->insertSubviewBelow(m_loadingPage, m_bgView);
    else
        covered->addSubview(m_loadingPage);
    if (m_bgView) {
        m_bgView->setAlpha(1);
        QPointer<ImageView> cover = m_bgView;
        View::animate(0.5, [cover] {
            if (cover)
                cover->setAlpha(0);
        });
    }
}

void LaunchLoadingPage::clearLoadingPageView()
{
    // The members are emptied at once and the fade works on its own pointers, so a page built
    // meanwhile is not touched by the deletion.
    QPointer<LoadingView> page = m_loadingPage;
    QPointer<ImageView> picture = m_pictureView;
    m_loadingPage = nullptr;
    m_pictureView = nullptr;
    if (!page)
        return;
    View::animate(0.3, [page] {
        if (page)
            page->setAlpha(0);
    }, [page, picture](bool) {
        if (picture)
            picture->removeAndDelete();
        if (page)
            page->removeAndDelete();
    });
}

void LaunchLoadingPage::clearLoadingPageBgView()
{
    if (!m_bgView)
        return;
    m_bgView->removeAndDelete();
    m_bgView = nullptr;
}

void LaunchLoadingPage::updateTimer()
{
    if (m_needsLoadingProgress) {
        if (!m_loadingPage)
            return;
        // The value from before the step is the one tested: a bar that reaches 1.0 on this tick
        // stays visible until the next tick ends the page.
        const float progress = m_loadingPage->getProgress();
        m_loadingPage->setProgress(progress + 0.01f);
        if (progress < 1.0f)
            return;
    }
    recoverHomePageAfterLoading();
    // Set after the host and the observers were told, so haveEnteredHomePage() still answers false
    // inside loadingDidFinish(), while loadingViewFinished() already answers true.
    m_haveEnteredHomePage = true;
}

void LaunchLoadingPage::recoverHomePageAfterLoading()
{
    // Stopped first, as the repeating timer would otherwise call updateTimer() again once the page
    // is gone.
    m_timer.invalidate();
    Application::shared().setStatusBarHidden(false);
    m_host.setShouldAutorotate(true);
    loading(false);
    m_loadingViewFinished = true;
    // Told so that whoever drives the program from outside knows the pages
    // under the launch picture take taps from now on.
    qCDebug(lcNetwork) << "launch picture ended";
    m_host.loadingDidFinish();
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kLILoadingViewDidFinishedNotification), this);
}
