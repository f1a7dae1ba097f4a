/*
 * Decides which responder gets typed text, and passes touches up the responder chain. One weak
 * slot holds the first responder: becoming first makes the current holder resign before the slot
 * is taken, and resigning or destruction empties it. The default touch methods forward to
 * nextResponder(), so a touch climbs until an override keeps it or the chain ends.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
// The one first responder of the process, as on the tablet: text typed on
// the keyboard goes to it wherever it is.
QPointer<Responder>& firstResponderSlot()
{
    static QPointer<Responder> slot;
    return slot;
}
} // namespace

View* Touch::view() const { return m_view.data(); }
Window* Touch::window() const { return m_window.data(); }

Point Touch::locationInView(const View* view) const
{
    if (!view)
        return m_location;
    return view->convertPointFromView(m_location, nullptr);
}

Point Touch::previousLocationInView(const View* view) const
{
    if (!view)
        return m_previousLocation;
    return view->convertPointFromView(m_previousLocation, nullptr);
}

TouchSet Event::touchesForView(const View* view) const
{
    std::vector<Touch*> out;
    for (Touch* t : m_all)
        if (t->view() == view)
            out.push_back(t);
    return TouchSet(out);
}

Responder::~Responder()
{
    // Only the holder may empty the slot; other responders come and go without disturbing it.
    // didLoseFirstResponder is not called on this path.
    if (firstResponderSlot() == this)
        firstResponderSlot() = nullptr;
}

Responder* Responder::currentFirstResponder()
{
    return firstResponderSlot().data();
}

bool Responder::isFirstResponder() const
{
    return firstResponderSlot() == this;
}

bool Responder::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (Responder* current = firstResponderSlot().data()) {
        // The holder is asked first and then told, and an override of either call can refuse. A
        // refusal returns before this responder takes the slot.
        if (!current->canResignFirstResponder() || !current->resignFirstResponder())
            return false;
    }
    firstResponderSlot() = this;
    return true;
}

bool Responder::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    // Emptied before the callback, so isFirstResponder() is already false inside
    // didLoseFirstResponder.
    firstResponderSlot() = nullptr;
    didLoseFirstResponder();
    return true;
}

void Responder::touchesBegan(const TouchSet& touches, const Event* event)
{
    if (Responder* next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event* event)
{
    if (Responder* next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event* event)
{
    if (Responder* next = nextResponder()) {
        // Recorded before the touch is handed on, so each further step up overwrites it and the
        // last class reached remains. At the end of the chain the earlier value stays.
        for (Touch* touch : touches)
            touch->m_endedAt = next->metaObject();
        next->touchesEnded(touches, event);
    }
}

void Responder::touchesCancelled(const TouchSet& touches, const Event* event)
{
    if (Responder* next = nextResponder())
        next->touchesCancelled(touches, event);
}

} // namespace platform::ui
