#pragma once
// The launch loading page's view: a picture (added by its owner) with a thin
// red progress bar. Main thread only.
#include "Class/View/CustomView/TintedProgressView.h"
#include "platform/ui/View.h"

#include <QPointer>


class LoadingView : public platform::ui::View {
    Q_OBJECT
public:
    explicit LoadingView(const platform::ui::Rect& frame);

    float getProgress() const { return m_progress; }
    // Passed to the bar only when it changes.
    void setProgress(float progress);
    // The bar at the bottom edge, or centred at 0.7 of the height.
    void locateProgressView();
    void centerProgressView();
    TintedProgressView* progressView() const { return m_progressView; }

private:
    float m_progress = 0;
    QPointer<TintedProgressView> m_progressView;
};
