#pragma once
// The description under the facts: a text that shows its first lines and,
// when it is longer, a toggle bar along the bottom edge that expands it to
// its whole height and collapses it back. The owner is told the new size
// before anything moves. Main thread only.
#include "platform/ui/View.h"

#include <QPointer>

class QVLabel;
class StretchTextView;
namespace platform::ui {
class Button;
class ImageView;
}

class StretchTextViewDelegateProtocol {
public:
    virtual ~StretchTextViewDelegateProtocol() = default;
    virtual void stretchTextViewSizeWillChange(StretchTextView* view, platform::ui::Size size, bool animated) = 0;
};

class StretchTextView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kBarHeight = 19;

    // The frame is the collapsed frame.
    explicit StretchTextView(const platform::ui::Rect& frame);
    ~StretchTextView() override;

    // Not owned.
    void setDelegate(StretchTextViewDelegateProtocol* delegate) { m_delegate = delegate; }
    QString text() const;
    void setText(const QString& text);
    platform::ui::Rect originalFrame() const { return m_originalFrame; }
    void setOriginalFrame(const platform::ui::Rect& frame) { m_originalFrame = frame; }
    double textViewHeight() const { return m_textViewHeight; }
    bool canBeStreched() const;
    bool isOriginalSize() const;
    void onTouch();

    QVLabel* textView() const { return m_textView; }
    platform::ui::Button* strechIconView() const { return m_strechIconView; }
    platform::ui::ImageView* strechIconImgView() const { return m_strechIconImgView; }

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    StretchTextViewDelegateProtocol* m_delegate = nullptr;
    platform::ui::Rect m_originalFrame;
    QVLabel* m_textView = nullptr;
    double m_textViewHeight = 0;
    platform::ui::Button* m_strechIconView = nullptr;
    platform::ui::ImageView* m_strechIconImgView = nullptr;
};
