#pragma once
// The progress overlay: a translucent rounded box laid over a host view
// (covering the host's bounds) with a main and a detail text and, in the
// custom-view mode, a view of the caller's in the box (a spinner otherwise).
// It offers a fill colour and opacity, an offset of the box from the centre,
// a minimum box size, a minimum show time, animated show and hide, hiding
// after a delay and removal from the host on hide. Animations run on the
// platform clock.
#include "platform/foundation/Scheduler.h"
#include "platform/ui/View.h"

#include <QPointer>

namespace platform::ui {

class ActivityIndicatorView;
class Label;

enum class ProgressHUDMode { Indeterminate, CustomView };

class ProgressHUD : public View {
    Q_OBJECT
public:
    // Covers the host's bounds (not added to it).
    explicit ProgressHUD(View* host);
    explicit ProgressHUD(const Rect& frame = Rect());
    ~ProgressHUD() override;

    QString labelText() const;
    void setLabelText(const QString& text);
    QString detailsLabelText() const;
    void setDetailsLabelText(const QString& text);
    void setLabelFont(const QFont& font);
    ProgressHUDMode mode() const { return m_mode; }
    void setMode(ProgressHUDMode mode);
    // The view shown in the box in the custom-view mode (owned by the box).
    View* customView() const { return m_customView.data(); }
    void setCustomView(View* view);
    // Fill colour of the box; its alpha is replaced by `opacity`.
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; setNeedsDisplay(); }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; setNeedsDisplay(); }
    Point offset() const { return m_offset; }
    void setOffset(Point offset) { m_offset = offset; setNeedsLayout(); }
    Size minSize() const { return m_minSize; }
    void setMinSize(Size size) { m_minSize = size; setNeedsLayout(); }
    // An animated hide waits until the overlay has been shown this long;
    // a hide without animation is immediate.
    double minShowTime() const { return m_minShowTime; }
    void setMinShowTime(double seconds) { m_minShowTime = seconds; }
    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }

    void show(bool animated);
    virtual void hide(bool animated);
    void hide(bool animated, double afterDelay);
    // Called once the overlay has hidden (after its fade when animated).
    void setHiddenCallback(std::function<void()> callback) { m_hiddenCallback = std::move(callback); }

    // The box size of the last layout.
    Size boxSize() const { return m_boxSize; }
    Rect boxRect() const;

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    static constexpr double kMargin = 20;
    static constexpr double kPadding = 4;
    static constexpr double kCornerRadius = 10;
    static constexpr double kFadeSeconds = 0.3;

protected:
    // The overlay has hidden and left its host (removal on hide): deleted
    // unless a subclass keeps it for its owner.
    virtual void removedOnHide() { deleteLater(); }

private:
    void setUp();
    void finishHide();

    Label* m_label = nullptr;
    Label* m_detailsLabel = nullptr;
    ActivityIndicatorView* m_indicator = nullptr;
    QPointer<View> m_customView;
    ProgressHUDMode m_mode = ProgressHUDMode::Indeterminate;
    QColor m_color = QColor(0, 0, 0);
    double m_opacity = 0.8;
    Point m_offset;
    Size m_minSize;
    double m_minShowTime = 0;
    bool m_removeOnHide = false;
    double m_shownAt = -1;
    Size m_boxSize;
    std::function<void()> m_hiddenCallback;
};

} // namespace platform::ui
