// What the sweep makes of a control and of a page (SweepVerdict.h), on
// lists made by hand: each case one control and what came of its tap.
#include "verdict/SweepVerdict.h"

#include <gtest/gtest.h>

using display::InertControl;
using display::ScreenControl;
using display::SweepResult;
using display::SweepTap;

namespace {

// The tap point is the middle of the rectangle (80 + 40 / 2 and 90 + 20 / 2), the same for every
// control; the entries below leave `within` empty, so position decides nothing here.
ScreenControl sweepVerdictControl(const QString& kind, const QString& className, const QString& text)
{
    return ScreenControl{kind, className, QPoint(100, 100), QRect(80, 90, 40, 20), text};
}

} // namespace

TEST(SweepVerdictTest, AControlPassesOnlyWhenItActedOrItsPageSaysWhyNot)
{
    // The two lists share a class and differ in text, so a button is told apart by its text alone.
    const std::vector<InertControl> inert{{QStringLiteral("platform::ui::Button"), QStringLiteral("1-30"),
                                           QStringLiteral("the range shown"), {}}};
    const std::vector<InertControl> notReached{{QStringLiteral("platform::ui::Button"), QStringLiteral("skip"),
                                                QStringLiteral("shows only while the pre-roll plays"), {}}};
    // Its class matches both entries but its text neither, so nothing excuses it when it does
    // nothing or is not reached.
    const ScreenControl button = sweepVerdictControl(QStringLiteral("button"), QStringLiteral("platform::ui::Button"),
                                                     QStringLiteral("play"));
    // Listed only as inert: that excuses a tap without effect, but not a control that was not on
    // the page again.
    const ScreenControl range = sweepVerdictControl(QStringLiteral("button"), QStringLiteral("platform::ui::Button"),
                                                    QStringLiteral("1-30"));
    const ScreenControl skip = sweepVerdictControl(QStringLiteral("button"), QStringLiteral("platform::ui::Button"),
                                                   QStringLiteral("skip"));
    // Of kind "view" and in neither list, so once it is tapped without an outcome, who took the
    // touch decides between NoControl and DidNothing.
    const ScreenControl poster = sweepVerdictControl(QStringLiteral("view"), QStringLiteral("PosterView"), QString());
    // `fails` stands beside `result` because NotReached comes both ways: a failure for the
    // unlisted button, none for the listed one.
    const struct {
        const char* name;
        ScreenControl control;
        SweepTap tap;
        SweepResult result;
        bool fails;
    } cases[] = {
        {"acted", button, {true, QStringLiteral("page DetailViewController"), {}}, SweepResult::Acted, false},
        {"did nothing", button, {true, {}, QStringLiteral("platform::ui::Button")}, SweepResult::DidNothing, true},
        {"listed inert", range, {true, {}, QStringLiteral("platform::ui::Button")}, SweepResult::Inert, false},
        {"own view, passed on", poster, {true, {}, QStringLiteral("platform::ui::Window")}, SweepResult::NoControl, false},
        {"own view, kept", poster, {true, {}, QStringLiteral("PosterView")}, SweepResult::DidNothing, true},
        {"not reached", button, {false, {}, {}}, SweepResult::NotReached, true},
        {"not reached, inert", range, {false, {}, {}}, SweepResult::NotReached, true},
        {"not reached, listed", skip, {false, {}, {}}, SweepResult::NotReached, false},
    };
    for (const auto& c : cases) {
        // Names the row in a failed expectation's message; EXPECT lets the remaining rows run on.
        SCOPED_TRACE(c.name);
        const display::SweepVerdict verdict = display::sweepVerdict(c.control, c.tap, inert, notReached);
        EXPECT_EQ(verdict.result, c.result);
        // An empty failure is what marks a pass, so the check is on its presence and the text is
        // only printed.
        EXPECT_EQ(!verdict.failure.isEmpty(), c.fails) << verdict.failure.toStdString();
        // Passing verdicts need an outcome too: the entry's reason, what followed the tap, or who
        // took it.
        EXPECT_FALSE(verdict.outcome.isEmpty());
    }
}

// A page passes only when one of its own controls was tapped and seen to
// act: what passes without acting, or was not tapped on this page, does not
// count. Each case the results of a page's list, in order.
TEST(SweepVerdictTest, APagePassesOnlyWhenOneOfItsOwnControlsActed)
{
    using R = SweepResult;
    // The first two rows end in the message about no control being listed, the next three in the
    // one about none seen to act. In the last row the page passes although one control did
    // nothing, because that control's own verdict carries the failure.
    const struct {
        const char* name;
        std::vector<SweepResult> results;
        bool fails;
    } cases[] = {
        {"no controls", {}, true},
        {"only the tab bar's, or swept before", {R::Skipped, R::Skipped}, true},
        {"views only, passing touches on", {R::NoControl, R::NoControl, R::NoControl}, true},
        {"only listed controls, inert or not reached", {R::Inert, R::NotReached, R::Inert}, true},
        {"all of these, none acting", {R::Skipped, R::NoControl, R::Inert, R::NotReached}, true},
        {"one of its own acted", {R::Skipped, R::NoControl, R::Inert, R::Acted}, false},
        {"one acted, another did nothing (failed on its own)", {R::Acted, R::DidNothing}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString failure = display::sweepPageFailure(c.results);
        // Only whether there is a failure is compared, so a row does not show which of the two
        // messages came; the text is printed when the expectation fails.
        EXPECT_EQ(!failure.isEmpty(), c.fails) << failure.toStdString();
    }
}
