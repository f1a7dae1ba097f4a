/*
 * Gives alerts and action sheets a callback per button by making each panel its own delegate.
 * Adding a button stores its callback at the position matching the button's index, and a click
 * finds it again by that index. The pairing holds only while buttons are added through the methods
 * here; one added directly on the base class would shift the callbacks of later buttons.
 */
#include "modules/Utility/Classes/M9/M9AlertView.h"

#include "modules/Utility/Classes/M9/ShownInstances.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {
// Appends the block (an empty one when none) and answers the new index.
template <class Panel>
int addWithCallback(Panel* panel, std::vector<M9ButtonCallback>& callbacks, const QString& title,
                    M9ButtonCallback callback)
{
    // A null title adds neither callback nor button, so the two lists stay in step.
    if (title.isNull())
        return -1;
    callbacks.push_back(callback ? std::move(callback) : [](int, const QString&) {});
    return panel->OverlayPanel::addButtonWithTitle(title);
}

void runCallback(const std::vector<M9ButtonCallback>& callbacks, OverlayPanel* panel, int index)
{
    if (index < 0 || index >= int(callbacks.size()))
        return;
    // Runs from a copy, so the callable survives if the callback adds buttons or destroys the
    // panel.
    const M9ButtonCallback callback = callbacks[size_t(index)];
    callback(index, panel->buttonTitleAtIndex(index));
}
} // namespace

M9AlertView::M9AlertView(const QString& title, const QString& message)
    : AlertView(title, message)
{
    ShownInstances::installTracking();
    // Must be the base class call, because this class's own setDelegate ignores its arguments.
    AlertView::setDelegate(this, this);
}

M9AlertView::~M9AlertView()
{
    AlertView::setDelegate(nullptr);
}

int M9AlertView::addButtonWithTitle(const QString& title, M9ButtonCallback callback)
{
    return addWithCallback(this, m_callbacks, title, std::move(callback));
}

int M9AlertView::addCancelButtonWithTitle(const QString& title, M9ButtonCallback callback)
{
    const int index = addButtonWithTitle(title, std::move(callback));
    // The -1 of a null title must not overwrite a cancel index set earlier.
    if (index >= 0)
        setCancelButtonIndex(index);
    return index;
}

void M9AlertView::setDelegate(AlertViewDelegate* delegate, QObject* guard)
{
    // Ignored on purpose: another delegate would cut the button callbacks off.
    Q_UNUSED(delegate);
    Q_UNUSED(guard);
}

void M9AlertView::alertViewClickedButtonAtIndex(AlertView*, int index)
{
    runCallback(m_callbacks, this, index);
}

void M9AlertView::alertViewCancel(AlertView* alert)
{
    // Cancelling runs the cancel button's callback as a click would; an index outside the list
    // runs nothing.
    alertViewClickedButtonAtIndex(alert, cancelButtonIndex());
}

M9ActionSheet::M9ActionSheet(const QString& title)
    : ActionSheet(title)
{
    ShownInstances::installTracking();
    ActionSheet::setDelegate(this, this);
}

M9ActionSheet::~M9ActionSheet()
{
    ActionSheet::setDelegate(nullptr);
}

int M9ActionSheet::addButtonWithTitle(const QString& title, M9ButtonCallback callback)
{
    return addWithCallback(this, m_callbacks, title, std::move(callback));
}

int M9ActionSheet::addCancelButtonWithTitle(const QString& title, M9ButtonCallback callback)
{
    const int index = addButtonWithTitle(title, std::move(callback));
    if (index >= 0)
        setCancelButtonIndex(index);
    return index;
}

int M9ActionSheet::addDestructiveButtonWithTitle(const QString& title, M9ButtonCallback callback)
{
    const int index = addButtonWithTitle(title, std::move(callback));
    if (index >= 0)
        setDestructiveButtonIndex(index);
    return index;
}

void M9ActionSheet::setDelegate(ActionSheetDelegate* delegate, QObject* guard)
{
    Q_UNUSED(delegate);
    Q_UNUSED(guard);
}

void M9ActionSheet::show()
{
    Window* target = Window::keyWindow();
    // Without a key window, the first window at normal level is used; if there is none, showInView
    // receives null.
    if (!target) {
        for (Window* w : Application::shared().windows())
            if (w->windowLevel() == WindowLevelNormal) {
                target = w;
                break;
            }
    }
    showInView(target);
}

void M9ActionSheet::actionSheetClickedButtonAtIndex(ActionSheet*, int index)
{
    runCallback(m_callbacks, this, index);
}

void M9ActionSheet::actionSheetCancel(ActionSheet*)
{
    // The tap on the cancel index follows from the sheet itself.
}
