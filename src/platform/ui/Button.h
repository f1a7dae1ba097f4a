#pragma once
// A button: per-state title, title colours, image and background image,
// laid out with content, title and image insets. A state without its own
// value shows the normal state's.
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <map>

namespace platform::ui {

class Label;
class ImageView;

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
    Q_OBJECT
public:
    explicit Button(const Rect& frame = Rect(), ButtonType type = ButtonType::Custom);
    static Button* buttonWithType(ButtonType type);
    ~Button() override;

    ButtonType buttonType() const { return m_type; }

    void setTitle(const QString& title, unsigned state = ControlStateNormal);
    QString titleForState(unsigned state) const;
    void setTitleColor(const QColor& color, unsigned state = ControlStateNormal);
    QColor titleColorForState(unsigned state) const;
    void setTitleShadowColor(const QColor& color, unsigned state = ControlStateNormal);
    QColor titleShadowColorForState(unsigned state) const;
    void setImage(const Image& image, unsigned state = ControlStateNormal);
    Image imageForState(unsigned state) const;
    void setBackgroundImage(const Image& image, unsigned state = ControlStateNormal);
    Image backgroundImageForState(unsigned state) const;

    QString currentTitle() const { return titleForState(state()); }
    QColor currentTitleColor() const { return titleColorForState(state()); }
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The title label (font, shadow offset, line break mode) and the image view.
    Label* titleLabel();
    ImageView* imageView();

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets) { m_contentInsets = insets; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets) { m_titleInsets = insets; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets) { m_imageInsets = insets; setNeedsLayout(); }
    bool adjustsImageWhenHighlighted() const { return m_adjustsWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool on) { m_adjustsWhenHighlighted = on; }
    bool adjustsImageWhenDisabled() const { return m_adjustsWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool on) { m_adjustsWhenDisabled = on; }
    bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool on) { m_showsTouch = on; }

    // Where the title and the image go inside the bounds.
    Rect titleRectForContentRect(const Rect& contentRect) const;
    Rect imageRectForContentRect(const Rect& contentRect) const;
    Rect contentRectForBounds(const Rect& bounds) const;

    // The bounds with wherever the image and the title are drawn outside
    // them (nothing outside for a button that clips to its bounds): a person
    // taps what they see. Siblings drawn above the button still come first.
    Rect touchArea() const override;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    QString accessibleText() const override { return currentTitle(); }

protected:
    void stateDidChange() override;

private:
    template <class T>
    static T lookup(const std::map<unsigned, T>& values, unsigned state);
    void refresh();
    Size titleSize() const;

    ButtonType m_type;
    std::map<unsigned, QString> m_titles;
    std::map<unsigned, QColor> m_titleColors;
    std::map<unsigned, QColor> m_shadowColors;
    std::map<unsigned, Image> m_images;
    std::map<unsigned, Image> m_backgrounds;
    Label* m_titleLabel = nullptr;
    ImageView* m_imageView = nullptr;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    bool m_adjustsWhenHighlighted = true;
    bool m_adjustsWhenDisabled = true;
    bool m_showsTouch = false;
};

} // namespace platform::ui
