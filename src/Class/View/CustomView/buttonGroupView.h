#pragma once
// A rounded bar of equally wide text buttons in a horizontal scroll view;
// a highlight picture behind one marks the selection. A touch on a button,
// or a drag of the highlight onto one, selects it; the delegate hears of it
// once for logging (only when it changed) and once for acting, at once
// after a tap and 0.1 s after a drag. Shadows at the ends show while more
// buttons lie beyond them. ButtonGroupViewForMidPage sets its buttons 5
// points apart instead of 24. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/ScrollView.h"

#include <QStringList>

#include <vector>

namespace platform::ui {
class Button;
class ImageView;
}

class buttonGroupView;

class IButtonGroupViewDelegate : public platform::Guarded {
public:
    enum class Operation { ClickedForLog, Clicked };
    virtual void buttonGroupViewClickedForLog(buttonGroupView* bar, int index, int oldFocusBtnIndex)
    {
        Q_UNUSED(bar); Q_UNUSED(index); Q_UNUSED(oldFocusBtnIndex);
    }
    virtual void buttonGroupViewClicked(buttonGroupView* bar, int index, int oldFocusBtnIndex)
    {
        Q_UNUSED(bar); Q_UNUSED(index); Q_UNUSED(oldFocusBtnIndex);
    }
    virtual bool answers(Operation) const { return true; }
    virtual bool adoptsProtocol() const { return true; }
};

class buttonGroupView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr int kBackgroundTag = -20;
    static constexpr int kLeftShadowTag = -10;
    static constexpr int kRightShadowTag = -9;
    static constexpr double kDragReportDelay = 0.1;

    explicit buttonGroupView(const platform::ui::Rect& frame);
    ~buttonGroupView() override;

    static QFont getFont();
    static platform::ui::Size getProperStringSize(const QString& text, const QFont& font);

    void setButtonTitles(const QStringList& titles);
    void setBtnWidthAndSpace(int width, int space);
    QString getTitleAtIndex(int index) const;
    void setTitleAtIndex(const QString& title, int index);
    int getButtonsCount() const { return int(m_buttons.size()); }
    int getCurrBtnIndex() const { return m_nCurrBtnIndex; }
    void setCurrBtnIndex(int index) { m_nCurrBtnIndex = index; }
    platform::ui::Button* getCurrSelectedButton() const;
    void changeCurrBtnIndex(int index, bool animated);
    double calcuWidthOfBtnGroupView(const QStringList& titles) const;
    void reSetBtnGroupViewFrame(const QStringList& titles);
    platform::ui::View* getBackgroundImgView() const;
    void adjustButtonGrpViewFrame(const platform::ui::Rect& rect);
    void removeAllButtons();
    void setBtnHighlightState(platform::ui::Button* button, bool animated);
    void setBtnNormalState(platform::ui::Button* button);
    void btnTouchedUp(platform::ui::Button* button);
    void notifyDelegate(int index);
    platform::ui::Button* getNearestButtonFromHighlightImgView() const;
    // The button whose frame, 8 points taller at top and bottom, holds the
    // point (in the scroll view's content).
    platform::ui::Button* getCurrClickedButton(platform::ui::Point contentPoint) const;

    IButtonGroupViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(IButtonGroupViewDelegate* d) { m_delegate = d; }
    const std::vector<platform::ui::Button*>& btnArray() const { return m_buttons; }
    int btnWidth() const { return m_btnWidth; }
    void setBtnWidth(int w) { m_btnWidth = w; }
    int btnSpace() const { return m_btnSpace; }
    void setBtnSpace(int s) { m_btnSpace = s; }
    platform::ui::ScrollView* scrollView() const { return m_scrollView; }
    platform::ui::ImageView* highlighImageView() const { return m_highlight; }

    // A touch on the highlight belongs to the bar (to drag it), not to the
    // button above it.
    platform::ui::View* hitTest(platform::ui::Point point, const platform::ui::Event* event = nullptr) override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;

private:
    void addBackgroundImageView(const platform::ui::Rect& rect);
    void addScrollView();
    // The end shadow with the tag, made on first use.
    platform::ui::ImageView* shadowView(int tag, const QString& picture);
    void addLeftBgImgView();
    void addRightBgImgView();
    void initHighlightImageView();
    // Touch positions are taken in the scroll view's content, where the
    // buttons and the highlight are.
    platform::ui::Point contentPoint(const platform::ui::Touch* touch) const;

    platform::ui::ScrollView* m_scrollView = nullptr;
    std::vector<platform::ui::Button*> m_buttons;
    int m_nCurrBtnIndex = 0;
    platform::GuardedPtr<IButtonGroupViewDelegate> m_delegate;
    platform::ui::ImageView* m_highlight = nullptr;
    bool m_bTouchValid = false;
    bool m_bMoved = false;
    platform::ui::Point m_ptTouchStart;
    int m_btnWidth = 100;
    int m_btnSpace = 24;
    platform::Guard m_guard;
};

class ButtonGroupViewForMidPage : public buttonGroupView {
    Q_OBJECT
public:
    explicit ButtonGroupViewForMidPage(const platform::ui::Rect& frame);
};
