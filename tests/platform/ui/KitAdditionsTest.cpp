// Line ranges of wrapped text, parts of images under a flipped context,
// and key-frame position animations.
#include "platform/ui/UiTestSupport.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageParts.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

#include <QPainter>

#include <limits>

using namespace platform::ui;

TEST(SplitTextIntoLines, KeepsEachLinesExactCharacters)
{
    const QFont font = fonts::systemFont(16);
    struct Case {
        QString text;
        double width;
        std::vector<QString> lines;
    };
    // A line keeps the break that ends it, and "\r\n" counts as one break. An empty text has no
    // lines, but an empty line in the middle is a line holding just its break. In the last case
    // the width is measured from "aaa " in the same font, so the wrap falls there whatever font is
    // installed, and the space stays with the first line.
    const Case cases[] = {
        {"", 100, {}},
        {"one", 1000, {"one"}},
        {"one\n\ntwo", 1000, {"one\n", "\n", "two"}},
        {"one\r\ntwo", 1000, {"one\r\n", "two"}},
        {"aaa bbb", textSize("aaa ", font).width + 2, {"aaa ", "bbb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitTextIntoLines(c.text, font, c.width), c.lines) << c.text.toStdString();

    // Chinese text breaks between any two characters; a long Latin word that
    // does not fit a line by itself breaks between characters. Joined, the
    // lines give the text back.
    const QString mixed = QStringLiteral("中文标题 with Latin words 和更多的中文字符以及一个很长的词 Supercalifragilistic");
    const auto lines = splitTextIntoLines(mixed, font, 90);
    // Makes sure the text really wrapped; a single unbroken line would pass the joining check
    // below.
    ASSERT_GT(lines.size(), 3u);
    QString joined;
    for (const QString& l : lines) {
        // Spaces at a line's end may hang over the width, so they are trimmed before measuring.
        // The limit of 92 allows 2 points over the requested 90 for differences in measuring.
        EXPECT_LE(textSize(l.trimmed(), font).width, 92) << l.toStdString();
        joined += l;
    }
    EXPECT_EQ(joined, mixed);
}

TEST(ImageParts, FlippedDrawingMirrorsThePlaceNotThePicture)
{
    // A 4 x 2 picture: left half red, right half blue; top row only.
    QImage pixels(4, 2, QImage::Format_ARGB32);
    // The bottom row stays transparent so that an upright picture can be told from one turned
    // upside down.
    pixels.fill(Qt::transparent);
    pixels.setPixelColor(0, 0, Qt::red);
    pixels.setPixelColor(1, 0, Qt::red);
    pixels.setPixelColor(2, 0, Qt::blue);
    pixels.setPixelColor(3, 0, Qt::blue);
    const Image image(pixels);

    QImage canvas(8, 10, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter p(&canvas);
        // The right half of the picture into (0, 0, 2, 2) of a context flipped over 10.
        drawImagePartFlipped(p, image, Rect(2, 0, 2, 2), Rect(0, 0, 2, 2), 10);
    }
    // Under a flip over 10, the target's rows 0 to 2 land on 8 to 10. Row 8 is coloured and row 9
    // clear, as in the source; a mirrored picture would have them swapped. Blue shows that the
    // right half was taken.
    EXPECT_EQ(canvas.pixelColor(0, 8), QColor(Qt::blue));  // upright: top row coloured
    EXPECT_EQ(canvas.pixelColor(0, 9).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(0, 0).alpha(), 0);
}

class KeyframeTest : public UiTest {};
class KitViewTest : public UiTest {};

TEST_F(KeyframeTest, PositionRunsThroughThePathUntilRemoved)
{
    auto* view = new View(Rect(0, 0, 10, 10));
    window->addSubview(view);
    const Point c = view->center();
    // Three points make two legs of 1 s each within the 2 s duration, repeated without end. The
    // view's own center() reports the moving place, so the starting centre is saved beforehand to
    // compare with.
    keyframes::addPositionAnimation(view, "Bounce", {c, Point(c.x, c.y + 4), c}, 2.0,
                                    std::numeric_limits<double>::infinity());
    EXPECT_EQ(keyframes::animationKeys(view), std::vector<QString>{"Bounce"});
    time.advance(0.5);  // a quarter: halfway to the second point
    EXPECT_NEAR(view->center().y, c.y + 2, 0.2);
    time.advance(0.5);
    EXPECT_NEAR(view->center().y, c.y + 4, 0.2);
    // At 3 s the second pass is 1 s old, which is the middle point again.
    time.advance(2.0);  // repeats
    EXPECT_NEAR(view->center().y, c.y + 4, 0.2);
    // Removal puts the view back at its starting centre even though it was 4 points away at that
    // moment.
    keyframes::removeAllAnimations(view);
    EXPECT_EQ(view->center(), c);
    EXPECT_TRUE(keyframes::animationKeys(view).empty());

    // A finite animation ends by itself and puts the view back.
    keyframes::addPositionAnimation(view, "Once", {c, Point(c.x + 10, c.y)}, 1.0, 1);
    // The single pass lasts 1 s. Afterwards the view is at its starting centre, not at the path's
    // last point 10 to the right, and the key is gone.
    time.advance(1.5);
    EXPECT_EQ(view->center(), c);
    EXPECT_TRUE(keyframes::animationKeys(view).empty());
}

namespace {
// A field whose text sits in the right half of its bounds.
class RightHalfField : public TextField {
public:
    using TextField::TextField;
    // For bounds of 200 x 30 this gives (100, 0, 100, 30), so any ink left of column 100 means
    // that the override was not used.
    Rect textRectForBounds(const Rect& b) const override { return Rect(b.width() / 2, 0, b.width() / 2, b.height()); }
};

// Counts the columns from "from" up to but not including "to" that hold at least one pixel that is
// not fully transparent. Leaving the inner loop at the first hit counts a column once, however
// tall the glyph. Both limits must lie within the image's width.
int inkColumns(const QImage& image, int from, int to)
{
    int columns = 0;
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).alpha() != 0) {
                ++columns;
                break;
            }
    return columns;
}
} // namespace

TEST_F(KitViewTest, TextFieldDrawsTextAndPlaceholderInTheSubclassRectangles)
{
    RightHalfField field(Rect(0, 0, 200, 30));
    field.setFont(fonts::systemFont(16));
    for (const QString& kind : {QStringLiteral("text"), QStringLiteral("placeholder")}) {
        if (kind == "text")
            field.setText("WWWW");
        else {
            // The text from the first pass has to go, because a placeholder shows only in an empty
            // field.
            field.setText("");
            field.setPlaceholder("WWWW");
        }
        const QImage image = field.snapshot();
        EXPECT_EQ(inkColumns(image, 0, 100), 0) << kind.toStdString();
        EXPECT_GT(inkColumns(image, 100, 200), 10) << kind.toStdString();
    }
}

TEST(BundleImage, ReadsTheFileByNameAndType)
{
    const Image byName = imageFromBundleFile("star_dark", "png");
    ASSERT_FALSE(byName.isNull());
    EXPECT_EQ(byName.size(), Size(22, 22));
    // The extension may also be part of the name, with no separate type given. A missing file
    // gives a null image, as the next check shows.
    EXPECT_FALSE(imageFromBundleFile("star_dark.png").isNull());
    EXPECT_TRUE(imageFromBundleFile("no_such_picture", "png").isNull());
}

namespace {
// Feeds the picker two wheels, of 24 and 60 rows, and records each reported selection as {row,
// component} in the order it arrives.
struct Hours : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::pair<int, int>> picked;
    int numberOfComponentsInPickerView(PickerView*) override { return 2; }
    int numberOfRowsInComponent(PickerView*, int component) override { return component == 0 ? 24 : 60; }
    QString titleForRow(PickerView*, int row, int) override { return QString::asprintf("%02d", row); }
    void didSelectRow(PickerView*, int row, int component) override { picked.push_back({row, component}); }
};
} // namespace

TEST_F(KitViewTest, PickerWheelsRestOnARowAndReportIt)
{
    Hours hours;
    auto* picker = new PickerView(Rect(100, 100, 300, 216));
    picker->setDataSource(&hours);
    picker->setDelegate(&hours);
    window->addSubview(picker);
    // Layout is forced here because the frames and offsets below are read without a drawing pass
    // in between.
    picker->layoutIfNeeded();
    ASSERT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 60);
    EXPECT_EQ(picker->wheel(0)->frame(), Rect(0, 0, 150, 216));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // Rows are 44 high and the band is centred in the height of 216: (216 - 44) / 2 = 86. The two
    // wheels share the width of 300 equally.
    EXPECT_EQ(picker->selectionBand(), Rect(0, 86, 300, 44));
    EXPECT_EQ(picker->subviews().back()->frame(), picker->selectionBand());

    picker->selectRow(5, 1, false);  // in code: nobody told
    EXPECT_EQ(picker->selectedRowInComponent(1), 5);
    // A row rests in the band when the offset is row * 44 - 86, which is 134 for row 5. Row 0 thus
    // rests at a negative offset, -86.
    EXPECT_DOUBLE_EQ(picker->wheel(1)->contentOffset().y, 5 * 44 - 86);
    EXPECT_TRUE(hours.picked.empty());

    // Dragging the first wheel up by three rows and a bit rests on row 3.
    uitest::dragScrollView(picker->wheel(0), Point(0, 3 * 44 + 10));
    // The drag of 142 points ends 10 past row 3, less than half a row, so the wheel settles back
    // to 132. The clock has to run for that to happen.
    time.advance(2);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    // Just one entry is there: the wheel reports where it came to rest, not the rows it passed.
    EXPECT_EQ(hours.picked, (std::vector<std::pair<int, int>>{{3, 0}}));
    EXPECT_DOUBLE_EQ(picker->wheel(0)->contentOffset().y, 3 * 44 - 86);
    EXPECT_TRUE(uitest::renderToPng(picker, "/tmp/kit-picker.png", 1));
}

TEST(FontSubstitutes, ScoreFaceIsAFreeSerif)
{
    // The two lookups show that the substitute depends on the family asked for, with a serif for
    // one and a sans for the other.
    EXPECT_EQ(fonts::substituteFamily("Aparajita"), "Liberation Serif");
    EXPECT_EQ(fonts::substituteFamily("Arial"), "Liberation Sans");
}
