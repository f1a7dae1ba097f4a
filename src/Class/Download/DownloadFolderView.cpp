/*
 * Shows the tasks of one album inside an opened folder and keeps panel, pointer, title and table
 * lined up under the tapped tile. Tasks, folder index, total height and the add button flag have
 * to be set before reload(), which builds the views from those values and then fills in the title
 * and the rows. The table asks back for its rows, and each is a reused DownloadCell whose taps go
 * to the shared DownloadViewController. Between reloads, refreshStateWithDownloadTask updates a
 * single visible tile without touching the table.
 */
#include "Class/Download/DownloadFolderView.h"

#include "Class/Download/DownloadView.h"
#include "Class/Download/DownloadViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

using namespace platform::ui;

namespace {
// The gap in FolderBgView and the width of the FolderTriView frame both come from this value, so
// the pointer fills the gap exactly.
constexpr double kFolderPointerWidth = 19;
// The title label spans 26 to 51, so the table starts right below it.
constexpr double kFolderTitleHeight = 51;
const QString kFolderCellIdentifier = QStringLiteral("downloadCell");

Image folderPicture(const char* name, const EdgeInsets& caps)
{
    return Image::named(QString::fromLatin1(name)).resizable(caps);
}
} // namespace

FolderBgView::FolderBgView(const Rect& frame, double triStartPoint)
    : View(frame)
    , m_triStartPoint(triStartPoint)
{
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
    const Image panel = folderPicture("Download-Folder-Bg.png", EdgeInsets{15, 5, 10, 5});
    m_leftBgView = new ImageView();
    m_leftBgView->setImage(panel);
    addSubview(m_leftBgView);
    m_rightBgView = new ImageView();
    m_rightBgView->setImage(panel);
    addSubview(m_rightBgView);
    layoutSubviews();
}

// With the pointer at 503 the left piece covers 0 to 503 and the right one starts at 522. In a
// narrower view the right piece gets width 0 instead of a negative one.
void FolderBgView::layoutSubviews()
{
    const Size size = bounds().size;
    m_leftBgView->setFrame(Rect(0, 0, m_triStartPoint, size.height));
    const double right = m_triStartPoint + kFolderPointerWidth;
    m_rightBgView->setFrame(Rect(right, 0, std::max(0.0, size.width - right), size.height));
}

FolderTriView::FolderTriView(const Rect& frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
    m_triView = new ImageView(bounds());
    m_triView->setImage(folderPicture("Download-Folder-Tri.png", EdgeInsets{15, 0, 10, 0}));
    addSubview(m_triView);
}

void FolderTriView::layoutSubviews()
{
    m_triView->setFrame(bounds());
}

DownloadFolderView::DownloadFolderView(const Rect& frame)
    : View(frame)
{
    setAlpha(1);
    setAutoresizingMask(0);
    setClipsToBounds(true);
    setUserInteractionEnabled(true);
}

DownloadFolderView::~DownloadFolderView()
{
    // The table may outlive this part of the object, so it must not keep calling a data source and
    // delegate that are gone.
    if (m_downloadTableView) {
        m_downloadTableView->setDataSource(nullptr);
        m_downloadTableView->setDelegate(nullptr);
    }
}

void DownloadFolderView::reload()
{
    setupViews();
    reloadData();
}

// Each view is built only while it is missing and takes its frame from the index and height of
// that moment, so both must be set before the first reload().
void DownloadFolderView::setupViews()
{
    const double width = bounds().width();
    // For index 2 the pointer starts at 503 and its middle is 512.5, under the middle of the third
    // tile, which DownloadCell places from 412 to 612.
    const double x = pointerX(m_currentFolderIndex);
    if (!m_folderBgView) {
        m_folderBgView = new FolderBgView(Rect(0, 0, width, m_totalHeight), x);
        addSubview(m_folderBgView);
    }
    if (!m_folderTriView) {
        m_folderTriView = new FolderTriView(Rect(x, 0, kFolderPointerWidth, m_totalHeight));
        addSubview(m_folderTriView);
    }
    if (!m_titleLabel) {
        m_titleLabel = new Label(Rect(34, 26, 700, 25));
        m_titleLabel->setFont(fonts::systemFont(18));
        m_titleLabel->setTextColor(QColor(88, 90, 92));
        m_titleLabel->setShadowColor(QColor(211, 211, 211));
        m_titleLabel->setShadowOffset(Size(0, 1));
        m_titleLabel->setTextAlignment(TextAlignment::Left);
        m_titleLabel->setBackgroundColor(Qt::transparent);
        addSubview(m_titleLabel);
    }
    if (!m_downloadTableView) {
        m_downloadTableView = new TableView(Rect(0, kFolderTitleHeight, width, m_totalHeight - kFolderTitleHeight));
        m_downloadTableView->setBackgroundColor(Qt::transparent);
        m_downloadTableView->setClipsToBounds(true);
        m_downloadTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        m_downloadTableView->setDataSource(this, this);
        m_downloadTableView->setDelegate(this, this);
        addSubview(m_downloadTableView);
    }
}

// Uses the label and the table unchecked, so setupViews must have run before.
void DownloadFolderView::reloadData()
{
    if (!m_downloadTasks.isEmpty()) {
        const DownloadTaskPtr& first = m_downloadTasks.first();
        // Category -1 has a fixed title. A missing id counts as 0 and takes the album's own title.
        m_titleLabel->setText(first->categoryID.value_or(0) == -1 ? QStringLiteral("其他") : first->categoryTitle);
    } else {
        m_titleLabel->setText(QString());
    }
    m_downloadTableView->reloadData();
}

void DownloadFolderView::refreshStateWithDownloadTask(const DownloadTaskPtr& task)
{
    if (!m_downloadTableView)
        return;
    for (TableViewCell* cell : m_downloadTableView->visibleCells()) {
        auto* row = qobject_cast<DownloadCell*>(cell);
        if (!row)
            continue;
        // Hidden tiles of a reused row still hold their former tasks, so they are passed over.
        for (DownloadView* tile : row->downloadViewList())
            if (!tile->isHidden() && !tile->downloadTasks().isEmpty() && tile->downloadTasks().first() == task) {
                tile->refreshState();
                return;
            }
    }
}

int DownloadFolderView::numberOfRowsInSection(TableView* table, int section)
{
    Q_UNUSED(table); Q_UNUSED(section);
    const int places = int(m_downloadTasks.size()) + (m_shouldAddCacheBtn ? 1 : 0);
    // Rounds up to full rows of five: 5 tasks with the add button make 6 places and 2 rows, the
    // second holding only the button. No tasks and no button give 0 rows.
    return (places + 4) / 5;
}

TableViewCell* DownloadFolderView::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<DownloadCell*>(table->dequeueReusableCellWithIdentifier(kFolderCellIdentifier));
    if (!cell)
        cell = new DownloadCell(kFolderCellIdentifier, true);
    DownloadViewController* page = DownloadViewController::sharedInstance();
    cell->setDelegate(page);
    cell->setCurrentIndex(indexPath.row);
    QList<DownloadTaskList> tasks;
    // Row 2 takes the tasks 10 to 14, or fewer at the end of the list.
    for (qsizetype i = qsizetype(indexPath.row) * 5; i < m_downloadTasks.size() && tasks.size() < 5; ++i)
        tasks.append(DownloadTaskList{m_downloadTasks[i]});
    // Must come before reloadCellView and addMoreDownloadBtn, which go by the number of groups in
    // the row.
    cell->setCategoriedTaskList(tasks);
    cell->reloadCellView();
    if (tasks.size() <= 4 && m_shouldAddCacheBtn) {
        cell->addMoreDownloadBtn();
        cell->addMoreDownloadBt()->setEnabled(!page->isEditing());
    } else {
        // A reused row may still carry the button from its former place.
        cell->removeMoreDownloadBtn();
    }
    return cell;
}

double DownloadFolderView::heightForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    Q_UNUSED(table); Q_UNUSED(indexPath);
    return 238;
}

double DownloadFolderView::heightForFooterInSection(TableView* table, int section)
{
    Q_UNUSED(table); Q_UNUSED(section);
    return 10;
}

View* DownloadFolderView::viewForFooterInSection(TableView* table, int section)
{
    Q_UNUSED(table); Q_UNUSED(section);
    auto* footer = new View(Rect(0, 0, bounds().width(), 10));
    footer->setBackgroundColor(Qt::transparent);
    return footer;
}
