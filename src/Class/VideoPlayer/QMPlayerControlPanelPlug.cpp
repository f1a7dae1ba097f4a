#include "Class/VideoPlayer/QMPlayerControlPanelPlug.h"

#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMPlayerLoadingView_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"

#include <QPointer>

namespace {

// Takes the view off the screen and deletes it on a later pass of the main
// loop (the screen may drop the panel from inside one of its controls).
void retire(platform::ui::View* view)
{
    if (!view)
        return;
    view->removeFromSuperview();
    view->deleteLater();
}

// The panel is a view that belongs to the overlay it is added to (and goes
// when that overlay goes), while the screen owns what it drives: so the
// screen gets this driver, which follows the panel without owning it and
// retires it when the screen drops the driver.
class ControlPanel : public QMPlayerControlPanelInterface {
public:
    explicit ControlPanel(QMVideoPlayerViewController_iPad* screen)
        : m_screen(screen), m_panel(new QMPlayerControlPanel_iPad(screen))
    {
    }
    ~ControlPanel() override { retire(m_panel.data()); }
    platform::ui::View* view() override { return m_panel.data(); }
    void showSettingBoard(bool show) override
    {
        if (m_panel)
            m_panel->showSettingBoard(show);
    }
    void removeAssistantViews() override
    {
        if (m_panel)
            m_panel->removeAssistantViews();
    }
    bool isControlPanelActivating() const override { return m_panel && m_panel->isControlPanelActivating(); }
    int getUserPlaybackState() const override { return m_panel ? m_panel->getUserPlaybackState() : 1; }
    float currentPlayerPlaybackTime() const override
    {
        if (m_panel)
            return m_panel->currentPlayerPlaybackTime();
        const float t = m_screen ? m_screen->currentPlayerPlaybackTime() : 0;
        return t > 0 ? t : 0;
    }
    void setControlPanelPlaybackTime(float seconds) override
    {
        if (m_panel)
            m_panel->setControlPanelPlaybackTime(seconds);
    }
    platform::ui::Control* definitionBtn() override { return m_panel ? m_panel->definitionBtn() : nullptr; }
    platform::ui::Control* playBtn() override { return m_panel ? m_panel->playBtn() : nullptr; }
    platform::ui::View* progressBar() override { return m_panel ? m_panel->progressBar() : nullptr; }
    platform::ui::Control* settingBtn() override { return m_panel ? m_panel->settingBtn() : nullptr; }

private:
    QPointer<QMVideoPlayerViewController_iPad> m_screen;
    QPointer<QMPlayerControlPanel_iPad> m_panel;
};

// The loading view lies on the movie player's view, which a new video
// replaces with its own: the same kind of driver as the panel's.
class LoadingView : public QMPlayerLoadingViewInterface {
public:
    explicit LoadingView(QMVideoPlayerViewController_iPad* screen) : m_view(new QMPlayerLoadingView_iPad(screen)) {}
    ~LoadingView() override { retire(m_view.data()); }
    platform::ui::View* view() override { return m_view.data(); }
    void showLoadingView(QMPlayerLoadingKind kind, bool activityIndicator, const QString& tip) override
    {
        if (m_view)
            m_view->showLoadingView(kind, activityIndicator, tip);
    }
    void dismissLoadingView() override
    {
        if (m_view)
            m_view->dismissLoadingView();
    }

private:
    QPointer<QMPlayerLoadingView_iPad> m_view;
};

} // namespace

QMPlayerControlPanelFactory QMPlayerControlPanels::tabletControls()
{
    return {[](QMVideoPlayerViewController_iPad* screen) {
                return std::unique_ptr<QMPlayerControlPanelInterface>(std::make_unique<ControlPanel>(screen));
            },
            [](QMVideoPlayerViewController_iPad* screen) {
                return std::unique_ptr<QMPlayerLoadingViewInterface>(std::make_unique<LoadingView>(screen));
            }};
}
