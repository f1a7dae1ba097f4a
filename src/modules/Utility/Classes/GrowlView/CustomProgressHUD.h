#pragma once
// The client's progress overlay: its colours, a border drawn around the box
// and a tap callback.
#include "platform/ui/ProgressHUD.h"

#include <functional>

class CustomProgressHUD : public platform::ui::ProgressHUD {
    Q_OBJECT
public:
    explicit CustomProgressHUD(platform::ui::View* host);
    explicit CustomProgressHUD(const platform::ui::Rect& frame = platform::ui::Rect());

    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; setNeedsDisplay(); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color) { m_borderColor = color; setNeedsDisplay(); }
    std::function<void(CustomProgressHUD*)> tapCallback() const { return m_tapCallback; }
    void setTapCallback(std::function<void(CustomProgressHUD*)> callback) { m_tapCallback = std::move(callback); }
    // On screen: the overlay has a superview.
    bool isShowing() const { return superview() != nullptr; }
    platform::ui::Size getSize() const { return boxSize(); }

    // Brings the overlay to the front of its superview first.
    virtual void show(bool animated);
    // Nothing while the overlay is already hidden (alpha 0).
    void hide(bool animated) override;
    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;
    // The border's rounded rectangle for the current box.
    platform::ui::Rect borderRect() const;

private:
    void setUpCustom();
    void didTapGestureRecognizer();

    double m_borderWidth = 3.0;
    QColor m_borderColor;
    std::function<void(CustomProgressHUD*)> m_tapCallback;
};
