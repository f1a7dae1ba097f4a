#pragma once
// The copy of an ended composition that an input method sends again.
//
// A control that ends its composition (it loses the keys, or a click moves
// its caret) asks the input method to commit it (QInputMethod::commit), as
// Qt's own fields do: the input method sends what it composed as committed
// text at once, then resets its engine. An engine that commits its
// composition when reset (ibus's Hangul engine does) sends the same text
// once more, a moment later, to whoever holds the keys by then: the next
// field would get it a second time. This remembers what the commit sent,
// and recognises that copy: the first input-method event after it that
// carries anything, if it commits exactly that text, composes nothing and
// comes within kCopyWithin of the commit; text that comes later is typed.
// An engine that drops its composition when reset sends no copy; whatever
// it sends next ends the watch.
// Main thread only, like the screen's surface that holds it.
#include <QString>

class QInputMethodEvent;

namespace platform::ui {

class CompositionEcho {
public:
    // How long after the commit its copy may come, in seconds of the
    // platform clock. ibus's Hangul engine sends it over the session bus
    // about 2 ms after the commit, and under 0.1 s on a machine loaded many
    // times over (as measured on a virtual display); a second leaves a wide
    // margin over both.
    static constexpr double kCopyWithin = 1.0;

    // Around the input method's commit: what the events it sends commit
    // meanwhile is what a copy would repeat.
    void commitBegins();
    void commitEnds();
    // Whether the event is the copy of the last commit (to be dropped);
    // every event passes here, in order.
    bool isEcho(const QInputMethodEvent& event);

private:
    bool m_committing = false;
    QString m_committed;
    // When the last commit ended, on the platform clock.
    double m_committedAt = 0;
};

} // namespace platform::ui
