// The list of what can be tapped on the screen (ControlsReport.h): enabled
// controls, cells, tap recognizers' views, only where a tap reaches them;
// and the line of each tap, naming who took it.
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/ControlsReport.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Testing.h"
#include "support/LogCapture.h"

#include <QLoggingCategory>
#include <QStringList>

using namespace platform::ui;

namespace {

// The UI kit's debug lines on while it lives.
class ControlsReportDebugLines {
public:
    ControlsReportDebugLines() { QLoggingCategory::setFilterRules(QStringLiteral("nimb.ui.debug=true")); }
    ~ControlsReportDebugLines() { QLoggingCategory::setFilterRules(QString()); }
};

QStringList controlsReportLines(const testing_support::LogCapture& capture, const QString& start)
{
    QStringList out;
    for (const auto& line : capture.lines(QtDebugMsg, QStringLiteral("nimb.ui")))
        if (line.text.startsWith(start))
            out.append(line.text);
    return out;
}

Button* controlsReportButton(const QString& title, const Rect& frame)
{
    auto* button = new Button(frame);
    button->setTitle(title);
    return button;
}

} // namespace

class ControlsReportTest : public UiTest {};

TEST_F(ControlsReportTest, ListsWhatATapReachesAndNothingElse)
{
    ControlsReportDebugLines debug;
    testing_support::LogCapture capture;
    window->addSubview(controlsReportButton(QStringLiteral("shown"), Rect(10, 30, 100, 40)));
    Button* disabled = controlsReportButton(QStringLiteral("disabled"), Rect(10, 100, 100, 40));
    disabled->setEnabled(false);
    window->addSubview(disabled);
    Button* hidden = controlsReportButton(QStringLiteral("hidden"), Rect(10, 160, 100, 40));
    hidden->setHidden(true);
    window->addSubview(hidden);
    window->addSubview(controlsReportButton(QStringLiteral("covered"), Rect(10, 220, 100, 40)));
    window->addSubview(new View(Rect(0, 210, 200, 60))); // lies over it, takes its touches
    window->addSubview(controlsReportButton(QStringLiteral("off the screen"), Rect(2000, 30, 100, 40)));
    auto* tappable = new View(Rect(300, 30, 80, 80));
    tappable->addGestureRecognizer(new TapGestureRecognizer(nullptr, [](GestureRecognizer*) {}));
    window->addSubview(tappable);

    controlsreport::report();
    const QStringList controls = controlsReportLines(capture, QStringLiteral("control "));
    const Point shownAt = uitest::screenPointOf(window->subviews().front());
    const int x = qRound(shownAt.x);
    const int y = qRound(shownAt.y);
    // Front first: the tappable view was added last.
    EXPECT_EQ(controls,
              QStringList({QStringLiteral("control tap platform::ui::View at %1,%2 in %3,%4 80x80 \"\"")
                               .arg(x + 280)
                               .arg(y + 20)
                               .arg(x + 240)
                               .arg(y - 20),
                           QStringLiteral("control button platform::ui::Button at %1,%2 in %3,%4 100x40 \"shown\"")
                               .arg(x)
                               .arg(y)
                               .arg(x - 50)
                               .arg(y - 20)}));
    EXPECT_EQ(controlsReportLines(capture, QStringLiteral("controls listed")), QStringList({"controls listed 2"}));
}

TEST_F(ControlsReportTest, EachTapNamesWhoTookIt)
{
    ControlsReportDebugLines debug;
    testing_support::LogCapture capture;
    Button* button = controlsReportButton(QStringLiteral("go"), Rect(10, 30, 100, 40));
    window->addSubview(button);
    auto* plain = new View(Rect(300, 30, 80, 80));
    window->addSubview(plain);

    uitest::tap(button);
    uitest::tap(plain);
    const QStringList taps = controlsReportLines(capture, QStringLiteral("touch ended"));
    ASSERT_EQ(taps.size(), 2) << taps.join('\n').toStdString();
    EXPECT_TRUE(taps[0].endsWith(QStringLiteral("on platform::ui::Button, taken by platform::ui::Button"))) << taps[0].toStdString();
    // A plain view passes the touch up its chain to the application.
    EXPECT_TRUE(taps[1].endsWith(QStringLiteral("on platform::ui::View, taken by platform::ui::Application")))
        << taps[1].toStdString();
}

// With the kit's debug lines off, a tap leaves nothing behind on the window
// (who took it travels with the touch, read only for the log line).
TEST_F(ControlsReportTest, ATapLeavesNothingOnTheWindowWhileTheLogIsOff)
{
    testing_support::LogCapture capture;
    auto* plain = new View(Rect(300, 30, 80, 80));
    window->addSubview(plain);
    uitest::tap(plain);
    EXPECT_TRUE(window->dynamicPropertyNames().isEmpty()) << window->dynamicPropertyNames().join(' ').toStdString();
    EXPECT_TRUE(controlsReportLines(capture, QStringLiteral("touch ended")).isEmpty());
}
