// The older player panels through their own interfaces: the sliding
// quality column, the compact chooser and the skip prompt.
#include "Class/View/PlayerPanels/PlayerPanels.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// One object plays all three delegate roles. The lists keep every report in order, so a repeated
// or unwanted call shows up as an extra entry and not just as a changed last value.
struct QualityListener : VideoQualitySelectViewProtocol, customVideoQualitySelectViewDelegate, customVideoSkipViewDelegate {
    void videoQualityChanged(int quality) override { changed << quality; }
    void videoQualitySelected(int quality) override { selected << quality; }
    void customVideoDidSkip() override { ++skips; }
    QList<int> changed;
    QList<int> selected;
    int skips = 0;
};

class PlayerPanels : public ::testing::Test {
protected:
    void SetUp() override { window.makeKeyAndVisible(); }
    // Declared before the window, so virtual time exists before it and is destroyed after it.
    testing_support::VirtualTime clock;
    Window window;
    QualityListener listener;
};

TEST_F(PlayerPanels, TheQualityColumnOffersTwoOrMoreQualities)
{
    auto* column = new VideoQualitySelectView();
    window.addSubview(column);
    column->setCenter(Point(980, 300));
    column->setDelegate(&listener);

    // A mask of 2 has one bit set, which leaves nothing to choose: no buttons are made and the
    // column's centre rests half its width beyond the right edge at 1024, just out of sight.
    column->setQualityMask(2);
    EXPECT_EQ(column->buttonCount(), 0);
    clock.advance(0.4);
    EXPECT_EQ(column->center().x, 1024 + column->bounds().width() / 2);

    // 1 | 4 gives two buttons, and the second argument marks quality 1 as current, which disables
    // its button.
    column->setQualityMask(1 | 4, 1);
    clock.advance(0.4);
    ASSERT_EQ(column->buttonCount(), 2);
    EXPECT_EQ(column->center().x, 980);
    const double top = column->buttonForBit(1)->frame().y();
    // Buttons are stacked by their order among the offered bits: bit 4 sits one step of 42 below
    // bit 1, with no gap for the missing bit 2.
    EXPECT_EQ(column->buttonForBit(4)->frame().y(), top + 42);
    EXPECT_FALSE(column->buttonForBit(1)->isEnabled());

    column->buttonTapped(1); // the selected one
    EXPECT_TRUE(listener.changed.isEmpty());
    // Hiding starts a slide, and taps are dropped until it ends. The same tap counts once 0.4
    // seconds have passed.
    column->setHidden(true);
    column->buttonTapped(4); // while moving
    EXPECT_TRUE(listener.changed.isEmpty());
    clock.advance(0.4);
    column->buttonTapped(4);
    EXPECT_EQ(listener.changed, QList<int>{4});
    EXPECT_EQ(column->quality(), 4);
}

TEST_F(PlayerPanels, TheCompactChooserListsItsQualitiesFromTheTop)
{
    // 15 sets four bits, hence four rows. They start at y 8 and are 34 apart, so the last ends at
    // 8 + 3 * 34 + 24 = 134, inside the height of 146.
    EXPECT_EQ(customVideoQualitySelectView::calcuVideoQualitySelectViewSize(15), Size(65, 146));
    auto* chooser = new customVideoQualitySelectView(Rect(Point(0, 0), Size(65, 146)), 15);
    window.addSubview(chooser);
    chooser->setDelegate(&listener);
    QStringList titles;
    for (Button* b : chooser->buttons())
        titles << b->titleForState(ControlStateNormal);
    EXPECT_EQ(titles, (QStringList{"普通", "高清", "超清", "720P"}));
    EXPECT_EQ(chooser->buttons().at(2)->frame(), Rect(6, 8 + 68, 52, 24));
    // The buttons run from the lowest bit up, so index 3 reports quality 8.
    chooser->buttonTapped(chooser->buttons().at(3));
    EXPECT_EQ(listener.selected, QList<int>{8});
    EXPECT_EQ(chooser->getCurrVideoQuality(), 8);
}

TEST_F(PlayerPanels, TheSkipPromptTakesLabelTouchesOnlyWithItsOwnText)
{
    const QString text = QStringLiteral("跳过片头和片尾");
    auto* prompt = new customVideoSkipView(Rect(Point(0, 0), customVideoSkipView::calcuCustomVideoSkipViewSize(text)), text);
    window.addSubview(prompt);
    prompt->setDelegate(&listener);
    EXPECT_EQ(prompt->settingButton()->frame().x(), prompt->label()->frame().width() + 14);
    const Point inside = prompt->label()->frame().center();
    prompt->touchEndedAt(inside);
    EXPECT_EQ(listener.skips, 1);
    // Once the text is replaced, a touch on the label no longer skips, so the count stays at 1.
    // The centre is read again because the point has to lie in the label as it is now.
    prompt->setVideoSkipSettingLabelText(QStringLiteral("已跳过片头"));
    prompt->touchEndedAt(prompt->label()->frame().center());
    EXPECT_EQ(listener.skips, 1);
}

} // namespace
