/*
 * Collects log records in memory and shows them as a table in a form sheet. Records reach the
 * shared manager directly, from a property map, or through the adapter that converts the tracker's
 * reports; each record becomes a section and each of its key-value cells a row. The viewer opens
 * on request or when a player's closing notification arrives, takes a copy of the list, and the
 * manager then starts afresh. Text heights are measured separately from drawing, so the measured
 * strings and the label strings have to stay the same.
 */
#include "Class/VideoPlayer/LogFormsManager/LFLogFormsManager.h"

#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Text.h"

#include <QPainter>
#include <QTextOption>

#include <cmath>

using namespace platform::ui;

namespace {

// Wraps the text 20 points narrower than the given width but returns the full width, so the height
// leans to the generous side. For width 320 the text wraps at 300, and a height of 42.3 comes back
// as 320 x 43. The lower limit of 1 keeps the wrapping width positive for widths of 20 or less.
Size measured(const QString& text, const QFont& font, double width)
{
    const Size size = textSize(text, font, Size(std::max(1.0, width - 20), 1e7), LineBreakMode::WordWrap);
    return Size(width, std::ceil(size.height));
}

// Replaces the runs over [start, start + length) with one run.
template <class Value>
void replaceRun(QList<LFAttributedLabel::Run>& runs, int start, int length, const Value& setter)
{
    // Keeps the runs free of overlaps: whatever sticks out of the replaced range on either side
    // survives as its own piece. With one run over 0 to 10 and a replacement at 3 of length 2, the
    // result is 0 to 3, 5 to 10, then 3 to 5. The list is therefore not sorted by start, and
    // readers must scan all of it.
    QList<LFAttributedLabel::Run> out;
    const int end = start + length;
    for (const auto& run : runs) {
        const int runEnd = run.start + run.length;
        if (runEnd <= start || run.start >= end) {
            out << run;
            continue;
        }
        if (run.start < start) {
            auto left = run;
            left.length = start - run.start;
            out << left;
        }
        if (runEnd > end) {
            auto right = run;
            right.start = end;
            right.length = runEnd - end;
            out << right;
        }
    }
    LFAttributedLabel::Run added;
    added.start = start;
    added.length = length;
    setter(added);
    out << added;
    runs = out;
}

} // namespace

// ------------------------------------------------------------------ entries

LFLogCell::LFLogCell(const QString& k, const QString& v, const QString& d) : key(k), value(v), description(d) {}

QFont LFLogCell::attrbuteKeyFont() const { return fonts::systemFont(16); }
QFont LFLogCell::attrbuteDescFont() const { return fonts::systemFont(16); }
QFont LFLogCell::attrbuteValueFont() const { return fonts::systemFont(18); }

Size LFLogCell::logStringSizeWithMaxWidth(double width) const
{
    // The text must match the one built in createLogCellLabel, or rows get the wrong height. The
    // whole string is measured in the value font of 18, although key and description are drawn at
    // 16. Passing the three parts to one arg call keeps a percent marker inside a key or value
    // from being replaced.
    return measured(QStringLiteral("%1:%2(%3)").arg(key, value, description), attrbuteValueFont(), width);
}

QFont LFLogItem::attrbuteKeyFont() const { return fonts::boldSystemFont(20); }
QFont LFLogItem::attrbuteDescFont() const { return fonts::systemFont(18); }

void LFLogItem::addLogCell(const LFLogCellPtr& cell)
{
    // The list comes into being with the first cell, so an item without cells has no list at all
    // and readers must test for that.
    if (!logCellList)
        logCellList = QList<LFLogCellPtr>();
    logCellList->append(cell);
}

Size LFLogItem::logItemSizeWithMaxWidth(double width) const
{
    // Measured wholly in the bold key font of 20, the larger of the two the label uses. The string
    // has to match createLogItemLabel.
    return measured(QStringLiteral("%1(%2)").arg(key, description), attrbuteKeyFont(), width);
}

QString LFLogItem::logMessage() const
{
    // Puts one "key: value" line per cell and leaves the cells' descriptions out. Cells a=1 and
    // b=2 give "a: 1", a line break and "b: 2"; the chop removes the break after the last line.
    // Even a cell with empty texts adds a colon, so the message is empty only when there are no
    // cells, and then a placeholder is returned.
    QString message;
    if (logCellList)
        for (const auto& cell : *logCellList)
            message += QStringLiteral("%1: %2\n").arg(cell->key, cell->value);
    if (message.isEmpty())
        return QStringLiteral("无记录");
    message.chop(1);
    return message;
}

void LFLogItem::showLog() const
{
    auto* alert = new AlertView(key, logMessage(), nullptr, nullptr, QStringLiteral("确定"));
    alert->show();
}

// ------------------------------------------------------------------ label

LFAttributedLabel::LFAttributedLabel(const QString& text) : View(Rect()), m_text(text)
{
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(false);
}

LFAttributedLabel* LFAttributedLabel::createLogItemLabel(const LFLogItemPtr& item)
{
    if (!item)
        return nullptr;
    auto* label = new LFAttributedLabel(item->key + QStringLiteral("(%1)").arg(item->description));
    // Run positions count QString units, and the 2 added to the description's length covers its
    // brackets. Key "abc" with description "de" gives "abc(de)": the key run covers 0 to 3 and the
    // description run 3 to 7.
    const int k = int(item->key.size());
    label->setFont(item->attrbuteKeyFont(), 0, k);
    label->setColor(item->attributeKeyColor(), 0, k);
    label->setFont(item->attrbuteDescFont(), k, int(item->description.size()) + 2);
    label->setColor(item->attributeDescColor(), k, int(item->description.size()) + 2);
    return label;
}

LFAttributedLabel* LFAttributedLabel::createLogCellLabel(const LFLogCellPtr& cell)
{
    if (!cell)
        return nullptr;
    auto* label = new LFAttributedLabel(cell->key + QStringLiteral(":%1").arg(cell->value)
                                        + QStringLiteral("(%1)").arg(cell->description));
    const int k = int(cell->key.size());
    // The colon belongs to the value run and both brackets to the description run, so the three
    // runs cover the text without gaps. For "ab:xyz(q)" k is 2, v is 4 and d is 3, which adds up
    // to all 9 characters.
    const int v = int(cell->value.size()) + 1;
    const int d = int(cell->description.size()) + 2;
    label->setFont(cell->attrbuteKeyFont(), 0, k);
    label->setColor(cell->attributeKeyColor(), 0, k);
    label->setFont(cell->attrbuteValueFont(), k, v);
    label->setColor(cell->attributeValueColor(), k, v);
    label->setFont(cell->attrbuteDescFont(), k + v, d);
    label->setColor(cell->attributeDescColor(), k + v, d);
    return label;
}

void LFAttributedLabel::setFont(const QFont& font, int start, int length)
{
    // Fonts and colours are kept in separate run lists, so setting one over a range leaves the
    // other as it was.
    replaceRun(m_fonts, start, length, [&](Run& run) { run.font = font; });
    setNeedsDisplay();
}

void LFAttributedLabel::setColor(const QColor& color, int start, int length)
{
    replaceRun(m_colors, start, length, [&](Run& run) { run.color = color; });
    setNeedsDisplay();
}

std::pair<QFont, QColor> LFAttributedLabel::attributesAt(int index) const
{
    // These defaults apply to characters that no run covers. The scan does not stop at a match,
    // since runs do not overlap and at most one can contain the index.
    std::pair<QFont, QColor> out{fonts::systemFont(17), Qt::black};
    for (const auto& run : m_fonts)
        if (index >= run.start && index < run.start + run.length)
            out.first = run.font;
    for (const auto& run : m_colors)
        if (index >= run.start && index < run.start + run.length)
            out.second = run.color;
    return out;
}

QList<QTextLayout::FormatRange> LFAttributedLabel::formats() const
{
    QList<QTextLayout::FormatRange> ranges;
    for (int i = 0; i < m_text.size(); ++i) {
        const auto [font, color] = attributesAt(i);
        // Extends the last range while font and colour stay the same, so the layout gets one range
        // per stretch of equal style instead of one per character. The ranges come out in text
        // order whatever the order of the run lists.
        if (!ranges.isEmpty() && ranges.last().format.font() == font
            && ranges.last().format.foreground().color() == color) {
            ++ranges.last().length;
            continue;
        }
        QTextLayout::FormatRange range;
        range.start = i;
        range.length = 1;
        range.format.setFont(font);
        range.format.setForeground(color);
        ranges << range;
    }
    return ranges;
}

void LFAttributedLabel::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    QTextLayout layout(m_text, fonts::systemFont(17));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.setFormats(formats());
    layout.beginLayout();
    double height = 0;
    // Lines are stacked by hand: each one must get its width before its height is read, and the
    // sum gives the position of the next line and the total used for the final placement.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(bounds().width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Set against the bottom of the frame.
    layout.draw(&painter, QPointF(0, std::max(0.0, bounds().height() - height)));
}

// ------------------------------------------------------------------ table pieces

LFTableBoardCell::LFTableBoardCell(const LFLogCellPtr& cell)
    : TableViewCell(TableViewCellStyle::Default, QStringLiteral("LFTableBoardCell")), m_logCell(cell)
{
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

void LFTableBoardCell::setLogCell(const LFLogCellPtr& cell)
{
    // A reused cell may already be in a table, so the label is rebuilt at once rather than waiting
    // for didMoveToSuperview.
    m_logCell = cell;
    layoutLogAttributeLabel();
}

void LFTableBoardCell::didMoveToSuperview()
{
    TableViewCell::didMoveToSuperview();
    // The call also comes when the cell is taken out of its parent, and then there is nothing to
    // lay out. A new cell gets its first label here, not in the constructor.
    if (superview())
        layoutLogAttributeLabel();
}

void LFTableBoardCell::layoutLogAttributeLabel()
{
    // The old label goes first, or a reused row would draw two texts over each other. The pointer
    // is cleared because the early return for a null cell would otherwise leave it pointing at a
    // deleted view.
    if (m_label) {
        m_label->removeAndDelete();
        m_label = nullptr;
    }
    if (!m_logCell)
        return;
    m_label = LFAttributedLabel::createLogCellLabel(m_logCell);
    const Size size = m_logCell->logStringSizeWithMaxWidth(bounds().width());
    m_label->setFrame(Rect(0, 0, size.width, size.height));
    contentView()->addSubview(m_label);
}

LFTableBoardHeaderView::LFTableBoardHeaderView(const Rect& frame, const LFLogItemPtr& item) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    if (!item)
        return;
    LFAttributedLabel* label = LFAttributedLabel::createLogItemLabel(item);
    const Size size = item->logItemSizeWithMaxWidth(frame.width());
    // Leaves half a text height free above and below the label. A text 24 high sits at 12 in a
    // view 48 high, which must agree with heightForHeaderInSection. The frame's incoming height is
    // replaced by setSize.
    label->setFrame(Rect(0, size.height / 2, size.width, size.height));
    addSubview(label);
    setSize(Size(size.width, 2 * size.height));
}

// ------------------------------------------------------------------ viewer

LFLogFormsViewController::LFLogFormsViewController(const QList<LFLogItemPtr>& logItems) : m_logItemList(logItems) {}

void LFLogFormsViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    View* root = view();
    root->setBackgroundColor(Qt::white);
    const Rect b = root->bounds();
    auto* done = new Button(Rect(b.width() - 80, 6, 70, 32), ButtonType::RoundedRect);
    done->setTitle(QStringLiteral("Done"));
    done->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    done->addTarget(this, [this](Control*, const Event*) { onDone(); }, ControlEventTouchUpInside);
    // The table starts at 44, below the button, which spans 6 to 38. The flexible left margin
    // keeps the button 10 points from the right edge when the sheet changes width.
    m_tableBoard = new TableView(Rect(0, 44, b.width(), b.height() - 44), TableViewStyle::Plain);
    m_tableBoard->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_tableBoard->setDataSource(this, this);
    m_tableBoard->setDelegate(this, this);
    root->addSubview(m_tableBoard);
    root->addSubview(done);
}

void LFLogFormsViewController::onDone()
{
    // A system version below 5.0 gets only an alert, and the viewer stays open.
    if (QMVideoPlayerUtil::compareVersions(platform::Device::current().facts().systemVersion, QStringLiteral("5.0"))
        < 0) {
        ImageNamed::QMAlertLog(QStringLiteral("该功能，仅限5.0以上系统。 恭喜，亲中奖了~"));
        return;
    }
    if (ViewController* presenting = presentingViewController())
        presenting->dismissViewControllerAnimated(true);
}

LFLogCellPtr LFLogFormsViewController::cellAt(const IndexPath& indexPath) const
{
    // Returns null for a section or row out of range and for an item without a cell list. Row
    // height and cell creation both rely on this: a null cell gives height 0 and an empty row.
    if (indexPath.section < 0 || indexPath.section >= m_logItemList.size())
        return nullptr;
    const auto& cells = m_logItemList.at(indexPath.section)->logCellList;
    if (!cells || indexPath.row < 0 || indexPath.row >= cells->size())
        return nullptr;
    return cells->at(indexPath.row);
}

int LFLogFormsViewController::numberOfRowsInSection(TableView*, int section)
{
    if (section < 0 || section >= m_logItemList.size())
        return 0;
    const auto& cells = m_logItemList.at(section)->logCellList;
    return cells ? int(cells->size()) : 0;
}

TableViewCell* LFLogFormsViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    // The identifier must be the same string the LFTableBoardCell constructor passes to its base,
    // or no cell would ever be reused.
    auto* cell = qobject_cast<LFTableBoardCell*>(table->dequeueReusableCellWithIdentifier(QStringLiteral("LFTableBoardCell")));
    if (!cell)
        return new LFTableBoardCell(cellAt(indexPath));
    cell->setLogCell(cellAt(indexPath));
    return cell;
}

double LFLogFormsViewController::heightForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    const LFLogCellPtr cell = cellAt(indexPath);
    return cell ? cell->logStringSizeWithMaxWidth(view()->bounds().width()).height : 0;
}

double LFLogFormsViewController::heightForHeaderInSection(TableView*, int section)
{
    if (section < 0 || section >= m_logItemList.size())
        return 0;
    // Twice the text height, the same figure the header view gives itself, so header and section
    // space agree.
    return 2 * m_logItemList.at(section)->logItemSizeWithMaxWidth(view()->bounds().width()).height;
}

View* LFLogFormsViewController::viewForHeaderInSection(TableView*, int section)
{
    if (section < 0 || section >= m_logItemList.size())
        return nullptr;
    return new LFTableBoardHeaderView(Rect(0, 0, view()->bounds().width(), 0), m_logItemList.at(section));
}

// ------------------------------------------------------------------ manager

namespace {

std::mutex g_sharedLock;
// Holds the one shared manager. Both callers take g_sharedLock before they touch the pointer, and
// new code has to do the same.
std::unique_ptr<LFLogFormsManager>& sharedManager()
{
    static std::unique_ptr<LFLogFormsManager> manager;
    return manager;
}

// The tracker's debug report, shown through the shared manager.
class TrackReportAdapter : public QM_iPad::TrackReportViewer {
public:
    static LFLogItemPtr convert(const QM_iPad::TrackReportItem& report)
    {
        auto item = std::make_shared<LFLogItem>();
        // Missing descriptions become empty strings. A report without cells gives an item without
        // a cell list, which shows as a section with no rows.
        item->key = report.key;
        item->description = report.description.value_or(QString());
        for (const auto& cell : report.cells)
            item->addLogCell(std::make_shared<LFLogCell>(cell.key, cell.value.toString(),
                                                         cell.description.value_or(QString())));
        return item;
    }
    void reportLogItem(const QM_iPad::TrackReportItem& item) override
    {
        LFLogFormsManager::defaultLogFormsManager().reportLogItem(convert(item));
    }
    // Shows the report in an alert straight away and does not add it to the manager's list.
    void showLog(const QM_iPad::TrackReportItem& item) override { convert(item)->showLog(); }
};

} // namespace

LFLogFormsManager::LFLogFormsManager()
{
    // Runs while defaultLogFormsManager holds the lock. The mutex is not recursive, so nothing
    // called from here may ask for the shared manager again.
    m_closedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMVideoPlayerViewControllerHasBeenClosedNotification, nullptr,
        [this](const platform::Notification& note) { showLogFormsViewController(note); });
}

LFLogFormsManager& LFLogFormsManager::defaultLogFormsManager()
{
    // The lock covers creation and lookup only, not the use of the returned reference. Callers
    // must not keep that reference beyond releaseSharedLogFormsManager, which destroys the object;
    // a later call here creates a new manager with an empty list.
    std::lock_guard lock(g_sharedLock);
    auto& manager = sharedManager();
    if (!manager)
        manager.reset(new LFLogFormsManager());
    return *manager;
}

void LFLogFormsManager::releaseSharedLogFormsManager()
{
    std::lock_guard lock(g_sharedLock);
    sharedManager().reset();
}

void LFLogFormsManager::installAsTrackReportViewer()
{
    QM_iPad::setReportViewer(std::make_shared<TrackReportAdapter>());
}

void LFLogFormsManager::reportLogItem(const LFLogItemPtr& item)
{
    // Null items are dropped here because the viewer dereferences each entry of its list without a
    // test.
    if (!item)
        return;
    if (!m_logItemsList)
        m_logItemsList = QList<LFLogItemPtr>();
    m_logItemsList->append(item);
}

void LFLogFormsManager::reportLog(const std::function<LFLogItemPtr()>& callback)
{
    // The callback runs at once on the caller's thread and may return null to report nothing.
    if (callback)
        reportLogItem(callback());
}

LFLogItemPtr LFLogFormsManager::createLogItemWithLogInfo(const std::optional<QVariantMap>& info) const
{
    if (!info)
        return nullptr;
    auto item = std::make_shared<LFLogItem>();
    // QVariantMap iterates in key order, so the rows come out sorted by key and not in the order
    // of insertion. An empty map still gives an item, while no map at all gives null.
    for (auto it = info->cbegin(); it != info->cend(); ++it)
        item->addLogCell(std::make_shared<LFLogCell>(it.key(), it.value().toString(), QString()));
    return item;
}

void LFLogFormsManager::reportLog(const std::optional<QVariantMap>& info, const QString& description)
{
    // This test also guarantees that the item created below is not null when its description is
    // set. The item's key stays empty, so its header shows just the description in brackets.
    if (!info)
        return;
    LFLogItemPtr item = createLogItemWithLogInfo(info);
    item->description = description;
    reportLogItem(item);
}

QString LFLogFormsManager::showReportFormsInContainer(ViewController* container)
{
    if (container && m_logItemsList && !m_logItemsList->isEmpty()) {
        // The viewer copies the list of shared pointers, so its items outlive the reset below. Its
        // presentation style must be set before the move, which leaves this pointer empty.
        auto viewer = std::make_unique<LFLogFormsViewController>(*m_logItemsList);
        container->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        viewer->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        container->presentViewController(std::move(viewer), true);
        m_logItemsList.reset();
        return QString();
    }
    // Reached without a container or without records. The switch only selects the wording, no data
    // or test switch off, and the alert's text result is returned; an empty string means the
    // viewer was presented.
    return ImageNamed::QMAlertLog(ConfigurationCenter::sharedCenter().isDebugPlayerReqortLog()
                                      ? QStringLiteral("无记录数据")
                                      : QStringLiteral("测试开关未开启 "));
}

void LFLogFormsManager::showLogFormsViewController(const platform::Notification& note)
{
    // The cast is unchecked, so the notification's object must be a player view controller or
    // null. A player that was not presented modally ends the call here, and the records stay for a
    // later showing.
    const auto* closed = static_cast<const QMVideoPlayerViewController*>(note.object);
    ViewController* presenting = closed ? closed->presentingViewController() : nullptr;
    if (!presenting)
        return;
    // The closed player is dismissed without animation first, so that its presenter is free to
    // present the viewer. With no records the viewer still opens, with an empty table.
    presenting->dismissViewControllerAnimated(false);
    presenting->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenting->presentViewController(
        std::make_unique<LFLogFormsViewController>(m_logItemsList.value_or(QList<LFLogItemPtr>())), true);
    m_logItemsList.reset();
}
