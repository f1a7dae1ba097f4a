#pragma once
// A scroll view whose subviews move at their own fraction of the scrolling
// speed: 1 scrolls with the content, 0 stays in place on screen.
#include "platform/ui/ScrollView.h"

#include <QHash>

class ParallaxScrollView : public platform::ui::ScrollView {
    Q_OBJECT
public:
    explicit ParallaxScrollView(const platform::ui::Rect& frame = platform::ui::Rect());

    // Adds with acceleration (1, 1).
    void addSubview(platform::ui::View* view);
    void addSubview(platform::ui::View* view, platform::ui::Point acceleration);
    void setAcceleration(platform::ui::Point acceleration, platform::ui::View* view);
    // (0, 0) for a view without one.
    platform::ui::Point accelerationForView(const platform::ui::View* view) const;

    void willRemoveSubview(platform::ui::View* subview) override;
    void layoutSubviews() override;

private:
    QHash<const platform::ui::View*, platform::ui::Point> m_accelerationsOfSubViews;
};
