// A small screen built from the kit (labels with Chinese text, buttons, an
// image, a table, a progress bar and a spinner) rendered to the picture "ui-demo"
// (see support/Pictures.h).
#include "UiTestSupport.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"

#include <QLinearGradient>

using namespace platform::ui;

namespace {
// One object serves as the page's controller and as the table's data source and delegate, so the
// table calls back into this page whenever it needs counts, titles, heights or cells. The page
// therefore has to stay alive as long as the table can ask.
class DemoPage : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    void viewDidLoad() override
    {
        setTitle("频道 · 电视剧");
        View* root = view();
        root->setBackgroundColor(QColor(238, 238, 238));

        // A poster: a drawn picture in an image view with a caption below.
        QImage poster(180, 240, QImage::Format_ARGB32);
        // The new image holds undefined pixels. The gradient fill below covers all 180 x 240 of
        // them, so no separate clearing is needed.
        QPainter p(&poster);
        QLinearGradient g(0, 0, 180, 240);
        g.setColorAt(0, QColor(30, 90, 200));
        g.setColorAt(1, QColor(220, 60, 90));
        p.fillRect(poster.rect(), g);
        p.setPen(Qt::white);
        p.setFont(fonts::boldSystemFont(28));
        p.drawText(poster.rect(), Qt::AlignCenter, "海报");
        // The painter stays in scope until the method returns, so it is ended by hand to finish
        // the drawing before the pixels are handed to the image view.
        p.end();
        auto* image = new ImageView(Image(poster));
        image->setFrame(Rect(30, 30, 180, 240));
        image->setCornerRadius(8);
        image->setClipsToBounds(true);
        root->addSubview(image);

        auto* title = new Label(Rect(30, 280, 260, 30));
        title->setText("长河渡口（第二部）");
        title->setFont(fonts::fontWithName("STHeitiSC-Medium", 22));
        // A default QColor is invalid, not black. It is passed here so that the label has no fill
        // of its own and its dark glyphs stand on the page's light grey.
        title->setBackgroundColor(QColor());
        root->addSubview(title);
        auto* tips = new Label(Rect(30, 312, 260, 44));
        tips->setText("更新至第32集 · 高清 · 共52集，每周一至周四晚更新两集");
        tips->setFont(fonts::systemFont(14));
        tips->setTextColor(QColor(117, 118, 123));
        tips->setNumberOfLines(2);
        tips->setBackgroundColor(QColor());
        root->addSubview(tips);

        auto* play = new Button(Rect(30, 370, 120, 40), ButtonType::Custom);
        play->setTitle("立即播放");
        play->setBackgroundColor(QColor(230, 80, 40));
        play->setCornerRadius(6);
        root->addSubview(play);
        auto* favourite = new Button(Rect(160, 370, 120, 40), ButtonType::RoundedRect);
        favourite->setTitle("收藏");
        root->addSubview(favourite);

        auto* progress = new ProgressView(Rect(30, 430, 250, 9));
        progress->setProgress(0.62);
        root->addSubview(progress);
        auto* spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
        spinner->setCenter(Point(300, 434));
        spinner->startAnimating();
        root->addSubview(spinner);

        auto* table = new TableView(Rect(340, 20, 660, 640));
        table->setDataSource(this, this);
        table->setDelegate(this, this);
        table->setCornerRadius(6);
        root->addSubview(table);
    }
    int numberOfSectionsInTableView(TableView*) override { return 2; }
    // At 56 points a row, the first section takes 224 points and the second 1120, more than the
    // 640-point table can show at once.
    int numberOfRowsInSection(TableView*, int s) override { return s == 0 ? 4 : 20; }
    QString titleForHeaderInSection(TableView*, int s) override { return s == 0 ? "正在热播" : "猜你喜欢"; }
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& ip) override
    {
        // Dequeuing gives null when no cell is free for reuse. A new cell is then made under the
        // same identifier, which is what lets it be found here later. All texts are set after this
        // point for both paths, because a reused cell still shows its former row.
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier("cell");
        if (!cell)
            cell = new TableViewCell(TableViewCellStyle::Subtitle, "cell");
        static const char* names[] = {"山城灯火", "青石巷", "雪原来信", "候鸟归途", "晚风歌会"};
        // Adding the section shifts the list of names, so equal rows of the two sections differ.
        // Section 0, row 0 reads "山城灯火 1", while section 1, row 0 takes index 1 and reads "青石巷 1".
        cell->textLabel()->setText(QString("%1 %2").arg(names[(ip.row + ip.section) % 5]).arg(ip.row + 1));
        cell->detailTextLabel()->setText(QString("播放 12.3万次 · 评分 8.%1").arg(ip.row % 10));
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    double heightForRowAtIndexPath(TableView*, const IndexPath&) override { return 56; }
};
} // namespace

using DemoScreenTest = UiTest;

TEST_F(DemoScreenTest, RendersADemoScreenToPng)
{
    auto* page = new DemoPage;  // owned by the navigation controller
    NavigationController nav(page);
    window->setRootViewController(&nav);
    auto* right = new BarButtonItem("搜索", BarButtonItemStyle::Bordered, nullptr, [](BarButtonItem*) {});
    page->navigationItem()->setRightBarButtonItem(right);

    const QString path = testing_support::saveScreenPicture("ui-demo");
    // The checks below read the saved file back, so an empty path has to end the test here.
    ASSERT_FALSE(path.isEmpty());
    QImage shot(path);
    // The picture must have one pixel for each point of the 1024 x 768 screen, since the search
    // below uses view coordinates directly as pixel coordinates.
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    // The title label drew dark glyphs over the light page.
    const Point titleAt = uitest::screenPointOf(uitest::findViewWithText("长河渡口（第二部）"));
    // Counts the dark pixels in a box of 240 x 20 around the title. The page's grey has a
    // lightness of 238, far above the limit of 80, so the background adds nothing. Asking only for
    // more than 100 of the 4800 pixels leaves room for different fonts.
    int dark = 0;
    for (int x = int(titleAt.x) - 120; x < int(titleAt.x) + 120; ++x)
        for (int y = int(titleAt.y) - 10; y < int(titleAt.y) + 10; ++y)
            if (shot.pixelColor(x, y).lightness() < 80)
                ++dark;
    EXPECT_GT(dark, 100);
    // The table's first section header and rows are there.
    EXPECT_NE(uitest::findViewWithText("正在热播"), nullptr);
    // This text belongs to the first row of the second section; in the first section the same name
    // carries the number 2. Finding it shows that the table went on past its first section.
    EXPECT_NE(uitest::findViewWithText("青石巷 1"), nullptr);
    EXPECT_NE(uitest::findButtonWithTitle("搜索"), nullptr);
    // The navigation controller lives on this function's stack while the window belongs to the
    // fixture, so the window has to let go of it before the function returns.
    window->setRootViewController(nullptr);
}
