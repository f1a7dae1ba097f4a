#pragma once
// The two-tab bar of the uploads page ("全部视频", "正在上传"): a row of
// equal segments; selecting one (a tap, or selectIndex) marks it and tells
// the delegate, even when it was selected already. Main thread only.
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <QStringList>

namespace platform::ui {
class Button;
}

class UploadsTabBarDelegate {
public:
    virtual ~UploadsTabBarDelegate() = default;
    virtual void didSelectQualityWithIndex(int index) = 0;
};

class UploadsTabBar : public platform::ui::View {
    Q_OBJECT
public:
    explicit UploadsTabBar(const platform::ui::Rect& frame);
    void createDownloadQualityBarWithQualityData(const QStringList& titles);
    // Not owned; with a guard it is not called once the guard is gone.
    void setDownloadQualityDelegate(UploadsTabBarDelegate* delegate, QObject* guard = nullptr)
    {
        m_delegate.set(delegate, guard);
    }
    // Marks the segment without telling the delegate.
    void setDefaultIndex(int index);
    void selectIndex(int index);
    int selectedIndex() const { return m_selected; }
    platform::ui::Button* segment(int index) const;

private:
    void mark(int index);
    QList<platform::ui::Button*> m_segments;
    int m_selected = -1;
    platform::ui::WeakRef<UploadsTabBarDelegate> m_delegate;
};
