/*
 * Shows how a volume's space is divided between other programs, downloads and free space, as a bar
 * with a legend and the total beside it. Construction first creates the labels and the slider,
 * then fills them, because the reload writes through those pointers. Byte counts from the disk
 * service and the download manager become gigabytes for the texts and shares of the total for the
 * slider. The slider limits the shares and paints two parts; free space is the stretch left
 * uncovered.
 */
#include "Class/Download/CapacityView.h"

#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
// 1024 * 1024 * 1024 bytes, so 500,000,000,000 bytes count as about 465.66 GB.
constexpr double kCapacityGigabyte = 1073741824.0;
const QColor kCapacityTextColour(73, 76, 83);

// The label belongs to no view until the caller passes it to addSubview.
Label* capacityLabel(const Rect& frame, double fontSize, TextAlignment alignment)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(fonts::systemFont(fontSize));
    label->setTextColor(kCapacityTextColour);
    label->setTextAlignment(alignment);
    return label;
}
} // namespace

CapacitySliderView::CapacitySliderView(const Rect& frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
}

void CapacitySliderView::setRatios(double other, double local)
{
    // A volume that answered nothing gives no shares rather than NaN widths.
    m_ratioOther = std::isfinite(other) ? std::clamp(other, 0.0, 1.0) : 0.0;
    // Limited after the other share because its ceiling is what that one leaves: 0.7 and 0.5
    // become 0.7 and 0.3, so the two parts never exceed the bar.
    m_ratioLocal = std::isfinite(local) ? std::clamp(local, 0.0, 1.0 - m_ratioOther) : 0.0;
    setNeedsDisplay();
}

void CapacitySliderView::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    const double w = bounds().width();
    const double h = bounds().height();
    painter.save();
    QPainterPath clip;
    // On a tiny view the inset rounded shape would have no width or height, so the plain bounds
    // serve as the clip.
    if (w - 1 <= 0 || h - 2 <= 0)
        clip.addRect(QRectF(0, 0, w, h));
    else
        clip.addRoundedRect(QRectF(0.5, 1, w - 1, h - 2), 8, 8);
    painter.setClipPath(clip, Qt::IntersectClip);
    // The picture named after the downloads draws the other programs' part,
    // and the other way round.
    Image::named(QStringLiteral("Download-capicity-local.png")).draw(painter, Rect(0.5, 1, w * m_ratioOther, h - 2));
    // Starts where the first part ends. With w = 400 and shares 0.25 and 0.5, the parts cover 0.5
    // to 100.5 and 100.5 to 300.5.
    Image::named(QStringLiteral("Download-capicity-other.png"))
        .draw(painter, Rect(w * m_ratioOther + 0.5, 1, w * m_ratioLocal, h - 2));
    painter.restore();
}

CapacityView::CapacityView(const Rect& frame)
    : View(frame)
{
    setupView();
    reloadDeviceSpaceInfo();
}

QString CapacityView::totalSpaceText(qint64 bytes)
{
    // Rounds down to whole gigabytes before printing, so 465.66 reads "465.0 GB"; a negative size
    // reads "0.0 GB".
    return QString::asprintf("%0.1f GB", std::floor(double(std::max<qint64>(bytes, 0)) / kCapacityGigabyte));
}

void CapacityView::setupView()
{
    setBackgroundColor(Qt::transparent);
    const double w = bounds().width();
    const double h = bounds().height();
    auto* background = new ImageView(Rect(0, 0, w, h));
    background->setImage(Image::named(QStringLiteral("DownloadCapacity-Bg.png")));
    addSubview(background);

    auto* title = capacityLabel(Rect(0, 12, 105, 24), 18, TextAlignment::Center);
    title->setText(QStringLiteral("容量"));
    addSubview(title);
    m_totalSpaceLabel = capacityLabel(Rect(0, 40, 105, 22), 17, TextAlignment::Center);
    m_totalSpaceLabel->setText(totalSpaceText(platform::service<DownloadDiskSpace>()->totalSpaceSize()));
    addSubview(m_totalSpaceLabel);

    // Begins just right of the 105-wide text column and leaves 22 at the right edge: a width of
    // 600 gives a bar of 471.
    const Rect bar(107, 16, w - 107 - 22, 18);
    auto* barBackground = new ImageView(bar);
    barBackground->setImage(Image::named(QStringLiteral("DownloadCapacitybar-Bg.png")).stretchable(9, 0));
    addSubview(barBackground);
    m_capacitySliderView = new CapacitySliderView(bar);
    addSubview(m_capacitySliderView);

    // Holds the address of the member pointer, so the loop below can store each new label in its
    // own field.
    struct Legend {
        const char* icon;
        QPointer<Label>* label;
    };
    const Legend legends[] = {{"DownloaCapacity-Icon-Other.png", &m_otherSpaceLabel},
                              {"DownloaCapacity-Icon-Movie.png", &m_localSpaceLabel},
                              {"DownloaCapacity-Icon-Remain.png", &m_freeSpaceLabel}};
    double x = bar.x();
    for (const Legend& legend : legends) {
        auto* icon = new ImageView(Rect(x, 45, 14, 16));
        icon->setImage(Image::named(QString::fromLatin1(legend.icon)));
        addSubview(icon);
        *legend.label = capacityLabel(Rect(x + 20, 43, 200, 20), 14, TextAlignment::Left);
        addSubview(*legend.label);
        // Icons land at 107, 347 and 587; each text ends 220 after its icon's left edge, leaving a
        // gap of 20.
        x += 240;
    }
}

void CapacityView::reloadDeviceSpaceInfo()
{
    const auto disk = platform::service<DownloadDiskSpace>();
    const double total = double(std::max<qint64>(disk->totalSpaceSize(), 0)) / kCapacityGigabyte;
    const double local = double(DownloadManager::sharedInstance().downloadSizeOfAllTasks()) / kCapacityGigabyte;
    const double free = double(std::max<qint64>(disk->freeSpaceSize(), 0)) / kCapacityGigabyte;
    // Whatever is neither downloads nor free counts as other programs: 100 total, 10 local and 60
    // free leave 30, giving shares of 0.3 and 0.1.
    const double other = total - local - free;
    m_localSpaceLabel->setText(QString::asprintf("Quma视频 %0.2f GB", local));
    m_freeSpaceLabel->setText(QString::asprintf("剩余 %0.2f GB", free));
    m_otherSpaceLabel->setText(QString::asprintf("其他程序 %0.2f GB", other));
    // Without a known total there is nothing to divide by, so the bar is emptied.
    if (total > 0)
        m_capacitySliderView->setRatios(other / total, local / total);
    else
        m_capacitySliderView->setRatios(0, 0);
}
