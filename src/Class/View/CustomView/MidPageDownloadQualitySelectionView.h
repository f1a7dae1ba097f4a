#pragma once
// A one-row bar of equal segments with exactly one selected, built from a
// list of titles; it tells its delegate which segment the user picked. It
// serves as the detail page's download quality bar, the live programme
// list's weekday bar, the search result's type tabs and the uploads page's
// two-choice bar. Segments are at most 117 points wide and 39 high; the bar
// takes the size of its segments. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

namespace platform::ui {
class ImageView;
class Label;
}

class DownloadQualityView;

// Told the index of the chosen segment (also when it was selected already).
class DownloadQualitySelectionDelegate : public platform::Guarded {
public:
    virtual void didSelectQualityWithIndex(int index) = 0;
};

class DownloadQualityViewDelegate : public platform::Guarded {
public:
    virtual void didSelectQualityView(DownloadQualityView* segment) = 0;
};

// One segment: a picture by its place in the bar and its state, with the
// title over it; a tap selects it and tells the bar.
class DownloadQualityView : public platform::ui::View {
    Q_OBJECT
public:
    // Places of a segment in its bar.
    enum Style { StyleFirst = 1, StyleLast = 2, StyleMiddle = 3, StyleSingle = 4 };

    explicit DownloadQualityView(const platform::ui::Rect& frame);
    ~DownloadQualityView() override;

    platform::ui::Label* textLabel() const { return m_textLabel; }
    platform::ui::ImageView* bgView() const { return m_bgView; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    int viewSytle() const { return m_viewSytle; }
    void setViewSytle(int style);
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    void setDelegate(DownloadQualityViewDelegate* delegate) { m_delegate = delegate; }

    // The tap: selects the segment and tells the delegate.
    void didSelectLabel();
    // The picture's name for a style and state; empty for an unknown style.
    static QString backgroundImageName(int style, bool selected);

private:
    void adjustBgImage();

    platform::ui::Label* m_textLabel = nullptr;
    platform::ui::ImageView* m_bgView = nullptr;
    int m_currentIndex = 0;
    int m_viewSytle = 0;
    bool m_isSelected = false;
    platform::GuardedPtr<DownloadQualityViewDelegate> m_delegate;
};

class MidPageDownloadQualitySelectionView : public platform::ui::View, public DownloadQualityViewDelegate {
    Q_OBJECT
public:
    static constexpr double kMaxSegmentWidth = 117;
    static constexpr double kBarHeight = 39;

    explicit MidPageDownloadQualitySelectionView(const platform::ui::Rect& frame);
    ~MidPageDownloadQualitySelectionView() override;

    // Replaces the segments by one for each title, dividing the bar's
    // present width among them; nothing happens for no titles.
    void createDownloadQualityBarWithQualityData(const QStringList& titles);
    // Not owned; read as none once the delegate is gone.
    void setDownloadQualityDelegate(DownloadQualitySelectionDelegate* delegate) { m_delegate = delegate; }
    DownloadQualitySelectionDelegate* downloadQualityDelegate() const { return m_delegate.get(); }
    // Selects the segment as a tap on it does, the delegate included. An
    // index without a segment clears the selection and reports index 0.
    void selectIndex(int index);
    // The title of the selected segment (empty when there is none).
    QString getCurrentTitle() const;

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    // The segment selected when the bar is built.
    int defaultIndex() const { return m_defaultIndex; }
    void setDefaultIndex(int index) { m_defaultIndex = index; }
    // Values the owner attaches to the segments; the bar never reads them.
    const QVariantList& qualityValues() const { return m_qualityValues; }
    void setQualityValues(const QVariantList& values) { m_qualityValues = values; }
    const QStringList& qualityData() const { return m_qualityData; }
    void setQualityData(const QStringList& titles) { m_qualityData = titles; }
    const std::vector<DownloadQualityView*>& qualityViews() const { return m_qualityViews; }
    DownloadQualityView* segmentAt(int index) const;

    void didSelectQualityView(DownloadQualityView* segment) override;

private:
    QStringList m_qualityData;
    std::vector<DownloadQualityView*> m_qualityViews;
    QVariantList m_qualityValues;
    int m_currentIndex = 0;
    int m_defaultIndex = 0;
    platform::GuardedPtr<DownloadQualitySelectionDelegate> m_delegate;
};
