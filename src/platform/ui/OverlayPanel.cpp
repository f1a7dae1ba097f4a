#include "platform/ui/OverlayPanel.h"

#include "platform/foundation/Shutdown.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Screen.h"
#include "platform/ui/OverlayWindow.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace platform::ui {

namespace {
std::function<void(OverlayPanel*)> g_didShowHook;
std::function<void(OverlayPanel*)> g_willDismissHook;

// The overlay windows put on screen. Those still there when the program's
// loops stop (a panel left open, or one whose closing fade can no longer
// end: the clock's reset drops the animation's end) go with it, so that
// nothing of a stopped client stays over a later client's screen (a later
// test) or among its views.
std::vector<QPointer<Window>>& overlayWindowsPresented()
{
    static std::vector<QPointer<Window>> windows;
    static const auto reset = shutdown::addStep(shutdown::Services, "overlay windows", [] {
        const std::vector<QPointer<Window>> left = std::exchange(windows, {});
        for (const QPointer<Window>& window : left)
            delete window.data();
    });
    (void)reset;
    return windows;
}
} // namespace


namespace {
// The full-screen backdrop of an overlay; a touch on it (outside the panel)
// counts as a press of index -1.
class OverlayBackdrop : public Control {
public:
    explicit OverlayBackdrop(const Rect& frame) : Control(frame) {}
    // It draws its background colour and nothing else.
    OwnDrawing ownDrawing() const override { return backgroundDrawing(); }
};
} // namespace

OverlayPanel::OverlayPanel(const QString& title) : m_title(title) {}

OverlayPanel::~OverlayPanel()
{
    // Deleted while shown: the overlay window goes too.
    if (m_window && superview() == m_window.data())
        m_window->deleteLater();
}

int OverlayPanel::addButtonWithTitle(const QString& title)
{
    m_titles << title;
    if (m_visible)
        rebuildButtons();
    return int(m_titles.size()) - 1;
}

QString OverlayPanel::buttonTitleAtIndex(int index) const
{
    if (index < 0 || index >= m_titles.size())
        return QString();
    return m_titles.at(index);
}

int OverlayPanel::firstOtherButtonIndex() const
{
    for (int i = 0; i < int(m_titles.size()); ++i)
        if (i != m_cancelIndex)
            return i;
    return -1;
}

Button* OverlayPanel::buttonAtIndex(int index) const
{
    if (index < 0 || index >= int(m_buttons.size()))
        return nullptr;
    return m_buttons[size_t(index)];
}

bool OverlayPanel::isIndexShown(int index) const
{
    Button* b = buttonAtIndex(index);
    return b && !b->isHidden();
}

void OverlayPanel::rebuildButtons()
{
    for (Button* b : m_buttons)
        delete b;
    m_buttons.clear();
    QPointer<OverlayPanel> self(this);
    for (int i = 0; i < int(m_titles.size()); ++i) {
        auto* b = new Button();
        b->setTitle(m_titles.at(i));
        b->setTag(i + 1);
        b->setHidden(!showsButton(i));
        b->addTarget(this, [self, i](Control*, const Event*) {
            if (self && self->m_visible && !self->m_dismissing)
                self->buttonPressed(i);
        }, ControlEventTouchUpInside);
        addSubview(b);
        m_buttons.push_back(b);
    }
    setNeedsLayout();
}

void OverlayPanel::presentOverlay(bool dims)
{
    if (m_visible)
        return;
    auto* w = new OverlayWindow();
    auto* backdrop = new OverlayBackdrop(w->bounds());
    backdrop->setBackgroundColor(dims ? QColor(0, 0, 0, 102) : QColor());
    QPointer<OverlayPanel> self(this);
    backdrop->addTarget(this, [self](Control*, const Event*) {
        if (self && self->m_visible && !self->m_dismissing)
            self->buttonPressed(-1);
    }, ControlEventTouchUpInside);
    w->addSubview(backdrop);
    w->addSubview(this);
    m_window = w;
    auto& presented = overlayWindowsPresented();
    std::erase_if(presented, [](const QPointer<Window>& window) { return window.isNull(); });
    presented.emplace_back(w);
    m_visible = true;
    rebuildButtons();
    w->showAbove();
    layoutIfNeeded();
    if (auto hook = g_didShowHook)
        hook(this);
}

void OverlayPanel::setPresentationHooks(std::function<void(OverlayPanel*)> didShow,
                                        std::function<void(OverlayPanel*)> willDismiss)
{
    g_didShowHook = std::move(didShow);
    g_willDismissHook = std::move(willDismiss);
}

void OverlayPanel::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (!m_visible || m_dismissing)
        return;
    m_dismissing = true;
    QPointer<OverlayPanel> self(this);
    if (auto hook = g_willDismissHook)
        hook(this);
    if (!self)
        return;
    willDismiss(index);
    if (!self)
        return;
    auto finish = [self, index](bool) {
        if (!self)
            return;
        self->m_visible = false;
        self->m_dismissing = false;
        QPointer<Window> w = self->m_window;
        if (w)
            w->setHidden(true);
        self->didDismiss(index);
        // The panel lives inside its overlay window; both go together.
        if (self && w && self->isDescendantOfView(w)) {
            self->m_window = nullptr;
            w->deleteLater();
        }
    };
    if (animated && View::areAnimationsEnabled() && m_window) {
        Window* w = m_window.data();
        View::animate(0.2, [w] { w->setAlpha(0); }, finish);
    } else {
        finish(true);
    }
}

} // namespace platform::ui
