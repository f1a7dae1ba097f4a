#pragma once
// The lower right panel of the live TV page: a bar of the seven weekdays of
// the service's current week and, under it, the programmes of the selected
// channel for one day, the programme on air marked "正在播放" and scrolled
// to. Which programme is on air follows the service's clock, not the
// device's: the panel keeps the difference between the two when an answer
// arrives, and shows the statuses again every 180 s.
// LiveVideoTableViewCell is the row of the programme table and of the live
// TV page's channel list. Main thread only.
#include "Class/View/CustomView/MidPageDownloadQualitySelectionView.h"
#include "modules/DataCenter/DataCenter/SupportItems/LiveItems.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <QList>

#include <memory>

namespace platform::ui {
class Image;
class ImageView;
class Label;
} // namespace platform::ui

using LiveProgramList = QList<LiveProgramItemPtr>;

// Told when the programme table scrolls (the live TV page).
class LiveProgramListViewDelegate : public virtual platform::Guarded {
public:
    virtual void liveProgramListViewScroll(platform::ui::ScrollView* scrollView) = 0;
};

class LiveVideoTableViewCell : public platform::ui::TableViewCell, public QVImageLoaderDelegate {
    Q_OBJECT
public:
    // Lays the pieces out for rows `hight` points high.
    LiveVideoTableViewCell(platform::ui::TableViewCellStyle style, const QString& reuseIdentifier, int hight);
    ~LiveVideoTableViewCell() override;

    // The programme row's look: the time shown, the name in 16 points.
    void loadBackgrounImageView();
    // 0 over and 2 coming: grey name; 1 on air: black name, "正在播放" and
    // the row's background; other values change nothing more.
    void changeViewWithProgramStatus(int status);
    void addSeparatorImage(const platform::ui::Image& image, platform::ui::Size size);
    void imageLoaderDidLoadImage(QVImageLoader& loader, const QImage& image, const QString& url) override;

    QVImageLoader* imageLoader() const { return m_imageLoader.get(); }
    platform::ui::ImageView* iconImageView() const { return m_iconImageView; }
    platform::ui::ImageView* iconBackgroundImageView() const { return m_iconBackgroundImageView; }
    platform::ui::Label* timeLabel() const { return m_timeLabel; }
    platform::ui::Label* nameLabel() const { return m_nameLabel; }
    platform::ui::Label* playingLabel() const { return m_playingLabel; }
    platform::ui::View* statusBackgroundView() const { return m_statusBackgroundView; }
    platform::ui::ImageView* lineView() const { return m_lineView; }

private:
    void loadViewWithHight(int hight);

    std::unique_ptr<QVImageLoader> m_imageLoader;
    platform::ui::ImageView* m_iconImageView = nullptr;
    platform::ui::ImageView* m_iconBackgroundImageView = nullptr;
    platform::ui::Label* m_timeLabel = nullptr;
    platform::ui::Label* m_nameLabel = nullptr;
    platform::ui::Label* m_playingLabel = nullptr;
    platform::ui::View* m_statusBackgroundView = nullptr;
    platform::ui::ImageView* m_lineView = nullptr;
};

class LiveProgramListView : public platform::ui::View,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    // Index 0 is Sunday.
    static QStringList weekdayTitles();

    explicit LiveProgramListView(const platform::ui::Rect& frame);
    ~LiveProgramListView() override;

    // No programmes, no timer, the table shown, the clocks forgotten.
    void setDefault();
    // Shows the programmes with their statuses at the service's present
    // time, selecting and scrolling to the one on air; none shows "暂无内容".
    void loadViewWithProgramList(const LiveProgramList& programs);
    // Takes the service's time (seconds since 1970): around the bar's tag
    // 100 the bar is built again with "今天" on the service's weekday,
    // else the day shown is logged.
    void selectedSegmentIndexFromServerDate(int serverDate);
    // The "y-M-d" day of the bar's index in the service's week; empty
    // before the service's time is known.
    QString getDateStringWithSliderIndex(int index) const;
    // The service's present time: the device's clock less the difference
    // taken when the service's time arrived.
    int serverNow() const;

    platform::ui::TableView* getProgramTableView() const { return m_programTableView; }
    MidPageDownloadQualitySelectionView* segmentCtr() const { return m_segmentCtr; }
    const LiveProgramList& programList() const { return m_programList; }
    LiveVideoItemPtr videoItem() const { return m_videoItem; }
    void setVideoItem(const LiveVideoItemPtr& item) { m_videoItem = item; }
    int serverDate() const { return m_serverDate; }
    int localServerDate() const { return m_localServerDate; }
    platform::RepeatingTimer& checkProgramPlayingTimer() { return m_checkProgramPlayingTimer; }
    platform::ui::Label* noDataLabel() const { return m_noDataLabel; }
    bool onlyResetSlider() const { return m_onlyResetSlider; }
    void setOnlyResetSlider(bool on) { m_onlyResetSlider = on; }
    void setDelegate(LiveProgramListViewDelegate* delegate) { m_delegate = delegate; }
    // The weekday bar's delegate (the live TV page).
    void setDownloadQualityDelegate(DownloadQualitySelectionDelegate* delegate);

    // --- table ---
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;

private:
    // The weekday (1 Sunday to 7 Saturday) of a time in the service's zone.
    static int serviceWeekday(int seconds);

    platform::ui::TableView* m_programTableView = nullptr;
    MidPageDownloadQualitySelectionView* m_segmentCtr = nullptr;
    platform::ui::Label* m_noDataLabel = nullptr;
    LiveProgramList m_programList;
    LiveVideoItemPtr m_videoItem;
    int m_serverDate = 0;
    int m_localServerDate = 0;
    platform::RepeatingTimer m_checkProgramPlayingTimer;
    bool m_onlyResetSlider = false;
    platform::GuardedPtr<LiveProgramListViewDelegate> m_delegate;
};
