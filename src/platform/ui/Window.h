#pragma once
// A window: the root of a view tree shown on a screen. Windows are hidden
// until made visible; the key window receives typed text. Touches reach the
// window from its screen and are delivered to gesture recognisers first and
// then to the view they began in.
#include "platform/ui/View.h"

#include <map>
#include <memory>

namespace platform::ui {

class Screen;
class ViewController;

// Posted when the key window hands key status to another window (object: the
// window that was key).
inline const QString UIWindowDidResignKeyNotification = QStringLiteral("UIWindowDidResignKeyNotification");

constexpr double WindowLevelNormal = 0;
constexpr double WindowLevelStatusBar = 1000;
constexpr double WindowLevelAlert = 2000;

class Window : public View {
    Q_OBJECT
public:
    // A window of the main screen's size when no frame is given.
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;
    // A window draws its background only.
    OwnDrawing ownDrawing() const override { return backgroundDrawing(); }

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    static Window* keyWindow();

    ViewController* rootViewController() const;
    // Shows the controller's view filling the window (below a visible status bar
    // unless the controller wants the full screen). The window does not own it.
    void setRootViewController(ViewController* controller);

    Screen* screen() const;
    void setScreen(Screen* screen);
    double windowLevel() const { return m_level; }
    void setWindowLevel(double level);

    // Touch delivery in window coordinates; a touch begins on `hit`, the
    // view the screen's hit test found at the point (Screen::hitTest).
    void beginTouch(int id, Point point, View* hit, Qt::KeyboardModifiers modifiers = {});
    void moveTouch(int id, Point point);
    void endTouch(int id, Point point);
    void cancelTouch(int id);
    void cancelAllTouches();
    int activeTouchCount() const { return int(m_touches.size()); }

    Responder* nextResponder() const override;

private:
    void deliver(Touch* touch, TouchPhase phase);
    void init();

    QPointer<ViewController> m_root;
    QPointer<Screen> m_screen;
    double m_level = WindowLevelNormal;
    std::map<int, std::unique_ptr<Touch>> m_touches;
    double m_lastTapTime = -1;
    Point m_lastTapPoint;
    int m_lastTapCount = 0;
};

} // namespace platform::ui
