#pragma once
// The album folder that opens under a folder tile of the download page: a
// panel with a gap for the pointer under the tapped tile, the album's
// title, and a table of the album's tasks as single tiles five to a row,
// with an add button after the last tile while the page is not editing.
// The page opens and closes it (DownloadViewController). Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QPointer>

// The panel, split at the pointer.
class FolderBgView : public platform::ui::View {
    Q_OBJECT
public:
    FolderBgView(const platform::ui::Rect& frame, double triStartPoint);
    double triStartPoint() const { return m_triStartPoint; }
    void layoutSubviews() override;

private:
    double m_triStartPoint;
    QPointer<platform::ui::ImageView> m_leftBgView;
    QPointer<platform::ui::ImageView> m_rightBgView;
};

// The 19-point pointer under the tapped tile.
class FolderTriView : public platform::ui::View {
    Q_OBJECT
public:
    explicit FolderTriView(const platform::ui::Rect& frame);
    void layoutSubviews() override;

private:
    QPointer<platform::ui::ImageView> m_triView;
};

class DownloadFolderView : public platform::ui::View,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    explicit DownloadFolderView(const platform::ui::Rect& frame);
    ~DownloadFolderView() override;

    const DownloadTaskList& downloadTasks() const { return m_downloadTasks; }
    void setDownloadTasks(const DownloadTaskList& tasks) { m_downloadTasks = tasks; }
    int currentFolderIndex() const { return m_currentFolderIndex; }
    void setCurrentFolderIndex(int index) { m_currentFolderIndex = index; }
    double totalHeight() const { return m_totalHeight; }
    void setTotalHeight(double height) { m_totalHeight = height; }
    bool shouldAddCacheBtn() const { return m_shouldAddCacheBtn; }
    void setShouldAddCacheBtn(bool on) { m_shouldAddCacheBtn = on; }

    // Builds what is missing, then reloadData.
    void reload();
    // The title and the table.
    void reloadData();
    // The visible tile of that task refreshes its state.
    void refreshStateWithDownloadTask(const DownloadTaskPtr& task);

    FolderBgView* folderBgView() const { return m_folderBgView.data(); }
    FolderTriView* folderTriView() const { return m_folderTriView.data(); }
    platform::ui::Label* titleLabel() const { return m_titleLabel.data(); }
    platform::ui::TableView* downloadTableView() const { return m_downloadTableView.data(); }

    // The left edge of the pointer for a tile place.
    static double pointerX(int folderIndex) { return 200.0 * folderIndex + 103; }

    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                        const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView* table, int section) override;

private:
    void setupViews();

    DownloadTaskList m_downloadTasks;
    int m_currentFolderIndex = 0;
    double m_totalHeight = 0;
    bool m_shouldAddCacheBtn = false;
    QPointer<FolderBgView> m_folderBgView;
    QPointer<FolderTriView> m_folderTriView;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::TableView> m_downloadTableView;
};
