#pragma once
// A scroll view's delegate for tests: what it hears, in order, and how far
// the content went.
#include "platform/ui/ScrollView.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

class ScrollViewWatcher : public QObject, public platform::ui::ScrollViewDelegate {
public:
    using ScrollView = platform::ui::ScrollView;
    void scrollViewDidScroll(ScrollView* s) override
    {
        ++scrolls;
        farthest = platform::ui::Point(std::max(farthest.x, s->contentOffset().x),
                                       std::max(farthest.y, s->contentOffset().y));
    }
    void scrollViewWillBeginDragging(ScrollView* s) override
    {
        log << "willBeginDragging";
        EXPECT_TRUE(s->isDragging());
    }
    void scrollViewDidEndDragging(ScrollView* s, bool decelerate) override
    {
        log << QString("didEndDragging:%1").arg(decelerate);
        EXPECT_FALSE(s->isDragging());
    }
    void scrollViewWillBeginDecelerating(ScrollView* s) override
    {
        log << "willBeginDecelerating";
        EXPECT_TRUE(s->isDecelerating());
    }
    void scrollViewDidEndDecelerating(ScrollView* s) override
    {
        log << "didEndDecelerating";
        EXPECT_FALSE(s->isDecelerating());
    }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { log << "didEndScrollingAnimation"; }

    QStringList log;
    int scrolls = 0;
    // The largest offsets the content took (past an edge, when pulled).
    platform::ui::Point farthest;
};
