/*
 * Shows a shared record list as rows grouped by day and removes records from it in edit mode. The
 * data source methods read m_days, a grouping derived from m_recordingData, so a change to the
 * record list has to be followed by cleanupRecordingData before the table asks for rows again. A
 * row is first reset with its record and then given its day marks and edit state by applyRowState.
 * A delete tap goes from the row to the list, which drops the record, regroups, removes the row
 * and only then tells its delegate.
 */
#include "Class/PlayRecording/PRPlayRecordingTableView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <set>

using namespace platform::ui;

namespace {

const QColor kPRListTint(228, 229, 232);

Image prListTimeLineImage()
{
    // Resizable, so the one image fills both a single row's height and the full height of the
    // list's background.
    return Image::named(QStringLiteral("History-Timeline.png")).resizable(EdgeInsets(1, 3, 1, 3));
}

// The label sized to its text, at most `maxWidth` wide.
void prListFit(Label* label, Point origin, double maxWidth)
{
    label->sizeToFit();
    const Size size = label->bounds().size;
    label->setFrame(Rect(origin.x, origin.y, std::min(size.width, maxWidth), size.height));
}

} // namespace

// ==================================================================== the row

PRTableViewCell::PRTableViewCell(const PRPlayRecordingItemPtr& item)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier())
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    View* content = contentView();
    m_tintView = new View(Rect(26, 0, 348, kRowHeight));
    m_tintView->setBackgroundColor(Qt::transparent);
    content->addSubview(m_tintView);
    // Same x and width as the line in layoutTimeLine, so that the rows' pieces and the background
    // line meet as one; move both together.
    m_timeLine = new ImageView(Rect(20, 0, 6, kRowHeight));
    m_timeLine->setImage(prListTimeLineImage());
    content->addSubview(m_timeLine);
    m_bottomLine = new ImageView(Rect(24, 59, 352, 2));
    m_bottomLine->setImage(Image::named(QStringLiteral("History-Halvingline.png")).resizable(EdgeInsets(1, 5, 1, 5)));
    content->addSubview(m_bottomLine);
    m_dayIcon = new ImageView(Image::named(QStringLiteral("History-TimelinePoint.png")));
    m_dayIcon->setOrigin(Point(12, 16));
    content->addSubview(m_dayIcon);
    m_dayLabel = playRecordingLabel(14, kPlayRecordingRed);
    m_dayLabel->setTextAlignment(TextAlignment::Center);
    content->addSubview(m_dayLabel);
    m_downloadIcon = new ImageView(Image::named(QStringLiteral("History-Cache.png")));
    m_downloadIcon->setOrigin(Point(96, 9));
    content->addSubview(m_downloadIcon);
    m_titleLabel = playRecordingLabel(16, kPlayRecordingDarkGrey);
    content->addSubview(m_titleLabel);
    m_deviceIcon = new ImageView(Rect(93, 33, 22, 19));
    content->addSubview(m_deviceIcon);
    m_infoLabel = playRecordingLabel(14, kPlayRecordingGrey);
    content->addSubview(m_infoLabel);
    const Image deleteImage = Image::named(QStringLiteral("History-Icon-Delete.png"));
    // Works out to x = 314, y = -5, 62 by 70: centred on the middle of the 60-point row and
    // reaching five points past it above and below.
    m_deleteButton = new Button(Rect(376 - 62, 30 - 35, 62, 70));
    m_deleteButton->setImage(deleteImage);
    m_deleteButton->addTarget(this, [this](Control*, const Event*) { onDelete(); }, ControlEventTouchUpInside);
    content->addSubview(m_deleteButton);
    // Comes last because it fills and places the views created above.
    resetWithCellData(item);
}

void PRTableViewCell::resetWithCellData(const PRPlayRecordingItemPtr& item)
{
    m_item = item;
    if (item)
        layoutRecord();
    // Cleared directly instead of through showEditState, which would animate; for a record,
    // layoutRecord has just put the labels back to their unedited frames.
    m_editing = false;
    m_deleteButton->setHidden(true);
    showBottomLine(false);
    showDayIcon(false);
    updateTint();
}

void PRTableViewCell::layoutRecord()
{
    const bool downloaded = playRecordingVideoIsDownloaded(m_item->videoID);
    m_downloadIcon->setHidden(!downloaded);
    m_titleLabel->setText(m_item->videoTitle);
    // The download icon pushes the title 50 points right and takes 50 off its width, so both cases
    // end at x = 360 at most (146 + 214, 96 + 264).
    prListFit(m_titleLabel, downloaded ? Point(146, 6) : Point(96, 6), downloaded ? 214 : 264);
    // Kept so that leaving edit mode can undo the narrowing done in showEditState.
    m_titleSize = m_titleLabel->bounds().size;
    m_deviceIcon->setImage(Image::named(PRPlayRecordingItem::deviceIconForType(m_item->deviceType)));
    m_infoLabel->setText(m_item->isVideoPlayEnd
                             ? QStringLiteral("已观看完毕")
                             : PRPlayRecordingItem::historyTimeForPlayRecording(float(m_item->videoPlayDuration)));
    prListFit(m_infoLabel, Point(116, 34), 224);
    m_dayLabel->setText(PRPlayRecordingItem::historyDescriptionForRecordingDay(m_item->historyDays));
    prListFit(m_dayLabel, Point(46, 20), 56);
}

void PRTableViewCell::showEditState(bool on)
{
    // A freshly reset row is not in edit mode, so in a list that is not being edited
    // applyRowState's call stops here and starts no animation.
    if (on == m_editing)
        return;
    m_editing = on;
    m_deleteButton->setHidden(!on);
    const double buttonLeft = m_deleteButton->frame().minX();
    const double buttonWidth = m_deleteButton->bounds().width();
    View::animate(0.2, [this, on, buttonLeft, buttonWidth] {
        Rect title = m_titleLabel->frame();
        Rect info = m_infoLabel->frame();
        // With the button at x = 314 and 62 wide, 49.6 points are cut: a full title from 96 to 360
        // then ends at 310.4, and the info text, from 116, at 312.4. Text that already ends before
        // the button keeps its width.
        if (on) {
            // Narrowed where the text would run under the delete button.
            if (title.maxX() > buttonLeft)
                title.size.width -= 0.8 * buttonWidth;
            if (info.maxX() > buttonLeft)
                info.size.width = 246 - 0.8 * buttonWidth;
        } else {
            title.size = m_titleSize;
            info.size.width = 246;
        }
        m_titleLabel->setFrame(title);
        m_infoLabel->setFrame(info);
    });
    updateTint();
}

void PRTableViewCell::showBottomLine(bool on)
{
    m_bottomLine->setHidden(!on);
}

void PRTableViewCell::showDayIcon(bool on)
{
    m_dayIcon->setHidden(!on);
    m_dayLabel->setHidden(!on);
}

void PRTableViewCell::onDelete()
{
    // Passes the cell and not a row number, since rows shift as others are deleted; the list looks
    // up the current path.
    if (PRTableViewCellDelegate* delegate = m_delegate.get())
        delegate->tableViewCellDelegateDeletePlayRecording(this);
}

void PRTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    updateTint();
}

void PRTableViewCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    updateTint();
}

// The tint depends on the highlight, the selection and the edit state, so whatever changes one of
// them has to call this. Edit mode suppresses it, as taps on rows do nothing then.
void PRTableViewCell::updateTint()
{
    const bool tinted = !m_editing && (isHighlighted() || isSelected());
    m_tintView->setBackgroundColor(tinted ? kPRListTint : QColor(Qt::transparent));
}

// ==================================================================== the list

PRPlayRecordingTableView::PRPlayRecordingTableView(const Rect& frame, const PRPlayRecordingList& recordingData)
    : TableView(frame, TableViewStyle::Plain),
      m_recordingData(recordingData ? recordingData : std::make_shared<QList<PRPlayRecordingItemPtr>>())
{
    // A null list was replaced by an empty one in the initialisers, so m_recordingData can be
    // dereferenced everywhere without a test.
    setBackgroundColor(Qt::transparent);
    setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // The list is its own data source and delegate. The overloads below that take a TableView are
    // the table's questions to it; TableView::cellForRowAtIndexPath(path) is the kit's lookup of
    // an existing row.
    setDataSource(this, this);
    setDelegate(this, this);
    layoutQUMALogo();
    layoutTimeLine();
    cleanupRecordingData();
}

PRPlayRecordingTableView::~PRPlayRecordingTableView() = default;

void PRPlayRecordingTableView::layoutQUMALogo()
{
    // Above the content: seen when the list is pulled down past its top.
    m_logo = new ImageView(Image::named(QStringLiteral("Default-Logo.png")));
    const double h = m_logo->bounds().height();
    // Centred one logo height above the top, which leaves a gap of half that height: a logo 40
    // high spans y = -60 to -20.
    m_logo->setCenter(Point(bounds().width() / 2, -h));
    addSubview(m_logo);
}

void PRPlayRecordingTableView::layoutTimeLine()
{
    // As the background view, the line runs the full height of the list even when there are too
    // few records to fill it.
    auto* background = new View(bounds());
    background->setBackgroundColor(Qt::transparent);
    auto* line = new ImageView(Rect(20, 0, 6, bounds().height()));
    line->setImage(prListTimeLineImage());
    background->addSubview(line);
    setBackgroundView(background);
}

void PRPlayRecordingTableView::cleanupRecordingData()
{
    // Rebuilds the groups from scratch; section numbers obtained earlier may no longer fit,
    // because a day without records has no section.
    m_days.regroup(*m_recordingData);
}

QList<PRPlayRecordingItemPtr> PRPlayRecordingTableView::recordsOfSection(int section) const
{
    return m_days.section(section);
}

void PRPlayRecordingTableView::showEditState(bool on)
{
    // Remembered for applyRowState, which gives the state to rows handed out later.
    m_editing = on;
    playRecordingShowEditState<PRTableViewCell>(*this, on);
}

// Only switches marks on. Taking records out can make a row the first or last of its day but never
// stops it being so: delete row 0 of three and the old row 1 becomes row 0 and needs the day icon.
void PRPlayRecordingTableView::updateVisibleCellState()
{
    for (const IndexPath& path : indexPathsForVisibleRows()) {
        auto* row = qobject_cast<PRTableViewCell*>(TableView::cellForRowAtIndexPath(path));
        if (!row)
            continue;
        if (path.row == 0)
            row->showDayIcon(true);
        if (path.row == recordsOfSection(path.section).size() - 1)
            row->showBottomLine(true);
    }
}

void PRPlayRecordingTableView::deletePlayRecordingCells(const std::vector<IndexPath>& paths)
{
    // Copied before the regrouping, since comparing the old keys with the new ones is how emptied
    // days are found. The records must already be out of m_recordingData, or the regrouping brings
    // them back.
    const QStringList oldKeys = m_days.keys;
    cleanupRecordingData();
    std::set<int> goneSections;
    for (int i = 0; i < oldKeys.size(); ++i)
        if (!m_days.keys.contains(oldKeys.at(i)))
            goneSections.insert(i);
    // The paths still use the old section numbers, as does goneSections. Rows of a vanished day
    // are left out: with one record today and two yesterday, deleting today's removes section 0,
    // so path (0, 0) is dropped and the update runs with no rows.
    std::vector<IndexPath> rows;
    for (const IndexPath& path : paths)
        if (!goneSections.count(path.section))
            rows.push_back(path);
    // The kit's table lays every update out again from the groups.
    beginUpdates();
    deleteRowsAtIndexPaths(rows, TableViewRowAnimation::Right);
    endUpdates();
    // After endUpdates, so that the visible paths are matched against the new groups.
    updateVisibleCellState();
}

int PRPlayRecordingTableView::numberOfSectionsInTableView(TableView*)
{
    return int(m_days.keys.size());
}

int PRPlayRecordingTableView::numberOfRowsInSection(TableView*, int section)
{
    return int(recordsOfSection(section).size());
}

void PRPlayRecordingTableView::applyRowState(PRTableViewCell* cell, const IndexPath& indexPath)
{
    // A day with a single record gets both marks, its row 0 being also size - 1.
    cell->showDayIcon(indexPath.row == 0);
    cell->showBottomLine(indexPath.row == recordsOfSection(indexPath.section).size() - 1);
    cell->showEditState(m_editing);
}

TableViewCell* PRPlayRecordingTableView::cellForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    const QList<PRPlayRecordingItemPtr> records = recordsOfSection(indexPath.section);
    // A row past the end of its group yields a cell without a record; taps and deletions on such a
    // cell are ignored.
    const PRPlayRecordingItemPtr item = indexPath.row < records.size() ? records.at(indexPath.row) : nullptr;
    auto* cell = qobject_cast<PRTableViewCell*>(dequeueReusableCellWithIdentifier(PRTableViewCell::reuseIdentifier()));
    if (cell) {
        cell->resetWithCellData(item);
    } else {
        cell = new PRTableViewCell(item);
        // Needed only for a new cell: resetWithCellData leaves the delegate alone, so a reused one
        // still has it.
        cell->setDelegate(this);
    }
    applyRowState(cell, indexPath);
    return cell;
}

double PRPlayRecordingTableView::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return PRTableViewCell::kRowHeight;
}

double PRPlayRecordingTableView::heightForHeaderInSection(TableView*, int)
{
    // No header is needed, because the day's name is shown by its first row.
    return 0;
}

double PRPlayRecordingTableView::heightForFooterInSection(TableView*, int)
{
    return 0;
}

void PRPlayRecordingTableView::didSelectRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (m_editing)
        return;
    // Done before the record is looked up, so the selection tint goes even if no record is
    // reported.
    deselectRowAtIndexPath(indexPath, true);
    auto* cell = qobject_cast<PRTableViewCell*>(TableView::cellForRowAtIndexPath(indexPath));
    if (!cell || !cell->recordingItem())
        return;
    if (PRPlayRecordingTableViewDelegate* delegate = m_delegate.get())
        delegate->playRecordingTableViewDidSelectPlayRecording(this, cell->recordingItem());
}

void PRPlayRecordingTableView::tableViewCellDelegateDeletePlayRecording(PRTableViewCell* cell)
{
    if (!m_editing || !cell || !cell->recordingItem())
        return;
    // The path has to be taken while the row is still in the table; a cell that is no longer in it
    // has none, and nothing is deleted.
    const std::optional<IndexPath> path = indexPathForCell(cell);
    if (!path)
        return;
    deselectRowAtIndexPath(*path, true);
    // Held as a copy because recordingItem() returns a reference into the cell, which may be reset
    // with another record when the rows are laid out again; the delegate must get the deleted one.
    const PRPlayRecordingItemPtr item = cell->recordingItem();
    // Has to precede deletePlayRecordingCells, which regroups from this list. The owner shares the
    // list and so loses the record at the same moment.
    m_recordingData->removeOne(item);
    deletePlayRecordingCells({*path});
    // The same callback as for a tapped record, so the receiver has to tell the two apart by the
    // edit state, which is still on here. The record has already left the shared list by the time
    // it is called.
    if (PRPlayRecordingTableViewDelegate* delegate = m_delegate.get())
        delegate->playRecordingTableViewDidSelectPlayRecording(this, item);
}
