#pragma once
// A pull-to-page strip: a status line just above a list's first row (the
// header kind) or just below its last row (the footer kind). Dragging the
// list 50 points past that end and letting go holds a 45-point band open,
// shows that it loads and asks the delegate for the previous or next page;
// the owner's report that the page arrived closes the band. The strip also
// says when there is no further page. The list forwards its scroll and
// end-of-drag events.
//
// Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>

namespace platform::ui {
class Label;
class ScrollView;
}

class QMVPVideoListRefreshView;

enum QMVPVideoListRefreshState {
    QMVPVideoListRefreshPulling = 1000900,
    QMVPVideoListRefreshNormal = 1000901,
    QMVPVideoListRefreshLoading = 1000902,
};

enum QMVPVideoListRefreshViewType { QMVPVideoListRefreshViewHeader = 0, QMVPVideoListRefreshViewFooter = 1 };

// Unanswered questions count as NO.
class QMVPVideoListRefreshViewDelegate : public virtual platform::Guarded {
public:
    virtual ~QMVPVideoListRefreshViewDelegate() = default;
    virtual void videoListRefreshViewDidTriggerRefresh(QMVPVideoListRefreshView*) {}
    virtual std::optional<bool> videoListRefreshViewDataSourceIsLoading(QMVPVideoListRefreshView*)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> videoListRefreshViewDataSourceHaveMore(QMVPVideoListRefreshView*)
    {
        return std::nullopt;
    }
};

inline constexpr double kRefreshTriggerDistance = 50;
inline constexpr double kRefreshLoadingBand = 45;

class QMVPVideoListRefreshView : public platform::ui::View {
    Q_OBJECT
public:
    QMVPVideoListRefreshView(const platform::ui::Rect& frame, int refreshViewType);

    void refreshStateDidChange(int state);
    virtual void refreshScrollViewDidScroll(platform::ui::ScrollView*) {}
    virtual void refreshScrollViewDidEndDragging(platform::ui::ScrollView*) {}
    void refreshScrollViewDataSourceDidFinishedLoading(platform::ui::ScrollView* scrollView,
                                                       std::function<void()> animation,
                                                       std::function<void()> completion);
    void refreshScrollViewDataSourceDidFinishedLoading(platform::ui::ScrollView* scrollView);
    virtual void refreshScrollViewDataSourceDidFinishedLoadingCompletion(platform::ui::ScrollView*,
                                                                         std::function<void()>)
    {
    }

    int refreshState() const { return m_refreshState; }
    int refreshViewType() const { return m_type; }
    platform::ui::Label* statusLabel() const { return m_statusLabel; }
    QMVPVideoListRefreshViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QMVPVideoListRefreshViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void didMoveToSuperview() override;
    bool delegateIsLoading();
    bool delegateHasMore();
    // Animates the insets over 0.2 s, then runs `then`.
    static void animateInsets(platform::ui::ScrollView* scrollView, double top, double bottom,
                              std::function<void()> then);

private:
    void layoutStatusLabel();
    platform::GuardedPtr<QMVPVideoListRefreshViewDelegate> m_delegate;
    platform::ui::Label* m_statusLabel = nullptr;
    int m_refreshState = QMVPVideoListRefreshNormal;
    int m_type;
};

class QMVPVideoListHeaderRefreshView : public QMVPVideoListRefreshView {
    Q_OBJECT
public:
    explicit QMVPVideoListHeaderRefreshView(const platform::ui::Rect& frame);
    void refreshScrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void refreshScrollViewDidEndDragging(platform::ui::ScrollView* scrollView) override;
    void refreshScrollViewDataSourceDidFinishedLoadingCompletion(platform::ui::ScrollView* scrollView,
                                                                 std::function<void()> completion) override;
};

class QMVPVideoListFooterRefreshView : public QMVPVideoListRefreshView {
    Q_OBJECT
public:
    explicit QMVPVideoListFooterRefreshView(const platform::ui::Rect& frame);
    void refreshScrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void refreshScrollViewDidEndDragging(platform::ui::ScrollView* scrollView) override;
    void refreshScrollViewDataSourceDidFinishedLoadingCompletion(platform::ui::ScrollView* scrollView,
                                                                 std::function<void()> completion) override;
};
