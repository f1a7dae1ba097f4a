// The progress bar, search field, reminder label, fields, tip box, carousel
// picture, badge and score view.
#include "ViewTestSupport.h"

#include "Class/View/BaseView/BaseCustomCell_iPad.h"
#include "Class/View/BaseView/FullScreenImageView.h"
#include "Class/View/BaseView/customNumberView.h"
#include "Class/View/CustomView/CustomRemindView.h"
#include "Class/View/CustomView/CustomTextField.h"
#include "Class/View/CustomView/LoginFields.h"
#include "Class/View/CustomView/QVScoreView.h"
#include "Class/View/CustomView/TintedProgressView.h"
#include "Class/View/CustomPickerView.h"
#include "Class/View/CustombgView.h"
#include "Class/View/OtherViews/QVTextView.h"
#include "Class/View/OtherViews/customTipView.h"
#include "Class/View/QVLabel/QVAlert.h"

#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"

#include <thread>

using namespace platform::ui;

class SmallViewsTest : public UiTest {};

TEST_F(SmallViewsTest, TintedProgressFillsItsDonePartOnly)
{
    struct Case {
        ProgressViewStyle style;
        double progress;
        // Expected inside the done part, read at x 100 and again at 511.
        QColor at100;
        // Expected beyond the done part, and read at x 512: half of 1024 is 512, so that is the
        // first pixel left unfilled.
        QColor at700;
    };
    const QColor tint(43, 134, 225);
    const Case cases[] = {
        {ProgressViewStyle::Default, 0.5, tint, QColor(0, 0, 0, 0)},
        {ProgressViewStyle::Default, 0, QColor(0, 0, 0, 0), QColor(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        TintedProgressView bar(c.style);
        bar.setFrame(Rect(0, 0, 1024, 10));
        bar.setProgress(c.progress);
        const QImage image = bar.snapshot();
        // Comparing rgba() values avoids a mismatch between colours that look the same but are
        // stored differently.
        EXPECT_EQ(image.pixelColor(100, 5).rgba(), c.at100.rgba());
        EXPECT_EQ(image.pixelColor(511, 5).rgba(), c.at100.rgba());
        EXPECT_EQ(image.pixelColor(512, 5).rgba(), c.at700.rgba());
    }
    // The bar style draws as the kit does and ignores the colour.
    TintedProgressView bar(ProgressViewStyle::Bar);
    // Full progress and a red tint make the check strict: the sampled pixel lies in the done part
    // and still must not be red.
    bar.setFrame(Rect(0, 0, 200, 10));
    bar.setProgress(1);
    bar.setTintColor(Qt::red);
    EXPECT_NE(bar.snapshot().pixelColor(100, 5), QColor(Qt::red));
    EXPECT_FALSE(TintedProgressView(Rect(0, 0, 10, 10)).tintColor().isValid());
}

TEST_F(SmallViewsTest, SearchFieldKeepsTextClearOfItsIconsAndClears)
{
    auto* field = new CustomTextField(Rect(100, 100, 300, 40));
    window->addSubview(field);
    // Of the 300 points of width, 55 stay free on the left and 45 on the right (300 - 55 - 200).
    // Editing uses the same rectangle, so the text does not jump when the field gets focus.
    EXPECT_EQ(field->textRectForBounds(field->bounds()), Rect(55, 8, 200, 40));
    EXPECT_EQ(field->editingRectForBounds(field->bounds()), Rect(55, 8, 200, 40));
    EXPECT_EQ(field->placeholder(), platform::localizedString("Search placeholder", QString()));
    EXPECT_FALSE(field->placeholder().isEmpty());
    EXPECT_EQ(field->returnKeyType(), ReturnKeyType::Search);
    EXPECT_TRUE(field->enablesReturnKeyAutomatically());
    ASSERT_NE(field->rightView(), nullptr);
    EXPECT_TRUE(field->rightView()->isHidden());

    field->setText("abc");
    // The right view is shown by hand, so the step does not depend on whether setText() reveals
    // it.
    field->rightView()->setHidden(false);
    auto* del = findSubviewsOfType<Button>(field->rightView()).front();
    // Sends the button's action directly, without a touch. Clearing must also hide the button's
    // holder and leave the field focused, so that typing can go on.
    del->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->rightView()->isHidden());
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(SmallViewsTest, ReminderSizesToIconAndText)
{
    const double icon = 20;  // exclamatory.png
    struct Case {
        QString text;
        quint16 size;
    };
    const Case cases[] = {{"HaveNoVideo text", 20}, {"small", 12}, {"", 0}};
    for (const auto& c : cases) {
        CustomRemindView v(c.text, c.size);
        // A size of 0 stands for 18 here. The case that uses it has an empty text, though, so its
        // measure is simply zero.
        const Size ts = c.text.isEmpty() ? Size() : textSize(c.text, fonts::systemFont(c.size ? c.size : 18),
                                                              Size(1000, 1000));
        // The width is text plus icon plus a gap of 2, the height that of the taller one. With the
        // empty text this gives 22 by 20.
        EXPECT_EQ(v.frame(), Rect(0, 0, ts.width + icon + 2, std::max(ts.height, icon))) << c.text.toStdString();
        EXPECT_EQ(v.iconView()->frame().y(), ts.height > icon ? (ts.height - icon) / 2 : 0);
        auto* label = qobject_cast<Label*>(v.viewWithTag(CustomRemindView::kTextTag));
        ASSERT_NE(label, nullptr);
        // The label starts at 22, past the icon and the gap. Whichever of icon and text is lower
        // is centred against the other; the label's offset and size are cut to whole points, while
        // the icon's offset is not.
        EXPECT_EQ(label->frame(), Rect(22, icon > ts.height ? std::trunc((icon - ts.height) / 2) : 0,
                                       std::trunc(ts.width), std::trunc(ts.height)));
        EXPECT_EQ(label->textColor(), QColor(163, 163, 163));
    }
    // A null text differs from an empty one: the empty text still gets a label of zero size, the
    // null text gets none. Code that looks the label up by tag must expect null.
    CustomRemindView none{QString(), 18};
    EXPECT_EQ(none.frame(), Rect(0, 0, icon + 2, icon));
    EXPECT_EQ(none.viewWithTag(CustomRemindView::kTextTag), nullptr);
    none.setTextLabelColor(Qt::red);  // nothing to colour
}

TEST_F(SmallViewsTest, LoginFieldOverlayFollowsTheTextAndEditingColours)
{
    auto* field = new QVLoginField(Rect(100, 100, 200, 40));
    window->addSubview(field);
    Label* overlay = field->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->text(), "");
    // The overlay is inset by 8 at the sides and 4 above and below: 200 - 16 is 184 and 40 - 8 is
    // 32.
    EXPECT_EQ(overlay->frame(), Rect(8, 4, 184, 32));
    field->setPlaceholder("账号");
    EXPECT_EQ(overlay->text(), QStringLiteral("账号"));
    // The overlay draws the placeholder, so the field's own stays empty; otherwise the text would
    // appear twice.
    EXPECT_EQ(field->placeholder(), "");
    field->setText("a");
    EXPECT_TRUE(overlay->isHidden());
    field->becomeFirstResponder();
    EXPECT_EQ(field->backgroundColor(), QColor(174, 181, 193));
    // Emptying the field during editing brings the overlay back in its editing colour. It takes
    // the idle colour only when the focus is given up.
    field->setText("");
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->textColor(), QColor(88, 92, 101));
    field->resignFirstResponder();
    EXPECT_EQ(overlay->textColor(), QColor(78, 82, 89));
    EXPECT_EQ(field->backgroundColor(), QColor(133, 139, 148));
}

TEST_F(SmallViewsTest, FieldsBackgroundsAndTips)
{
    HighLightTextField hl(Rect(0, 0, 200, 44));
    EXPECT_EQ(hl.textField()->frame(), Rect(13, 13, 172, 18));
    // The field takes the clicks anywhere in the box drawn around it.
    EXPECT_EQ(hl.textField()->touchArea(), Rect(-13, -13, 200, 44));
    // The right cap ends flush with the box: 186 + 14 is 200.
    EXPECT_EQ(hl.rImageView()->frame(), Rect(186, 0, 14, 44));
    EXPECT_EQ(hl.lImageView()->image().name(), "textFaild_nomal_l.png");
    hl.loadHighted();
    EXPECT_EQ(hl.mImageView()->image().name(), "textFaild_hightLight_m.png");

    const Image piece = Image::named("textFaild_nomal_m.png");
    CustombgView bg(Rect(0, 0, 100, 30), piece, piece, piece);
    ASSERT_EQ(bg.subviews().size(), 3u);
    // The middle piece gets what the two ends leave: 100 - 11 - 11 is 78.
    EXPECT_EQ(bg.subviews()[1]->frame(), Rect(11, 0, 78, 30));
    EXPECT_EQ(bg.subviews()[2]->frame(), Rect(89, 0, 11, 30));

    customTipView tip(Rect(5, 6, 300, 10), "一条很长的提示文字，会在框里折成几行显示出来。", "unused.png");
    auto* label = tip.viewWithTag(customTipView::kLabelTag);
    ASSERT_NE(label, nullptr);
    // The height of 10 passed in is dropped in favour of the label's height plus 12, and the width
    // shrinks from 300 to 294. A label higher than one line shows that the text has wrapped.
    EXPECT_EQ(tip.frame(), Rect(5, 6, 294, label->frame().height() + 12));
    EXPECT_GT(label->frame().height(), fonts::lineHeight(fonts::systemFont(20)));
    // Without text only the 12 points of padding remain.
    EXPECT_EQ(customTipView::calcuCustomTipViewSize(QString()), Size(0, 12));

    EXPECT_FALSE(QVTextView().canBecomeFirstResponder());
    EXPECT_FALSE(BaseCustomCell_iPad().setImageUrl("http://127.0.0.1/a.jpg", 0));
}

TEST_F(SmallViewsTest, CarouselPictureReportsTagMinusOne)
{
    struct Recorder : FullScreenImageViewDelegate {
        std::vector<int> clicks;
        void coverDidClick(int index) override { clicks.push_back(index); }
    } recorder;
    // Tags count from 1 and the delegate's indexes from 0, so the click on tag 1 must arrive as 0.
    auto* picture = new FullScreenImageView(Rect(100, 100, 200, 100));
    picture->setTag(1);
    picture->setDelegate(&recorder);
    window->addSubview(picture);
    viewtest::stroke(picture, Point(50, 50), {});
    EXPECT_EQ(recorder.clicks, std::vector<int>{0});
}

TEST_F(SmallViewsTest, BadgeNumberAndBounce)
{
    // Made without a number, the badge has no label, and setting a number later does not create
    // one.
    customNumberView plain(Rect(0, 0, 24, 24));
    plain.setNumber(5);  // no label: nothing changes
    EXPECT_TRUE(plain.subviews().empty());

    auto* badge = new customNumberView(Rect(100, 100, 24, 24), 3);
    window->addSubview(badge);
    auto* label = qobject_cast<Label*>(badge->viewWithTag(customNumberView::kNumberTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "3");
    badge->setNumber(12);
    EXPECT_EQ(label->text(), "12");
    EXPECT_FALSE(badge->isUserInteractionEnabled());
    // The resting centre is taken before the animation starts; stopping halfway must bring the
    // badge back to exactly this point.
    const Point rest = badge->center();
    badge->startAnimation();
    EXPECT_EQ(keyframes::animationKeys(badge), std::vector<QString>{"BounceAnimation"});
    // A quarter of a second being an eighth of the round, one round lasts 2 s.
    time.advance(0.25);  // an eighth of the round: 3 points down
    EXPECT_NEAR(badge->center().y, rest.y + 3, 0.2);
    badge->stopAnimation();
    EXPECT_EQ(badge->center(), rest);
}

TEST_F(SmallViewsTest, ScoreTextRoundsOnceToTenths)
{
    // 6.05 is stored as a double slightly below 6.05, so rounding once gives 6.0; going through
    // hundredths first would give 6.1. The float cases, such as 8.2f at about 8.1999998, must not
    // slip to the tenth below.
    const std::pair<double, const char*> cases[] = {
        {0, "0.0"}, {7, "7.0"}, {6.5, "6.5"}, {6.05, "6.0"}, {10, "10.0"}, {8.2f, "8.2"}, {9.9f, "9.9"}, {4.3f, "4.3"},
    };
    for (auto [score, text] : cases)
        EXPECT_EQ(QVScoreView::scoreText(score), QString::fromLatin1(text)) << score;
}

TEST_F(SmallViewsTest, ScoreViewDrawsNothingUntilScored)
{
    auto* view = new QVScoreView(Rect(10, 20, 50, 50));
    window->addSubview(view);
    // The view keeps the given origin but replaces the 50 by 50 with its own size.
    EXPECT_EQ(view->frame(), Rect(10, 20, 185, 36));
    const QImage blank = view->snapshot();
    bool anything = false;
    // Looks at the alpha of every pixel, so even a faint mark anywhere would count as drawing.
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            anything = anything || blank.pixelColor(x, y).alpha() != 0;
    EXPECT_FALSE(anything);
    EXPECT_TRUE(view->scoreImage().isNull());
    // Zero is a real score and gets a picture; the unscored state is the one before the first
    // setScore().
    view->setScore(0);
    EXPECT_FALSE(view->scoreImage().isNull());
    EXPECT_NE(view->snapshot(), blank);
    view->setScore(-1);
    EXPECT_TRUE(view->unScoreImage().isNull());
}

TEST_F(SmallViewsTest, ScoreViewsRenderedOffscreen)
{
    // Six rows of 40 plus 10 make 250. The last view starts at 205 and is 36 high, so it ends at
    // 241, inside the panel.
    auto* panel = new View(Rect(0, 0, 205, 6 * 40 + 10));
    panel->setBackgroundColor(Qt::white);
    window->addSubview(panel);
    const double scores[] = {0, 7, 6.5, 6.05, 8.2f, 10};
    for (int i = 0; i < 6; ++i) {
        // The size of zero does not matter, since the view sets its own.
        auto* v = new QVScoreView(Rect(10, 5 + 40 * i, 0, 0));
        v->setScore(scores[i]);
        panel->addSubview(v);
    }
    EXPECT_TRUE(uitest::renderToPng(panel, "/tmp/views-score.png", 2));
}

TEST_F(SmallViewsTest, AlertShortcutShowsThroughTheMainThread)
{
    struct Listener : QObject, AlertViewDelegate {
        std::vector<int> pressed;
        void alertViewClickedButtonAtIndex(AlertView*, int index) override { pressed.push_back(index); }
    } listener;
    // The thread is joined before the main thread handles anything, so the call must queue the
    // alert and return. If it waited for the main thread, the join would never end.
    std::thread([&] { QVAlert::showWithTitle("提示", &listener, "消息", "知道了", &listener); }).join();
    EXPECT_EQ(uitest::findButtonWithTitle("知道了"), nullptr);  // queued, not shown yet
    // Runs the queued work on this thread; only from here on can the alert's button be found.
    platform::mainthread::drain();
    Button* ok = uitest::findButtonWithTitle("知道了");
    ASSERT_NE(ok, nullptr);
    EXPECT_NE(uitest::findViewWithText("消息"), nullptr);
    uitest::tap(ok);
    time.advance(1);
    EXPECT_EQ(listener.pressed, std::vector<int>{0});
}

TEST_F(SmallViewsTest, RestyledPickerHasAClearBackgroundAndNoBand)
{
    struct Minutes : PickerViewDataSource {
        int numberOfComponentsInPickerView(PickerView*) override { return 1; }
        int numberOfRowsInComponent(PickerView*, int) override { return 60; }
    } minutes;
    auto* picker = new CustomPickerView(Rect(0, 0, 200, 216));
    window->addSubview(picker);
    picker->setDataSource(&minutes);
    // Taking a picture makes the picker draw, so the restyling is in place before it is checked.
    // The checks rely on the order of subviews, with the background first and the band last.
    picker->snapshot();
    EXPECT_EQ(picker->subviews().front()->backgroundColor().alpha(), 0);
    EXPECT_TRUE(picker->subviews().back()->isHidden());
    // Asking for the indicator and reloading are the two steps that could bring the band back; it
    // must still be hidden after the next drawing.
    picker->setShowsSelectionIndicator(true);
    picker->reloadAllComponents();
    picker->snapshot();
    EXPECT_TRUE(picker->subviews().back()->isHidden());
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 60);
}
