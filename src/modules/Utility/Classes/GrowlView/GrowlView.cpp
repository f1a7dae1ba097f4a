/*
 * Runs toasts through one process-wide queue whose front is the toast on screen. Pushing onto an
 * empty queue shows the toast and schedules its hiding; hiding leads to complete, whose callback
 * takes the toast off the queue, frees it and shows the next. A toast bound to a page leaves early
 * by the same route when that page goes. Without the message stack, a push first clears the queue.
 * All of this shares unguarded state and belongs on the main thread.
 */
#include "modules/Utility/Classes/GrowlView/GrowlView.h"

#include "modules/Utility/Logging.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// The queue of waiting and shown toasts (main thread only). A toast that has
// left its host belongs to the queue until it leaves the queue.
std::vector<QPointer<GrowlView>>& queue()
{
    // Entries are weak, so a toast deleted along with its host turns null here instead of
    // dangling.
    static std::vector<QPointer<GrowlView>> q;
    return q;
}
bool g_useMessageStack = false;

bool inQueue(const GrowlView* toast)
{
    const auto& q = queue();
    return std::any_of(q.begin(), q.end(), [toast](const QPointer<GrowlView>& p) { return p.data() == toast; });
}

View* defaultHost()
{
    // The application delegate's window is the key window of this client.
    return Window::keyWindow();
}
} // namespace

GrowlView::GrowlView(View* host)
    : CustomProgressHUD(host)
{
    setMinShowTime(0.4);
    setMinSize(Size(200, 0));
}

GrowlView* GrowlView::growlViewWithView(View* host)
{
    if (!host)
        host = defaultHost();
    auto* toast = new GrowlView(host);
    toast->setModal(false);
    toast->setDuration(1.2);
    toast->setAnimated(true);
    toast->setOffset(Point(0, 0));
    toast->setCustomView(nullptr);
    toast->setRemoveFromSuperViewOnHide(true);
    if (host)
        host->addSubview(toast);
    return toast;
}

ViewController* GrowlView::pageOfView(View* view)
{
    // A controller found on the way but not visible is passed over, and the climb goes on.
    for (View* v = view; v; v = v->superview())
        if (ViewController* owner = v->viewController(); owner && owner->isVisible())
            return owner;
    return nullptr;
}

namespace {
// The page itself when on screen, else the nearest one around it that is:
// up its containers, then up the views around its own (a controller whose
// view was placed in another's without being its child).
ViewController* pageOnScreen(ViewController* page)
{
    for (ViewController* p = page; p; p = p->parentViewController())
        if (p->isVisible())
            return p;
    // The search starts above the page's own view, because the page itself was already rejected by
    // the loop.
    if (page && page->isViewLoaded())
        return GrowlView::pageOfView(page->view()->superview());
    return nullptr;
}
} // namespace

void GrowlView::stopWatchingPage()
{
    m_pageGone.reset();
    if (m_pageFreed)
        disconnect(m_pageFreed);
}

void GrowlView::setPage(ViewController* page)
{
    // Old watches go first, so a toast given a second page no longer leaves with the first.
    stopWatchingPage();
    m_page = pageOnScreen(page);
    if (!m_page)
        return;
    // The observer is not tied to the toast's life, hence the weak pointer. The connection below
    // needs none: Qt drops it when its context object, the toast, is destroyed.
    QPointer<GrowlView> self(this);
    m_pageGone = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ViewControllerDidDisappearNotification), m_page.data(),
        [self](const platform::Notification&) {
            if (self)
                self->leaveWithPage();
        });
    m_pageFreed = connect(m_page.data(), &QObject::destroyed, this, [this] { leaveWithPage(); });
}

void GrowlView::leaveWithPage()
{
    stopWatchingPage();
    auto& q = queue();
    const auto at = std::find_if(q.begin(), q.end(), [this](const QPointer<GrowlView>& p) { return p.data() == this; });
    // Not pushed yet, or already out of the queue: there is nothing to take back.
    if (at == q.end())
        return;
    qCDebug(lcUtility).noquote() << "toast gone with its page:" << message();
    // Cancelling drops the pending timed hide, or the delayed complete of a hide already under
    // way, so that complete runs once, from the hide below.
    if (at == q.begin()) {
        // Shown: hidden at once; its completion shows the next one.
        platform::Scheduler::shared().cancelOwner(this);
        hide(false);
        return;
    }
    // Erasing comes first, since releaseIfDone leaves a queued toast alone.
    q.erase(at);
    releaseIfDone(this);
}

void GrowlView::setCustomView(View* view)
{
    // Null becomes an empty view, so the box shows only its texts.
    ProgressHUD::setCustomView(view ? view : new View(Rect()));
    setMode(ProgressHUDMode::CustomView);
}

View* GrowlView::hitTest(Point point, const Event* event)
{
    // Null lets the touch go on to whatever lies beneath the toast.
    if (!m_modal)
        return nullptr;
    return CustomProgressHUD::hitTest(point, event);
}

void GrowlView::hide(bool animated)
{
    CustomProgressHUD::hide(animated);
    // complete follows even when the base hide returned early for an already transparent toast;
    // otherwise the queue would stop at it. The task is owned by the toast, so cancelOwner can
    // drop it.
    if (animated) {
        QPointer<GrowlView> self(this);
        platform::Scheduler::shared().schedule(0.2, [self] { if (self) self->complete(); }, this);
    } else {
        complete();
    }
}

void GrowlView::complete()
{
    if (auto callback = m_completion)
        callback();
}

void GrowlView::removedOnHide()
{
    // A queued toast is left for its completion, which frees it after taking it off the queue.
    if (!inQueue(this))
        deleteLater();
}

void GrowlView::releaseIfDone(GrowlView* toast)
{
    if (!toast || inQueue(toast))
        return;
    // Never shown, or shown and gone from its host: nothing keeps it any more.
    if (toast->superview())
        toast->removeFromSuperview();
    // Deferred, because this is often reached from inside the toast's own hide.
    toast->deleteLater();
}

void GrowlView::pushGrowlView(GrowlView* toast)
{
    if (!toast)
        return;
    // A message already shown or waiting is not shown again: several parts
    // of a page may tell the same failure at once.
    const auto& q = queue();
    // Checked before the queue is cleared, so repeating the shown words keeps that toast and does
    // not restart its time. The toast itself is exempt from the comparison.
    if (std::any_of(q.begin(), q.end(), [toast](const QPointer<GrowlView>& p) {
            return p && p != toast && p->message() == toast->message() && p->details() == toast->details();
        })) {
        releaseIfDone(toast);
        return;
    }
    if (!g_useMessageStack)
        clearMessages();
    queue().push_back(toast);
    // With others ahead, the toast just waits: the completion of the one shown brings it up.
    if (queue().size() == 1)
        popGrowlView();
}

// Shows the front toast but leaves it in the queue; only its completion removes it.
void GrowlView::popGrowlView()
{
    auto& q = queue();
    // Toasts deleted with their host leave the queue here.
    q.erase(std::remove_if(q.begin(), q.end(), [](const QPointer<GrowlView>& p) { return p.isNull(); }), q.end());
    if (q.empty())
        return;
    GrowlView* first = q.front();
    QPointer<GrowlView> guard(first);
    first->setCompletion([guard] {
        auto& q = queue();
        // Only the toast still at the front may remove the entry, so a late completion cannot take
        // out another toast.
        if (guard && !q.empty() && q.front() == guard) {
            q.erase(q.begin());
            releaseIfDone(guard);
        }
        popGrowlView();
    });
    first->show(first->animated());
    // The witness that a toast showed, for those who cannot see it apart
    // from what moves under it (a playing video).
    qCDebug(lcUtility).noquote() << "toast shown:" << first->message();
    // With a duration of 0 or less no timer is set, and the toast stays until something hides it.
    // With 1.2 s and an animated hide, the next toast comes after about 1.4 s.
    if (first->duration() > 0) {
        platform::Scheduler::shared().schedule(
            first->duration(), [guard] { if (guard) guard->hide(guard->animatedWhenHide()); }, first);
    }
}

void GrowlView::clearMessages()
{
    // The queue is emptied before any toast is hidden, so inQueue is already false for them and
    // they can be freed. A moved-from vector has no guaranteed content, hence the explicit clear.
    auto taken = std::move(queue());
    queue().clear();
    for (const auto& toast : taken) {
        if (!toast)
            continue;
        // Emptied before the hide, which calls complete at once and would otherwise run the queue
        // on.
        toast->setCompletion({});
        platform::Scheduler::shared().cancelOwner(toast.data());
        toast->hide(false);
    }
    for (const auto& toast : taken)
        releaseIfDone(toast);
}

std::vector<GrowlView*> GrowlView::growlViews()
{
    std::vector<GrowlView*> out;
    for (const auto& p : queue())
        if (p)
            out.push_back(p);
    return out;
}

bool GrowlView::useMessageStack() { return g_useMessageStack; }
void GrowlView::setUseMessageStack(bool use) { g_useMessageStack = use; }

GrowlView* GrowlView::showGrowlViewSetting(const std::function<void(GrowlView*)>& setting)
{
    GrowlView* toast = growlView();
    // Runs before the push, because the duplicate test reads the texts, and showing reads the
    // duration and animation. A toast dropped as a duplicate is still returned, though already due
    // for deletion.
    if (setting)
        setting(toast);
    pushGrowlView(toast);
    return toast;
}

GrowlView* GrowlView::showPageToast(const QString& message, ViewController* page)
{
    return showGrowlViewSetting([&](GrowlView* toast) {
        toast->setPage(page);
        toast->setOffset(Point(55, -100));
        toast->setMessage(message);
        toast->setDuration(2.0);
    });
}

GrowlView* GrowlView::showMessage(const QString& message, const QString& details, View* customView, Point offset,
                                  double duration, bool animatedShow, bool animatedHide)
{
    return showGrowlViewSetting([&](GrowlView* toast) {
        toast->setMessage(message);
        toast->setDetails(details);
        toast->setCustomView(customView);
        toast->setOffset(offset);
        toast->setDuration(duration);
        toast->setAnimated(animatedShow);
        toast->setAnimatedWhenHide(animatedHide);
    });
}

GrowlView* GrowlView::showMessage(const QString& message, const QString& details, View* customView, Point offset,
                                  double duration, bool animated)
{
    // The single animation flag governs only the showing; the hide is immediate.
    return showMessage(message, details, customView, offset, duration, animated, false);
}

GrowlView* GrowlView::showMessage(const QString& message, const QString& details, View* customView,
                                  bool animatedShow, bool animatedHide)
{
    return showMessage(message, details, customView, Point(0, 0), 1.2, animatedShow, animatedHide);
}

GrowlView* GrowlView::showMessage(const QString& message, const QString& details, View* customView, bool animated)
{
    return showMessage(message, details, customView, Point(0, 0), 1.2, animated, false);
}

GrowlView* GrowlView::showMessage(const QString& message, const QString& details, bool animated)
{
    return showMessage(message, details, nullptr, animated);
}

GrowlView* GrowlView::showMessage(const QString& message, bool animated)
{
    return showMessage(message, QString(), nullptr, animated);
}

GrowlView* GrowlView::showDetails(const QString& details, bool animated)
{
    // The text goes in the details with an empty message, so it does not count as a duplicate of a
    // toast with the same words as its message.
    return showMessage(QString(), details, nullptr, animated);
}
