#pragma once
// A bar of text tabs, one selected. The first `fixedBtnCnt` tabs stay at the
// left; the others sit in a scroll view that scrolls when they do not fit,
// with an arrow at each end while more tabs lie that way. A touch selects a
// tab and is reported to the delegate. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/ScrollView.h"

#include <QStringList>

#include <limits>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
}

class VideoSortsView;

class VideoSortsViewDelegate : public platform::Guarded {
public:
    enum class Operation { SortButtonClicked };
    virtual void videoSortButtonClicked(VideoSortsView* bar, int index, int oldFocusBtnIndex)
    {
        Q_UNUSED(bar); Q_UNUSED(index); Q_UNUSED(oldFocusBtnIndex);
    }
    virtual bool answers(Operation) const { return true; }
    virtual bool adoptsProtocol() const { return true; }
};

class VideoSortsView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr unsigned kNoIndex = std::numeric_limits<unsigned>::max();

    explicit VideoSortsView(const platform::ui::Rect& frame);
    ~VideoSortsView() override;

    const QStringList& getTitles() const { return m_titles; }
    void setTitles(const QStringList& titles);
    void addBtnWithTitle(const QString& title, bool fix);
    platform::ui::Button* addBtnWithTitleOnView(const QString& title, bool fix);
    void deleteLastBtn() {}
    unsigned getIndex() const { return m_index; }
    void setIndex(unsigned index);
    void selectBtnByIndex(unsigned index, bool select);
    platform::ui::Rect getCurBtnAbsoluteFrame() const;
    double getStringWidth(const QString& text) const;
    double getFixedBtnsTotalWidth() const;
    double getScrollableBtnsTotalWidth() const;
    void relayout();
    void addFixedBtns();
    void addScrollableBtns();
    void layoutFixedBtns();
    void layoutScrollableBtns();
    void layoutBtnsWithBeginIndex(int first, int count);
    void leftScrollableIconShow(bool show);
    void rightScrollableIconShow(bool show);
    void showScrollableIconIfNeed(platform::ui::ScrollView* scrollView);
    void buttonClickedUp(platform::ui::Button* tab);

    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override;

    unsigned fixedBtnCnt() const { return m_fixedBtnCnt; }
    void setFixedBtnCnt(unsigned n) { m_fixedBtnCnt = n; }
    unsigned space() const { return m_space; }
    void setSpace(unsigned s) { m_space = s; }
    VideoSortsViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(VideoSortsViewDelegate* d) { m_delegate = d; }
    bool showSelectedIcon() const { return m_showSelectedIcon; }
    void setShowSelectedIcon(bool on) { m_showSelectedIcon = on; }
    bool showScrollableIcon() const { return m_showScrollableIcon; }
    void setShowScrollableIcon(bool on) { m_showScrollableIcon = on; }
    QColor textColorNormal() const { return m_textColorNormal; }
    void setTextColorNormal(const QColor& c) { m_textColorNormal = c; }
    QColor textColorSelected() const { return m_textColorSelected; }
    void setTextColorSelected(const QColor& c) { m_textColorSelected = c; }

    platform::ui::View* fixedBtnsView() const { return m_fixedBtnsView; }
    platform::ui::ScrollView* scrollView() const { return m_scrollView; }
    const std::vector<platform::ui::Button*>& arrayBtns() const { return m_buttons; }
    platform::ui::ImageView* scrollableIconLeft() const { return m_left; }
    platform::ui::ImageView* scrollableIconRight() const { return m_right; }

private:
    platform::ui::Button* tabWithTag(int tag) const;

    QStringList m_titles;
    bool m_hasTitles = false;
    unsigned m_fixedBtnCnt = 0;
    unsigned m_index = kNoIndex;
    unsigned m_space = 25;
    platform::GuardedPtr<VideoSortsViewDelegate> m_delegate;
    bool m_showSelectedIcon = true;
    bool m_showScrollableIcon = true;
    QColor m_textColorNormal = Qt::white;
    QColor m_textColorSelected = Qt::white;
    platform::ui::View* m_fixedBtnsView = nullptr;
    platform::ui::ScrollView* m_scrollView = nullptr;
    std::vector<platform::ui::Button*> m_buttons;
    platform::ui::ImageView* m_right = nullptr;
    platform::ui::ImageView* m_left = nullptr;
};
