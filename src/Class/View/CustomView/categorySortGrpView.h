#pragma once
// A panel of filter rows through which a list page chooses the order and
// the filters of its list. It builds its rows from title arrays, lays them
// out by its view type (0 head panel of a channel page, 1 body panel, 2
// search results, 3 rank head panel), keeps each row's selected index and
// reports every choice to its delegate. A head panel drives a body panel: a
// recommended title selects body filters, a body choice clears the
// recommended row (which marks its first title again once every body row is
// back at its first choice), and the ascend button folds the body panel open and
// closed. Main thread only.
#include "Class/View/CustomView/categorySortView/categorySortView.h"

#include "platform/ui/GestureRecognizer.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

namespace platform::ui {
class Button;
class Label;
}

class categorySortGrpView;

class categorySortGrpViewDelegate : public virtual platform::Guarded {
public:
    enum class Operation { Selected, Translate, Swipe };
    // A choice: `update` says it came from a recommended title and every
    // other row went back to 0.
    virtual void categorySortGrpViewSelected(categorySortGrpView* panel, int row, int index, int oldFocusIndex,
                                             bool updateIndexArray)
    {
        Q_UNUSED(panel); Q_UNUSED(row); Q_UNUSED(index); Q_UNUSED(oldFocusIndex); Q_UNUSED(updateIndexArray);
    }
    // The ascend button folded the body panel.
    virtual void categorySortGrpViewTranslate(categorySortGrpView* panel, platform::ui::Size offset)
    {
        Q_UNUSED(panel); Q_UNUSED(offset);
    }
    // A swipe folded the panel.
    virtual void swipeCategorySortGrpView(categorySortGrpView* panel, platform::ui::Size offset)
    {
        Q_UNUSED(panel); Q_UNUSED(offset);
    }
    virtual bool answers(Operation) const { return true; }
    virtual bool adoptsProtocol() const { return true; }
};

class categorySortGrpView : public platform::ui::View,
                            public categoryViewDelegate,
                            public platform::ui::GestureRecognizerDelegate {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 56;
    static constexpr int kRowTagBase = 1000;
    static constexpr int kHeadBackgroundTag = 200;
    static constexpr int kBodyBackgroundTag = 201;
    static constexpr int kAscendButtonTag = 100;
    static constexpr int kRowLabelTagBase = 700;

    explicit categorySortGrpView(const platform::ui::Rect& frame);
    ~categorySortGrpView() override;

    // 56 points a row; 0 for no rows.
    static double calcuSortGrpViewTotalHeight(const QVariantList& rows);

    // Rows of titles (texts or integer numbers).
    void setCategorySortGrpTitles(const QVariantList& titles);
    void setCategorySortGrpTitles(const std::vector<QStringList>& titles);
    // New titles for the rows there are (up to the smaller count); each row
    // keeps its selected index.
    void updateCategorySortGrpTitle(const QVariantList& titles);
    void setCategoryIndexes(const std::vector<int>& indexes);
    void autoResetSortViewIndexs();
    signed char getSettedBtnCount() const;
    bool findBtnByTitle(const QString& title, int* row, int* column) const;
    QString getSortGrpTitle(int row, int column) const;
    double getSearchSortViewWidthWithTitles(const QVariantList& titles) const;
    void createAscendButton(double y);
    void setAscendBtnEnable(bool enabled);
    platform::ui::Size translateAscendButtonWithAnimated(bool animated);
    void resetRecomCategoryView();
    void swipeUpGesture();
    void swipeDownGesture();
    void swipeGesture();
    void setCategorySortViewLabelString(const QString& text);
    void setBodySortGrpLabelTitles(const QStringList& titles);
    void initCategoryViews(int capacity);
    void initCategoryLabelViews(int capacity);
    void addBackgroundImage();
    void removeBackgroundImage();
    void ascendButtonClicked(platform::ui::Button* button);

    // The rows' reports.
    void categoryViewSelected(categorySortView* row, int index, int oldFocusIndex) override;
    void categoryHeadViewSelected(categorySortView* row, const QString& title, bool allBtnTouched) override;
    bool gestureRecognizerShouldReceiveTouch(platform::ui::GestureRecognizer*, platform::ui::Touch*) override
    {
        return true;
    }

    categorySortGrpViewDelegate* sortGrpViewDelegate() const { return m_delegate.get(); }
    void setSortGrpViewDelegate(categorySortGrpViewDelegate* d) { m_delegate = d; }
    bool bAscend() const { return m_bAscend; }
    // Opens or closes the panel; a body panel's head shows the new state.
    void setBAscend(bool on);
    bool bBtnEnabled() const { return m_bBtnEnabled; }
    void setBBtnEnabled(bool on) { m_bBtnEnabled = on; }
    bool move() const { return m_move; }
    void setMove(bool on) { m_move = on; }
    categorySortGrpView* bodySortGrpView() const { return m_body.get(); }
    // The ascend button shows only on a head panel that has a body panel to
    // fold: without one it would flip its arrow and open nothing.
    void setBodySortGrpView(categorySortGrpView* body);
    categorySortGrpView* headSortGrpView() const { return m_head.get(); }
    void setHeadSortGrpView(categorySortGrpView* head) { m_head = head; }
    int viewType() const { return m_viewType; }
    void setViewType(int type) { m_viewType = type; }
    const QVariantList& arrCategoryTitles() const { return m_titles; }
    void setArrCategoryTitles(const QVariantList& titles) { m_titles = titles; }
    const std::vector<platform::ui::Label*>& arrCategoryLabelView() const { return m_labels; }
    const std::vector<categorySortView*>& arrCategoryView() const { return m_rows; }
    const std::vector<int>& sortViewIndex() const { return m_sortViewIndex; }
    platform::ui::Button* ascendButton() const;
    platform::ui::SwipeGestureRecognizer* swipeUpRecognizer() const { return m_swipeUp; }

private:
    bool delegateAnswers(categorySortGrpViewDelegate::Operation op) const;
    void bringBodyRowsInLine();
    // After a body choice of `index` in row `changedRow`: when every body row
    // is at its first choice, the head panel's recommended rows mark their
    // first title.
    void markAllInHeadWhenNothingIsChosen(int changedRow, int index);
    // Folds the panel when its open state is `whileAscend`, and reports it.
    void foldBySwipe(bool whileAscend);
    // A head panel shows its body panel's state: the arrow up and the
    // recommended rows dimmed (taking no tap) while the body is open.
    void showBodyOpen(bool open);
    void setArrow(bool up);
    std::vector<categorySortView*> recommendedRows() const;
    void addGestureRecognizer();
    void releaseGestureRecognizer();

    std::vector<int> m_sortViewIndex;
    std::vector<categorySortView*> m_rows;
    std::vector<platform::ui::Label*> m_labels;
    platform::GuardedPtr<categorySortGrpViewDelegate> m_delegate;
    bool m_bAscend = false;
    bool m_bBtnEnabled = false;
    platform::ui::SwipeGestureRecognizer* m_swipeUp = nullptr;
    platform::GuardedPtr<categorySortGrpView> m_body;
    platform::GuardedPtr<categorySortGrpView> m_head;
    // The head panel whose ascend button folds this body panel; it shows
    // each change of the body's state, whoever makes it.
    platform::GuardedPtr<categorySortGrpView> m_folder;
    int m_viewType = 1;
    QVariantList m_titles;
    bool m_move = false;
};
