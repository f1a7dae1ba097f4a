// The line-drawn label's split and height, and the star rating's figures,
// partial star and scoring by touch.
#include "ViewTestSupport.h"

#include "Class/View/CustomView/StarView.h"
#include "Class/View/QVLabel/QVLabel.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QFontMetricsF>

using namespace platform::ui;

class QVLabelTest : public UiTest {
protected:
    // The height of 30 is a starting value that the label replaces once it has split a text. Line
    // breaking is switched on before any text is set, since without it no lines are kept.
    QVLabel* make(double width, unsigned lineSpace = 10)
    {
        auto* label = new QVLabel(Rect(10, 20, width, 30));
        label->setAutoBreakLine(true);
        label->setLineSpace(lineSpace);
        window->addSubview(label);
        return label;
    }
};

TEST_F(QVLabelTest, HeightFollowsTheLinesThatCarryText)
{
    // Lines and heights are worked out with this font, so the comparison holds as long as the
    // label uses the same one.
    const QFont font = fonts::systemFont(16);
    struct Case {
        QString text;
        double width;
        int realLines;
    };
    // Where the mixed text breaks depends on the fonts of the machine, so it carries -1 and the
    // test asks for more than three lines instead of a fixed number.
    const Case cases[] = {
        {"one line", 300, 1},
        {"first\n\nsecond", 300, 2},  // the blank line takes no room
        {QStringLiteral("中文和Latin混排的标题 that wraps across several lines of a narrow label"), 120, -1},
    };
    for (const auto& c : cases) {
        QVLabel* label = make(c.width);
        label->setText(c.text);
        ASSERT_TRUE(label->lines().has_value());
        const auto expected = splitTextIntoLines(c.text, font, c.width);
        EXPECT_EQ(label->lines()->size(), qsizetype(expected.size()));
        int n = 0;
        // A blank line appears in the split as an entry that starts with a newline. It stays in
        // lines() but not in the count, so \"first\\n\\nsecond\" has two real lines.
        for (const QString& l : expected)
            n += l.startsWith('\n') ? 0 : 1;
        if (c.realLines > 0)
            EXPECT_EQ(n, c.realLines) << c.text.toStdString();
        else
            EXPECT_GT(n, 3);
        EXPECT_EQ(label->getRealLineCnt(), n);
        const double lh = textSize(label->lines()->first(), font, Size(c.width, 10000)).height;
        EXPECT_DOUBLE_EQ(label->lineHeight(), lh);
        // The gap stands between lines and not after the last: two real lines take 2 * lh + 10.
        EXPECT_DOUBLE_EQ(label->frame().height(), lh * n + 10 * (n - 1)) << c.text.toStdString();
        EXPECT_EQ(label->frame().origin, Point(10, 20));
    }
}

TEST_F(QVLabelTest, SameTextDoesNotSplitAgainAndEmptyTextKeepsTheFrame)
{
    QVLabel* label = make(300);
    label->setText("alpha beta gamma");
    const auto lines = label->lines();
    // The frame gets narrower but the text stays equal, so the old split must survive until
    // adjustFrame is called.
    label->setSize(Size(40, 10));
    label->setText("alpha beta gamma");
    EXPECT_EQ(label->lines(), lines);
    label->adjustFrame();  // asked for: splits at the new width
    EXPECT_GT(label->lines()->size(), lines->size());

    QVLabel* empty = make(200);
    empty->setText("");
    EXPECT_EQ(empty->frame(), Rect(10, 20, 200, 30));
    EXPECT_EQ(empty->getRealLineCnt(), 0);
    EXPECT_EQ(empty->getTextHeight(), 0);

    // Never added to a window, so the test has to delete it. Without automatic breaking it has no
    // split at all.
    QVLabel* plain = new QVLabel(Rect(0, 0, 100, 40));
    plain->setText("not split");
    EXPECT_FALSE(plain->lines().has_value());
    delete plain;
}

TEST_F(QVLabelTest, FocusLayoutEndsTheFirstLineAt286)
{
    for (bool relayout : {false, true}) {
        QVLabel* label = make(400);
        label->setBFocusUsed(true);
        label->setBReLayout(relayout);
        label->setText("Focus title");
        const double w1 = QFontMetricsF(label->font()).horizontalAdvance("Focus title");
        // The title's right edge lies at 286 whatever its width, hence x = 286 - w1. Both layouts
        // share their bottom edge: 40 + 59 and 72 + 27 are both 99.
        EXPECT_EQ(label->frame(), relayout ? Rect(286 - w1, 40, 400, 59) : Rect(286 - w1, 72, 400, 27));
    }
}

class StarViewTest : public UiTest {
protected:
    StarView* make()
    {
        auto* stars = new StarView();
        // Width 0 and height 22 do not last. The view sizes itself to five star pictures with four
        // gaps of 2, which gives 5 * w + 8, and takes the height of the picture.
        stars->setFrame(Rect(50, 60, 0, 22));
        stars->setStarInterval(2);
        window->addSubview(stars);
        return stars;
    }
    // The score is shown by two labels, found by their tags; joined they give the full figure.
    static QString figures(StarView* v)
    {
        return qobject_cast<Label*>(v->viewWithTag(StarView::kIntegerTag))->text()
            + qobject_cast<Label*>(v->viewWithTag(StarView::kDecimalTag))->text();
    }
};

TEST_F(StarViewTest, FiguresAndPartialStar)
{
    StarView* v = make();
    const double w = v->defaultImage().size().width;
    ASSERT_GT(w, 0);
    EXPECT_EQ(v->frame(), Rect(50, 60, 5 * w + 8, v->defaultImage().size().height));
    const Image lit = Image::named("blue star 17-17.png");
    struct Case {
        double score;
        QString shown;
        int fullStars;
        double partialFraction;  // of a star's width; 0 for none
    };
    // Each star is worth two points: 7.34 / 2 = 3.67, so three full stars and 0.67 of a fourth.
    // The figure is rounded to one decimal but the star is not: 7.96 shows 8.0 and still lights
    // 3.98 stars. For 6.005 the rest is 0.0025 of a star, which lies within the tolerance used
    // below.
    const Case cases[] = {
        {7.34, "7.3", 3, 0.67}, {7.36, "7.4", 3, 0.68}, {7.93, "7.9", 3, 0.965}, {7.96, "8.0", 3, 0.98},
        {9.5, "9.5", 4, 0.75},  {10, "10.0", 5, 0},     {6.005, "6.0", 3, 0},    {0.005, "0.0", 0, 0},
    };
    for (const auto& c : cases) {
        v->setScore(c.score, lit);
        EXPECT_EQ(figures(v), c.shown) << c.score;
        int litStars = 0;
        for (ImageView* s : v->starImgViewArray())
            litStars += s->image() == lit ? 1 : 0;
        EXPECT_EQ(litStars, c.fullStars) << c.score;
        // The partial star's view may be missing, and that reads as width 0.
        const double partial = v->semiStarImgView() ? v->semiStarImgView()->frame().width() : 0;
        EXPECT_NEAR(partial, c.partialFraction * w, 0.01 * w) << c.score;
        // Each score sizes the view from the set-up frame again.
        EXPECT_EQ(v->frame().x(), 50);
    }
}

TEST_F(StarViewTest, TouchScoresByStarWidthBands)
{
    StarView* v = make();
    auto* thanks = new Label(Rect(0, 0, 100, 20));
    window->addSubview(thanks);
    v->setTextLabel(thanks);
    const double a = v->defaultImage().size().width;
    struct Case {
        double x;
        double score;
        bool thanked;
    };
    // A touch within a star scores two points for each star up to it, so 2 * a + 1 lies in the
    // third and gives 6. Left of 5 the score is 0 with thanks. The positions 5 and a themselves
    // belong to no band: they give 0 without thanks, even though the case before a had scored 2.
    const Case cases[] = {
        {4, 0, true}, {5, 0, false}, {a - 1, 2, true}, {a, 0, false}, {2 * a + 1, 6, true}, {4 * a + 1, 10, true},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a text found afterwards comes from this touch.
        thanks->setText("");
        v->postscoreWithTouch(c.x);
        EXPECT_EQ(v->getScore(), c.score) << c.x;
        EXPECT_EQ(thanks->text(), c.thanked ? QStringLiteral("谢谢评分！") : QString()) << c.x;
        EXPECT_TRUE(v->PostScore());
    }
    // A drag across the stars scores on every move.
    viewtest::stroke(v, Point(1, 5), {Point(a + 1, 5), Point(3 * a + 1, 5)});
    // The last move ends at 3 * a + 1, in the fourth star, so its score of 8 replaces the one from
    // the move before.
    EXPECT_EQ(v->getScore(), 8);

    // A reset takes back the posted state, the figures and the text of the attached label
    // together.
    v->resetStarImgs();
    EXPECT_FALSE(v->PostScore());
    EXPECT_EQ(figures(v), "0.0");
    EXPECT_EQ(thanks->text(), QStringLiteral("欢迎评分"));
}
