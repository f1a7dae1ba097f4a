#pragma once
// A line of text in which the words announcing what comes next are red.
// Main thread only.
#include "modules/VideoPlayer/Controls/QMColorRangeLabel.h"

class QMProgressTipLabel : public QMColorRangeLabel {
    Q_OBJECT
public:
    explicit QMProgressTipLabel(const platform::ui::Rect& frame = {}) : QMColorRangeLabel(frame) {}
    // Nothing for an empty text; the first of "播放即将结束", "即将播放" and
    // "即将在线播放" that the text holds is coloured red.
    void setProgressTip(const QString& text);
};
