#pragma once
// The tablet player's bottom control panel and its loading view, as the
// tablet player screen creates, lays out and drives them. The screen takes
// them from the services root, whose default makers are
// QMPlayerControlPanels::tabletControls (QMPlayerControlPanelPlug.h).
//
// Owned by the main thread.
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform::ui {
class Control;
class View;
}
class QMVideoPlayerViewController_iPad;

// `QMPlayerControlPanel_iPad` as the screen uses it. The panel's view
// belongs to the view it is added to; this object only drives it. Every
// view() below (here and in the other neighbour interfaces) answers null
// once its view is gone; when the screen drops an object it first takes the
// object's view off and deletes it.
class QMPlayerControlPanelInterface {
public:
    virtual ~QMPlayerControlPanelInterface() = default;
    virtual platform::ui::View* view() = 0;
    // Fades the settings board in (pausing) or out (resuming and dropping it).
    virtual void showSettingBoard(bool show) = 0;
    // Closes the definition list and the settings board.
    virtual void removeAssistantViews() = 0;
    // The user is working a control: the overlay does not hide itself.
    virtual bool isControlPanelActivating() const = 0;
    // 1 playing, 2 paused: what the user last asked for.
    virtual int getUserPlaybackState() const = 0;
    // The progress bar's time, else the screen's; never negative.
    virtual float currentPlayerPlaybackTime() const = 0;
    // Moves the progress bar, and so playback, to that time.
    virtual void setControlPanelPlaybackTime(float seconds) = 0;
    // The controls an advert locks; null when the panel has none.
    virtual platform::ui::Control* definitionBtn() = 0;
    virtual platform::ui::Control* playBtn() = 0;
    virtual platform::ui::View* progressBar() = 0;
    virtual platform::ui::Control* settingBtn() = 0;
};

// `QMPlayerLoadingView_iPad`: the waiting view over the video.
class QMPlayerLoadingViewInterface : public QMPlayerLoadingView {
public:
    virtual platform::ui::View* view() = 0;
    virtual void showLoadingView(QMPlayerLoadingKind kind, bool activityIndicator, const QString& tip) = 0;
};

// Makers of the panel and the loading view for a screen (`initWithPlayerViewController:`,
// `initWithVideoPlayerViewController:`); empty makers make nothing.
struct QMPlayerControlPanelFactory {
    std::function<std::unique_ptr<QMPlayerControlPanelInterface>(QMVideoPlayerViewController_iPad*)> controlPanel;
    std::function<std::unique_ptr<QMPlayerLoadingViewInterface>(QMVideoPlayerViewController_iPad*)> loadingView;
    // The slot's default: the tablet screen's own panel and loading view.
    static std::shared_ptr<QMPlayerControlPanelFactory> makeDefault();
};
