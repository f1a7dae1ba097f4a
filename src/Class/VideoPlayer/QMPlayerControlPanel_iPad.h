#pragma once
// The tablet's control panel: lays its widgets out per panel style (full
// screen or inline, on demand or live) and per play type, and drives the
// definition list, the volume view, the AirPlay control, the player-type
// badge, the view-mode button and the settings board.
//
// What the tablet controller calls: the constructor when it first shows the
// panel (then adds it to its overlay), removeFromSuperview when a new video
// loads, removeAssistantViews when the overlay is about to hide,
// showSettingBoard from its layout of styles, isControlPanelActivating,
// getUserPlaybackState, and definitionBtn, playBtn, progressBar and
// settingBtn to enable or disable them while an advert plays. Seek gestures
// go through setControlPanelPlaybackTime.
//
// Owned by the main thread.
#include "Class/VideoPlayer/QMPlayerSettingView.h"
#include "Class/VideoPlayer/QMPlayerVolumeView_iPad.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlPanel.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class QMAirplayControl;
class QMPlayerControlPanelHost;
class QMPlayerProgressBar_iPad;

class QMPlayerControlPanel_iPad : public QMPlayerControlPanel,
                                  public QMVideoDefinitionListViewDelegate,
                                  public QMPlayerVolumeViewDelegate_iPad,
                                  public QMPlayerSettingViewDelegate {
    Q_OBJECT
public:
    explicit QMPlayerControlPanel_iPad(QMVideoPlayerViewController* controller);
    ~QMPlayerControlPanel_iPad() override;

    // 2 full screen, 6 full screen live, 8 inline, 12 inline live, -9999 otherwise.
    int currentControlPanelStype() const;
    void layoutWidgets() override;
    void layoutBackgroundView();
    void layoutPlayBtn();
    void layoutDefinitionBtn();
    void layoutAirPlayBtn();
    void layoutPlayNxtAndPreBtn();
    void layoutPlayerProgressBar();
    void layoutVolumeSlider();
    void layoutPlayerTypeLabel();
    void layoutSwitchViewModeButton();
    void layoutSettingBtn() {}
    static platform::ui::Button* buttonWithFrame(const platform::ui::Rect& frame);

    void onPlay();
    void onPlayNextOrPrevVideo(platform::ui::Button* button);
    void onSelectVideoDefinition();
    void onSwitchViewMode();
    void onSetting();
    void showSettingBoard(bool show);
    void removeAssistantViews() override;
    void setControlPanelPlaybackTime(float seconds);
    QMPlayerVideoItemPtr getCurrentVideoItem() override;
    void layoutSubview(std::function<void()> layout, bool animate);

    bool isControlPanelActivating() const override;
    void videoDefinitionDidChange() override;
    void selectVideoDefinition(int definition) override;

    void videoDefinitionListViewDidSelectDefinition(QMVideoDefinitionListView* list) override;
    void playerVolumeDidChange(QMPlayerVolumeView_iPad* view) override;
    void playerVolumeControlState(QMPlayerVolumeView_iPad* view, int state) override;
    void playerSettingViewDelegateAutoSkipVideoHead(QMPlayerSettingView* board) override;
    void playerSettingViewDelegateCloseBoard(QMPlayerSettingView* board) override;

    QMPlayerProgressBar_iPad* tabletProgressBar() const;
    QMPlayerSettingView* settingBoard() const { return m_settingBoard.data(); }
    platform::ui::View* airPlayView() const { return m_airPlayView.data(); }
    platform::ui::Button* switchViewModeButton() const { return m_viewModeBtn.data(); }
    QMVideoPlayerTypeLabel* playerTypeLabel() const { return m_typeLabel.data(); }
    QMPlayerVolumeView_iPad* volumeView() const { return m_volumeView.data(); }
    platform::ui::Button* settingBtn() const { return m_settingBtn.data(); }
    platform::ui::View* backgroundView() const { return m_background.data(); }

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void willMoveToSuperview(platform::ui::View* newSuperview) override;

private:
    QMPlayerControlPanelHost* host() const;
    QString aidText(const char* format) const;
    QString vidText(const char* format) const;
    void dropDefinitionList();
    void placeBackground();
    void removeAirPlayView();

    QPointer<QMPlayerSettingView> m_settingBoard;
    QPointer<platform::ui::View> m_airPlayView;
    QPointer<platform::ui::Button> m_viewModeBtn;
    QPointer<QMVideoPlayerTypeLabel> m_typeLabel;
    QPointer<platform::ui::View> m_background;
    QPointer<platform::ui::Button> m_settingBtn;
    QPointer<QMPlayerVolumeView_iPad> m_volumeView;
    // The last accepted tap on the previous or next button.
    QDateTime m_btnActiveDate;
    platform::Guard m_delayedCalls;
    int m_progressBarStyle = -9999;
};
