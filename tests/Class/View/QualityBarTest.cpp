// The segment bar: widths divided among its titles, the pictures of each
// place, selection by tap and by index, the delegate on every selection.
#include "ViewTestSupport.h"

#include "Class/View/CustomView/MidPageDownloadQualitySelectionView.h"
#include "support/ScreenPictures.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
// Keeps each report in order, repeats included, so a test can compare the whole sequence and not
// just the last index.
struct QualityBarRecorder : DownloadQualitySelectionDelegate {
    std::vector<int> chosen;
    void didSelectQualityWithIndex(int index) override { chosen.push_back(index); }
};

// There are seven titles to draw from; mid() returns only those seven when more are asked for.
QStringList qualityBarTitles(int n)
{
    const QStringList all{"标清", "高清", "超清", "周四", "周五", "周六", "周日"};
    return all.mid(0, n);
}
} // namespace

class QualityBarTest : public UiTest {
protected:
    // The delegate is attached after the bar is built, so the recorder hears nothing of a
    // selection made while building.
    MidPageDownloadQualitySelectionView* make(double width, int titles, double height = 50)
    {
        auto* bar = new MidPageDownloadQualitySelectionView(Rect(20, 100, width, height));
        bar->createDownloadQualityBarWithQualityData(qualityBarTitles(titles));
        bar->setDownloadQualityDelegate(&recorder);
        window->addSubview(bar);
        return bar;
    }
    static bool selected(MidPageDownloadQualitySelectionView* bar, int i) { return bar->segmentAt(i)->isSelected(); }
    QualityBarRecorder recorder;
};

// A segment is as wide as the smaller of 117 and width / titles, and the bar then shrinks to the
// sum of its segments.
TEST_F(QualityBarTest, TheWidthIsDividedAmongTheTitlesAtMost117EachAnd39High)
{
    struct Case {
        double width;
        int titles;
        double segment;
    };
    // 351 / 3 is exactly 117. 351 / 2 would be 175.5, so it is held at 117 and the bar ends up 234
    // wide. 500 / 7 is about 71.4 and 60 / 1 is 60, both under the limit and used as they are.
    for (const Case& c : {Case{351, 3, 117}, Case{351, 2, 117}, Case{500, 7, 500.0 / 7}, Case{240, 2, 117},
                          Case{60, 1, 60}}) {
        // The height of 80 is passed to show that the bar replaces it with its own 39.
        MidPageDownloadQualitySelectionView* bar = make(c.width, c.titles, 80);
        ASSERT_EQ(bar->qualityViews().size(), size_t(c.titles));
        EXPECT_DOUBLE_EQ(bar->frame().width(), c.titles * c.segment) << c.width << " " << c.titles;
        EXPECT_EQ(bar->frame().height(), 39);
        // Shrinking keeps the left edge where the caller put it.
        EXPECT_EQ(bar->frame().x(), 20);
        for (int i = 0; i < c.titles; ++i) {
            const Rect f = bar->segmentAt(i)->frame();
            EXPECT_DOUBLE_EQ(f.x(), i * c.segment);
            EXPECT_DOUBLE_EQ(f.width(), c.segment);
            EXPECT_EQ(bar->segmentAt(i)->textLabel()->text(), qualityBarTitles(c.titles).at(i));
            EXPECT_EQ(bar->segmentAt(i)->currentIndex(), i);
        }
        // Every case puts its bar at the same spot, so the old one goes before the next is added.
        bar->removeAndDelete();
    }
}

TEST_F(QualityBarTest, EachPlaceHasItsPicturesAndTheDefaultSegmentStartsSelected)
{
    MidPageDownloadQualitySelectionView* bar = make(500, 4);
    // Style 1 is the left end, 3 a middle piece and 2 the right end; a bar with one title uses 4
    // instead, as checked further down.
    const std::vector<int> styles{1, 3, 3, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->segmentAt(i)->viewSytle(), styles[size_t(i)]);
        EXPECT_EQ(selected(bar, i), i == 0);
    }
    EXPECT_EQ(bar->segmentAt(0)->bgView()->image().name(), QStringLiteral("ClassifyRank-BtnBg-LeftSelected.png"));
    EXPECT_EQ(bar->segmentAt(2)->bgView()->image().name(), QStringLiteral("ClassifyRank-BtnBg-MiddleNormal.png"));
    EXPECT_EQ(bar->segmentAt(3)->bgView()->image().name(), QStringLiteral("ClassifyRank-BtnBg-RightNormal.png"));
    // Six points at each side keep their shape while the middle stretches to the segment's width.
    EXPECT_EQ(bar->segmentAt(0)->bgView()->image().capInsets(), EdgeInsets(0, 6, 0, 6));
    EXPECT_EQ(bar->segmentAt(0)->textLabel()->textColor(), QColor(90, 91, 95));
    EXPECT_EQ(bar->segmentAt(1)->textLabel()->textColor(), QColor(Qt::black));
    EXPECT_EQ(bar->segmentAt(1)->textLabel()->font(), fonts::systemFont(19));
    // 0 is not the style of any place, so it yields no picture name.
    EXPECT_TRUE(DownloadQualityView::backgroundImageName(0, true).isEmpty());
    EXPECT_TRUE(recorder.chosen.empty());
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("segment-bar-four"), bar, 2).isEmpty());

    // One title: the single piece, selected.
    MidPageDownloadQualitySelectionView* single = make(351, 1);
    EXPECT_EQ(single->segmentAt(0)->viewSytle(), 4);
    EXPECT_EQ(single->segmentAt(0)->bgView()->image().name(), QStringLiteral("ClassifyRank-BtnBg-Selected.png"));
    // Building with no titles keeps what was built.
    single->createDownloadQualityBarWithQualityData({});
    EXPECT_EQ(single->qualityViews().size(), 1u);

    // A later default picks the segment selected by the next build.
    bar->setDefaultIndex(2);
    // The first build used index 0. The new default is checked only after this rebuild, which also
    // has to leave segment 0 unselected.
    bar->createDownloadQualityBarWithQualityData(qualityBarTitles(4));
    EXPECT_FALSE(selected(bar, 0));
    EXPECT_TRUE(selected(bar, 2));
}

TEST_F(QualityBarTest, ATapOrAnIndexSelectsOneSegmentAndAlwaysTellsTheDelegate)
{
    MidPageDownloadQualitySelectionView* bar = make(351, 3);
    ASSERT_TRUE(uitest::tap(bar->segmentAt(1)));
    EXPECT_EQ(recorder.chosen, std::vector<int>({1}));
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(bar->getCurrentTitle(), QStringLiteral("高清"));
    EXPECT_FALSE(selected(bar, 0));
    EXPECT_TRUE(selected(bar, 1));

    bar->selectIndex(2);
    EXPECT_FALSE(selected(bar, 1));
    EXPECT_TRUE(selected(bar, 2));
    // The selected one again, by index and by tap.
    bar->selectIndex(2);
    ASSERT_TRUE(uitest::tap(bar->segmentAt(2)));
    // One entry per call: the tap on 1, index 2, index 2 again and the tap on 2. Choosing the
    // segment already selected is reported like any other choice.
    EXPECT_EQ(recorder.chosen, std::vector<int>({1, 2, 2, 2}));
    EXPECT_EQ(bar->getCurrentTitle(), QStringLiteral("超清"));

    // No segment at the index: nothing stays selected and 0 is reported.
    bar->selectIndex(7);
    // Index 7 lies outside 0 to 2. The reported 0 therefore does not mean that segment 0 is
    // selected; only the segments' own state tells, which is why each is checked.
    EXPECT_EQ(recorder.chosen.back(), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(selected(bar, i));

    // Values ride along untouched; a gone delegate is not called.
    bar->setQualityValues({4, 2, 1});
    EXPECT_EQ(bar->qualityValues(), QVariantList({4, 2, 1}));
    {
        // This delegate dies at the closing brace while the bar still refers to it. The bar must
        // then see a null delegate, and selecting has to work without one.
        QualityBarRecorder brief;
        bar->setDownloadQualityDelegate(&brief);
    }
    bar->selectIndex(1);
    EXPECT_FALSE(bar->downloadQualityDelegate());
    EXPECT_TRUE(selected(bar, 1));
}
