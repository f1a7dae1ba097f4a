/*
 * Slides a content view up from the bottom edge of its clipped bounds and back down. Joining a
 * superview builds the content and then calls the hook that lays out the rows; attachToView starts
 * the slide after that.
 */
#include "modules/VideoPlayer/Controls/QMVideoDefinitionListView.h"

#include <QPointer>

using namespace platform::ui;

QMVideoDefinitionListView::QMVideoDefinitionListView(const QMPlayerVideoItemPtr& item) : m_videoItem(item)
{
    setBackgroundColor(Qt::transparent);
    setAutoresizingMask(AutoresizingNone);
    setClipsToBounds(true);
    // Without an item the selection keeps its default of 2.
    if (item)
        m_selected = item->currentVideoDefinition();
}

void QMVideoDefinitionListView::attachToView(View* container, View* anchor)
{
    Q_UNUSED(anchor);
    if (!container)
        return;
    container->addSubview(this);
    showDefinitionListView(true, {});
}

void QMVideoDefinitionListView::dismissWithCompletion(std::function<void()> completion)
{
    // Cleared first, so a pick during the slide out is no longer reported. The view is not removed
    // here; that is left to the completion.
    m_delegate.set(nullptr);
    showDefinitionListView(false, std::move(completion));
}

void QMVideoDefinitionListView::showDefinitionListView(bool show, std::function<void()> completion)
{
    View* content = m_contentView;
    if (!content) {
        // With nothing to animate, the caller still gets its completion, at once.
        if (completion)
            completion();
        return;
    }
    const double h = bounds().size.height;
    // For a height of 120, showing runs from y = 120 to 0 and hiding from 0 to 120.
    content->setOrigin(Point(content->frame().origin.x, show ? h : 0));
    // The content may be deleted before the animation block runs.
    QPointer<View> guard(content);
    View::animate(
        0.3, [guard, show, h] {
            if (guard)
                guard->setOrigin(Point(guard->frame().origin.x, show ? 0 : h));
        },
        [completion = std::move(completion)](bool) {
            if (completion)
                completion();
        });
}

void QMVideoDefinitionListView::layoutContentView()
{
    if (!m_contentView) {
        m_contentView = new View(bounds());
        m_contentView->setBackgroundColor(Qt::transparent);
        addSubview(m_contentView);
    }
}

void QMVideoDefinitionListView::didSlectedVideoDefinition()
{
    if (QMVideoDefinitionListViewDelegate* d = delegate())
        d->videoDefinitionListViewDidSelectDefinition(this);
}

void QMVideoDefinitionListView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!superview())
        return;
    layoutContentView();
    layoutDefinitionListView();
}
