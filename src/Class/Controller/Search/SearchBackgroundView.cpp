/*
 * Opens and closes the search page as an overlay over another page. Opening builds the dim layer
 * and a new input page, starts listening for the close notification and pauses the player; closing
 * saves the keyword and state, takes the overlay out and resumes the player. m_open makes a close
 * run once per opening. An animated close leaves its clean-up to a delayed call on m_guard, which
 * the next opening or the destructor cancels.
 */
#include "Class/Controller/Search/SearchBackgroundView.h"

#include "Class/Controller/Search/SearchInputViewController.h"
#include "Class/Controller/Search/SearchKeywordState.h"
#include "Class/Controller/viewController/LiveTVViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

SearchBackgroundView::SearchBackgroundView() : View(Rect(0, 0, 1024, 690))
{
    setBackgroundColor(Qt::transparent);
}

SearchBackgroundView::~SearchBackgroundView()
{
    m_closeObserver.reset();
    platform::cancelPreviousPerformRequests(m_guard);
    if (SearchInputViewController* input = m_searchInputVC.data()) {
        if (input->isViewLoaded())
            input->view()->removeFromSuperview();
        delete input;
    }
}

SearchInputViewController* SearchBackgroundView::searchInputVC() const
{
    return m_searchInputVC.data();
}

void SearchBackgroundView::loadViewWithDelegate(VideoPlayBaseController* page)
{
    // The dim layer is added first, so the input page's view lies above it.
    if (!m_blackView) {
        auto* dim = new View(Rect(0, 0, 1024, 692));
        // Opaque once faded in: the search covers the page it opened over,
        // whose texts would otherwise show through its panels.
        dim->setBackgroundColor(QColor::fromRgbF(0.89f, 0.89f, 0.90f));
        dim->setAlpha(0);
        addSubview(dim);
        m_blackView = dim;
    }
    if (!m_searchInputVC) {
        m_searchInputVC = new SearchInputViewController();
        m_searchInputVC->setDelegate(page);
        addSubview(m_searchInputVC->view());
    }
}

void SearchBackgroundView::addNotifications()
{
    const platform::GuardRef alive = m_guard.ref();
    m_closeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kNSNotificationCloseSearchView, nullptr, [this, alive](const platform::Notification& note) {
            if (alive)
                notificationCloseSearchView(note);
        });
}

void SearchBackgroundView::myViewWillApear(bool, VideoPlayBaseController* page)
{
    // A close still fading out finishes first.
    platform::cancelPreviousPerformRequests(m_guard);
    // The cancelled call would have released the old input page; without this,
    // loadViewWithDelegate would find it and build no new one for the page.
    clearView();
    loadViewWithDelegate(page);
    m_open = true;
    addNotifications();
    platform::service<SearchOverlayPlayer>()->playerPause(this);
    View::animate(kFadeDuration, [dim = m_blackView] {
        if (dim)
            dim->setAlpha(1);
    });
    // Static, because the notification carries the address and not the value.
    static const int no = 0;
    platform::NotificationCenter::defaultCenter().post(kNSNotificationShowSearchView, &no);
}

void SearchBackgroundView::notificationCloseSearchView(const platform::Notification& note)
{
    // The object points to an int; none, or a 0, closes without the fade.
    const auto* animated = static_cast<const int*>(note.object);
    myViewWillDisapear(animated && *animated != 0);
}

void SearchBackgroundView::myViewWillDisapear(bool animated)
{
    m_closeObserver.reset();
    // A second close stops here, so the keyword is not stored twice and playerPlay is not called
    // again.
    if (!m_open || !m_searchInputVC)
        return;
    m_open = false;
    if (animated)
        View::beginAnimations(QStringLiteral("SearchBackgrounViewShow"));
    if (animated)
        View::setAnimationDuration(kFadeDuration);
    // Between beginAnimations and commitAnimations this becomes the fade; otherwise it takes
    // effect at once.
    if (m_blackView)
        m_blackView->setAlpha(0);
    // The text and state are read before clearView, which lets the input page go.
    TextField* field = m_searchInputVC->searchField();
    if (field)
        field->resignFirstResponder();
    const auto keywordState = platform::service<SearchKeywordState>();
    keywordState->setKeyWord(field ? field->text() : QString());
    keywordState->setSearchState(m_searchInputVC->state());
    if (animated) {
        View::commitAnimations();
        // The overlay stays in place for the 0.3 s of the fade and is taken out when it ends.
        platform::performAfterDelay(m_guard, kFadeDuration, [this] {
            removeFromSuperview();
            clearView();
        });
    } else {
        removeFromSuperview();
        clearView();
    }
    platform::service<SearchOverlayPlayer>()->playerPlay(this);
}

void SearchBackgroundView::clearView()
{
    if (SearchInputViewController* input = m_searchInputVC.data()) {
        // Cleared first, so code reached from the calls below finds no input page.
        m_searchInputVC = nullptr;
        if (input->isViewLoaded())
            input->view()->removeFromSuperview();
        input->clearData();
        input->deleteLater();
    }
    if (m_blackView)
        m_blackView->removeAndDelete();
}

void SearchBackgroundView::touchesEnded(const TouchSet& touches, const Event*)
{
    const Touch* touch = touches.anyObject();
    if (!touch || !m_open)
        return;
    // A touch that ends at y = 99 leaves the overlay open, one at y = 100 closes it.
    if (touch->locationInView(this).y >= kHeaderZoneHeight)
        myViewWillDisapear(false);
}

void SearchBackgroundOpening::openSearchOverlay(VideoPlayBaseController* page)
{
    if (!page)
        return;
    auto* overlay = qobject_cast<SearchBackgroundView*>(page->searchBgView());
    if (!overlay) {
        auto made = std::make_unique<SearchBackgroundView>();
        overlay = made.get();
        page->setSearchBgView(std::move(made));
    }
    overlay->myViewWillApear(true, page);
    page->view()->addSubview(overlay);
}
