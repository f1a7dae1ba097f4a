/*
 * Lets the user choose a daily start and end time on two wheels and shows the resulting period as
 * text above them. viewDidLoad builds the controls and reads both times from ConfigurationCenter;
 * after that a wheel change rewrites one of the two time strings and the period label. The
 * configuration is only read here: the bar buttons call the delegate, and the chosen times are
 * available through startHour() and endHour(). The spinner and the hint are shown on request from
 * outside.
 */
#include "Class/Controller/viewController/PushHourSelectionViewController.h"

#include "Class/View/CustomPickerView.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"

#include <algorithm>

using namespace platform::ui;

PushHourSelectionViewController::PushHourSelectionViewController() = default;

PushHourSelectionViewController::~PushHourSelectionViewController() = default;

// The numbers sort in time order because the minutes have two digits: "9:30" gives 930, below the
// 1000 of "10:00".
int PushHourSelectionViewController::timeNumber(const QString& time)
{
    return QString(time).remove(QLatin1Char(':')).toInt();
}

QString PushHourSelectionViewController::periodText(const QString& start, const QString& end)
{
    const int from = timeNumber(start);
    const int to = timeNumber(end);
    // Equal times stand for the whole day, not for an empty period. Two empty times also end up
    // here, as both read as 0.
    if (from == to)
        return QStringLiteral("全天");
    // An end before the start runs past midnight: "22:00" to "7:00" compares 700 with 2200 and
    // gets the next-day mark.
    if (to < from)
        return QStringLiteral("%1 至 %2 (次日)").arg(start, end);
    return QStringLiteral("%1 至 %2").arg(start, end);
}

void PushHourSelectionViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor(236, 236, 237));
    navigationItem()->setTitle(QStringLiteral("提醒时间段"));
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(BarButtonSystemItem::Cancel, this, [this](BarButtonItem*) {
        cancelButtonClicked();
    }));
    navigationItem()->setRightBarButtonItem(new BarButtonItem(BarButtonSystemItem::Done, this, [this](BarButtonItem*) {
        doneButtonClicked();
    }));
    // The lists outlive viewDidUnload, so they are filled only once; a second load would otherwise
    // append every row again. Hours have no leading zero, which gives times such as "9:00".
    if (m_hours.isEmpty()) {
        for (int h = 0; h < 24; ++h)
            m_hours << QString::number(h);
        m_minutes << QStringLiteral("00") << QStringLiteral("30");
    }

    m_hourLabel = new Label(Rect(10, 6, 300, 28));
    m_hourLabel->setBackgroundColor(Qt::transparent);
    m_hourLabel->setTextAlignment(TextAlignment::Center);
    m_hourLabel->setFont(fonts::boldSystemFont(18));
    m_hourLabel->setTextColor(QColor(99, 100, 104));
    view()->addSubview(m_hourLabel);
    auto makePicker = [this](double x) {
        auto* picker = new CustomPickerView(Rect(x, 38, 160, PickerView::kDefaultHeight));
        picker->setDataSource(this, this);
        picker->setDelegate(this, this);
        view()->addSubview(picker);
        return picker;
    };
    m_startPicker = makePicker(0);
    m_endPicker = makePicker(160);
    m_hintView = new Label(Rect(10, 262, 300, 24));
    m_hintView->setBackgroundColor(Qt::transparent);
    m_hintView->setTextAlignment(TextAlignment::Center);
    m_hintView->setFont(fonts::systemFont(15));
    m_hintView->setTextColor(QColor(196, 44, 38));
    view()->addSubview(m_hintView);

    auto& config = ConfigurationCenter::sharedCenter();
    m_startHour = config.pushStartHour();
    m_endHour = config.pushEndHour();
    selectTime(m_startPicker, m_startHour);
    selectTime(m_endPicker, m_endHour);
    setPeriodText();
}

// The time strings are kept, but the next viewDidLoad reads them from the configuration again, so
// a choice that was not stored is lost on a reload.
void PushHourSelectionViewController::viewDidUnload()
{
    ViewController::viewDidUnload();
    m_startPicker = nullptr;
    m_endPicker = nullptr;
    m_hourLabel = nullptr;
    m_hintView = nullptr;
    m_ind = nullptr;
}

// Row numbers equal hours, hence the clamp to 0..23. A missing part reads as 0, so an empty time
// selects 0:00; any minute other than 0 selects the "30" row.
void PushHourSelectionViewController::selectTime(CustomPickerView* picker, const QString& time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    const int hour = std::clamp(parts.value(0).toInt(), 0, 23);
    const int minute = parts.value(1).toInt();
    picker->selectRow(hour, 0, true);
    picker->selectRow(minute != 0 ? 1 : 0, 1, true);
}

void PushHourSelectionViewController::setPeriodText()
{
    if (m_hourLabel)
        m_hourLabel->setText(periodText(m_startHour, m_endHour));
}

// Locks both wheels while the spinner runs, so the times cannot be changed by touch; hideIndView
// must follow to unlock them. A repeated call reuses the same spinner.
void PushHourSelectionViewController::showIndView()
{
    if (!m_ind)
        m_ind = ImageViewAdditions::activityIndicatorView();
    const Rect bounds = view()->bounds();
    m_ind->setCenter(Point(bounds.width() / 2 - 8, bounds.height() / 2));
    view()->addSubview(m_ind);
    m_ind->startAnimating();
    for (PickerView* picker : {static_cast<PickerView*>(m_startPicker), static_cast<PickerView*>(m_endPicker)})
        if (picker)
            picker->setUserInteractionEnabled(false);
}

void PushHourSelectionViewController::hideIndView()
{
    if (m_ind) {
        m_ind->stopAnimating();
        m_ind->removeAndDelete();
        m_ind = nullptr;
    }
    for (PickerView* picker : {static_cast<PickerView*>(m_startPicker), static_cast<PickerView*>(m_endPicker)})
        if (picker)
            picker->setUserInteractionEnabled(true);
}

void PushHourSelectionViewController::showHintViewWithText(const QString& text)
{
    if (m_hintView)
        m_hintView->setText(text);
}

void PushHourSelectionViewController::doneButtonClicked()
{
    PushHourSelectionDelegate* d = delegate();
    if (!d)
        return;
    auto& config = ConfigurationCenter::sharedCenter();
    // Unchanged times are reported as a cancel, so the delegate hears Done only when there is
    // something new to store.
    if (m_startHour == config.pushStartHour() && m_endHour == config.pushEndHour())
        d->didClickCancelBt();
    else
        d->didClickDoneBt();
}

void PushHourSelectionViewController::cancelButtonClicked()
{
    if (PushHourSelectionDelegate* d = delegate())
        d->didClickCancelBt();
}

int PushHourSelectionViewController::numberOfComponentsInPickerView(PickerView*)
{
    return 2;
}

int PushHourSelectionViewController::numberOfRowsInComponent(PickerView*, int component)
{
    return component == 0 ? int(m_hours.size()) : int(m_minutes.size());
}

QString PushHourSelectionViewController::titleForRow(PickerView*, int row, int component)
{
    return component == 0 ? m_hours.value(row) : m_minutes.value(row);
}

double PushHourSelectionViewController::rowHeightForComponent(PickerView*, int)
{
    return kRowHeight;
}

// The time needs both columns whichever one moved, so both are read back from the picker: hour row
// 9 and minute row 1 give "9:30". An earlier hint is cleared first.
void PushHourSelectionViewController::didSelectRow(PickerView* picker, int, int)
{
    showHintViewWithText(QString());
    const QString time = QStringLiteral("%1:%2").arg(m_hours.value(picker->selectedRowInComponent(0)),
                                                     m_minutes.value(picker->selectedRowInComponent(1)));
    if (picker == m_startPicker)
        m_startHour = time;
    else if (picker == m_endPicker)
        m_endHour = time;
    setPeriodText();
}
