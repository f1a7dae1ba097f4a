#pragma once
// Text fields of the account forms:
// - QVLoginField: a field whose placeholder is a label laid over it (tag
//   1111), with one colour pair at rest and another while editing;
// - LoginTextField: a rounded field, text centred vertically;
// - HighLightTextField: a borderless field over a three-part background
//   picture that has a normal and a highlighted look.
// Main thread only.
#include "platform/ui/TextField.h"

namespace platform::ui {
class ImageView;
class Label;
}

class QVLoginField : public platform::ui::TextField {
    Q_OBJECT
public:
    static constexpr int kOverlayTag = 1111;

    explicit QVLoginField(const platform::ui::Rect& frame);

    QColor phColor() const { return m_phColor; }
    void setPhColor(const QColor& color) { m_phColor = color; }
    QFont phFont() const { return m_phFont; }
    void setPhFont(const QFont& font) { m_phFont = font; }

    // The text goes to the overlay only; the field's own placeholder stays empty.
    void setPlaceholder(const QString& placeholder);
    void setText(const QString& text);
    void toggleOverlay();
    void textDidChange();
    platform::ui::Label* overlay() const;

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    platform::ui::Rect textRectForBounds(const platform::ui::Rect& b) const override;
    platform::ui::Rect editingRectForBounds(const platform::ui::Rect& b) const override { return textRectForBounds(b); }
    platform::ui::Rect placeholderRectForBounds(const platform::ui::Rect& b) const override
    {
        return textRectForBounds(b);
    }

private:
    void applyColours(bool editing);

    QColor m_phColor;
    QFont m_phFont;
};

class LoginTextField : public platform::ui::TextField {
    Q_OBJECT
public:
    explicit LoginTextField(const platform::ui::Rect& frame);

    // Kept for the host; the field does not show it.
    platform::ui::ImageView* bgImageView() const { return m_bgImageView; }
    void setBgImageView(platform::ui::ImageView* view) { m_bgImageView = view; }

private:
    platform::ui::ImageView* m_bgImageView = nullptr;
};

class HighLightTextField : public platform::ui::View {
    Q_OBJECT
public:
    explicit HighLightTextField(const platform::ui::Rect& frame);

    void loadNormal();
    void loadHighted();

    platform::ui::TextField* textField() const { return m_textField; }
    platform::ui::ImageView* lImageView() const { return m_l; }
    platform::ui::ImageView* mImageView() const { return m_m; }
    platform::ui::ImageView* rImageView() const { return m_r; }

private:
    void load(const char* state);

    platform::ui::TextField* m_textField = nullptr;
    platform::ui::ImageView* m_l = nullptr;
    platform::ui::ImageView* m_m = nullptr;
    platform::ui::ImageView* m_r = nullptr;
};
