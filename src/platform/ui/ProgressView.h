/*
 * Holds what the bar looks like as plain members that drawRect reads at the next paint. The
 * setters store their value and then call setNeedsDisplay; a new property that affects the look
 * must do the same, or the old picture stays up.
 */
#pragma once
// A progress bar: a track and a filled part for the progress (0 to 1), in
// colours or images.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
    Q_OBJECT
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    // Starts in the Default style; setProgressViewStyle can change it afterwards.
    explicit ProgressView(const Rect& frame);

    double progress() const { return m_progress; }
    // Clamps to the range, so progress() can differ from what was passed: 1.5 reads back as 1.
    void setProgress(double progress, bool animated = false);
    ProgressViewStyle progressViewStyle() const { return m_style; }
    void setProgressViewStyle(ProgressViewStyle style) { m_style = style; setNeedsDisplay(); }
    QColor progressTintColor() const { return m_progressTint; }
    void setProgressTintColor(const QColor& color) { m_progressTint = color; setNeedsDisplay(); }
    QColor trackTintColor() const { return m_trackTint; }
    void setTrackTintColor(const QColor& color) { m_trackTint = color; setNeedsDisplay(); }
    Image progressImage() const { return m_progressImage; }
    void setProgressImage(const Image& image) { m_progressImage = image; setNeedsDisplay(); }
    Image trackImage() const { return m_trackImage; }
    void setTrackImage(const Image& image) { m_trackImage = image; setNeedsDisplay(); }

    void drawRect(QPainter& painter, const Rect& rect) override;

private:
    // Has no initial value here, so each constructor must set it.
    ProgressViewStyle m_style;
    double m_progress = 0;
    // Each tint is used only while the image for the same part is null.
    QColor m_progressTint{40, 120, 230};
    QColor m_trackTint{200, 200, 200};
    Image m_progressImage;
    Image m_trackImage;
};

} // namespace platform::ui
