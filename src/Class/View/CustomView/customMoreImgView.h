#pragma once
// The More icon of the root tab bar: a tap opens or closes the More box, a
// frame highlight shows while a dragged icon hovers over it, and it looks
// selected while a page of the box is shown. Main thread only.
#include "Class/View/CustomView/_customImgView.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {
class ImageView;
}

class customMoreImgView;

class customImgViewDelegate {
public:
    virtual ~customImgViewDelegate() = default;
    virtual void customImgViewSelected(customMoreImgView* view) = 0;
};

class customMoreImgView : public _customImgView {
    Q_OBJECT
public:
    static constexpr int kBoundingBoxTag = 50000;

    explicit customMoreImgView(const platform::ui::Rect& frame) : _customImgView(frame) {}
    customMoreImgView(const platform::ui::Rect& frame, const QString& title) : _customImgView(frame, title) {}

    void setDelegate(customImgViewDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    customImgViewDelegate* delegate() const { return m_delegate.get(); }

    void setSelected();
    void setUnSelected();
    void showBoundingBoxImgView(bool show);
    bool isBoundingBoxShown() const;
    // Whether the rectangle meets the icon; shows the frame highlight when it does.
    bool hitBoundingBox(const platform::ui::Rect& rect);

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    platform::ui::WeakRef<customImgViewDelegate> m_delegate;
    platform::ui::ImageView* m_boundingBox = nullptr;
};
