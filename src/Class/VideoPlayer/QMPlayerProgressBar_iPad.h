#pragma once
// The tablet's progress bar: the slider with the head, tail and view-point
// flags, the time label, the skip prompts (callouts centred above the bar)
// and the skip setting board; seeking by drag and by view point.
//
// Owned by the main thread.
#include "Class/VideoPlayer/QMProgressSlider.h"
#include "Class/VideoPlayer/QMSkipVideoHTViews_iPad.h"
#include "modules/VideoPlayer/Controls/QMPlayerProgressBar.h"

#include <QPointer>

#include "Class/VideoPlayer/QMProgressFlag.h"

class QMPlayerProgressBar_iPad : public QMPlayerProgressBar,
                                 public QMProgressSliderDelegate,
                                 public QMSkipVideoHTPromptDelegate_iPad,
                                 public QMSkipVideoHTSettingDelegate_iPad {
    Q_OBJECT
public:
    // The inline bar's width: at most, and by default, this.
    static constexpr double kInlineWidth = 590;

    // `inlineWidth`: the room the inline bar has (it takes at most
    // kInlineWidth); the full-screen bar is as wide as the movie's view.
    QMPlayerProgressBar_iPad(QMMoviePlayerControl* player, platform::GuardRef playerAlive, int viewMode,
                             double inlineWidth = kInlineWidth);

    void setCurrentPlaybackTime(float seconds);
    void setVideoPlayerPlaybackTime(float seconds) override;
    bool isProgressBarDragging() const override;
    bool enabled() const;
    void setEnabled(bool enabled);
    void tick() override;
    void initialize() override;
    void reset() override;
    void showSkipVideoHeadAndTailPrompt(int event) override;
    void removeSkipVideoHeadAndTailPrompt() override;
    void removeSkipVideoHTSetting();

    QMProgressSlider* slider() const { return m_slider; }
    QMPlayerTimeLabel* timeLabel() const { return m_timeLabel; }
    QMProgressFlag* skipVideoHTPrompt() const { return m_prompt.data(); }
    QMSkipVideoHTSetting_iPad* skipVideoHTSetting() const { return m_setting.data(); }
    int viewMode() const { return m_viewMode; }

    // Slider events.
    void progressSliderValueDidChange();
    void playerPlaybackTimeDidChange();
    void progressSliderPlayVideoAtTime(QMProgressSlider* slider, float seconds) override;
    void skipVideoHeadOrTail(QMProgressFlag* flag);
    void skipVideoHTPromptDelegate(QMSkipVideoHTPrompt_iPad* prompt, int eventType) override;
    void skipVideoHTPromptDelegateShowSettingView(QMSkipVideoHTPrompt_iPad* prompt) override;
    void skipVideoHTSettingDelegateBoardClose(QMSkipVideoHTSetting_iPad* board) override;
    void skipVideoHTSettingDelegateVauleChanged(QMSkipVideoHTSetting_iPad* board) override;

private:
    void skipTailOnce(const void* object);
    // The time label and the slider's dot show one position, set together:
    // never one from one reading and the other from another.
    void showPlaybackTime(float seconds);

    int m_viewMode = 1;
    QMProgressSlider* m_slider = nullptr;
    QMPlayerTimeLabel* m_timeLabel = nullptr;
    QPointer<QMProgressFlag> m_prompt;
    QPointer<QMSkipVideoHTSetting_iPad> m_setting;
};
