/*
 * Lays out a row of segments and moves the selection among them. A tap makes the segment light
 * itself and call the bar, which darkens the default and the previous segment, lights the chosen
 * one again, stores its index and then tells its own delegate. selectIndex takes the same path, so
 * a choice made in code is reported like a tap. Building the bar lights the default segment
 * without reporting anything.
 */
#include "Class/View/CustomView/MidPageDownloadQualitySelectionView.h"

#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

using namespace platform::ui;

// ---------------------------------------------------------------- one segment

DownloadQualityView::DownloadQualityView(const Rect& frame) : View(frame)
{
    addGestureRecognizer(new TapGestureRecognizer(this, [this](GestureRecognizer*) { didSelectLabel(); }));
    const Rect whole(0, 0, frame.width(), frame.height());
    m_bgView = new ImageView(whole);
    m_bgView->setBackgroundColor(Qt::transparent);
    insertSubview(m_bgView, 0);
    m_textLabel = new Label(whole);
    m_textLabel->setUserInteractionEnabled(true);
    m_textLabel->setTextAlignment(TextAlignment::Center);
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setTextColor(Qt::black);
    m_textLabel->setShadowColor(QColor::fromRgbF(0.91, 0.91, 0.91));
    m_textLabel->setShadowOffset(Size(0, 1));
    m_textLabel->setFont(fonts::systemFont(19));
    addSubview(m_textLabel);
}

DownloadQualityView::~DownloadQualityView() = default;

void DownloadQualityView::setViewSytle(int style)
{
    m_viewSytle = style;
    adjustBgImage();
}

void DownloadQualityView::setIsSelected(bool selected)
{
    m_isSelected = selected;
    adjustBgImage();
}

void DownloadQualityView::didSelectLabel()
{
    setIsSelected(true);
    if (auto* d = m_delegate.get())
        d->didSelectQualityView(this);
}

// StyleLast when selected gives "ClassifyRank-BtnBg-RightSelected.png"; StyleSingle adds no place,
// as in "ClassifyRank-BtnBg-Normal.png". A segment starts with style 0, which has no picture, so
// its background stays empty until a style is set.
QString DownloadQualityView::backgroundImageName(int style, bool selected)
{
    const char* place = nullptr;
    switch (style) {
    case StyleFirst: place = "Left"; break;
    case StyleLast: place = "Right"; break;
    case StyleMiddle: place = "Middle"; break;
    case StyleSingle: place = ""; break;
    default: return {};
    }
    return QStringLiteral("ClassifyRank-BtnBg-%1%2.png")
        .arg(QLatin1String(place), selected ? QStringLiteral("Selected") : QStringLiteral("Normal"));
}

void DownloadQualityView::adjustBgImage()
{
    const QString name = backgroundImageName(m_viewSytle, m_isSelected);
    m_bgView->setImage(name.isEmpty() ? Image() : ImageAdditions::stretchImage(name, EdgeInsets(0, 6, 0, 6)));
    m_textLabel->setTextColor(m_isSelected ? QColor(90, 91, 95) : QColor(Qt::black));
}

// ---------------------------------------------------------------- the bar

MidPageDownloadQualitySelectionView::MidPageDownloadQualitySelectionView(const Rect& frame) : View(frame) {}

MidPageDownloadQualitySelectionView::~MidPageDownloadQualitySelectionView() = default;

void MidPageDownloadQualitySelectionView::createDownloadQualityBarWithQualityData(const QStringList& titles)
{
    // Also keeps the division by n below away from zero.
    if (titles.isEmpty())
        return;
    m_qualityData = titles;
    for (DownloadQualityView* old : m_qualityViews)
        old->removeAndDelete();
    m_qualityViews.clear();

    const int n = int(titles.size());
    // Three titles in a bar 300 wide get 100 points each; in one 600 wide they get 117 each and
    // the bar shrinks to 351. A later build starts from that smaller width, so four titles would
    // then get 87.75 each.
    const double width = std::min(kMaxSegmentWidth, bounds().width() / n);
    const Rect old = frame();
    setFrame(Rect(old.x(), old.y(), n * width, kBarHeight));
    for (int i = 0; i < n; ++i) {
        auto* segment = new DownloadQualityView(Rect(i * width, 0, width, kBarHeight));
        segment->setDelegate(this);
        segment->textLabel()->setText(titles.at(i));
        segment->setCurrentIndex(i);
        m_qualityViews.push_back(segment);
        addSubview(segment);
        if (n == 1)
            segment->setViewSytle(DownloadQualityView::StyleSingle);
        else if (i == 0)
            segment->setViewSytle(DownloadQualityView::StyleFirst);
        else if (i == n - 1)
            segment->setViewSytle(DownloadQualityView::StyleLast);
        else
            segment->setViewSytle(DownloadQualityView::StyleMiddle);
        // A default index outside the titles leaves all segments unselected.
        segment->setIsSelected(i == m_defaultIndex);
    }
}

DownloadQualityView* MidPageDownloadQualitySelectionView::segmentAt(int index) const
{
    // Gives null for an index outside the bar, including any index before the first build, so
    // callers must test the result.
    return index >= 0 && index < int(m_qualityViews.size()) ? m_qualityViews.at(size_t(index)) : nullptr;
}

void MidPageDownloadQualitySelectionView::selectIndex(int index)
{
    DownloadQualityView* segment = segmentAt(index);
    if (segment) {
        segment->didSelectLabel();
        return;
    }
    // No segment there: the selection is cleared and index 0 reported.
    didSelectQualityView(nullptr);
}

void MidPageDownloadQualitySelectionView::didSelectQualityView(DownloadQualityView* segment)
{
    // The build lights the default segment without touching m_currentIndex, so it has to be
    // darkened separately from the current one.
    if (DownloadQualityView* byDefault = segmentAt(m_defaultIndex))
        byDefault->setIsSelected(false);
    const int index = segment ? segment->currentIndex() : 0;
    // Without a segment the index falls back to 0, which may equal m_currentIndex; the first test
    // makes sure the current segment is darkened even then.
    if (!segment || index != m_currentIndex) {
        if (DownloadQualityView* current = segmentAt(m_currentIndex))
            current->setIsSelected(false);
    }
    // Must follow the darkening above: when the default segment itself was tapped, it has just
    // been switched off and is lit again here.
    if (segment)
        segment->setIsSelected(true);
    m_currentIndex = index;
    // Told last, so a delegate that asks for the current index or title gets the new one.
    if (auto* d = m_delegate.get())
        d->didSelectQualityWithIndex(index);
}

QString MidPageDownloadQualitySelectionView::getCurrentTitle() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_qualityData.size() ? m_qualityData.at(m_currentIndex) : QString();
}
