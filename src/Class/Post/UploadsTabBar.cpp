/*
 * Builds a row of equal buttons and keeps one index as the marked one. A tap and a call to
 * selectIndex take the same path of range check, mark and delegate call, while setDefaultIndex
 * only marks. The segments have to be created before selectIndex can have an effect.
 */
#include "Class/Post/UploadsTabBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

UploadsTabBar::UploadsTabBar(const Rect& frame) : View(frame) {}

void UploadsTabBar::createDownloadQualityBarWithQualityData(const QStringList& titles)
{
    for (Button* b : m_segments)
        delete b;
    m_segments.clear();
    if (titles.isEmpty())
        return;
    // Two titles on a bar 400 wide give segments of 200 at x 0 and 200.
    const double width = bounds().width() / titles.size();
    for (int i = 0; i < titles.size(); ++i) {
        auto* b = new Button(Rect(i * width, 0, width, bounds().height()));
        b->setTitle(titles.at(i));
        b->titleLabel()->setFont(fonts::boldSystemFont(17));
        b->setTitleColor(QColor(90, 90, 90));
        b->setTitleColor(Qt::white, ControlStateSelected);
        b->setBackgroundImage(Image::named(QStringLiteral("Upload-TabBg-Normal.png")).stretchable(10, 10));
        b->setBackgroundImage(Image::named(QStringLiteral("Upload-TabBg-Selected.png")).stretchable(10, 10),
                              ControlStateSelected);
        b->addTarget(this, [this, i](Control*, const Event*) { selectIndex(i); }, ControlEventTouchUpInside);
        addSubview(b);
        m_segments << b;
    }
}

Button* UploadsTabBar::segment(int index) const
{
    return index >= 0 && index < m_segments.size() ? m_segments.at(index) : nullptr;
}

void UploadsTabBar::mark(int index)
{
    // An index outside the row, such as -1, is stored as it is and leaves no segment marked.
    m_selected = index;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setSelected(i == index);
}

void UploadsTabBar::setDefaultIndex(int index)
{
    mark(index);
}

void UploadsTabBar::selectIndex(int index)
{
    if (index < 0 || index >= m_segments.size())
        return;
    // Marked first, so a delegate that reads selectedIndex() already gets the new index.
    mark(index);
    if (auto* d = m_delegate.get())
        d->didSelectQualityWithIndex(index);
}
