/*
 * Shows progress as a thin bar; both placing methods read the current bounds, so call them again
 * after a resize.
 */
#include "Class/Network/DataService/LoadingView.h"

#include "Class/View/CustomView/TintedProgressView.h"

using namespace platform::ui;

LoadingView::LoadingView(const Rect& frame) : View(frame)
{
    m_progressView = new TintedProgressView(Rect(0, 100, 1024, 4));
    m_progressView->setTintColor(QColor(214, 2, 1));
    addSubview(m_progressView);
}

void LoadingView::setProgress(float progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_progressView->setProgress(progress);
}

void LoadingView::locateProgressView()
{
    const Rect bar = m_progressView->frame();
    // A bar 4 high in a view 768 high gets y = 764, flush with the bottom edge.
    m_progressView->setFrame(Rect(0, bounds().height() - bar.height(), bar.width(), bar.height()));
}

void LoadingView::centerProgressView()
{
    m_progressView->setCenter(Point(bounds().width() / 2, bounds().height() * 0.7));
}
