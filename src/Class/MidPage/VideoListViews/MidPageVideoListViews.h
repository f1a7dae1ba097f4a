#pragma once
// The three episode lists of the detail page, all fed one album page at a
// time by the list controller:
// - MidPageVideoListListView (list type 1): posters, four to a screen, one
//   strip button per album page;
// - MidPageVideoIndexingListView (list type 2): the same posters, one album
//   page per month of a variety album, the strip showing the months;
// - MidPageVideoListSeriesView (list type 0): episode numbers, two rows of
//   fifteen to a screen, one screen per album page, the screens of every
//   page loaded so far kept side by side; the playing and the played
//   episodes are marked.
// Main thread only.
#include "Class/MidPage/VideoListViews/MidPageVideoListBaseView.h"

#include <QHash>

#include <optional>
#include <vector>

class MidPageVideoListListView : public MidPageVideoListBaseView {
    Q_OBJECT
public:
    explicit MidPageVideoListListView(const platform::ui::Rect& frame);

    bool setVideoTotalCount(int total, int totalPage, int countPerPage) override;
    void scrollToCurrentPlayingItem() override;
    // Marks the played and playing videos again.
    void showVideoPlayList() override;
    int countPerPage() const { return m_countPerPage; }

protected:
    int m_countPerPage = 0;
};

class MidPageVideoIndexingListView : public MidPageVideoListListView {
    Q_OBJECT
public:
    explicit MidPageVideoIndexingListView(const platform::ui::Rect& frame);

    bool setVideoTotalCount(int total, int totalPage, int countPerPage) override;
    void didSelectPageIndex(int index, int oldIndex) override;
    void didSelectPageIndexWithoutAction(int index, int oldIndex) override;

protected:
    // Months can be turned only among the album's months.
    int pageLimitForDragging() const override;
};

class MidPageVideoListSeriesView : public MidPageVideoListBaseView {
    Q_OBJECT
public:
    static constexpr int kFirstButtonTag = 1801;
    static constexpr int kPlayingMarkTag = 40000;
    static constexpr int kPerRow = 15;
    static constexpr double kButtonWidth = 43;
    static constexpr double kButtonHeight = 38;

    explicit MidPageVideoListSeriesView(const platform::ui::Rect& frame);
    ~MidPageVideoListSeriesView() override;

    void setupTableView() override {}
    bool setVideoTotalCount(int total, int totalPage, int countPerPage) override;
    void showVideos(const VideoItemList& videos, int page) override;
    void scrollToCurrentPlayingItem() override;
    void showVideoPlayList() override { highlightPlayedVideos(true); }
    platform::ui::Point getLoadingViewCenter() const override;
    void loadingViewShow(bool show) override;
    void networkErrShow(bool show) override;
    void didSelectPageIndex(int index, int oldIndex) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override { Q_UNUSED(scrollView); }
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override
    {
        Q_UNUSED(scrollView); Q_UNUSED(willDecelerate);
    }
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override;

    void setupSeriesScrollView();
    bool isPageAdded(int page) const;
    void highlightPlayedVideos(bool highlight);
    // 0 not played, 1 played, 2 playing.
    void setState(int state, platform::ui::Button* button);
    void videoBtnSelected(platform::ui::Button* button);
    platform::ui::ScrollView* seriesScrollView() const { return m_seriesScrollView.data(); }
    const std::vector<platform::ui::Button*>& videoBtnsArray() const { return m_videoBtnsArray; }
    // The button of a video by vid.
    platform::ui::Button* buttonOfVid(int vid) const { return m_videoIdBtnMap.value(vid); }

private:
    void setupVideoBtnsOnPage(int page, const VideoItemList& videos);
    void addOneVideoBtn(const VideoItemPtr& video, int index);
    void switchSeriesScreen(bool forward, int pageCount, bool animated);

    QPointer<platform::ui::ScrollView> m_seriesScrollView;
    std::vector<platform::ui::Button*> m_videoBtnsArray;
    QHash<int, platform::ui::Button*> m_videoIdBtnMap;
    QHash<platform::ui::Button*, int> m_vidOfButton;
};
