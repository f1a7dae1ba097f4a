#pragma once
// A picker: one wheel of rows per component, side by side, the selected row
// of each resting in the band across the middle. Dragging a wheel turns it,
// and so does a mouse wheel, a row per notch; where it comes to rest picks
// the row in the band and tells the delegate.
// Its subviews, back to front: the background, the wheels, the selection
// band. Main thread only.
#include "platform/ui/ScrollView.h"
#include "platform/ui/WeakRef.h"

#include <vector>

namespace platform::ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView* picker) = 0;
    virtual int numberOfRowsInComponent(PickerView* picker, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual QString titleForRow(PickerView* picker, int row, int component)
    {
        Q_UNUSED(picker); Q_UNUSED(component); return QString::number(row);
    }
    virtual void didSelectRow(PickerView* picker, int row, int component)
    {
        Q_UNUSED(picker); Q_UNUSED(row); Q_UNUSED(component);
    }
    // Points; a negative width shares the picker's width equally.
    virtual double rowHeightForComponent(PickerView* picker, int component)
    {
        Q_UNUSED(picker); Q_UNUSED(component); return 44;
    }
    virtual double widthForComponent(PickerView* picker, int component)
    {
        Q_UNUSED(picker); Q_UNUSED(component); return -1;
    }
};

class PickerView : public View, private ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr double kDefaultHeight = 216;

    explicit PickerView(const Rect& frame = Rect(0, 0, 320, kDefaultHeight));
    ~PickerView() override;

    // Not owned; with a guard they are not asked once the guard is gone.
    void setDataSource(PickerViewDataSource* dataSource, QObject* guard = nullptr);
    void setDelegate(PickerViewDelegate* delegate, QObject* guard = nullptr);

    int numberOfComponents() const { return int(m_wheels.size()); }
    int numberOfRowsInComponent(int component) const;
    void reloadAllComponents();
    void reloadComponent(int component);
    // -1 while a component has no rows.
    int selectedRowInComponent(int component) const;
    // Set in code: the delegate is not told.
    void selectRow(int row, int component, bool animated);
    bool showsSelectionIndicator() const { return m_showsSelectionIndicator; }
    void setShowsSelectionIndicator(bool on);

    // The wheel of a component, and the band the selected rows rest in.
    ScrollView* wheel(int component) const;
    Rect selectionBand() const;

    void layoutSubviews() override;

private:
    struct Wheel {
        ScrollView* view = nullptr;
        int rows = 0;
        int selected = -1;
        double rowHeight = 44;
    };
    void rebuild();
    void layoutWheels();
    void fillWheel(int component);
    int componentOf(const ScrollView* scrollView) const;
    int rowAtRest(const Wheel& w) const;
    void settle(ScrollView* scrollView);

    void scrollViewWillEndDragging(ScrollView* scrollView, Point velocity, Point* target) override;
    void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) override;

    WeakRef<PickerViewDataSource> m_dataSource;
    WeakRef<PickerViewDelegate> m_delegate;
    View* m_background = nullptr;
    View* m_band = nullptr;
    std::vector<Wheel> m_wheels;
    bool m_showsSelectionIndicator = true;
};

} // namespace platform::ui
