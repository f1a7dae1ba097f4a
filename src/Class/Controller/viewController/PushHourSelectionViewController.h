#pragma once
// The push period page: two pickers (hour and half hour) choose the daily
// start and end of the period in which push messages may arrive. Shown in a
// popover by the settings page, it only edits the two times, reports Done
// or Cancel to its delegate and shows the waiting spinner and the failure
// hint the settings page asks for. Main thread only.
#include "Class/View/CustomPickerView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WeakRef.h"

#include <QPointer>
#include <QStringList>

class PushHourSelectionDelegate {
public:
    virtual ~PushHourSelectionDelegate() = default;
    virtual void didClickDoneBt() = 0;
    virtual void didClickCancelBt() = 0;
};

class PushHourSelectionViewController : public platform::ui::ViewController,
                                        public platform::ui::PickerViewDataSource,
                                        public platform::ui::PickerViewDelegate {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 40;

    PushHourSelectionViewController();
    ~PushHourSelectionViewController() override;

    // Not owned.
    void setDelegate(PushHourSelectionDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    PushHourSelectionDelegate* delegate() const { return m_delegate.get(); }

    void viewDidLoad() override;
    void viewDidUnload() override;

    QString startHour() const { return m_startHour; }
    QString endHour() const { return m_endHour; }
    CustomPickerView* startPicker() const { return m_startPicker.data(); }
    CustomPickerView* endPicker() const { return m_endPicker.data(); }
    platform::ui::Label* hourLabel() const { return m_hourLabel.data(); }
    platform::ui::Label* hintView() const { return m_hintView.data(); }
    platform::ui::ImageView* ind() const { return m_ind.data(); }

    void showIndView();
    void hideIndView();
    void showHintViewWithText(const QString& text);
    // The navigation bar's buttons.
    void doneButtonClicked();
    void cancelButtonClicked();

    // The period text of two times ("9:00", "22:00").
    static QString periodText(const QString& start, const QString& end);
    // "9:00" -> 900; 0 for no time.
    static int timeNumber(const QString& time);

    // Pickers
    int numberOfComponentsInPickerView(platform::ui::PickerView* picker) override;
    int numberOfRowsInComponent(platform::ui::PickerView* picker, int component) override;
    QString titleForRow(platform::ui::PickerView* picker, int row, int component) override;
    void didSelectRow(platform::ui::PickerView* picker, int row, int component) override;
    double rowHeightForComponent(platform::ui::PickerView* picker, int component) override;

private:
    void selectTime(CustomPickerView* picker, const QString& time);
    void setPeriodText();

    platform::ui::WeakRef<PushHourSelectionDelegate> m_delegate;
    QStringList m_hours;
    QStringList m_minutes;
    QString m_startHour;
    QString m_endHour;
    QPointer<CustomPickerView> m_startPicker;
    QPointer<CustomPickerView> m_endPicker;
    QPointer<platform::ui::Label> m_hourLabel;
    QPointer<platform::ui::Label> m_hintView;
    QPointer<platform::ui::ImageView> m_ind;
};
