#pragma once
// The storage strip at the foot of the download page: the size of the
// device's data volume, what the downloads take, what other programs take
// and what is free, as figures in gigabytes and as a bar of two segments.
// The figures come from the download engine's disk slot (free and total
// bytes) and its list (bytes of all tasks). Main thread only.
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>

// The bar: the share of other programs, then the share of the downloads,
// drawn in a rounded clip; the rest is left clear (the free part).
class CapacitySliderView : public platform::ui::View {
    Q_OBJECT
public:
    explicit CapacitySliderView(const platform::ui::Rect& frame = platform::ui::Rect());
    double ratioOther() const { return m_ratioOther; }
    double ratioLocal() const { return m_ratioLocal; }
    void setRatios(double other, double local);
    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    double m_ratioOther = 0;
    double m_ratioLocal = 0;
};

class CapacityView : public platform::ui::View {
    Q_OBJECT
public:
    explicit CapacityView(const platform::ui::Rect& frame);
    // Reads the figures again and redraws the bar.
    void reloadDeviceSpaceInfo();

    platform::ui::Label* totalSpaceLabel() const { return m_totalSpaceLabel.data(); }
    platform::ui::Label* localSpaceLabel() const { return m_localSpaceLabel.data(); }
    platform::ui::Label* otherSpaceLabel() const { return m_otherSpaceLabel.data(); }
    platform::ui::Label* freeSpaceLabel() const { return m_freeSpaceLabel.data(); }
    CapacitySliderView* capacitySliderView() const { return m_capacitySliderView.data(); }

    // "%0.1f GB" of the whole gigabytes of the bytes (the fraction dropped).
    static QString totalSpaceText(qint64 bytes);

private:
    void setupView();

    QPointer<platform::ui::Label> m_totalSpaceLabel;
    QPointer<platform::ui::Label> m_localSpaceLabel;
    QPointer<platform::ui::Label> m_otherSpaceLabel;
    QPointer<platform::ui::Label> m_freeSpaceLabel;
    QPointer<CapacitySliderView> m_capacitySliderView;
};
