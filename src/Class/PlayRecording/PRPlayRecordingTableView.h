#pragma once
// The time line of the play-history board: the board's records grouped by
// day ("今天", "昨天", "两天前"), one record a 60-point row with its title,
// device icon and watched time, a day marker on each day's first row and a
// line under its last. In edit mode every row carries a delete button; a
// deleted record leaves the list's rows and the board's record list (the
// two share one list), and both a deleted and a tapped record are reported
// to the board. Main thread only.
#include "Class/PlayRecording/PlayRecordingLists.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

class PRPlayRecordingTableView;
class PRTableViewCell;

// The board's record list, shared by the board and its time line.
using PRPlayRecordingList = std::shared_ptr<QList<PRPlayRecordingItemPtr>>;

class PRPlayRecordingTableViewDelegate : public virtual platform::Guarded {
public:
    virtual ~PRPlayRecordingTableViewDelegate() = default;
    // A tapped record, or in edit mode a deleted one.
    virtual void playRecordingTableViewDidSelectPlayRecording(PRPlayRecordingTableView* list,
                                                              const PRPlayRecordingItemPtr& item) = 0;
};

class PRTableViewCellDelegate : public virtual platform::Guarded {
public:
    virtual ~PRTableViewCellDelegate() = default;
    virtual void tableViewCellDelegateDeletePlayRecording(PRTableViewCell* cell) = 0;
};

class PRTableViewCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 60;
    static QString reuseIdentifier() { return QStringLiteral("PRTableViewCell"); }

    explicit PRTableViewCell(const PRPlayRecordingItemPtr& item);
    // Lays the record out again and switches the edit state, the bottom
    // line and the day icon off (the list applies them afterwards).
    void resetWithCellData(const PRPlayRecordingItemPtr& item);
    void showEditState(bool on);
    void showBottomLine(bool on);
    void showDayIcon(bool on);
    void onDelete();

    const PRPlayRecordingItemPtr& recordingItem() const { return m_item; }
    void setDelegate(PRTableViewCellDelegate* delegate) { m_delegate = delegate; }
    bool isEditState() const { return m_editing; }

    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::Label* infoLabel() const { return m_infoLabel; }
    platform::ui::Label* dayLabel() const { return m_dayLabel; }
    platform::ui::ImageView* dayIcon() const { return m_dayIcon; }
    platform::ui::ImageView* bottomLine() const { return m_bottomLine; }
    platform::ui::ImageView* downloadIcon() const { return m_downloadIcon; }
    platform::ui::ImageView* deviceIcon() const { return m_deviceIcon; }
    platform::ui::Button* deleteButton() const { return m_deleteButton; }

    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;

private:
    void layoutRecord();
    void updateTint();

    PRPlayRecordingItemPtr m_item;
    platform::GuardedPtr<PRTableViewCellDelegate> m_delegate;
    bool m_editing = false;
    platform::ui::Size m_titleSize;
    platform::ui::View* m_tintView = nullptr;
    platform::ui::ImageView* m_timeLine = nullptr;
    platform::ui::ImageView* m_dayIcon = nullptr;
    platform::ui::Label* m_dayLabel = nullptr;
    platform::ui::ImageView* m_downloadIcon = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::ImageView* m_deviceIcon = nullptr;
    platform::ui::Label* m_infoLabel = nullptr;
    platform::ui::ImageView* m_bottomLine = nullptr;
    platform::ui::Button* m_deleteButton = nullptr;
};

class PRPlayRecordingTableView : public platform::ui::TableView,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public PRTableViewCellDelegate {
    Q_OBJECT
public:
    PRPlayRecordingTableView(const platform::ui::Rect& frame, const PRPlayRecordingList& recordingData);
    ~PRPlayRecordingTableView() override;

    const PRPlayRecordingList& recordingData() const { return m_recordingData; }
    void setPlayRecordingDelegate(PRPlayRecordingTableViewDelegate* delegate) { m_delegate = delegate; }
    bool isEditState() const { return m_editing; }
    void showEditState(bool on);
    void updateVisibleCellState();
    // Removes the rows of records already gone from the record list.
    void deletePlayRecordingCells(const std::vector<platform::ui::IndexPath>& paths);
    void cleanupRecordingData();
    const QStringList& sectionKeys() const { return m_days.keys; }
    QList<PRPlayRecordingItemPtr> recordsOfSection(int section) const;
    platform::ui::ImageView* logoView() const { return m_logo; }

    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    using platform::ui::TableView::cellForRowAtIndexPath;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    void tableViewCellDelegateDeletePlayRecording(PRTableViewCell* cell) override;

private:
    void layoutQUMALogo();
    void layoutTimeLine();
    void applyRowState(PRTableViewCell* cell, const platform::ui::IndexPath& indexPath);

    PRPlayRecordingList m_recordingData;
    PlayRecordingDays m_days;
    bool m_editing = false;
    platform::GuardedPtr<PRPlayRecordingTableViewDelegate> m_delegate;
    platform::ui::ImageView* m_logo = nullptr;
};
