/*
 * Checks how fonts are substituted, text is measured and cut, images are found and cached, and
 * pictures and labels are drawn. Measuring tests compare sizes with the font's own line height
 * instead of fixed numbers, while drawing tests render a view with snapshot() and read single
 * pixels at places worked out by hand. The image lookup test changes state shared by the whole
 * process (the bundle's resource path, the device's screen scale and the image cache), so it sets
 * these up first and puts the path and scale back afterwards.
 */
#include "UiTestSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <QFontInfo>
#include <QTemporaryDir>

using namespace platform::ui;

using TextAndImageTest = UiTest;

TEST_F(TextAndImageTest, NamedFontsAreServedByFreeFaces)
{
    struct Case {
        const char* name;
        const char* family;
        bool bold;
    } cases[] = {
        {"Arial", "Liberation Sans", false},
        {"Helvetica-Bold", "Liberation Sans", true},
        {"Arial-BoldMT", "Liberation Sans", true},
        {"STHeitiSC-Medium", "Noto Sans CJK SC", true},
        {"Georgia", "Liberation Serif", false},
        {"CourierNewPSMT", "Liberation Mono", false},
    };
    for (const auto& c : cases) {
        const QFont f = fonts::fontWithName(c.name, 17);
        // The first check covers the name table alone. The next asks QFontInfo for the face Qt
        // really matched, so it also fails on a machine where that family is not installed.
        EXPECT_EQ(fonts::substituteFamily(c.name), c.family) << c.name;
        EXPECT_EQ(QFontInfo(f).family(), c.family) << c.name;
        EXPECT_EQ(f.bold(), c.bold) << c.name;
        EXPECT_EQ(fonts::fontSize(f), 17);
    }
    // Chinese text in a Latin face still measures with real glyphs.
    const QFont arial = fonts::fontWithName("Arial", 17);
    // Four ideographs at size 17 should measure well over 12 apiece; a lower width would mean the
    // characters were not measured at their full size.
    EXPECT_GT(textSize("已到末页", arial).width, 4 * 12);
}

TEST_F(TextAndImageTest, TextMeasuresWrapAtWordsAndCutTheLastLine)
{
    const QFont font = fonts::systemFont(16);
    const double line = fonts::lineHeight(font);
    const Size one = textSize("hello world", font);
    EXPECT_EQ(one.height, line);
    EXPECT_GT(one.width, 60);

    const QString text = "the quick brown fox jumps over the lazy dog again and again";
    // The height of 100000 is there to be out of reach, so that the width alone decides the
    // wrapping.
    const Size wrapped = textSize(text, font, Size(120, 100000));
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GE(wrapped.height, 4 * line);
    // Limited height: as many lines as fit, the last one cut with an ellipsis.
    const TextLines cut = layoutText(text, font, 120, 2 * line, 0, LineBreakMode::TailTruncation);
    ASSERT_EQ(cut.lines.size(), 2u);
    EXPECT_TRUE(cut.truncated);
    EXPECT_TRUE(cut.lines[1].endsWith(QChar(0x2026)));
    // Measuring must agree with the layout above: the height returned is that of the two lines
    // kept, not of the full text.
    EXPECT_EQ(textSize(text, font, Size(120, 2 * line)).height, 2 * line);
    // Newlines always break; empty text has no width.
    EXPECT_EQ(layoutText("a\nb", font, 500, 0, 0, LineBreakMode::WordWrap).lines.size(), 2u);
    EXPECT_EQ(textSize(QString(), font, Size(100, 100)).width, 0);

    Label label(Rect(0, 0, 80, 40));
    label.setFont(font);
    label.setText(text);
    // A new label keeps to one line, so even this long text asks for a single line height. Setting
    // the number of lines to 0 below lifts that limit and lets it wrap.
    EXPECT_EQ(label.sizeThatFits(Size()).height, line);
    label.setNumberOfLines(0);
    EXPECT_GT(label.sizeThatFits(Size(80, 0)).height, 3 * line);
}

TEST_F(TextAndImageTest, ImagesByNameUseTheCacheAndTheDoubleSizeFallback)
{
    QTemporaryDir dir;
    const QString previous = platform::Bundle::main().resourcePath();
    platform::Bundle::main().setResourcePath(dir.path());
    // Images cached under the former resource path must not answer for the names used here.
    Image::clearCache();
    QImage plain(10, 8, QImage::Format_ARGB32);
    plain.fill(Qt::red);
    plain.save(dir.filePath("icon.png"));
    // At 40 x 30 this is deliberately not twice the plain 10 x 8 picture, so the size of a loaded
    // icon tells which file it came from: 10 x 8 for the plain one, 20 x 15 for the double one.
    QImage doubled(40, 30, QImage::Format_ARGB32);
    doubled.fill(Qt::green);
    doubled.save(dir.filePath("only@2x.png"));
    doubled.save(dir.filePath("icon@2x.png"));

    const Image icon = Image::named("icon.png");
    EXPECT_EQ(icon.size(), Size(10, 8));
    EXPECT_EQ(icon.scale(), 1);
    EXPECT_EQ(Image::named("icon"), icon);  // the same cached image, with or without extension
    // Only a double-size file: it stands in at half its pixel size.
    const Image only = Image::named("only.png");
    ASSERT_FALSE(only.isNull());
    EXPECT_EQ(only.size(), Size(20, 15));
    EXPECT_EQ(only.scale(), 2);
    EXPECT_TRUE(Image::named("missing.png").isNull());
    // Double-resolution screens prefer the "@2x" file.
    auto& device = platform::Device::current().mutableFacts();
    device.screenScale = 2;
    EXPECT_EQ(Screen::mainScreen()->scale(), 2);
    // The plain icon was already loaded above, so this also shows that an image cached for one
    // scale is not handed out for another. The same holds on the way back to scale 1.
    EXPECT_EQ(Image::named("icon.png").scale(), 2);
    EXPECT_EQ(Image::named("icon.png").size(), Size(20, 15));
    device.screenScale = 1;
    EXPECT_EQ(Image::named("icon.png").scale(), 1);
    // Makes sure the cache holds something, so that finding it empty after the memory warning
    // means it was cleared.
    Image::named("icon.png");
    EXPECT_GT(Image::cachedCount(), 0);
    Application::shared().receiveMemoryWarning();
    EXPECT_EQ(Image::cachedCount(), 0);
    platform::Bundle::main().setResourcePath(previous);
}

TEST_F(TextAndImageTest, StretchableImagesKeepTheirCapsAndContentModesPlaceImages)
{
    // A 9 x 9 picture: a red frame of 4 points around one green middle point.
    QImage pixels(9, 9, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    pixels.setPixelColor(4, 4, Qt::green);
    // Caps of 4 on both sides of 9 pixels leave exactly one, the green pixel at (4, 4), to be
    // stretched.
    const Image stretched = Image(pixels).stretchable(4, 4);
    EXPECT_EQ(stretched.capInsets(), EdgeInsets(4, 4, 4, 4));
    View host(Rect(0, 0, 60, 30));
    host.setDrawHook([&](QPainter& p, const Rect& r) { stretched.draw(p, r); });
    // Drawn at 60 x 30 the caps keep their 4 points, so green covers 4 to 55 across and 4 to 25
    // down. The point (57, 27) therefore falls in the bottom right cap.
    const QImage out = host.snapshot();
    EXPECT_EQ(out.pixelColor(2, 2), QColor(Qt::red));    // corner unscaled
    EXPECT_EQ(out.pixelColor(30, 15), QColor(Qt::green)); // the middle fills the rest
    EXPECT_EQ(out.pixelColor(57, 27), QColor(Qt::red));

    // A 10 x 10 green picture with a one-point red frame.
    QImage framed(10, 10, QImage::Format_ARGB32);
    framed.fill(Qt::red);
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x)
            framed.setPixelColor(x, y, Qt::green);
    ImageView view(Rect(0, 0, 40, 20));
    view.setImage(Image(framed));
    // White differs from both picture colours, so an area the image leaves uncovered can be told
    // apart.
    view.setBackgroundColor(Qt::white);
    view.setContentMode(ContentMode::ScaleAspectFit);
    // The fit scales by min(40 / 10, 20 / 10) = 2. The picture becomes 20 x 20 and sits centred
    // from 10 to 30 across, which leaves x = 2 uncovered.
    QImage fit = view.snapshot();
    EXPECT_EQ(fit.pixelColor(2, 10), QColor(Qt::white));  // bars left and right
    EXPECT_EQ(fit.pixelColor(20, 10), QColor(Qt::green));
    view.setContentMode(ContentMode::TopLeft);
    fit = view.snapshot();
    // Unscaled, the picture covers just the first 10 x 10 points: (4, 4) lies within its frame and
    // (20, 10) is outside it.
    EXPECT_EQ(fit.pixelColor(4, 4), QColor(Qt::green));
    EXPECT_EQ(fit.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(fit.pixelColor(20, 10), QColor(Qt::white));
}

namespace {
// The left and right ends of the dark pixels in a picture.
std::pair<int, int> inkExtent(const QImage& image)
{
    // Starts with the ends crossed, so a picture without dark pixels returns {width, -1} and fails
    // the callers' position checks. Lightness ignores alpha, so a transparent black pixel would
    // count as dark.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}
} // namespace

TEST_F(TextAndImageTest, LabelsAlignTheirTextAndCutItToTheirWidth)
{
    Label label(Rect(0, 0, 300, 30));
    label.setText("推荐");
    label.setFont(fonts::systemFont(20));
    label.setTextAlignment(TextAlignment::Left);
    auto [l1, r1] = inkExtent(label.snapshot());
    EXPECT_LT(l1, 4);
    label.setTextAlignment(TextAlignment::Right);
    auto [l2, r2] = inkExtent(label.snapshot());
    EXPECT_GT(r2, 294);
    label.setTextAlignment(TextAlignment::Center);
    auto [l3, r3] = inkExtent(label.snapshot());
    EXPECT_NEAR((l3 + r3) / 2.0, 150, 3);
    // The ink must be as wide as when left-aligned, which shows the text was moved and not scaled
    // or cut.
    EXPECT_NEAR(r3 - l3, r1 - l1, 2);

    // Too long a text stops short of the edge with an ellipsis instead of running over.
    label.setTextAlignment(TextAlignment::Left);
    label.setText(QString("很长的标题").repeated(10));
    auto [l4, r4] = inkExtent(label.snapshot());
    EXPECT_LT(r4, 300);
    // Fifty characters at size 20 are far wider than 300. Ink beyond 250 shows that the cut keeps
    // as much text as nearly fills the label.
    EXPECT_GT(r4, 250);
}
