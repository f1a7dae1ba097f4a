#pragma once
// View controllers: a controller makes its view on first use (loadView, then
// viewDidLoad), is told when the view appears and disappears, may drop the
// view on a memory warning while it is off screen, and presents other
// controllers modally (full screen, page sheet or form sheet).
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

// Posted after a controller's viewDidAppear and viewDidDisappear, with the
// controller as the object: for whoever follows a page without being it.
inline constexpr const char* ViewControllerDidAppearNotification = "ViewControllerDidAppearNotification";
inline constexpr const char* ViewControllerDidDisappearNotification = "ViewControllerDidDisappearNotification";

class View;
class NavigationController;
class NavigationItem;
class ViewController;

// A controller's record of what its view shows, which goes with that view
// (ViewBound.h holds the kind pages use): the controller makes each of its
// records forget, back to its first value, when it lets its view go.
class ViewRecord {
public:
    ViewRecord(const ViewRecord&) = delete;
    ViewRecord& operator=(const ViewRecord&) = delete;

protected:
    explicit ViewRecord(ViewController* owner);
    virtual ~ViewRecord();
    virtual void forget() = 0;

private:
    friend class ViewController;
    QPointer<ViewController> m_owner;
};

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

class ViewController : public Responder {
    Q_OBJECT
public:
    ViewController();
    ~ViewController() override;

    // --- the view ---
    View* view();
    bool isViewLoaded() const;
    // Gives the controller a view (it owns it from then on); null unloads.
    void setView(View* view);
    // Makes the view; the default is a plain view of the application frame.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillUnload() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // The default drops the view while it is not in a window.
    virtual void didReceiveMemoryWarning();
    // Between viewWillAppear and viewWillDisappear.
    bool isVisible() const { return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared; }

    // Appearance transitions; containers forward them to the children they show.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Both steps at once.
    void runAppearance(bool appearing, bool animated, const std::function<void()>& between);

    // --- identity and containers ---
    QString title() const { return m_title; }
    virtual void setTitle(const QString& title);
    NavigationItem* navigationItem();
    NavigationController* navigationController() const;
    ViewController* parentViewController() const { return m_parent.data(); }
    std::vector<ViewController*> childViewControllers() const;
    // A child without an owner (no QObject parent) becomes owned by this controller.
    void addChildViewController(ViewController* child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { Q_UNUSED(parent); }
    virtual void didMoveToParentViewController(ViewController* parent) { Q_UNUSED(parent); }
    bool wantsFullScreenLayout() const { return m_wantsFullScreenLayout; }
    void setWantsFullScreenLayout(bool on) { m_wantsFullScreenLayout = on; }
    Size contentSizeForViewInPopover() const { return m_popoverSize; }
    void setContentSizeForViewInPopover(Size size) { m_popoverSize = size; }
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    InterfaceOrientation interfaceOrientation() const { return InterfaceOrientation::LandscapeRight; }

    // --- modal presentation ---
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }
    // Shows `controller` above this one. The caller keeps ownership; the
    // unique_ptr form hands it over and it is deleted after its dismissal.
    void presentViewController(ViewController* controller, bool animated,
                               std::function<void()> completion = {});
    void presentViewController(std::unique_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    void presentModalViewController(ViewController* controller, bool animated)
    {
        presentViewController(controller, animated);
    }
    // Dismisses what this controller presents, or, when it presents nothing,
    // this controller itself. A controller may override both (a screen that
    // closes itself its own way); the kit's own dismissals (a presented
    // controller asking its presenter, what a dismissed controller presents
    // in turn, presentAgain) never go through an override.
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    virtual void dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }
    // Dismisses what this controller presents and presents it again at once,
    // without animation, so that it shows in the window this controller's
    // view is in now; who owns it stays as it was.
    void presentAgain();
    ViewController* presentedViewController() const { return m_presented.data(); }
    ViewController* modalViewController() const { return m_presented.data(); }
    ViewController* presentingViewController() const { return m_presenting.data(); }
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    // Frame of a presented controller's view in its window for the style.
    static Rect presentationFrame(ModalPresentationStyle style, const Rect& windowBounds, bool fullScreenLayout);
    static constexpr double kTransitionDuration = 0.3;

    Responder* nextResponder() const override;

protected:
    // The children that appear and disappear with this controller; the
    // default is every child whose view is inside this controller's view.
    virtual std::vector<ViewController*> appearanceChildren() const;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void unloadView();
    void dismissPresented(bool animated, std::function<void()> completion);
    void finishDismissal(const std::function<void()>& completion);

    QPointer<View> m_view;
    QString m_title;
    std::unique_ptr<NavigationItem> m_navigationItem;
    QPointer<ViewController> m_parent;
    std::vector<QPointer<ViewController>> m_children;
    bool m_wantsFullScreenLayout = false;
    Size m_popoverSize{320, 1100};
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::CoverVertical;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    std::unique_ptr<ViewController> m_ownedPresented;
    QPointer<View> m_dimmingView;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearAnimated = false;
    platform::ObserverToken m_memoryWarningToken;
    // What the controller records of what its view shows; they go with it.
    std::vector<ViewRecord*> m_viewRecords;

    friend class NavigationController;
    friend class ViewRecord;
};

} // namespace platform::ui
