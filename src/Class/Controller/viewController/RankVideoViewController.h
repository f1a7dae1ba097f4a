#pragma once
// The tab page of the rank channel (channel id "100001"): one ranked list of
// films, TV series or animations of a day, a week, a month or all time, one
// album to a row with its place, the two choices side by side in a bar above
// the list. The list is what the ranking endpoint answers: no paging;
// pulling the list down asks again. Main thread only.
#include "Class/Controller/viewController/BaseControl.h"

class RankVideoViewController : public BaseControl {
    Q_OBJECT
public:
    static void registerTabPage();

    // The video type asked: the category filter's value at the chosen
    // category, 2 (TV series) while there is no choice.
    int getCurrentVideoType() const;

    bool needsHeaderRefreshView() const override { return true; }
    int getColumnCountPerRow() const override { return 1; }
    bool isVerticalPosterViewMode() const override { return true; }
    void reLoadCategoriesData() override { refreshChannelFiltersWhenMissing(); }
    void loadCategoriesData() override {}
    void initHeadIndexArray() override;
    void setupSortHeadGrpView() override;
    int requestVideoList() override;
    void viewWillAppear(bool animated) override;

    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;
    void willDisplayCell(platform::ui::TableView* table, platform::ui::TableViewCell* cell,
                         const platform::ui::IndexPath& path) override;
    void clearAllVisibleTableViewCell() override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView*) override {}

protected:
    void addFooterTableView() override {}
};
