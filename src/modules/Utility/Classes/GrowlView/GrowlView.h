#pragma once
// Toasts: overlays made only through the class operations, kept in one queue
// for the process. Without the message stack (the default) a new toast
// replaces the shown one at once; with it, toasts show one after another.
// A toast whose message and details are those of one shown or waiting is
// dropped: the same words are never stacked.
// A toast takes touches only when it is modal.
//
// A toast may belong to a page (`setPage`): it then goes with that page,
// shown or waiting, when the page disappears (popped, closed, or covered by
// another page) or is freed, and the next toast of the queue shows. A toast
// with no page stays for its duration whatever page shows.
#include "modules/Utility/Classes/GrowlView/CustomProgressHUD.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <vector>

class GrowlView : public CustomProgressHUD {
    Q_OBJECT
public:
    // A new toast, invisible, added to the host (the application's window
    // when none: the delegate's window, else the key window).
    static GrowlView* growlViewWithView(platform::ui::View* host);
    static GrowlView* growlViewWithWindow(platform::ui::View* host) { return growlViewWithView(host); }
    static GrowlView* growlView() { return growlViewWithWindow(nullptr); }

    static void pushGrowlView(GrowlView* toast);
    static void popGrowlView();
    // Hides every queued toast at once, without its completion, and empties the queue.
    static void clearMessages();
    static std::vector<GrowlView*> growlViews();
    static bool useMessageStack();
    static void setUseMessageStack(bool use);

    static GrowlView* showGrowlViewSetting(const std::function<void(GrowlView*)>& setting);
    static GrowlView* showMessage(const QString& message, const QString& details, platform::ui::View* customView,
                                  platform::ui::Point offset, double duration, bool animatedShow,
                                  bool animatedHide);
    static GrowlView* showMessage(const QString& message, const QString& details, platform::ui::View* customView,
                                  platform::ui::Point offset, double duration, bool animated);
    static GrowlView* showMessage(const QString& message, const QString& details, platform::ui::View* customView,
                                  bool animatedShow, bool animatedHide);
    static GrowlView* showMessage(const QString& message, const QString& details, platform::ui::View* customView,
                                  bool animated);
    static GrowlView* showMessage(const QString& message, const QString& details, bool animated);
    static GrowlView* showMessage(const QString& message, bool animated);
    static GrowlView* showDetails(const QString& details, bool animated);
    // A page's notice: the message alone, a little right of and above the
    // middle, for 2 s, going with `page` as setPage takes it (null: of no
    // page, staying whatever page shows).
    static GrowlView* showPageToast(const QString& message, platform::ui::ViewController* page);

    bool modal() const { return m_modal; }
    void setModal(bool modal) { m_modal = modal; }
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    bool animated() const { return m_animated; }
    void setAnimated(bool animated) { m_animated = animated; }
    bool animatedWhenHide() const { return m_animatedWhenHide; }
    void setAnimatedWhenHide(bool animated) { m_animatedWhenHide = animated; }
    std::function<void()> completion() const { return m_completion; }
    void setCompletion(std::function<void()> completion) { m_completion = std::move(completion); }
    QString message() const { return labelText(); }
    void setMessage(const QString& message) { setLabelText(message); }
    QString details() const { return detailsLabelText(); }
    void setDetails(const QString& details) { setDetailsLabelText(details); }
    // The view in the box (an empty one for null); always the custom-view mode.
    void setCustomView(platform::ui::View* view);

    // The page the toast belongs to: the page itself when it is on screen,
    // else the nearest page around it that is; none when no such page is on
    // screen (null included): the toast then belongs to no page.
    void setPage(platform::ui::ViewController* page);
    // The page on screen that shows `view`: the nearest controller up from
    // the view that is on screen (as setPage takes it).
    void setPageOfView(platform::ui::View* view) { setPage(pageOfView(view)); }
    // That page; null when no controller up from the view is on screen.
    static platform::ui::ViewController* pageOfView(platform::ui::View* view);
    platform::ui::ViewController* page() const { return m_page.data(); }

    // Hides; `complete` follows 0.2 s later when animated, at once otherwise.
    void hide(bool animated) override;
    void complete();
    platform::ui::View* hitTest(platform::ui::Point point, const platform::ui::Event* event = nullptr) override;

protected:
    void removedOnHide() override;

private:
    explicit GrowlView(platform::ui::View* host);
    static void releaseIfDone(GrowlView* toast);
    // Hears no more of its page's going (disappearing or freed).
    void stopWatchingPage();
    // Its page went: out of the queue, hidden if shown.
    void leaveWithPage();

    bool m_modal = false;
    double m_duration = 1.2;
    bool m_animated = true;
    bool m_animatedWhenHide = false;
    std::function<void()> m_completion;
    QPointer<platform::ui::ViewController> m_page;
    platform::ObserverToken m_pageGone;
    QMetaObject::Connection m_pageFreed;
};
