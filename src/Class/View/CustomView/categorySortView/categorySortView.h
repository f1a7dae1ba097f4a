#pragma once
// One row of a filter panel: a horizontal scroll view of title buttons, one
// of them selected. The row's view type (its panel's) and filter type decide
// how the buttons are measured and spaced, which background it has and how
// the selection shows: a segment picture under the button (order rows), a
// red title (category rows of a body panel) or a highlight bar the user can
// also drag onto another button (recommended rows, search rows). Touches are
// reported to the row's delegate, normally its panel. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

#include <QVariantList>

#include <vector>

namespace platform::ui {
class Button;
class GestureRecognizer;
class ImageView;
class ScrollView;
}

class categorySortView;

class categoryViewDelegate : public platform::Guarded {
public:
    enum class Operation { ViewSelected, HeadViewSelected };
    // A touched button (its index) and the index selected so far, sent
    // before the row changes anything.
    virtual void categoryViewSelected(categorySortView* row, int index, int oldFocusIndex)
    {
        Q_UNUSED(row); Q_UNUSED(index); Q_UNUSED(oldFocusIndex);
    }
    // A recommended title; `allBtnTouched` when it is the row's first button.
    virtual void categoryHeadViewSelected(categorySortView* row, const QString& title, bool allBtnTouched)
    {
        Q_UNUSED(row); Q_UNUSED(title); Q_UNUSED(allBtnTouched);
    }
    // Which operations the delegate implements, and whether it declares the
    // protocol at all; a delegate that does not is never called.
    virtual bool answers(Operation) const { return true; }
    virtual bool adoptsProtocol() const { return true; }
};

// The separator line between the segments of an order row (tag 1100).
namespace VerticalSplitted {
void addVerticalSplittedImageView(platform::ui::Button* button);
void removeVerticalSplittedImage(platform::ui::Button* button);
} // namespace VerticalSplitted

class categorySortView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr int kBackgroundTag = 900;
    static constexpr int kBottomLineTag = 901;
    static constexpr int kSegmentTag = 910;
    static constexpr int kSeparatorTag = 1100;
    static constexpr int kLabelRowTag = 3000;
    static constexpr int kLabelTag = 101;

    explicit categorySortView(const platform::ui::Rect& frame);
    ~categorySortView() override;

    // The row font (Arial 17) and a text's size in it, within 9999 x 9999
    // with tail truncation; (0, 0) for a null text.
    static QFont getFont();
    static platform::ui::Size getProperStringSize(const QString& text, const QFont& font);

    // Titles are texts or integer numbers (shown as "%d").
    void setSortTitles(const QVariantList& titles);
    void setSortTitles(const QStringList& titles);
    QString getSortViewTitle(int index) const;
    int getCurrBtnIndex() const { return m_nCurrBtnIndex; }
    platform::ui::Button* getCurrSelectedButton() const;
    void setCurrBtnIndex(int index);
    void reSetCurrBtnIndex(int index);
    void autoResetCurrBtnIndex();
    void disableAllButtons();
    void enableAllButtons();
    void resetRecomViewState();
    // Shows the recommended selection on button `index` as a touch on it
    // would, without telling the delegate.
    void showRecomSelection(int index);

    void btnTouchedUp(platform::ui::Button* button);
    void btnHeadTouchedUp(platform::ui::Button* button);
    void setBtnNormalState(platform::ui::Button* button);
    void setBtnHighlightState(platform::ui::Button* button, double seconds);
    void setHeadSelectedImageView(platform::ui::Button* button);
    void setBtnTitleColorState(platform::ui::Button* button, platform::ui::Button* oldButton);
    void addHeadSelectedImageView(platform::ui::Button* button, const QString& picture);
    void addBackgroundImageView(const platform::ui::Rect& rect);
    void removeBackgroundImage();
    void addBottomImageView(const platform::ui::Rect& rect);
    void removeBottomImage();
    void removeSortButtons();
    void reLayoutSortScrollView(double contentWidth);
    void moveHighlightImgViewToAndSelectClosedBtn();
    void panHighlightImgView(platform::ui::GestureRecognizer* recognizer);
    void setLabelString(const QString& text);
    // The row's background becomes the picture (by name), tiled.
    void setSortViewBackgroundColor(const QString& pictureFile);

    categoryViewDelegate* sortViewDelegate() const { return m_delegate.get(); }
    void setSortViewDelegate(categoryViewDelegate* d) { m_delegate = d; }
    int nRowIndex() const { return m_nRowIndex; }
    void setNRowIndex(int i) { m_nRowIndex = i; }
    int filterType() const { return m_filterType; }
    void setFilterType(int t) { m_filterType = t; }
    int viewType() const { return m_viewType; }
    void setViewType(int t) { m_viewType = t; }
    bool bRecomViewEnabled() const { return m_bRecomViewEnabled; }
    void setBRecomViewEnabled(bool on) { m_bRecomViewEnabled = on; }
    bool bNeedBotoomView() const { return m_bNeedBotoomView; }
    void setBNeedBotoomView(bool on) { m_bNeedBotoomView = on; }

    platform::ui::ScrollView* sortScrollView() const { return m_sortScrollView; }
    const std::vector<platform::ui::Button*>& sortBtnArray() const { return m_buttons; }
    platform::ui::ImageView* highlightImgView() const { return m_highlightImgView; }

private:
    struct Kind {
        double firstX;
        double buttonWidth;  // 0: the title's width
        double gap;
        double trailing;
        bool highlightBar;
        bool orderRow;
    };
    Kind kind() const;
    bool isOrderRow() const { return kind().orderRow; }
    void sendSelected(int index, int oldIndex);
    void removeHighlightBar();
    // Hides the separators on either side of button `chosen` while its pill
    // shows; the others stay, between segments not chosen.
    void hideSeparatorsBesidePill(int chosen);

    platform::ui::ScrollView* m_sortScrollView = nullptr;
    std::vector<platform::ui::Button*> m_buttons;
    int m_nCurrBtnIndex = 0;
    platform::ui::ImageView* m_highlightImgView = nullptr;
    platform::GuardedPtr<categoryViewDelegate> m_delegate;
    int m_nRowIndex = 0;
    int m_filterType = 0;
    int m_viewType = 0;
    bool m_bRecomViewEnabled = false;
    bool m_bNeedBotoomView = false;
};
