/*
 * Turns what came of one tap into a verdict on the tapped control, and the results of a page's
 * list into a reason why the page fails. sweepVerdict tries its cases in a fixed order and the
 * first that fits decides. It looks for an excuse through sweepEntryFor, in one list for controls
 * that were reached and in another for those that were not. sweepPageFailure sees only the
 * results, so a page can pass there while one of its controls fails.
 */
#include "verdict/SweepVerdict.h"

#include <QRegularExpression>

#include <algorithm>

namespace display {

namespace {

bool sweepMatchesWhole(const QString& pattern, const QString& text)
{
    // The group makes both anchors hold for the whole pattern: ^a|b$ would accept "ax", ^(a|b)$
    // does not.
    return QRegularExpression(QStringLiteral("^(") + pattern + QStringLiteral(")$")).match(text).hasMatch();
}

// Whether a tap's touch went up to the application, the window or a
// scroll view (one of the kit's, or the application's made from one):
// "taken by <class>" or "taken by <class>, a <kit class>".
bool sweepPassedOnUnanswered(const QString& takenBy)
{
    // "PosterView" alone does not match, but "PosterView, a platform::ui::ScrollView" does through
    // the last alternative.
    static const QRegularExpression passedOn(QStringLiteral(
        "^(nothing|platform::ui::(Application|Window|ScrollView|TableView|View)|.*, a platform::ui::(Window|ScrollView|TableView))$"));
    return takenBy.isEmpty() || passedOn.match(takenBy).hasMatch();
}

} // namespace

const InertControl* sweepEntryFor(const std::vector<InertControl>& entries, const ScreenControl& control)
{
    // The order of the entries matters, and the pointer returned points into the caller's vector.
    for (const InertControl& entry : entries) {
        if (!sweepMatchesWhole(entry.classPattern, control.className))
            continue;
        // An empty pattern has to skip the match, since matched whole it would accept only an
        // empty text.
        if (!entry.textPattern.isEmpty() && !sweepMatchesWhole(entry.textPattern, control.text))
            continue;
        if (!entry.within.isEmpty() && !entry.within.contains(control.at))
            continue;
        return &entry;
    }
    return nullptr;
}

SweepVerdict sweepVerdict(const ScreenControl& control, const SweepTap& tap, const std::vector<InertControl>& inert,
                          const std::vector<InertControl>& notReached)
{
    SweepVerdict verdict;
    // Tested first, so an entry in `inert` does not excuse a control that was never tapped.
    if (!tap.reached) {
        verdict.result = SweepResult::NotReached;
        if (const InertControl* entry = sweepEntryFor(notReached, control)) {
            verdict.outcome = QStringLiteral("gone after the last tap: ") + entry->reason;
        } else {
            verdict.outcome = QStringLiteral("not on the page again after the last tap");
            verdict.failure = QStringLiteral("%1 was not on the page again to be tapped").arg(control.describe());
        }
    } else if (!tap.outcome.isEmpty()) {
        // Comes before the inert list: a listed control that acts after all counts as Acted.
        verdict.result = SweepResult::Acted;
        verdict.outcome = tap.outcome;
    } else if (const InertControl* entry = sweepEntryFor(inert, control)) {
        verdict.result = SweepResult::Inert;
        verdict.outcome = entry->reason;
    } else if (control.kind == QLatin1String("view") && sweepPassedOnUnanswered(tap.takenBy)) {
        // A view of the application's own that passed the touch on
        // unanswered, or to a list that takes only drags: no control.
        verdict.result = SweepResult::NoControl;
        verdict.outcome = QStringLiteral("takes no taps (to ") + tap.takenBy + QLatin1Char(')');
    } else {
        verdict.result = SweepResult::DidNothing;
        verdict.outcome = QStringLiteral("nothing (taken by ") + tap.takenBy + QLatin1Char(')');
        verdict.failure = QStringLiteral("a tap on %1 did nothing").arg(control.describe());
    }
    return verdict;
}

QString sweepPageFailure(const std::vector<SweepResult>& results)
{
    if (std::find(results.begin(), results.end(), SweepResult::Acted) != results.end())
        return {};
    // Also true for an empty list, which therefore gets this message.
    if (std::all_of(results.begin(), results.end(), [](SweepResult r) { return r == SweepResult::Skipped; }))
        return QStringLiteral("no control listed on the page itself, so nothing of it was swept");
    return QStringLiteral("no control of the page itself was tapped and seen to act (views that pass touches on "
                          "and controls listed as inert or not reached show nothing of it)");
}

} // namespace display
