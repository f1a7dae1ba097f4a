#pragma once
// The page selector strip above an episode list: a horizontally scrolling
// row of page buttons (1-30, 31-60, or months such as 13年5月), a thin line
// under the selected button that slides to a new selection, arrows at both
// ends that light up while more buttons lie beyond, and the panel behind the
// whole list. A touch on a button tells the delegate the new page. Every
// position and picture comes from a geometry hook, so that the download
// sheet's strip changes only those.
//
// The number of pages comes from the service: the strip holds at most
// kMostButtons, and makes only the buttons in or near view (one strip's
// width on each side), as the strip scrolls. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/ScrollView.h"

#include <QColor>
#include <QStringList>

#include <vector>

namespace platform::ui {
class Button;
class ImageView;
}

class MidPageIndexSelectionViewDelegate : public platform::Guarded {
public:
    // A touch (or a selection acting as one) moved the selection.
    virtual void didSelectPageIndex(int index, int oldIndex) { Q_UNUSED(index); Q_UNUSED(oldIndex); }
    // The selection moved without asking for the page.
    virtual void didSelectPageIndexWithoutAction(int index, int oldIndex) { Q_UNUSED(index); Q_UNUSED(oldIndex); }
};

class MidPageIndexSelectionView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr int kFirstButtonTag = 1900;
    static constexpr double kButtonHeight = 26;
    static constexpr int kYearMarkTag = 41000;
    // Far above any album's pages (150,000 episodes at 30 a page).
    static constexpr int kMostButtons = 5000;
    static_assert(kFirstButtonTag + kMostButtons < kYearMarkTag, "a button's tag is never the year mark's");

    explicit MidPageIndexSelectionView(const platform::ui::Rect& frame);
    ~MidPageIndexSelectionView() override;

    // Rebuilds the buttons with the titles (at most kMostButtons) and selects the first.
    void reloadDataWithBtnCount(int count, const QStringList& titles);
    // The panel's height: under poster rows (YES) or under number buttons.
    void setIsListView(bool isListView);
    // As a touch on that button; nothing for an index without a button.
    void selectSectionWithIndex(int index);
    // Moves the selection there without asking for the page.
    void selectSectionWithIndexWithoutAction(int index);
    void didClickSectionBt(platform::ui::Button* button);
    // The next or the previous button, as a touch.
    void swipeLeftGesture();
    void swipeRightGesture();
    QString getBtnTitlesByIndex(int index) const;
    // Retitles a button (the year-month list shows the year of the selected month).
    void setTitleOfButton(int index, const QString& title);

    void setDelegate(MidPageIndexSelectionViewDelegate* delegate) { m_delegate = delegate; }
    int listType() const { return m_listType; }
    void setListType(int type) { m_listType = type; }
    int btnCount() const { return m_btnCount; }
    int currentSectitonIndex() const { return m_currentSectitonIndex; }
    const QStringList& btnTitles() const { return m_btnTitles; }
    // One place for each button; null where the button lies out of view and is not made.
    const std::vector<platform::ui::Button*>& sectionBtnsArray() const { return m_sectionBtnsArray; }
    platform::ui::ScrollView* sectionsScrollView() const { return m_sectionsScrollView; }
    platform::ui::ImageView* triImageView() const { return m_triImageView; }
    platform::ui::ImageView* detailImageView() const { return m_detailImageView; }
    platform::ui::ImageView* leftTriImageView() const { return m_leftTriImageView; }
    platform::ui::ImageView* rightTriImageView() const { return m_rightTriImageView; }
    // Where the selected line sits under a button.
    platform::ui::Rect getTriImageViewRectWithButton(platform::ui::Button* button) const;

    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;

    // --- geometry hooks ---
    virtual double getTriViewTopCap() const { return 24; }
    virtual double getSectionViewWidth() const { return 672; }
    virtual double getSectionViewHeight() const { return 80; }
    virtual double getTriViewLeftCap() const { return 12; }
    virtual double getSectionBtTopCap() const { return 18; }
    virtual double getSectionBtWidth_selected() const { return 100; }
    virtual double getSectionBtWidth_normal() const { return m_listType == 2 ? 60 : 96; }
    virtual double getSectionBtCap() const { return 0; }
    virtual double getDetailViewLeftCap() const { return 5; }
    virtual double getDetailViewTopCap() const { return 51; }
    virtual double getDetailViewWidth() const { return 720; }
    virtual double getDetailViewHeight_series() const { return 136; }
    virtual double getDetailViewHeight_list() const { return 184; }
    virtual double getDetailViewTriTopCap() const { return 5; }
    virtual QString getDetailViewBgImage() const { return QStringLiteral("DetailsPageTV-EpisodesBg.png"); }
    virtual QString getDetailViewTriImage() const { return QStringLiteral("DetailsPage-SelectedLine.png"); }
    virtual QColor getTextColor_normal() const { return QColor(92, 94, 95); }
    virtual QColor getTextColor_selected() const { return QColor(92, 94, 95); }

protected:
    // Builds the panel (a subclass may set its picture again afterwards).
    virtual void setupDetailView();

private:
    void setupViews();
    void cleareBtns();
    void addSectionsBtns();
    // Makes the buttons in or near view and lets go of the others.
    void makeButtonsNearView();
    platform::ui::Button* makeButton(int index);
    void placeButtons();
    void adjustTriViews();
    void adjustSectionBtnsFrame();
    void markYear(platform::ui::Button* button, bool wide);
    void startDetailTriAnimationWithBtn(platform::ui::Button* button);
    // Widths of the buttons for the titles now shown.
    std::vector<double> buttonWidths() const;
    // The button of a page, made if it was not.
    platform::ui::Button* buttonAt(int index);
    void recolour(int oldIndex, int newIndex);

    bool m_isFirstLoad = true;
    int m_btnCount = 0;
    platform::ui::ImageView* m_triImageView = nullptr;
    platform::ui::ImageView* m_detailImageView = nullptr;
    platform::ui::ImageView* m_rightTriImageView = nullptr;
    platform::ui::ImageView* m_leftTriImageView = nullptr;
    int m_listType = 0;
    std::vector<platform::ui::Button*> m_sectionBtnsArray;
    // Each button's left edge and width in the strip.
    std::vector<double> m_buttonLefts;
    std::vector<double> m_buttonWidths;
    // The button drawn in the selected colour.
    int m_colouredIndex = 0;
    double m_selectionViewWidth = 0;
    QStringList m_btnTitles;
    int m_currentSectitonIndex = -1;
    platform::GuardedPtr<MidPageIndexSelectionViewDelegate> m_delegate;
    platform::ui::ScrollView* m_sectionsScrollView = nullptr;
};
