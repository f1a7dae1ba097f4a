#pragma once
// Two diagnostic screens of the player: the loading-log viewer, which shows
// the movie player's access log while a video plays (read every 5 s) and
// can mail it to the service's support, and an on-screen log window that
// lists posted log lines (at most 100) in a transparent window above the
// application's windows.
//
// The viewer and the window's table belong to the main thread; postLog and
// clear of the window may be called from any thread.
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <functional>
#include <mutex>
#include <optional>

class QMVideoPlayerViewController;

// The support mailbox the loading log goes to.
inline constexpr const char* kQMVPDebugLogSupportAddress = "player-support@example.com";

class QMVPDebugLogViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    // The movie player's log summary (nothing when it has none).
    using LogSource = std::function<std::optional<QString>()>;

    QMVPDebugLogViewController(QMVideoPlayerViewController* player, LogSource log);
    ~QMVPDebugLogViewController() override;

    // Opens the viewer over the player the way its rotation gesture does:
    // nothing while the player presents another controller.
    static QMVPDebugLogViewController* openFrom(QMVideoPlayerViewController* player, LogSource log);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation o) const override;

    void registerVideoPlayerAccessLogMonitor();
    void videoPlayerAccessLogMonitor();
    void onCancel();
    void onSend();
    // The mail address the send action opens.
    QString mailURL() const;

    platform::ui::TextView* logView() const { return m_logView.data(); }

private:
    void layoutToolBar();
    void layoutLogView();
    QPointer<QMVideoPlayerViewController> m_player;
    LogSource m_log;
    QPointer<platform::ui::TextView> m_logView;
    QPointer<platform::ui::View> m_toolBar;
    platform::RepeatingTimer m_readTimer;
    std::recursive_mutex m_monitorLock;
};

// ------------------------------------------------------------------ log window

struct PKLogWndItem {
    QString log;
    double cellHeight = 0;
    static PKLogWndItem itemWithLog(const QString& log, const QFont& font, double width);
};

class PKLogWindow : public platform::ui::Window,
                    public platform::ui::TableViewDataSource,
                    public platform::ui::TableViewDelegate,
                    public platform::Guarded {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 100;
    static PKLogWindow* getInstance();
    // Drops the shared window (tests).
    static void resetInstance();

    void postLog(const QString& log);
    void clear();
    void setLogWndShow(bool show);
    void setLogWndAlpha(double alpha);
    void setLogWndEnable(bool enable);
    void setFrame(const platform::ui::Rect& frame) override;
    void setTransformForCurrentOrientation(bool animated);

    bool isWndShow() const { return m_isWndShow; }
    bool isWndEnable() const { return m_isWndEnable; }
    double wndAlpha() const { return m_wndAlpha; }
    bool autoScrollToBottom() const { return m_autoScrollToBottom; }
    QStringList logs() const;
    platform::ui::View* panel() const { return m_panel; }
    platform::ui::TableView* table() const { return m_table; }

    int numberOfRowsInSection(platform::ui::TableView*, int) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView*, const platform::ui::IndexPath& indexPath) override;

private:
    PKLogWindow();
    void refresh();
    mutable std::mutex m_lock;
    QList<PKLogWndItem> m_logItems;
    platform::ui::View* m_panel = nullptr;
    platform::ui::TableView* m_table = nullptr;
    double m_wndAlpha = 1;
    bool m_isWndShow = false;
    bool m_isWndEnable = true;
    bool m_autoScrollToBottom = true;
    bool m_recordedAutoScroll = true;
    double m_tableWidth = 0; // read by posting threads, under the lock
};
