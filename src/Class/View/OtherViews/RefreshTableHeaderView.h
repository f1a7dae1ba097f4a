#pragma once
// The header above a list that the user pulls down to reload it: an arrow,
// a line saying what releasing does and the time of the last update. The
// list passes its scroll and the end of each drag on; a release more than
// 65 points down asks the delegate to refresh. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <QDateTime>

namespace platform::ui {
class ImageView;
class Label;
class ScrollView;
} // namespace platform::ui

class RefreshTableHeaderViewDelegate : public virtual platform::Guarded {
public:
    virtual ~RefreshTableHeaderViewDelegate() = default;
    virtual void refreshTableHeaderDidTriggerRefresh() = 0;
    // Whether the list is loading (a pull then does nothing).
    virtual bool refreshTableHeaderDataSourceIsLoading() const = 0;
    virtual QDateTime refreshTableHeaderDataSourceLastUpdated() const = 0;
};

class RefreshTableHeaderView : public platform::ui::View {
    Q_OBJECT
public:
    enum class State { Normal, Pulling, Loading };
    // How far the list must be pulled down for a release to refresh.
    static constexpr double kTriggerDistance = 65;

    // View type 0 is the plain list header.
    RefreshTableHeaderView(const platform::ui::Rect& frame, int viewType);

    // The arrow picture, also used by lists that show an arrow of their own.
    static platform::ui::Image arrowImage();

    void setDelegate(RefreshTableHeaderViewDelegate* delegate) { m_delegate = delegate; }
    State state() const { return m_state; }
    QString stateText() const;

    void refreshScrollViewDidScroll(platform::ui::ScrollView* scrollView);
    void refreshScrollViewDidEndDragging(platform::ui::ScrollView* scrollView);
    // The list finished loading: the header goes back above the list.
    void refreshScrollViewDataSourceDidFinishedLoading(platform::ui::ScrollView* scrollView);
    void refreshLastUpdatedDate();

private:
    void setState(State state);

    State m_state = State::Normal;
    platform::GuardedPtr<RefreshTableHeaderViewDelegate> m_delegate;
    platform::ui::ImageView* m_arrow = nullptr;
    platform::ui::Label* m_statusLabel = nullptr;
    platform::ui::Label* m_lastUpdatedLabel = nullptr;
};
