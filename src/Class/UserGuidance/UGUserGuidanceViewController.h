#pragma once
// The first-run guide: full-screen guide pages laid over the root tab bar,
// one step at a time, ending with an enter button. Steps are bits (1 the
// light-spot pages, 16 the end); this build has pages for step 1 only.
// While a guide is shown, arriving push messages are held.
#include "Class/UserGuidance/UGLightSpotScrollView.h"
#include "Class/UserGuidance/UGOverlayView.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>

inline constexpr const char* UGUserGuidanceViewControllerUserGuidanceDidFinished =
    "UGUserGuidanceViewControllerUserGuidanceDidFinished";

class UGUserGuidanceViewController : public platform::ui::ViewController, public UGLightSpotScrollViewDelegate {
    Q_OBJECT
public:
    enum Step { StepNone = 0, StepLightSpot = 1, StepEnd = 16 };

    UGUserGuidanceViewController();
    ~UGUserGuidanceViewController() override;

    // The guide is never offered in this build.
    static bool shouldShowUserGuidance() { return false; }
    static bool userGuidanceViewControllerBeingShown();
    // A ready overlay hint when it is due (or the debug switch is on), else null.
    static UGOverlayView* shouldShowUserGuidanceOverlayView(const QStringList& imageNames);

    // Services of neighbours built elsewhere: holding push messages while the
    // guide shows, and whether an account is logged in.
    static void setPushMessageHold(std::function<void(bool hold)> hold);
    static void setUserLoggedInQuery(std::function<bool()> query);

    int supportUserGuidanceStep() const { return m_supportUserGuidanceStep; }
    int curUserGuidaceStep() const { return m_curUserGuidaceStep; }
    void setCompletion(std::function<void()> completion) { m_completion = std::move(completion); }
    platform::ui::ViewController* container() const { return m_container.data(); }
    void setContainer(platform::ui::ViewController* container) { m_container = container; }
    platform::ui::View* contentView() const { return m_contentView; }
    platform::ui::Button* nextButton() const { return m_nextButton; }
    platform::ui::Button* openButton() const { return m_openButton; }
    platform::ui::View* currentPageView() const { return m_pageView.data(); }

    void showUserGuidanceView() { showUserGuidanceView(2); }
    // 1 slides the page in from the left, 2 shows it plainly.
    void showUserGuidanceView(int transition);
    void onNext();
    void onOpen() { guidanceEnd({}); }
    void closeGuidance() { guidanceEnd({}); }
    void guidanceFailed() { guidanceEnd({}); }
    void guidanceEnd(std::function<void()> completion);
    void lightSpotUserGuidanceDidFinished();
    int nextUserGuidanceStepAble() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillUnload() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;
    void lightSpotScrollViewDelegateScrollToEnd(UGLightSpotScrollView* view) override;

private:
    void swipPage(unsigned direction);
    UGLightSpotScrollView* showLightSpotUserGuidanceView();
    void finish();

    int m_supportUserGuidanceStep = StepLightSpot;
    int m_curUserGuidaceStep = StepNone;
    std::function<void()> m_completion;
    QPointer<platform::ui::ViewController> m_container;
    platform::ui::View* m_contentView = nullptr;
    platform::ui::Button* m_nextButton = nullptr;
    platform::ui::Button* m_openButton = nullptr;
    QPointer<platform::ui::View> m_pageView;
    platform::ObserverToken m_closeObserver;
    bool m_ending = false;
    platform::Guard m_guard;
};

// Presents a guide modally without animation (cross-dissolve); the
// presenting controller becomes its container. Other controllers are ignored.
void presentUserGuidanceViewController(platform::ui::ViewController* presenter, platform::ui::ViewController* guide);
