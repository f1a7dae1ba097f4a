#pragma once
// A rounded tip toast: a background picture, an icon above the middle and
// one line of text below it ("清除成功" after cache clearing). Main thread only.
#include "platform/ui/View.h"

class customVideoDownloadTipView : public platform::ui::View {
    Q_OBJECT
public:
    // An empty view.
    explicit customVideoDownloadTipView(const platform::ui::Rect& frame = platform::ui::Rect());
    // The background, the icon and the label with the tip.
    customVideoDownloadTipView(const platform::ui::Rect& frame, const QString& tip);

    platform::ui::View* iconView() const { return m_icon; }
    platform::ui::View* tipLabel() const { return m_label; }

private:
    platform::ui::View* m_icon = nullptr;
    platform::ui::View* m_label = nullptr;
};
