/*
 * Runs the guide step by step: the current step decides the next one, and showUserGuidanceView
 * either puts its page into the content view or ends the guide. The buttons, a left swipe, the
 * page's scroll callback and the close notification lead into that method or into guidanceEnd.
 * Ending records the guide as shown, releases the push messages and takes the view away; finish
 * then runs the completion and posts the closing notification. The being-shown flag and the two
 * installed hooks are shared by the whole process, not kept per controller.
 */
#include "Class/UserGuidance/UGUserGuidanceViewController.h"

#include "Class/UserGuidance/UGUtil.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "platform/ui/GestureRecognizer.h"

using namespace platform::ui;

namespace {
bool g_beingShown = false;
// Created on first use, so the hook can be installed from start-up code in any order.
std::function<void(bool)>& pushHold()
{
    static std::function<void(bool)> hold;
    return hold;
}
std::function<bool()>& loggedInQuery()
{
    static std::function<bool()> query;
    return query;
}
void holdPushMessages(bool hold)
{
    // The hook is optional: without one, messages are simply not held.
    if (pushHold())
        pushHold()(hold);
}
} // namespace

UGUserGuidanceViewController::UGUserGuidanceViewController() = default;

UGUserGuidanceViewController::~UGUserGuidanceViewController()
{
    m_closeObserver.reset();
    m_completion = nullptr;
    // Cleared here as well, since finish() does not run when the controller is deleted before its
    // closing animation ends.
    g_beingShown = false;
}

bool UGUserGuidanceViewController::userGuidanceViewControllerBeingShown()
{
    return g_beingShown;
}

void UGUserGuidanceViewController::setPushMessageHold(std::function<void(bool)> hold)
{
    pushHold() = std::move(hold);
}

void UGUserGuidanceViewController::setUserLoggedInQuery(std::function<bool()> query)
{
    loggedInQuery() = std::move(query);
}

// Only builds the overlay; the caller has to add it to a view. The shown mark is made at that
// point, so until then another call returns another new overlay.
UGOverlayView* UGUserGuidanceViewController::shouldShowUserGuidanceOverlayView(const QStringList& imageNames)
{
    if (!ConfigurationCenter::sharedCenter().isDeubgUserGuidance()
        && !UGUtil::shouldShowOverlay(UGUtil::overlayKey(imageNames)))
        return nullptr;
    return UGOverlayView::userGuidanceOverlayView(imageNames);
}

void UGUserGuidanceViewController::loadView()
{
    auto* root = new View(Rect(0, 0, 1024, 748));
    root->setBackgroundColor(Qt::black);
    m_contentView = new View(root->bounds());
    m_contentView->setClipsToBounds(true);
    // Added before the buttons, so that guide pages stay beneath them.
    root->addSubview(m_contentView);
    // The button starts at 748 - 70 = 678 and is 50 high, so it ends at 728 and leaves 20 below
    // it.
    m_nextButton = new Button(Rect(20, 748 - 70, 120, 50));
    m_nextButton->setTitle(QStringLiteral("下一页"));
    m_nextButton->addTarget(this, [this](Control*, const Event*) { onNext(); }, ControlEventTouchUpInside);
    root->addSubview(m_nextButton);
    m_openButton = new Button(Rect(160, 748 - 70, 120, 50));
    m_openButton->setTitle(QStringLiteral("开始"));
    m_openButton->addTarget(this, [this](Control*, const Event*) { onOpen(); }, ControlEventTouchUpInside);
    root->addSubview(m_openButton);
    setView(root);
}

void UGUserGuidanceViewController::viewDidLoad()
{
    // Loading the view starts the guide from the beginning, whatever step was reached before.
    m_curUserGuidaceStep = StepNone;
    m_supportUserGuidanceStep = StepLightSpot;
    // One recognizer per direction, each handler keeping its own copy of the direction. Right
    // swipes arrive in swipPage too but have no effect there.
    for (unsigned direction : {unsigned(SwipeDirectionLeft), unsigned(SwipeDirectionRight)}) {
        auto* swipe = new SwipeGestureRecognizer(this, [this, direction](GestureRecognizer* r) {
            if (r->state() == GestureState::Recognized)
                swipPage(direction);
        });
        swipe->setDirection(direction);
        view()->addGestureRecognizer(swipe);
    }
    m_closeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("kNotificationCloseGuidance"), nullptr,
        [this](const platform::Notification&) { closeGuidance(); });
    m_openButton->setHidden(true);
}

void UGUserGuidanceViewController::viewWillUnload()
{
    // While the view is still there (asking for it once it has gone would
    // load a new one): its recognizers go, and nothing else holds them.
    View* v = view();
    for (GestureRecognizer* r : v->gestureRecognizers()) {
        v->removeGestureRecognizer(r);
        delete r;
    }
}

bool UGUserGuidanceViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

void UGUserGuidanceViewController::swipPage(unsigned direction)
{
    if (direction == SwipeDirectionLeft)
        onNext();
}

// Steps are bits, and a step outside the supported mask leads straight to the end. With mask 1,
// step 0 gives 1 (1 & 1 is set), while step 1 gives 2, which the mask lacks, so the result is 16.
// An unknown current step yields 0 and therefore also 16.
int UGUserGuidanceViewController::nextUserGuidanceStepAble() const
{
    int next = 0;
    switch (m_curUserGuidaceStep) {
    case 0: next = 1; break;
    case 1: next = 2; break;
    case 2: next = 4; break;
    case 4: next = 8; break;
    case 8: next = 16; break;
    case 16: next = 16; break;
    default: next = 0; break;
    }
    return (next & m_supportUserGuidanceStep) ? next : int(StepEnd);
}

UGLightSpotScrollView* UGUserGuidanceViewController::showLightSpotUserGuidanceView()
{
    auto* spot = new UGLightSpotScrollView(view()->bounds(), this, m_guard);
    spot->setShowPageControl(false);
    spot->setSpotScrollType(1);
    return spot;
}

void UGUserGuidanceViewController::showUserGuidanceView(int transition)
{
    // Must come first: loading creates the content view and buttons used below, and viewDidLoad
    // resets the step from which the next one is computed.
    view();  // loads the interface
    holdPushMessages(true);
    g_beingShown = true;
    const int next = nextUserGuidanceStepAble();
    if (next == StepLightSpot) {
        UGLightSpotScrollView* spot = showLightSpotUserGuidanceView();
        m_curUserGuidaceStep = StepLightSpot;
        if (transition == 1) {
            const double width = m_contentView->bounds().size.width;
            // With a width of 1024 the new page starts at x = -1024 and moves to 0, while the old
            // one moves to 1024, so both travel right together.
            spot->setOrigin(Point(-width, 0));
            m_contentView->addSubview(spot);
            QPointer<View> old = m_pageView;
            const double oldX = spot->frame().origin.x;
            View::animate(0.5, [old, spot, oldX] {
                if (old)
                    old->setOrigin(Point(-oldX, old->frame().origin.y));
                spot->setOrigin(Point(0, 0));
            }, [this, old, spot, alive = m_guard.ref()](bool) {
                // The controller may have been deleted during the slide; its members must not be
                // touched then.
                if (!alive.alive())
                    return;
                if (old)
                    old->removeAndDelete();
                // Set only now, so currentPageView() still returns the old page while the slide
                // runs.
                m_pageView = spot;
                m_nextButton->setEnabled(true);
            });
        } else {
            m_contentView->addSubview(spot);
            m_pageView = spot;
            m_nextButton->setEnabled(true);
        }
        return;
    }
    if (next == StepEnd) {
        guidanceEnd({});
        return;
    }
    // Reached only for a supported step that has no page here, which mask 1 rules out. The guide
    // then ends instead of stopping at an empty step.
    m_curUserGuidaceStep = next;
    ImageNamed::QMAlertLog(QStringLiteral("加载下一页错误。"));
    guidanceEnd({});
}

void UGUserGuidanceViewController::onNext()
{
    // Stays off until showUserGuidanceView has a page in place and turns it on again, so a
    // repeated tap cannot skip ahead during a slide.
    m_nextButton->setEnabled(false);
    if (m_curUserGuidaceStep == 1 || m_curUserGuidaceStep == 2 || m_curUserGuidaceStep == 4
        || m_curUserGuidaceStep == 8)
        showUserGuidanceView();
}

// Scroll state 2 moves the guide on, which from step 1 means ending it. A null page or another
// state only keeps the enter button hidden.
void UGUserGuidanceViewController::lightSpotScrollViewDelegateScrollToEnd(UGLightSpotScrollView* spot)
{
    if (spot && spot->scrollState() == 2)
        showUserGuidanceView();
    else
        m_openButton->setHidden(true);
}

void UGUserGuidanceViewController::lightSpotUserGuidanceDidFinished()
{
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable) {
        // For a logged-in user the step is advanced once here and once more in
        // showUserGuidanceView, so one step is passed over. With mask 1 both cases end the guide:
        // 1 leads to 16, and 16 stays 16.
        if (loggedInQuery() && loggedInQuery()())
            m_curUserGuidaceStep = nextUserGuidanceStepAble();
        showUserGuidanceView();
    } else {
        guidanceEnd({});
    }
}

void UGUserGuidanceViewController::finish()
{
    // Runs while the being-shown flag is still true. The completion must not delete the
    // controller, which is still used by the post below.
    if (m_completion)
        m_completion();
    g_beingShown = false;
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(UGUserGuidanceViewControllerUserGuidanceDidFinished), this);
}

// An empty completion keeps the one given earlier through setCompletion; a non-empty one replaces
// it.
void UGUserGuidanceViewController::guidanceEnd(std::function<void()> completion)
{
    // Several triggers can ask for the end, but only the first counts. The flag is not reset, so a
    // controller ends once and a completion passed by a later call is dropped.
    if (m_ending)
        return;
    m_ending = true;
    UGUtil::markHaveShowUserGuidance(true);
    holdPushMessages(false);
    if (completion)
        m_completion = std::move(completion);
    const platform::GuardRef alive = m_guard.ref();
    // A presented guide is dismissed by its container. Without one, or once the container has been
    // deleted, the view itself slides out to the left and is removed.
    if (ViewController* container = m_container.data()) {
        setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
        m_container = nullptr;
        container->dismissViewControllerAnimated(true, [this, alive] {
            if (alive.alive())
                finish();
        });
        return;
    }
    View* v = view();
    const double width = v->frame().size.width;
    View::animate(0.5, [v, width] { v->setOrigin(Point(-width, 0)); }, [this, alive, v](bool) {
        if (!alive.alive())
            return;
        v->removeFromSuperview();
        finish();
    });
}

void presentUserGuidanceViewController(ViewController* presenter, ViewController* guide)
{
    auto* controller = qobject_cast<UGUserGuidanceViewController*>(guide);
    if (!presenter || !controller)
        return;
    controller->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    presenter->presentViewController(controller, false);
    // Makes guidanceEnd close the guide by dismissing it rather than by sliding its view away.
    controller->setContainer(presenter);
}
