#pragma once
// A titled selector: a stretched background picture divided into equal
// segments, one title per segment, and a thumb picture over the selected
// segment. A tap on a segment or a drag of the thumb selects a segment; the
// thumb glides to it (1 ms a point) and the delegate learns the new and the
// old index. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/ImageView.h"

#include <QFont>
#include <QStringList>

#include <optional>

namespace platform::ui {
class Label;
}

class CustomSliderView;

class CustomSliderViewProtocol : public platform::Guarded {
public:
    enum class Operation { IndexChangedOldIndex, IndexChangedNewIndexOldIndex };
    virtual void customSliderViewIndexChanged(int newIndex, int oldIndex) { Q_UNUSED(newIndex); Q_UNUSED(oldIndex); }
    virtual void customSliderViewIndexChanged(CustomSliderView* slider, int newIndex, int oldIndex)
    {
        Q_UNUSED(slider); Q_UNUSED(newIndex); Q_UNUSED(oldIndex);
    }
    // Which operations the delegate implements, and whether it declares the
    // protocol at all; a delegate that does not is never told.
    virtual bool answers(Operation) const { return true; }
    virtual bool adoptsProtocol() const { return true; }
};

class CustomSliderView : public platform::ui::ImageView {
    Q_OBJECT
public:
    static constexpr int kTitleTagBase = 100;

    explicit CustomSliderView(const platform::ui::Rect& frame);

    CustomSliderViewProtocol* delegate() const { return m_delegate.get(); }
    void setDelegate(CustomSliderViewProtocol* d) { m_delegate = d; }

    const QStringList& titles() const { return m_titles; }
    void setTitles(const QStringList& titles);
    void resetTitles(const QStringList& titles);
    void setTitleAtIndex(const QString& title, int index);
    int index() const { return m_index; }
    void setIndex(int index);
    void resetIndex(int index);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int state() const { return m_state; }

    std::optional<QFont> font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const QColor& color);
    void updateHighlight(int newIndex);

    platform::ui::Image backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const platform::ui::Image& image);
    platform::ui::Image thumbButtonImage() const { return m_thumbButtonImage; }
    void setThumbButtonImage(const platform::ui::Image& image);
    void setBgImg();
    void setThumbBtnImg();
    int getLeftCap() const { return 12; }
    int getTopCap() const { return topCapFor(m_backgroundImage); }
    // (h - 1) / 2 for an odd picture height h, (h - 2) / 2 for an even one, 0 for none.
    static int topCapFor(const platform::ui::Image& image);

    platform::ui::ImageView* thumbBtn() const { return m_thumbBtn; }
    platform::ui::Label* titleLabel(int i) const;
    void notifiDelegateIndexChanged(int newIndex, int oldIndex);

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet&, const platform::ui::Event*) override {}

private:
    void initStates();
    void buildLabels();
    void removeLabels();
    void moveThumbBtnTo(platform::ui::Point center);
    void placeThumbAt(int index);
    double segmentWidth() const;
    int wholeSegmentWidth() const { return int(segmentWidth()); }
    QFont titleFont() const;

    platform::GuardedPtr<CustomSliderViewProtocol> m_delegate;
    QStringList m_titles;
    std::optional<QFont> m_font;
    QColor m_textColor;
    QColor m_highlightedTextColor;
    platform::ui::Image m_backgroundImage;
    platform::ui::Image m_thumbButtonImage;
    int m_index = -1;
    bool m_enabled = false;
    platform::ui::ImageView* m_thumbBtn = nullptr;
    int m_state = 0;
    platform::ui::Point m_dragStartPoint;
    platform::ui::Point m_btnCenterWhenDragStart;
};
