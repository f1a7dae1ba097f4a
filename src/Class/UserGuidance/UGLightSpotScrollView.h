#pragma once
// The guide's pages: a paged parallax scroll view holding either four
// picture pages (type 0) or one animated page (type 1), which tells its
// delegate when scrolling has stopped at the last page.
#include "modules/Utility/Classes/ParallaxScrollView/ParallaxScrollView.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>

class CustomPageControl;
class UGLightSpotScrollView;

class UGLightSpotScrollViewDelegate {
public:
    virtual ~UGLightSpotScrollViewDelegate() = default;
    virtual void lightSpotScrollViewDelegateScrollToEnd(UGLightSpotScrollView* view) { Q_UNUSED(view); }
};

// A page that can animate; the kinds lay themselves out when added.
class UGLightSpotAnimateView : public platform::ui::View {
    Q_OBJECT
public:
    explicit UGLightSpotAnimateView(const platform::ui::Rect& frame);
    virtual void layoutAnimateViews() {}
    virtual void begin() {}
    virtual void stop() {}
    // Puts the background (acceleration 1) and the animation container
    // (acceleration 1.5) into the scroll view for the page index.
    void setupToScrollView(ParallaxScrollView* scrollView, int pageIndex);
    void willMoveToSuperview(platform::ui::View* newSuperview) override;

protected:
    platform::ui::ImageView* m_background = nullptr;
    platform::ui::View* m_animationContainer = nullptr;
    bool m_animating = false;
    bool m_laidOut = false;
};

// The guide's animated page: a background with an enter button and a
// picture that drops in once.
class UGLightSpotGuide_C : public UGLightSpotAnimateView {
    Q_OBJECT
public:
    explicit UGLightSpotGuide_C(const platform::ui::Rect& frame);
    void layoutAnimateViews() override;
    void begin() override;
    void stop() override;
    bool hasBegun() const { return m_begun; }
    platform::ui::Button* enterButton() const { return m_enterButton; }
    platform::ui::ImageView* picture() const { return m_picture; }

private:
    platform::ui::ImageView* m_picture = nullptr;
    platform::ui::Button* m_enterButton = nullptr;
    bool m_begun = false;
    platform::Guard m_guard;
};

// A page kind nothing creates: a turning wheel on a picture; the turn is
// added again whenever the application becomes active.
class UGLightSpotGuide_A : public UGLightSpotAnimateView {
    Q_OBJECT
public:
    explicit UGLightSpotGuide_A(const platform::ui::Rect& frame);
    void layoutAnimateViews() override;
    void begin() override {}
    void stop() override;
    const platform::ui::LayerPtr& wheel() const { return m_wheel; }

private:
    void addRotation();
    platform::ui::LayerPtr m_wheel;
    std::unique_ptr<platform::ui::LayerHost> m_layers;
    platform::ui::ImageView* m_lastPicture = nullptr;
    platform::ObserverToken m_activeObserver;
};

// A page kind nothing creates: two bars that run to the right and wrap.
class UGLightSpotGuide_B : public UGLightSpotAnimateView {
    Q_OBJECT
public:
    explicit UGLightSpotGuide_B(const platform::ui::Rect& frame);
    ~UGLightSpotGuide_B() override;
    void layoutAnimateViews() override;
    void begin() override;
    void stop() override;
    platform::ui::View* firstBar() const { return m_bars[0]; }
    platform::ui::View* secondBar() const { return m_bars[1]; }

private:
    void step();
    platform::ui::View* m_bars[2] = {nullptr, nullptr};
    platform::RepeatingTimer m_timer;
};

class UGLightSpotScrollView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    UGLightSpotScrollView(const platform::ui::Rect& frame, UGLightSpotScrollViewDelegate* delegate,
                          const platform::Guard& delegateOwner);

    int spotScrollType() const { return m_spotScrollType; }
    void setSpotScrollType(int type) { m_spotScrollType = type; }
    bool showPageControl() const { return m_showPageControl; }
    void setShowPageControl(bool on) { m_showPageControl = on; }
    // Made when added to a superview, with more than one page and showPageControl on.
    CustomPageControl* pageControl() const { return m_pageControl; }
    int scrollState() const { return m_scrollState; }
    void setScrollState(int state) { m_scrollState = state; }
    int curLightSpotImageNum() const { return m_curLightSpotImageNum; }
    ParallaxScrollView* innerScrollView() const { return m_scrollView; }
    UGLightSpotGuide_C* animatedPage() const { return m_animatedPage; }

    void willMoveToSuperview(platform::ui::View* newSuperview) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override;

private:
    int currentPage();
    void setUpOnce();

    ParallaxScrollView* m_scrollView = nullptr;
    CustomPageControl* m_pageControl = nullptr;
    UGLightSpotGuide_C* m_animatedPage = nullptr;
    int m_curLightSpotImageNum = -9999;
    int m_spotScrollType = 0;
    int m_scrollState = 0;
    bool m_showPageControl = false;
    bool m_setUp = false;
    UGLightSpotScrollViewDelegate* m_delegate = nullptr;
    platform::GuardRef m_delegateGuard;
    platform::Guard m_guard;
};
