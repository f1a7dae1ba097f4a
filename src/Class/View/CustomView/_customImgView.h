#pragma once
// The base of the root tab bar's icons: an icon image above a one-line
// title, the five state images (gray on the bar, white in the More box, big
// when lifted, highlight when selected), the icon's slot and its category
// code. Main thread only.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
}

class _customImgView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr int kTitleLabelTag = 100000;
    static constexpr double kRestingHeight = 56;
    static inline const QColor kTitleNormalColor{147, 147, 147};
    static inline const QColor kTitleSelectedColor{232, 235, 236};

    explicit _customImgView(const platform::ui::Rect& frame);
    // With the icon image view and the title label.
    _customImgView(const platform::ui::Rect& frame, const QString& title);

    platform::ui::Image getImage() const;
    void setImage(const platform::ui::Image& image);
    // The icon shows its highlight image.
    bool isDragViewDidSelect() const;
    void showTitleLabel(bool show);
    void setTitleLabelTextSelectedColor();
    virtual void setTitleLabelTextColor() {}
    platform::ui::Label* titleLabel() const;

    platform::ui::Image highlightImg, gray_normalImg, white_normalImg, gray_bigImg, white_bigImg;
    platform::ui::ImageView* iconImgView() const { return m_iconImgView; }
    platform::ui::Rect originalFrame() const { return m_originalFrame; }
    void setOriginalFrame(const platform::ui::Rect& frame) { m_originalFrame = frame; }
    int cateCode() const { return m_cateCode; }
    void setCateCode(int code) { m_cateCode = code; }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesEnded(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesCancelled(const platform::ui::TouchSet&, const platform::ui::Event*) override {}

protected:
    void addIconImageView();
    void addTitleLabel(const QString& title);
    void resetIconImageViewFrame();

    bool m_touchValid = false;
    platform::ui::ImageView* m_iconImgView = nullptr;
    platform::ui::Rect m_originalFrame;
    int m_cateCode = 0;
};
