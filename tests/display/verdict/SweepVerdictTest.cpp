// What the sweep makes of a control and of a page (SweepVerdict.h), on
// lists made by hand: each case one control and what came of its tap.
#include "verdict/SweepVerdict.h"

#include <gtest/gtest.h>

using display::InertControl;
using display::ScreenControl;
using display::SweepResult;
using display::SweepTap;

namespace {

ScreenControl sweepVerdictControl(const QString& kind, const QString& className, const QString& text)
{
    return ScreenControl{kind, className, QPoint(100, 100), QRect(80, 90, 40, 20), text};
}

} // namespace

TEST(SweepVerdictTest, AControlPassesOnlyWhenItActedOrItsPageSaysWhyNot)
{
    const std::vector<InertControl> inert{{QStringLiteral("platform::ui::Button"), QStringLiteral("1-30"),
                                           QStringLiteral("the range shown"), {}}};
    const std::vector<InertControl> notReached{{QStringLiteral("platform::ui::Button"), QStringLiteral("skip"),
                                                QStringLiteral("shows only while the pre-roll plays"), {}}};
    const ScreenControl button = sweepVerdictControl(QStringLiteral("button"), QStringLiteral("platform::ui::Button"),
                                                     QStringLiteral("play"));
    const ScreenControl range = sweepVerdictControl(QStringLiteral("button"), QStringLiteral("platform::ui::Button"),
                                                    QStringLiteral("1-30"));
    const ScreenControl skip = sweepVerdictControl(QStringLiteral("button"), QStringLiteral("platform::ui::Button"),
                                                   QStringLiteral("skip"));
    const ScreenControl poster = sweepVerdictControl(QStringLiteral("view"), QStringLiteral("PosterView"), QString());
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
        SCOPED_TRACE(c.name);
        const display::SweepVerdict verdict = display::sweepVerdict(c.control, c.tap, inert, notReached);
        EXPECT_EQ(verdict.result, c.result);
        EXPECT_EQ(!verdict.failure.isEmpty(), c.fails) << verdict.failure.toStdString();
        EXPECT_FALSE(verdict.outcome.isEmpty());
    }
}

TEST(SweepVerdictTest, APageWithNoControlOfItsOwnFails)
{
    const ScreenControl tab = sweepVerdictControl(QStringLiteral("button"), QStringLiteral("TabButton"), QString());
    const std::vector<QRect> tabBar{QRect(0, 700, 1024, 68)};
    const ScreenControl onTabBar{tab.kind, tab.className, QPoint(100, 730), QRect(80, 710, 40, 40), tab.text};
    const struct {
        const char* name;
        std::vector<ScreenControl> controls;
        bool fails;
    } cases[] = {
        {"no controls", {}, true},
        {"only the tab bar's", {onTabBar}, true},
        {"one of its own", {onTabBar, tab}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!display::sweepPageFailure(c.controls, tabBar).isEmpty(), c.fails);
    }
}
