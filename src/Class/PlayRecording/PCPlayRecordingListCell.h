#pragma once
// The rows of the personal centre's play-history page: each row holds one
// or two records of one day as 332 x 118 posters beside the page's time
// line, with the day marker on a day's first row and a line under its last.
// A poster shows the record's picture (loaded through the shared picture
// cache, a placeholder until it arrives), title, device icon and watched
// time, a downloaded mark when the video's download has finished, and in
// edit mode a delete badge on the picture's corner. A tap on a poster
// reaches the list as a deletion (edit mode, on the badge) or a selection.
// Main thread only.
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

class PCPlayRecordingListCell;
class PCRecordingPosterView;

class PCRecordingPosterViewDelegate : public virtual platform::Guarded {
public:
    virtual ~PCRecordingPosterViewDelegate() = default;
    virtual void recordingPosterViewDelegateDidSelect(PCRecordingPosterView* poster) = 0;
};

class PCPlayRecordingListCellDelegate : public virtual platform::Guarded {
public:
    virtual ~PCPlayRecordingListCellDelegate() = default;
    virtual void playRecordingListCellDidDeletedRecordingItem(PCPlayRecordingListCell* cell,
                                                              const PRPlayRecordingItemPtr& item) = 0;
    virtual void playRecordingListCellDidSelectedRecordingItem(PCPlayRecordingListCell* cell,
                                                               const PRPlayRecordingItemPtr& item) = 0;
};

class PCRecordingPosterView : public platform::ui::View, public QVWebImageRequester {
    Q_OBJECT
public:
    static constexpr double kWidth = 332;
    static constexpr double kHeight = 118;

    explicit PCRecordingPosterView(const PRPlayRecordingItemPtr& item);
    ~PCRecordingPosterView() override;
    // Nothing for none; otherwise lays the record out again, unhighlighted.
    void resetWithData(const PRPlayRecordingItemPtr& item);
    void setEditing(bool on);
    void setHighlighted(bool on);
    bool isEditingState() const { return m_editing; }
    bool isHighlighted() const { return m_highlighted; }
    void onClick();
    void onTouch();

    const PRPlayRecordingItemPtr& playRecordingItem() const { return m_item; }
    void setDelegate(PCRecordingPosterViewDelegate* delegate) { m_delegate = delegate; }

    platform::ui::ImageView* pictureView() const { return m_picture; }
    platform::ui::ImageView* downloadIcon() const { return m_downloadIcon; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::ImageView* deviceIcon() const { return m_deviceIcon; }
    platform::ui::Label* timeLabel() const { return m_timeLabel; }
    platform::ui::Button* editingButton() const { return m_editingButton; }
    // Whether the picture shown is the record's (not the placeholder).
    bool showsPicture() const { return m_hasPicture; }

    void webImageDidLoad(const QImage& image, const QString& url) override;

private:
    void layoutRecord();
    void layoutEditingButton();

    PRPlayRecordingItemPtr m_item;
    platform::GuardedPtr<PCRecordingPosterViewDelegate> m_delegate;
    bool m_editing = false;
    bool m_highlighted = false;
    bool m_hasPicture = false;
    QString m_loadingURL;
    platform::ui::ImageView* m_frame = nullptr;
    platform::ui::ImageView* m_picture = nullptr;
    platform::ui::ImageView* m_line = nullptr;
    platform::ui::ImageView* m_downloadIcon = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::ImageView* m_deviceIcon = nullptr;
    platform::ui::Label* m_timeLabel = nullptr;
    platform::ui::Button* m_editingButton = nullptr;
};

class PCPlayRecordingListCell : public platform::ui::TableViewCell, public PCRecordingPosterViewDelegate {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 118;
    static QString reuseIdentifier() { return QStringLiteral("PCPlayRecordingListCell"); }

    explicit PCPlayRecordingListCell(const QList<PRPlayRecordingItemPtr>& records);
    // One or two records; the edit state, the line and the day marker go off.
    void resetWithCellData(const QList<PRPlayRecordingItemPtr>& records);
    void showEditState(bool on);
    void showBottomLine(bool on);
    void showDayView(bool on);
    void setDelegate(PCPlayRecordingListCellDelegate* delegate) { m_delegate = delegate; }
    void recordingPosterViewDelegateDidSelect(PCRecordingPosterView* poster) override;

    PCRecordingPosterView* leftPoster() const { return m_left; }
    PCRecordingPosterView* rightPoster() const { return m_right; }
    platform::ui::ImageView* dayIcon() const { return m_dayIcon; }
    platform::ui::Label* dayLabel() const { return m_dayLabel; }
    platform::ui::ImageView* bottomLine() const { return m_bottomLine; }

private:
    platform::GuardedPtr<PCPlayRecordingListCellDelegate> m_delegate;
    PCRecordingPosterView* m_left = nullptr;
    PCRecordingPosterView* m_right = nullptr;
    platform::ui::ImageView* m_dayIcon = nullptr;
    platform::ui::Label* m_dayLabel = nullptr;
    platform::ui::ImageView* m_bottomLine = nullptr;
};
