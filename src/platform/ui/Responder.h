#pragma once
// Responders and touches. A touch follows one finger from its beginning to
// its end or cancellation; its view is the view hit when it began. Touch
// methods a responder does not handle pass up the responder chain (view,
// its controller, the superview, ... the window, the application).
#include "platform/ui/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <optional>
#include <vector>

class QKeyEvent;

namespace platform::ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    TouchPhase phase() const { return m_phase; }
    // Taps in quick succession at nearly the same place count up (2 = double tap).
    int tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }
    View* view() const;
    Window* window() const;
    // The location in `view`'s coordinates; in the window's when view is null.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    // The keys held when the touch began (a click with Shift held).
    Qt::KeyboardModifiers modifierFlags() const { return m_modifiers; }

    // Kept by the window that delivers the touch.
    int identifier = 0;
    TouchPhase m_phase = TouchPhase::Began;
    int m_tapCount = 1;
    Qt::KeyboardModifiers m_modifiers;
    double m_timestamp = 0;
    Point m_location;          // in window coordinates
    Point m_previousLocation;  // in window coordinates
    QPointer<View> m_view;
    QPointer<Window> m_window;
    std::vector<QPointer<GestureRecognizer>> m_recognizers;
    bool m_deliverToView = true;
    // The class of the last responder the touch's end was handed to (the
    // hit view, or one up its chain that a responder passed it on to); the
    // window's debug log of each tap names it.
    const QMetaObject* m_endedAt = nullptr;
};

// The touches of one delivery.
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(std::vector<Touch*> touches) : m_touches(std::move(touches)) {}
    Touch* anyObject() const { return m_touches.empty() ? nullptr : m_touches.front(); }
    int count() const { return int(m_touches.size()); }
    bool empty() const { return m_touches.empty(); }
    auto begin() const { return m_touches.begin(); }
    auto end() const { return m_touches.end(); }
    const std::vector<Touch*>& touches() const { return m_touches; }

private:
    std::vector<Touch*> m_touches;
};

// All touches on the screen at the moment of a delivery.
class Event {
public:
    explicit Event(TouchSet all = {}, double timestamp = 0) : m_all(std::move(all)), m_timestamp(timestamp) {}
    const TouchSet& allTouches() const { return m_all; }
    TouchSet touchesForView(const View* view) const;
    double timestamp() const { return m_timestamp; }

private:
    TouchSet m_all;
    double m_timestamp = 0;
};

class Responder : public QObject {
    Q_OBJECT
public:
    explicit Responder(QObject* parent = nullptr) : QObject(parent) {}
    ~Responder() override;

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The responder that receives typed text, or null.
    static Responder* currentFirstResponder();

    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);

    // Typed text from the keyboard, for responders that take it.
    virtual void insertText(const QString& text) { Q_UNUSED(text); }
    virtual void deleteBackward() {}
    virtual void returnKeyPressed() {}
    // A key pressed on the hardware keyboard; true when the responder acted
    // on it (a text control's editing keys and shortcuts). Keys it leaves
    // come as the calls above.
    virtual bool keyPressed(const QKeyEvent& event) { Q_UNUSED(event); return false; }
    // Text an input method commits, in place of `replacementLength`
    // characters from `replacementStart` (relative to the caret) when it
    // names them. Responders that keep no text around the caret just take
    // the text as typed.
    virtual void commitText(const QString& text, int replacementStart, int replacementLength)
    {
        Q_UNUSED(replacementStart); Q_UNUSED(replacementLength);
        if (!text.isEmpty())
            insertText(text);
    }
    // The text an input method is composing (empty when it ends), with its
    // cursor within it; committed text comes through commitText.
    virtual void setMarkedText(const QString& text, int cursor) { Q_UNUSED(text); Q_UNUSED(cursor); }
    // What an input method asks about the text being edited. Rectangles
    // (the caret's) are in screen points.
    virtual QVariant inputMethodQuery(Qt::InputMethodQuery query) const { Q_UNUSED(query); return QVariant(); }
    // Where the responder's caret blinks now, in screen points; none while
    // no caret of it blinks.
    virtual std::optional<Rect> blinkingCaret() const { return std::nullopt; }

protected:
    // Called when this responder stops being first responder without asking.
    virtual void didLoseFirstResponder() {}
};

} // namespace platform::ui
