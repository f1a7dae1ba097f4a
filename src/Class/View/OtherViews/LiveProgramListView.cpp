/*
 * Shows one day's live programmes in a table under a bar of seven weekdays, and marks the
 * programme on air. The owner first passes the server's time to
 * selectedSegmentIndexFromServerDate, which stores the offset from the device clock and picks
 * today in the bar; loadViewWithProgramList then uses that offset to work out each programme's
 * status. Cells take their look from that status when the table asks for them.
 * getDateStringWithSliderIndex turns a bar position into the date whose list is wanted.
 */
#include "Class/View/OtherViews/LiveProgramListView.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QDateTime>
#include <QTimeZone>

using namespace platform::ui;

namespace {
// Marks a weekday bar that does not know today yet. It must stay outside 0 to 6, since the same
// tag later holds today's index.
constexpr int kRebuildBarTag = 100;
constexpr double kProgramRowHeight = 46;
constexpr int kSecondsOfDay = 86400;

// The colour a one-picture pattern paints with: its first pixel.
QColor livePatternColour(const char* name)
{
    const Image picture = Image::named(QString::fromUtf8(name));
    if (picture.isNull() || picture.pixels().isNull())
        return Qt::transparent;
    return picture.pixels().pixelColor(0, 0);
}
} // namespace

// ------------------------------------------------------------ LiveVideoTableViewCell

LiveVideoTableViewCell::LiveVideoTableViewCell(TableViewCellStyle style, const QString& reuseIdentifier, int hight)
    : TableViewCell(style, reuseIdentifier)
{
    // Pictures come back through imageLoaderDidLoadImage, as the cell passes itself as the
    // receiver.
    m_imageLoader = std::make_unique<QVImageLoader>(QStringLiteral("LiveVideoImages"), this, true, false);
    loadViewWithHight(hight);
    setSelectionStyle(TableViewCellSelectionStyle::Gray);
    setBackgroundColor(Qt::transparent);
}

LiveVideoTableViewCell::~LiveVideoTableViewCell()
{
    // Drops the loader first, while the cell it reports to is still whole.
    m_imageLoader.reset();
}

void LiveVideoTableViewCell::loadViewWithHight(int hight)
{
    // The icon, its background, the time and the name are centred on this line, so the y values in
    // their frames do not count; a 46-point row puts them at 23.
    const double middle = hight / 2.0;
    View* content = contentView();
    m_iconBackgroundImageView = new ImageView(Rect(15, 2, 78, 67));
    m_iconBackgroundImageView->setContentMode(ContentMode::Center);
    m_iconBackgroundImageView->setImage(Image::named(QStringLiteral("DetailsPageLive－VideoList-Icon-NormalBg.png")));
    m_iconBackgroundImageView->setHighlightedImage(Image::named(QStringLiteral("DetailsPageLive－VideoList-Icon-SelectedBg.png")));
    m_iconBackgroundImageView->setCenter(Point(m_iconBackgroundImageView->center().x, middle));
    content->addSubview(m_iconBackgroundImageView);

    m_iconImageView = new ImageView(Rect(30, 5, 45, 45));
    m_iconImageView->setContentMode(ContentMode::ScaleAspectFit);
    m_iconImageView->setCenter(Point(m_iconImageView->center().x, middle));
    content->addSubview(m_iconImageView);

    m_timeLabel = new Label(Rect(16, 25, 69, 27));
    m_timeLabel->setCenter(Point(m_timeLabel->center().x, middle));
    m_timeLabel->setBackgroundColor(livePatternColour("DetailsPageLive-Time-Bg-Icon.png"));
    m_timeLabel->setTextColor(QColor::fromRgbF(0.58, 0.59, 0.58));
    m_timeLabel->setHighlightedTextColor(Qt::white);
    m_timeLabel->setTextAlignment(TextAlignment::Center);
    m_timeLabel->setHidden(true);
    content->addSubview(m_timeLabel);

    m_nameLabel = new Label(Rect(120, 16, bounds().width() - 120, 40));
    m_nameLabel->setCenter(Point(m_nameLabel->center().x, middle));
    m_nameLabel->setBackgroundColor(Qt::transparent);
    m_nameLabel->setTextColor(Qt::black);
    content->addSubview(m_nameLabel);

    m_playingLabel = new Label(Rect(0, 0, 120, 20));
    m_playingLabel->setText(QStringLiteral("正在播放"));
    m_playingLabel->setTextColor(QColor(182, 1, 1));
    m_playingLabel->setFont(fonts::systemFont(18));
    m_playingLabel->setBackgroundColor(Qt::transparent);
    m_playingLabel->setHidden(true);
    setAccessoryView(m_playingLabel);

    auto* selected = new View(Rect(0, 0, 300, hight));
    auto* selectedPicture = new ImageView(Rect(0, -3, 300, 77));
    selectedPicture->setImage(ImageAdditions::stretchImage(QStringLiteral("DetailsPageLive－VideoList－Btn-SelectedBg.png"),
                                                           EdgeInsets(30, 30, 30, 30)));
    selected->addSubview(selectedPicture);
    setSelectedBackgroundView(selected);
}

// Switches the cell to its programme-list form: the time shows, the name gets a smaller font and a
// pale band is added for the row on air. Call it before changeViewWithProgramStatus, or there is
// no band to show. Repeated calls add no second band.
void LiveVideoTableViewCell::loadBackgrounImageView()
{
    m_timeLabel->setHidden(false);
    m_nameLabel->setFont(fonts::systemFont(16));
    if (!m_statusBackgroundView) {
        m_statusBackgroundView = new View(Rect(0, 0, 800, 46));
        m_statusBackgroundView->setBackgroundColor(QColor(255, 255, 255, int(0.3 * 255)));
        m_statusBackgroundView->setHidden(true);
        // Index 0 keeps the band behind the labels and icons.
        contentView()->insertSubview(m_statusBackgroundView, 0);
    }
}

void LiveVideoTableViewCell::changeViewWithProgramStatus(int status)
{
    m_iconBackgroundImageView->setHidden(true);
    // Ended and coming programmes look the same, grey and without the band. The null checks serve
    // cells that never called loadBackgrounImageView.
    if (status == LiveProgramStatusEnded || status == LiveProgramStatusComing) {
        m_nameLabel->setTextColor(QColor::fromRgbF(0.44, 0.44, 0.44));
        m_playingLabel->setHidden(true);
        if (m_statusBackgroundView)
            m_statusBackgroundView->setHidden(true);
    } else if (status == LiveProgramStatusOnAir) {
        m_nameLabel->setTextColor(Qt::black);
        m_playingLabel->setHidden(false);
        if (m_statusBackgroundView)
            m_statusBackgroundView->setHidden(false);
    }
}

void LiveVideoTableViewCell::addSeparatorImage(const Image& image, Size)
{
    // One line view is kept for the life of the cell, so a reused cell only changes its picture.
    // The size argument is ignored; the line is 300 x 2.
    if (!m_lineView) {
        m_lineView = new ImageView(Rect(0, 0, 300, 2));
        addSubview(m_lineView);
    }
    m_lineView->setImage(image);
}

void LiveVideoTableViewCell::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString&)
{
    // A null image leaves the present icon in place.
    if (!image.isNull())
        m_iconImageView->setImage(Image(image));
}

// ------------------------------------------------------------ LiveProgramListView

QStringList LiveProgramListView::weekdayTitles()
{
    // Sunday must stay first: a title's index is serviceWeekday() - 1, and the date arithmetic
    // counts on that order.
    return {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
            QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六")};
}

LiveProgramListView::LiveProgramListView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    const double w = bounds().width(), h = bounds().height();
    m_programTableView = new TableView(Rect(0, 52, w, h - 60), TableViewStyle::Plain);
    m_programTableView->setRowHeight(kProgramRowHeight);
    // An empty header that pushes the first row to 52 + 8 = 60, clear of the underline, which
    // covers 50 to 58 on top of the table.
    auto* header = new View(Rect(0, 0, w, 8));
    header->setBackgroundColor(Qt::transparent);
    m_programTableView->setTableHeaderView(header);
    m_programTableView->setSeparatorColor(livePatternColour("DetailsPageLive-Time-Bg-Line.png"));
    m_programTableView->setBackgroundColor(Qt::transparent);
    m_programTableView->setDataSource(this, this);
    m_programTableView->setDelegate(this, this);
    addSubview(m_programTableView);

    auto* shadow = new ImageView(Rect(0, 0, w, 4));
    shadow->setImage(Image::named(QStringLiteral("DetailsPage-PlayerShadow.png")));
    addSubview(shadow);
    auto* underline = new ImageView(Rect(0, 50, w, 8));
    underline->setImage(Image::named(QStringLiteral("DetailsPage-DayBottomLine.png")));
    addSubview(underline);

    m_segmentCtr = new MidPageDownloadQualitySelectionView(Rect(20, 8, w - 44, 30));
    m_segmentCtr->createDownloadQualityBarWithQualityData(weekdayTitles());
    m_segmentCtr->setTag(kRebuildBarTag);
    addSubview(m_segmentCtr);

    m_noDataLabel = new Label(Rect(0, 0, w, 50));
    m_noDataLabel->setCenter(m_programTableView->center());
    m_noDataLabel->setBackgroundColor(Qt::transparent);
    m_noDataLabel->setTextColor(Qt::white);
    m_noDataLabel->setTextAlignment(TextAlignment::Center);
    m_noDataLabel->setFont(fonts::systemFont(22));
    m_noDataLabel->setText(QStringLiteral("暂无内容"));
    m_noDataLabel->setHidden(true);
    addSubview(m_noDataLabel);
}

LiveProgramListView::~LiveProgramListView()
{
    m_checkProgramPlayingTimer.invalidate();
    // Detaches the table so that it cannot ask a half-destroyed list for rows.
    m_programTableView->setDataSource(nullptr);
    m_programTableView->setDelegate(nullptr);
}

void LiveProgramListView::setDownloadQualityDelegate(DownloadQualitySelectionDelegate* delegate)
{
    // Taps on the weekday bar go straight to this receiver; the list view does not handle them
    // itself.
    m_segmentCtr->setDownloadQualityDelegate(delegate);
}

void LiveProgramListView::setDefault()
{
    m_checkProgramPlayingTimer.invalidate();
    m_programList.clear();
    m_noDataLabel->setHidden(true);
    m_programTableView->setHidden(false);
    // With no server date, getDateStringWithSliderIndex returns an empty string until the next
    // date arrives. The bar's tag is kept, so its titles are not built again.
    m_serverDate = 0;
    m_localServerDate = 0;
}

int LiveProgramListView::serverNow() const
{
    // Lets the server's time run on with the device clock: if the device read 1000 when the server
    // said 940, the offset is 60, and a device reading of 1100 means 1040. Before a server date is
    // set the offset is 0 and this is plain device time.
    return LiveProgramItem::intDateFromLocal() - m_localServerDate;
}

void LiveProgramListView::loadViewWithProgramList(const LiveProgramList& programs)
{
    if (programs.isEmpty()) {
        m_noDataLabel->setHidden(false);
        m_programTableView->setHidden(true);
        return;
    }
    m_noDataLabel->setHidden(true);
    m_programTableView->setHidden(false);
    m_programList = programs;
    // The table must know the new rows before one of them can be selected below.
    m_programTableView->reloadData();
    const int now = serverNow();
    for (int i = 0; i < m_programList.size(); ++i) {
        const LiveProgramItemPtr& program = m_programList.at(i);
        if (!program)
            continue;
        // The status depends on where now falls relative to this programme's date and the next
        // one's. The last programme, or one followed by a null entry, has no next date and passes
        // 0.
        const int next = i + 1 < m_programList.size() && m_programList.at(i + 1) ? m_programList.at(i + 1)->intDate : 0;
        program->getProgramTypeWithServerDate(now, next, program->intDate);
        if (program->status == LiveProgramStatusOnAir) {
            m_programTableView->selectRowAtIndexPath(IndexPath{0, i}, true, TableViewScrollPosition::Middle);
            m_programTableView->reloadData();
        }
    }
}

int LiveProgramListView::serviceWeekday(int seconds)
{
    // Qt counts Monday 1 to Sunday 7; the bar counts Sunday 1 to Saturday 7.
    const int day = QDateTime::fromSecsSinceEpoch(seconds, EndpointSupport::serviceTimeZone()).date().dayOfWeek();
    // Sunday 7 becomes 1, Monday 1 becomes 2 and Saturday 6 becomes 7.
    return day % 7 + 1;
}

void LiveProgramListView::selectedSegmentIndexFromServerDate(int serverDate)
{
    m_serverDate = serverDate;
    // Stored before the bar is touched, so that serverNow and the date strings are already right
    // if selecting a day causes a load.
    m_localServerDate = LiveProgramItem::intDateFromLocal() - m_serverDate;
    const int weekday = serviceWeekday(m_serverDate);
    // The first call names today in the bar and selects it, without logging. It leaves today's
    // index in the tag, so later calls skip the rebuild and log the day shown instead.
    if (m_segmentCtr->tag() == kRebuildBarTag) {
        QStringList titles = weekdayTitles();
        // weekday runs from 1 to 7 and the titles from 0 to 6: a Wednesday is 4 and replaces
        // titles[3].
        titles[weekday - 1] = QStringLiteral("今天");
        m_segmentCtr->createDownloadQualityBarWithQualityData(titles);
        // Set before selectIndex, so that it already holds if the selection is reported at once.
        m_onlyResetSlider = true;
        m_segmentCtr->selectIndex(weekday - 1);
        m_segmentCtr->setTag(weekday - 1);
        return;
    }
    // The distance from today in the bar, in days, moves the server date: with today at index 3
    // and index 5 selected, 2 * 86400 = 172800 seconds are added.
    const int shown = m_serverDate + (m_segmentCtr->currentIndex() - m_segmentCtr->tag()) * kSecondsOfDay;
    const QString day = QDateTime::fromSecsSinceEpoch(shown, EndpointSupport::serviceTimeZone()).toString(QStringLiteral("yyyyMMdd"));
    LogCenterLiveExtend::loggingSwitchTVDateWithTVID(QString::number(m_videoItem ? m_videoItem->tvId : 0), day, true);
}

QString LiveProgramListView::getDateStringWithSliderIndex(int index) const
{
    if (m_serverDate == 0)
        return QString();
    const int weekday = serviceWeekday(m_serverDate);
    // The bar covers the Sunday-to-Saturday week around the server date. On a Wednesday (weekday
    // 4), index 0 gives 0 - 4 + 1 = -3 days, index 3 gives today and index 6 gives +3.
    return LiveProgramItem::stringDateFromIntDate(m_serverDate + (index - weekday + 1) * kSecondsOfDay);
}

int LiveProgramListView::numberOfRowsInSection(TableView*, int)
{
    return int(m_programList.size());
}

TableViewCell* LiveProgramListView::cellForRowAtIndexPath(TableView* table, const IndexPath& path)
{
    const QString identifier = QStringLiteral("TableViewCell");
    auto* cell = dynamic_cast<LiveVideoTableViewCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new LiveVideoTableViewCell(TableViewCellStyle::Default, identifier, int(kProgramRowHeight));
        // Replaces the grey selection style set by the cell's constructor; the row on air is
        // marked by its status instead.
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->loadBackgrounImageView();
    }
    // A row past the end of the list, or a null entry, gives a cell with no time or name rather
    // than a crash.
    const LiveProgramItemPtr program = path.row < m_programList.size() ? m_programList.at(path.row) : nullptr;
    // Replaces the centred frame from the cell's constructor, and takes its width from the list
    // rather than from the cell.
    cell->nameLabel()->setFrame(Rect(131, 3, bounds().width() - 105, 40));
    cell->changeViewWithProgramStatus(program ? program->status : -1);
    cell->timeLabel()->setText(program ? program->stringTime : QString());
    cell->nameLabel()->setText(QStringLiteral("   %1").arg(program ? program->name : QString()));
    return cell;
}

void LiveProgramListView::scrollViewDidScroll(ScrollView* scrollView)
{
    // Passes table scrolling on to the owner, if there is one.
    if (LiveProgramListViewDelegate* receiver = m_delegate.get())
        receiver->liveProgramListViewScroll(scrollView);
}
