#pragma once
// What a sweep of a page's controls (ControlSweep.h) makes of each control
// and of the page: kept apart from the display, so that its rules can be
// shown on lists made by hand.
#include "driver/ScreenControls.h"

#include <QRect>
#include <QString>

#include <vector>

namespace display {

// A control listed with the reason it may pass the sweep without acting:
// inert by design, or not found again after an earlier tap.
struct InertControl {
    // Its class and its text (regular expressions; an empty text pattern: any text).
    QString classPattern;
    QString textPattern;
    QString reason;
    // Where it shows, when its class and text do not tell it apart (empty: anywhere).
    QRect within;
};

// The first entry that names the control, or null.
const InertControl* sweepEntryFor(const std::vector<InertControl>& entries, const ScreenControl& control);

enum class SweepResult { Acted, Inert, NoControl, DidNothing, NotReached, Skipped };

// What came of one control.
struct SweepTap {
    // Whether the control was on the page again to be tapped.
    bool reached = true;
    // What followed the tap; empty when nothing did.
    QString outcome;
    // Who took the tap, as the client's line names it.
    QString takenBy;
};

struct SweepVerdict {
    SweepResult result = SweepResult::Skipped;
    QString outcome;
    // Why it fails the sweep; empty when it does not.
    QString failure;
};

// A control that acted passes; one that did nothing, or was not reached,
// passes only when `inert`, or `notReached`, gives it a reason. A view of
// the application's own that passed the touch on unanswered is no control.
SweepVerdict sweepVerdict(const ScreenControl& control, const SweepTap& tap, const std::vector<InertControl>& inert,
                          const std::vector<InertControl>& notReached);

// Why a page fails as a whole once its controls were swept (`results`, one
// a control of its list): none of its own controls was tapped and seen to
// act. A view that passed its touch on, a control listed as inert or as not
// reached, and one swept on another page or before show nothing of the
// page. Empty when it does not fail.
QString sweepPageFailure(const std::vector<SweepResult>& results);

} // namespace display
