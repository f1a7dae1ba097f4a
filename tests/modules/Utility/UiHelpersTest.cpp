// Colours, view shortcuts, the mail fallback, the parallax scroll view, image
// drawing and pictures by name, on real views and images.
#include "platform/ui/UiTestSupport.h"

#include "modules/Utility/Classes/Additions/ColorAdditions.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/Utility/Classes/Additions/ViewAdditions.h"
#include "modules/Utility/Classes/ParallaxScrollView/ParallaxScrollView.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <stdexcept>

using namespace platform::ui;

namespace {
// The colour is opaque, and since QColor compares alpha too, a match with it also proves full
// opacity.
QColor rgb(int r, int g, int b) { return QColor::fromRgb(r, g, b); }
} // namespace

// The strict form answers unusable text with an invalid colour; the form with a required alpha
// trims the text and falls back to a visible colour instead.
TEST(ColorAdditionsTest, HexTextStrictAndLenient)
{
    struct Case { QString text; QColor strict; };
    // Each pair of digits is one channel: 12, 34 and 56 in hexadecimal are 18, 52 and 86. "#" and
    // "0x" may both stand in front, in that order.
    const Case cases[] = {
        {"#12345", QColor()},          // five digits
        {"#1234G5", QColor()},         // not hexadecimal
        {"0x123456", rgb(18, 52, 86)},
        {"#0X123456", rgb(18, 52, 86)},
        {"a0b0c0", rgb(160, 176, 192)},
        {"#a0b0c0 ", QColor()},        // strict form does not trim
    };
    // Two invalid colours compare equal, so the rows with QColor() check that the text is refused.
    for (const auto& c : cases)
        EXPECT_EQ(ColorAdditions::colorWithHexString(c.text), c.strict) << c.text.toStdString();
    // Giving an alpha does not make bad text acceptable.
    EXPECT_FALSE(ColorAdditions::colorWithHexString("#12345", 0.5).isValid());
    // QColor keeps alpha as an integer, so the fraction read back is only close to the one given.
    EXPECT_NEAR(ColorAdditions::colorWithHexString("#080808", 0.75).alphaF(), 0.75, 0.001);

    // Five digits cannot be read, and the lenient form answers with red where the strict one gives
    // an invalid colour.
    EXPECT_EQ(ColorAdditions::colorWithHexStringAndAlpha("12345", 1), QColor(Qt::red));
    QColor lenient = ColorAdditions::colorWithHexStringAndAlpha("  #a0b0c0\n", 0.5);
    // The colour is rebuilt without its alpha because a half transparent one would not equal the
    // opaque expected value.
    EXPECT_EQ(QColor::fromRgb(lenient.red(), lenient.green(), lenient.blue()), rgb(160, 176, 192));
    EXPECT_NEAR(lenient.alphaF(), 0.5, 0.001);
    // The pairs are read one by one after the prefix: "zZ" gives 0, "00" gives 0 and "10" gives
    // 16.
    EXPECT_EQ(ColorAdditions::colorWithHexStringAndAlpha("0XzZ0010", 1), rgb(0, 0, 16));  // unreadable pair is 0
}

TEST(ColorAdditionsTest, NamesAndInverse)
{
    // Neither capitals nor a leading underscore matter in a colour name.
    EXPECT_EQ(ColorAdditions::colorWithName("_BlacK"), rgb(0, 0, 0));
    EXPECT_EQ(ColorAdditions::colorWithName("Transparent").alpha(), 0);
    EXPECT_FALSE(ColorAdditions::colorWithName("no-such-colour").isValid());
    EXPECT_NEAR(ColorAdditions::colorWithName("_white", 0.25).alphaF(), 0.25, 0.001);
    EXPECT_EQ(ColorAdditions::inverseColor(QColor(Qt::white)), QColor(Qt::black));
    // Each channel becomes 255 minus itself, so 255, 0 and 51 turn into 0, 255 and 204, while
    // alpha keeps its 128.
    const QColor half = ColorAdditions::inverseColor(QColor(255, 0, 51, 128));
    EXPECT_EQ(half.red(), 0);
    EXPECT_EQ(half.green(), 255);
    EXPECT_EQ(half.blue(), 204);
    EXPECT_EQ(half.alpha(), 128);
}

using ViewHelpersTest = UiTest;

TEST_F(ViewHelpersTest, DescriptionWholePointsAndScreenshot)
{
    // Every edge has a fraction, so the rounding below has something to do.
    auto* view = new View(Rect(10.2, 20.5, 30.3, 40.1));
    view->setTag(7);
    view->setBackgroundColor(Qt::blue);
    window->addSubview(view);
    // Only the end of the description is compared, with the frame at six decimals and the tag;
    // what stands before it is left open.
    EXPECT_TRUE(ViewAdditions::description(view).endsWith(
        "Frame: (10.200000, 20.500000, 30.300000, 40.100000)\ttag:7"));
    ViewAdditions::makeTextClear(view);
    const Rect f = view->frame();
    // x and y only have to be whole here, while the size is pinned: it is rounded up from 30.3 x
    // 40.1 to 31 x 41, so nothing is cut off.
    EXPECT_EQ(f.x(), std::floor(f.x()));
    EXPECT_EQ(f.y(), std::floor(f.y()));
    EXPECT_EQ(f.width(), 31);
    EXPECT_EQ(f.height(), 41);
    const Image shot = ViewAdditions::screenshot(view);
    ASSERT_FALSE(shot.isNull());
    // The picture has one pixel for each point of the rounded frame; with the fractional size it
    // could not match exactly.
    EXPECT_EQ(shot.pixels().size(), QSize(31, 41));
    // This is the middle pixel of 31 x 41, away from any blending at the edges.
    const QColor c = shot.pixels().pixelColor(15, 20);
    EXPECT_NEAR(c.blue(), 255, 8);
    EXPECT_EQ(c.alpha(), 255);
}

TEST_F(ViewHelpersTest, MailWithoutComposerOpensMailtoAndMessagesDoNothing)
{
    QStringList opened;
    // The handler records the address instead of opening it, and returns true to report success.
    Application::shared().setOpenURLHandler([&](const QString& url) { opened << url; return true; });
    ControllerAdditions::sendMailToRecipients({"a@x.cn", "b@x.cn"}, "反馈", QString());
    ASSERT_EQ(opened.size(), 1);
    // Recipients are joined with commas, the subject is percent-encoded as UTF-8, and a null body
    // still leaves an empty "body=" at the end.
    EXPECT_TRUE(opened[0].startsWith("mailto:a@x.cn,b@x.cn?subject=%E5%8F%8D%E9%A6%88&body="));
    ControllerAdditions::sendMessageToRecipients({"10086"}, "hi", nullptr);
    // The count is still the one from the mail, so the message call opened no address.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ViewHelpersTest, ParallaxSubviewsMoveAtTheirOwnSpeed)
{
    auto* scroll = new ParallaxScrollView(Rect(0, 0, 400, 300));
    scroll->setContentSize(Size(400, 3000));
    window->addSubview(scroll);
    auto* half = new View(Rect(0, 100, 50, 50));
    auto* normal = new View(Rect(100, 100, 50, 50));
    auto* fixed = new View(Rect(200, 100, 50, 50));
    // The point is the share of the scrolled distance the view follows on each axis: 1 moves with
    // the content, 0 stays in place on screen. Without one, as for the next view, it is (1, 1).
    scroll->addSubview(half, Point(0.5, 0.5));
    scroll->addSubview(normal);
    scroll->addSubview(fixed, Point(0, 0));
    EXPECT_EQ(scroll->accelerationForView(normal), Point(1, 1));
    scroll->setContentOffset(Point(0, 200));
    // The views are placed during layout, so it is forced here; otherwise the positions below
    // could still be those from before the scroll.
    scroll->setNeedsLayout();
    scroll->layoutIfNeeded();
    // Converting gives a position in the scrolled content; taking off the offset turns it into the
    // distance from the visible top edge.
    auto onScreenY = [&](View* v) { return v->convertPointToView(Point(0, 0), scroll).y - scroll->contentOffset().y; };
    // All three start at 100 and the content scrolls by 200: 100 - 200 is -100, 100 - 0.5 * 200 is
    // 0, and 100 - 0 * 200 stays 100.
    EXPECT_DOUBLE_EQ(onScreenY(normal), -100);
    EXPECT_DOUBLE_EQ(onScreenY(half), 0);   // moved by half the scrolled distance
    EXPECT_DOUBLE_EQ(onScreenY(fixed), 100);
    fixed->removeFromSuperview();
    EXPECT_EQ(scroll->accelerationForView(fixed), Point(0, 0));
    // The view has left its parent, so the test frees it, and only after the last call that uses
    // its pointer.
    delete fixed;
}

namespace {
// The format has an alpha channel, so transparent colours survive as well as opaque ones.
QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}
} // namespace

TEST(ImageAdditionsTest, ThumbnailScalesFillsAndCutsTheMiddle)
{
    // Left quarter red, middle half green, right quarter blue.
    QImage src = filled(400, 200, Qt::green);
    // Each painter is a temporary that ends with its statement; an image can have only one active
    // painter, so the second could not start while the first lived.
    QPainter(&src).fillRect(0, 0, 100, 200, Qt::red);
    QPainter(&src).fillRect(300, 0, 100, 200, Qt::blue);
    const QImage thumb = ImageAdditions::thumbnailImage(src, 100, 0, 0, 3);
    ASSERT_EQ(thumb.size(), QSize(100, 100));
    // Scaled to 200 x 100 and cut at (50, 0): green all over.
    EXPECT_EQ(thumb.pixelColor(2, 50), QColor(Qt::green));
    // Both samples lie two columns inside the cut, clear of smoothing where green meets red or
    // blue.
    EXPECT_EQ(thumb.pixelColor(97, 50), QColor(Qt::green));

    // The third argument is a frame added on every side, so 100 grows to 100 + 2 * 5 = 110; the
    // fourth is the corner radius.
    const QImage bordered = ImageAdditions::thumbnailImage(src, 100, 5, 10, 3);
    ASSERT_EQ(bordered.size(), QSize(110, 110));
    EXPECT_EQ(bordered.pixelColor(2, 55).alpha(), 0);     // transparent frame
    // The pixel is just inside the frame but outside the curve: the corner's centre is at (15,
    // 15), about 12 pixels away, and the radius is 10.
    EXPECT_EQ(bordered.pixelColor(6, 6).alpha(), 0);      // rounded corner
    EXPECT_EQ(bordered.pixelColor(55, 55), QColor(Qt::green));

    // Mode 0 is refused with an exception. Mode 1 below fits the whole picture in, using the
    // smaller ratio: 100 / 400 is 0.25, which gives 100 x 50.
    EXPECT_THROW(ImageAdditions::resizedImageWithContentMode(src, 0, QSize(10, 10), 3), std::invalid_argument);
    EXPECT_EQ(ImageAdditions::resizedImageWithContentMode(src, 1, QSize(100, 100), 3).size(), QSize(100, 50));
}

TEST(ImageAdditionsTest, RotationReflectionBlurAndAlpha)
{
    QImage src = filled(4, 2, Qt::white);
    // One marked corner is enough to tell the turns and mirrorings apart by where it ends up.
    src.setPixelColor(0, 0, Qt::red);  // top left
    const QImage right = ImageAdditions::rightRotatedImage(src);
    ASSERT_EQ(right.size(), QSize(2, 4));
    EXPECT_EQ(right.pixelColor(1, 0), QColor(Qt::red));  // a clockwise turn brings it to the top right
    const QImage left = ImageAdditions::leftRotatedImage(src);
    // A counterclockwise turn takes the top left corner to the bottom left of the 2 x 4 result.
    EXPECT_EQ(left.pixelColor(0, 3), QColor(Qt::red));
    // Value 1 is a half turn, which brings the mark to the opposite corner; value 4 mirrors left
    // to right and keeps it in the top row. 8 is outside the accepted values.
    EXPECT_EQ(ImageAdditions::rotateImage(src, 1).pixelColor(3, 1), QColor(Qt::red));
    EXPECT_EQ(ImageAdditions::rotateImage(src, 4).pixelColor(3, 0), QColor(Qt::red));
    EXPECT_THROW(ImageAdditions::rotateImage(src, 8), std::logic_error);

    const QImage tall = filled(10, 20, Qt::blue);
    // Copies of a QImage share their cache key until one is changed, so equal keys show that a
    // zero fraction returns the picture without redrawing it.
    EXPECT_EQ(ImageAdditions::addImageReflection(tall, 0).cacheKey(), tall.cacheKey());
    const QImage reflected = ImageAdditions::addImageReflection(tall, 0.5);
    // The reflection adds its fraction of the height below the picture: 20 + 0.5 * 20 is 30 rows.
    ASSERT_EQ(reflected.size(), QSize(10, 30));
    // Row 20 is the first of the reflection and row 29 the last, so it fades downwards.
    EXPECT_GT(reflected.pixelColor(5, 20).alpha(), reflected.pixelColor(5, 29).alpha());

    // The kernel is odd so that it has a middle pixel. The smaller values fit fifty times the
    // blur, raised to an odd number: 0.3 gives 15, and 0.2 gives 10 and so 11. 2.0 does not follow
    // this and gets 25, not 101.
    EXPECT_EQ(ImageAdditions::boxBlurKernelSize(2.0), 25);
    EXPECT_EQ(ImageAdditions::boxBlurKernelSize(0.3), 15);
    EXPECT_EQ(ImageAdditions::boxBlurKernelSize(0.2), 11);
    QImage stripe = filled(9, 9, Qt::black);
    QPainter(&stripe).fillRect(4, 0, 1, 9, Qt::white);
    const QImage blurred = ImageAdditions::boxblurImageWithBlur(stripe, 0.06);  // kernel 3
    // The one white column is averaged with two black ones, 255 / 3 = 85, and so is its neighbour.
    // Column 1 only sees columns 0 to 2, which are black.
    EXPECT_NEAR(blurred.pixelColor(4, 4).red(), 85, 1);
    EXPECT_NEAR(blurred.pixelColor(3, 4).red(), 85, 1);
    EXPECT_EQ(blurred.pixelColor(1, 4).red(), 0);

    // The pixels stay unset, because Format_RGB32 has no alpha channel whatever they hold.
    const QImage opaque(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(ImageAdditions::hasAlpha(opaque));
    EXPECT_TRUE(ImageAdditions::hasAlpha(ImageAdditions::imageWithAlpha(opaque)));
    const QImage mask = ImageAdditions::newBorderMask(2, QSize(8, 8));
    // With a border of 2, columns 0 and 1 are black and white begins at column 2.
    EXPECT_EQ(mask.pixelColor(1, 4), QColor(Qt::black));
    EXPECT_EQ(mask.pixelColor(2, 4), QColor(Qt::white));
}

TEST(ImageAdditionsTest, DrawingFamily)
{
    const Image plain = ImageAdditions::imageWithColor(QColor(Qt::red), Size(4, 6));
    EXPECT_EQ(plain.size(), Size(4, 6));
    const Image same = ImageAdditions::imageWithImage(plain, Size(4, 6));
    // Image equality asks for the same picture object, not equal content: drawing at the same size
    // gives a new picture whose pixels match.
    EXPECT_FALSE(same == plain);
    EXPECT_EQ(same.pixels(), plain.pixels());
    EXPECT_EQ(ImageAdditions::imageByZooming(plain, 0.5).size(), Size(2, 3));
    const Image one = ImageAdditions::resizableImageWithColor(Qt::green);
    EXPECT_EQ(one.size(), Size(1, 1));
    const Image turned = ImageAdditions::imageByRotateDegrees(plain, 90);
    // A quarter turn swaps 4 x 6 into 6 x 4; the tolerance covers rounding in the rotation.
    EXPECT_NEAR(turned.size().width, 6, 0.01);
    EXPECT_NEAR(turned.size().height, 4, 0.01);
    // An invalid colour paints nothing, so the picture is fully transparent rather than black.
    EXPECT_EQ(ImageAdditions::imageWithColor(QColor(), Size(1, 1)).pixels().pixelColor(0, 0).alpha(), 0);
    EXPECT_TRUE(ImageAdditions::stretchImage(QString(), EdgeInsets()).isNull());
}

// Gives each test a bundle folder with two known pictures and the replaced name lookup switched
// on. The resource path, both caches and the lookup are shared by the whole process, so TearDown
// has to undo every change.
class NamedImageTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The path is read before it is replaced, so that TearDown can restore it.
        saved = platform::Bundle::main().resourcePath();
        platform::Bundle::main().setResourcePath(dir.path());
        QImage big = filled(40, 20, Qt::red);
        big.save(QDir(dir.path()).filePath("poster@2x.png"));
        filled(6, 6, Qt::blue).save(QDir(dir.path()).filePath("plain.png"));
        // Both caches are emptied before the first lookup, or a picture stored earlier under the
        // same name could be served instead of these files.
        Image::clearCache();
        UISwizzeleImageCache::sharedCache().removeAllObjects();
        ImageNamed::applySwizzle();
    }
    void TearDown() override
    {
        ImageNamed::removeSwizzle();
        UISwizzeleImageCache::sharedCache().removeAllObjects();
        Image::clearCache();
        platform::Bundle::main().setResourcePath(saved);
        UiTest::TearDown();
    }
    // The folder is deleted with the fixture object, after TearDown, so the bundle no longer
    // points at it by then.
    QTemporaryDir dir;
    QString saved;
};

TEST_F(NamedImageTest, DoubleResolutionFileServesHalvedFromTheCache)
{
    // The halving is expected on a screen below double resolution; on another screen the sizes
    // below would not hold, so the test stops here.
    ASSERT_LT(Screen::mainScreen()->scale(), 2);
    const Image first = Image::named("poster.png");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.pixels().size(), QSize(20, 10));  // half the "@2x" file
    EXPECT_TRUE(UISwizzeleImageCache::sharedCache().contains("poster.png"));
    // As equality means the same picture object, this fails if the file is merely loaded again.
    EXPECT_TRUE(Image::named("poster.png") == first);  // the cached picture

    // A "@2x" name goes to the platform's lookup and never into the cache.
    EXPECT_EQ(Image::named("poster@2x.png").pixels().size(), QSize(40, 20));
    EXPECT_FALSE(UISwizzeleImageCache::sharedCache().contains("poster@2x.png"));
    // A picture shipped at one size is served whole.
    EXPECT_EQ(Image::named("plain.png").pixels().size(), QSize(6, 6));
    EXPECT_FALSE(UISwizzeleImageCache::sharedCache().contains("plain.png"));
    EXPECT_TRUE(Image::named("plain").isNull());  // not a ".png" name
    EXPECT_TRUE(ImageNamed::imageWithName("missing.png").isNull());
    EXPECT_FALSE(ImageNamed::imageWithName("plain.png").isNull());

    // A memory warning empties the cache, so the next lookup builds a new picture that no longer
    // equals the first.
    platform::NotificationCenter::defaultCenter().post(UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(UISwizzeleImageCache::sharedCache().count(), 0);
    EXPECT_FALSE(Image::named("poster.png") == first);  // made again

    // The caller owns the returned view, hence the unique_ptr.
    std::unique_ptr<ImageView> view(ImageNamed::imageName("poster@2x.png", true));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bounds().size, Size(10, 5));  // 20 x 10 points, halved
}

TEST_F(NamedImageTest, TheHundredAndFirstNameEvictsTheLeastRecentlyUsed)
{
    auto& cache = UISwizzeleImageCache::sharedCache();
    const Image image(filled(1, 1, Qt::red));
    for (int i = 0; i < 100; ++i) {
        cache.setObject(image, QString::number(i));
        // The clock moves on after each insertion, so every entry has its own time of use and the
        // oldest is never a tie.
        time.advance(1);
    }
    EXPECT_FALSE(cache.objectForKey("0").isNull());  // "0" used again: "1" is now the oldest
    time.advance(1);
    cache.setObject(image, "new");
    // The cache was full at 100, so the new name takes the place of one old entry and the count
    // stays the same.
    EXPECT_EQ(cache.count(), 100);
    EXPECT_TRUE(cache.contains("0"));
    EXPECT_FALSE(cache.contains("1"));
    EXPECT_TRUE(cache.contains("new"));
}
