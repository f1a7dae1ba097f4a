#pragma once
// Small views of the tablet player's control panel: the settings board with
// switches for skipping a video's head and tail and for playing the next
// episode automatically, and the type label, a small picture marking the
// play of a downloaded file.
//
// Owned by the main thread.
#include "Class/View/CustomView/CustomSwitch.h"
#include "modules/VideoPlayer/QMPlayerVideoItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {
class ImageView;
class Label;
}
class QMPlayerSettingView;

class QMPlayerSettingViewDelegate {
public:
    virtual ~QMPlayerSettingViewDelegate() = default;
    virtual void playerSettingViewDelegateAutoSkipVideoHead(QMPlayerSettingView* board) { Q_UNUSED(board); }
    virtual void playerSettingViewDelegateAutoSkipVideoTail(QMPlayerSettingView* board) { Q_UNUSED(board); }
    virtual void playerSettingViewDelegateCloseBoard(QMPlayerSettingView* board) { Q_UNUSED(board); }
    // The current video item; null when the delegate does not know one.
    virtual QMPlayerVideoItemPtr getCurrentVideoItem() { return nullptr; }
};

class QMPlayerSettingView : public platform::ui::View, public CustomSwitchDelegate {
    Q_OBJECT
public:
    enum SwitchTag { SkipHeadAndTailTag = 200909, AutoPlayNextTag = 200911 };

    explicit QMPlayerSettingView(QMPlayerSettingViewDelegate* delegate, QObject* guard);
    static platform::ui::Label* settingLabelWithText(const QString& text);
    platform::ui::View* contentView() const { return m_contentView; }
    void setDelegate(QMPlayerSettingViewDelegate* delegate, QObject* guard) { m_delegate.set(delegate, guard); }
    QMPlayerSettingViewDelegate* delegate() const { return m_delegate.get(); }

    void onBack();
    void customSwitchChanged(CustomSwitch* sw) override;
    void didMoveToSuperview() override;

private:
    platform::ui::WeakRef<QMPlayerSettingViewDelegate> m_delegate;
    platform::ui::View* m_contentView = nullptr;
};

class QMVideoPlayerTypeLabel : public platform::ui::View {
    Q_OBJECT
public:
    explicit QMVideoPlayerTypeLabel(int videoPlayerType);
    void redrawLabelImage(int videoPlayerType);
    platform::ui::Image getPlayerTypeLabel() const;
    int videoPlayerType() const { return m_videoPlayerType; }
    void didMoveToSuperview() override;

private:
    void redraw();

    int m_videoPlayerType = 0;
    platform::ui::ImageView* m_labelImageView = nullptr;
};
