#pragma once
// Screens: the tablet's own 1024 x 768 landscape screen with a 20-point
// status bar, and external screens that connect and disconnect. Each screen
// shows its windows on one Qt widget (its surface), scaled to fit it.
#include "platform/foundation/Guard.h"
#include "platform/ui/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QRect;
class QWidget;

namespace platform::ui {

class View;
class Window;
class ScreenSurface;

inline const QString UIScreenDidConnectNotification = QStringLiteral("UIScreenDidConnectNotification");
inline const QString UIScreenDidDisconnectNotification = QStringLiteral("UIScreenDidDisconnectNotification");
inline const QString UIScreenModeDidChangeNotification = QStringLiteral("UIScreenModeDidChangeNotification");

class Screen : public QObject {
    Q_OBJECT
public:
    static constexpr double kStatusBarHeight = 20;

    static Screen* mainScreen();
    // The main screen first, then connected external screens.
    static std::vector<Screen*> screens();

    // Connects an external screen (a display attached to the machine, or a
    // test's stand-in) and posts UIScreenDidConnectNotification with it.
    static Screen* connectScreen(Size size, const QString& name = QString());
    // Posts UIScreenDidDisconnectNotification, then removes the screen; its
    // windows stay alive but show nowhere.
    static void disconnectScreen(Screen* screen);

    Rect bounds() const { return Rect(0, 0, m_mode.width, m_mode.height); }
    // The bounds without the status bar (main screen only).
    Rect applicationFrame() const;
    // Pixels per point: the device's screen scale on the tablet's own screen.
    double scale() const;
    QString name() const { return m_name; }
    bool isMain() const;
    std::vector<Size> availableModes() const { return m_modes; }
    Size currentMode() const { return m_mode; }
    void setCurrentMode(Size mode);

    // Windows shown on this screen, back to front (by level, then order of showing).
    std::vector<Window*> windows() const;
    // Where a touch at the point (screen coordinates) goes: the topmost
    // shown window with a view there, and that view. What waits for its
    // layout pass (a list reloaded, a view that places its subviews anew)
    // is laid out first, so the answer is what the next paint shows there,
    // not what it moves away. The one hit test of touches, the wheel and
    // the test aids.
    struct Hit {
        Window* window = nullptr;
        View* view = nullptr;
    };
    Hit hitTest(Point point);
    // Lays out the shown windows that wait for it, now.
    void layoutIfNeeded();

    // The widget showing this screen; made on first use.
    QWidget* surface();
    bool hasSurface() const;
    // An area of the screen (points) in the surface widget's pixels.
    QRect surfaceRect(const Rect& area) const;
    // Pixels of the surface widget per point of the screen (1 without a surface).
    double surfaceScale() const;
    // Marks the whole screen, or an area of it (screen points), for painting;
    // the surface paints the marked areas together, once, when it next paints.
    void update();
    void update(const Rect& area);
    // Lays out the shown windows before the next paint (once for any number of asks).
    void setNeedsLayout();
    // Pixels of the screen as shown now (points at `scale` pixels each).
    QImage render(double scale = 1.0);

    // Touch input in screen points, as from the surface's mouse (touch 0),
    // a touch screen's fingers (1 on) or a test; a touch begun by a click
    // or a finger carries the keys held with it.
    void touchBegan(int id, Point point, Qt::KeyboardModifiers modifiers = {});
    void touchMoved(int id, Point point);
    void touchEnded(int id, Point point);
    void touchCancelled(int id);

    // Who holds the screen's keys: the first responder (a text control of
    // ours that edits) while there is one, else the widget lent them here,
    // a widget on the surface that shows what it edits itself (a web page's
    // engine after a press in the page), else no one. Typed keys and the
    // input method's events go to the holder, and the input method's
    // questions (enabled, the caret's rectangle, the text around it) are
    // answered by it. A widget is reached through its focus proxy, where it
    // has one, and told of the focus (it holds Qt's focus through the
    // surface); what the input method composes for the widget that loses
    // the keys is committed first. Null takes them back.
    void setKeyWidget(QWidget* widget);
    QWidget* keyWidget() const;
    // Where the caret of the widget lent the keys shows, in screen points,
    // mapped as the input method is told of it; none while a first
    // responder or no one holds the keys, or the widget edits nothing.
    std::optional<Rect> keyWidgetCaret() const;

    // The input method commits what it composes to the holder of the keys
    // (QInputMethod::commit), and resets its engine. An engine that commits
    // its composition when reset sends it once more, a moment later, to
    // whoever holds the keys then: the screen drops that copy.
    void commitComposition();

    // For Window.
    void registerWindow(Window* window);
    void unregisterWindow(Window* window);
    void raiseWindow(Window* window);

    // For ScrollView: moves the pixels drawn of a scroll view's visible area
    // on the surface by `delta` (points) and marks what that leaves to paint.
    // False when they cannot be moved exactly.
    static bool moveDrawnPixels(View* scrollView, Point delta);

    // For widgets that sit on the surface over a view (a web page's engine,
    // which draws above all the surface paints): the areas of the view's
    // place on this screen (points) that the screen draws above the view -
    // views after it, overlays, windows above with their dimming layers, the
    // status bar; all of it while the view is turned, scaled or in a
    // transition. False when the view is not shown on this screen.
    bool areasDrawnOver(const View* view, std::vector<Rect>& above) const;

    ~Screen() override;

Q_SIGNALS:
    // The surface has painted (what is drawn above a view may have changed).
    void painted();
    // The keys were lent to another widget, or taken back (setKeyWidget).
    void keyWidgetChanged();

private:
    Screen(Size size, QString name, bool main);
    // Lays out and paints the windows and the status bar.
    void paintScreen(QPainter& painter);
    void paintWindows(QPainter& painter);
    // The topmost shown window with a view at the point, as laid out now.
    Window* windowAtPoint(Point point) const;
    // Keeps the status bar's clock right: a paint of the bar when the minute turns.
    void scheduleClockTick();
    // Where the status bar's clock shows, in screen points (empty while the bar is hidden).
    Rect statusBarClockArea() const;
    QPointer<Window> takeTouchWindow(int id);
    // Whether what shows behind a scroll view's content over `area` (screen
    // points) is one colour, so that moved pixels look as painted ones would.
    static bool backdropIsOneColour(const View* scrollView, const Rect& area);
    // Whether a view and its subviews draw one colour over the area, or
    // nothing there; `opaque` when that colour hides what is behind.
    static bool drawsOneColourOver(const View* view, const Rect& area, bool& opaque);
    static bool coversOneColour(const View* view, const Rect& area, bool& opaque);
    // What is drawn above a scroll view's content on the screen, within the
    // area: views after it, overlays and borders of it and its ancestors,
    // windows above, the status bar. False when that cannot be told.
    // Layers of one colour over all of the area count only with
    // `wholeLayers` (moved pixels look the same under them).
    bool drawnAbove(const View* scrollView, const Rect& area, std::vector<Rect>& above,
                    bool wholeLayers = false) const;
    friend class ScreenSurface;

    Size m_mode;
    std::vector<Size> m_modes;
    QString m_name;
    bool m_main = false;
    std::vector<QPointer<Window>> m_windows;
    std::unique_ptr<ScreenSurface> m_surface;
    std::map<int, QPointer<Window>> m_touchWindows;
    bool m_layoutPending = false;
    QPointer<QWidget> m_keyWidget;
    QMetaObject::Connection m_keyWidgetGone;
    platform::Guard m_guard;
};

// Tells the desktop's input method that what the holder of a screen's keys
// answers it (see Screen::setKeyWidget) has changed: it asks again.
void tellInputMethod(Qt::InputMethodQueries queries);

} // namespace platform::ui
