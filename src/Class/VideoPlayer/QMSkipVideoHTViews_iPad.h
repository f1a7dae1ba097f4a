#pragma once
// The small views of the automatic skipping of a video's head and tail: a
// prompt bar with one text button (and on request a settings button) placed
// over an anchor, the settings board with one switch for "自动跳过片头和片尾"
// (stored through the configuration centre), and the picture-drawn switch
// of that board.
//
// Owned by the main thread.
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {
class Button;
class ImageView;
}
class QMSkipVideoHTPrompt_iPad;
class QMSkipVideoHTSetting_iPad;

class QMSkipVideoHTPromptDelegate_iPad {
public:
    virtual ~QMSkipVideoHTPromptDelegate_iPad() = default;
    virtual void skipVideoHTPromptDelegate(QMSkipVideoHTPrompt_iPad* prompt, int eventType) = 0;
    virtual void skipVideoHTPromptDelegateShowSettingView(QMSkipVideoHTPrompt_iPad* prompt) = 0;
};

class QMSkipVideoHTSettingDelegate_iPad {
public:
    virtual ~QMSkipVideoHTSettingDelegate_iPad() = default;
    virtual void skipVideoHTSettingDelegateBoardClose(QMSkipVideoHTSetting_iPad* board) = 0;
    virtual void skipVideoHTSettingDelegateVauleChanged(QMSkipVideoHTSetting_iPad* board) = 0;
};

class QMSkipVideoHTPrompt_iPad : public platform::ui::View {
    Q_OBJECT
public:
    explicit QMSkipVideoHTPrompt_iPad(int eventType);
    void setDelegate(QMSkipVideoHTPromptDelegate_iPad* delegate, QObject* guard) { m_delegate.set(delegate, guard); }
    int eventType() const { return m_eventType; }
    static QString titleForEvent(int eventType);

    void layoutPromptButton();
    void layoutSettingButton();
    void layoutBG();
    void addToView(platform::ui::View* container, platform::ui::View* anchor);
    void onSkipVideoHeadAndTail();
    void onSettingSkipVideoHeadAndTail();
    platform::ui::Button* promptButton() const { return m_promptButton; }
    platform::ui::Button* settingButton() const { return m_settingButton; }

    void didMoveToSuperview() override;

private:
    platform::ui::WeakRef<QMSkipVideoHTPromptDelegate_iPad> m_delegate;
    int m_eventType = 0;
    platform::ui::Button* m_promptButton = nullptr;
    platform::ui::Button* m_settingButton = nullptr;
    platform::ui::ImageView* m_background = nullptr;
};

class QMSwitch : public platform::ui::Control {
    Q_OBJECT
public:
    // Only the frame's origin counts: the switch is 68 x 36.
    explicit QMSwitch(const platform::ui::Rect& frame = {});
    bool on() const { return m_on; }
    void setOn(bool on);
    void onSwithc();
    void didMoveToSuperview() override;

private:
    bool m_on = true;
    bool m_built = false;
    platform::ui::ImageView* m_background = nullptr;
    platform::ui::Button* m_knob = nullptr;
    platform::Guard m_slide;
};

class QMSkipVideoHTSetting_iPad : public platform::ui::View {
    Q_OBJECT
public:
    explicit QMSkipVideoHTSetting_iPad(platform::ui::Point origin);
    void setDelegate(QMSkipVideoHTSettingDelegate_iPad* delegate, QObject* guard) { m_delegate.set(delegate, guard); }
    void setAutoSkipVideoHeadAndTailValue(bool on);
    void onClose();
    void onSetting();
    QMSwitch* switchControl() const { return m_switch; }

    void didMoveToSuperview() override;

private:
    platform::ui::Label* labelWithFrame(const platform::ui::Rect& frame, const QString& text);

    platform::ui::WeakRef<QMSkipVideoHTSettingDelegate_iPad> m_delegate;
    QMSwitch* m_switch = nullptr;
    bool m_built = false;
};
