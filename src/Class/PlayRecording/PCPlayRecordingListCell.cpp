/*
 * Builds and refills the rows of the play-history table, two posters to a row, so that the table
 * can reuse them. A row hands each record to a poster, which lays out its text at once and asks
 * the shared picture cache for its picture; the answer comes back through webImageDidLoad and is
 * matched by URL. Taps travel the other way: the poster's one button reports to the row, which
 * reads the poster's edit state to tell its delegate of a deletion or a selection. A refill
 * switches off the edit state, day marker and bottom line, so the caller sets these afterwards.
 */
#include "Class/PlayRecording/PCPlayRecordingListCell.h"

#include "Class/PlayRecording/PlayRecordingLists.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

const QColor kPCPosterHighlight(226, 227, 230);
// Centred vertically in the poster: (118 - 90) / 2 = 14, so the picture covers x 6 to 124 and y 14
// to 104. The other poster parts are placed from its edges.
constexpr Rect kPCPosterPicture(6, (PCRecordingPosterView::kHeight - 90) / 2, 118, 90);

} // namespace

// ==================================================================== the poster

PCRecordingPosterView::PCRecordingPosterView(const PRPlayRecordingItemPtr& item)
    : View(Rect(0, 0, kWidth, kHeight))
{
    setBackgroundColor(Qt::transparent);
    m_frame = new ImageView(Image::named(QStringLiteral("Myspace-History-PostBg.png")));
    m_frame->setCenter(Point(kPCPosterPicture.midX(), kPCPosterPicture.midY() + 1));
    addSubview(m_frame);
    m_picture = new ImageView(kPCPosterPicture);
    m_picture->setContentMode(ContentMode::ScaleAspectFill);
    m_picture->setClipsToBounds(true);
    addSubview(m_picture);
    m_line = new ImageView(kPCPosterPicture);
    m_line->setImage(Image::named(QStringLiteral("Myspace-History-PostLine.png")));
    addSubview(m_line);
    m_downloadIcon = new ImageView(Image::named(QStringLiteral("History-Cache.png")));
    m_downloadIcon->setOrigin(Point(kPCPosterPicture.maxX() + 20, 26));
    addSubview(m_downloadIcon);
    m_titleLabel = playRecordingLabel(16, kPlayRecordingDarkGrey);
    addSubview(m_titleLabel);
    // The device icon and the time text keep the place of the first layout.
    m_deviceIcon = new ImageView(Rect(kPCPosterPicture.maxX() + 16, 22 + 22 + 6, 22, 19));
    addSubview(m_deviceIcon);
    m_timeLabel = playRecordingLabel(14, kPlayRecordingGrey);
    m_timeLabel->setFrame(Rect(m_deviceIcon->frame().maxX() + 4, m_deviceIcon->frame().minY() + 1, 170, 20));
    addSubview(m_timeLabel);
    // One button serves both modes: it covers the whole poster normally and shrinks to the delete
    // badge in edit mode. It is added last so that it lies over the labels and pictures.
    m_editingButton = new Button(bounds());
    m_editingButton->setExclusiveTouch(true);
    // Listens to every touch phase, so the poster's highlight follows the button's while a finger
    // goes down, moves off or lifts.
    m_editingButton->addTarget(this, [this](Control*, const Event*) { onTouch(); }, ControlEventAllTouchEvents);
    m_editingButton->addTarget(this, [this](Control*, const Event*) { onClick(); }, ControlEventTouchUpInside);
    addSubview(m_editingButton);
    if (item)
        resetWithData(item);
}

PCRecordingPosterView::~PCRecordingPosterView()
{
    // The cache must forget this poster before it is gone, or an answer could reach a deleted
    // requester. The pointer is null when no cache was made, and then there is nothing to cancel.
    if (auto* cache = QVWebImageCache::sharedIfMade())
        cache->cancelForRequester(this);
}

void PCRecordingPosterView::resetWithData(const PRPlayRecordingItemPtr& item)
{
    if (!item)
        return;
    // Must be set before layoutRecord, which reads the record without a null check.
    m_item = item;
    layoutRecord();
    setHighlighted(false);
}

void PCRecordingPosterView::layoutRecord()
{
    const double textX = kPCPosterPicture.maxX() + 20;
    const bool downloaded = playRecordingVideoIsDownloaded(m_item->videoID);
    m_downloadIcon->setHidden(!downloaded);
    // Both forms end at x 334: with the download mark the title starts at 144 + 50 = 194 and is
    // 140 wide, without it at 144 and 190 wide.
    m_titleLabel->setFrame(downloaded ? Rect(textX + 50, 22, 140, 22) : Rect(textX, 22, 190, 22));
    m_titleLabel->setText(m_item->videoTitle);
    m_deviceIcon->setImage(Image::named(PRPlayRecordingItem::deviceIconForType(m_item->deviceType)));
    m_timeLabel->setText(m_item->isVideoPlayEnd
                             ? QStringLiteral("已观看完毕")
                             : PRPlayRecordingItem::historyTimeForPlayRecording(float(m_item->videoPlayDuration)));

    const QString url = m_item->picUrlStr;
    auto& cache = QVWebImageCache::shared();
    // A refill with the same URL keeps a picture already shown, which avoids a flash of the
    // placeholder. If that picture has not arrived, the old request is cancelled and a new one
    // made.
    if (url != m_loadingURL || url.isEmpty() || !m_hasPicture) {
        cache.cancelForRequester(this);
        m_picture->setImage(Image::named(QStringLiteral("Myspace-History-DefaultPostBg.png")));
        m_hasPicture = false;
        // Set before loadImage, so that even an answer given during that call would pass the URL
        // check in webImageDidLoad.
        m_loadingURL = url;
        if (!url.isEmpty())
            cache.loadImage(url, this, QVWebImageRetryFailed);
    }
    layoutEditingButton();
}

void PCRecordingPosterView::webImageDidLoad(const QImage& image, const QString& url)
{
    // A reused poster may have moved on to another record; a late picture for the earlier URL must
    // not replace the new one's.
    if (url != m_loadingURL)
        return;
    m_picture->setImage(Image(image));
    m_hasPicture = true;
}

void PCRecordingPosterView::layoutEditingButton()
{
    if (m_editing) {
        const Image badge = Image::named(QStringLiteral("DeleteBtn.png"));
        m_editingButton->setImage(badge);
        const Size size = badge.size();
        // Centres the badge on the picture's top left corner (6, 14). A 30 x 30 badge, for
        // example, would start at (-9, -1), partly outside the poster.
        m_editingButton->setFrame(Rect(kPCPosterPicture.minX() - size.width / 2,
                                       kPCPosterPicture.minY() - size.height / 2, size.width, size.height));
    } else {
        m_editingButton->setImage(Image());
        m_editingButton->setFrame(bounds());
    }
    bringSubviewToFront(m_editingButton);
}

void PCRecordingPosterView::setEditing(bool on)
{
    m_editing = on;
    if (on)
        setHighlighted(false);
    layoutEditingButton();
}

void PCRecordingPosterView::setHighlighted(bool on)
{
    m_highlighted = on;
    setBackgroundColor(on ? kPCPosterHighlight : QColor(Qt::transparent));
}

void PCRecordingPosterView::onTouch()
{
    // Ignored in edit mode, where the button is only the badge and the poster stays unhighlighted.
    if (!m_editing)
        setHighlighted(m_editingButton->isHighlighted());
}

void PCRecordingPosterView::onClick()
{
    onTouch();
    if (PCRecordingPosterViewDelegate* delegate = m_delegate.get())
        delegate->recordingPosterViewDelegateDidSelect(this);
}

// ==================================================================== the row

PCPlayRecordingListCell::PCPlayRecordingListCell(const QList<PRPlayRecordingItemPtr>& records)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier())
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    // The bottom line runs from y 117 to 119 in a row 118 high, so clipping would cut off its
    // lower half.
    setClipsToBounds(false);
    View* content = contentView();
    m_bottomLine = new ImageView(Rect(45, 117, 824, 2));
    m_bottomLine->setImage(Image::named(QStringLiteral("History-Halvingline.png")).resizable(EdgeInsets(1, 5, 1, 5)));
    content->addSubview(m_bottomLine);
    m_left = new PCRecordingPosterView(nullptr);
    m_left->setOrigin(Point(114, (kRowHeight - PCRecordingPosterView::kHeight) / 2));
    m_left->setDelegate(this);
    content->addSubview(m_left);
    m_right = new PCRecordingPosterView(nullptr);
    m_right->setOrigin(Point(m_left->frame().maxX() + 4, m_left->frame().minY()));
    m_right->setDelegate(this);
    content->addSubview(m_right);
    m_dayIcon = new ImageView(Image::named(QStringLiteral("History-TimelinePoint.png")));
    // The x of 42 is the middle of the list's time line, which spans 40 to 44, so the marker sits
    // on the line.
    m_dayIcon->setCenter(Point(42, 60));
    content->addSubview(m_dayIcon);
    m_dayLabel = playRecordingLabel(14, kPlayRecordingRed);
    m_dayLabel->setFrame(Rect(60, 52, 56, 20));
    content->addSubview(m_dayLabel);
    resetWithCellData(records);
}

void PCPlayRecordingListCell::resetWithCellData(const QList<PRPlayRecordingItemPtr>& records)
{
    // An empty list leaves the left poster and the day text as they were; just the right poster is
    // hidden.
    if (!records.isEmpty()) {
        m_left->resetWithData(records.at(0));
        m_dayLabel->setText(PRPlayRecordingItem::historyDescriptionForRecordingDay(records.at(0)->historyDays));
    }
    // A hidden right poster keeps its previous record, so its playRecordingItem means nothing for
    // a row of one.
    m_right->setHidden(records.size() < 2);
    if (records.size() >= 2)
        m_right->resetWithData(records.at(1));
    showEditState(false);
    showBottomLine(false);
    showDayView(false);
}

void PCPlayRecordingListCell::showEditState(bool on)
{
    m_left->setEditing(on);
    m_right->setEditing(on);
}

void PCPlayRecordingListCell::showBottomLine(bool on)
{
    m_bottomLine->setHidden(!on);
}

void PCPlayRecordingListCell::showDayView(bool on)
{
    m_dayIcon->setHidden(!on);
    m_dayLabel->setHidden(!on);
}

void PCPlayRecordingListCell::recordingPosterViewDelegateDidSelect(PCRecordingPosterView* poster)
{
    PCPlayRecordingListCellDelegate* delegate = m_delegate.get();
    // Posters are built without a record, so a tap before the first fill has nothing to report.
    if (!delegate || !poster || !poster->playRecordingItem())
        return;
    if (poster->isEditingState())
        delegate->playRecordingListCellDidDeletedRecordingItem(this, poster->playRecordingItem());
    else
        delegate->playRecordingListCellDidSelectedRecordingItem(this, poster->playRecordingItem());
}
